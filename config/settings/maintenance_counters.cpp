/*
 * Keeps eight maintenance counters (hours, works, then axes X to C) in an array whose indexes
 * follow the field order of TMaintenanceIncrements, so every feed path ends in addIncrementsLocked
 * adding the same amounts to partial and total. A run is fed as NewWork, then NewPosition with
 * each absolute step position, then Endwork, which turns travelled steps into units and saves;
 * jogs add position differences or distances directly. Two locks work together: mutex_ guards the
 * values in memory, and writerMutex_ lets one write at a time reach the file and is taken before
 * mutex_ wherever both are held. A reset adds a history section named after a fresh GUID and reads
 * the history again.
 */
#include "maintenance_counters.h"

#include "platform/numbers.h"

#include <cmath>

namespace sparvel {

namespace {

// Valid indexes are 0..7; record, resetPartial and setLimit use it to ignore anything else.
bool validCounter(int counter) {
    return counter >= 0 && counter < kMaintenanceCounterCount;
}

// Steps to units. A resolution of zero, below zero or not a number has no
// meaning as steps per unit: such an axis counts no travel rather than an
// infinity that would stay in the counter for good.
double stepsToUnits(double steps, double resolution) {
    // The negated test also rejects NaN, which fails every comparison: 8000 steps at 400 steps per
    // mm give 20 mm, and at resolution 0 they give 0.
    if (!(resolution > 0) || !std::isfinite(resolution))
        return 0;
    return steps / resolution;
}

void setAxis(TMaintenanceIncrements& inc, size_t axis, double value) {
    // Axis 0..5 maps to X..C; every caller passes an index below 6.
    double* axes[] = {&inc.AxisX, &inc.AxisY, &inc.AxisZ, &inc.AxisA, &inc.AxisB, &inc.AxisC};
    *axes[axis] = value;
}

} // namespace

double defaultMaintenanceLimit(int counter) {
    return counter == kCounterHours || counter == kCounterWorks ? 1000 : 1000000;
}

int maintenanceDecimals(int counter, double hoursPartial) {
    // hoursPartial 99.5 shows two decimals and 150 shows one; the value matters only for the hours
    // counter.
    if (counter == kCounterHours)
        return hoursPartial < 100 ? 2 : 1;
    if (counter == kCounterWorks)
        return 0;
    return 1;
}

TMaintenanceCounters::TMaintenanceCounters(std::string fileName, ResolutionSource resolutions,
                                           DateTimeSource now)
    : file_(std::move(fileName)), resolutions_(std::move(resolutions)), now_(std::move(now)) {
    // Default limits are set so that counters used before readFile compare their partial values
    // against a real limit rather than 0.
    for (int i = 0; i < kMaintenanceCounterCount; ++i)
        counters_[static_cast<size_t>(i)].Limit = defaultMaintenanceLimit(i);
}

void TMaintenanceCounters::readFile() {
    // Reads into a local array without holding mutex_, then replaces the counters whole, so
    // feeders never see half-read values and are not held up by file reading.
    std::array<TMaintenanceRecord, kMaintenanceCounterCount> read{};
    for (int i = 0; i < kMaintenanceCounterCount; ++i) {
        std::string n = std::to_string(i);
        TMaintenanceRecord& r = read[static_cast<size_t>(i)];
        r.Partial = file_.ReadFloat(kMaintenanceSection, "Partial" + n, 0);
        r.Total = file_.ReadFloat(kMaintenanceSection, "Total" + n, 0);
        r.Limit = file_.ReadFloat(kMaintenanceSection, "Limit" + n, defaultMaintenanceLimit(i));
        r.LastDate = file_.ReadFloat(kMaintenanceSection, "LastDate" + n, 0);
    }
    std::lock_guard lock(mutex_);
    counters_ = read;
}

void TMaintenanceCounters::writeFile() {
    // The snapshot is taken under the writer's lock: a later state is never
    // overtaken on disk by an earlier one.
    std::lock_guard writer(writerMutex_);
    writeCountersLocked();
}

void TMaintenanceCounters::writeCountersLocked() {
    // records() holds mutex_ only for the copy; the writer lock keeps this copy from reaching the
    // file after a newer one.
    auto snapshot = records();
    // The 32 keys go out as one batch.
    IniFile::Batch batch(file_);
    for (int i = 0; i < kMaintenanceCounterCount; ++i) {
        std::string n = std::to_string(i);
        const TMaintenanceRecord& r = snapshot[static_cast<size_t>(i)];
        file_.WriteFloat(kMaintenanceSection, "Partial" + n, r.Partial);
        file_.WriteFloat(kMaintenanceSection, "Total" + n, r.Total);
        file_.WriteFloat(kMaintenanceSection, "Limit" + n, r.Limit);
        file_.WriteFloat(kMaintenanceSection, "LastDate" + n, r.LastDate);
    }
    batch.commit();
}

void TMaintenanceCounters::readHistoryLocked() {
    history_.clear();
    for (const std::string& section : file_.ReadSections()) {
        // Any section whose name contains "History" counts as an entry; its value is hex text
        // decoded into a THistory.
        if (section.find("History") == std::string::npos)
            continue;
        std::vector<uint8_t> bytes = fromHex(file_.ReadString(section, "value", ""));
        history_.push_back({section, decodeHistory(bytes)});
    }
}

void TMaintenanceCounters::ReadHistory() {
    std::lock_guard lock(mutex_);
    readHistoryLocked();
}

std::vector<THistoryEntry> TMaintenanceCounters::HistoryData() const {
    std::lock_guard lock(mutex_);
    return history_;
}

void TMaintenanceCounters::addIncrementsLocked(const TMaintenanceIncrements& v) {
    // Order matches the counter indexes: Hours 0, Work 1, X..C 2..7.
    const double amounts[] = {v.Hours, v.Work,  v.AxisX, v.AxisY,
                              v.AxisZ, v.AxisA, v.AxisB, v.AxisC};
    for (size_t i = 0; i < counters_.size(); ++i) {
        counters_[i].Partial += amounts[i];
        counters_[i].Total += amounts[i];
    }
}

void TMaintenanceCounters::NewMaintenanceValues(const TMaintenanceIncrements& values) {
    std::lock_guard lock(mutex_);
    addIncrementsLocked(values);
}

void TMaintenanceCounters::NewWork(const AxisValues& pos) {
    // Both callbacks run before the lock is taken, so no outside code runs under mutex_.
    AxisValues res = resolutions_();
    double start = now_();
    std::lock_guard lock(mutex_);
    startPosition_ = pos;
    startTime_ = start;
    for (size_t i = 0; i < 6; ++i) {
        // The start position becomes the step baseline: 10 mm at 400 steps per mm gives 4000.
        lastSteps_[i] = static_cast<double>(Round(pos[i] * res[i]));
        travelledSteps_[i] = 0;
    }
}

void TMaintenanceCounters::NewPosition(int32_t x, int32_t y, int32_t z, int32_t a, int32_t b,
                                       int32_t c) {
    const double steps[] = {double(x), double(y), double(z), double(a), double(b), double(c)};
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < 6; ++i) {
        // Distance counts regardless of direction: from 4000 to 3800 adds 200 steps, and going
        // back to 4000 adds 200 more.
        travelledSteps_[i] += std::fabs(steps[i] - lastSteps_[i]);
        lastSteps_[i] = steps[i];
    }
}

