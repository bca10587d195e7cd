#pragma once
// The ini files beside the program. Our own class because the settings files
// rely on semantics QSettings does not keep: names matched without regard to
// case, entries, comments and unknown keys left where they stand, values written
// exactly as the program formats them.
//
// The whole file is held in memory; every change is written back at once as a
// whole, to a temporary file renamed over the old one, so a crash or a full disk
// never leaves a half-written settings file. Text is UTF-8, lines end in LF
// (CR LF is accepted on reading).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sparvel {

class IniFile {
public:
    // Loads `path` if it exists; a missing file reads as empty and is created by
    // the first write.
    explicit IniFile(std::string path);

    const std::string& FileName() const { return path_; }
    // Re-reads the file from disk, dropping what is held in memory.
    void Reload();

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view fallback) const;
    int64_t ReadInteger(std::string_view section, std::string_view key, int64_t fallback) const;
    bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;
    double ReadFloat(std::string_view section, std::string_view key, double fallback) const;

    // Each write updates memory and then the file. A failed write throws
    // IniWriteError whose what() is "Unable to write to <file>".
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int64_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value);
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

    // The file as it would be written now.
    std::string Text() const;

private:
    struct Line {
        std::string text;    // the line as read, or as rebuilt after a write
        std::string section; // section this line belongs to ("" before the first)
        bool isSection = false;
        bool isEntry = false;
        std::string key;     // entry lines only
        std::string value;   // entry lines only, raw text after '='
    };
    void parse(std::string_view text);
    void flush();
    const Line* findEntry(std::string_view section, std::string_view key) const;

    std::string path_;
    std::vector<Line> lines_;
    int batchDepth_ = 0;
    bool dirty_ = false;
};

} // namespace sparvel
