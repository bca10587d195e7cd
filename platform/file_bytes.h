#pragma once
// A file read whole into memory that nobody clears first, held unchangeable
// and shared by whoever reads it. For the programs of millions of lines:
// clearing a buffer of some hundred megabytes before the file is copied into
// it, and faulting it in 4 KB at a time, costs more than reading the file.

#include <cstddef>
#include <memory>
#include <string>

namespace sparvel {

// Room for `bytes` whose contents are undefined until written: a large block
// (platform/large_blocks.h) where it fills most of a large page, else heap
// memory. `held` is set to what it takes. Throws std::bad_alloc.
std::shared_ptr<char> sharedRoom(size_t bytes, size_t& held);

struct FileBytes {
    std::shared_ptr<const char> data; // nullptr when nothing was read
    size_t size = 0;                  // bytes read
    size_t held = 0;                  // bytes of memory holding them
};

// Reads the file at `path` whole: 0, or the system's error number with `out`
// untouched. A file of more than `largest` bytes is refused with EFBIG, a
// folder with EISDIR. The size the file had when opened is only where reading
// starts: a file that shrinks or grows meanwhile is read as far as it goes.
// A named pipe without a writer reads as empty rather than waiting for one.
int readFileBytes(const std::string& path, size_t largest, FileBytes& out);

} // namespace sparvel
