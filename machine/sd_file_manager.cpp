/*
 * Keeps an SdNode tree that mirrors the folders and files on the controller's SD card, and copies,
 * replaces, removes and starts entries on the card through SdCardPort calls made while a BoardCall
 * is held. Card calls name an entry by its 8.3 name within the board's current folder, so each
 * operation first walks the board there with ChangeToParentDir or ChNodeDir, and recursive walks
 * step back with "..". The tree changes only after the card reports success, and every change is
 * bracketed by TreeChange so the view can refresh. Failures are queued as messages for
 * takeMessages, and transfers report progress to observer_.
 */
#include "machine/sd_file_manager.h"

#include "config/settings/ansi_text.h"
#include "machine/sd_program_writer.h"
#include "platform/text_file.h"
#include "platform/translation.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>

namespace sparvel {

namespace fs = std::filesystem;

namespace {

// The library's listing table holds this many records.
constexpr size_t kListingTableSize = 71;

// Turns text into the library's ShortString form for the card calls.
ShortString ss(std::string_view s) {
    return makeShortString(s);
}

// Upper-cases byte by byte through unsigned char, which keeps std::toupper defined for bytes above
// 0x7F. Used to compare names without regard to case.
std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The 8.3 extension with its dot, upper-cased; empty without one.
std::string extension83(const std::string& name83) {
    // rfind takes the last dot. For example, "PROG.SPV" gives ".SPV" and "README" gives an empty
    // string.
    const auto dot = name83.rfind('.');
    return dot == std::string::npos ? std::string() : upper(name83.substr(dot));
}

// A path ending in a separator has no filename, so its last folder is used. For example, "a/b/"
// gives "b" and "a/b/c.txt" gives "c.txt".
std::string fileNameOf(const fs::path& path) {
    fs::path p = path;
    if (!p.has_filename())
        p = p.parent_path();
    return p.filename().string();
}

// What ConvertFilename keeps of a long name: no leading blanks, no trailing
// blanks and dots.
std::string trimmedName(std::string_view name) {
    // For example, "  part.. " gives "part". A name made only of blanks, or only of dots and
    // blanks after the leading blanks, gives an empty string.
    const auto first = name.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    name.remove_prefix(first);
    const auto last = name.find_last_not_of(". ");
    return last == std::string_view::npos ? std::string() : std::string(name.substr(0, last + 1));
}

// The names of a node's ancestors below the root, top down.
std::vector<std::string> folderPath(const SdNode& node) {
    // The walk stops below the root and uses display names (text()), not 8.3 names. For a file at
    // /A/B/f, this gives {"A", "B"}.
    std::vector<std::string> names;
    for (const SdNode* n = node.parent(); n && !n->isRoot(); n = n->parent())
        names.push_back(n->text());
    std::reverse(names.begin(), names.end());
    return names;
}

// Selected nodes without those inside another selected folder, so that each
// entry is handled once and none after its folder went.
template <class Node> std::vector<Node*> outermost(const std::vector<Node*>& selection) {
    // Null pointers, the root and repeated entries are skipped. A node is dropped when any
    // ancestor, checked all the way up, is also in the selection.
    std::vector<Node*> kept;
    for (Node* n : selection) {
        if (!n || n->isRoot() || std::find(kept.begin(), kept.end(), n) != kept.end())
            continue;
        bool inside = false;
        for (const SdNode* up = n->parent(); up && !inside; up = up->parent())
            inside = std::find(selection.begin(), selection.end(), up) != selection.end();
        if (!inside)
            kept.push_back(n);
    }
    return kept;
}

} // namespace

// --- nodes ---------------------------------------------------------------------------

std::string SdNode::text() const {
    // The root has no entry and therefore no text. The long name is preferred, and the 8.3 name
    // stands in when the long name is empty.
    if (!entry_)
        return {};
    const std::string& name = entry_->lfn.empty() ? entry_->fn83 : entry_->lfn;
    // Names written by Windows programs are in its code page; the card calls
    // on the entry go on using its own bytes.
    return isUtf8(name) ? name : cp1252ToUtf8Exact(name);
}

int SdNode::imageIndex() const {
    // Only the root lacks an entry. For files, the icon is chosen from the 8.3 extension, compared
    // in upper case.
    if (!entry_)
        return kSdImageRoot;
    if (entry_->isFolder())
        return kSdImageFolder;
    const std::string ext = extension83(entry_->fn83);
    if (ext == ".SPV")
        return kSdImageProgram;
    if (ext == ".ROM")
        return kSdImageRom;
    return kSdImageFile;
}

int SdNode::level() const {
    // Counts the steps up to the root: the root is level 0 and its children are level 1.
    int n = 0;
    for (const SdNode* p = parent_; p; p = p->parent_)
        ++n;
    return n;
}

int SdNode::row() const {
    // Found by a linear search of the parent's children. The root, and a node its parent no longer
    // holds, give 0.
    if (!parent_)
        return 0;
    const auto& siblings = parent_->children_;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this)
            return static_cast<int>(i);
    return 0;
}

