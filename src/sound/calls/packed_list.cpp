// Reader of packed-list indexes.
#include "sound/calls/packed_list.h"

namespace vantor {

namespace {

// Builds the word byte by byte, so neither the host's byte order nor the alignment of p matters.
// The caller must have four readable bytes at p; 2C 01 00 00 gives 300.
std::uint32_t packedWordAt(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

constexpr std::size_t kPackedCountBytes = 4;
constexpr std::size_t kPackedEntryBytes = 8;

}  // namespace

bool parsePackedList(const std::uint8_t* bytes, std::size_t byteCount,
                     std::vector<PackedListEntry>* entries) {
    // Cleared before the first check, so that a refusal leaves nothing of an earlier index behind.
    entries->clear();
    if (bytes == nullptr || byteCount < kPackedCountBytes) return false;
    const std::uint32_t count = packedWordAt(bytes);
    // Divided rather than multiplied, so a huge count cannot wrap the product.
    if (count > (byteCount - kPackedCountBytes) / kPackedEntryBytes) return false;
    // The check above has shown that the bytes hold count whole entries, which bounds both this
    // allocation and the loop's reads.
    entries->resize(count);
    const std::uint8_t* p = bytes + kPackedCountBytes;
    for (PackedListEntry& e : *entries) {
        e.size = packedWordAt(p);
        e.offset = packedWordAt(p + 4);
        p += kPackedEntryBytes;
    }
    return true;
}

bool packedListEntry(std::int32_t index, const std::vector<PackedListEntry>& entries,
                     std::uint64_t dataFileSize, std::uint32_t* size, std::uint32_t* offset) {
    if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) return false;
    const PackedListEntry& e = entries[static_cast<std::size_t>(index)];
    // Added in 64 bits: offset 0xFFFFFFFF with size 1 gives 0x100000000, where a 32-bit sum would
    // wrap to 0 and pass.
    if (std::uint64_t{e.offset} + e.size > dataFileSize) return false;
    *size = e.size;
    *offset = e.offset;
    return true;
}

}  // namespace vantor
