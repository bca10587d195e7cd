#include "interpreter/program_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <sys/stat.h>

namespace sparvel::interp {

namespace {

// Offsets are 32 bits: a line index of half the size of 64-bit ones.
constexpr size_t kLargestText = std::numeric_limits<uint32_t>::max();

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

ProgramText::ProgramText(std::string text) : text_(std::move(text)), length_(text_.size()) {
    index();
}

ProgramText ProgramText::borrowing(std::string_view text) {
    ProgramText program;
    program.borrowed_ = text.data();
    program.length_ = text.size();
    program.index();
    return program;
}

ProgramText::ProgramText(const std::vector<std::string>& lines) {
    size_t bytes = 0;
    for (const auto& line : lines)
        bytes += line.size() + 1;
    text_.reserve(bytes);
    for (const auto& line : lines) {
        text_ += line;
        text_ += '\n';
    }
    length_ = text_.size();
    index();
}

void ProgramText::index() {
    starts_.clear();
    // The offsets, one past a last line without its end included, must fit.
    if (length_ == 0 || length_ >= kLargestText) {
        starts_.shrink_to_fit();
        return;
    }
    const char* const begin = data();
    const char* const end = begin + length_;
    const bool openLastLine = end[-1] != '\n';
    // Counted first, so that the index is allocated once at its final size;
    // the library's search for a byte is many times quicker than a loop.
    size_t lines = openLastLine ? 1 : 0;
    for (const char* at = begin;
         (at = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at))));
         ++at)
        ++lines;
    starts_.reserve(lines + 1);
    starts_.push_back(0);
    const char* at = begin;
    while (const void* found = std::memchr(at, '\n', static_cast<size_t>(end - at))) {
        at = static_cast<const char*>(found) + 1;
        starts_.push_back(static_cast<uint32_t>(at - begin));
    }
    // The last line ends where its "\n" would be, without one being written.
    if (openLastLine)
        starts_.push_back(static_cast<uint32_t>(length_ + 1));
}

bool ProgramText::fromFile(const std::string& path, ProgramText& program, std::string& error) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (fstat(fileno(file.get()), &info) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        error = std::strerror(EISDIR);
        return false;
    }
    // The size is only a hint (a pipe has none, a file may grow): the buffer is
    // made that large once and grows only for what comes beyond it.
    std::string text;
    text.resize(S_ISREG(info.st_mode) ? static_cast<size_t>(info.st_size) + 1 : 65536);
    size_t filled = 0;
    for (;;) {
        if (filled == text.size()) {
            if (text.size() > kLargestText) {
                error = std::strerror(EFBIG);
                return false;
            }
            text.resize(text.size() * 2);
        }
        const size_t got = std::fread(text.data() + filled, 1, text.size() - filled, file.get());
        filled += got;
        if (got == 0)
            break;
    }
    if (std::ferror(file.get())) {
        error = std::strerror(errno ? errno : EIO);
        return false;
    }
    // One byte over for where the "\n" of a last line without one would be.
    if (filled >= kLargestText) {
        error = std::strerror(EFBIG);
        return false;
    }
    text.resize(filled);
    if (text.capacity() > filled + 1)
        text.shrink_to_fit();
    program = ProgramText(std::move(text));
    return true;
}

} // namespace sparvel::interp
