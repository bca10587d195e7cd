// A report is written in pieces that are safe inside a signal handler: fixed
// buffers, open(2), write(2), clock_gettime(2) and backtrace_symbols_fd(3)
// (which writes without allocating). The watchdog uses the same writer, so
// both kinds of report look alike.
#include "crash.h"

#include "translation.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace sparvel {

CrashReporterTexts TranslateMadExcept() {
    return {_("An error occurred in the application."), _("The application seems to be frozen."),
            _("Send bug report"),                       _("Continue application"),
            _("Please find the bug report attached."),  _("Sorry, sending the bug report didn't work.")};
}

namespace {

// Text assembled without allocating; what does not fit is cut.
template <std::size_t N> class FixedText {
public:
    void add(const char* text) {
        while (*text && length_ < N)
            buffer_[length_++] = *text++;
    }
    void add(char c) {
        if (length_ < N)
            buffer_[length_++] = c;
    }
    void addNumber(uint64_t value, int minDigits = 1, int base = 10) {
        char digits[24];
        int count = 0;
        do {
            digits[count++] = "0123456789abcdef"[value % base];
            value /= base;
        } while (value != 0 && count < 24);
        while (count < minDigits && count < 24)
            digits[count++] = '0';
        while (count > 0)
            add(digits[--count]);
    }
    const char* data() const { return buffer_.data(); }
    std::size_t size() const { return length_; }

private:
    std::array<char, N> buffer_{};
    std::size_t length_ = 0;
};

void writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

// "2026-12-12 18:40:03 UTC" from the wall clock, by arithmetic alone.
template <std::size_t N> void addUtcTime(FixedText<N>& out) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    int64_t seconds = now.tv_sec;
    int64_t days = seconds / 86400;
    int64_t secondOfDay = seconds % 86400;
    // Civil date from days since 1970-01-01 (proleptic Gregorian calendar).
    int64_t z = days + 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t dayOfEra = z - era * 146097;
    int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    int64_t mp = (5 * dayOfYear + 2) / 153;
    int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    int64_t month = mp < 10 ? mp + 3 : mp - 9;
    int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    out.addNumber(static_cast<uint64_t>(year), 4);
    out.add('-');
    out.addNumber(static_cast<uint64_t>(month), 2);
    out.add('-');
    out.addNumber(static_cast<uint64_t>(day), 2);
    out.add(' ');
    out.addNumber(static_cast<uint64_t>(secondOfDay / 3600), 2);
    out.add(':');
    out.addNumber(static_cast<uint64_t>(secondOfDay / 60 % 60), 2);
    out.add(':');
    out.addNumber(static_cast<uint64_t>(secondOfDay % 60), 2);
    out.add(" UTC");
}

using ReportText = FixedText<4096>;

// Opens the report file for appending (earlier reports are kept) and writes
// the lines every report starts with. -1 when the file cannot be opened.
int beginReport(const char* path, const char* headline, const char* version) {
    int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    ReportText text;
    text.add("----------------------------------------------------------------\n");
    text.add(headline);
    text.add("\ndate/time : ");
    addUtcTime(text);
    text.add("\nversion   : ");
    text.add(version);
    text.add("\nprocess   : ");
    text.addNumber(static_cast<uint64_t>(::getpid()));
    text.add('\n');
    writeAll(fd, text.data(), text.size());
    return fd;
}

