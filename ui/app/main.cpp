// Sparvel: the operator program. One instance per user; the windows are made
// in their fixed order and the main window runs the program until it closes.

#include "ui/app/startup.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return sparvel::runProgram(app, argc, argv);
}
