// Writers of the game's coded formats for tests, fuzz corpora and benchmarks: the LZ compressor,
// gamma and rank blocks, coded data files with either header version, system save images; and a
// default engine heap for the codec's temporary buffers.
//
// Everything here is the writer's side of system/files/data/codec.h and is written apart from it,
// except the envelope, whose keys only the codec holds (vantor::sealEnvelope).
// Functions keep no state; ScopedDefaultHeap is for one thread (a test's set-up).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "app/memory/memory_allocator.h"

namespace z64test {

// The streams of an LZ container before the op stream is gamma-coded.
struct LzStreams {
    std::vector<std::uint8_t> ops;       // tokens and their inline operands
    std::vector<std::uint8_t> literals;  // literal bytes and the low distance bytes of tokens 4, 5
    std::vector<std::uint8_t> extras;    // one byte per token 7
};

// Gamma code length of each op byte value as the compressor weighs it (9 for the escape).
int lzCodeLength(std::uint32_t value);
// The compressor's token choice over a 2046-byte window, literal runs rewritten to tokens 6, 7.
LzStreams lzTokens(std::span<const std::uint8_t> input);
// The container: decoded size, then the gamma block (base 1) of the ops, literals and extras,
// each behind its u32 big-endian size.
std::vector<std::uint8_t> lzContainer(const LzStreams& streams, std::uint32_t decodedSize);
std::vector<std::uint8_t> lzCompress(std::span<const std::uint8_t> input);

// u32 big-endian count, then the symbols' gamma codes closed with 1 bits.
std::vector<std::uint8_t> gammaBlock(std::span<const std::uint8_t> symbols, std::uint8_t base);
// Count byte, table by descending count (ties: higher byte first), u32 length, ranks.
std::vector<std::uint8_t> rankBlock(std::span<const std::uint8_t> data);

enum class CodedHeader { None, Version1, Version2 };
// A coded data file: LZ container sealed in a body of round16(container) + 16 bytes, behind a
// header {version, decoded size, 0, 0} when asked.
std::vector<std::uint8_t> codedFile(std::span<const std::uint8_t> data, CodedHeader header,
                                    std::uint32_t seed);
// A system save image of 'length' bytes holding 'data' (trailing zeros dropped) rank- and
// gamma-coded in a headerless body that fills the image; empty when it does not fit.
std::vector<std::uint8_t> systemImage(std::span<const std::uint8_t> data, std::uint32_t length,
                                      std::uint32_t seed);

// Registers a default engine heap of 'bytes' for the scope (the codec's temporaries come from
// it); the previous one comes back at the end.
class ScopedDefaultHeap {
public:
    explicit ScopedDefaultHeap(std::size_t bytes = 4u << 20);
    ~ScopedDefaultHeap();
    ScopedDefaultHeap(const ScopedDefaultHeap&) = delete;
    ScopedDefaultHeap& operator=(const ScopedDefaultHeap&) = delete;
    vantor::VNMemoryAllocator& heap() { return m_heap; }

private:
    struct FreeBlock {
        void operator()(void* p) const;
    };
    std::unique_ptr<void, FreeBlock> m_block;
    vantor::VNMemoryAllocator m_heap{nullptr};
    mgfx::IMemoryAllocator* m_previous = nullptr;
};

}  // namespace z64test
