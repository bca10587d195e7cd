/*
 * Keeps an SD card as a host folder, where each card file or folder is a host entry named by its
 * long name. A per-folder index file stores what the host cannot keep: the 8.3 name, the
 * attributes and the FAT dates. Every lookup goes through entries(), which reads the host folder
 * and the index together, gives 8.3 names to new host entries and rewrites the index when it
 * changed. Open handles, the current folder and the listing cursor are state shared between calls.
 * A card held in an image is written back through persist() after each change.
 */
#include "board_sim/sd_card.h"

#include "board_sim/card_image.h"
#include "platform/text_file.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

namespace sparvel::board {

namespace fs = std::filesystem;

namespace {

// Each character goes through unsigned char, because std::toupper on a negative char is undefined.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The size check comes first, so names of different lengths are rejected without making
// upper-cased copies.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && upper(a) == upper(b);
}

// Only upper-case letters, digits and this punctuation pass, so callers must upper-case a name
// before checking it.
bool shortNameChar(char c) {
    if (std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)))
        return true;
    return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

// The year is clamped to the 7 bits FAT holds above the month and day; for example, 2024-03-15
// packs to (44<<9)|(3<<5)|15 = 22639.
uint16_t packDate(const std::chrono::year_month_day& d) {
    int year = std::clamp(int(d.year()), 1980, 2107);
    return static_cast<uint16_t>(((year - 1980) << 9) | (unsigned(d.month()) << 5) |
                                 unsigned(d.day()));
}

// FAT keeps seconds in 2-second steps; for example, 13:45:30 packs to (13<<11)|(45<<5)|15 = 28079.
uint16_t packTime(int64_t secondsOfDay) {
    int h = int(secondsOfDay / 3600), m = int(secondsOfDay / 60 % 60), s = int(secondsOfDay % 60);
    return static_cast<uint16_t>((h << 11) | (m << 5) | (s / 2));
}

struct FatStamp {
    uint16_t date = 0, time = 0;
};

// Splits Unix seconds into whole days, which give the date, and the seconds left over within that
// day, which give the time.
FatStamp stampOf(int64_t unixSeconds) {
    using namespace std::chrono;
    if (unixSeconds < 315532800) // before 1980: the oldest FAT time
        unixSeconds = 315532800;
    auto days = floor<std::chrono::days>(sys_seconds(seconds(unixSeconds)));
    int64_t ofDay = unixSeconds - duration_cast<seconds>(days.time_since_epoch()).count();
    return {packDate(year_month_day(days)), packTime(ofDay)};
}

// A file whose time cannot be read gets the oldest FAT stamp, because stampOf clamps 0 up to the
// 1980 floor.
FatStamp hostStamp(const fs::path& p) {
    std::error_code ec;
    auto t = fs::last_write_time(p, ec);
    if (ec)
        return stampOf(0);
    auto sys = std::chrono::file_clock::to_sys(t);
    return stampOf(
        std::chrono::duration_cast<std::chrono::seconds>(sys.time_since_epoch()).count());
}

