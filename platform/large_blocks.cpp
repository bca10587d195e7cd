#include "platform/large_blocks.h"

#include <cstdint>
#include <new>

#include <malloc.h>

#include <sys/mman.h>

namespace sparvel {

namespace {

size_t mappedBytes(size_t bytes) {
    return (bytes + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes;
}

} // namespace

void* allocateLargeBlock(size_t bytes) {
    const size_t length = mappedBytes(bytes == 0 ? 1 : bytes);
    // A large page must start on its own boundary, which mmap does not
    // promise: one page more is mapped and the unaligned ends given back.
    const size_t spare = length + kLargePageBytes;
    void* const mapped = mmap(nullptr, spare, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes;
    if (aligned > start)
        munmap(mapped, aligned - start);
    const uintptr_t end = start + spare;
    if (end > aligned + length)
        munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
    void* const block = reinterpret_cast<void*>(aligned);
    // Only advice: a system without large pages leaves the block as it is.
    madvise(block, length, MADV_HUGEPAGE);
    return block;
}

void freeLargeBlock(void* block, size_t bytes) noexcept {
    if (block != nullptr)
        munmap(block, mappedBytes(bytes == 0 ? 1 : bytes));
}

void returnFreeMemory() noexcept {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace sparvel
