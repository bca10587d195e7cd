/*
 * Checks the crash reports. FreezeWatchdog turns a missing main-thread heartbeat into one report
 * per freeze, written to the bug report file in the program folder after any earlier text there.
 * Tests either drive it by hand through check() and a VirtualClock or let it run on its own thread
 * with the real clock. installFatalSignalHandler is run in forked children so that a raised signal
 * kills only the child; the report must name the signal, version and call stack, and the child
 * must still die by that signal. settingsIn supplies the folder, version and texts shared by all
 * tests.
 */
#include "platform/crash.h"

#include "tests/support/eventually.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace sparvel;
using sparvel::test_support::TempFolder;

namespace {

// The first text heads signal reports and the second heads freeze reports, as the tests below
// check.
CrashReportSettings settingsIn(const TempFolder& folder) {
    CrashReportSettings settings;
    settings.programPath = folder.str();
    settings.programVersion = "V 1.2.8";
    settings.texts = {"Errore nell'applicazione.", "L'applicazione sembra bloccata.", "Invia",
                      "Continua", "In allegato", "Invio non riuscito"};
    return settings;
}

std::string reportIn(const TempFolder& folder) {
    return sparvel::test_support::readFile(folder.path() / kBugReportFileName);
}

// The search resumes one character past each hit, so overlapping occurrences are counted too.
int countOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// --- frozen main thread --------------------------------------------------------

TEST(FreezeWatchdogTest, ReportsOncePerFreezeAndRearmsOnTheNextHeartbeat) {
    TempFolder folder("crash");
    VirtualClock clock(1000);
    // The Manual tag gives a watchdog with no thread of its own, so nothing happens until the test
    // calls check().
    FreezeWatchdog watchdog(FreezeWatchdog::Manual{}, settingsIn(folder), clock);

    // Heartbeats well inside the limit keep it quiet for any length of time.
    for (int i = 0; i < 10; ++i) {
        // Each 59999 ms gap stays under the 60000 ms limit and is followed by a heartbeat, so ten
        // gaps never reach the limit.
        clock.advance(59999);
        EXPECT_FALSE(watchdog.check());
        watchdog.heartbeat();
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() / kBugReportFileName));

    // A full 60000 ms without a heartbeat is enough to write a report.
    clock.advance(60000);
    EXPECT_TRUE(watchdog.check());
    // Silence that goes on does not give a second report; only a heartbeat arms it again.
    clock.advance(120000);
    EXPECT_FALSE(watchdog.check()) << "one freeze, one report";

    watchdog.heartbeat(); // the thread came back
    clock.advance(60000);
    EXPECT_TRUE(watchdog.check());
    // Both reports sit in the same file, each with the freeze text and the 60000 ms figure.
    EXPECT_EQ(watchdog.reportsWritten(), 2);

    std::string report = reportIn(folder);
    EXPECT_EQ(countOf(report, "L'applicazione sembra bloccata.\n"), 2) << report;
    EXPECT_EQ(countOf(report, "no heartbeat for 60000 ms"), 2) << report;
    EXPECT_NE(report.find("version   : V 1.2.8\n"), std::string::npos) << report;
}

TEST(FreezeWatchdogTest, KeepsAnEarlierReportWhenAddingOne) {
    TempFolder folder("crash");
    // The report is added after the existing text, so that text must stay at the start.
    sparvel::test_support::writeFile(folder.path() / kBugReportFileName, "an earlier report\n");
    VirtualClock clock;
    FreezeWatchdog watchdog(FreezeWatchdog::Manual{}, settingsIn(folder), clock);
    clock.advance(kFreezeTimeoutMs);
    ASSERT_TRUE(watchdog.check());
    std::string report = reportIn(folder);
    EXPECT_EQ(report.rfind("an earlier report\n", 0), 0u) << report;
    EXPECT_NE(report.find("L'applicazione sembra bloccata."), std::string::npos) << report;
}

