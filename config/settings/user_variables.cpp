/*
 * Turns user variables to and from their one-line file form, checks and compares their names, and
 * keeps the shared set of variables behind a mutex. userVariableLine and parseUserVariableLine
 * mirror each other, and an undefined variable is written with an empty name, which reads back as
 * undefined. ReadUserVar parses each line into a copy of its variable and stores the copy only
 * when the line is accepted and its name is new within the file. SaveDataToFile writes a snapshot,
 * except to the file the last read refused.
 */
#include "user_variables.h"

#include "config/settings/ansi_text.h"
#include "platform/numbers.h"
#include "platform/scan_format.h"
#include "platform/text_file.h"

#include "platform/translation.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace sparvel {

namespace {

// Folds only a to z; every other byte, accented UTF-8 bytes included, comes back unchanged.
char upperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The accented lower-case letters a name may hold, as UTF-8: à è é ì ò ù.
size_t accentedLetterAt(std::string_view text, size_t i) {
    // Gives the byte length of the accented letter at i, or 0; a lead byte at the very end of the
    // text is not one.
    static constexpr unsigned char kSecond[] = {0xA0, 0xA8, 0xA9, 0xAC, 0xB2, 0xB9};
    if (i + 1 >= text.size() || static_cast<unsigned char>(text[i]) != 0xC3)
        return 0;
    for (unsigned char second : kSecond)
        if (static_cast<unsigned char>(text[i + 1]) == second)
            return 2;
    return 0;
}

bool validIndex(int index) {
    return index >= 0 && index < kUserVariableCount;
}

} // namespace

// For example, a permanent "Feed" with 2 decimals, limits 0..100, default 10 and current 42
// becomes "Feed,2,100.00000,0.00000,10.00000,1,42.00000".
std::string userVariableLine(const TUserVariable& v) {
    std::string line = v.name;
    line += ',';
    line += std::to_string(v.decimals);
    for (double value : {v.maxv, v.minv, v.default_}) {
        line += ',';
        line += formatFixed(value, 5);
    }
    line += v.permanent ? ",1," : ",0,";
    // A volatile variable writes its default as the value, so its current value never reaches the
    // file.
    line += formatFixed(v.permanent ? v.current : v.default_, 5);
    return line;
}

std::optional<std::string_view> parseUserVariableLine(std::string_view line, TUserVariable& v,
                                                      bool* defined) {
    if (defined)
        *defined = false;
    // An empty line or a leading comma is an undefined variable rather than a refusal: nullopt
    // with defined still false, and v untouched.
    if (line.empty() || line.front() == ',')
        return std::nullopt;
    size_t comma = line.find(',');
    std::string_view name = line.substr(0, comma);
    int decimals = 0;
    int permanent = 0;
    double maxv = 0, minv = 0, def = 0, value = 0;
    if (comma != std::string_view::npos) {
        const std::string_view fields = line.substr(comma);
        // The commas after the name count the fields the line holds, capped at the six the format
        // reads; e.g. ",2,10,0" holds three, so at least three must be read.
        const auto present = std::min<std::ptrdiff_t>(
            std::count(fields.begin(), fields.end(), ','), 6);
        const int read = DeFormat(fields, ",%d,%lf,%lf,%lf,%d,%lf", &decimals, &maxv, &minv,
                                  &def, &permanent, &value);
        // Fields left out at the end read 0; one that is there and no number
        // ("nan") would read 0 too, and so would every field after it.
        if (read < present)
            return N_("each field after the name must be a number");
    }
    // No value passes limits the wrong way round, and an overflowing number
    // is no value at all: such a line stays out rather than half in.
    for (double number : {maxv, minv, def, value})
        if (!std::isfinite(number))
            return N_("the maximum, minimum, default and value must be finite numbers");
    // Built in a fresh record and moved into v only at the end, so every refusal above or below
    // leaves v as it was.
    TUserVariable read;
    read.minv = minv;
    read.maxv = maxv;
    if (read.hasLimits() && minv > maxv)
        return N_("the minimum is above the maximum");
    // The name is only cut to kMaxUserVariableNameBytes here, not checked against the name rules.
    read.name = std::string(cutUtf8(name, kMaxUserVariableNameBytes));
    read.permanent = permanent != 0;
    read.default_ = def;
    // The decimals become a display precision: a hand-edited 2000000000 must
    // not ask for a number two billion digits long.
    read.decimals = std::clamp(decimals, 0, kMaxUserVariableDecimals);
    // So a volatile line ending ",0,7" still starts with current equal to its default.
    read.current = read.permanent ? value : def;
    v = std::move(read);
    if (defined)
        *defined = true;
    return std::nullopt;
}

