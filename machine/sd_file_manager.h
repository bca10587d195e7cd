#pragma once
// The board's SD card as a tree, and the moves of files between the PC and the
// card: the whole tree read from the card, copies of PC files and folders onto
// it (with replace confirmations), copies of card files into PC files or the
// temp folder, removals, new folders, and the runnable-program test.
//
// The tree mirrors the card as of the last GetDiskDirStruct plus the entries
// this object added or removed since. The board's current folder is whatever
// the last operation left; every public operation sets it itself.
//
// Locking: each public operation takes coCCom (through a BoardCall) only
// around its own talk with the board, and never while it asks the operator a
// question; callers may hold it too, except around a call that asks. Messages
// for the operator are collected, never shown from here: the caller shows
// them (takeMessages) once it has released the lock.
//
// Main thread only.

#include "machine/event_log.h"
#include "machine/machine_state.h"
#include "machine/sd_card_port.h"
#include "machine/short_name.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sparvel {

inline constexpr uint8_t kSdAttrFolder = 16;
inline constexpr size_t kSdSectorSize = 512;
inline constexpr size_t kSdChunkSectors = 32;
inline constexpr size_t kSdChunkBytes = kSdSectorSize * kSdChunkSectors;

// Picture numbers of the tree's nodes in the main window's image list.
inline constexpr int kSdImageRoot = 3;
inline constexpr int kSdImageRootFailed = 9;
inline constexpr int kSdImageFolder = 1;
inline constexpr int kSdImageFile = 4;
inline constexpr int kSdImageRom = 7;
inline constexpr int kSdImageProgram = 8;

// One card entry, copied out of the library's listing table.
struct SdEntry {
    std::string fn83; // 8.3 name
    std::string lfn;  // long name, may be empty
    uint8_t attr = 0;
    uint32_t fsize = 0;
    uint16_t fcrtTime = 0, fcrtDate = 0, fWrtTime = 0, fWrtDate = 0, fLstAccDate = 0;

    bool isFolder() const { return (attr & kSdAttrFolder) != 0; }
};

// A node of the tree: the root has no entry.
class SdNode {
public:
    SdNode() = default;
    SdNode(const SdNode&) = delete;
    SdNode& operator=(const SdNode&) = delete;

    const std::optional<SdEntry>& entry() const { return entry_; }
    SdNode* parent() const { return parent_; }
    const std::vector<std::unique_ptr<SdNode>>& children() const { return children_; }
    bool isRoot() const { return parent_ == nullptr; }
    // The long name, or the 8.3 name without one, in UTF-8: a name that is
    // not UTF-8 on the card is read as Windows-1252. For showing and for
    // files on the PC; the card knows the entry by the bytes in entry().
    std::string text() const;
    // The picture for an entry node (the root's is the manager's).
    int imageIndex() const;
    // 0 for the root, 1 for its children, ...
    int level() const;
    // Position among the parent's children.
    int row() const;
    // The children's names, for making a unique 8.3 name among them.
    std::vector<SdSibling> siblings() const;

private:
    friend class SdFileManager;
    SdNode* addChild(SdEntry entry);
    void removeChild(const SdNode* child);

    std::optional<SdEntry> entry_;
    SdNode* parent_ = nullptr;
    std::vector<std::unique_ptr<SdNode>> children_;
};

// The operator's answer to a replace confirmation.
enum class ReplaceAnswer { Yes = 6, YesToAll = 10, No = 7, Cancel = 2 };
enum class ReplaceKind { Folder, File };
// Asks whether the entry `name` that already exists may be replaced.
using ReplaceQuestion = std::function<ReplaceAnswer(ReplaceKind kind, const std::string& name)>;

