// The parameter file "rs274ngc.var", in which the numbered parameters persist
// between runs, and the saving of parameters and user variables at the end of
// a run.

#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <istream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

#include "interpreter/error_codes.h"
#include "interpreter/error_stack.h"
#include "interpreter/modal_tables.h"
#include "interpreter/rs274ngc.h"
#include "platform/numbers.h"
#include "platform/text_file.h"

namespace sparvel::interp {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view PARAMETER_FILE = "rs274ngc.var";

// One parameter-file line, "%d %lf": a number, blanks, a value.
bool parseParameterLine(std::string_view line, int32_t& number, double& value) {
    const char* p = line.data();
    const char* end = p + line.size();
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    if (p < end && *p == '+')
        ++p;
    auto [q, ec] = std::from_chars(p, end, number);
    if (ec != std::errc{})
        return false;
    while (q < end && (*q == ' ' || *q == '\t' || *q == '\r' || *q == '\n'))
        ++q;
    if (q < end && *q == '+')
        ++q;
    auto [r, ec2] = std::from_chars(q, end, value);
    // "inf" and "nan" read as numbers but are no offset or setting: such a line
    // counts as missing, like any other that does not read.
    return ec2 == std::errc{} && std::isfinite(value);
}

// Hands each readable line of a parameter file to `take(number, value)`. The
// numbers must lie in the table and rise; the first that does not, or the
// first error of `take`, ends the walk with its code.
template <class Take> int32_t forEachParameterLine(std::istream& in, Take&& take) {
    int32_t next = 1;
    std::string line;
    while (std::getline(in, line)) {
        int32_t n = 0;
        double v = 0;
        if (!parseParameterLine(line, n, v))
            continue;
        if (n < 1 || n >= RS274NGC_MAX_PARAMETERS)
            return NCE_PARAMETER_NUMBER_OUT_OF_RANGE;
        if (n < next)
            return NCE_PARAMETER_FILE_OUT_OF_ORDER;
        if (const int32_t e = take(n, v); e != RS274NGC_OK)
            return e;
        next = n + 1;
    }
    return RS274NGC_OK;
}

// Four decimals, or as many more as the value needs to read back the same: an
// origin set to 1.23456 must not come back as 1.2346 at the next start.
std::string parameterValueText(double value) {
    std::string text = formatFixed(value, 4);
    double back = 0;
    const auto read = std::from_chars(text.data(), text.data() + text.size(), back);
    if (!std::isfinite(value) || (read.ec == std::errc{} && back == value))
        return text;
    std::array<char, 512> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                       std::chars_format::fixed);
    return written.ec == std::errc{} ? std::string(buffer.data(), written.ptr) : text;
}

void appendParameterLine(std::string& out, int32_t number, double value) {
    out += std::to_string(number);
    out += "    ";
    out += parameterValueText(value);
    out += '\n';
}

} // namespace

int32_t Rs274ngc::parameterFileName(bool forWriting, std::string& name) {
    static constexpr std::string_view where = "parameterFileName";
    name = canon_.GET_EXTERNAL_PARAMETER_FILE_NAME(RS274NGC_TEXT_SIZE);
    if (name.empty())
        name = forWriting ? canon_.rs274path + std::string(PARAMETER_FILE)
                          : std::string(PARAMETER_FILE);
    // A name cut to fit would be another file: refuse it instead.
    if (name.size() > static_cast<size_t>(RS274NGC_TEXT_SIZE))
        return ERM(_setup, NCE_FILE_NAME_TOO_LONG, where);
    return RS274NGC_OK;
}

int32_t Rs274ngc::rs274ngc_restore_parameters(const std::string& filename) {
    static constexpr std::string_view name = "rs274ngc_restore_parameters";
    TSetup_struct& s = _setup;
    auto& pars = s.parameters;
    parameterRefusal_.clear();
    RegularFileRead bytes = readRegularFile(filename, RegularFileReading::text(kLargestParameterFile));
    if (bytes.outcome != RegularFileRead::Outcome::Read) {
        // A program folder without a parameter file starts from factory values.
        fillFactoryParameters();
        if (bytes.outcome == RegularFileRead::Outcome::Missing)
            return RS274NGC_OK;
        // One that is there but refused (a pipe, a device, another user's) is
        // said, and never written over: it was not seen.
        parameterRefusal_ = readRefusalText(bytes, filename);
        return ERM(s, NCE_CANNOT_OPEN_VARIABLE_FILE, name);
    }
    std::istringstream file(std::move(bytes.bytes));
    size_t required = 0;
    int32_t next = 0;
    auto fillUpTo = [&](int32_t n) -> int32_t {
        for (; next < n; ++next) {
            if (next == _required_parameters[required])
                return NCE_REQUIRED_PARAMETER_MISSING;
            pars[static_cast<size_t>(next)] = (next >= USER_PAR_START && next < USER_PAR_END)
                                                  ? rs274ngc_get_user_variable(next)
                                                  : 0.0;
        }
        return RS274NGC_OK;
    };
    const int32_t read = forEachParameterLine(file, [&](int32_t n, double v) {
        if (const int32_t e = fillUpTo(n); e != RS274NGC_OK)
            return e;
        pars[static_cast<size_t>(n)] = v;
        if (n == _required_parameters[required])
            ++required;
        next = n + 1;
        return RS274NGC_OK;
    });
    if (read != RS274NGC_OK)
        return ERM(s, read, name);
    if (_required_parameters[required] != RS274NGC_MAX_PARAMETERS)
        return ERM(s, NCE_REQUIRED_PARAMETER_MISSING, name);
    for (; next < RS274NGC_MAX_PARAMETERS; ++next)
        pars[static_cast<size_t>(next)] = 0.0;
    return RS274NGC_OK;
}

