#pragma once
// Maintenance counters: working hours, works and the travel of each axis, each
// with a partial value the operator resets after a maintenance, a total never
// reset, a limit for the partial value and the date of the last reset; every
// reset adds a history entry. Kept in "Maintenance.ini".
//
// The counters are fed from several threads (the run thread at the start and
// end of a run, the controller object as commands are executed, jog and the
// scanner on the user-interface thread): every operation takes the lock, and the
// file has one writer at a time. The counters of a run are saved when the run
// ends, so a power cut loses at most the run in progress.

#include "config/settings/date_time.h"
#include "config/settings/maintenance_history.h"
#include "platform/ini_file.h"

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace sparvel {

inline constexpr int kMaintenanceCounterCount = 8;
inline constexpr int kCounterHours = 0;
inline constexpr int kCounterWorks = 1;
inline constexpr int kCounterAxisX = 2; // X .. C are 2 .. 7
inline constexpr char kMaintenanceFileName[] = "Maintenance.ini";
inline constexpr char kMaintenanceSection[] = "Maintenance";

// The counter names shown in the history.
inline constexpr std::array<const char*, kMaintenanceCounterCount> MaintenType = {
    "Time", "Work", "Axis X", "Axis Y", "Axis Z", "Axis A", "Axis B", "Axis C"};

struct TMaintenanceRecord {
    double Partial = 0;
    double Total = 0;
    double Limit = 0;
    double LastDate = 0; // day count of the last reset; 0 = never
    bool operator==(const TMaintenanceRecord&) const = default;
};

struct TMaintenanceIncrements {
    double Hours = 0;
    double Work = 0;
    double AxisX = 0, AxisY = 0, AxisZ = 0, AxisA = 0, AxisB = 0, AxisC = 0;
};

// Six axis values X, Y, Z, A, B, C (a position in mm and degrees).
using AxisValues = std::array<double, 6>;

struct THistoryEntry {
    std::string section; // the section that holds it
    THistory data;
};

// Limits of a fresh counter: 1000 hours and works, 1000000 for the axes.
double defaultMaintenanceLimit(int counter);
// Decimals of a counter's shown values: the hours 2 while their partial value
// is below 100, then 1; the works 0; the axes 1.
int maintenanceDecimals(int counter, double hoursPartial);

class TMaintenanceCounters {
public:
    // Steps per unit of the six axes, read when a run starts and ends.
    using ResolutionSource = std::function<AxisValues()>;

    // `fileName` is the program folder's "Maintenance.ini"; nothing is read yet.
    TMaintenanceCounters(std::string fileName, ResolutionSource resolutions,
                         DateTimeSource now = nowDayCount);

    // --- file ---
    // "Partial"/"Total"/"Limit"/"LastDate" + i for the eight counters; missing
    // keys give zero counters with the default limits.
    void readFile();
    // Throws IniWriteError ("Unable to write to <file>").
    void writeFile();
    void ReadHistory();

    // --- feeding (any thread; none of them writes the file but the run ends) ---
    void NewMaintenanceValues(const TMaintenanceIncrements& values);
    void NewWork(const AxisValues& pos);
    void NewPosition(int32_t x, int32_t y, int32_t z, int32_t a, int32_t b, int32_t c);
    // Adds the run and saves the counters. False when the file could not be
    // written; the counters are kept and go out with the next save.
    bool Endwork(bool mdi);
    void StartJog(const AxisValues& pos);
    void Endjog(const AxisValues& pos);
    void JogDistance(double dist, int axis);
    // Adds a finished scan and saves like Endwork. `worktime` in days,
    // `percentDone` 0..1, the steps in board steps.
    bool EndScanWork(int axis, double RowStep, double ColStep, int RowCount, int ColCount,
                     double worktime, double percentDone);

    // --- the window's operations ---
    std::array<TMaintenanceRecord, kMaintenanceCounterCount> records() const;
    TMaintenanceRecord record(int counter) const;
    // Which partial values are above their limit; once one has been, OutOfLimit
    // stays true for the rest of the program's run.
    std::array<bool, kMaintenanceCounterCount> SetColors();
    bool OutOfLimit() const;
    // A reset confirmed with `comment`: partial to 0, the date of the reset, a
    // history entry with the total, then the file. Throws IniWriteError.
    void resetPartial(int counter, const std::string& comment);
    // A new limit, then the file. Throws IniWriteError.
    void setLimit(int counter, double limit);
    std::vector<THistoryEntry> HistoryData() const;
    // Erase one entry's section (by its position in HistoryData) or all of them,
    // then read the history again. Throws IniWriteError.
    void DeleteHistItem(int index);
    void ClearHistoryData();

    const std::string& fileName() const { return file_.FileName(); }
    // Why the file, which is there, was not read at the last readFile (naming
    // it); empty otherwise. The counters then start from zero and the file is
    // never written over: every save fails until it can be read.
    std::string readRefusal() const { return file_.ReadRefusal(); }

private:
    void addIncrementsLocked(const TMaintenanceIncrements& values);
    bool saveAfterRun();
    // The caller holds writerMutex_.
    void writeCountersLocked();
    void readHistoryLocked();

    // Guards every field below except file_ (which has its own lock).
    mutable std::mutex mutex_;
    // One writer of the file at a time; taken before mutex_, never after it.
    std::mutex writerMutex_;
    IniFile file_;
    ResolutionSource resolutions_;
    DateTimeSource now_;
    GuidGenerator guids_;

    std::array<TMaintenanceRecord, kMaintenanceCounterCount> counters_{};
    AxisValues startPosition_{};
    std::array<double, 6> lastSteps_{};      // last position of each axis, steps
    std::array<double, 6> travelledSteps_{}; // steps travelled in the current run
    double startTime_ = 0;
    bool isOutOfLimit_ = false;
    std::vector<THistoryEntry> history_;
};

} // namespace sparvel