// Sees every transfer: a progress bar and the freeze watch.
class SdTransferObserver {
public:
    virtual ~SdTransferObserver() = default;
    virtual void transferStarted(uint64_t totalBytes) = 0;
    virtual void transferAdvanced(uint64_t bytes) = 0;
    virtual void transferEnded() = 0;
    // The program is alive (the crash reporter's freeze watch).
    virtual void alive() {}
};

// A message for the operator, translated; an empty caption is the program's own.
struct SdMessage {
    std::string text;
    std::string caption;
};

// The PC clock as the board's clock record.
TControllerTimeDate GetTimedate();
uint16_t fatDate(const TControllerTimeDate& t);
uint16_t fatTime(const TControllerTimeDate& t);

// "Size: 999 byte", "Size: 1.50 KB", "Size: 0.95 MB" (translated label).
std::string ShowFileSize(uint64_t size);

// A long name the card can hold: 1 to 255 bytes after trimming, no control
// character and none of \ / < > | : * ? "
bool cardCanHoldName(std::string_view name);

// A file that replaces one on the card is written whole under its name plus
// this first, and only then does the old one go, up to this size; a larger
// one is not written twice (the old file goes first).
inline constexpr char kReplacementSuffix[] = ".new";
inline constexpr uintmax_t kWholeBeforeReplaceBytes = 1024 * 1024;
// A card name that can be used as one PC file or folder name without leaving
// the folder it is put in: not empty, not "." or "..", no slash, backslash or
// control character.
bool safePcName(std::string_view name);
// A well-formed upper-case 8.3 name: 1-8 characters, optionally "." and 1-3.
bool validShortName(std::string_view name);

struct SdFileManagerContext {
    MachineState& state;
    SdCardPort& card;
    EventLog& log;
    // The PC clock for the board's clock and new entries' dates.
    std::function<TControllerTimeDate()> now = GetTimedate;
    // Lets the main thread handle pending window messages (after clearing the tree).
    std::function<void()> processMessages;
};

class SdFileManager {
public:
    explicit SdFileManager(SdFileManagerContext context);
    SdFileManager(const SdFileManager&) = delete;
    SdFileManager& operator=(const SdFileManager&) = delete;

    const SdNode& root() const { return root_; }
    SdNode& root() { return root_; }
    int rootImageIndex() const { return rootImage_; }
    // Told before and after the tree changes, so that a view can follow.
    std::function<void()> onTreeAboutToChange, onTreeChanged;

    SdCardPort& card() { return ctx_.card; }

    void setObserver(SdTransferObserver* observer) { observer_ = observer; }
    SdTransferObserver* observer() const { return observer_; }

    // Messages for the operator since the last take, in order.
    std::vector<SdMessage> takeMessages();

    // --- the tree ------------------------------------------------------------------
    // Rebuilds the whole tree from the card; true on success.
    bool GetDiskDirStruct();
    // Sets the board's clock, then asks for the card; true when it is ready.
    bool GetDriveInfo();
    void ClearDiskView();
    // The child folder of `node` whose long name equals `name` ignoring ASCII case.
    SdNode* GetFolderNode(std::string_view name, const SdNode& node);
    static bool NodeIsFolder(const SdNode& node);
    // The 8.3 name of the node, empty for the root.
    static std::string GetSelectedShortFilename(const SdNode* node);
    // A program file the board can run: *.SPV in WORK of the top-level SPARVEL.
    static bool IsRunFileSD(const SdNode* node);

    // --- board folder ------------------------------------------------------------------
    // Makes the board's current folder the one that holds `node`.
    bool ChangeToParentDir(const SdNode& node);
    // The same, then one step into `node` when it has an entry.
    bool ChNodeDir(const SdNode& node);

    // --- card to PC ------------------------------------------------------------------
    // Copies a card file into `out`. False (with a message) on a time-out or a
    // CRC error; what was read before is in `out` then.
    bool ReadFileFast(const SdNode& node, std::ostream& out);
    // Copies a card file into the PC file `path`, replacing it only when the
    // whole file came: a failed copy leaves an existing PC file as it was.
    bool ReadFileToPcFile(const SdNode& node, const std::filesystem::path& path);

