#pragma once
// The pixel counter of tests/support/qt/pixels.h under the name the tube
// wizard's tests use.

#include "tests/support/qt/pixels.h"

namespace sparvel::testing {

using test_support::countColour;

} // namespace sparvel::testing
