/*
 * Tests how EventLog formats, shows and stores its lines. The fixture gives each test a new
 * temporary folder, a clock fixed at kMoment and the bracket translator, so every expected line
 * can be written out in full. Log routines queue a line in pendingLines(), and translated lines
 * also go to the status sink. Nothing reaches Sparvel.log until UpdateLogFile, LogEndExec or the
 * log's destruction writes the queued lines with CRLF ends and one empty line, and a failed write
 * keeps them queued. The last test checks that lines from several threads are neither lost nor
 * mixed.
 */
#include "machine/event_log.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <unistd.h>

namespace sparvel {
namespace {

namespace fs = std::filesystem;

// The milliseconds are never printed in the stamps expected below; being non-zero, they also keep
// this moment clear of the exact-midnight case, where the time is dropped.
const LocalDateTime kMoment{2026, 3, 7, 9, 5, 4, 250};

using test_support::TempFolder;

using test_support::readFile;

// Marks every text that went through translation, so a test can see which
// lines are translated and which are written as they stand.
std::string bracket(std::string_view text) {
    // For example, the translated "Session start: " appears as "<Session start: >", so even a
    // trailing space in the source shows up in the expected line.
    return "<" + std::string(text) + ">";
}

// Members are built in declaration order, so folder and clock exist before log takes them. The
// clock is shared, so a test can move the log's time with clock->set.
struct LogFixture : ::testing::Test {
    TempFolder folder;
    std::shared_ptr<FixedLogClock> clock = std::make_shared<FixedLogClock>(kMoment);
    EventLog log{folder.str(), clock, bracket};
    std::vector<std::string> shown;

