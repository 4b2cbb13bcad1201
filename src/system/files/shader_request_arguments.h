// The packed argument record of shader requests: word 0 describes the others, which hold the
// values in the order they were packed.
//
// Word 0: bits 0-7 four times the number of words used (word 0 included), bit 8 preload (make
// every device shader at once), 9-11 the word of the graphics device, 12-14 the allocator,
// 15-17 the number of extra parameter blocks, 18-20 the word of the first block (the blocks
// follow one another), 21-23 the shadow mapper, 24-26 the shader state context; index 0 means
// none given; 27-31 are zero. Words are pointer-wide, so the record copied for a request is
// wordCount() x sizeof(Word) bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantor {

struct ShaderRequestArguments {
    using Word = std::uintptr_t;
    static constexpr std::uint32_t kMaxWords = 14;
    static constexpr std::uint32_t kMaxBlocks = 7;

    // Packs the present (non-null) values in the order device, shadow mapper, allocator,
    // context, then the blocks. False, leaving the record empty, for more than seven blocks or
    // blocks without a list.
    bool pack(const void* device, const void* shadowMapper, std::uint32_t blockCount,
              const void* const* blocks, const void* allocator, bool preload, const void* context);

    // A copy of a record received as bytes. False (the record left empty) unless the bytes hold
    // a whole well-formed record: a size that is a multiple of four within the bytes given and
    // the word limit, zero high bits, and every index inside the used words.
    bool read(const void* bytes, std::size_t length);

    std::uint32_t wordCount() const { return static_cast<std::uint32_t>(words[0] & 0xFF) / 4; }
    std::size_t recordBytes() const { return std::size_t{wordCount()} * sizeof(Word); }
    std::uint32_t sizeField() const { return static_cast<std::uint32_t>(words[0] & 0xFF); }
    bool preload() const { return (words[0] >> 8) & 1; }
    std::uint32_t deviceIndex() const { return field(9); }
    std::uint32_t allocatorIndex() const { return field(12); }
    std::uint32_t blockCount() const { return field(15); }
    std::uint32_t blockStart() const { return field(18); }
    std::uint32_t shadowMapperIndex() const { return field(21); }
    std::uint32_t contextIndex() const { return field(24); }

    // The value of the word at index, as a pointer; null for index 0.
    void* pointerAt(std::uint32_t index) const {
        return index == 0 || index >= kMaxWords ? nullptr : reinterpret_cast<void*>(words[index]);
    }
    void* device() const { return pointerAt(deviceIndex()); }
    void* allocator() const { return pointerAt(allocatorIndex()); }
    void* shadowMapper() const { return pointerAt(shadowMapperIndex()); }
    void* context() const { return pointerAt(contextIndex()); }
    // Block i of the blocks (i below blockCount()).
    void* block(std::uint32_t i) const { return pointerAt(blockStart() + i); }

    Word words[kMaxWords] = {};

private:
    std::uint32_t field(unsigned shift) const {
        return static_cast<std::uint32_t>(words[0] >> shift) & 7;
    }
};

}  // namespace vantor