// An 8.3 name for a host file that came without one: the usual basis name,
// with a numeric tail when characters were lost or the name is taken.
std::string makeName83(const std::string& longName, const std::set<std::string>& taken) {
    // Leading spaces and trailing spaces or dots are stripped before the last dot splits the base
    // from the extension.
    std::string name = longName;
    while (!name.empty() && name.front() == ' ')
        name.erase(name.begin());
    while (!name.empty() && (name.back() == ' ' || name.back() == '.'))
        name.pop_back();
    size_t dot = name.rfind('.');
    std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    bool lossy = false;
    // Spaces, dots and bytes above 126 are dropped, and other characters not allowed in 8.3 names
    // become '_'. Either change, or cutting the part to its maximum length, marks the name as
    // lossy.
    auto clean = [&](const std::string& in, size_t max) {
        std::string out;
        for (char c : upper(in)) {
            if (c == ' ' || c == '.' || static_cast<unsigned char>(c) > 126) {
                lossy = true;
                continue;
            }
            if (!shortNameChar(c)) {
                c = '_';
                lossy = true;
            }
            out += c;
        }
        if (out.size() > max) {
            out.resize(max);
            lossy = true;
        }
        return out;
    };
    base = clean(base, 8);
    ext = clean(ext, 3);
    // A name with nothing usable left still gets a base, and is marked lossy so that it carries a
    // numeric tail.
    if (base.empty()) {
        base = "FILE";
        lossy = true;
    }
    std::string suffix = ext.empty() ? "" : "." + ext;
    // A name is kept unchanged only if nothing was lost and no other entry has it.
    if (!lossy && !taken.contains(base + suffix))
        return base + suffix;
    // The base is shortened so that base plus tail fits in 8 characters. For example, "report
    // final.txt" becomes "REPORTFI" after cleaning (lossy), then "REPORT~1.TXT", and
    // "REPORT~2.TXT" if that name is taken.
    for (int n = 1;; ++n) {
        std::string tail = "~" + std::to_string(n);
        std::string candidate =
            base.substr(0, std::min(base.size(), 8 - tail.size())) + tail + suffix;
        if (!taken.contains(candidate))
            return candidate;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Clock

bool BoardClock::set(const TControllerTimeDate& t, double nowMs) {
    using namespace std::chrono;
    // d.ok() rejects days such as 31 April or 29 February in a non-leap year; the clock stays
    // unchanged when false is returned.
    year_month_day d{year(t.year), month(t.month), day(t.day)};
    if (!d.ok() || t.hour > 23 || t.minute > 59 || t.second > 59)
        return false;
    baseSeconds_ = duration_cast<seconds>(sys_days(d).time_since_epoch()).count() + t.hour * 3600 +
                   t.minute * 60 + t.second;
    // The machine time at the moment of setting is stored, so later readings add only the time
    // that has passed since then.
    setAtMs_ = nowMs;
    return true;
}

// Counts whole seconds elapsed by rounding down. For example, with the clock set at 5000 ms, a
// reading at 7999 ms adds 2 s.
int64_t BoardClock::secondsAt(double nowMs) const {
    return baseSeconds_ + int64_t(std::floor((nowMs - setAtMs_) / 1000.0));
}

uint16_t BoardClock::fatDate(double nowMs) const {
    return stampOf(secondsAt(nowMs)).date;
}

uint16_t BoardClock::fatTime(double nowMs) const {
    return stampOf(secondsAt(nowMs)).time;
}

// ---------------------------------------------------------------------------
// Names

std::array<uint8_t, 13> encodeName83Field(const std::string& name83) {
    // The field starts as all spaces with a closing zero byte, so short parts stay padded. For
    // example, "A.TXT" becomes "A", seven spaces, ".TXT", then the zero byte.
    std::array<uint8_t, 13> field{};
    field.fill(' ');
    field[12] = 0;
    if (name83 == "." || name83 == "..") {
        std::copy(name83.begin(), name83.end(), field.begin());
        return field;
    }
    size_t dot = name83.find('.');
    // The base is cut to 8 and the extension to 3, so an over-long input cannot write past its
    // part of the field.
    std::string base = name83.substr(0, std::min<size_t>(dot, 8));
    std::string ext = dot == std::string::npos ? "" : name83.substr(dot + 1, 3);
    std::copy(base.begin(), base.end(), field.begin());
    field[8] = '.';
    std::copy(ext.begin(), ext.end(), field.begin() + 9);
    return field;
}

std::optional<std::string> normaliseName83(std::string_view name) {
    // The check on 12 characters allows 8 + dot + 3 at most. A second dot ends up in the extension
    // and fails shortNameChar; for example, "A.B.C" is rejected.
    if (name.empty() || name.size() > 12)
        return std::nullopt;
    std::string n = upper(name);
    size_t dot = n.find('.');
    std::string base = n.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : n.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3)
        return std::nullopt;
    for (char c : base + ext)
        if (!shortNameChar(c))
            return std::nullopt;
    return ext.empty() ? base : base + "." + ext;
}

bool validLongName(std::string_view name) {
    // The index file's own name is refused, so the card can never list it, create it or overwrite
    // it.
    if (name.empty() || name.size() > kMaxLongName || name == "." || name == ".." ||
        name == kCardIndexName)
        return false;
    for (char c : name)
        if (static_cast<unsigned char>(c) < 32 ||
            std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos)
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// Card

SdCard::SdCard(CardOptions options) : options_(std::move(options)) {
    // Each option is clamped, so a batch is never empty and the handle count always fits in a
    // uint8_t.
    options_.listingBatch = std::clamp<size_t>(options_.listingBatch, 1, 71);
    files_.resize(std::clamp<size_t>(options_.maxOpenFiles, 1, 127));
    // When an image is used, the card's folder comes from the image. An image that cannot be used
    // empties the folder, so present() reports no card.
    if (!options_.image.empty()) {
        image_ = std::make_unique<CardImage>(options_.image);
        options_.folder = image_->ok() ? image_->folder() : fs::path();
    }
    // Writes a killed board did not finish would stay on the card for ever.
    if (!options_.folder.empty())
        removeStaleTemporaries(options_.folder, true);
}

SdCard::~SdCard() = default;

std::string SdCard::imageError() const {
    return image_ ? image_->error() : std::string();
}

void SdCard::persist() {
    if (image_)
        image_->save();
}

bool SdCard::present() const {
    std::error_code ec;
    return !options_.folder.empty() && fs::is_directory(options_.folder, ec);
}

// The folder parts are host (long) names, as stored in current_ and OpenFile::folder.
fs::path SdCard::hostPath(const std::vector<std::string>& folder) const {
    fs::path p = options_.folder;
    for (const auto& part : folder)
        p /= part;
    return p;
}

SdCard::Index SdCard::loadIndex(const std::vector<std::string>& folder) const {
    Index index;
    // A missing index reads as empty text, so every entry in the folder is then treated as new.
    std::istringstream in(readTextFile((hostPath(folder) / kCardIndexName).string()).value_or(std::string()));
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::istringstream fields(line);
        std::string field;
        // Six tab-separated fields are read first. The host name is the rest of the line, so a
        // host name containing a tab stays whole.
        while (f.size() < 6 && std::getline(fields, field, '\t'))
            f.push_back(field);
        std::string host;
        if (f.size() < 6 || !std::getline(fields, host) || host.empty())
            continue;
        auto n83 = normaliseName83(f[0]);
        if (!n83)
            continue;
        try {
            // The fields are read in the order saveIndex writes them: attr, createTime,
            // createDate, writeTime, writeDate. stoul throws on text that is not a number.
            Meta m{*n83,
                   static_cast<uint8_t>(std::stoul(f[1])),
                   static_cast<uint16_t>(std::stoul(f[2])),
                   static_cast<uint16_t>(std::stoul(f[3])),
                   static_cast<uint16_t>(std::stoul(f[4])),
                   static_cast<uint16_t>(std::stoul(f[5]))};
            index[host] = m;
        } catch (const std::exception&) {
            continue; // a damaged line: the entry gets fresh values
        }
    }
    return index;
}

bool SdCard::saveIndex(const std::vector<std::string>& folder, const Index& index) const {
    std::ostringstream out;
    for (const auto& [host, m] : index)
        out << m.name83 << '\t' << int(m.attr) << '\t' << m.createTime << '\t' << m.createDate
            << '\t' << m.writeTime << '\t' << m.writeDate << '\t' << host << '\n';
    // The index only adds names and times to the files; a failed write keeps the old one.
    return tryWriteFileAtomically(hostPath(folder) / kCardIndexName, out.str());
}

// Only host entries that still exist keep their index data; index lines for vanished files are
// dropped, which also marks the index as changed.
std::vector<CardEntry> SdCard::entries(const std::vector<std::string>& folder) {
    std::vector<CardEntry> out;
    if (!present())
        return out;
    fs::path dir = hostPath(folder);
    Index index = loadIndex(folder);
    Index kept;
    std::vector<std::string> fresh;
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(dir, ec)) {
        std::string host = item.path().filename().string();
        // Links could lead out of the card; the card has none.
        if (!validLongName(host) || item.is_symlink(ec))
            continue;
        bool folderEntry = item.is_directory(ec);
        if (!folderEntry && !item.is_regular_file(ec))
            continue;
        auto it = index.find(host);
        // An entry keeps its data only if the host still has the same kind, file or folder. A file
        // replaced by a folder of the same name is treated as new.
        if (it != index.end() && bool(it->second.attr & kAttrFolder) == folderEntry)
            kept[host] = it->second;
        else
            fresh.push_back(host);
    }
    bool changed = kept.size() != index.size() || !fresh.empty();
    std::set<std::string> taken;
    for (const auto& [host, m] : kept)
        taken.insert(m.name83);
    // New names are handed out in sorted order, so two cards with the same contents give their new
    // entries the same 8.3 names.
    std::sort(fresh.begin(), fresh.end());
    for (const auto& host : fresh) {
        Meta m;
        m.name83 = makeName83(host, taken);
        taken.insert(m.name83);
        m.attr = fs::is_directory(dir / host, ec) ? kAttrFolder : kAttrArchive;
        FatStamp s = hostStamp(dir / host);
        m.createDate = m.writeDate = s.date;
        m.createTime = m.writeTime = s.time;
        kept[host] = m;
    }
    if (changed)
        saveIndex(folder, kept);
    // Output follows the index map, so entries come in byte order of their host names. File sizes
    // above 32 bits are capped at 0xFFFFFFFF.
    for (const auto& [host, m] : kept) {
        CardEntry e;
        e.name83 = m.name83;
        e.longName = host;
        e.attr = m.attr;
        if (!e.isFolder())
            e.size = static_cast<uint32_t>(
                std::min<uintmax_t>(fs::file_size(dir / host, ec), 0xFFFFFFFF));
        e.createTime = m.createTime;
        e.createDate = m.createDate;
        e.writeTime = m.writeTime;
        e.writeDate = m.writeDate;
        out.push_back(e);
    }
    return out;
}

