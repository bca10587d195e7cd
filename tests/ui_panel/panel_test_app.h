#pragma once
// One QApplication for the panel's widget tests, on the offscreen platform
// unless the environment names another. It lives from before the first test
// to after the last, and is gone before the program's static objects are.

#include <QApplication>

namespace sparvel::test {

QApplication& panelTestApp();

} // namespace sparvel::test