bool TMaintenanceCounters::Endwork(bool mdi) {
    AxisValues res = resolutions_();
    // now_ returns a day count: a run from 1.25 to 1.75 adds 0.5 × 24 = 12 hours.
    double end = now_();
    {
        std::lock_guard lock(mutex_);
        TMaintenanceIncrements inc;
        // A clock set back during the run must not take hours away.
        inc.Hours = std::max(0.0, (end - startTime_) * 24);
        // An MDI run adds time and travel but not a work.
        inc.Work = mdi ? 0 : 1;
        for (size_t i = 0; i < 6; ++i)
            setAxis(inc, i, stepsToUnits(travelledSteps_[i], res[i]));
        addIncrementsLocked(inc);
    }
    // Saved after the lock is released, since writeFile takes writerMutex_, which must not be
    // taken while mutex_ is held.
    return saveAfterRun();
}

void TMaintenanceCounters::StartJog(const AxisValues& pos) {
    std::lock_guard lock(mutex_);
    startPosition_ = pos;
}

void TMaintenanceCounters::Endjog(const AxisValues& pos) {
    std::lock_guard lock(mutex_);
    TMaintenanceIncrements inc;
    for (size_t i = 0; i < 6; ++i)
        setAxis(inc, i, std::fabs(pos[i] - startPosition_[i]));
    addIncrementsLocked(inc);
}

void TMaintenanceCounters::JogDistance(double dist, int axis) {
    // Indexes outside X..C are ignored.
    if (axis < 0 || axis > 5)
        return;
    TMaintenanceIncrements inc;
    // Travel is counted whichever way the jog goes.
    setAxis(inc, static_cast<size_t>(axis), std::fabs(dist));
    // Goes through NewMaintenanceValues for the lock; the file is not written.
    NewMaintenanceValues(inc);
}

