// The shared library's own unit: the exports themselves live in the static
// library it wraps whole, so the unit tests run the very same code.

#include "controller_library/MorvaneController.h"
