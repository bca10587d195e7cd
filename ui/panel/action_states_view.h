#pragma once
// Applies computed ActionStates to a window: each action or control found by
// its object name under the root is enabled or disabled; the simulation panel
// is shown or hidden instead.

#include "ui/panel/action_rules.h"
#include "ui/panel/status_lights.h"

class QAction;
class QObject;

namespace sparvel {

void applyActionStates(const ActionStates& states, QObject& root);

// Puts the Pause or Stop button down or up (the action becomes checkable);
// Unchanged leaves it as it is.
void applyButtonPosition(QAction& action, PanelButtonPosition position);

} // namespace sparvel
