#pragma once
// ProgramText: the lines of an NC program held as the file's own bytes in one
// buffer, with the offset where every 64th line starts. A million-line program
// costs its size and a few bytes more, instead of a heap string per line; a
// line is found from the mark before it, and a reader going line by line (as
// the interpreter does) goes on from where the last line ended.
//
// Lines end at "\n"; a "\r" before it is not part of the line, and a last line
// without "\n" still counts. An empty text has no lines, and a text of only
// "\n" has one empty line, as reading the file line by line would give.
//
// A program may also read a text someone else keeps (the editor's document):
// then only the index is its own, and nothing of the text is ever written.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sparvel::interp {

class ProgramText {
public:
    ProgramText() = default;
    explicit ProgramText(std::string text);
    // Reads `text` where it lies. Whoever keeps it keeps it alive and
    // unchanged while this program, or a copy of it, is read.
    static ProgramText borrowing(std::string_view text);
    // One entry per line; an entry holding "\n" would become more lines.
    ProgramText(const std::vector<std::string>& lines); // NOLINT: lists convert freely
    ProgramText(std::initializer_list<std::string> lines)
        : ProgramText(std::vector<std::string>(lines)) {}

    // Reads a whole file. False, with `error` set to the system's reason and
    // nothing read, when it cannot be opened or read (a folder, for one) or
    // is too large to index (4 GiB and more).
    static bool fromFile(const std::string& path, ProgramText& program, std::string& error);

    size_t size() const { return lines_; }
    bool empty() const { return lines_ == 0; }
    // Any thread may read, each keeping where it last was.
    std::string_view operator[](size_t row) const;
    // Tells the calling thread's reader that line `row` starts at `begin` in
    // text(), as found by another reader of this text: the line is then read
    // at once rather than looked for from the mark before it.
    void placeAt(size_t row, size_t begin) const;
    // The whole text read, whether own or borrowed.
    std::string_view text() const { return {bytes_, length_}; }
    // Bytes held: the own text, if any, and the line index.
    size_t memoryBytes() const { return textHeld_ + indexHeld_; }

private:
    static constexpr size_t kMarkEvery = 64;
    void index();
    // Where the "\n" ending the line that starts at `from` is; the text's
    // length for a last line without one.
    size_t lineEnd(size_t from) const;

    // The text and the index are never changed once made: copies share them.
    std::shared_ptr<const char> own_; // the own text; nullptr when borrowed
    const char* bytes_ = nullptr;     // the text's first byte, own or borrowed
    size_t length_ = 0;               // bytes of the text read
    size_t textHeld_ = 0;             // bytes holding the own text
    // Start of line 64 k at entry k.
    std::shared_ptr<const uint32_t> marks_;
    size_t lines_ = 0;
    size_t indexHeld_ = 0;
    // Tells this index from every other made in the process, copies aside,
    // for a reader's place kept from the last line read.
    uint64_t serial_ = 0;
};

} // namespace sparvel::interp
