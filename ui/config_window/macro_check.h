#pragma once
// The checks of the macro editors and the machine-profile flows, without the
// editors: the interpreter's line check behind a port, the "Line: " message
// and where the caret goes, the macro list numbering and the profile name.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sparvel {

struct ConfigSnapshot;
class ConfigurationStore;

// The interpreter's macro line check (InterpreterFrontEnd).
class MacroLineCheck {
public:
    virtual ~MacroLineCheck() = default;
    // The message of a failing line (empty when good) and its column.
    virtual std::string InterpretMacroLine(std::string_view line, int32_t& xpos) = 0;
    // Up to the first failing line: its message, index and column.
    virtual std::string InterpretMacroLines(const std::vector<std::string>& lines, int32_t& linenum,
                                            int32_t& xpos) = 0;
};

struct MacroFault {
    int editor = 0;    // tool-change macros: 0 the unload editor, 1 the load editor
    int line = 0;      // 0-based line of the editor
    int column = 0;    // caret column in that line
    std::string error; // the interpreter's text
};

// CheckMacro: the user macro's lines checked as a whole.
std::optional<MacroFault> CheckMacro(const std::vector<std::string>& lines, MacroLineCheck& check);
// CheckToolMacro: each non-blank line alone, the unload macro first. Blank
// lines are skipped but keep their place in the numbering.
std::optional<MacroFault> CheckToolMacro(const std::vector<std::string>& unload,
                                         const std::vector<std::string>& load,
                                         MacroLineCheck& check);
// "Line: " (already translated by the caller) + the 1-based line + " " + error.
std::string macroFaultText(const std::string& linePrefix, const MacroFault& fault);

// The macro lists: "NONE" and "M100".."M199". Index 0 is "NONE".
std::vector<std::string> macroChoiceItems(bool withNone);
// The list index that shows `macro` (100..199; anything else shows "NONE").
int macroChoiceIndex(int32_t macro);
// The macro of a list index: 0 for "NONE".
int32_t macroOfChoice(int index);
// The caption of a macro button: "M150" or "NONE".
std::string macroCaption(int32_t macro);

// --- machine profiles -------------------------------------------------------
enum class NewMachineOutcome { Created, EmptyName, Exists };
// "New": the name trimmed; the new profile's section is written from
// `windowValues` (the window's values, unsaved edits included) and becomes
// the current profile. Nothing else is written: the other profiles, the main
// settings, the tools and the offsets keep their files until Save.
NewMachineOutcome CreateMachineProfile(ConfigurationStore& config, std::string_view typedName,
                                       const ConfigSnapshot& windowValues, int32_t activeTool,
                                       std::string* name = nullptr);

} // namespace sparvel
