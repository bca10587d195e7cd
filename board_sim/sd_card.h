#pragma once
// The board's SD card: a FAT-like file system kept in a folder of the host.
// Every card folder is a host folder and every card file a host file named
// after its long name; the 8.3 names, attributes and FAT dates the card keeps
// beside them live in a small index file in each folder, so files dropped into
// the folder from outside show up too (with an 8.3 name made for them).
//
// Entries are addressed by their 8.3 names, case-insensitively, relative to the
// card's current folder, as the board's requests address them. Times come from
// the board's clock (set by the program, then running with machine time).
// Not thread-safe; the board serialises every call.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "controller_library/MorvaneController.h"

namespace sparvel::board {

class CardImage;

// The per-folder file holding what the host's file system cannot keep.
inline constexpr const char* kCardIndexName = ".sparvel-card";
inline constexpr uint8_t kAttrFolder = 16;
inline constexpr uint8_t kAttrArchive = 32;
inline constexpr size_t kCardSectorSize = 512;
inline constexpr size_t kMaxLongName = 255;

// What the card reports as free: its capacity less what its files use, and
// never more than the host disk under it still takes, so a full host disk is
// a full card rather than one whose writes fail.
uint32_t cardFreeBytes(uint64_t capacityBytes, uint64_t usedBytes, uint64_t hostAvailableBytes);

struct CardOptions {
    // The host folder holding the card; empty: no card in the slot.
    std::filesystem::path folder;
    // Or an image file holding it (made at the first change when missing).
    std::filesystem::path image;
    uint32_t capacityBytes = 1u << 30;
    uint8_t fatType = FAT_32;
    // Entries per listing answer after the first.
    size_t listingBatch = 16;
    size_t maxOpenFiles = 8;
};

// Faults a test or the operator can make the card show.
struct CardFaults {
    // Sector (counted from the file's start) whose CRC is sent wrong on every read.
    std::optional<uint32_t> crcErrorSector;
    // Writes store only half their bytes and report failure.
    bool shortWrite = false;
    // The card's requests get no answer at all.
    bool noAnswer = false;
};

// One listed entry as the board reports it.
struct CardEntry {
    std::string name83; // "BASE.EXT", "BASE", "." or ".."
    std::string longName;
    uint8_t attr = 0;
    uint32_t size = 0;
    uint16_t createTime = 0, createDate = 0, writeTime = 0, writeDate = 0;
    bool isFolder() const { return (attr & kAttrFolder) != 0; }
};

// The board's clock: set to a calendar time, then running with machine time.
class BoardClock {
public:
    // False (clock unchanged) for a date or time that does not exist.
    bool set(const TControllerTimeDate& time, double nowMs);
    // FAT-packed date and time now (1 January 2000, 00:00 until set).
    uint16_t fatDate(double nowMs) const;
    uint16_t fatTime(double nowMs) const;

private:
    int64_t secondsAt(double nowMs) const;
    int64_t baseSeconds_ = 946684800; // 2000-01-01 00:00:00 as seconds of the Unix epoch
    double setAtMs_ = 0;
};

// The 8.3 field of a listing answer: base padded to 8, ".", extension padded
// to 3, zero byte (13 bytes); the dot entries are "." or ".." padded with spaces.
std::array<uint8_t, 13> encodeName83Field(const std::string& name83);
// Upper-cased valid 8.3 name ("BASE" or "BASE.EXT"), or nothing.
std::optional<std::string> normaliseName83(std::string_view name);
// A long name the card can store (1-255 characters, none of \ / : * ? " < > |
// nor control characters, not "." or "..").
bool validLongName(std::string_view name);

class SdCard {
public:
    explicit SdCard(CardOptions options = {});
    ~SdCard();
    SdCard(const SdCard&) = delete;
    SdCard& operator=(const SdCard&) = delete;

    bool present() const;
    // Why the card image could not be used (the slot then counts as empty).
    std::string imageError() const;
    uint32_t capacity() const { return options_.capacityBytes; }
    uint8_t fatType() const { return options_.fatType; }
    uint32_t freeBytes() const;

    CardFaults& faults() { return faults_; }
    BoardClock& clock() { return clock_; }

    // The current folder as a path of host names below the card's root.
    const std::vector<std::string>& currentFolder() const { return current_; }
    // "/" (root), "..", "." or names separated by "/", each an 8.3 or long name;
    // the current folder changes only when the whole path exists.
    bool changeFolder(std::string_view path);

    // Listing of the current folder: the dot entries first (below the root).
    std::vector<CardEntry> list();
    // Listing batches: the first answer carries one entry, the following ones
    // up to listingBatch; false when the listing has no more entries.
    std::vector<CardEntry> findFirst();
    std::vector<CardEntry> findNext(bool& more);

    bool makeFolder(const std::string& longName, std::string_view name83, double nowMs);
    // Removes a file, or a folder with everything in it.
    bool remove(std::string_view name);

    // A handle 0..maxOpenFiles-1, or nothing. F_WRITE creates the file or
    // empties the entry of the same 8.3 or long name.
    std::optional<uint8_t> open(const std::string& longName, std::string_view name83, uint8_t mode,
                                double nowMs);
    bool close(uint8_t handle, double nowMs);
    // Up to `count` bytes from the handle's position; nothing for a bad handle.
    std::optional<std::vector<uint8_t>> read(uint8_t handle, size_t count);
    // `sectors` sectors from the handle's position, the end of the file filled
    // with zeros; the position advances by the file bytes read.
    std::optional<std::vector<uint8_t>> readSectors(uint8_t handle, size_t sectors,
                                                    uint32_t& firstSector);
    bool write(uint8_t handle, std::span<const uint8_t> data);
    bool writable(uint8_t handle) const;

    // Where a file of the current folder, by 8.3 name, is kept on the host.
    std::optional<std::filesystem::path> hostFile(std::string_view name83);
    // The entries of the top-level folder with this long name (case ignored),
    // with each file's content size; empty when there is no such folder.
    std::vector<CardEntry> topLevelFolderEntries(std::string_view longName);

    // What a restart of the board does: files closed, back at the root.
    void restart();

private:
    struct Meta {
        std::string name83;
        uint8_t attr = 0;
        uint16_t createTime = 0, createDate = 0, writeTime = 0, writeDate = 0;
    };
    using Index = std::map<std::string, Meta>; // by host name
    struct OpenFile {
        std::vector<std::string> folder;
        std::string hostName;
        uint8_t mode = 0;
        uint64_t position = 0;
    };

    std::filesystem::path hostPath(const std::vector<std::string>& folder) const;
    Index loadIndex(const std::vector<std::string>& folder) const;
    // False when the index could not be written (the old one stays).
    bool saveIndex(const std::vector<std::string>& folder, const Index& index) const;
    // Entries of a folder, giving 8.3 names to those that have none yet.
    std::vector<CardEntry> entries(const std::vector<std::string>& folder);
    std::optional<CardEntry> find(const std::vector<std::string>& folder, std::string_view name);
    uint64_t usedBytes() const;
    bool handleOpenBelow(const std::filesystem::path& path) const;
    OpenFile* handle(uint8_t h);
    // Writes a card kept in an image back into it.
    void persist();

    CardOptions options_;
    std::unique_ptr<CardImage> image_;
    CardFaults faults_;
    BoardClock clock_;
    std::vector<std::string> current_;
    std::vector<CardEntry> listing_;
    size_t listingNext_ = 0;
    std::vector<std::optional<OpenFile>> files_;
};

} // namespace sparvel::board