std::optional<CardEntry> SdCard::find(const std::vector<std::string>& folder,
                                      std::string_view name) {
    // Looks for a matching 8.3 name across all entries before looking at long names, so an 8.3
    // match wins over another entry's long name.
    auto all = entries(folder);
    for (const auto& e : all)
        if (sameIgnoringCase(e.name83, name))
            return e;
    for (const auto& e : all)
        if (sameIgnoringCase(e.longName, name))
            return e;
    return std::nullopt;
}

uint64_t SdCard::usedBytes() const {
    uint64_t used = 0;
    std::error_code ec;
    // Counts the files in all folders except the index files. An iteration error ends the count
    // with what has been summed so far.
    for (auto it = fs::recursive_directory_iterator(options_.folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().filename() != kCardIndexName)
            used += it->file_size(ec);
    }
    return used;
}

uint32_t cardFreeBytes(uint64_t capacityBytes, uint64_t usedBytes, uint64_t hostAvailableBytes) {
    // Used bytes above capacity give 0 instead of wrapping around. The result is capped by the
    // host's free space and by 32 bits; for example, capacity 1 GiB with 2 GiB used reports 0.
    const uint64_t free = usedBytes >= capacityBytes ? 0 : capacityBytes - usedBytes;
    return static_cast<uint32_t>(
        std::min<uint64_t>({free, hostAvailableBytes, std::numeric_limits<uint32_t>::max()}));
}