// Lists this node's children, which are the siblings a new child must not clash with.
// ConvertFilename and LongfilenameExist use this list, and an index it returns matches children_.
// Every child has an entry, because addChild always sets one.
std::vector<SdSibling> SdNode::siblings() const {
    std::vector<SdSibling> out;
    out.reserve(children_.size());
    for (const auto& c : children_)
        out.push_back({c->entry_->fn83, c->entry_->lfn});
    return out;
}

SdNode* SdNode::addChild(SdEntry entry) {
    // The parent owns the child through unique_ptr. The returned pointer stays valid until
    // removeChild or a clear of children_ destroys the child.
    auto child = std::make_unique<SdNode>();
    child->entry_ = std::move(entry);
    child->parent_ = this;
    children_.push_back(std::move(child));
    return children_.back().get();
}

void SdNode::removeChild(const SdNode* child) {
    // Destroys the child, so any reference callers still hold to it becomes invalid.
    std::erase_if(children_, [&](const auto& c) { return c.get() == child; });
}

// --- free functions --------------------------------------------------------------------

TControllerTimeDate GetTimedate() {
    // Reads the local wall-clock time with localtime_r, which is POSIX. tm_mon counts from 0 and
    // tm_year from 1900, hence the +1 and +1900.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    TControllerTimeDate t{};
    t.hour = static_cast<uint8_t>(local.tm_hour);
    t.minute = static_cast<uint8_t>(local.tm_min);
    t.second = static_cast<uint8_t>(local.tm_sec);
    t.day = static_cast<uint8_t>(local.tm_mday);
    t.month = static_cast<uint8_t>(local.tm_mon + 1);
    t.year = static_cast<uint16_t>(local.tm_year + 1900);
    return t;
}

uint16_t fatDate(const TControllerTimeDate& t) {
    // Packs a FAT directory date: years since 1980 in bits 9 to 15, the month in bits 5 to 8 and
    // the day in bits 0 to 4.
    return static_cast<uint16_t>((t.year - 1980) * 512 + t.month * 32 + t.day);
}

uint16_t fatTime(const TControllerTimeDate& t) {
    // Packs a FAT time: the hour in bits 11 to 15, the minute in bits 5 to 10 and half the seconds
    // in bits 0 to 4. For example, 13:45:30 gives 13*2048 + 45*32 + 15 = 28079.
    return static_cast<uint16_t>(t.hour * 2048 + t.minute * 32 + t.second / 2);
}

std::string ShowFileSize(uint64_t size) {
    char number[64];
    // The unit thresholds are decimal but the divisors are binary. For example, 1500 bytes shows
    // as "1.46 KB", 1000 bytes as "0.98 KB" and 2000000 bytes as "1.91 MB".
    if (size < 1000)
        return _("Size: ") + std::to_string(size) + " byte";
    if (size < 1000000)
        std::snprintf(number, sizeof number, "%.2f KB", static_cast<double>(size) / 1024);
    else
        std::snprintf(number, sizeof number, "%.2f MB", static_cast<double>(size) / 1048576);
    return _("Size: ") + number;
}

bool cardCanHoldName(std::string_view name) {
    // Judges the name as ConvertFilename will store it, after trimming. At most 255 bytes are
    // allowed, along with whatever ValidateLongFilename accepts, and no control bytes.
    const std::string kept = trimmedName(name);
    if (kept.empty() || kept.size() > 255 || !ValidateLongFilename(kept))
        return false;
    return std::none_of(kept.begin(), kept.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

bool safePcName(std::string_view name) {
    // A name that passes is a single path component with no separators and is not "." or "..".
    // Joined onto a folder, it names an entry directly inside that folder.
    if (name.empty() || name == "." || name == "..")
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || u < 0x20 || u == 0x7F;
    });
}

bool validShortName(std::string_view name) {
    // Only upper-case ASCII letters, digits and these marks are allowed, and the dot is not among
    // them. For example, "PART1.SPV" passes, while "part1.spv" and "A.B.C" fail, the last because
    // its extension "B.C" holds a dot.
    static constexpr std::string_view kSpecial = "!#$%&'()-@^_`{}~";
    auto part = [](std::string_view p, size_t most) {
        return !p.empty() && p.size() <= most && std::all_of(p.begin(), p.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   kSpecial.find(c) != std::string_view::npos;
        });
    };
    const auto dot = name.find('.');
    if (dot == std::string_view::npos)
        return part(name, 8);
    return part(name.substr(0, dot), 8) && part(name.substr(dot + 1), 3);
}

// --- the manager ------------------------------------------------------------------------

// Tells the view before and after the tree changes.
class SdFileManager::TreeChange {
public:
    // The about-to-change signal fires on construction and the changed signal on destruction.
    // Every edit of the tree made inside the object's scope therefore lies between the two.
    explicit TreeChange(SdFileManager& m) : m_(m) {
        if (m_.onTreeAboutToChange)
            m_.onTreeAboutToChange();
    }
    ~TreeChange() {
        if (m_.onTreeChanged)
            m_.onTreeChanged();
    }
    TreeChange(const TreeChange&) = delete;
    TreeChange& operator=(const TreeChange&) = delete;

private:
    SdFileManager& m_;
};

SdFileManager::SdFileManager(SdFileManagerContext context) : ctx_(std::move(context)) {}

