#pragma once
// The ini files beside the program. Our own class because the settings files
// rely on semantics QSettings does not keep: names matched without regard to
// case, entries, comments and unknown keys left where they stand, values written
// exactly as the program formats them.
//
// The whole file is held in memory; every change is written back at once as a
// whole, to a temporary file renamed over the old one, so a crash or a full disk
// never leaves a half-written settings file.
//
// Text: bytes are kept as they are; files the program creates are UTF-8 without
// a byte-order mark, lines ending in LF. A file read with CR LF line ends (or a
// UTF-8 mark) is written back the same way, so a file edited on Windows changes
// only where a value changed. A UTF-16 file with its byte-order mark (a
// Windows editor's "Unicode") is read as text and written back as UTF-16.
// Names are compared with ASCII case folding.
//
// One object may be read from several threads while another writes it (the
// interpreter reads the macro files while the configuration window saves them):
// an internal mutex guards the lines held in memory.

#include "platform/text_file.h"
#include "platform/utf16_text.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sparvel {

// A settings file that could not be written; what() is "Unable to write to <file>".
class IniWriteError : public std::runtime_error {
public:
    explicit IniWriteError(const std::string& fileName);
};

class IniFile {
public:
    // A settings file is a few kilobytes; one beyond this is not a settings
    // file and is refused unread, as one holding a NUL byte is.
    inline static constexpr uint64_t kLargestFile = uint64_t{8} << 20;

    // Loads `path` if it exists; a missing file reads as empty and is created by
    // the first write, and every write leaves it readable by `readers`. A file
    // larger than `largestFile` is refused.
    explicit IniFile(std::string path, uint64_t largestFile = kLargestFile,
                     FileReaders readers = FileReaders::Kept);

    const std::string& FileName() const { return path_; }
    // Why the file, which is there, was not read (a pipe, a device, a file
    // that may not be read, one too large for a settings file or holding a
    // NUL byte, broken UTF-16), naming it, in the language of the moment it is
    // asked; empty when it was read or is missing. Such a file reads as empty
    // and is never written over.
    std::string ReadRefusal() const;
    // The file is there and was not read (ReadRefusal says why).
    bool Unread() const;
    // What refused it (no bytes); outcome Read when it was read or is missing.
    RegularFileRead ReadFailure() const;
    // Re-reads the file from disk, dropping what is held in memory.
    void Reload();

    // Values are read without the blanks around them and without one pair of
    // surrounding single or double quotes, at most 2047 bytes (cut at a character
    // boundary). Integers may be written "0x..." in hexadecimal; Booleans are
    // integers, any non-zero value true. Missing keys and text that does not
    // convert give the fallback.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view fallback) const;
    int64_t ReadInteger(std::string_view section, std::string_view key, int64_t fallback) const;
    bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;
    double ReadFloat(std::string_view section, std::string_view key, double fallback) const;

    // Each write updates memory and then the file. A failed write throws
    // IniWriteError whose what() is "Unable to write to <file>"; memory then
    // keeps what the file holds.
    // Line breaks inside a value would split it into lines of their own (and
    // could forge other entries): they are written as blanks.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int64_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value);
    // General format, 15 significant digits, point as decimal separator ("1E-5").
    void WriteFloat(std::string_view section, std::string_view key, double value);

    // Several writes in a row, one file write at the end (RAII).
    class Batch;

    // Sections in file order; a section counts only while it has a key.
    std::vector<std::string> ReadSections() const;
    // Keys of one section in file order.
    std::vector<std::string> ReadSection(std::string_view section) const;
    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    void EraseSection(std::string_view section);
    void DeleteKey(std::string_view section, std::string_view key);

    // The file as it would be written now, in UTF-8 whatever its form on disk.
    std::string Text() const;

private:
    struct Line {
        std::string text;    // the line as read, or as rebuilt after a write
        std::string section; // section this line belongs to ("" before the first)
        bool isSection = false;
        bool isEntry = false;
        std::string key;    // entry lines only, without the blanks around it
        std::string value;  // entry lines only, raw text after '='
        size_t valueAt = 0; // entry lines only: where the value starts in `text`
    };
    static constexpr size_t kNoLine = static_cast<size_t>(-1);

    void parse(std::string_view text);
    // Writes the file unless a batch is open; throws IniWriteError.
    void flush();
    void writeFile(const std::string& text) const;
    // Applies `change` to the lines and writes the file; on failure the lines
    // go back to what they were.
    template <class Change> void modify(Change&& change);
    const Line* findEntry(std::string_view section, std::string_view key) const;
    size_t findEntryIndex(std::string_view section, std::string_view key) const;
    void setValue(std::string_view section, std::string_view key, std::string_view value);
    std::string textLocked() const;

    std::string path_;
    uint64_t largestFile_;
    FileReaders readers_ = FileReaders::Kept;
    std::vector<Line> lines_;
    int batchDepth_ = 0;
    bool dirty_ = false;
    bool crlf_ = false;       // the file read used CR LF line ends
    bool bom_ = false;        // the file read began with a UTF-8 mark
    Utf16Order utf16_ = Utf16Order::None; // the file read was UTF-16 in this order
    bool unreadable_ = false; // the file exists but could not be read: never overwrite it
    RegularFileRead refused_; // why (no bytes)
    // Guards lines_, dirty_, batchDepth_ and the file itself; held by pointer so
    // an IniFile stays movable.
    std::unique_ptr<std::recursive_mutex> mutex_ = std::make_unique<std::recursive_mutex>();

    friend class Batch;
};

class IniFile::Batch {
public:
    explicit Batch(IniFile& file);
    // Writes the file if the batch is the outermost one and something changed.
    // Throws IniWriteError, except while an exception is already unwinding (the
    // writes made so far are still saved then, as far as the disk allows).
    ~Batch() noexcept(false);
    // Writes now and ends the batch; the destructor then does nothing.
    void commit();

    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

private:
    IniFile& file_;
    bool open_ = true;
    int uncaught_;
};

} // namespace sparvel
