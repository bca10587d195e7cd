#pragma once
// The program's event log: one line per event, held in memory and appended to
// "Sparvel.log" in the program folder at the end of each run and at exit.
//
// The file is UTF-8 (translated texts and file names come in UTF-8) with CR LF
// line ends; the log window reads either form. It is only ever appended to, so a
// crash or a failed write never costs the lines already on disk.
//
// Any thread may log: one mutex keeps the buffer and the file in call order.

#include "machine/log_clock.h"
#include "machine/machine_types.h"
#include "platform/critical_section.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sparvel {

// Why a program run or an MDI line ended other than by its own end.
enum class RunEndCause { Limit, ProbeError, ToolChangeError, LinkFailed };

class EventLog {
public:
    using Translator = std::function<std::string(std::string_view)>;
    // A line that also belongs in the status bar: as logged, and the text
    // it was made from, untranslated, with the date or time before it, so
    // that a window shows it again in the language the operator switches to.
    struct ShownLine {
        std::string line;
        std::string stamp;
        std::string source;
    };
    using StatusSink = std::function<void(const ShownLine& shown)>;

    inline static constexpr const char* kFileName = "Sparvel.log";

    // `folder` holds the log file (with or without a trailing '/'). The clock
    // gives the line prefixes; `translator` defaults to the program's catalogues.
    EventLog(std::string folder, std::shared_ptr<LogClock> clock, Translator translator = {});
    // Writes whatever is still buffered; a failure is swallowed here.
    ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    void setFolder(std::string folder);
    std::string filePath() const;
    // Why the log file, which is there, cannot take the lines (not a regular
    // file, not writable), naming it; empty when it can or is missing. The
    // lines then stay in memory only.
    std::string fileRefusal() const;
    // Receives the lines that also belong in the status bar. Called on the
    // logging thread, after the line is buffered; the sink marshals to the GUI.
    void setStatusSink(StatusSink sink);

    // Lines logged since the last successful write, oldest first (the log
    // window shows them after the file's contents).
    std::vector<std::string> pendingLines() const;

    // Date-prefixed lines.
    void LogSessionStart();
    void LogCmd(std::string_view cmd);
    void LogWrongRow(int32_t maxrow, int32_t row);
    // Names the polling thread's step and the state of the board lock when the
    // polling thread would not end.
    void LogBadExit(TUpdateStatus status, const TMyCriticalSection& boardLock);

    // Time-prefixed lines.
    void LogFirmwareVersion(std::string_view ver);
    // The serial number is accepted for the caller's convenience and not written.
    void LogConnectionEstablished(std::string_view serial);
    void LogControllerNotFound();
    void LogConnectionLost();
    void LogDiskReadSuccess();
    void LogDiskReadFail();
    // The name without its folder, as it shows (a name in the Windows code
    // page read as its letters): the log stays UTF-8 text.
    void LogFileOpen(std::string_view filename);
    void LogFileSave(std::string_view filename);
    void LogFileStart(int32_t StartRow);
    void LogMDICommand(std::string_view cmd);
    void LogPause();
    void LogStop();
    void LogUnpause();
    // Why a run (or, with `mdi`, an MDI line) ended; logged before its end.
    void LogRunEndReason(RunEndCause cause, bool mdi);
    // Ends a run: logs, then writes the buffer to the file.
    void LogEndExec();
    void LogEndExecMDI();
    void LogHomeCMD(std::string_view axis);
    void LogNewFile();
    void LogMDIError(std::string_view err);
    void LogFileError(std::string_view err);
    void LogQueueNotEmptyExit(int32_t count, int32_t row);
    // A run ended because the board refused or never answered a command.
    void LogCommandNotSent(std::string_view command, int32_t errNo, int32_t row);
    void LogNewVersionFound(std::string_view ver);
    void LogFirmwareUpdateSuccess();
    void LogFirmwareUpdateFail();
    void LogSaveToolMacro(int32_t toolid);
    void LogConfigSaved();
    void LogZeroAxis(std::string_view axis);
    void LogSetPosition(std::string_view pos);
    void LogStartScan(double xresol, double yresol, double xLength, double yLength, double height);
    void LogEndScan();

    // Appends the buffered lines and one empty line to the file, creating it
    // when missing. On failure the file is left as it was, the lines stay
    // buffered for the next attempt, and false is returned.
    bool UpdateLogFile();

private:
    enum class Prefix { Date, Time };

    void add(Prefix prefix, std::string_view text);
    // A line for the status bar as well; `source` is translated here.
    void addShown(Prefix prefix, std::string_view source);
    // Buffers the line with its prefix; the caller holds mutex_.
    std::string addLocked(Prefix prefix, std::string_view text);
    std::string tr(std::string_view source) const;

    mutable std::mutex mutex_; // guards every member below
    std::string folder_;
    std::shared_ptr<LogClock> clock_;
    Translator translator_;
    StatusSink statusSink_;
    std::vector<std::string> lines_; // logged, not yet in the file
};

// The program's one event log, writing to the executable's folder until
// setFolder names the program folder. Flushed when the process exits.
EventLog& eventLog();

} // namespace sparvel