std::vector<SdMessage> SdFileManager::takeMessages() {
    // Hands over the queued messages and leaves the queue empty.
    return std::exchange(messages_, {});
}

void SdFileManager::ClearDiskView() {
    // Notifies the view around emptying the tree, so no row refers to a node that was destroyed.
    TreeChange change(*this);
    root_.children_.clear();
    rootImage_ = kSdImageRoot;
}

bool SdFileManager::GetDriveInfo() {
    // Sets the card's clock before any file work, and ignores whether that succeeded. The drive
    // counts only when it answered, reports a card present and gives a FAT type other than 0.
    BoardCall call(ctx_.state);
    MVBoolean done = 0;
    ctx_.card.MVSetClock(ctx_.now(), &done);
    uint32_t size = 0;
    uint8_t fat = 0;
    MVBoolean present = 0;
    if (!ctx_.card.MVGetDriveInfo(&size, &fat, &present))
        return false;
    return present && fat != 0;
}

bool SdFileManager::GetDiskDirStruct() {
    // The view is cleared and repainted before the board is asked, so the old tree is not shown
    // while the card is read.
    ClearDiskView();
    if (ctx_.processMessages)
        ctx_.processMessages();
    BoardCall call(ctx_.state);
    if (!GetDriveInfo()) {
        TreeChange change(*this);
        // A failed read marks the root icon as failed and leaves the tree empty.
        rootImage_ = kSdImageRootFailed;
        ctx_.log.LogDiskReadFail();
        return false;
    }
    {
        TreeChange change(*this);
        // Lists the root, then walks every folder below it. GetRecursiveDir starts from the root's
        // first child and goes on through that child's siblings.
        GetDirectory(root_, "/");
        if (!root_.children_.empty())
            GetRecursiveDir(*root_.children_.front());
    }
    ctx_.log.LogDiskReadSuccess();
    return true;
}

bool SdFileManager::changeDir(std::string_view name) {
    const ShortString s = ss(name);
    return ctx_.card.MVChangeDir(&s);
}

bool SdFileManager::GetDirectory(SdNode& node, const std::string& name) {
    // A folder that cannot be entered counts as failed. A folder with no entries, or a listing
    // call that fails, still counts as read, with nothing added.
    if (!changeDir(name))
        return false;
    PDirEntry table = nullptr;
    uint8_t count = 0;
    MVBoolean more = 0;
    if (!ctx_.card.MVFindFirst(&table, &count, &more) || !more || !table)
        return true;
    // The first answer puts the folder's first entry at the table's start.
    takeEntries(node, table, std::min<size_t>(count, 1));
    while (ctx_.card.MVFindNext(&table, &count, &more) && more && table)
        takeEntries(node, table, count);
    return true;
}

void SdFileManager::takeEntries(SdNode& node, const TDirEntry* table, size_t count) {
    // At most the library's table size is read, however large the reported count. Empty names and
    // any name starting with '.', including "." and "..", are left out.
    for (size_t i = 0; i < std::min(count, kListingTableSize); ++i) {
        const TDirEntry& e = table[i];
        SdEntry entry;
        entry.fn83 = toStdString(e.fn83);
        if (entry.fn83.empty() || entry.fn83.front() == '.')
            continue;
        entry.lfn = toStdString(e.lfn);
        entry.attr = e.attr;
        entry.fsize = e.fsize;
        entry.fcrtTime = e.fcrtTime;
        entry.fcrtDate = e.fcrtDate;
        entry.fWrtTime = e.fWrtTime;
        entry.fWrtDate = e.fWrtDate;
        node.addChild(std::move(entry));
    }
}

void SdFileManager::GetRecursiveDir(SdNode& first) {
    SdNode* parent = first.parent();
    // The board's current folder follows the recursion. Each folder is entered by its 8.3 name,
    // its own children are walked from their first entry, and ".." returns to this level before
    // the next sibling.
    for (size_t i = static_cast<size_t>(first.row()); i < parent->children_.size(); ++i) {
        SdNode& folder = *parent->children_[i];
        if (!folder.entry_->isFolder())
            continue;
        // A folder that cannot be entered stays empty, and the board stays
        // where it was, so there is no step back up either.
        if (!GetDirectory(folder, folder.entry_->fn83))
            continue;
        if (!folder.children_.empty())
            GetRecursiveDir(*folder.children_.front());
        changeDir("..");
    }
}

SdNode* SdFileManager::GetFolderNode(std::string_view name, const SdNode& node) {
    for (const auto& c : node.children_) {
        // Compares only folders' long names, without regard to case. The length test skips the
        // upper-casing for names that cannot match.
        if (!c->entry_->isFolder() || c->entry_->lfn.size() != name.size())
            continue;
        if (upper(c->entry_->lfn) == upper(std::string(name)))
            return c.get();
    }
    return nullptr;
}

bool SdFileManager::NodeIsFolder(const SdNode& node) {
    // The root counts as a folder even though it has no entry.
    return node.isRoot() || node.entry()->isFolder();
}

std::string SdFileManager::GetSelectedShortFilename(const SdNode* node) {
    return node && node->entry() ? node->entry()->fn83 : std::string();
}

