#pragma once
// The 200 named user variables. G-code reaches variable i as parameter 1000 + i
// or by its name; the interpreter keeps each value inside its limits. This is
// the one definition of the record, its file "UserVariables.var" and the name
// rules, shared by the interpreter, the machine state and the windows.

#include "config/file_line_refusal.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

namespace sparvel {

inline constexpr int kUserVariableCount = 200;
// Parameter number of user variable 0.
inline constexpr int kFirstUserVariableParameter = 1000;
inline constexpr char kUserVariablesFileName[] = "UserVariables.var";
// 200 short lines; a larger file is not a user-variables file and is refused.
inline constexpr uint64_t kLargestUserVariablesFile = uint64_t{4} << 20;
// Names are short strings.
inline constexpr size_t kMaxUserVariableNameBytes = 255;
// Decimals a variable may be given in the editor.
inline constexpr int kMaxUserVariableDecimals = 5;

struct TUserVariable {
    std::string name;       // empty: the variable is not defined
    bool permanent = false; // the current value survives in the file from run to run
    double default_ = 0;    // the value a volatile variable starts each run with
    double current = 0;     // the value G-code reads and sets
    int32_t decimals = 0;   // decimals shown and entered
    double minv = 0;
    double maxv = 0; // minv = maxv = 0: no limits

    bool hasLimits() const { return !(minv == 0 && maxv == 0); }
    // True when a value set from G-code is refused for this variable.
    bool isOutsideLimits(double value) const {
        return hasLimits() && (value > maxv || value < minv);
    }
    bool operator==(const TUserVariable&) const = default;
};

using TUserVariableArray = std::array<TUserVariable, kUserVariableCount>;

// Index of a parameter number 1000..1199, or -1.
inline int userVariableIndexOfParameter(int parameter) {
    int index = parameter - kFirstUserVariableParameter;
    return index >= 0 && index < kUserVariableCount ? index : -1;
}

// --- the file ---------------------------------------------------------------

// One line of the file, without its line end: "%s,%d,%.5f,%.5f,%.5f,%d,%.5f" of
// name, decimals, maximum, minimum, default, permanent (1 or 0) and the value,
// which is the current value of a permanent variable and the default of a
// volatile one.
std::string userVariableLine(const TUserVariable& v);

// Reads one line into `v`. A line that begins with a comma is an undefined
// variable: false, and `v` keeps what it held. Fields missing at the end of a
// line read as 0; decimals outside 0..5 take the nearer end. A volatile variable's current value is
// its default whatever the line's value field holds.
bool parseUserVariableLine(std::string_view line, TUserVariable& v);
// The same, with the reason a line is refused (a number that is not finite, a
// minimum above the maximum); `v` then keeps what it held. `defined` tells
// whether the line defined the variable.
std::optional<std::string_view> parseUserVariableLine(std::string_view line, TUserVariable& v,
                                                      bool* defined);

// The whole file: 200 lines, each ended with CR LF.
std::string userVariablesFileText(const TUserVariableArray& vars);

// --- names ------------------------------------------------------------------

// Blanks cut from both ends, as the editor keeps a typed name.
std::string trimUserVariableName(std::string_view name);
// Name rules on a trimmed name: empty is valid (it removes the definition);
// otherwise it must not begin with a digit and every character must be a digit,
// a letter A to Z in either case, "_" or one of à è é ì ò ù.
bool isValidUserVariableName(std::string_view trimmedName);
// Names compare with the letters a to z folded to upper case.
bool sameUserVariableName(std::string_view a, std::string_view b);
// Index of the first entry of `names`, other than `exceptIndex`, that is the
// same name; -1 when none. An empty name never matches.
int findDuplicateName(std::string_view name, std::span<const std::string> names, int exceptIndex);

enum class NameCheck { Valid, Invalid, Duplicate };
inline constexpr char kVariableAlreadyDefined[] = "Variable already defined";
// The editor's check of a typed name for row `row`: trims `name` in place, then
// applies the rules and looks for the same name in the other rows (`names`).
NameCheck CheckValidName(std::string& name, std::span<const std::string> names, int row);

// --- the program-wide set -----------------------------------------------------

// The 200 variables as the whole program shares them: the interpreter threads
// read them and write current values at the end of a run, the windows edit them
// on the user-interface thread. Every access takes the lock; the file has one
// writer at a time and is replaced whole.
class TUserVariables {
public:
    TUserVariable get(int index) const;
    TUserVariableArray snapshot() const;
    void set(int index, TUserVariable v);
    void replaceAll(const TUserVariableArray& vars);

    // Current value of variable `index`, or 0 when it has no name or the index
    // is outside 0..199.
    double currentOrZero(int index) const;
    void setCurrent(int index, double value);
    // True when `value` is outside the limits of the variable of parameter
    // `parameter`; numbers outside 1000..1199 have no limits.
    bool parameterOutOfRange(int parameter, double value) const;
    // Index of the first defined variable named `name` (see sameUserVariableName), or -1.
    int indexOfName(std::string_view name) const;

    // Number of defined variables, and the index of the n-th of them (from 0), or -1.
    int namedCount() const;
    int GetIdx(int n) const;

    // Loads the file into the variables (line n into variable n; lines of
    // undefined variables leave theirs as they were; lines past the 200th are
    // ignored). A missing file changes nothing. A refused line (see
    // parseUserVariableLine; also a name an earlier line defines) leaves its
    // variable as it was and is listed in `refused`. Returns namedCount().
    // `readRefusal`, when given, tells why a file that is there was not read
    // at all (a pipe, larger than `largestFile`, a NUL byte in it; naming
    // it), and is empty otherwise.
    int ReadUserVar(const std::string& fileName, std::vector<RefusedFileLine>* refused = nullptr,
                    std::string* readRefusal = nullptr,
                    uint64_t largestFile = kLargestUserVariablesFile);
    // Writes all 200 lines, replacing the file in one step; throws
    // FileWriteError when the file cannot be written, and without writing
    // when it is the file the last read refused: it was never seen, and the
    // variables' values would replace whatever it holds.
    void SaveDataToFile(const std::string& fileName) const;

private:
    mutable std::mutex mutex_;     // guards vars_ and refusedFile_
    mutable std::mutex fileMutex_; // one writer of the file at a time, snapshot included
    TUserVariableArray vars_{};
    std::string refusedFile_; // the file the last read refused; empty when none
};

} // namespace sparvel