uint32_t SdCard::freeBytes() const {
    if (!present())
        return 0;
    std::error_code ec;
    const fs::space_info host = fs::space(options_.folder, ec);
    // A host that cannot say leaves the card's own count.
    const uint64_t available =
        ec || host.available == static_cast<std::uintmax_t>(-1) ? UINT64_MAX : host.available;
    return cardFreeBytes(options_.capacityBytes, usedBytes(), available);
}

bool SdCard::changeFolder(std::string_view path) {
    if (!present() || path.empty())
        return false;
    // The path is walked on a copy, so a failure partway leaves current_ unchanged.
    std::vector<std::string> folder = current_;
    if (path.front() == '/' || path.front() == '\\')
        folder.clear();
    size_t i = 0;
    // The loop runs up to and including path.size(), so the last part after a separator is
    // handled; repeated or trailing separators give empty parts, which are skipped.
    while (i <= path.size()) {
        size_t end = path.find_first_of("/\\", i);
        if (end == std::string_view::npos)
            end = path.size();
        std::string_view part = path.substr(i, end - i);
        i = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (folder.empty())
                return false; // the root has no parent
            folder.pop_back();
            continue;
        }
        auto e = find(folder, part);
        if (!e || !e->isFolder())
            return false;
        // The host long name is stored, whichever of the two names the path used.
        folder.push_back(e->longName);
    }
    current_ = std::move(folder);
    return true;
}

