#include "platform/file_bytes.h"

#include "platform/file_descriptor.h"
#include "platform/large_blocks.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sparvel {

std::shared_ptr<char> sharedRoom(size_t bytes, size_t& held) {
    // As the toolpath's chunks do: a large page counts whole once touched.
    if (bytes > kLargePageBytes / 4 * 3) {
        char* const block = static_cast<char*>(allocateLargeBlock(bytes));
        held = (bytes + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes;
        return {block, [bytes](char* b) { freeLargeBlock(b, bytes); }};
    }
    held = std::max<size_t>(bytes, 1);
    std::shared_ptr<char[]> heap = std::make_unique_for_overwrite<char[]>(held);
    char* const first = heap.get();
    return {std::move(heap), first};
}

int readFileBytes(const std::string& path, size_t largest, FileBytes& out) {
    // Not blocking in the open itself: a named pipe would wait there for a
    // writer that may never come.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0)
        return errno;
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return errno;
    if (S_ISDIR(info.st_mode))
        return EISDIR;
    if (!S_ISREG(info.st_mode)) {
        // A pipe with a writer is read to its end as it comes.
        const int flags = ::fcntl(file.get(), F_GETFL);
        if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
            return errno;
    }
    const bool sized = S_ISREG(info.st_mode) && info.st_size >= 0;
    if (sized && static_cast<unsigned long long>(info.st_size) > largest)
        return EFBIG;
    try {
        size_t room = sized ? static_cast<size_t>(info.st_size) : 65536;
        size_t held = 0;
        std::shared_ptr<char> bytes = sharedRoom(room, held);
        size_t filled = 0;
        auto readInto = [&](char* into, size_t length) { return readSome(file.get(), into, length); };
        for (;;) {
            if (filled == room) {
                // A file read as large as it said ends here, which one byte
                // more tells without a larger room.
                char beyond = 0;
                const ssize_t more = readInto(&beyond, 1);
                if (more < 0)
                    return errno;
                if (more == 0)
                    break;
                if (filled >= largest)
                    return EFBIG;
                const size_t larger = std::min(std::max<size_t>(room * 2, 65536), largest);
                size_t largerHeld = 0;
                std::shared_ptr<char> moved = sharedRoom(larger, largerHeld);
                std::memcpy(moved.get(), bytes.get(), filled);
                moved.get()[filled++] = beyond;
                bytes = std::move(moved);
                room = larger;
                held = largerHeld;
                continue;
            }
            const ssize_t got = readInto(bytes.get() + filled, room - filled);
            if (got < 0)
                return errno;
            if (got == 0)
                break;
            filled += static_cast<size_t>(got);
        }
        if (filled > largest)
            return EFBIG;
        out.data = filled == 0 ? nullptr : std::move(bytes);
        out.size = filled;
        out.held = filled == 0 ? 0 : held;
        return 0;
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    }
}

} // namespace sparvel