bool SdFileManager::IsRunFileSD(const SdNode* node) {
    // Matches only a .SPV file whose parent is WORK and whose grandparent is SPARVEL directly
    // under the root, that is /SPARVEL/WORK/name.SPV, with each folder name compared by its 8.3
    // name in upper case.
    if (!node || !node->entry() || node->entry()->isFolder())
        return false;
    if (extension83(node->entry()->fn83) != ".SPV")
        return false;
    const SdNode* work = node->parent();
    if (!work || !work->entry() || upper(work->entry()->fn83) != "WORK")
        return false;
    const SdNode* sparvel = work->parent();
    return sparvel && sparvel->entry() && upper(sparvel->entry()->fn83) == "SPARVEL" &&
           sparvel->level() == 1;
}

bool SdFileManager::ChangeToParentDir(const SdNode& node) {
    BoardCall call(ctx_.state);
    // Starts from the root and goes down through each ancestor's 8.3 name, top first. On success
    // the board's current folder is the node's parent, whatever it was before.
    if (!changeDir("/"))
        return false;
    std::vector<const SdNode*> chain;
    for (const SdNode* n = node.parent(); n && !n->isRoot(); n = n->parent())
        chain.push_back(n);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (!changeDir((*it)->entry_->fn83))
            return false;
    return true;
}

bool SdFileManager::ChNodeDir(const SdNode& node) {
    BoardCall call(ctx_.state);
    if (!ChangeToParentDir(node))
        return false;
    // Afterwards the board is inside the node itself. For the root, reaching "/" is enough.
    return node.isRoot() || changeDir(node.entry_->fn83);
}

// --- card to PC -------------------------------------------------------------------------

bool SdFileManager::ReadFileFast(const SdNode& node, std::ostream& out) {
    // Folders and the root cannot be read.
    if (!node.entry_ || node.entry_->isFolder())
        return false;
    BoardCall call(ctx_.state);
    const SdEntry& e = *node.entry_;
    const ShortString lfn = ss(e.lfn), fn83 = ss(e.fn83);
    uint8_t handle = 0xFF;
    // The handle starts at 0xFF. A handle that reads as negative when taken as a signed byte
    // counts as a failed open.
    if (!ChangeToParentDir(node) || !ctx_.card.MVFopen(&lfn, &fn83, F_READ, &handle) ||
        static_cast<int8_t>(handle) < 0) {
        message(_("The file cannot be read: ") + node.text());
        return false;
    }
    if (observer_)
        observer_->transferStarted(e.fsize);
    // The buffer holds one sector more than a chunk because the last read is rounded up. Below a
    // full chunk, n = remaining / sector + 1, so n sectors can be up to one sector more than the
    // bytes remaining.
    std::vector<uint8_t> buffer(kSdChunkBytes + kSdSectorSize);
    int64_t remaining = e.fsize;
    bool ok = true;
    bool crcError = false;
    while (remaining > 0) {
        // If a sector were 512 bytes, a tail of 1300 bytes would ask for 3 sectors (1536 bytes)
        // and write only 1300. The subtraction after the write takes remaining below zero, which
        // ends the loop.
        const size_t n = remaining >= static_cast<int64_t>(kSdChunkBytes)
                             ? kSdChunkSectors
                             : static_cast<size_t>(remaining) / kSdSectorSize + 1;
        MVBoolean crc = 0;
        if (!ctx_.card.MVReadFileSectors(handle, buffer.data(), static_cast<uint8_t>(n), &crc)) {
            message(_("Timeout error while reading SD disk"));
            ok = false;
            break;
        }
        if (crc) {
            crcError = true;
            break;
        }
        const size_t bytes = n == kSdChunkSectors ? kSdChunkBytes : static_cast<size_t>(remaining);
        // A chunk with a CRC error is never written, because the loop breaks before this write.
        out.write(reinterpret_cast<const char*>(buffer.data()), static_cast<std::streamsize>(bytes));
        remaining -= static_cast<int64_t>(n * kSdSectorSize);
        if (observer_) {
            observer_->transferAdvanced(n * kSdSectorSize);
            observer_->alive();
        }
    }
    // The file is closed after a time-out too, so that the board does not run
    // out of open files.
    ctx_.card.MVFclose(handle);
    if (observer_)
        observer_->transferEnded();
    if (crcError) {
        // The data before the faulty chunk is no copy of the file.
        message("CRC error");
        ok = false;
    }
    return ok && out.good();
}

bool SdFileManager::ReadFileToPcFile(const SdNode& node, const fs::path& path) {
    // Reads into a hidden ".name.part" beside the target and renames it only after a complete,
    // flushed read. A failed or cut-short copy never appears under the real name, and the partial
    // file is deleted.
    const fs::path part = path.parent_path() / ("." + path.filename().string() + ".part");
    bool ok = false;
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (!out) {
            message(_("The file cannot be written: ") + path.string());
            return false;
        }
        ok = ReadFileFast(node, out);
        out.close();
        // close() flushes, so a write error that shows only on flush is caught here.
        if (ok && !out) {
            message(_("The file cannot be written: ") + path.string());
            ok = false;
        }
    }
    std::error_code ec;
    if (ok) {
        fs::rename(part, path, ec);
        if (ec) {
            message(_("The file cannot be written: ") + path.string());
            ok = false;
        }
    }
    if (!ok)
        fs::remove(part, ec);
    return ok;
}

