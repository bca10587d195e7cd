#include "ui/panel/jog_distances.h"

#include "config/typed_number.h"
#include "platform/numbers.h"

#include <algorithm>

namespace sparvel {

namespace {

constexpr int kJogDistanceDecimals = 3;
constexpr int32_t kUnlimitedJogSteps = 1000000;

int32_t axisSteps(const TPosition& p, int axis) {
    const std::array<int32_t, 6> steps = {p.x, p.y, p.z, p.a, p.b, p.c};
    return steps[static_cast<std::size_t>(axis)];
}

bool validAxis(int axis) {
    return axis >= 0 && axis < 6;
}

} // namespace

std::optional<double> jogDistanceValue(std::string_view text) {
    return readTypedNumber(text);
}

NumberField jogDistanceField(double maxJogDist) {
    // The smallest distance the list can show: a 0 or a negative distance
    // would jog nowhere or the other way from the key pressed.
    constexpr double kSmallest = 0.001;
    return {kJogDistanceDecimals, kSmallest, maxJogDist};
}

std::optional<std::string> ComboChange(std::string_view text) {
    if (text.empty())
        return formatFixed(0, kJogDistanceDecimals);
    return std::nullopt;
}

void JogDistCombo::InitDistCombo(
    const std::array<double, kConfiguredJogDistances>& configured,
    const std::array<double, kOperatorJogDistances>& IniJogDistValues) {
    items_.clear();
    for (double d : configured)
        items_.push_back(formatFixed(d, kJogDistanceDecimals));
    for (double d : IniJogDistValues) {
        if (!(d > 0))
            break;
        items_.push_back(formatFixed(d, kJogDistanceDecimals));
    }
}

void JogDistCombo::InitDistCombo(const ConfigSnapshot& config) {
    std::array<double, kConfiguredJogDistances> configured{};
    const auto fields = ConfigSnapshot::jogDistances();
    for (std::size_t i = 0; i < configured.size(); ++i)
        configured[i] = config.*fields[i];
    InitDistCombo(configured, config.IniJogDistValues);
}

int JogDistCombo::FindByValue(std::string_view text) const {
    const std::optional<double> wanted = jogDistanceValue(text);
    if (!wanted)
        return -1;
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (jogDistanceValue(items_[i]) == wanted)
            return static_cast<int>(i);
    return -1;
}

bool JogDistCombo::AddJogDistance(std::string_view text) {
    // A zero would be kept as an empty place, which ends the list when it is
    // read again and so drops the distances after it; a text that is no
    // number is no distance at all.
    const std::optional<double> value = jogDistanceValue(text);
    if (!value || !(*value > 0) || FindByValue(text) >= 0)
        return false;
    if (items_.size() >= kConfiguredJogDistances + kOperatorJogDistances)
        items_.erase(items_.begin() + kConfiguredJogDistances);
    items_.emplace_back(text);
    return true;
}

std::array<double, kOperatorJogDistances> JogDistCombo::UpdateJogDistValues() const {
    std::array<double, kOperatorJogDistances> values{};
    for (std::size_t i = kConfiguredJogDistances; i < items_.size(); ++i)
        values[i - kConfiguredJogDistances] = jogDistanceValue(items_[i]).value_or(0);
    return values;
}

int32_t GetJogDistance(int axis, int dir, const TPosition& boardSteps,
                       const ConfigSnapshot& config) {
    if (!validAxis(axis) || dir == 0)
        return 0;
    const TAxis& a = config.Axis[static_cast<std::size_t>(axis)];
    if (a.MinLim == a.MaxLim)
        return dir > 0 ? kUnlimitedJogSteps : -kUnlimitedJogSteps;
    if (!(a.resolution > 0))
        return 0;
    const double current = axisSteps(boardSteps, axis) / a.resolution;
    const int32_t steps = roundSingle(((dir < 0 ? a.MinLim : a.MaxLim) - current) * a.resolution);
    // Standing beyond the limit ahead, the difference points backwards: the
    // jog would drive away from where the operator asked to go.
    if ((dir > 0 && steps < 0) || (dir < 0 && steps > 0))
        return 0;
    return steps;
}

bool CheckJogDist(int axis, int dir, double d, const TPosition& boardSteps,
                  TControllerStatus boardState, const ConfigSnapshot& config) {
    if (boardState == TControllerStatus::csLimit)
        return true;
    if (!validAxis(axis))
        return false;
    const TAxis& a = config.Axis[static_cast<std::size_t>(axis)];
    if (a.MinLim == a.MaxLim)
        return true;
    if (!(a.resolution > 0))
        return false;
    const double current = axisSteps(boardSteps, axis) / a.resolution;
    return dir < 0 ? current - d >= a.MinLim : current + d <= a.MaxLim;
}

} // namespace sparvel
