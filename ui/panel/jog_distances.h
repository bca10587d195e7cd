#pragma once
// The jog distances: the list of the distance box (the five configured
// distances, then up to five the operator used, oldest first), the reading of
// a typed distance; and how far a jog may go within the soft limits.

#include "config/config_snapshot.h"
#include "config/setting_fields.h"
#include "controller_library/MorvaneController.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sparvel {

inline constexpr std::size_t kConfiguredJogDistances = 5;
inline constexpr std::size_t kOperatorJogDistances = 5;

// The number in a distance text, read by the one rule for typed numbers (a
// comma is the point); nullopt when it is none.
std::optional<double> jogDistanceValue(std::string_view text);

// What a distance is taken by when the operator jogs by it: three decimals, as
// the list shows them, more than 0 and at most the maximum jog distance.
NumberField jogDistanceField(double maxJogDist);

// Checking a typed distance: an empty text becomes "0.000". The text to show
// (and select) instead, or nullopt when the text stands. A distance over the
// maximum stands as typed: the jog refuses it, where a clamp would move the
// axis by a distance nobody typed.
std::optional<std::string> ComboChange(std::string_view text);

class JogDistCombo {
public:
    // The configured distances JD1..JD5, then the operator's distances from
    // the first on while they are above 0; item 0 selected.
    void InitDistCombo(const std::array<double, kConfiguredJogDistances>& configured,
                       const std::array<double, kOperatorJogDistances>& IniJogDistValues);
    void InitDistCombo(const ConfigSnapshot& config);

    // First item whose number equals the text's number; -1 when none.
    int FindByValue(std::string_view text) const;
    // Remembers a distance the operator jogged by: nothing when the list holds
    // it already or the text is not a number above 0; else the oldest operator
    // distance makes room when the list is full. True when the list changed.
    bool AddJogDistance(std::string_view text);
    // Items 5 and later as numbers, 0 for the empty places.
    std::array<double, kOperatorJogDistances> UpdateJogDistValues() const;

    const std::vector<std::string>& items() const { return items_; }

private:
    std::vector<std::string> items_;
};

// Board steps of a continuous jog of axis 0..5 in direction dir from the board
// position: up to the soft limit ahead, or 1000000 steps when the axis has no
// soft limits (MinLim = MaxLim). 0 when the position is already at or beyond
// that limit: a jog never runs the other way.
int32_t GetJogDistance(int axis, int dir, const TPosition& boardSteps,
                       const ConfigSnapshot& config);

// A distance jog of d units stays within the soft limits; always true in
// csLimit (moving away from a limit switch) and for an axis without limits.
bool CheckJogDist(int axis, int dir, double d, const TPosition& boardSteps,
                  TControllerStatus boardState, const ConfigSnapshot& config);

} // namespace sparvel
