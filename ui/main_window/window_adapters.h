#pragma once
// Every adapter through which another part of the program reaches the main
// window, one per consumer. The window makes them, binds them to its widgets
// and its acts, and hands each to its consumer; none sees the window's private
// parts: the acts' window sides use what the window offers publicly and the
// part records they are handed.
//
//   consumer                           adapter                 file
//   interpreter front end              FrontEndAdapter         front_end_adapter.*
//   controller object                  ControllerAdapter       controller_adapter.*
//   polling thread                     PollingAdapter          polling_adapter.*
//   run's acts (the window's side)     RunWindowAdapter        run_window_adapter.*
//   card page                          CardPageAdapter         card_page_adapter.*
//   3D view                            ViewAdapter             view_adapter.*
//   configuration window: program,     ConfigProgramAdapter,   config_adapters.*
//   views, layout, job folder, exit    ConfigViewsAdapter, ...
//   configuration pages, custom        ConfigPagesAdapter, ...
//   buttons, tool measuring
//   job folder, update check, user     JobFolderAdapter, ...   tool_window_adapters.*
//   variables, scanner, tube wizard,
//   simulation panel
//   jog, origin and connection acts    JogWindowAdapter, ...   acts_window_adapters.*

#include "ui/main_window/acts_window_adapters.h"
#include "ui/main_window/card_page_adapter.h"
#include "ui/main_window/config_adapters.h"
#include "ui/main_window/controller_adapter.h"
#include "ui/main_window/front_end_adapter.h"
#include "ui/main_window/polling_adapter.h"
#include "ui/main_window/run_window_adapter.h"
#include "ui/main_window/tool_window_adapters.h"
#include "ui/main_window/view_adapter.h"

#include <memory>

namespace sparvel {

struct WindowAdapters {
    std::unique_ptr<FrontEndAdapter> frontEnd;
    std::unique_ptr<ControllerAdapter> controller;
    std::unique_ptr<CardPageAdapter> cardPage;
    std::unique_ptr<ViewAdapter> view;
    std::unique_ptr<SimPanelAdapter> simPanel;
    std::unique_ptr<ConfigProgramAdapter> configProgram;
    std::unique_ptr<ConfigViewsAdapter> configViews;
    std::unique_ptr<ConfigLayoutAdapter> configLayout;
    std::unique_ptr<ConfigJobFolderAdapter> configJobFolder;
    std::unique_ptr<ConfigExitAdapter> configExit;
    std::unique_ptr<ConfigPagesAdapter> configPages;
    std::unique_ptr<CustomButtonsAdapter> customButtons;
    std::unique_ptr<ToolMeasureAdapter> toolMeasure;
    std::unique_ptr<JobFolderAdapter> jobFolder;
    std::unique_ptr<UpdatesAdapter> updates;
    std::unique_ptr<UserVariablesAdapter> userVariables;
    std::unique_ptr<ScannerAdapter> scanner;
    std::unique_ptr<TubeCutAdapter> tubeCut;
    std::unique_ptr<PollingAdapter> polling;
    std::unique_ptr<RunWindowAdapter> run;
    std::unique_ptr<JogWindowAdapter> jogWindow;
    std::unique_ptr<OriginWindowAdapter> originWindow;
    std::unique_ptr<ConnectionWindowAdapter> connectionWindow;
};

} // namespace sparvel
