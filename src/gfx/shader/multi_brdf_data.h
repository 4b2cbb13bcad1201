// The BRDF table a multi-BRDF shader file carries: entries of scale, offset, size and ambient
// terms, optional names, and the texture set holding the BRDF lookup images.
//
// A loaded table is one allocation (tag 6): the object, the entry table and the name block, which
// always ends in a zero byte. Every name offset lies inside the name block. Reference-counted;
// one thread at a time.
#pragma once

#include <cstdint>

#include "system/mgfx/resource.h"

namespace mgfx {

class CDX9GraphicsDevice;
class CDX9TexContext;
class IInputStream;
class IMemoryAllocator;
struct S_DX9_GD_TEXTURE;

// One 96-byte entry as it stands in the block (little-endian host layout).
struct SMultiBRDFEntry {
    std::uint32_t word0;  // carried, not read
    float scale[3];
    float offset[4];
    float size[4];
    std::uint8_t bytes48[12];  // carried, not read
    std::uint32_t nameOffset;  // in the name block; set at load time when names are loaded
    std::uint8_t bytes64[16];  // carried, not read
    float ambient[4];
};
static_assert(sizeof(SMultiBRDFEntry) == 96);

class CMultiBRDFData : public CResource {
public:
    static constexpr std::uint32_t kTag = 0x534C4342;      // "BCLS"
    static constexpr std::uint32_t kVersion = 0x30303031;  // "1000"
    static constexpr std::uint32_t kHeaderBytes = 32;
    static constexpr std::uint32_t kEntryBytes = 96;

    void onFinalRelease() override { destroy(); }
    // Releases the texture set and returns the allocation.
    virtual void destroy();

    std::uint32_t count() const { return m_count; }
    bool hasNames() const { return m_names != nullptr; }
    std::uint32_t nameBytes() const { return m_nameBytes; }
    CDX9TexContext* textures() const { return m_textures; }
    // The first texture of the set, or null.
    const S_DX9_GD_TEXTURE* firstTexture() const;

    const SMultiBRDFEntry* entryAt(std::uint32_t i) const {
        return i < m_count ? m_entries + i : nullptr;
    }
    // Null without names or for an index out of range; always zero-terminated.
    const char* nameOf(std::uint32_t i) const;
    // Bytes of the name: up to its zero byte, at most to the byte before the next entry's name,
    // never past the name block. 0 without a name.
    std::uint32_t nameLength(std::uint32_t i) const;
    // Byte-wise comparison; -1 when no entry has the name.
    std::int32_t indexOf(const char* name) const;
    const SMultiBRDFEntry* findEntry(const char* name) const;

protected:
    friend CMultiBRDFData* loadMultiBRDFData(IInputStream*, CDX9GraphicsDevice*, IMemoryAllocator*,
                                             bool, std::uint32_t);
    CMultiBRDFData() = default;
    ~CMultiBRDFData() override;

    IMemoryAllocator* m_allocator = nullptr;
    CDX9TexContext* m_textures = nullptr;  // one reference held
    std::uint32_t m_count = 0;
    std::uint32_t m_nameBytes = 0;  // without the added terminating zero
    char* m_names = nullptr;
    SMultiBRDFEntry* m_entries = nullptr;
};

constexpr std::uint32_t kMultiBRDFUnknownSize = 0xFFFFFFFFu;

// Reads a table at the stream's position: the 32-byte header, the entries, the name block when
// 'withNames' and the header gives one, then every texture of the texture part. 'blockSize'
// bounds the table: the entry table must end at or before the name block, the name block at or
// before the texture part, and the texture part inside the block. Answers the table with count
// 1, or null (nothing kept) without stream or device, for a wrong tag or version, n = 0, a bound
// not met, a short read, a name block holding fewer names than entries, no texture, or failed
// memory. A null allocator means the graphics system's.
CMultiBRDFData* loadMultiBRDFData(IInputStream* stream, CDX9GraphicsDevice* device,
                                  IMemoryAllocator* allocator, bool withNames,
                                  std::uint32_t blockSize = kMultiBRDFUnknownSize);

}  // namespace mgfx