    LogFixture() {
        // Installed in the constructor body, after shown exists. A status line must be its stamp
        // followed by the translated source; anything else fails here.
        log.setStatusSink([this](const EventLog::ShownLine& s) {
            // The window shows the line again from its parts in another language.
            EXPECT_EQ(s.stamp + bracket(s.source), s.line);
            shown.push_back(s.line);
        });
    }
    // Reads the newest queued line, so it relies on the routine under test having queued one that
    // has not been written yet.
    std::string lastLine() const { return log.pendingLines().back(); }
};

// The routine's name for the trace, the call, the full expected line, and whether that line must
// also reach the status sink.
struct LineCase {
    const char* name;
    std::function<void(EventLog&)> call;
    std::string expected;
    bool shown;
};

// d is the date-and-time stamp and t the time-only stamp, each with its trailing space.
// Untranslated texts begin with their own space, so "09:05:04 " + " Stop" gives two spaces.
// Translated texts follow a single space.
TEST_F(LogFixture, EveryRoutineWritesItsExactLine) {
    const std::string d = "2026-03-07 09:05:04 ";
    const std::string t = "09:05:04 ";
    // Never entered, so LogBadExit reports it as "0 0 0" after the polling step's number.
    TMyCriticalSection freeLock;
    const std::vector<LineCase> cases = {
        {"LogSessionStart", [](EventLog& l) { l.LogSessionStart(); }, d + "<Session start: >",
         true},
        {"LogCmd", [](EventLog& l) { l.LogCmd("G92 X0"); }, d + " Comando: G92 X0", false},
        {"LogWrongRow", [](EventLog& l) { l.LogWrongRow(120, 150); },
         d + " Numero riga errato: 150, 120", false},
        {"LogWrongRow negative", [](EventLog& l) { l.LogWrongRow(-1, -7); },
         d + " Numero riga errato: -7, -1", false},
        {"LogBadExit free lock",
         [&](EventLog& l) { l.LogBadExit(TUpdateStatus::usDoUpdatePosition, freeLock); },
         d + " Errore in Thread Aggiornamento 4 0 0 0", false},
        {"LogFirmwareVersion", [](EventLog& l) { l.LogFirmwareVersion("0.049"); }, t + " 0.049",
         false},
        {"LogConnectionEstablished", [](EventLog& l) { l.LogConnectionEstablished("SP000123"); },
         t + "<Controller detected>", true},
        {"LogControllerNotFound", [](EventLog& l) { l.LogControllerNotFound(); },
         t + "<Controller not detected. >", true},
        {"LogConnectionLost", [](EventLog& l) { l.LogConnectionLost(); },
         t + "<Controller disconnected. >", true},
        {"LogDiskReadSuccess", [](EventLog& l) { l.LogDiskReadSuccess(); },
         t + "<Flash disk stucture read.>", true},
        {"LogDiskReadFail", [](EventLog& l) { l.LogDiskReadFail(); },
         t + "<Flash disk stucture read failed.>", true},
        {"LogFileOpen", [](EventLog& l) { l.LogFileOpen("/home/op/jobs/part 1.nc"); },
         t + "File Caricato: part 1.nc", false},
        {"LogFileOpen bare name", [](EventLog& l) { l.LogFileOpen("x.nc"); },
         t + "File Caricato: x.nc", false},
        {"LogFileSave", [](EventLog& l) { l.LogFileSave("/tmp/a/b.ngc"); },
         t + "File Salvato: b.ngc", false},
        {"LogFileStart", [](EventLog& l) { l.LogFileStart(12); },
         t + "File Avviato. Riga inizio: 12", false},
        {"LogMDICommand", [](EventLog& l) { l.LogMDICommand("G0 X10"); },
         t + " Comando MDI: G0 X10", false},
        {"LogPause", [](EventLog& l) { l.LogPause(); }, t + " In Pausa", false},
        {"LogStop", [](EventLog& l) { l.LogStop(); }, t + " Stop", false},
        {"LogUnpause", [](EventLog& l) { l.LogUnpause(); }, t + " Rilascio Pausa", false},
        {"LogEndExecMDI", [](EventLog& l) { l.LogEndExecMDI(); }, t + " Comando MDI eseguito",
         false},
        {"LogHomeCMD", [](EventLog& l) { l.LogHomeCMD("XY"); }, t + " Comando Home: XY", false},
        {"LogNewFile", [](EventLog& l) { l.LogNewFile(); }, t + " Nuovo File", false},
        {"LogMDIError", [](EventLog& l) { l.LogMDIError("bad"); }, t + " Errore MDI: bad", false},
        {"LogFileError", [](EventLog& l) { l.LogFileError("riga 3"); },
         t + " Errore interprete: riga 3", false},
        {"LogQueueNotEmptyExit", [](EventLog& l) { l.LogQueueNotEmptyExit(17, 230); },
         t + " Programma terminato con 17 comandi in coda. Ultima riga in esecuzione 230 ", false},
        // A board unplugged during a run, and a code without a meaning of its own.
        {"LogCommandNotSent", [](EventLog& l) { l.LogCommandNotSent("cmLinearF", 8, 12); },
         t + " Programma terminato alla riga 12: la scheda non è più collegata (comando cmLinearF "
             "non inviato)",
         false},
        {"LogCommandNotSent", [](EventLog& l) { l.LogCommandNotSent("cmPause", 99, 3); },
         t + " Programma terminato alla riga 3: errore 99 (comando cmPause non inviato)", false},
        {"LogNewVersionFound", [](EventLog& l) { l.LogNewVersionFound("0.050"); },
         t + " Nuova versione firmware rilevata: 0.050(0.049)", false},
        {"LogFirmwareUpdateSuccess", [](EventLog& l) { l.LogFirmwareUpdateSuccess(); },
         t + " Firmware aggiornato con successo.", false},
        {"LogFirmwareUpdateFail", [](EventLog& l) { l.LogFirmwareUpdateFail(); },
         t + " Errore in aggiornamento Firmware.", false},
        {"LogSaveToolMacro", [](EventLog& l) { l.LogSaveToolMacro(7); },
         t + " Salvata macro utensile: 7", false},
        {"LogConfigSaved", [](EventLog& l) { l.LogConfigSaved(); },
         t + " Salvataggio nuova configurazione.", false},
        {"LogZeroAxis", [](EventLog& l) { l.LogZeroAxis("Z"); }, t + " Azzeramento asse: Z", false},
        {"LogSetPosition", [](EventLog& l) { l.LogSetPosition("X10 Y20"); },
         t + " Imposta posizione: X10 Y20", false},
        {"LogStartScan", [](EventLog& l) { l.LogStartScan(0.5, 0.5, 100, 50, 10); },
         t + " Inizio scansione 0.500 0.500 100.000 50.000 10.000", false},
        {"LogStartScan rounding",
         [](EventLog& l) { l.LogStartScan(-0.0004, 1.2345, 2.0005, 0, 1e3); },
         t + " Inizio scansione -0.000 1.234 2.001 0.000 1000.000", false},
        {"LogEndScan", [](EventLog& l) { l.LogEndScan(); }, t + " Fine Scansione", false},
    };
    // All cases share one log and run in order. LogNewVersionFound expects "(0.049)", the version
    // logged by LogFirmwareVersion earlier in the list. Nothing is written to disk here, so the
    // queued lines accumulate and lastLine is the current case's line.
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the sink count belongs to this call alone.
        shown.clear();
        c.call(log);
        EXPECT_EQ(lastLine(), c.expected);
        if (c.shown) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0], c.expected);
        } else {
            EXPECT_TRUE(shown.empty());
        }
    }
}