TEST(FreezeWatchdogTest, AFolderThatCannotTakeTheReportIsNoFailureOfTheProgram) {
    TempFolder folder("crash");
    CrashReportSettings settings = settingsIn(folder);
    // A subfolder that does not exist cannot take the report: check() returns false, nothing is
    // counted, and the test goes on.
    settings.programPath = folder.str() + "missing/";
    VirtualClock clock;
    FreezeWatchdog watchdog(FreezeWatchdog::Manual{}, settings, clock);
    clock.advance(kFreezeTimeoutMs);
    EXPECT_FALSE(watchdog.check());
    EXPECT_EQ(watchdog.reportsWritten(), 0);
}

TEST(FreezeWatchdogTest, ItsThreadReportsAMainThreadThatStopsBeating) {
    TempFolder folder("crash");
    // No heartbeat is ever given, so the watchdog's own thread must write a report by itself;
    // because nothing arms it again, it writes exactly one.
    FreezeWatchdog watchdog(settingsIn(folder), realClock(), 30, 2);
    ASSERT_TRUE(test_support::eventually([&] { return watchdog.reportsWritten() > 0; }))
        << "no report of the frozen main thread";
    EXPECT_EQ(watchdog.reportsWritten(), 1);
    EXPECT_NE(reportIn(folder).find("L'applicazione sembra bloccata."), std::string::npos);
}

// --- fatal signals, each in a child process ---------------------------------------

volatile bool keepRecursing = true;

// noinline, a 4 KB volatile frame, and a result that is still used after the call all keep the
// compiler from flattening the recursion. The volatile keepRecursing also stops the compiler from
// proving it endless, so the stack really overflows.
[[gnu::noinline]] int overflowStack(int depth) {
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    return keepRecursing ? overflowStack(depth + 1) + frame[0] : 0;
}

// Each case holds the label used as the test name, the signal name the report must contain, the
// expected signal number and the function that causes it.
struct FatalCase {
    const char* label;
    const char* name;
    int signal;
    void (*fail)();
};
// Lets gtest print a case by its label instead of raw bytes.
void PrintTo(const FatalCase& c, std::ostream* out) { *out << c.label; }

class FatalSignalTest : public ::testing::TestWithParam<FatalCase> {};

TEST_P(FatalSignalTest, WritesTheReportAndStillEndsTheProcessByTheSignal) {
    const FatalCase& c = GetParam();
    TempFolder folder("crash");
    // The child exits with 3 if the handler cannot be installed and with 4 if the failure returns,
    // so the parent's WIFSIGNALED check shows which one happened.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!installFatalSignalHandler(settingsIn(folder)))
            ::_exit(3);
        c.fail();
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The handler must let the process end by the signal itself, not by a normal exit.
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), c.signal);

    std::string report = reportIn(folder);
    EXPECT_NE(report.find("Errore nell'applicazione.\n"), std::string::npos) << report;
    EXPECT_NE(report.find(std::string("exception : ") + c.name), std::string::npos) << report;
    EXPECT_NE(report.find("version   : V 1.2.8\n"), std::string::npos) << report;
    EXPECT_NE(report.find("call stack:\n"), std::string::npos) << report;
}

INSTANTIATE_TEST_SUITE_P(
    Signals, FatalSignalTest,
    ::testing::Values(FatalCase{"Segfault", "SIGSEGV", SIGSEGV, [] { ::raise(SIGSEGV); }},
                      FatalCase{"Abort", "SIGABRT", SIGABRT, [] { std::abort(); }},
                      FatalCase{"FloatingPoint", "SIGFPE", SIGFPE, [] { ::raise(SIGFPE); }},
                      FatalCase{"StackOverflow", "SIGSEGV", SIGSEGV, [] { overflowStack(0); }}),
    [](const auto& info) { return std::string(info.param.label); });

// A 5000-character folder is longer than the handler's buffer, so installing it is refused with an
// error that says "too long".
TEST(FatalSignalHandlerTest, RefusesAProgramFolderLongerThanItsBuffer) {
    CrashReportSettings settings;
    settings.programPath = "/" + std::string(5000, 'a') + "/";
    std::string error;
    EXPECT_FALSE(installFatalSignalHandler(settings, &error));
    EXPECT_NE(error.find("too long"), std::string::npos) << error;
}

} // namespace
