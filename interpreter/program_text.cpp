#include "interpreter/program_text.h"

#include "platform/file_bytes.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sparvel::interp {

namespace {

// The marks are 32-bit offsets.
constexpr size_t kLargestText = std::numeric_limits<uint32_t>::max();

// Where a reader last was: the program (by its index's serial) and the line
// after the one it read, with that line's start.
struct Place {
    uint64_t serial = 0;
    size_t row = 0;
    size_t begin = 0;
};
thread_local Place lastPlace;
std::atomic<uint64_t> nextSerial{1};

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
    marks_.reset();
    lines_ = 0;
    indexHeld_ = 0;
    serial_ = nextSerial.fetch_add(1, std::memory_order_relaxed);
    // The offsets, one past a last line without its end included, must fit.
    if (length_ == 0 || length_ >= kLargestText)
        return;
    auto marks = std::make_shared<std::vector<uint32_t>>();
    marks->reserve(length_ / 32 / kMarkEvery + 1);
    marks->push_back(0);
    size_t ends = 0;
    size_t at = 0;
#if defined(__SSE2__)
    // One pass that counts the line ends of 64 bytes at once and looks at
    // them one by one only where the count passes a mark: a call of the
    // library's search per line cost more than the whole text's reading.
    const auto ends16 = [&](size_t from) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes_ + from));
        return static_cast<uint64_t>(
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')))));
    };
    for (; at + 64 <= length_; at += 64) {
        uint64_t found = ends16(at) | ends16(at + 16) << 16 | ends16(at + 32) << 32 |
                         ends16(at + 48) << 48;
        const auto count = static_cast<size_t>(__builtin_popcountll(found));
        if (ends % kMarkEvery + count < kMarkEvery) {
            ends += count;
            continue;
        }
        for (; found != 0; found &= found - 1)
            if (++ends % kMarkEvery == 0)
                marks->push_back(static_cast<uint32_t>(at + __builtin_ctzll(found) + 1));
    }
#endif
    for (; at < length_; ++at)
        if (bytes_[at] == '\n' && ++ends % kMarkEvery == 0)
            marks->push_back(static_cast<uint32_t>(at + 1));
    lines_ = ends + (bytes_[length_ - 1] != '\n' ? 1 : 0);
    marks->shrink_to_fit();
    indexHeld_ = marks->capacity() * sizeof(uint32_t);
    const uint32_t* const first = marks->data();
    marks_ = std::shared_ptr<const uint32_t>(std::move(marks), first);
}

size_t ProgramText::lineEnd(size_t from) const {
    const void* const end = std::memchr(bytes_ + from, '\n', length_ - from);
    return end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - bytes_) : length_;
}

std::string_view ProgramText::operator[](size_t row) const {
    Place& place = lastPlace;
    size_t begin;
    if (place.serial == serial_ && place.row == row) {
        begin = place.begin;
    } else {
        begin = marks_.get()[row / kMarkEvery];
        for (size_t k = row % kMarkEvery; k > 0; --k)
            begin = lineEnd(begin) + 1;
    }
    size_t end = lineEnd(begin);
    place = {serial_, row + 1, end + 1};
    if (end > begin && bytes_[end - 1] == '\r')
        --end;
    return {bytes_ + begin, end - begin};
}

void ProgramText::placeAt(size_t row, size_t begin) const {
    lastPlace = {serial_, row, begin};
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
