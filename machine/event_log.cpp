/*
 * Keeps timestamped event lines in memory and appends them to the log file on demand. Every public
 * Log method builds its text and goes through add or addShown, and both end in addLocked under
 * mutex_. addShown also translates its source text. After releasing the lock, it hands the line,
 * its stamp and the untranslated source to the status sink. UpdateLogFile writes all buffered
 * lines in one append and clears the buffer only when the write succeeded; otherwise it undoes a
 * partial append. It is called by LogEndExec and by the destructor. eventLog returns one
 * function-local instance, which starts out in the executable's folder.
 */
#include "machine/event_log.h"

#include "config/settings/file_name_text.h"
#include "platform/numbers.h"
#include "platform/program_path.h"
#include "platform/text_file.h"
#include "platform/translation.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <unistd.h>

namespace sparvel {

namespace fs = std::filesystem;

namespace {

std::string decimal(int64_t value) {
    return std::to_string(value);
}

// The thread that owns a lock, as an unsigned number; 0 for a free lock.
std::string threadNumber(std::thread::id id) {
    if (id == std::thread::id{})
        return "0";
    std::ostringstream out;
    out << id;
    return out.str();
}

// The log keeps the line ends of the program's other text files.
constexpr std::string_view kLineEnd = "\r\n";

// Only '/' counts as a separator: "jobs/part.nc" gives "part.nc", and a path without a slash comes
// back whole.
std::string_view withoutFolder(std::string_view path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// True when the file's last byte is not a line end, so that appending must
// start a line of its own rather than extend a line someone left unfinished.
bool endsMidLine(const fs::path& path, uintmax_t size) {
    // Only the last byte is read. An empty file, or a read that fails, gives false, so no extra
    // line end is written in those cases. A file ending in "\r\n" has '\n' as its last byte and
    // also gives false.
    if (size == 0)
        return false;
    const RegularFileRead last = readRegularFile(path.string(), RegularFileReading::part(size - 1, 1));
    return last.outcome == RegularFileRead::Outcome::Read && last.bytes.size() == 1 && last.bytes[0] != '\n';
}

} // namespace

// A null clock is replaced by the system clock, so addLocked can always call clock_. The folder
// gets its trailing separator here, so folder_ + kFileName forms the file's path.
EventLog::EventLog(std::string folder, std::shared_ptr<LogClock> clock, Translator translator)
    : folder_(withTrailingSeparator(std::move(folder))), clock_(std::move(clock)),
      translator_(std::move(translator)) {
    if (!clock_)
        clock_ = std::make_shared<SystemLogClock>();
}

// The result is ignored; lines that still cannot be written are lost with the object.
EventLog::~EventLog() {
    UpdateLogFile();
}

void EventLog::setFolder(std::string folder) {
    std::lock_guard lock(mutex_);
    folder_ = withTrailingSeparator(std::move(folder));
}

std::string EventLog::filePath() const {
    std::lock_guard lock(mutex_);
    return folder_ + kFileName;
}

// A missing file is no refusal, because UpdateLogFile creates it on the first append. A path that
// exists but is not a regular file gets the read refusal text. Any other existing file is then
// tested for write permission with access.
std::string EventLog::fileRefusal() const {
    const std::string path = filePath();
    const RegularFileRead looked = readRegularFile(path, RegularFileReading::nothing());
    if (looked.outcome == RegularFileRead::Outcome::Missing)
        return {};
    if (looked.outcome == RegularFileRead::Outcome::NotRegular)
        return readRefusalText(looked, path);
    if (::access(path.c_str(), W_OK) != 0)
        return FileWriteError(path).what();
    return {};
}

void EventLog::setStatusSink(StatusSink sink) {
    std::lock_guard lock(mutex_);
    statusSink_ = std::move(sink);
}

std::vector<std::string> EventLog::pendingLines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

// An injected translator takes precedence; without one, the program's catalogues translate.
std::string EventLog::tr(std::string_view source) const {
    return translator_ ? translator_(source) : translate(source);
}

void EventLog::add(Prefix prefix, std::string_view text) {
    std::lock_guard lock(mutex_);
    addLocked(prefix, text);
}

// The source is translated before the lock is taken. The sink is copied under the lock and called
// after it is released, so a sink that logs again does not block on the non-recursive mutex_.
void EventLog::addShown(Prefix prefix, std::string_view source) {
    ShownLine shown{{}, {}, std::string(source)};
    const std::string text = tr(source);
    StatusSink sink;
    {
        std::lock_guard lock(mutex_);
        shown.line = addLocked(prefix, text);
        // The stamp is the line minus the translated text, that is, the prefix and its space. For
        // example, "12:00:01 Controller detected" with text "Controller detected" gives "12:00:01
        // ".
        shown.stamp = shown.line.substr(0, shown.line.size() - text.size());
        sink = statusSink_;
    }
    if (sink)
        sink(shown);
}

// The prefix is taken under the lock so that the file's order of lines is
// also the order of their times.
std::string EventLog::addLocked(Prefix prefix, std::string_view text) {
    LocalDateTime now = clock_->now();
    // One space separates prefix and text. Most callers' texts begin with a space of their own,
    // which gives two.
    std::string line = (prefix == Prefix::Date ? formatLogDateTime(now) : formatLogTime(now)) + ' ';
    line += text;
    lines_.push_back(line);
    return line;
}

// mutex_ is held for the whole write, so lines logged meanwhile wait and cannot be cleared before
// they are written.
bool EventLog::UpdateLogFile() {
    std::lock_guard lock(mutex_);
    const fs::path path = folder_ + kFileName;

    std::error_code ec;
    // Existence and the old size are taken first so that a failed append can be cut back. If
    // either query fails, nothing is written and the lines stay buffered.
    const bool existed = fs::exists(path, ec);
    if (ec)
        return false;
    uintmax_t oldSize = 0;
    if (existed) {
        oldSize = fs::file_size(path, ec);
        if (ec)
            return false;
    }

    std::string text;
    if (existed && endsMidLine(path, oldSize))
        text += kLineEnd;
    for (const std::string& line : lines_) {
        text += line;
        text += kLineEnd;
    }
    text += kLineEnd; // every write closes with one empty line, also when nothing was logged

    // Binary mode writes "\r\n" unchanged, and app mode only ever adds to the end.
    std::ofstream out(path, std::ios::binary | std::ios::app);
    bool ok = static_cast<bool>(out);
    if (ok) {
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        // Success needs the write and flush, and then the close, to leave the stream without
        // errors.
        ok = out.good();
        out.close();
        ok = ok && !out.fail();
    }
    if (!ok) {
        // Take back a partial append so that the retry does not repeat lines.
        if (existed)
            fs::resize_file(path, oldSize, ec);
        else
            fs::remove(path, ec);
        return false;
    }
    // The buffer is cleared only here, after a complete append.
    lines_.clear();
    return true;
}

void EventLog::LogSessionStart() {
    // N_ marks the text for the catalogues; addShown translates it when the line is logged.
    addShown(Prefix::Date, N_("Session start: "));
}

void EventLog::LogCmd(std::string_view cmd) {
    add(Prefix::Date, " Comando: " + std::string(cmd));
}

void EventLog::LogWrongRow(int32_t maxrow, int32_t row) {
    add(Prefix::Date, " Numero riga errato: " + decimal(row) + ", " + decimal(maxrow));
}

// The fields are the step number, the lock count, the recursion count and the owning thread, each
// separated by one space.
void EventLog::LogBadExit(TUpdateStatus status, const TMyCriticalSection& boardLock) {
    add(Prefix::Date, " Errore in Thread Aggiornamento " + decimal(static_cast<int>(status)) + " " +
                          decimal(boardLock.LockCount()) + " " +
                          decimal(boardLock.RecursionCount()) + " " +
                          threadNumber(boardLock.OwningThread()));
}

void EventLog::LogFirmwareVersion(std::string_view ver) {
    add(Prefix::Time, " " + std::string(ver));
}

void EventLog::LogConnectionEstablished(std::string_view) {
    addShown(Prefix::Time, N_("Controller detected"));
}

void EventLog::LogControllerNotFound() {
    addShown(Prefix::Time, N_("Controller not detected. "));
}

void EventLog::LogConnectionLost() {
    addShown(Prefix::Time, N_("Controller disconnected. "));
}

void EventLog::LogDiskReadSuccess() {
    addShown(Prefix::Time, N_("Flash disk stucture read."));
}

void EventLog::LogDiskReadFail() {
    addShown(Prefix::Time, N_("Flash disk stucture read failed."));
}

void EventLog::LogFileOpen(std::string_view filename) {
    // The folder is dropped, and the bare name goes through fileNameText before it is logged.
    add(Prefix::Time, "File Caricato: " + fileNameText(withoutFolder(filename)));
}

void EventLog::LogFileSave(std::string_view filename) {
    add(Prefix::Time, "File Salvato: " + fileNameText(withoutFolder(filename)));
}

void EventLog::LogFileStart(int32_t StartRow) {
    add(Prefix::Time, "File Avviato. Riga inizio: " + decimal(StartRow));
}

void EventLog::LogMDICommand(std::string_view cmd) {
    add(Prefix::Time, " Comando MDI: " + std::string(cmd));
}

void EventLog::LogPause() {
    add(Prefix::Time, " In Pausa");
}
void EventLog::LogStop() {
    add(Prefix::Time, " Stop");
}
void EventLog::LogUnpause() {
    add(Prefix::Time, " Rilascio Pausa");
}

void EventLog::LogRunEndReason(RunEndCause cause, bool mdi) {
    // why stays empty for a value outside the four causes, and the line then ends after the colon.
    const char* why = "";
    switch (cause) {
    case RunEndCause::Limit: why = "raggiunto un finecorsa"; break;
    case RunEndCause::ProbeError: why = "errore nel comando di tastatura"; break;
    case RunEndCause::ToolChangeError: why = "arresto di emergenza durante il cambio utensile"; break;
    case RunEndCause::LinkFailed: why = "persa la comunicazione USB con la scheda"; break;
    }
    add(Prefix::Time, std::string(mdi ? " Comando MDI interrotto: " : " Lavorazione interrotta: ") + why);
}

void EventLog::LogEndExec() {
    add(Prefix::Time, " Fine lavorazione");
    // The log is written at once. On failure the lines stay buffered for the next write.
    UpdateLogFile();
}

void EventLog::LogEndExecMDI() {
    add(Prefix::Time, " Comando MDI eseguito");
}

void EventLog::LogHomeCMD(std::string_view axis) {
    add(Prefix::Time, " Comando Home: " + std::string(axis));
}

void EventLog::LogNewFile() {
    add(Prefix::Time, " Nuovo File");
}

void EventLog::LogMDIError(std::string_view err) {
    add(Prefix::Time, " Errore MDI: " + std::string(err));
}

void EventLog::LogFileError(std::string_view err) {
    add(Prefix::Time, " Errore interprete: " + std::string(err));
}

void EventLog::LogQueueNotEmptyExit(int32_t count, int32_t row) {
    add(Prefix::Time, " Programma terminato con " + decimal(count) +
                          " comandi in coda. Ultima riga in esecuzione " + decimal(row) + " ");
}

namespace {

// Why the board did not take a command, in the operator's words. The
// library's codes: its own errors and the connection results share numbers.
std::string notSentReason(int32_t errNo) {
    // Several codes share a message. Any code not listed is logged by its number, for example 12
    // gives "errore 12".
    switch (errNo) {
    case 1: return "la coda comandi della scheda è rimasta piena";
    case 2: return "la connessione USB con la scheda non si apre";
    case 3:
    case 8: return "la scheda non è più collegata";
    case 4:
    case 7: return "la scheda non ha risposto in tempo";
    case 5:
    case 9: return "la scheda non è presente";
    case 6: return "la scheda non sta eseguendo il percorso";
    case 16: return "movimento nullo";
    case 256: return "la risposta della scheda non è valida";
    default: return "errore " + decimal(errNo);
    }
}

} // namespace

void EventLog::LogCommandNotSent(std::string_view command, int32_t errNo, int32_t row) {
    add(Prefix::Time, " Programma terminato alla riga " + decimal(row) + ": " + notSentReason(errNo) +
                          " (comando " + std::string(command) + " non inviato)");
}

void EventLog::LogNewVersionFound(std::string_view ver) {
    // The required firmware text follows in parentheses, with no space before them.
    add(Prefix::Time, " Nuova versione firmware rilevata: " + std::string(ver) + "(" +
                          requiredFirmwareDisplay() + ")");
}

void EventLog::LogFirmwareUpdateSuccess() {
    add(Prefix::Time, " Firmware aggiornato con successo.");
}

void EventLog::LogFirmwareUpdateFail() {
    add(Prefix::Time, " Errore in aggiornamento Firmware.");
}

void EventLog::LogSaveToolMacro(int32_t toolid) {
    add(Prefix::Time, " Salvata macro utensile: " + decimal(toolid));
}

void EventLog::LogConfigSaved() {
    add(Prefix::Time, " Salvataggio nuova configurazione.");
}

void EventLog::LogZeroAxis(std::string_view axis) {
    add(Prefix::Time, " Azzeramento asse: " + std::string(axis));
}

void EventLog::LogSetPosition(std::string_view pos) {
    add(Prefix::Time, " Imposta posizione: " + std::string(pos));
}

void EventLog::LogStartScan(double xresol, double yresol, double xLength, double yLength,
                            double height) {
    // Each of the five values goes through formatFixed with 3, in the order of the parameters.
    add(Prefix::Time, " Inizio scansione " + formatFixed(xresol, 3) + " " + formatFixed(yresol, 3) +
                          " " + formatFixed(xLength, 3) + " " + formatFixed(yLength, 3) + " " +
                          formatFixed(height, 3));
}

void EventLog::LogEndScan() {
    add(Prefix::Time, " Fine Scansione");
}

EventLog& eventLog() {
    // The static is initialized once on the first call, and C++ makes that first call thread-safe.
    // It is destroyed at process exit, when its destructor writes what is still buffered.
    static EventLog log(executableFolder(), std::make_shared<SystemLogClock>());
    return log;
}

} // namespace sparvel
