/*
 * Turns the interpreter's line checks into a MacroFault that names the editor, line and caret
 * column, and supplies the macro list texts and the mapping between list indexes and macro
 * numbers. CheckMacro hands the user macro's lines to the interpreter as a whole, while
 * CheckToolMacro hands it each non-blank trimmed line alone, the unload lines before the load
 * lines, so the first failing line wins. CreateMachineProfile trims the typed name, refuses an
 * empty or existing one and otherwise lets the store create and select the profile.
 */
#include "ui/config_window/macro_check.h"

#include "config/configuration_store.h"
#include "platform/numbers.h"

namespace sparvel {

std::optional<MacroFault> CheckMacro(const std::vector<std::string>& lines, MacroLineCheck& check) {
    int32_t linenum = 0;
    int32_t xpos = 0;
    std::string error = check.InterpretMacroLines(lines, linenum, xpos);
    if (error.empty()) {
        return std::nullopt;
    }
    // The user macro has a single editor, so its fault is always reported for editor 0.
    return MacroFault{0, linenum, xpos, std::move(error)};
}

namespace {

std::optional<MacroFault> checkEachLine(int editor, const std::vector<std::string>& lines,
                                        MacroLineCheck& check) {
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = trimBlanks(lines[i]);
        if (line.empty()) {
            continue;
        }
        int32_t xpos = 0;
        std::string error = check.InterpretMacroLine(line, xpos);
        if (!error.empty()) {
            // The column counts in the editor's line, blanks in front included.
            const auto lead = static_cast<int>(line.data() - lines[i].data());
            // Example: for the line "  G1 Q" with the interpreter's column 3, the lead is 2 and
            // the caret column 5.
            return MacroFault{editor, static_cast<int>(i), lead + xpos, std::move(error)};
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<MacroFault> CheckToolMacro(const std::vector<std::string>& unload,
                                         const std::vector<std::string>& load,
                                         MacroLineCheck& check) {
    if (auto fault = checkEachLine(0, unload, check)) {
        return fault;
    }
    // The load lines are checked only when every unload line passed.
    return checkEachLine(1, load, check);
}

std::string macroFaultText(const std::string& linePrefix, const MacroFault& fault) {
    return linePrefix + std::to_string(fault.line + 1) + " " + fault.error;
}

std::vector<std::string> macroChoiceItems(bool withNone) {
    std::vector<std::string> items;
    if (withNone) {
        items.emplace_back("NONE");
    }
    for (int m = 100; m <= 199; ++m) {
        items.push_back("M" + std::to_string(m));
    }
    return items;
}

int macroChoiceIndex(int32_t macro) {
    // Example: M100 gives index 1 and M199 index 100, matching the list with "NONE" first; 0 or
    // 250 give 0. macroOfChoice is the inverse: index 51 gives 150.
    return macro >= 100 && macro <= 199 ? macro - 99 : 0;
}

int32_t macroOfChoice(int index) {
    return index >= 1 && index <= 100 ? index + 99 : 0;
}

std::string macroCaption(int32_t macro) {
    return macro == 0 ? std::string("NONE") : "M" + std::to_string(macro);
}

NewMachineOutcome CreateMachineProfile(ConfigurationStore& config, std::string_view typedName,
                                       const ConfigSnapshot& windowValues, int32_t activeTool,
                                       std::string* name) {
    // The trimmed name goes back through `name` even when it is refused, so the caller can show
    // it.
    const std::string trimmed(trimBlanks(typedName));
    if (name) {
        *name = trimmed;
    }
    if (trimmed.empty()) {
        return NewMachineOutcome::EmptyName;
    }
    if (config.MachineNameExists(trimmed)) {
        return NewMachineOutcome::Exists;
    }
    config.CreateNewMachine(trimmed, windowValues, activeTool);
    return NewMachineOutcome::Created;
}

} // namespace sparvel
