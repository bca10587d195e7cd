/*
 * Reads and writes whole sections of the settings file: the pipe-cutting wizard's values, the
 * fifteen store colours and the main window's layout. When read, pipe-cut numbers pass through a
 * three-decimal NumberField. Colours go through one table of key, member pointer and default, so
 * reading and writing stay aligned. Loading the layout starts from the window's current layout, so
 * bounds and bands the file lacks keep what the window has.
 */
#include "settings_sections.h"

#include "config/setting_fields.h"
#include "platform/numbers.h"

#include <array>
#include <cstdint>
#include <string>

namespace sparvel {

namespace {

// Every number of the wizard's settings page has three decimals.
constexpr NumberField kPipeCutNumber{3, 0, 0};

// One colour: its key in section "Colors", the ConfigSnapshot member it fills, and the value used
// when the key is missing or out of range.
struct ColourKey {
    const char* key;
    TColor ConfigSnapshot::*sample;
    TColor fallback;
};

// Both ruReadColors and ruWriteColors walk this table, so an entry added here is read and written
// alike.
const std::array<ColourKey, 15> kColours = {{
    {"Tool1", &ConfigSnapshot::clTool1, RGBToInt(255, 255, 0)},
    {"Tool2", &ConfigSnapshot::clTool2, RGBToInt(0, 0, 255)},
    {"Tool3", &ConfigSnapshot::ClTool3, RGBToInt(0, 128, 0)},
    {"Tool4", &ConfigSnapshot::ClTool4, RGBToInt(255, 100, 0)},
    {"Tool5", &ConfigSnapshot::ClTool5, RGBToInt(255, 128, 192)},
    {"Tool6", &ConfigSnapshot::ClTool6, RGBToInt(128, 128, 192)},
    {"Tool7", &ConfigSnapshot::ClTool7, RGBToInt(125, 255, 0)},
    {"Tool8", &ConfigSnapshot::clTool8, RGBToInt(128, 0, 0)},
    {"BackG", &ConfigSnapshot::clBackg, RGBToInt(0, 0, 0)},
    {"Rapid", &ConfigSnapshot::clRapid, RGBToInt(255, 255, 255)},
    {"Grid", &ConfigSnapshot::clGrid, RGBToInt(0, 64, 0)},
    {"Tool", &ConfigSnapshot::clTool, RGBToInt(128, 128, 128)},
    {"ToolTip", &ConfigSnapshot::clToolTip, RGBToInt(255, 255, 0)},
    {"ScanPoints", &ConfigSnapshot::clScanPoints, RGBToInt(255, 255, 255)},
    {"DROPanel", &ConfigSnapshot::clDROPanel, RGBToInt(192, 192, 192)},
}};

// ReadInteger gives 64 bits. A stored 3000000000 lies outside int range and yields the fallback
// instead of wrapping.
int readInt(const IniFile& ini, std::string_view section, std::string_view key, int fallback) {
    int64_t v = ini.ReadInteger(section, key, fallback);
    return (v >= INT32_MIN && v <= INT32_MAX) ? static_cast<int>(v) : fallback;
}

} // namespace

void ruReadPipeCutData(const IniFile& ini, TPipeCutSettings& p) {
    const char* s = kPipeCutSection;
    // Every number is read under section s and passed through kPipeCutNumber.load before it is
    // stored.
    auto number = [&](const char* key, double fallback) {
        return kPipeCutNumber.load(ini.ReadFloat(s, key, fallback));
    };
    p.YDist = number("YDist", 200);
    // Several keys differ from member names: Feed is "CutFeed", ReverseOrder is "PipeReverseOrder"
    // and FeedSF is "PlungeFeed". Reader and writer must change together.
    p.Feed = number("CutFeed", 500);
    p.TPistone = number("TPistone", 0);
    p.TSfondamento = number("TSfondamento", 0);
    p.DiametroTubo = number("DiametroTubo", 80);
    p.Lunghezzatubo = number("Lunghezzatubo", 1000);
    p.DimSupX = number("DimSupX", 0);
    p.DimSupY = number("DimSupY", 0);
    p.CMPistoneON = ini.ReadString(s, "CMPistoneOn", "M3");
    p.CMPistoneOFF = ini.ReadString(s, "CMPistoneOFF", "M5");
    p.CMTorciaON = ini.ReadString(s, "CMTorciaON", "M90");
    p.CMTorciaOFF = ini.ReadString(s, "CMTorciaOFF", "M91");
    p.PipeCutUseAAxis = ini.ReadBool(s, "PipeCutUseAAxis", false);
    p.CMPostTorch = ini.ReadString(s, "CMPostTorch", "");
    p.ReverseOrder = ini.ReadBool(s, "PipeReverseOrder", false);
    p.Altezzasfondamento = number("AltezzaSfondamento", 0);
    p.AltezzaTaglio = number("AltezzaTaglio", 0);
    p.FeedSF = number("PlungeFeed", 500);
}

void ruWritePipeCutData(IniFile& ini, const TPipeCutSettings& p) {
    const char* s = kPipeCutSection;
    // All writes below go through one batch that is committed only after the last key.
    IniFile::Batch batch(ini);
    ini.WriteFloat(s, "YDist", p.YDist);
    ini.WriteFloat(s, "CutFeed", p.Feed);
    ini.WriteFloat(s, "TPistone", p.TPistone);
    ini.WriteFloat(s, "TSfondamento", p.TSfondamento);
    ini.WriteFloat(s, "DiametroTubo", p.DiametroTubo);
    // This one key has always been written with other capitals, into a section
    // spelled "Pipecut": a file the program creates keeps that form.
    ini.WriteFloat("Pipecut", "LunghezzaTubo", p.Lunghezzatubo);
    ini.WriteFloat(s, "DimSupX", p.DimSupX);
    ini.WriteFloat(s, "DimSupY", p.DimSupY);
    ini.WriteString(s, "CMPistoneOn", p.CMPistoneON);
    ini.WriteString(s, "CMPistoneOFF", p.CMPistoneOFF);
    ini.WriteString(s, "CMTorciaOn", p.CMTorciaON);
    ini.WriteString(s, "CMTorciaOFF", p.CMTorciaOFF);
    ini.WriteBool(s, "PipeCutUseAAxis", p.PipeCutUseAAxis);
    ini.WriteString(s, "CMPostTorch", p.CMPostTorch);
    ini.WriteBool(s, "PipeReverseOrder", p.ReverseOrder);
    ini.WriteFloat(s, "AltezzaSfondamento", p.Altezzasfondamento);
    ini.WriteFloat(s, "AltezzaTaglio", p.AltezzaTaglio);
    ini.WriteFloat(s, "PlungeFeed", p.FeedSF);
    batch.commit();
}

// Each colour goes through readInt, so a missing or out-of-range value takes the table's fallback.
void ruReadColors(const IniFile& ini, ConfigSnapshot& s) {
    for (const ColourKey& c : kColours)
        s.*c.sample = readInt(ini, kColorsSection, c.key, c.fallback);
}

void ruWriteColors(IniFile& ini, const ConfigSnapshot& s) {
    IniFile::Batch batch(ini);
    for (const ColourKey& c : kColours)
        ini.WriteInteger(kColorsSection, c.key, s.*c.sample);
    batch.commit();
}

void SaveCoolBars(IniFile& ini, const TMainWindowLayout& layout) {
    IniFile::Batch batch(ini);
    ini.WriteBool("Window", "Maximized", layout.Maximized);
    ini.WriteBool("View options", "ShowContouringNodes", layout.ShowContouringNodes);
    ini.WriteBool("View options", "Follow tool", layout.FollowTool);
    ini.WriteInteger("Layout", "Width", layout.Width);
    ini.WriteInteger("Layout", "Height", layout.Height);
    ini.WriteInteger("Layout", "Top", layout.Top);
    ini.WriteInteger("Layout", "Left", layout.Left);
    const TDROPanelLayout& dro = layout.DROPanel;
    ini.WriteBool("DRO panel", "Floating", dro.Floating);
    ini.WriteBool("DRO panel", "DockLeft", dro.DockLeft);
    ini.WriteInteger("DRO panel", "Top", dro.Top);
    ini.WriteInteger("DRO panel", "Left", dro.Left);
    ini.WriteInteger("DRO panel", "Height", dro.Height);
    ini.WriteInteger("DRO panel", "Width", dro.Width);
    // A panel of no width could never be dragged open again.
    ini.WriteInteger(kSettingsSection, "RightPanelWidth",
                     layout.RightPanelWidth == 0 ? 1 : layout.RightPanelWidth);
    ini.WriteInteger(kSettingsSection, "EditorHeight", layout.EditorHeight);
    // Sections are named by each band's id, and the band's place in the vector is what becomes its
    // Index.
    for (size_t position = 0; position < layout.bands.size(); ++position) {
        const TToolBarBand& band = layout.bands[position];
        std::string section = std::to_string(band.id);
        // Erasing first drops any key the section held besides the three written here.
        ini.EraseSection(section);
        ini.WriteBool(section, "Break", band.Break);
        ini.WriteInteger(section, "Width", band.Width);
        ini.WriteInteger(section, "Index", static_cast<int64_t>(position));
    }
    batch.commit();
}

TMainWindowLayout loadToolBars(const IniFile& ini, const TMainWindowLayout& current) {
    // The copy keeps the bands list and any field the file does not cover; only the fields read
    // below change.
    TMainWindowLayout l = current;
    l.ShowContouringNodes = ini.ReadBool("View options", "ShowContouringNodes", false);
    l.FollowTool = ini.ReadBool("View options", "Follow tool", true);
    l.Maximized = ini.ReadBool("Window", "Maximized", false);
    TDROPanelLayout& dro = l.DROPanel;
    dro.Floating = ini.ReadBool("DRO panel", "Floating", false);
    dro.DockLeft = ini.ReadBool("DRO panel", "DockLeft", true);
    dro.Left = readInt(ini, "DRO panel", "Left", 0);
    dro.Top = readInt(ini, "DRO panel", "Top", 0);
    dro.Width = readInt(ini, "DRO panel", "Width", 100);
    dro.Height = readInt(ini, "DRO panel", "Height", 100);
    l.RightPanelWidth = readInt(ini, kSettingsSection, "RightPanelWidth", 243);
    l.EditorHeight = readInt(ini, kSettingsSection, "EditorHeight", 362);
    // Bounds fall back to the window's current values, so a file without "Layout" "Width" keeps
    // current.Width.
    l.Height = readInt(ini, "Layout", "Height", current.Height);
    l.Top = readInt(ini, "Layout", "Top", current.Top);
    l.Width = readInt(ini, "Layout", "Width", current.Width);
    l.Left = readInt(ini, "Layout", "Left", current.Left);
    // With 4 bands only ids 0..3 read sections "0".."3". Other bands keep their current values.
    int count = static_cast<int>(l.bands.size());
    for (TToolBarBand& band : l.bands) {
        if (band.id < 0 || band.id >= count)
            continue;
        std::string section = std::to_string(band.id);
        band.Break = ini.ReadBool(section, "Break", band.Break);
        band.Width = readInt(ini, section, "Width", band.Width);
        band.Index = readInt(ini, section, "Index", band.Index);
    }
    return l;
}

} // namespace sparvel