bool SdFileManager::copyNodeToPc(const SdNode& node, const fs::path& folder) {
    // The display name becomes the PC name, so it must pass safePcName to land directly inside
    // `folder`.
    const std::string name = node.text();
    if (!safePcName(name)) {
        message(_("The SD disk entry cannot be copied to the PC: ") + name);
        return false;
    }
    const fs::path target = folder / name;
    if (!node.entry_->isFolder())
        return ReadFileToPcFile(node, target);
    std::error_code ec;
    fs::create_directories(target, ec);
    if (ec) {
        message(_("The file cannot be written: ") + target.string());
        return false;
    }
    // Stops at the first child that fails, and keeps what was already copied.
    for (const auto& child : node.children_)
        if (!copyNodeToPc(*child, target))
            return false;
    return true;
}

// --- PC to card -------------------------------------------------------------------------

SdEntry SdFileManager::newEntry(const std::string& longName, const std::string& shortName,
                                uint8_t attr, uint32_t size) const {
    // All timestamps are set from ctx_.now(), and the last-access date too, so the tree shows the
    // new entry as the card was told to date it.
    const TControllerTimeDate now = ctx_.now();
    SdEntry e;
    e.fn83 = shortName;
    e.lfn = longName;
    e.attr = attr;
    e.fsize = size;
    e.fcrtDate = e.fWrtDate = e.fLstAccDate = fatDate(now);
    e.fcrtTime = e.fWrtTime = fatTime(now);
    return e;
}

bool SdFileManager::writeChunks(std::istream& in, uint64_t size, uint8_t handle) {
    std::vector<char> buffer(kSdChunkBytes);
    uint64_t remaining = size;
    while (remaining > 0) {
        // Below a full chunk, whole sectors go through MVFWriteSectors and the leftover bytes
        // through MVFWrite. For example, with 512-byte sectors, 1300 bytes are written as 2
        // sectors (1024 bytes), then n becomes 0 and the last 276 bytes go through MVFWrite. When
        // only one sector fits (n is 1), all the bytes remaining go through MVFWrite at once.
        const size_t n = remaining >= kSdChunkBytes ? kSdChunkSectors
                                                    : static_cast<size_t>(remaining) / kSdSectorSize;
        const size_t bytes = n >= 2 ? n * kSdSectorSize : static_cast<size_t>(remaining);
        if (!in.read(buffer.data(), static_cast<std::streamsize>(bytes)))
            return false; // the PC file changed under us
        MVBoolean done = 0;
        const bool answered =
            n >= 2 ? ctx_.card.MVFWriteSectors(buffer.data(), static_cast<uint8_t>(n), handle, &done)
                   : ctx_.card.MVFWrite(buffer.data(), static_cast<uint32_t>(bytes), handle, &done);
        // The call must both be answered and report done. Either failure ends the write with the
        // file cut short.
        if (!answered || !done)
            return false;
        remaining -= bytes;
        if (observer_) {
            observer_->transferAdvanced(bytes);
            observer_->alive();
        }
    }
    return true;
}

// The board must already be inside the card folder that `folder` stands for, because the file is
// opened there by name. The callers put it there with ChNodeDir, or leave it there after
// removeEntry.
bool SdFileManager::WriteFileFastFromStream(SdNode& folder, std::istream& in,
                                            const std::string& longName,
                                            const std::string& shortName) {
    in.clear();
    in.seekg(0, std::ios::end);
    const auto end = in.tellg();
    in.seekg(0, std::ios::beg);
    // The size is measured by seeking to the end. The card's file size is 32 bits, so anything
    // above UINT32_MAX is refused before the card is touched.
    if (end < 0 || static_cast<uint64_t>(end) > UINT32_MAX) {
        message(_("The file is too large for the SD disk: ") + longName);
        return false;
    }
    const auto size = static_cast<uint64_t>(end);
    BoardCall call(ctx_.state);
    const ShortString lfn = ss(longName), fn83 = ss(shortName);
    uint8_t handle = 0xFF;
    if (!ctx_.card.MVFopen(&lfn, &fn83, F_WRITE, &handle) || static_cast<int8_t>(handle) < 0) {
        message(_("An error occurred while writing the file"));
        return false;
    }
    if (observer_)
        observer_->transferStarted(size);
    const bool ok = writeChunks(in, size, handle);
    ctx_.card.MVFclose(handle);
    if (ok) {
        TreeChange change(*this);
        folder.addChild(newEntry(longName, shortName, 0, static_cast<uint32_t>(size)));
    } else {
        message(_("An error occurred while writing the file"));
        // A file cut short must not pass for the file on the card.
        MVBoolean removed = 0;
        // The cut-short file is removed by its 8.3 name, and it is never added to the tree.
        ctx_.card.MVRemove(&fn83, &removed);
    }
    if (observer_)
        observer_->transferEnded();
    return ok;
}

