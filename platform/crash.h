#pragma once
// The crash reporter: a fatal-signal handler and a watchdog for a frozen main
// thread, both appending a report to "bugreport.txt" in the program folder.
//
// The texts are handed in once at start, already translated, and never set
// again: a language switch while running must not touch what a signal handler
// may be reading at that moment.

#include "platform/clock.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace sparvel {

inline constexpr uint32_t kFreezeTimeoutMs = 60000;
inline constexpr const char* kBugReportFileName = "bugreport.txt";

// What the reporter says to the operator and in its reports.
struct CrashReporterTexts {
    std::string errorOccurred;  // heads the report of a fatal error
    std::string appFrozen;      // heads the report of a frozen main thread
    std::string sendButton;     // the reporter's send button
    std::string continueButton; // the reporter's continue button
    std::string reportAttached; // goes with a report that is sent on
    std::string sendFailed;     // when sending a report did not work
};

// The six texts through translation in the current language. Called once at
// start, after the language is set and before any window exists.
CrashReporterTexts TranslateMadExcept();

// Everything a report needs, fixed at start.
struct CrashReportSettings {
    std::string programPath;    // folder of "bugreport.txt", with its trailing '/'
    std::string programVersion; // e.g. "V 1.2.8"
    CrashReporterTexts texts;
};

// Installs the handler for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT. Call it
// on the main thread: the handler gets a stack of its own there, so an
// overflow of the main thread's stack is reported too. The handler appends
// the report with write(2) only, then lets the signal end the process as it
// would have without a handler (exit status, core dump). Process-wide and once:
// false when it is already installed or the settings do not fit its fixed
// buffers (the reason in `error`).
bool installFatalSignalHandler(const CrashReportSettings& settings, std::string* error = nullptr);

// The texts handed to installFatalSignalHandler; empty before.
CrashReporterTexts installedCrashReporterTexts();

// Watches the main thread: it calls heartbeat() regularly (a timer of its event
// loop); when no heartbeat comes for the timeout, one report is appended. The
// program keeps running: should the thread come back, its next heartbeat
// re-arms the watchdog for a later freeze.
class FreezeWatchdog {
public:
    // Starts the watching thread, which looks every `pollMs` of real time.
    explicit FreezeWatchdog(CrashReportSettings settings, Clock& clock = realClock(),
                            uint32_t timeoutMs = kFreezeTimeoutMs, uint32_t pollMs = 1000);
    // For tests that drive check() themselves: no thread.
    struct Manual {};
    FreezeWatchdog(Manual, CrashReportSettings settings, Clock& clock,
                   uint32_t timeoutMs = kFreezeTimeoutMs);
    ~FreezeWatchdog();
    FreezeWatchdog(const FreezeWatchdog&) = delete;
    FreezeWatchdog& operator=(const FreezeWatchdog&) = delete;

    // The main thread is alive. Any thread may call it.
    void heartbeat();
    // Writes the report when the heartbeat is overdue and this freeze has not
    // been reported yet; true when it wrote one.
    bool check();
    int reportsWritten() const { return reports_.load(); }

private:
    void run(uint32_t pollMs);

    const CrashReportSettings settings_;
    Clock& clock_;
    const uint32_t timeoutMs_;
    std::atomic<uint32_t> lastBeatMs_;
    std::atomic<bool> reported_{false}; // the current freeze has its report
    std::atomic<int> reports_{0};
    std::mutex stopMutex_; // guards stop_
    std::condition_variable stopChanged_;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace sparvel
