#pragma once
// What the interpreter core reads and writes outside the canonical layer: the
// macro files and the store of the named user variables. Each is an interface
// so that the program, ngc-trace and the tests plug in their own; the
// defaults have no macros and keep nothing.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sparvel::interp {

using MacroLines = std::vector<std::string>;

// The user macros M100 to M199 and the tool-change macros. Each reader clears
// the list, then adds the macro's lines (none for a macro that does not exist).
class MacroSource {
public:
    virtual ~MacroSource() = default;
    // `macroid` is the M number less 100.
    virtual void ReadMacroFromFile(MacroLines& list, int32_t /*macroid*/) const { list.clear(); }
    virtual void GetToolChangeLoad(MacroLines& list, int32_t /*id*/) const { list.clear(); }
    virtual void GetToolChangeUnload(MacroLines& list, int32_t /*id*/) const { list.clear(); }
};

// The program-wide user variables: at the end of a run the core hands over the
// current value of every variable (parameter 1000 + i for variable i) to be kept
// and saved to their file. False when the file could not be written.
class UserVariableStore {
public:
    virtual ~UserVariableStore() = default;
    virtual bool SaveDataToFile(std::span<const double> currentValues) = 0;
};

// Asked before each line that a subroutine call or a macro runs from within
// one block. A single M98 line may stand for billions of lines; a run must hold
// them back while its queue is full and end them when it is told to stop, as
// it does between the program's own lines. The default never waits.
class NestedLinePace {
public:
    virtual ~NestedLinePace() = default;
    // False when the run is to stop: the call then ends as at a program end.
    virtual bool mayRunNestedLine() { return true; }
};

} // namespace sparvel::interp
