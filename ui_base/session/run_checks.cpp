/*
 * Holds the panel's decisions as plain functions of their inputs. runPreChecks tries the
 * connection, the configuration, the checks of the tool-change mode, the door, the soft limits and
 * the board state in turn, and returns the first refusal. CheckHomeDone, BlockHasM6,
 * CheckOverToolSensor and DoorOpen are the tests it uses. The machine-mode click, macro buttons,
 * help links and typed tool numbers are decided here too. The texts of the refusals are marked
 * with N_ for translation.
 */
#include "ui_base/session/run_checks.h"

#include "interpreter/canon_types.h"
#include "platform/numbers.h"
#include "platform/translation.h"

#include <cctype>
#include <cmath>

namespace sparvel {

bool CheckHomeDone(const std::array<bool, 6>& homed, int axisNumberIndex) {
    // Index 0 needs X and Y homed, and index 4 needs all six axes; any index outside 0..4 fails.
    const int n = axisNumberIndex + 2;
    if (n < 2 || n > 6)
        return false;
    for (int i = 0; i < n; ++i)
        if (!homed[static_cast<size_t>(i)])
            return false;
    return true;
}

namespace {

// The line without its comments: "(...)" anywhere and ";" to the end.
std::string withoutComments(std::string_view line) {
    std::string out;
    // The depth counts nested parentheses. A ';' inside a comment does not end the line, and a
    // stray ')' at depth 0 is kept.
    int depth = 0;
    for (char c : line) {
        if (c == ';' && depth == 0)
            break;
        if (c == '(')
            ++depth;
        else if (c == ')' && depth > 0)
            --depth;
        else if (depth == 0)
            out += c;
    }
    return out;
}

// The text before the first "(", upper-cased, holds "M6".
bool startTextHasM6(std::string_view line) {
    // Without a '(' the whole line is taken.
    std::string head(line.substr(0, line.find('(')));
    for (char& c : head)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return head.find("M6") != std::string::npos;
}

// An M word outside the comments whose number is 6.
bool hasM6Word(std::string_view line) {
    const std::string text = withoutComments(line);
    for (size_t i = 0; i < text.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(text[i])) != 'M')
            continue;
        size_t j = i + 1;
        // Blanks between M and the number and among its digits are dropped: "M 0 6" collects "06".
        while (j < text.size() && text[j] == ' ')
            ++j;
        std::string digits;
        while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) ||
                                   text[j] == '.' || text[j] == ' ')) {
            if (text[j] != ' ')
                digits += text[j];
            ++j;
        }
        if (digits.empty())
            continue;
        char* end = nullptr;
        // strtod must use up all the collected text: "6.0" matches, "6.5" does not, and "1.2.3"
        // stops at its second '.'.
        const double value = std::strtod(digits.c_str(), &end);
        if (end != nullptr && *end == '\0' && value == 6.0)
            return true;
    }
    return false;
}

} // namespace

// The plain text test alone lets a real tool change through when the line
// opens with a comment ("(change) T2 M6") or writes M06: the start would then
// skip the tool-change refusal. Reading the M words as well closes that gap;
// the text test keeps refusing M60 and its likes, which only costs a refusal.
bool BlockHasM6(std::string_view line) {
    return startTextHasM6(line) || hasM6Word(line);
}

bool operatorPageMayChange(bool simOn, TControllerStatus board, bool jogging) {
    // A running simulation blocks a page change whatever the board state.
    if (simOn)
        return false;
    return board == TControllerStatus::csIdle ||
           (board == TControllerStatus::csLimit && !jogging);
}

bool CheckOverToolSensor(double xMm, double yMm, const ConfigSnapshot& config) {
    const double cx = config.SensorCoordX;
    const double cy = config.SensorCoordY;
    const double w = config.SensorWidth;
    // A nonzero shape is a circle of radius SensorWidth; zero is a square of half-side
    // SensorWidth. With the sensor at (10,10) and width 5, the point (14,14) is over the square
    // but not the circle (32 > 25).
    if (config.SensorShape != 0) {
        const double dx = xMm - cx;
        const double dy = yMm - cy;
        return dx * dx + dy * dy <= w * w;
    }
    return xMm >= cx - w && xMm <= cx + w && yMm >= cy - w && yMm <= cy + w;
}

bool DoorOpen(int doorInputIndex, uint8_t inbits) {
    // Inputs 1..8 read bits 0..7; 0 or any other index never reports the door open.
    return doorInputIndex >= 1 && doorInputIndex <= 8 &&
           (inbits & (1u << (doorInputIndex - 1))) != 0;
}

