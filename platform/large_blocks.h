#pragma once
// Memory for arrays of megabytes that fill from front to back, such as the
// nodes and records of a previewed program. The system is asked to back it
// with large pages: filling it one 4 KB page fault at a time costs more than
// writing what goes in, above all on a virtual machine.

#include <cstddef>

namespace sparvel {

inline constexpr size_t kLargePageBytes = size_t{2} << 20;

// A block of at least `bytes`, aligned to a large page; throws std::bad_alloc
// when the system has no room. Where large pages are off, it is plain memory.
void* allocateLargeBlock(size_t bytes);
// Gives back a block of allocateLargeBlock with the size it was asked for.
void freeLargeBlock(void* block, size_t bytes) noexcept;

// Hands the memory the allocator keeps free (after a large structure of many
// small pieces went) back to the system, so that the process's size falls
// with what it holds.
void returnFreeMemory() noexcept;

} // namespace sparvel