// The refusal reason is dropped: a refused line and an undefined one both give false.
bool parseUserVariableLine(std::string_view line, TUserVariable& v) {
    bool defined = false;
    parseUserVariableLine(line, v, &defined);
    return defined;
}

std::string userVariablesFileText(const TUserVariableArray& vars) {
    std::string text;
    for (const TUserVariable& v : vars) {
        text += userVariableLine(v);
        text += "\r\n";
    }
    return text;
}

// Only spaces and tabs are cut; "  X1\t" becomes "X1".
std::string trimUserVariableName(std::string_view name) {
    while (!name.empty() && isBlank(name.front()))
        name.remove_prefix(1);
    while (!name.empty() && isBlank(name.back()))
        name.remove_suffix(1);
    return std::string(name);
}

// Checked byte by byte: ASCII letters, digits and "_" take one byte, an accented letter two; e.g.
// "_x9" passes, "9x" and "a-b" do not.
bool isValidUserVariableName(std::string_view name) {
    if (name.empty())
        return true;
    if (name.front() >= '0' && name.front() <= '9')
        return false;
    for (size_t i = 0; i < name.size();) {
        char c = upperAscii(name[i]);
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '_') {
            ++i;
            continue;
        }
        size_t accented = accentedLetterAt(name, i);
        if (accented == 0)
            return false;
        i += accented;
    }
    return true;
}

// Names of different byte lengths never match; only a to z fold, so "feed" matches "FEED" while an
// accented letter matches only itself.
bool sameUserVariableName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upperAscii(a[i]) != upperAscii(b[i]))
            return false;
    return true;
}

// An exceptIndex of -1 checks every entry, as ReadUserVar uses it.
int findDuplicateName(std::string_view name, std::span<const std::string> names, int exceptIndex) {
    if (name.empty())
        return -1;
    for (size_t i = 0; i < names.size(); ++i)
        if (static_cast<int>(i) != exceptIndex && sameUserVariableName(name, names[i]))
            return static_cast<int>(i);
    return -1;
}

// The trimmed name is written back even when the result is Invalid or Duplicate.
NameCheck CheckValidName(std::string& name, std::span<const std::string> names, int row) {
    name = trimUserVariableName(name);
    if (name.empty())
        return NameCheck::Valid;
    if (!isValidUserVariableName(name))
        return NameCheck::Invalid;
    return findDuplicateName(name, names, row) >= 0 ? NameCheck::Duplicate : NameCheck::Valid;
}

// An index outside 0..199 gives an empty, undefined record.
TUserVariable TUserVariables::get(int index) const {
    std::lock_guard lock(mutex_);
    return validIndex(index) ? vars_[static_cast<size_t>(index)] : TUserVariable{};
}

TUserVariableArray TUserVariables::snapshot() const {
    std::lock_guard lock(mutex_);
    return vars_;
}

// Indexes outside 0..199 are ignored; the name is cut before the lock is taken, so only the store
// is done under it.
void TUserVariables::set(int index, TUserVariable v) {
    if (!validIndex(index))
        return;
    v.name = std::string(cutUtf8(v.name, kMaxUserVariableNameBytes));
    std::lock_guard lock(mutex_);
    vars_[static_cast<size_t>(index)] = std::move(v);
}

// Names are cut after the copy, as set does for one variable.
void TUserVariables::replaceAll(const TUserVariableArray& vars) {
    std::lock_guard lock(mutex_);
    vars_ = vars;
    for (TUserVariable& v : vars_)
        v.name = std::string(cutUtf8(v.name, kMaxUserVariableNameBytes));
}

