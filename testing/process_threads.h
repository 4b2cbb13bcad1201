// Test helpers for objects that own threads and blocks: the process's live thread count and an
// exactly sized block.
#pragma once

#include <cstddef>
#include <cstdint>

namespace z64test {

// Threads of this process, from the kernel's own list.
int processThreads();

// An exactly sized, 16-byte aligned heap block (an overrun past it is caught).
struct ExactBlock {
    explicit ExactBlock(std::size_t n);
    ~ExactBlock();
    ExactBlock(const ExactBlock&) = delete;
    ExactBlock& operator=(const ExactBlock&) = delete;
    std::size_t size;
    std::uint8_t* bytes;
};

}  // namespace z64test
