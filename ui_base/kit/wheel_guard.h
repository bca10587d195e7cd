#pragma once
// The mouse wheel turns only the control the operator chose. Qt lets a wheel
// turned over a combo box, a spin box or a slider change its value, and gives
// it the focus on the way, though the operator only meant to scroll the page
// under the pointer: a machine profile, a language or a number would change
// behind the operator's back. Installed once for the whole program: such a
// control takes the wheel only while it has the focus (a click or Tab gave
// it), and otherwise the wheel goes on to what holds it, a page that scrolls.

class QApplication;

namespace sparvel {

// Idempotent: a second call changes nothing.
void installWheelGuard(QApplication& app);

} // namespace sparvel
