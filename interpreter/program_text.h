#pragma once
// ProgramText: the lines of an NC program held as the file's own bytes in one
// buffer, with the offset where each line starts. A million-line program costs
// its size plus four bytes a line, instead of a heap string per line.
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

    size_t size() const { return starts_.empty() ? 0 : starts_.size() - 1; }
    bool empty() const { return size() == 0; }
    std::string_view operator[](size_t row) const {
        const size_t begin = starts_[row];
        size_t end = starts_[row + 1] - 1; // the "\n"
        const char* const bytes = data();
        if (end > begin && bytes[end - 1] == '\r')
            --end;
        return {bytes + begin, end - begin};
    }
    // The whole text read, whether own or borrowed.
    std::string_view text() const { return {data(), length_}; }
    // Bytes held: the own text, if any, and the line index.
    size_t memoryBytes() const { return text_.capacity() + starts_.capacity() * sizeof(uint32_t); }

private:
    void index();
    // Looked up on each read rather than kept as a pointer, so that copies
    // and moves of an own text need nothing of their own.
    const char* data() const { return borrowed_ != nullptr ? borrowed_ : text_.data(); }

    std::string text_;                 // own text; empty when borrowed
    const char* borrowed_ = nullptr;   // the borrowed text's first byte
    size_t length_ = 0;                // bytes of the text read
    // Start of each line, then one past the last line's "\n" (where a last
    // line without one would have it).
    std::vector<uint32_t> starts_;
};

} // namespace sparvel::interp
