/*
 * Runs the exchange with the CAM program through a folder path held in a shared Guarded string, a
 * status INI file kept in that folder, and polling that hands finished job files to the host.
 * InitVant3DJob, reached directly or through ChangeVant3DJobFolder, first releases earlier state,
 * then moves leftover jobs aside and creates the status file; active() is true only while that
 * file object exists. PollVant3DJob needs that active state, looks at the folder on every fourth
 * call, and takes the first job not kept in place once two looks in a row found it unchanged and
 * not empty. A taken job is moved aside before it is opened; one that cannot be moved is opened
 * where it lies and remembered, so later polls skip it.
 */
#include "cam_job_folder.h"

#include "platform/ini_file.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace sparvel {
namespace fs = std::filesystem;

namespace {

// The cast to unsigned char keeps bytes above 127 from reaching std::tolower as negative values,
// which it does not accept.
char lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Compares character by character, not by number: "JOB_10.iso" sorts before "JOB_2.iso" because
// '1' is less than '2'.
bool lessIgnoringCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return lower(x) < lower(y); });
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (lower(text[i]) != lower(prefix[i]))
            return false;
    return true;
}

} // namespace

bool CheckValidVant3DFile(std::string_view fileName) {
    constexpr std::string_view ext = ".iso";
    constexpr std::string_view prefix = "JOB_";
    // Only the last four characters are compared with ".iso", so "job_0042.ISO" passes; its name
    // "job_0042" then matches the prefix and "0042" is all digits, giving true, while "JOB_7a.iso"
    // fails on 'a' and "JOB_.iso" passes because all_of over an empty range is true.
    if (fileName.size() < ext.size() ||
        !startsWithIgnoringCase(fileName.substr(fileName.size() - ext.size()), ext))
        return false;
    const std::string_view name = fileName.substr(0, fileName.size() - ext.size());
    if (!startsWithIgnoringCase(name, prefix))
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

Vant3DJobFolder::Vant3DJobFolder(Guarded<std::string>& Vant3DFileFolder, Vant3DJobHost& host)
    : Vant3DJobFolder(Vant3DFileFolder, host, Options{}) {}

Vant3DJobFolder::Vant3DJobFolder(Guarded<std::string>& Vant3DFileFolder, Vant3DJobHost& host,
                                 Options options)
    : Vant3DFileFolder_(Vant3DFileFolder), host_(host), options_(std::move(options)) {}

Vant3DJobFolder::~Vant3DJobFolder() {
    release();
    Vant3DFilename_.clear();
}

fs::path Vant3DJobFolder::folder() const {
    return fs::path(Vant3DFileFolder_.get());
}

bool Vant3DJobFolder::CheckValidVant3DFolder() const {
    std::error_code ec;
    const std::string f = Vant3DFileFolder_.get();
    // The error_code overload makes a missing or unreachable folder give false instead of
    // throwing.
    return !f.empty() && fs::is_directory(f, ec);
}

std::vector<std::string> Vant3DJobFolder::GetVant3DFilenames() const {
    std::vector<std::string> names;
    if (!CheckValidVant3DFolder())
        return names;
    std::error_code ec;
    // The first error ends the listing, and the names gathered so far are still sorted and
    // returned.
    for (fs::directory_iterator it(folder(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!CheckValidVant3DFile(name))
            continue;
        // A plain file only: no link, no folder, nothing read-only (the CAM
        // program or the operator marked it as not for us).
        // The owner's write bit plays the part of the read-only attribute.
        std::error_code sec;
        // symlink_status looks at the entry itself, so a link to a job file is seen as a link and
        // skipped.
        const fs::file_status status = it->symlink_status(sec);
        if (sec || !fs::is_regular_file(status) ||
            (status.permissions() & fs::perms::owner_write) == fs::perms::none)
            continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end(), lessIgnoringCase);
    return names;
}

std::optional<Vant3DJobFolder::Seen> Vant3DJobFolder::look(const std::string& name) const {
    std::error_code ec;
    const fs::path path = folder() / name;
    // A file removed or locked between the listing and this look fails here and gives nothing, and
    // the caller then treats that name as not present.
    Seen seen{name, fs::file_size(path, ec), {}};
    if (ec)
        return std::nullopt;
    seen.time = fs::last_write_time(path, ec);
    if (ec)
        return std::nullopt;
    return seen;
}

std::optional<fs::path> Vant3DJobFolder::moveAside(const std::string& name) const {
    std::error_code ec;
    const fs::path aside = folder() / kVant3DAsideFolderName;
    fs::create_directories(aside, ec);
    if (!fs::is_directory(aside, ec))
        return std::nullopt;
    // Never over an earlier job of the same name: "JOB_7-2.iso", "JOB_7-3.iso"...
    const fs::path from = folder() / name;
    const fs::path stem = fs::path(name).stem();
    const fs::path ext = fs::path(name).extension();
    // Tries up to 9999 names: the first try keeps the plain name, and later tries insert "-n"
    // before the extension, so "JOB_7.iso" becomes "JOB_7-2.iso"; when every name is taken,
    // nothing is returned.
    for (int n = 1; n < 10000; ++n) {
        fs::path to =
            aside / (n == 1 ? fs::path(name)
                            : fs::path(stem.string() + "-" + std::to_string(n) + ext.string()));
        // symlink_status counts a link in the aside folder, even a broken one, as an existing
        // name, so the rename never replaces it.
        if (fs::exists(fs::symlink_status(to, ec)))
            continue;
        fs::rename(from, to, ec);
        if (ec)
            return std::nullopt;
        return to;
    }
    return std::nullopt;
}

void Vant3DJobFolder::moveAsideOldJobs() const {
    // The present time is read once, so every file is measured against the same moment; with
    // busyAge at 2000 ms, a file written 500 ms ago stays in the folder.
    const auto now = options_.now();
    for (const std::string& name : GetVant3DFilenames()) {
        const auto seen = look(name);
        // A file written to just now is a job on its way in, not an old one.
        if (!seen || now - seen->time < options_.busyAge)
            continue;
        (void)moveAside(name);
    }
}

void Vant3DJobFolder::writeStatus(bool active) {
    // The status is a courtesy to the CAM program: a folder where it cannot be
    // written still delivers jobs.
    try {
        status_->WriteBool(kVant3DStatusSection, kVant3DStatusKey, active);
    } catch (const std::exception&) {
    }
}

void Vant3DJobFolder::release() {
    if (status_) {
        std::error_code ec;
        // "Not active" is written only while the status file still exists.
        if (fs::exists(status_->FileName(), ec))
            writeStatus(false);
        status_.reset();
    }
    // Clearing the poll state means a newly activated folder starts its two-look check and its
    // poll count from zero.
    lastSeen_.reset();
    keptInPlace_.clear();
    Vant3DTimCount_ = 0;
}

void Vant3DJobFolder::InitVant3DJob() {
    // Releasing first lets a repeated call deactivate the old folder before activating again; an
    // empty setting leaves the exchange off.
    release();
    if (Vant3DFileFolder_.get().empty())
        return;
    if (!CheckValidVant3DFolder()) {
        // Clearing the shared setting turns the exchange off across the program, not just in this
        // object.
        Vant3DFileFolder_.set(std::string());
        return;
    }
    moveAsideOldJobs();
    // status_ is set only after old jobs are moved aside, so active() turns true only once the
    // folder holds no leftover jobs.
    status_ = std::make_unique<IniFile>((folder() / kVant3DStatusFileName).string());
    writeStatus(true);
}

void Vant3DJobFolder::DisableVant3DJob() {
    release();
    Vant3DFileFolder_.set(std::string());
}

void Vant3DJobFolder::ChangeVant3DJobFolder(const std::string& NewFolder) {
    const std::string current = Vant3DFileFolder_.get();
    if (!current.empty()) {
        // The same folder by another spelling (a trailing separator, a
        // case-insensitive share) is no change; on a case-sensitive disk two
        // spellings are two folders.
        std::error_code ec;
        // The error from equivalent is ignored: when either path does not exist it reports false,
        // and the change goes ahead.
        if (NewFolder == current || fs::equivalent(NewFolder, current, ec))
            return;
        DisableVant3DJob();
    }
    Vant3DFileFolder_.set(NewFolder);
    InitVant3DJob();
}

bool Vant3DJobFolder::PollVant3DJob() {
    if (!active() || polling_)
        return false;
    // With calls 250 ms apart, calls one to three return false and the fourth looks, about one
    // look per second; release also resets this count.
    if (++Vant3DTimCount_ < 4)
        return false;
    Vant3DTimCount_ = 0;

    // Only the first job in order is considered, so jobs open in the order
    // the CAM program named them.
    std::optional<Seen> first;
    // A job kept in place is skipped only while its name, size and time all match; if any of them
    // changes, it counts as a new job.
    for (const std::string& name : GetVant3DFilenames()) {
        first = look(name);
        if (first &&
            std::find(keptInPlace_.begin(), keptInPlace_.end(), *first) == keptInPlace_.end())
            break;
        first.reset();
    }
    // Complete needs two looks in a row to give equal results: a look finds JOB_1.iso at 100 bytes
    // and time t, and the next finds the same and takes it; if the size has grown to 200, the new
    // state is stored and the wait starts again.
    const bool complete = first && first->size > 0 && lastSeen_ == first;
    lastSeen_ = first;
    // When the host is busy, lastSeen_ still holds the job, so the first look after the host turns
    // idle can take it.
    if (!complete || !host_.programIdle())
        return false;

    // Resetting here means the next job needs two fresh looks of its own.
    lastSeen_.reset();
    std::string path;
    if (const auto moved = moveAside(first->name)) {
        path = moved->string();
    } else {
        keptInPlace_.push_back(*first);
        path = (folder() / first->name).string();
    }
    Vant3DFilename_ = path;
    // polling_ blocks re-entry while openJobFile runs the event loop, and EndPolling clears the
    // flag even if openJobFile throws.
    polling_ = true;
    struct EndPolling {
        bool& flag;
        ~EndPolling() { flag = false; }
    } endPolling{polling_};
    host_.openJobFile(path);
    // True is returned whether or not the host opened the file, since openJobFile's result is not
    // used.
    return true;
}

} // namespace sparvel
