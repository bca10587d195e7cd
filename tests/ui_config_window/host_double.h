/*
 * Stands in for the main window and the program in the config window's tests. RecordingHost
 * implements all five host interfaces at once: the calls a test cares about become entries in
 * `calls`, counters or fields, and every other call does nothing or returns a fixed value.
 * ParameterTable is the parameter store the host hands out by reference, so values written through
 * the host can be checked afterwards in `values`, and in `saved` after a successful save. A
 * restart reads the file named by `toolFile` at that moment, which shows what the file held when
 * the interpreter started again. NoCard is a keypad card that opens no session.
 */
#pragma once
// The main window and the program as the configuration window sees them, all
// in one: it records what it is told and does nothing else.

#include "platform/text_file.h"
#include "ui/config_window/config_exit_host.h"
#include "ui/config_window/config_layout_host.h"
#include "ui/config_window/config_program_host.h"
#include "ui/config_window/config_views_host.h"
#include "ui/config_window/job_folder_host.h"
#include "ui/config_window/keypad_file.h"

#include <map>
#include <string>
#include <vector>

namespace sparvel {

// The interpreter's parameter table; a save copies it to `saved`, unless
// `saveFails`.
struct ParameterTable final : InterpreterParameters {
    std::map<int, double> values;
    std::map<int, double> saved;
    int saves = 0;
    // When true, SaveParameterFile returns false and leaves `saved` and `saves` as they were.
    bool saveFails = false;
    // operator[] inserts 0.0 for an index never set, so reading an unknown index returns 0.0 and
    // adds it to `values`.
    double GetRS274Parameter(int index) override { return values[index]; }
    void SetRS274Parameter(int index, double value) override { values[index] = value; }
    int GetOriginIndex() override { return 1; }
    bool SaveParameterFile() override {
        if (saveFails)
            return false;
        // `saved` becomes a whole copy of `values`, so later changes show in it only after another
        // save.
        saved = values;
        ++saves;
        return true;
    }
};

struct RecordingHost final : ConfigProgramHost,
                             ConfigViewsHost,
                             ConfigLayoutHost,
                             JobFolderHost,
                             ConfigExitHost {
    // Names in call order, one per recording override; fillHomeMenu is recorded as "FillHomeMenu",
    // so a test must look for that spelling.
    std::vector<std::string> calls;
    ParameterTable parameters;
    int droSize = 0;
    int restarts = 0;
    std::string jobFolder;
    // What the interpreter finds in the tool file when it starts again.
    std::string toolFile;
    // Set only on a restart while toolFile is not empty; an unreadable file gives "", the same as
    // an empty one.
    std::string toolFileAtRestart;

    int32_t activeTool() override { return 0; }
    TMRUList* recentFiles() override { return nullptr; }
    // Returns the member itself, so what code writes through the interface stays in `parameters`
    // for the test to read.
    InterpreterParameters& interpreterParameters() override { return parameters; }
    void fillSettingCopies() override { calls.push_back("fillSettingCopies"); }
    void rs274InitInterpreter() override {
        ++restarts;
        calls.push_back("rs274InitInterpreter");
        if (!toolFile.empty()) {
            toolFileAtRestart = readTextFile(toolFile).value_or("");
        }
    }
    void SetLanguage(int) override {}
    void SetToolTreeColors() override {}
    void setDefaultFileExt(const std::string&) override {}
    void UpdateOriginPos() override {}
    void SetupGrid() override {}
    void fillHomeMenu() override { calls.push_back("FillHomeMenu"); }
    void applyAxisVisibility() override {}
    void InitDistCombo() override {}
    void applyPanelOptions() override {}
    void afterConfigClosed() override { calls.push_back("afterConfigClosed"); }
    void SetDROSize(int size) override { droSize = size; }
    void setToolBarOnPanel(bool) override {}
    bool readoutsOnLeftPanel() override { return false; }
    void retranslateCodeTexts() override {}
    void clearMessageBar() override {}
    void showProgramCaption() override {}
    // The job folder lives only in jobFolder: Change sets it, Disable clears it, and this reads it
    // back, empty after Disable.
    std::string Vant3DFileFolder() override { return jobFolder; }
    void InitVant3DJob() override {}
    void ChangeVant3DJobFolder(const std::string& folder) override { jobFolder = folder; }
    void DisableVant3DJob() override { jobFolder.clear(); }
    void showUserVariables() override {}
    void closeProgram() override { calls.push_back("closeProgram"); }
};

// A board without a card.
struct NoCard final : KeypadCard {
    // A null session, so the code under test finds a board with no card to open.
    std::unique_ptr<KeypadCardSession> open() override { return nullptr; }
};

} // namespace sparvel