namespace {

RunCheckResult refuse(std::string_view caption, std::string_view text) {
    return {RunCheck::Refused, Refusal{std::string(caption), std::string(text)}};
}

std::optional<RunCheckResult> manualToolChange(const RunCheckInputs& in,
                                               const ConfigSnapshot& config) {
    // Manual change refuses, in order, on axes not homed, on a partial start with subroutines, on
    // an M6 start line that is not row 1, and on the tool over the sensor.
    if (!CheckHomeDone(in.homed, config.AxisNumber))
        return refuse(N_("Home not performed"),
                      N_("Manual tool change is not possible. Home axis first please."));
    if (in.HasSub && in.StartBlockRow > 1)
        return refuse(N_("File has subroutine"),
                      N_("Cannot execute partial file with subroutine in Manual Tool Change."));
    if (BlockHasM6(in.startLine) && in.StartBlockRow != 1)
        return refuse(N_("First Block has M6"),
                      N_("Cannot start on block with M6 with Manual Tool Change."));
    // The test uses the machine X and Y.
    if (CheckOverToolSensor(in.machineXMm, in.machineYMm, config))
        return refuse(N_("Tool over sensor"),
                      N_("Cannot start when tool is over the tool change sensor."));
    return std::nullopt;
}

std::optional<RunCheckResult> automaticToolChange(const RunCheckInputs& in,
                                                  const ConfigSnapshot& config) {
    // Automatic change checks only the homing and the partial start with subroutines.
    if (!CheckHomeDone(in.homed, config.AxisNumber))
        return refuse(N_("Home not performed"), N_("Cannot start. Home axis first please."));
    if (in.HasSub && in.StartBlockRow > 1)
        return refuse(N_("File has subroutine"),
                      N_("Cannot execute partial file with subroutine with Tool Change."));
    return std::nullopt;
}

} // namespace

RunCheckResult runPreChecks(const RunCheckInputs& in, const ConfigSnapshot& config) {
    // Connection and configuration come before any tool-change check, so their messages win.
    if (!in.connected)
        return refuse("", N_("Controller not detected"));
    if (!in.configured)
        return refuse("", kNotConfiguredText);
    // Modes other than 1 and 2 skip both tool-change check sets.
    if (config.toolChangeMode == 1)
        if (auto refused = manualToolChange(in, config))
            return *refused;
    if (config.toolChangeMode == 2)
        if (auto refused = automaticToolChange(in, config))
            return *refused;
    if (DoorOpen(config.cbDoorSecurity, in.inbits))
        return refuse(N_("Door Opened"), N_("The Door is opened. Cannot start."));
    // Leaving the soft limits refuses only while WarnOffLimits is set.
    if (in.FileOutOfLimits && config.WarnOffLimits)
        return refuse("", N_("The toolpath is out of limits"));
    // The board state comes after every refusal: a busy board with the door open still shows the
    // door warning. Idle or paused falls through to Go.
    if (in.board != TControllerStatus::csIdle && in.board != TControllerStatus::csPause)
        return {RunCheck::Silent, std::nullopt};
    return {};
}

MachineModeStep machineModeClick(bool enabled, bool running, bool connected, bool configured) {
    // A connected board without its configuration stays disabled and is flagged; enabling without
    // a board still enables and asks for the warning.
    if (!enabled && connected && !configured)
        return {false, "", false, false, true};
    if (!enabled)
        return {true, std::string(N_("Machine mode")), !connected, false};
    // A click while running keeps the machine enabled and shows the stop hint.
    if (running)
        return {true, "", false, true};
    return {false, std::string(N_("Safe mode")), false, false};
}

std::optional<std::string> macroButtonLine(int32_t number) {
    // Both bounds are included: 100 gives "M100".
    if (number < 100 || number > 200)
        return std::nullopt;
    return "M" + std::to_string(number);
}

} // namespace sparvel

namespace sparvel {

bool isWebAddress(std::string_view link) {
    auto startsWith = [&](std::string_view prefix) {
        if (link.size() <= prefix.size())
            return false;
        for (size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(link[i])) != prefix[i])
                return false;
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

std::optional<int32_t> typedToolNumber(std::string_view text) {
    const std::optional<int64_t> n = parseInt(text);
    // Negative numbers and numbers above the canon's highest tool number are refused.
    if (!n || *n < 0 || *n > interp::CANON_TOOL_MAX)
        return std::nullopt;
    return static_cast<int32_t>(*n);
}

} // namespace sparvel
