/*
 * Writes ActionStates onto a window: each name from entries() is looked up among the root's
 * children, then an action or widget is enabled or disabled, and SimPanel is shown or hidden
 * instead. applyButtonPosition sets a Pause or Stop action up or down.
 */
#include "ui/panel/action_states_view.h"

#include <QAction>
#include <QHash>
#include <QWidget>

namespace sparvel {

void applyActionStates(const ActionStates& states, QObject& root) {
    // One walk over the window's objects; the states are applied many times a second.
    QHash<QString, QObject*> named;
    for (QObject* o : root.findChildren<QObject*>()) {
        // Only the first object found with a name is kept, so a later object with the same name
        // gets no state.
        if (!o->objectName().isEmpty() && !named.contains(o->objectName()))
            named.insert(o->objectName(), o);
    }
    for (const auto& [name, on] : states.entries()) {
        QObject* o =
            named.value(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
        // A name with no object yields null from value(); both casts fail, so the entry is
        // skipped.
        if (auto* action = qobject_cast<QAction*>(o)) {
            action->setEnabled(on);
        } else if (auto* widget = qobject_cast<QWidget*>(o)) {
            if (name == "SimPanel")
                widget->setVisible(on);
            else
                widget->setEnabled(on);
        }
    }
}

void applyButtonPosition(QAction& action, PanelButtonPosition position) {
    if (position == PanelButtonPosition::Unchanged)
        return;
    // The action is made checkable first, so setChecked takes effect; Unchanged leaves both the
    // checkable flag and the check as they are.
    action.setCheckable(true);
    action.setChecked(position == PanelButtonPosition::Down);
}

} // namespace sparvel
