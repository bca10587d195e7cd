// A program that starts as the operator program does: it takes the
// single-instance guard of the folder named by its argument and reports on
// stdout, one line each, "first", "handed-over" or "failed <reason>", then, as
// the first instance, "activated" for every later start that asked it to come
// forward. The first instance runs until it is killed.
#include "platform/qt/single_instance.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    sparvel::SingleInstance guard(QString::fromLocal8Bit(argv[1]), QStringLiteral("Guard"));
    auto say = [](const std::string& line) {
        std::fputs((line + "\n").c_str(), stdout);
        std::fflush(stdout);
    };
    switch (guard.acquire()) {
    case sparvel::SingleInstance::Outcome::HandedOver:
        say("handed-over");
        return 0;
    case sparvel::SingleInstance::Outcome::Failed:
        say("failed " + guard.reason());
        return 1;
    case sparvel::SingleInstance::Outcome::First:
        break;
    }
    QObject::connect(&guard, &sparvel::SingleInstance::activationRequested,
                     [&] { say("activated"); });
    say("first");
    return app.exec();
}