bool SdFileManager::WriteFileFast(SdNode& folder, const fs::path& pcFile,
                                  const std::string& longName, const std::string& shortName) {
    // Its type and size first: a file too large for the card is not read.
    const RegularFileRead looked = readRegularFile(pcFile.string(), RegularFileReading::nothing());
    if (looked.outcome != RegularFileRead::Outcome::Read) {
        message(readRefusalText(looked, pcFile.string()));
        return false;
    }
    if (looked.size > UINT32_MAX) {
        message(_("The file is too large for the SD disk: ") + longName);
        return false;
    }
    RegularFileRead read = readRegularFile(pcFile.string());
    if (read.outcome != RegularFileRead::Outcome::Read) {
        message(readRefusalText(read, pcFile.string()));
        return false;
    }
    std::istringstream in(std::move(read.bytes));
    return WriteFileFastFromStream(folder, in, longName, shortName);
}

SdNode* SdFileManager::CreateDirSD(std::string name, SdNode& parent) {
    // Only the last path component is used. The 8.3 name is made unique against the names the
    // parent already holds.
    name = fileNameOf(fs::path(name));
    if (!cardCanHoldName(name)) {
        message(_("The name cannot be stored on the SD disk: ") + name);
        return nullptr;
    }
    std::string shortName;
    ConvertFilename(name, shortName, parent.siblings());
    BoardCall call(ctx_.state);
    if (!ChNodeDir(parent))
        return nullptr;
    const ShortString lfn = ss(name), fn83 = ss(shortName);
    MVBoolean done = 0;
    if (!ctx_.card.MVMDir(&lfn, &fn83, &done) || !done)
        return nullptr;
    TreeChange change(*this);
    // The tree gets the folder only after the card reported it made, dated now and marked with the
    // folder attribute.
    return parent.addChild(newEntry(name, shortName, kSdAttrFolder, 0));
}

SdNode* SdFileManager::AddNewFolder(std::string name, SdNode& selected) {
    // A folder goes into a folder: with a file selected, into the file's own.
    SdNode& target = NodeIsFolder(selected) ? selected : *selected.parent();
    std::string shortName;
    NameRefusal refusal;
    if (!ConvertLongFilename(name, shortName, target.siblings(), refusal)) {
        message(refusal.text, refusal.caption);
        return nullptr;
    }
    return CreateDirSD(name, target);
}

bool SdFileManager::replaceFile(SdNode& folder, SdNode* existing, const fs::path& pcFile,
                                std::string longName) {
    // Each write recomputes the 8.3 name against the siblings at that moment, so it does not clash
    // with the temporary copy or with an entry just removed.
    auto writeAs = [&](std::string name) {
        std::string shortName;
        ConvertFilename(name, shortName, folder.siblings());
        return WriteFileFast(folder, pcFile, name, shortName);
    };
    if (!existing)
        return writeAs(longName);
    std::error_code ec;
    const uintmax_t size = fs::file_size(pcFile, ec);
    // The temporary name is the long name plus kReplacementSuffix. Files above
    // kWholeBeforeReplaceBytes, or whose temporary name the card cannot hold, take the write-once
    // way below.
    std::string newName = longName + kReplacementSuffix;
    // (A PC file that cannot even be measured is not read either: the safe
    // way round fails before the old file goes.)
    if ((!ec && size > kWholeBeforeReplaceBytes) || !cardCanHoldName(newName)) {
        // Written once: the old file goes first, and a failure says it is gone.
        if (!removeEntry(*existing)) {
            message(_("The entry cannot be removed: ") + longName);
            return false;
        }
        if (writeAs(longName))
            return true;
        message(_("The earlier copy on the SD disk is gone: ") + longName);
        return false;
    }
    // The card has no rename: the new file is written whole under a name of
    // its own, and only then does the old one go and the file come again
    // under its name. A card that fails on the way keeps a whole copy.
    if (auto stale = LongfilenameExist(newName, folder.siblings()))
        if (!removeEntry(*folder.children_[*stale]))
            return false;
    if (!writeAs(newName))
        return false;
    auto dropNew = [&] {
        if (auto written = LongfilenameExist(newName, folder.siblings()))
            return removeEntry(*folder.children_[*written]);
        return true;
    };
    // If the old entry cannot be removed, the temporary copy is dropped, leaving the card as it
    // was.
    if (!removeEntry(*existing)) {
        message(_("The entry cannot be removed: ") + longName);
        dropNew();
        return false;
    }
    // The second write failed after the old file was gone, so the temporary copy is kept and its
    // name reported as the only whole copy.
    if (!writeAs(longName)) {
        message(_("The new copy is on the SD disk under the name: ") + newName);
        return false;
    }
    dropNew();
    return true;
}

bool SdFileManager::CopyFileToDisk(const fs::path& path, SdNode& folder) {
    std::string name = fileNameOf(path);
    if (!cardCanHoldName(name)) {
        message(_("The name cannot be stored on the SD disk: ") + name);
        return false;
    }
    // The board is put inside the target folder before replaceFile writes there. A clash is found
    // by the trimmed long name, the form the card stores.
    BoardCall call(ctx_.state);
    if (!ChNodeDir(folder))
        return false;
    SdNode* existing = nullptr;
    if (auto found = LongfilenameExist(trimmedName(name), folder.siblings()))
        existing = folder.children_[*found].get();
    return replaceFile(folder, existing, path, name);
}