void Rs274ngc::fillFactoryParameters() {
    // Every offset zero, the user variables at their values, G54 active.
    auto& pars = _setup.parameters;
    pars.fill(0.0);
    for (int32_t i = USER_PAR_START; i < USER_PAR_END; ++i)
        pars[static_cast<size_t>(i)] = rs274ngc_get_user_variable(i);
    pars[5220] = 1.0;
}

void Rs274ngc::rs274ngc_take_factory_parameters() {
    factoryParameters_ = true;
    // Whatever the last reading gave, the file is not what the table holds
    // now: it is never written over.
    if (parameterLoad_ == RS274NGC_OK)
        parameterLoad_ = NCE_CANNOT_OPEN_VARIABLE_FILE;
    fillFactoryParameters();
}

int32_t Rs274ngc::rs274ngc_save_parameters(const std::string& filename,
                                           const TParameterArray& parameters) {
    static constexpr std::string_view name = "rs274ngc_save_parameters";
    TSetup_struct& s = _setup;
    const fs::path target(filename);
    const fs::path backup(filename + ".bak");
    std::error_code ec;

    // The new text keeps the numbers the old file lists, in its order, and
    // adds the required ones. A file that cannot be followed is left alone.
    const bool hadFile = fs::exists(target, ec);
    std::string text;
    size_t required = 0;
    auto writeRequiredBelow = [&](int32_t n) {
        for (; _required_parameters[required] < n; ++required) {
            const int32_t r = _required_parameters[required];
            appendParameterLine(text, r, parameters[static_cast<size_t>(r)]);
        }
    };
    std::optional<std::string> oldBytes;
    if (hadFile) {
        oldBytes = readTextFile(filename, RegularFileReading::text(kLargestParameterFile));
        if (!oldBytes)
            return ERM(s, NCE_CANNOT_OPEN_VARIABLE_FILE, name);
        std::istringstream old(*oldBytes);
        const int32_t read = forEachParameterLine(old, [&](int32_t n, double) {
            writeRequiredBelow(n);
            if (_required_parameters[required] == n)
                ++required;
            appendParameterLine(text, n, parameters[static_cast<size_t>(n)]);
            return RS274NGC_OK;
        });
        if (read != RS274NGC_OK)
            return ERM(s, read, name);
    }
    writeRequiredBelow(RS274NGC_MAX_PARAMETERS); // the end mark itself is never written

    // The old file becomes the backup, and the new one takes its place, each in
    // a single rename once it is whole on disk: a failed or interrupted save
    // (a full disk) leaves the old file and the old backup as they were.
    if (oldBytes && !tryWriteFileAtomically(backup, *oldBytes))
        return ERM(s, NCE_CANNOT_CREATE_BACKUP_FILE, name);
    if (!tryWriteFileAtomically(target, text))
        return ERM(s, NCE_CANNOT_OPEN_VARIABLE_FILE, name);
    return RS274NGC_OK;
}

bool Rs274ngc::rs274ngc_save_parameter_file() {
    if (parameterLoad_ != RS274NGC_OK)
        return false;
    std::string file;
    if (parameterFileName(true, file) != RS274NGC_OK)
        return false;
    return rs274ngc_save_parameters(file, _setup.parameters) == RS274NGC_OK;
}

bool Rs274ngc::rs274_save_user_parameters() {
    std::array<double, USER_VARIABLE_COUNT> values{};
    for (int32_t i = 0; i < USER_VARIABLE_COUNT; ++i) {
        values[static_cast<size_t>(i)] = _setup.parameters[static_cast<size_t>(USER_PAR_START + i)];
        userVariables.setCurrent(i, values[static_cast<size_t>(i)]);
    }
    return userVariableStore_ == nullptr || userVariableStore_->SaveDataToFile(values);
}

int32_t Rs274ngc::rs274ngc_exitf() {
    int32_t result = parameterLoad_;
    if (result == RS274NGC_OK) {
        std::string file;
        result = parameterFileName(true, file);
        if (result == RS274NGC_OK)
            result = rs274ngc_save_parameters(file, _setup.parameters);
        rs274_save_user_parameters();
    }
    rs274ngc_reset();
    return result;
}

} // namespace sparvel::interp