const char* signalName(int signal) {
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// What the handler reads, filled once before it is installed and never after.
struct HandlerData {
    char path[4096];
    char headline[1024];
    char version[256];
};
HandlerData handlerData;
// A stack for the handler, so that it still runs when the thread's own stack
// is what overflowed. One is enough: the first fatal signal ends the process.
alignas(16) char handlerStack[256 * 1024];
std::atomic<bool> installed{false};
std::atomic_flag handling = ATOMIC_FLAG_INIT;
std::mutex textsMutex; // guards installedTexts
CrashReporterTexts installedTexts;

void onFatalSignal(int signal, siginfo_t* info, void*) {
    // A second thread failing meanwhile waits for the first to end the process.
    if (handling.test_and_set()) {
        for (;;)
            ::pause();
    }
    int fd = beginReport(handlerData.path, handlerData.headline, handlerData.version);
    if (fd >= 0) {
        ReportText text;
        text.add("exception : ");
        text.add(signalName(signal));
        text.add(" (");
        text.addNumber(static_cast<uint64_t>(signal));
        text.add(")");
        if (signal != SIGABRT && info) {
            text.add(" at address 0x");
            text.addNumber(reinterpret_cast<uintptr_t>(info->si_addr), 1, 16);
        }
        text.add("\ncall stack:\n");
        writeAll(fd, text.data(), text.size());
        void* frames[64];
        int count = ::backtrace(frames, 64);
        ::backtrace_symbols_fd(frames, count, fd);
        ::close(fd);
    }
    // The disposition is back to the default (SA_RESETHAND): the signal now
    // ends the process as it would have without the reporter.
    ::raise(signal);
}

bool copyInto(char* target, std::size_t capacity, const std::string& text) {
    if (text.size() >= capacity)
        return false;
    std::memcpy(target, text.c_str(), text.size() + 1);
    return true;
}

} // namespace

bool installFatalSignalHandler(const CrashReportSettings& settings, std::string* error) {
    auto fail = [&](const char* reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (installed.exchange(true))
        return fail("the crash reporter is already installed");
    if (!copyInto(handlerData.path, sizeof handlerData.path,
                  settings.programPath + kBugReportFileName) ||
        !copyInto(handlerData.headline, sizeof handlerData.headline,
                  settings.texts.errorOccurred) ||
        !copyInto(handlerData.version, sizeof handlerData.version, settings.programVersion)) {
        installed.store(false);
        return fail("the program folder or a text of the crash reporter is too long");
    }
    {
        std::lock_guard lock(textsMutex);
        installedTexts = settings.texts;
    }
    // backtrace() loads its unwinder on first use, which allocates: do that now,
    // not inside the handler.
    void* frame[1];
    ::backtrace(frame, 1);

    stack_t stack{};
    stack.ss_sp = handlerStack;
    stack.ss_size = sizeof handlerStack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action{};
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int signal : kFatalSignals)
        ::sigaction(signal, &action, nullptr);
    return true;
}

CrashReporterTexts installedCrashReporterTexts() {
    std::lock_guard lock(textsMutex);
    return installedTexts;
}

FreezeWatchdog::FreezeWatchdog(Manual, CrashReportSettings settings, Clock& clock,
                               uint32_t timeoutMs)
    : settings_(std::move(settings)), clock_(clock), timeoutMs_(timeoutMs),
      lastBeatMs_(clock.tickCountMs()) {}

FreezeWatchdog::FreezeWatchdog(CrashReportSettings settings, Clock& clock, uint32_t timeoutMs,
                               uint32_t pollMs)
    : FreezeWatchdog(Manual{}, std::move(settings), clock, timeoutMs) {
    thread_ = std::thread([this, pollMs] { run(pollMs); });
}

FreezeWatchdog::~FreezeWatchdog() {
    {
        std::lock_guard lock(stopMutex_);
        stop_ = true;
    }
    stopChanged_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void FreezeWatchdog::heartbeat() {
    lastBeatMs_.store(clock_.tickCountMs());
    reported_.store(false);
}

bool FreezeWatchdog::check() {
    uint32_t silentMs = elapsedMs(lastBeatMs_.load(), clock_.tickCountMs());
    if (silentMs < timeoutMs_ || reported_.exchange(true))
        return false;
    std::string path = settings_.programPath + kBugReportFileName;
    int fd = beginReport(path.c_str(), settings_.texts.appFrozen.c_str(),
                         settings_.programVersion.c_str());
    if (fd < 0)
        return false;
    ReportText text;
    text.add("main thread: no heartbeat for ");
    text.addNumber(silentMs);
    text.add(" ms\n");
    writeAll(fd, text.data(), text.size());
    ::close(fd);
    reports_.fetch_add(1);
    return true;
}

void FreezeWatchdog::run(uint32_t pollMs) {
    std::unique_lock lock(stopMutex_);
    while (!stopChanged_.wait_for(lock, std::chrono::milliseconds(pollMs), [&] { return stop_; })) {
        lock.unlock();
        check();
        lock.lock();
    }
}

} // namespace sparvel