bool SdFileManager::CopyDirToDisk(const fs::path& path, SdNode& parent, bool overwrite) {
    const std::string name = fileNameOf(path);
    BoardCall call(ctx_.state);
    SdNode* folder = nullptr;
    // With overwrite, a folder of the same name is reused and filled, which merges into it. A file
    // of that name blocks the copy.
    if (overwrite) {
        if (auto existing = LongfilenameExist(trimmedName(name), parent.siblings()))
            folder = parent.children_[*existing].get();
        if (folder && !folder->entry_->isFolder()) {
            message(_("The name cannot be stored on the SD disk: ") + name);
            return false;
        }
    }
    if (!folder)
        folder = CreateDirSD(name, parent);
    if (!folder || !ChNodeDir(*folder))
        return false;
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    // Directory errors stop the listing and fail the copy before anything inside is written.
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(*it);
    if (ec) {
        message(_("The file cannot be read: ") + path.string());
        return false;
    }
    // Entries are sorted by filename so they are copied in a fixed order, whatever order the PC
    // lists them in.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    for (const auto& item : entries) {
        std::error_code typeError;
        // symlink_status does not follow links, so a link to a folder is not descended into. The
        // regular-file test uses status(), which follows links, so a link to a file is copied as
        // that file.
        const auto status = item.symlink_status(typeError);
        if (fs::is_directory(status)) {
            // The board is put back inside this folder after each subfolder, before the next entry
            // is written here.
            if (!CopyDirToDisk(item.path(), *folder, overwrite) || !ChNodeDir(*folder))
                return false;
        } else if (fs::is_regular_file(item.status(typeError))) {
            std::string fileName = item.path().filename().string();
            SdNode* existing = nullptr;
            if (overwrite)
                if (auto found = LongfilenameExist(trimmedName(fileName), folder->siblings()))
                    existing = folder->children_[*found].get();
            if (!replaceFile(*folder, existing, item.path(), fileName))
                return false;
        }
    }
    // Leaves the board in this folder's parent, where the caller's own walk expects it.
    changeDir("..");
    return true;
}

bool SdFileManager::checkDropNames(const std::vector<fs::path>& paths) {
    // Checks every name and file size in the dropped trees before anything is written, so a name
    // the card cannot hold, or a file over UINT32_MAX bytes, refuses the drop before any part of
    // it is copied.
    for (const fs::path& top : paths) {
        std::error_code ec;
        std::vector<fs::path> all{top};
        if (fs::is_directory(top, ec))
            for (fs::recursive_directory_iterator it(top, ec), end; !ec && it != end;
                 it.increment(ec))
                all.push_back(it->path());
        if (ec) {
            message(_("The file cannot be read: ") + top.string());
            return false;
        }
        for (const fs::path& p : all) {
            const std::string name = fileNameOf(p);
            if (!cardCanHoldName(name)) {
                message(_("The name cannot be stored on the SD disk: ") + p.string());
                return false;
            }
            std::error_code sizeError;
            if (fs::is_regular_file(p, sizeError) && fs::file_size(p, sizeError) > UINT32_MAX) {
                message(_("The file is too large for the SD disk: ") + p.string());
                return false;
            }
        }
    }
    return true;
}

bool SdFileManager::CopyFilesToDisk(const std::vector<fs::path>& paths, SdNode& selected,
                                    const ReplaceQuestion& ask) {
    if (!checkDropNames(paths))
        return false;
    SdNode& target = NodeIsFolder(selected) ? selected : *selected.parent();
    // Folders and files keep separate "yes to all" answers, so accepting every folder replacement
    // does not also accept every file replacement.
    std::optional<ReplaceAnswer> folderAnswer, fileAnswer;
    // The operator's word on replacing an entry: true to replace it, false to
    // skip the dropped item, nothing to end the drop. "Yes to all" is kept.
    auto replaceWanted = [&](ReplaceKind kind, const std::string& name,
                             std::optional<ReplaceAnswer>& kept) -> std::optional<bool> {
        // Only YesToAll stops the questions. A plain Yes is stored but the operator is still asked
        // for the next entry.
        if (kept == ReplaceAnswer::YesToAll)
            return true;
        const ReplaceAnswer a = ask(kind, name);
        if (a == ReplaceAnswer::Cancel)
            return std::nullopt;
        if (a == ReplaceAnswer::No)
            return false;
        kept = a;
        return true;
    };
    for (const fs::path& path : paths) {
        const std::string name = trimmedName(fileNameOf(path));
        const auto existing = LongfilenameExist(name, target.siblings());
        std::error_code ec;
        const bool folder = fs::is_directory(path, ec);
        // A file never replaces a folder (with all it holds) nor the other way round.
        if (existing && target.children_[*existing]->entry_->isFolder() != folder) {
            message(_("An entry of that name already exists on the SD disk: ") + name);
            return false;
        }
        if (existing) {
            const auto wanted =
                replaceWanted(folder ? ReplaceKind::Folder : ReplaceKind::File, name,
                              folder ? folderAnswer : fileAnswer);
            if (!wanted)
                return false;
            if (!*wanted)
                continue;
        }
        if (folder) {
            // A folder the operator let replace is merged into the one there.
            if (!CopyDirToDisk(path, target, existing.has_value()))
                return false;
            continue;
        }
        BoardCall call(ctx_.state);
        if (!ChNodeDir(target))
            return false;
        if (!replaceFile(target, existing ? target.children_[*existing].get() : nullptr, path,
                         fileNameOf(path)))
            return false;
    }
    return true;
}

