#pragma once
// A control the operator holds to jog (a key of the jog pad, an A/B/C
// button): its press starts a move, its release ends it. A double-click is
// two presses in quick succession, and the toolkit hands the second one on as
// a press (and then once more as a double-click, which a widget takes as a
// press too). In distance mode the first click's release turns the jog back
// to velocity, so that second press would start a jog held up to the soft
// limit, cut short only by a release that may never come. The operator who
// double-clicks gets the first click's jog; the second press starts none.

class QWidget;

namespace sparvel {

// Lets `control` take no press that belongs to a double-click.
void holdToJog(QWidget& control);

} // namespace sparvel
