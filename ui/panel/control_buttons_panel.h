#pragma once
// The output toggle buttons as tool buttons: each shows its ControlButtons
// record and forwards the operator's click to the board through an OutputPort.
// Every button works through an action: one of the panel's own until the main
// window binds its action of that command (THCbt, SPCW, ... Aux8). The
// pictures are the action's: its off picture shows the output off, its on
// picture on (and blinks with the off one); the panel draws its own only for
// an action without any.

#include "ui/panel/control_buttons.h"

#include <QWidget>

#include <array>

class QAction;
class QToolButton;

namespace sparvel {

class ControlButtonsPanel : public QWidget {
    Q_OBJECT
public:
    explicit ControlButtonsPanel(OutputPort& port, QWidget* parent = nullptr);

    // The action that drives a button from now on: its trigger clicks the
    // button and it shows the button's picture and down state.
    void bindAction(OutputButton b, QAction* action);
    QAction* action(OutputButton b) const { return actions_[index(b)]; }
    QToolButton* button(OutputButton b) const { return buttons_[index(b)]; }
    const ControlButtons& model() const { return model_; }

    // The action names of the buttons ("THCbt", "SPCW", ... "Aux8") and the
    // tool buttons' object names ("tbTHC", "tbcw", ... "tbAux8").
    static const char* actionName(OutputButton b);
    static const char* buttonName(OutputButton b);

public slots:
    // The board's outputs as the last status read left them (every polling pass).
    void showBoardState(const sparvel::BoardOutputs& outputs);
    // One blink step (the main window's 250 ms timer).
    void ButtonsTimer();
    // The operator's click on a button (THCClick, CWClick, ... Aux8Click).
    void click(sparvel::OutputButton b);

private:
    static std::size_t index(OutputButton b) { return static_cast<std::size_t>(b); }
    void refresh();
    void showButton(OutputButton b);
    // The button's active and inactive pictures from its action's on and off
    // pictures, when someone other than the panel gave the action its icon
    // (the tool bar's pictures, or the operator's own).
    void takePictures(OutputButton b);

    OutputPort& port_;
    ControlButtons model_;
    std::array<QAction*, kOutputButtonCount> actions_{};
    std::array<QToolButton*, kOutputButtonCount> buttons_{};
    std::array<QIcon, kOutputButtonCount> litIcons_;
    std::array<QIcon, kOutputButtonCount> darkIcons_;
    // The icon the panel last gave each action (its cache key), to tell it
    // from one given by the window.
    std::array<qint64, kOutputButtonCount> shownIcons_{};
};

} // namespace sparvel