    // --- PC to card ------------------------------------------------------------------
    // Copies `in` (from its start) into the card folder `folder`, which must be
    // the board's current folder, as `longName` / `shortName`, and adds its node.
    // A failed copy leaves no partial file on the card.
    bool WriteFileFastFromStream(SdNode& folder, std::istream& in, const std::string& longName,
                                 const std::string& shortName);
    bool WriteFileFast(SdNode& folder, const std::filesystem::path& pcFile,
                       const std::string& longName, const std::string& shortName);
    // Creates a card folder under `parent` and its node; null when it failed.
    SdNode* CreateDirSD(std::string name, SdNode& parent);
    // A folder typed by the operator under `selected`, checked first.
    SdNode* AddNewFolder(std::string name, SdNode& selected);
    // Copies one PC file into a card folder, replacing an entry of the same name.
    bool CopyFileToDisk(const std::filesystem::path& path, SdNode& folder);
    // Copies a PC folder tree into `parent`; `overwrite` merges into an
    // existing folder of that name, replacing its files.
    bool CopyDirToDisk(const std::filesystem::path& path, SdNode& parent, bool overwrite);
    // The dropped files and folders into the selected folder (or the selected
    // file's folder), with replace confirmations. Every name is checked before
    // anything is written.
    bool CopyFilesToDisk(const std::vector<std::filesystem::path>& paths, SdNode& selected,
                         const ReplaceQuestion& ask);

    // --- removing ------------------------------------------------------------------
    // Removes the entry of `node` (a folder with everything in it). Invalidates `node`.
    bool RemoveFile(SdNode& node);
    // Removes the selected entries in order, stopping at the first failure,
    // then rereads the tree.
    bool DeleteSelectedFiles(const std::vector<SdNode*>& selection);

    // --- drag out ------------------------------------------------------------------
    // The temp-folder paths the selected entries are copied to: a file's, and
    // a folder's that has children. `tempDir` ends with a separator.
    std::vector<std::string> AddSelectedFilesToSource(const std::vector<const SdNode*>& selection,
                                                      const std::string& tempDir) const;
    // Copies the selected entries (folders with all they hold) into `tempDir`.
    bool CopySelectedToTemp(const std::vector<const SdNode*>& selection,
                            const std::string& tempDir);

    // --- card programs ------------------------------------------------------------------
    // Starts the card program of `node` on the board; false with a message
    // when its name is not a valid 8.3 name or the board refused it.
    bool StartFromSD(const SdNode& node);

private:
    class TreeChange;
    bool GetDirectory(SdNode& node, const std::string& name);
    void GetRecursiveDir(SdNode& first);
    void takeEntries(SdNode& node, const TDirEntry* table, size_t count);
    bool changeDir(std::string_view name);
    bool removeEntry(SdNode& node);
    // Writes the PC file into `folder`, the board's current folder, as
    // `longName`, replacing `existing` (the entry of that name, or null).
    bool replaceFile(SdNode& folder, SdNode* existing, const std::filesystem::path& pcFile,
                     std::string longName);
    bool writeChunks(std::istream& in, uint64_t size, uint8_t handle);
    bool copyNodeToPc(const SdNode& node, const std::filesystem::path& folder);
    SdEntry newEntry(const std::string& longName, const std::string& shortName, uint8_t attr,
                     uint32_t size) const;
    void message(std::string text, std::string caption = {}) {
        messages_.push_back({std::move(text), std::move(caption)});
    }
    bool checkDropNames(const std::vector<std::filesystem::path>& paths);

    SdFileManagerContext ctx_;
    SdNode root_;
    int rootImage_ = kSdImageRoot;
    SdTransferObserver* observer_ = nullptr;
    std::vector<SdMessage> messages_;
};

} // namespace sparvel