// --- removing ---------------------------------------------------------------------------

bool SdFileManager::removeEntry(SdNode& node) {
    // A folder is emptied first: a card need not remove a folder with entries.
    if (node.entry_->isFolder() && !node.children_.empty()) {
        // Precondition: the board is inside the node's parent. A full folder is entered, emptied
        // from its last child backward, and then the board returns to the parent so the folder can
        // be removed by its 8.3 name.
        if (!ChNodeDir(node))
            return false;
        while (!node.children_.empty())
            if (!removeEntry(*node.children_.back()))
                return false;
        if (!ChangeToParentDir(node))
            return false;
    }
    const ShortString fn83 = ss(node.entry_->fn83);
    MVBoolean done = 0;
    if (!ctx_.card.MVRemove(&fn83, &done) || !done)
        return false;
    // The node is destroyed here, so callers must not use `node` after a successful return.
    TreeChange change(*this);
    node.parent_->removeChild(&node);
    return true;
}

bool SdFileManager::RemoveFile(SdNode& node) {
    if (node.isRoot())
        return false;
    BoardCall call(ctx_.state);
    // The name is copied first because the node no longer exists after a successful removal.
    const std::string name = node.text();
    if (ChangeToParentDir(node) && removeEntry(node))
        return true;
    message(_("The entry cannot be removed: ") + name);
    return false;
}

bool SdFileManager::DeleteSelectedFiles(const std::vector<SdNode*>& selection) {
    BoardCall call(ctx_.state);
    bool ok = true;
    // Stops at the first entry that cannot be removed. The tree is then read again from the card,
    // so the view shows what remains after a partial delete.
    for (SdNode* node : outermost(selection))
        if (!RemoveFile(*node)) {
            ok = false;
            break;
        }
    GetDiskDirStruct();
    return ok;
}

// --- drag out ---------------------------------------------------------------------------

std::vector<std::string> SdFileManager::AddSelectedFilesToSource(
    const std::vector<const SdNode*>& selection, const std::string& tempDir) const {
    // Only builds the paths that CopySelectedToTemp will create; nothing is copied here. tempDir
    // is joined by plain concatenation, so it must end in a separator. Empty folders and the root
    // are left out.
    std::vector<std::string> files;
    for (const SdNode* node : selection) {
        if (!node || node->isRoot())
            continue;
        const bool folder = node->entry_->isFolder();
        if (folder && node->children_.empty())
            continue;
        std::string path = tempDir;
        for (const std::string& name : folderPath(*node))
            path += name + "/";
        files.push_back(path + node->text());
    }
    return files;
}

bool SdFileManager::CopySelectedToTemp(const std::vector<const SdNode*>& selection,
                                       const std::string& tempDir) {
    BoardCall call(ctx_.state);
    // For each selected entry, its ancestors are recreated under tempDir, each name checked with
    // safePcName, and then the entry is copied there.
    for (const SdNode* node : outermost(selection)) {
        fs::path folder(tempDir);
        for (const std::string& name : folderPath(*node)) {
            if (!safePcName(name)) {
                message(_("The SD disk entry cannot be copied to the PC: ") + name);
                return false;
            }
            folder /= name;
        }
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) {
            message(_("The file cannot be written: ") + folder.string());
            return false;
        }
        if (!copyNodeToPc(*node, folder))
            return false;
    }
    return true;
}

// --- card programs ----------------------------------------------------------------------

bool SdFileManager::StartFromSD(const SdNode& node) {
    // The board starts a program by its 8.3 name, so the name must be valid 8.3.
    const std::string name = GetSelectedShortFilename(&node);
    if (!node.entry_ || node.entry_->isFolder() || !validShortName(name)) {
        message(_("The program name is not a valid 8.3 name: ") + name);
        return false;
    }
    BoardCall call(ctx_.state);
    // A program whose copy to the card was cut short (the board unplugged or
    // the program killed while saving) has no end mark: the board would run
    // its first part and stop wherever the copy ended.
    if (extension83(name) == ".SPV") {
        std::ostringstream bytes;
        // For a .SPV file the whole file is read back, and isWholeProgram decides from the bytes
        // whether it is complete. Files of other types are started without this check.
        if (!ReadFileFast(node, bytes))
            return false;
        if (!SdProgramWriter::isWholeProgram(bytes.view())) {
            message(_("The program on the SD disk is incomplete and cannot be started: ") + node.text());
            return false;
        }
    }
    const ShortString fn83 = ss(name);
    // The program is started from the folder that holds it, and the board fills the status record
    // of the BoardCall.
    if (!ChangeToParentDir(node) || !ctx_.card.MVStartFromSD(&fn83, call.info())) {
        message(_("The controller did not start the program ") + name);
        return false;
    }
    return true;
}

} // namespace sparvel