// Entered twice on this thread, the lock is reported as "2 2" followed by this thread's id,
// formatted the way an ostream formats it. The polling step usCheckUpdatePosition appears as 6.
TEST_F(LogFixture, BadExitNamesTheLockHolder) {
    TMyCriticalSection boardLock;
    boardLock.Enter();
    boardLock.Enter();
    log.LogBadExit(TUpdateStatus::usCheckUpdatePosition, boardLock);
    std::ostringstream owner;
    owner << std::this_thread::get_id();
    EXPECT_EQ(lastLine(),
              "2026-03-07 09:05:04  Errore in Thread Aggiornamento 6 2 2 " + owner.str());
    // Both Enter calls are matched, so the lock is left free when the test ends.
    boardLock.Leave();
    boardLock.Leave();
}

// The time is dropped only when every field from hour to millisecond is zero. One millisecond past
// midnight keeps "00:00:00", and formatLogTime always prints the time.
TEST(LogClockFormat, MidnightDropsTheTimeOnlyAtTheExactMillisecond) {
    EXPECT_EQ(formatLogDateTime({2026, 1, 2, 0, 0, 0, 0}), "2026-01-02");
    EXPECT_EQ(formatLogDateTime({2026, 1, 2, 0, 0, 0, 1}), "2026-01-02 00:00:00");
    EXPECT_EQ(formatLogDateTime({2026, 12, 31, 23, 59, 59, 999}), "2026-12-31 23:59:59");
    EXPECT_EQ(formatLogTime({2026, 1, 2, 0, 0, 0, 0}), "00:00:00");
}

// At exact midnight the stamp is the date alone, yet a single space still separates it from the
// translated text.
TEST_F(LogFixture, SessionStartAtMidnightKeepsTheSeparatingSpace) {
    clock->set({2026, 1, 2, 0, 0, 0, 0});
    log.LogSessionStart();
    EXPECT_EQ(lastLine(), "2026-01-02 <Session start: >");
}

// The file is only created by the first write. LogEndExec adds " Fine lavorazione", writes every
// queued line, ends the run with an empty line and empties the queue. A second run appends after
// the first.
TEST_F(LogFixture, EachRunAppendsItsLinesAndOneEmptyLine) {
    const fs::path file = folder.path() / "Sparvel.log";
    ASSERT_FALSE(fs::exists(file));
    log.LogPause();
    log.LogEndExec(); // first write creates the file
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(readFile(file), "09:05:04  In Pausa\r\n09:05:04  Fine lavorazione\r\n\r\n");
    EXPECT_TRUE(log.pendingLines().empty());

    log.LogStop();
    log.LogEndExec();
    EXPECT_EQ(readFile(file), "09:05:04  In Pausa\r\n09:05:04  Fine lavorazione\r\n\r\n"
                              "09:05:04  Stop\r\n09:05:04  Fine lavorazione\r\n\r\n");

    // Nothing buffered still closes with an empty line.
    EXPECT_TRUE(log.UpdateLogFile());
    // The last six characters are three CRLFs: the end of the previous empty line, plus the empty
    // line UpdateLogFile writes although nothing was queued.
    EXPECT_EQ(readFile(file).substr(readFile(file).size() - 6), "\r\n\r\n\r\n");
}

// A run cut short says why, in the operator's words, for a program run and
// for an MDI line alike; the end line others read stays as it was.
TEST_F(LogFixture, WhyARunEndedStandsBeforeItsEnd) {
    // Each cause paired with the operator's text that LogRunEndReason should append.
    const struct {
        RunEndCause cause;
        const char* why;
    } cases[] = {
        {RunEndCause::Limit, "raggiunto un finecorsa"},
        {RunEndCause::ProbeError, "errore nel comando di tastatura"},
        {RunEndCause::ToolChangeError, "arresto di emergenza durante il cambio utensile"},
        {RunEndCause::LinkFailed, "persa la comunicazione USB con la scheda"},
    };
    for (const auto& c : cases) {
        // true takes the MDI wording and false the program-run wording, with the same reason text
        // after each.
        log.LogRunEndReason(c.cause, true);
        EXPECT_EQ(lastLine(), std::string("09:05:04  Comando MDI interrotto: ") + c.why);
        log.LogRunEndReason(c.cause, false);
        EXPECT_EQ(lastLine(), std::string("09:05:04  Lavorazione interrotta: ") + c.why);
    }
    // The last reason queued is the LinkFailed program-run line, so in the file the end line must
    // follow it directly and unchanged.
    log.LogEndExec();
    const std::string file = readFile(folder.path() / "Sparvel.log");
    EXPECT_NE(file.find("interrotta: persa la comunicazione USB con la scheda\r\n09:05:04  Fine lavorazione\r\n"),
              std::string::npos)
        << file;
}

