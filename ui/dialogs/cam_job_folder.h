#pragma once
// The job folder shared with the outside CAM program (Vant3D): the status file
// that tells it whether this program is running, and the pickup of the NC
// programs it drops there as "JOB_<digits>.iso". Runs on the main thread; no
// display needed.
//
// A job is taken only when it is complete and the program can take it:
// - complete: its size and modification time were the same at two polls a
//   second apart and it is not empty, since on this system nothing tells us
//   whether the CAM program still has the file open for writing;
// - takeable: the host says the program is idle.
// A job taken is first moved into the folder "Old" beside it and opened from
// there, so the folder holds only jobs not yet taken, a job of the same name
// can follow, and saving the opened program never writes a new job. Jobs
// left over from an earlier run are moved there as well when the folder is
// activated; nothing is ever deleted.

#include "machine/guarded.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sparvel {

class IniFile;

inline constexpr const char* kVant3DStatusFileName = "Vant3DJobs.ini";
inline constexpr const char* kVant3DStatusSection = "STATUS";
inline constexpr const char* kVant3DStatusKey = "ProgramActive";
inline constexpr const char* kVant3DAsideFolderName = "Old";

// What the exchange needs of the main window.
class Vant3DJobHost {
public:
    virtual ~Vant3DJobHost() = default;
    // True when a job may replace the open program now: nothing runs (program,
    // MDI, SD run, homing), no scan, no simulation.
    virtual bool programIdle() = 0;
    // Opens `path` as the program, as File > Open does, asking first about
    // unsaved changes; false when it was not opened.
    virtual bool openJobFile(const std::string& path) = 0;
};

// The job-name rule: extension ".iso", name "JOB_" followed by decimal digits
// only ("JOB_" alone too), letter case ignored.
bool CheckValidVant3DFile(std::string_view fileName);

class Vant3DJobFolder {
public:
    struct Options {
        // A file written to within this time is taken as still being written
        // when the folder is activated.
        std::chrono::milliseconds busyAge{2000};
        // The file system's present time (tests move it).
        std::function<std::filesystem::file_time_type()> now = [] {
            return std::filesystem::file_time_type::clock::now();
        };
    };

    // `Vant3DFileFolder` is the program-wide job folder (empty: the exchange
    // is off); it is cleared when the folder cannot be used.
    Vant3DJobFolder(Guarded<std::string>& Vant3DFileFolder, Vant3DJobHost& host);
    Vant3DJobFolder(Guarded<std::string>& Vant3DFileFolder, Vant3DJobHost& host, Options options);
    // Program end: the status file says the program is no longer active.
    ~Vant3DJobFolder();
    Vant3DJobFolder(const Vant3DJobFolder&) = delete;
    Vant3DJobFolder& operator=(const Vant3DJobFolder&) = delete;

    // Start-up, once the settings are read: activates the folder when it
    // exists (old jobs moved aside, status "active"); otherwise the exchange
    // is turned off.
    void InitVant3DJob();
    // The configuration's "Disable": status "not active", exchange off.
    void DisableVant3DJob();
    // The configuration's "Select": gives up the current folder and activates
    // `NewFolder`. Nothing happens when it is the folder already active.
    void ChangeVant3DJobFolder(const std::string& NewFolder);
    bool active() const { return status_ != nullptr; }

    // Called every 250 ms; looks at the folder on every fourth call. True when
    // a job was handed to the host to open.
    bool PollVant3DJob();
    // The last job handed to the host (its place in "Old"), or empty.
    const std::string& Vant3DFilename() const { return Vant3DFilename_; }

    bool CheckValidVant3DFolder() const;
    // Job names (no folder) of the folder's plain, writable job files, sorted
    // without regard to letter case.
    std::vector<std::string> GetVant3DFilenames() const;

private:
    struct Seen {
        std::string name;
        std::uintmax_t size = 0;
        std::filesystem::file_time_type time;
        bool operator==(const Seen&) const = default;
    };

    std::filesystem::path folder() const;
    std::optional<Seen> look(const std::string& name) const;
    // Moves the job into "Old" under a name not yet used there; the new path,
    // or nothing when it could not be moved.
    std::optional<std::filesystem::path> moveAside(const std::string& name) const;
    void moveAsideOldJobs() const;
    void writeStatus(bool active);
    void release();

    Guarded<std::string>& Vant3DFileFolder_;
    Vant3DJobHost& host_;
    Options options_;
    std::unique_ptr<IniFile> status_; // Vant3DIniFile
    std::string Vant3DFilename_;
    int32_t Vant3DTimCount_ = 0;
    std::optional<Seen> lastSeen_;  // the first job as the last look found it
    std::vector<Seen> keptInPlace_; // taken jobs that could not be moved aside
    bool polling_ = false;          // the host's save prompt runs the event loop
};

} // namespace sparvel
