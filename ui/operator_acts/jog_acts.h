#pragma once
// Jogging, without a widget: a press and a release of the jog pad, the A, B
// and C buttons or the PC keys; the held jog at the chosen speed up to the
// soft limit, or the step jog by the chosen distance within the limits; the
// maintenance counters' travel; the operator's distances kept with the
// machine profile. The window binds its controls here and shows what it is
// told through its JogWindow.

#include <QString>

#include <array>

namespace sparvel {

class DialogService;
class OperatorRuntime;
class OperatorSession;

// What the window shows of a jog.
class JogWindow {
public:
    virtual ~JogWindow() = default;

    // The feed override slider takes the operator's hand, or not.
    virtual void setFeedOverrideEnabled(bool enabled) = 0;
    // The pad shows a held jog (no hover meanwhile), or none.
    virtual void showJogging(bool jogging) = 0;
    // The pad shows no key pressed.
    virtual void releasePad() = 0;
    // The distance box keeps the distance just typed among its list.
    virtual void rememberDistance() = 0;
    // The typed distance was refused, and why: the note at the box.
    virtual void refuseDistance(const QString& message) = 0;
    // The jog mode goes back to "Velocity".
    virtual void showVelocityMode() = 0;
};

class JogActs {
public:
    JogActs(OperatorRuntime& runtime, OperatorSession& session, DialogService& dialogs,
            JogWindow& window);

    // A press of the pad or of an axis button: ignored while a jog is held.
    void press(int axis, int dir);
    // JogAxisDown: the held jog starts (velocity mode) or the step jog is made
    // (distance mode). Nothing while the machine is off, the board has not
    // taken its configuration or a program runs; a
    // typed distance that cannot be read as one is refused with a note.
    void JogAxisDown(int axis, int dir);
    // JogAxisUp: the held jog stops; after a step jog, velocity mode again.
    void JogAxisUp(int axis, int dir);

    // Whether the PC keys jog now: on the JOG page, no program running, the
    // machine enabled and keyboard jogging allowed by the configuration.
    bool keyboardMayJog() const;
    // Whether a PC key (Qt's key code) jogs now.
    bool takesKey(int qtKey) const;
    // A press or release of a PC key (Qt's key code): true when it is a jog
    // key taken here. A repeated press never starts another jog, a repeated
    // release never stops one.
    bool key(int qtKey, bool pressed, bool autoRepeat);
    // The keyboard went elsewhere: a held jog never runs on with no key held.
    void stopHeldJog();

    // The speed of the speed slider's step, mm/min.
    double speedMmPerMin() const;
    // The operator's distances, oldest first (0: an empty place), into the
    // machine profile at once.
    void keepOperatorDistances(const std::array<double, 5>& distances);

private:
    // The board did not take a jog or its end: the operator is told.
    void tellRefused(const QString& text);

    OperatorRuntime& rt_;
    OperatorSession& st_;
    DialogService& dialogs_;
    JogWindow& window_;
};

} // namespace sparvel