// Text already in the file is kept. Its unfinished last line gets a CRLF before the new lines, so
// they do not run together.
TEST(EventLogFile, KeepsOlderContentAndClosesAnUnfinishedLastLine) {
    TempFolder folder;
    const fs::path file = folder.path() / "Sparvel.log";
    {
        std::ofstream old(file, std::ios::binary);
        old << "old line 1\r\nold line 2"; // written elsewhere, no final line end
    }
    {
        // Destroying the log at the end of this block writes its queued lines and the closing
        // empty line, though LogEndExec is never called.
        EventLog log(folder.str(), std::make_shared<FixedLogClock>(kMoment), bracket);
        log.LogSessionStart();
        log.LogConnectionEstablished("S1");
    } // written at the end of the log's life, without any run
    EXPECT_EQ(readFile(file), "old line 1\r\nold line 2\r\n"
                              "2026-03-07 09:05:04 <Session start: >\r\n"
                              "09:05:04 <Controller detected>\r\n\r\n");
}

// The log's folder does not exist yet, so the write fails, UpdateLogFile returns false and the
// Stop line stays queued.
TEST(EventLogFile, FailedWriteKeepsTheLinesForTheNextAttempt) {
    TempFolder folder;
    const fs::path missing = folder.path() / "not-yet";
    EventLog log(missing.string(), std::make_shared<FixedLogClock>(kMoment), bracket);
    log.LogStop();
    EXPECT_FALSE(log.UpdateLogFile());
    ASSERT_EQ(log.pendingLines().size(), 1u);

    fs::create_directories(missing);
    // Once the folder exists, the held Stop line is written ahead of the end line.
    log.LogEndExec();
    EXPECT_EQ(readFile(missing / "Sparvel.log"),
              "09:05:04  Stop\r\n09:05:04  Fine lavorazione\r\n\r\n");
}

// Eight threads log 500 numbered MDI lines each. Every 97th line, starting with the first, a
// thread also flushes the log, so writes overlap additions. The rest is written when the log is
// destroyed.
TEST(EventLogFile, ConcurrentLoggersLoseAndMixNothing) {
    TempFolder folder;
    constexpr int kThreads = 8;
    constexpr int kLinesEach = 500;
    {
        EventLog log(folder.str(), std::make_shared<SystemLogClock>(), bracket);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&log, t] {
                for (int i = 0; i < kLinesEach; ++i) {
                    log.LogMDICommand("T" + std::to_string(t) + " N" + std::to_string(i) +
                                      " G1 X1 Y2 Z3 F1000");
                    if (i % 97 == 0)
                        log.UpdateLogFile(); // writes race with additions
                }
            });
        }
        for (auto& th : threads)
            th.join();
    }
    std::istringstream in(readFile(folder.path() / "Sparvel.log"));
    std::vector<int> next(kThreads, 0);
    std::string line;
    int seen = 0;
    // getline splits at '\n', so each line keeps its '\r'. Empty lines are the separators written
    // after each flush.
    while (std::getline(in, line)) {
        ASSERT_TRUE(line.empty() || line.back() == '\r') << line;
        if (!line.empty())
            line.pop_back();
        if (line.empty())
            continue;
        // hh:mm:ss, two spaces, then the command.
        ASSERT_GE(line.size(), 23u) << line;
        // Eight characters of hh:mm:ss, then the fifteen-character label, which is why the command
        // starts at offset 23.
        ASSERT_EQ(line.substr(8, 15), "  Comando MDI: ") << line;
        std::istringstream fields(line.substr(23));
        std::string thread, number, rest;
        fields >> thread >> number;
        std::getline(fields, rest);
        // A full, unchanged tail shows that no other line was spliced into this one.
        ASSERT_EQ(rest, " G1 X1 Y2 Z3 F1000") << line;
        int t = std::stoi(thread.substr(1));
        int i = std::stoi(number.substr(1));
        // Each thread's numbers must arrive as 0, 1, 2 and so on without gaps. A lost, repeated or
        // reordered line breaks the sequence.
        ASSERT_EQ(i, next[t]) << "thread " << t << " out of order";
        ++next[t];
        ++seen;
    }
    // 8 × 500 = 4000 lines in all.
    EXPECT_EQ(seen, kThreads * kLinesEach);
}

} // namespace
} // namespace sparvel
