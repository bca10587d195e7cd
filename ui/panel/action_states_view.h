#pragma once
// Applies computed ActionStates to a window: each action or control found by
// its object name under the root is enabled or disabled; the simulation panel
// is shown or hidden instead.

#include "ui/panel/action_rules.h"

class QObject;

namespace sparvel {

void applyActionStates(const ActionStates& states, QObject& root);

} // namespace sparvel
