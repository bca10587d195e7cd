#pragma once
// The board's configuration block built from the configuration: the one place
// where settings in machine units become the steps, bits and bytes the board
// keeps.

#include "config/config_snapshot.h"
#include "controller_library/MorvaneController.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace sparvel {

// A setting whose converted value does not fit its field of the block. Nothing
// is compared with or sent to the board when it is thrown.
class ConfigRangeError : public std::range_error {
public:
    using std::range_error::range_error;
    // A field of the block by its name, with the axis for the per-axis arrays.
    ConfigRangeError(std::string field, int axis);

    // Empty when the error does not come from a field of the block.
    const std::string& field() const { return field_; }
    int axis() const { return axis_; } // -1 for a field that is not per axis

private:
    std::string field_;
    int axis_ = -1;
};

// Every field of the block, filled from `config` and the profile's home delay.
// Throws ConfigRangeError naming the field when a value does not fit.
TConfigData BuildConfigData(const ConfigSnapshot& config, uint8_t homeDelay);

// Byte-for-byte equality of two blocks (floats compared by their bits, as the
// board compares them).
bool sameConfigBlock(const TConfigData& a, const TConfigData& b);

// The bit of an output choice with item index k (0 "None", k output k - 1):
// 1 shifted left by k - 1, or 0 for no output. Not cut to a byte.
uint32_t outputChoiceBit(int index);

} // namespace sparvel