bool TMaintenanceCounters::EndScanWork(int axis, double RowStep, double ColStep, int RowCount,
                                       int ColCount, double worktime, double percentDone) {
    AxisValues res = resolutions_();
    TMaintenanceIncrements inc;
    inc.Hours = std::max(0.0, worktime * 24);
    inc.Work = 1;
    // With ColCount 100, ColStep 40, RowCount 50, RowStep 40 and percentDone 0.5: columns 4000,
    // rows 2000, raster 4000 × 50 × 0.5 = 100000 steps; with axis 0, X and Z get 100000 and Y gets
    // 1000, each divided by its resolution.
    double columns = ColCount * ColStep;
    double rows = RowCount * RowStep;
    double raster = columns * RowCount * percentDone;
    // Axis 0 or 1 chooses whether X or Y sweeps the raster; any other value adds only the hours
    // and the work.
    if (axis == 0) {
        inc.AxisX = stepsToUnits(raster, res[0]);
        inc.AxisY = stepsToUnits(rows * percentDone, res[1]);
        inc.AxisZ = stepsToUnits(raster, res[2]);
    } else if (axis == 1) {
        inc.AxisX = stepsToUnits(rows * percentDone, res[0]);
        inc.AxisY = stepsToUnits(columns * percentDone, res[1]);
        inc.AxisZ = stepsToUnits(raster, res[2]);
    }
    NewMaintenanceValues(inc);
    return saveAfterRun();
}

bool TMaintenanceCounters::saveAfterRun() {
    // Only IniWriteError becomes false; the added counters stay in memory either way.
    try {
        writeFile();
        return true;
    } catch (const IniWriteError&) {
        return false;
    }
}

std::array<TMaintenanceRecord, kMaintenanceCounterCount> TMaintenanceCounters::records() const {
    std::lock_guard lock(mutex_);
    return counters_;
}

TMaintenanceRecord TMaintenanceCounters::record(int counter) const {
    std::lock_guard lock(mutex_);
    // An index outside 0..7 returns a default record instead of throwing.
    return validCounter(counter) ? counters_[static_cast<size_t>(counter)] : TMaintenanceRecord{};
}

std::array<bool, kMaintenanceCounterCount> TMaintenanceCounters::SetColors() {
    std::lock_guard lock(mutex_);
    std::array<bool, kMaintenanceCounterCount> over{};
    for (size_t i = 0; i < counters_.size(); ++i) {
        // Strictly above: a partial equal to its limit is not flagged. Once any counter trips,
        // isOutOfLimit_ is set, and nothing here clears it.
        over[i] = counters_[i].Partial > counters_[i].Limit;
        if (over[i])
            isOutOfLimit_ = true;
    }
    return over;
}

bool TMaintenanceCounters::OutOfLimit() const {
    std::lock_guard lock(mutex_);
    return isOutOfLimit_;
}

void TMaintenanceCounters::resetPartial(int counter, const std::string& comment) {
    if (!validCounter(counter))
        return;
    // The writer lock is held across the reset, the file write and the history reread, so no other
    // write lands between the reset and its record.
    std::lock_guard writer(writerMutex_);
    THistory entry;
    {
        std::lock_guard lock(mutex_);
        TMaintenanceRecord& r = counters_[static_cast<size_t>(counter)];
        // now_ runs under mutex_ here; the reset date and the history date are the same value.
        double now = now_();
        r.Partial = 0;
        r.LastDate = now;
        entry.Date = now;
        entry.mntnt = counter;
        entry.value = r.Total;
        entry.comment = comment;
        entry.guid = guids_.CreateGUID();
    }
    {
        IniFile::Batch batch(file_);
        // The section name starts with "History", which readHistoryLocked looks for; the entry and
        // the counters are committed together.
        file_.WriteString("History" + guidToString(entry.guid), "Value",
                          toHex(encodeHistory(entry)));
        writeCountersLocked();
        batch.commit();
    }
    std::lock_guard lock(mutex_);
    // mutex_ is taken while writerMutex_ is still held, which keeps the lock order.
    readHistoryLocked();
}

void TMaintenanceCounters::setLimit(int counter, double limit) {
    if (!validCounter(counter))
        return;
    {
        std::lock_guard lock(mutex_);
        counters_[static_cast<size_t>(counter)].Limit = limit;
    }
    // writeFile runs after mutex_ is released, because it takes writerMutex_ first.
    writeFile();
}

void TMaintenanceCounters::DeleteHistItem(int index) {
    std::string section;
    {
        std::lock_guard lock(mutex_);
        // The index is a position in history_ as last read; after the erase, ReadHistory rebuilds
        // the list so positions match the file again.
        if (index < 0 || static_cast<size_t>(index) >= history_.size())
            return; // no row selected: nothing to delete
        section = history_[static_cast<size_t>(index)].section;
    }
    {
        std::lock_guard writer(writerMutex_);
        file_.EraseSection(section);
    }
    ReadHistory();
}

void TMaintenanceCounters::ClearHistoryData() {
    {
        std::lock_guard writer(writerMutex_);
        // Only the sections listed at the last history read are erased, all in one batch.
        std::vector<std::string> sections;
        {
            std::lock_guard lock(mutex_);
            for (const THistoryEntry& e : history_)
                sections.push_back(e.section);
        }
        IniFile::Batch batch(file_);
        for (const std::string& s : sections)
            file_.EraseSection(s);
        batch.commit();
    }
    ReadHistory();
}

} // namespace sparvel
