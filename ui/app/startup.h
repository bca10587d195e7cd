#pragma once
// The program's start: the program folder from the command line, the
// single-instance guard, the splash, the windows in their order, the message
// loop, and a clean end on SIGTERM or SIGINT (the window closes as if the
// operator had closed it).

class QApplication;

namespace sparvel {

int runProgram(QApplication& app, int argc, char** argv);

} // namespace sparvel