// An undefined variable reads 0 whatever its current field holds.
double TUserVariables::currentOrZero(int index) const {
    std::lock_guard lock(mutex_);
    if (!validIndex(index))
        return 0.0;
    const TUserVariable& v = vars_[static_cast<size_t>(index)];
    return v.name.empty() ? 0.0 : v.current;
}

void TUserVariables::setCurrent(int index, double value) {
    std::lock_guard lock(mutex_);
    if (validIndex(index))
        vars_[static_cast<size_t>(index)].current = value;
}

bool TUserVariables::parameterOutOfRange(int parameter, double value) const {
    // The index follows from the parameter number alone, so it is worked out before the lock is
    // taken.
    int index = userVariableIndexOfParameter(parameter);
    if (index < 0)
        return false;
    std::lock_guard lock(mutex_);
    return vars_[static_cast<size_t>(index)].isOutsideLimits(value);
}

int TUserVariables::indexOfName(std::string_view name) const {
    if (name.empty())
        return -1;
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < vars_.size(); ++i)
        if (sameUserVariableName(vars_[i].name, name))
            return static_cast<int>(i);
    return -1;
}

int TUserVariables::namedCount() const {
    std::lock_guard lock(mutex_);
    int count = 0;
    for (const TUserVariable& v : vars_)
        if (!v.name.empty())
            ++count;
    return count;
}

// n is counted down only on defined variables; e.g. with names at 0, 3 and 7, GetIdx(1) passes 0
// (n drops to 0) and returns 3.
int TUserVariables::GetIdx(int n) const {
    if (n < 0)
        return -1;
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < vars_.size(); ++i)
        if (!vars_[i].name.empty() && n-- == 0)
            return static_cast<int>(i);
    return -1;
}

int TUserVariables::ReadUserVar(const std::string& fileName, std::vector<RefusedFileLine>* refused,
                                std::string* readRefusal, uint64_t largestFile) {
    std::string why;
    std::optional<std::string> text = readTextFile(fileName, RegularFileReading::text(largestFile), &why);
    {
        std::lock_guard lock(mutex_);
        // Set on every read: a refused read records the file name, any other read clears it, and
        // SaveDataToFile checks this record.
        refusedFile_ = why.empty() ? std::string() : fileName;
    }
    if (readRefusal)
        *readRefusal = why;
    if (text) {
        std::vector<std::string_view> lines = splitLines(*text);
        std::vector<std::string> namesRead;
        // One lock for the whole loop, so no other thread sees the variables half loaded.
        std::lock_guard lock(mutex_);
        // Only as many lines as there are variables: the rest of a longer file
        // has no variable to go to.
        for (size_t index = 0; index < vars_.size() && index < lines.size(); ++index) {
            // Parsing into a copy leaves the variable unchanged on a refused line; on an undefined
            // line defined stays false and nothing is stored.
            TUserVariable read = vars_[index];
            bool defined = false;
            std::optional<std::string_view> refusal =
                parseUserVariableLine(lines[index], read, &defined);
            // G-code finds a variable by its name: a second one of that name
            // could never be reached.
            if (!refusal && defined && findDuplicateName(read.name, namesRead, -1) >= 0)
                refusal = N_("a variable of that name is defined on an earlier line");
            if (refusal) {
                if (refused)
                    refused->push_back({index + 1, std::string(*refusal)});
                continue;
            }
            if (defined) {
                namesRead.push_back(read.name);
                vars_[index] = std::move(read);
            }
        }
    }
    // namedCount takes mutex_ itself, so it is called only after the loop's lock has been released
    // at the end of its block.
    return namedCount();
}

void TUserVariables::SaveDataToFile(const std::string& fileName) const {
    // The snapshot is taken under the writer's lock, so a later snapshot is
    // never overtaken on disk by an earlier one.
    std::lock_guard writer(fileMutex_);
    {
        // mutex_ is released at the end of this block, before snapshot takes it again.
        std::lock_guard lock(mutex_);
        if (!refusedFile_.empty() && refusedFile_ == fileName)
            throw FileWriteError(fileName);
    }
    writeTextFileAtomically(fileName, userVariablesFileText(snapshot()));
}

} // namespace sparvel
