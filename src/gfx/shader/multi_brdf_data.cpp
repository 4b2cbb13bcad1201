// Loading and lookups of the multi-BRDF table.
#include "gfx/shader/multi_brdf_data.h"

#include <cstring>
#include <new>

#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/streams.h"
#include "system/mgfx/system.h"

namespace mgfx {

namespace multi_brdf_data_detail {

constexpr std::int32_t kDataTag = 6;
constexpr std::uint32_t kKeepAllLevels = 0x7FFFFFFF;

// Assembles the word byte by byte, lowest byte first, so neither alignment nor host byte order
// matters: the bytes 'B', 'C', 'L', 'S' give 0x534C4342, which is kTag.
std::uint32_t wordAt(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

// Rounds the object size up to a multiple of 16, so the entry table behind the object starts on a
// 16-byte boundary of the aligned allocation. A size of 56 would give (56 + 15) & ~15 = 64.
constexpr std::size_t objectBytes() { return (sizeof(CMultiBRDFData) + 15) & ~std::size_t{15}; }

}  // namespace multi_brdf_data_detail

CMultiBRDFData::~CMultiBRDFData() {
    if (m_textures) {
        CDX9TexContext* set = m_textures;
        m_textures = nullptr;
        set->release();
    }
}

void CMultiBRDFData::destroy() {
    // The allocator and the start address are saved first because the members may not be read once
    // the destructor has run. The dynamic_cast yields the start of the complete object, which is
    // the address the allocator handed out. Entries and names lie in the same allocation, so the
    // single free returns them too.
    IMemoryAllocator* allocator = m_allocator;
    void* memory = dynamic_cast<void*>(this);
    this->~CMultiBRDFData();
    if (allocator && memory) allocator->free(memory);
}

const S_DX9_GD_TEXTURE* CMultiBRDFData::firstTexture() const {
    if (!m_textures || m_textures->m_count == 0 || !m_textures->m_textures) return nullptr;
    return m_textures->m_textures[0];
}

const char* CMultiBRDFData::nameOf(std::uint32_t i) const {
    // m_names is tested first because nameOffset is only set to a position in the block when names
    // were loaded; otherwise it holds whatever the entry was read with.
    if (!m_names || i >= m_count) return nullptr;
    return m_names + m_entries[i].nameOffset;
}

std::uint32_t CMultiBRDFData::nameLength(std::uint32_t i) const {
    if (!m_names || i >= m_count) return 0;
    // Up to the byte before the next entry's name (the last: the block's end), or an earlier
    // zero byte; the block's name offsets ascend.
    const std::uint32_t start = m_entries[i].nameOffset;
    // With the block "ab\0cd\0" the offsets are 0 and 3. Name 0 has limit 3 - 1 = 2 and so length
    // 2; name 1 has limit 6, stops at the zero in byte 5 and has length 5 - 3 = 2.
    const std::uint32_t limit = i + 1 < m_count ? m_entries[i + 1].nameOffset - 1 : m_nameBytes;
    std::uint32_t end = start;
    while (end < limit && m_names[end] != 0) ++end;
    return end - start;
}

std::int32_t CMultiBRDFData::indexOf(const char* name) const {
    if (!name || !m_names) return -1;
    const std::size_t length = std::strlen(name);
    // Linear search in entry order, so the lowest index wins among duplicate names. Comparing
    // lengths first rules out prefix matches and keeps memcmp inside both strings.
    for (std::uint32_t i = 0; i < m_count; ++i) {
        if (nameLength(i) == length && std::memcmp(nameOf(i), name, length) == 0)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

const SMultiBRDFEntry* CMultiBRDFData::findEntry(const char* name) const {
    const std::int32_t i = indexOf(name);
    return i < 0 ? nullptr : m_entries + i;
}

CMultiBRDFData* loadMultiBRDFData(IInputStream* stream, CDX9GraphicsDevice* device,
                                  IMemoryAllocator* allocator, bool withNames,
                                  std::uint32_t blockSize) {
    namespace detail = multi_brdf_data_detail;
    if (!stream || !device) return nullptr;
    if (!allocator) {
        CDX9System* system = getSystem();
        allocator = system ? system->getAllocator() : nullptr;
    }
    if (!allocator) return nullptr;

    std::uint8_t header[CMultiBRDFData::kHeaderBytes];
    if (stream->read(header, 0, sizeof header) != sizeof header) return nullptr;
    const std::uint32_t count = detail::wordAt(header + 12);
    // Refusing a count of zero here lets the name step below write m_entries[0] without a test.
    if (detail::wordAt(header) != CMultiBRDFData::kTag ||
        detail::wordAt(header + 4) != CMultiBRDFData::kVersion || count == 0)
        return nullptr;
    // Offsets and sizes are widened to 64 bits so their sums cannot wrap: 0xFFFFFFF0 + 0x20 would
    // be 0x10 in 32 bits and would pass the bound.
    const std::uint64_t nameOffset = detail::wordAt(header + 16);
    const std::uint64_t nameSize = detail::wordAt(header + 20);
    const std::uint64_t textureOffset = detail::wordAt(header + 24);
    const std::uint64_t entryEnd =
        CMultiBRDFData::kHeaderBytes + std::uint64_t{CMultiBRDFData::kEntryBytes} * count;
    // Every part inside the block, in order: entries, names, textures.
    if (entryEnd > blockSize || nameOffset + nameSize > blockSize || textureOffset > blockSize)
        return nullptr;
    const bool names = withNames && nameSize != 0;
    const std::uint64_t namesEnd = nameOffset + (names ? nameSize : 0);
    if (textureOffset < namesEnd) return nullptr;

    const std::size_t entryBytes =
        static_cast<std::size_t>(entryEnd - CMultiBRDFData::kHeaderBytes);
    // The extra byte after the names holds the terminating zero written below; it is not counted
    // in m_nameBytes.
    const std::size_t total =
        detail::objectBytes() + entryBytes + (names ? static_cast<std::size_t>(nameSize) + 1 : 0);
    S_ALLOCATION_INFO info{detail::kDataTag, 0};
    auto* memory = static_cast<std::uint8_t*>(allocator->allocateAligned(total, 16, &info));
    if (!memory) return nullptr;
    auto* data = new (memory) CMultiBRDFData();
    // Stored before the first step that can fail, because destroy() needs it to give the memory
    // back.
    data->m_allocator = allocator;
    data->m_count = count;
    data->m_entries = reinterpret_cast<SMultiBRDFEntry*>(memory + detail::objectBytes());
    // Calls destroy() directly instead of release(), since the loader takes its reference only at
    // the very end. It works at every later step because m_textures stays null until the texture
    // set is loaded.
    auto fail = [data]() -> CMultiBRDFData* {
        data->destroy();
        return nullptr;
    };
    if (stream->read(data->m_entries, 0, static_cast<std::uint32_t>(entryBytes)) != entryBytes)
        return fail();

    if (names) {
        char* block = reinterpret_cast<char*>(memory + detail::objectBytes() + entryBytes);
        const auto bytes = static_cast<std::uint32_t>(nameSize);
        if (stream->read(block, 0, bytes) != bytes) return fail();
        block[bytes] = 0;
        data->m_names = block;
        data->m_nameBytes = bytes;
        data->m_entries[0].nameOffset = 0;
        std::uint32_t next = 1;
        // Each zero byte starts the next name one byte later. The bound j + 1 < bytes keeps a zero
        // in the block's last byte from starting a name outside it. Names beyond the entry count
        // are ignored, while too few fail the load.
        for (std::uint32_t j = 1; next < count && j + 1 < bytes; ++j)
            if (block[j] == 0) data->m_entries[next++].nameOffset = j + 1;
        if (next < count) return fail();
    }
    // When the names are not wanted, namesEnd equals nameOffset, so the skip takes in the name
    // block as well. For names at 224 with 40 bytes and textures at 272, it is 8 with names and 48
    // without.
    const std::uint64_t skip = textureOffset - namesEnd;
    if (skip && stream->skip(static_cast<std::uint32_t>(skip)) != skip) return fail();

    data->m_textures = device->loadTexture(stream, 0, detail::kKeepAllLevels);
    if (!data->m_textures) return fail();
    // This is the caller's reference, to be given back with release().
    data->addRef();
    return data;
}

}  // namespace mgfx
