#pragma once
// Sections of "Sparvel.ini" read and written whole: "PipeCut", "Colors" and the
// main window's layout ("Window", "View options", "Layout", "DRO panel", one
// section per tool-bar band, and two keys of "Settings").

#include "config/config_snapshot.h"
#include "config/settings/program_settings.h"
#include "platform/ini_file.h"

namespace sparvel {

inline constexpr char kSettingsSection[] = "Settings";
inline constexpr char kPipeCutSection[] = "PipeCut";
inline constexpr char kColorsSection[] = "Colors";

// Missing keys take the defaults of a fresh install; numbers pass through their
// three-decimal fields.
void ruReadPipeCutData(const IniFile& ini, TPipeCutSettings& p);
// The writer's spelling: "LunghezzaTubo" into a section spelled "Pipecut",
// "CMTorciaOn"; names match without regard to case, so the reader finds them.
void ruWritePipeCutData(IniFile& ini, const TPipeCutSettings& p);

// The fifteen colour samples of the store.
void ruReadColors(const IniFile& ini, ConfigSnapshot& s);
void ruWriteColors(IniFile& ini, const ConfigSnapshot& s);

// Writes the layout; a right panel of width 0 is written as 1. Each band's
// section is rewritten whole, named by the band's identifier, with its position
// as "Index".
void SaveCoolBars(IniFile& ini, const TMainWindowLayout& layout);
// The stored layout; `current` is the window as it stands, whose bounds and
// bands are the defaults of what the file lacks. Only bands with an identifier
// below the band count are read.
TMainWindowLayout loadToolBars(const IniFile& ini, const TMainWindowLayout& current);

} // namespace sparvel