std::vector<CardEntry> SdCard::list() {
    std::vector<CardEntry> out;
    if (!present())
        return out;
    if (!current_.empty()) {
        // Outside the root, "." and ".." both carry the host modification time of the current
        // folder.
        FatStamp s = hostStamp(hostPath(current_));
        for (const char* dots : {".", ".."}) {
            CardEntry e;
            e.name83 = e.longName = dots;
            e.attr = kAttrFolder;
            e.createDate = e.writeDate = s.date;
            e.createTime = e.writeTime = s.time;
            out.push_back(e);
        }
    }
    auto rest = entries(current_);
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

std::vector<CardEntry> SdCard::findFirst() {
    // The listing is taken once here; later findNext calls read from this snapshot, even if the
    // folder changes in between.
    listing_ = list();
    listingNext_ = std::min<size_t>(1, listing_.size());
    return {listing_.begin(), listing_.begin() + listingNext_};
}

// With 20 entries and a batch of 16, findFirst gives 1 entry, the next call gives 16 and the one
// after gives 3, each time with more true. The call after that returns nothing with more false.
std::vector<CardEntry> SdCard::findNext(bool& more) {
    size_t n = std::min(options_.listingBatch, listing_.size() - listingNext_);
    std::vector<CardEntry> out(listing_.begin() + listingNext_,
                               listing_.begin() + listingNext_ + n);
    listingNext_ += n;
    more = n > 0;
    return out;
}

bool SdCard::makeFolder(const std::string& longName, std::string_view name83, double nowMs) {
    auto n83 = normaliseName83(name83);
    // With no long name, the host entry is named after the upper-cased 8.3 name.
    std::string host = longName.empty() && n83 ? *n83 : longName;
    if (!present() || !n83 || !validLongName(host))
        return false;
    // The folder is refused if either name already belongs to an entry, under its 8.3 or its long
    // name.
    if (find(current_, *n83) || find(current_, host))
        return false;
    std::error_code ec;
    if (!fs::create_directory(hostPath(current_) / host, ec))
        return false;
    Index index = loadIndex(current_);
    // Meta fields go in the order createTime, createDate, writeTime, writeDate; the write stamp
    // then copies the create stamp.
    Meta m{*n83, kAttrFolder, clock_.fatTime(nowMs), clock_.fatDate(nowMs), 0, 0};
    m.writeTime = m.createTime;
    m.writeDate = m.createDate;
    index[host] = m;
    // A folder whose 8.3 name could not be recorded would be listed under
    // another name: it is not made at all.
    if (!saveIndex(current_, index)) {
        fs::remove(hostPath(current_) / host, ec);
        return false;
    }
    persist();
    return true;
}

bool SdCard::handleOpenBelow(const fs::path& path) const {
    // Paths are compared as normalised strings. The added "/" stops "DATA" from matching an open
    // file under "DATA2".
    auto target = path.lexically_normal().string();
    for (const auto& f : files_) {
        if (!f)
            continue;
        auto p = (hostPath(f->folder) / f->hostName).lexically_normal().string();
        if (p == target || p.starts_with(target + "/"))
            return true;
    }
    return false;
}

bool SdCard::remove(std::string_view name) {
    if (!present())
        return false;
    auto e = find(current_, name);
    if (!e)
        return false;
    fs::path p = hostPath(current_) / e->longName;
    // A file or folder is not removed while a handle is open on it or on anything inside it.
    if (handleOpenBelow(p))
        return false;
    std::error_code ec;
    fs::remove_all(p, ec);
    if (ec)
        return false;
    Index index = loadIndex(current_);
    index.erase(e->longName);
    saveIndex(current_, index);
    persist();
    return true;
}

SdCard::OpenFile* SdCard::handle(uint8_t h) {
    return h < files_.size() && files_[h] ? &*files_[h] : nullptr;
}

std::optional<uint8_t> SdCard::open(const std::string& longName, std::string_view name83,
                                    uint8_t mode, double nowMs) {
    if (!present())
        return std::nullopt;
    // Takes the lowest free slot, so its index becomes the handle number.
    auto slot = std::find_if(files_.begin(), files_.end(), [](const auto& f) { return !f; });
    if (slot == files_.end())
        return std::nullopt;
    uint8_t h = static_cast<uint8_t>(slot - files_.begin());
    fs::path dir = hostPath(current_);
    if (mode == F_READ) {
        // A read opens by the 8.3 name, or by the long name when no 8.3 name is given. find
        // accepts either one.
        auto e = find(current_, name83.empty() ? std::string_view(longName) : name83);
        if (!e || e->isFolder())
            return std::nullopt;
        *slot = OpenFile{current_, e->longName, F_READ, 0};
        return h;
    }
    if (mode != F_WRITE)
        return std::nullopt;
    auto n83 = normaliseName83(name83);
    std::string host = longName.empty() && n83 ? *n83 : longName;
    if (!n83 || !validLongName(host))
        return std::nullopt;
    auto byShort = find(current_, *n83);
    auto byLong = find(current_, host);
    if (byShort && byLong && byShort->longName != byLong->longName)
        return std::nullopt; // the two names belong to two different entries
    // If the entry was found under its 8.3 name but has a different long name, its old host file
    // is deleted and the file is created again under the new long name.
    auto existing = byShort ? byShort : byLong;
    Index index = loadIndex(current_);
    std::error_code ec;
    if (existing) {
        if (existing->isFolder() || handleOpenBelow(dir / existing->longName))
            return std::nullopt;
        if (existing->longName != host)
            fs::remove(dir / existing->longName, ec);
        index.erase(existing->longName);
    }
    {
        // Opening with trunc empties an existing file or creates a new one. The stream is closed
        // at the end of this block, before the index is written.
        std::ofstream create(dir / host, std::ios::binary | std::ios::trunc);
        if (!create)
            return std::nullopt;
    }
    Meta m{*n83, kAttrArchive, clock_.fatTime(nowMs), clock_.fatDate(nowMs), 0, 0};
    m.writeTime = m.createTime;
    m.writeDate = m.createDate;
    index[host] = m;
    saveIndex(current_, index);
    *slot = OpenFile{current_, host, F_WRITE, 0};
    persist();
    return h;
}

bool SdCard::close(uint8_t h, double nowMs) {
    OpenFile* f = handle(h);
    if (!f)
        return false;
    // Only closing a handle opened for writing updates the write stamp and persists the card;
    // closing a read handle just frees the slot.
    if (f->mode == F_WRITE) {
        Index index = loadIndex(f->folder);
        auto it = index.find(f->hostName);
        if (it != index.end()) {
            it->second.writeTime = clock_.fatTime(nowMs);
            it->second.writeDate = clock_.fatDate(nowMs);
            saveIndex(f->folder, index);
        }
        files_[h].reset();
        persist();
        return true;
    }
    files_[h].reset();
    return true;
}

bool SdCard::writable(uint8_t h) const {
    return h < files_.size() && files_[h] && files_[h]->mode == F_WRITE;
}

std::optional<std::vector<uint8_t>> SdCard::read(uint8_t h, size_t count) {
    OpenFile* f = handle(h);
    if (!f || f->mode != F_READ)
        return std::nullopt;
    // Reads from the handle's stored position; the position moves forward only by the bytes
    // actually returned.
    const RegularFileRead read =
        readRegularFile((hostPath(f->folder) / f->hostName).string(), RegularFileReading::part(f->position, count));
    if (read.outcome != RegularFileRead::Outcome::Read)
        return std::nullopt;
    std::vector<uint8_t> data(read.bytes.begin(), read.bytes.end());
    f->position += data.size();
    return data;
}

std::optional<std::vector<uint8_t>> SdCard::readSectors(uint8_t h, size_t sectors,
                                                        uint32_t& firstSector) {
    OpenFile* f = handle(h);
    if (!f)
        return std::nullopt;
    // The sector index comes from the current position. For example, at position 1000 with 2
    // sectors requested, firstSector is 1; if only 300 bytes are left, they are padded with zeros
    // to 1024 and the position moves forward by 300.
    firstSector = static_cast<uint32_t>(f->position / kCardSectorSize);
    auto data = read(h, sectors * kCardSectorSize);
    if (data)
        data->resize(sectors * kCardSectorSize, 0);
    return data;
}

bool SdCard::write(uint8_t h, std::span<const uint8_t> data) {
    OpenFile* f = handle(h);
    if (!f || f->mode != F_WRITE)
        return false;
    // Checks against the card's capacity by recounting every file on the card before each write.
    if (usedBytes() + data.size() > options_.capacityBytes)
        return false; // the card is full
    std::ofstream out(hostPath(f->folder) / f->hostName, std::ios::binary | std::ios::app);
    // With the shortWrite fault, half the bytes are stored and the position moves forward by that
    // half, yet false is returned.
    size_t n = faults_.shortWrite ? data.size() / 2 : data.size();
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(n));
    out.flush();
    if (!out)
        return false;
    f->position += n;
    return n == data.size();
}

std::optional<fs::path> SdCard::hostFile(std::string_view name83) {
    auto e = find(current_, name83);
    if (!e || e->isFolder())
        return std::nullopt;
    return hostPath(current_) / e->longName;
}

std::vector<CardEntry> SdCard::topLevelFolderEntries(std::string_view longName) {
    // Matches the name among the root's folders only, by long name with case ignored, and lists
    // that folder by its host name.
    for (const auto& e : entries({}))
        if (e.isFolder() && sameIgnoringCase(e.longName, longName))
            return entries({e.longName});
    return {};
}

// The clock and the fault settings are left as they are; only the handles, the current folder and
// the listing cursor are reset.
void SdCard::restart() {
    for (auto& f : files_)
        f.reset();
    current_.clear();
    listing_.clear();
    listingNext_ = 0;
}

} // namespace sparvel::board
