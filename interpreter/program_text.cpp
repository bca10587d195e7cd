#include "interpreter/program_text.h"

#include "platform/file_bytes.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>

namespace sparvel::interp {

namespace {

// Offsets are 32 bits: a line index of half the size of 64-bit ones.
constexpr size_t kLargestText = std::numeric_limits<uint32_t>::max();

// The line ends of a text are looked for eight bytes at a time: a program's
// lines are a few dozen bytes, too short for a search per line to pay off.
constexpr uint64_t kLowBits = 0x7f7f7f7f7f7f7f7full;
constexpr uint64_t kEveryByte = 0x0101010101010101ull;

// The top bit of each byte of `word` that is a "\n", and no other bit. Exact
// for every byte, as no carry crosses from one byte into the next.
inline uint64_t lineEnds(uint64_t word) {
    const uint64_t x = word ^ (kEveryByte * '\n');
    return ~(((x & kLowBits) + kLowBits) | x) & ~kLowBits;
}

inline uint64_t wordAt(const char* at) {
    uint64_t word;
    std::memcpy(&word, at, sizeof word);
    // The first byte in memory is the lowest, whatever the machine's order.
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap64(word);
    return word;
}

size_t countLineEnds(const char* begin, size_t length) {
    size_t count = 0;
    size_t i = 0;
    for (; i + 8 <= length; i += 8)
        count += (lineEnds(wordAt(begin + i)) >> 7) * kEveryByte >> 56;
    for (; i < length; ++i)
        count += begin[i] == '\n';
    return count;
}

// Writes the offset after every "\n" of the text to `starts`.
uint32_t* putLineStarts(const char* begin, size_t length, uint32_t* starts) {
    size_t i = 0;
    for (; i + 8 <= length; i += 8)
        for (uint64_t ends = lineEnds(wordAt(begin + i)); ends != 0; ends &= ends - 1)
            *starts++ = static_cast<uint32_t>(i + (static_cast<size_t>(std::countr_zero(ends)) >> 3) + 1);
    for (; i < length; ++i)
        if (begin[i] == '\n')
            *starts++ = static_cast<uint32_t>(i + 1);
    return starts;
}

} // namespace

ProgramText::ProgramText(std::string text) {
    auto held = std::make_shared<std::string>(std::move(text));
    bytes_ = held->data();
    length_ = held->size();
    textHeld_ = held->capacity();
    own_ = std::shared_ptr<const char>(std::move(held), bytes_);
    index();
}

ProgramText ProgramText::borrowing(std::string_view text) {
    ProgramText program;
    program.bytes_ = text.data();
    program.length_ = text.size();
    program.index();
    return program;
}

ProgramText::ProgramText(const std::vector<std::string>& lines) {
    size_t bytes = 0;
    for (const auto& line : lines)
        bytes += line.size() + 1;
    std::string text;
    text.reserve(bytes);
    for (const auto& line : lines) {
        text += line;
        text += '\n';
    }
    *this = ProgramText(std::move(text));
}

void ProgramText::index() {
    starts_.reset();
    lines_ = 0;
    indexHeld_ = 0;
    // The offsets, one past a last line without its end included, must fit.
    if (length_ == 0 || length_ >= kLargestText)
        return;
    const bool openLastLine = bytes_[length_ - 1] != '\n';
    // Counted first, so that the index is made once at its final size.
    lines_ = countLineEnds(bytes_, length_) + (openLastLine ? 1 : 0);
    std::shared_ptr<char> room = sharedRoom((lines_ + 1) * sizeof(uint32_t), indexHeld_);
    auto* const starts = reinterpret_cast<uint32_t*>(room.get());
    starts[0] = 0;
    uint32_t* const end = putLineStarts(bytes_, length_, starts + 1);
    // The last line ends where its "\n" would be, without one being written.
    if (openLastLine)
        *end = static_cast<uint32_t>(length_ + 1);
    starts_ = std::shared_ptr<const uint32_t>(std::move(room), starts);
}

bool ProgramText::fromFile(const std::string& path, ProgramText& program, std::string& error) {
    FileBytes file;
    // One byte under the largest, for where the "\n" of a last line without
    // one would be.
    if (const int failed = readFileBytes(path, kLargestText - 1, file); failed != 0) {
        error = std::strerror(failed);
        return false;
    }
    ProgramText read;
    read.own_ = std::move(file.data);
    read.bytes_ = read.own_.get();
    read.length_ = file.size;
    read.textHeld_ = file.held;
    read.index();
    program = std::move(read);
    return true;
}

} // namespace sparvel::interp
