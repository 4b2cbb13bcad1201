// A stream set: the "_L9V" header naming streams by their byte offsets in the set's stream file,
// and that file (by path, a memory block, an open file-system handle, or the header's own block
// when the streams follow it). Counted under the graphics system's lock; while the sound
// library uses the embedded file, the file holds a reference to the set, so a set released by
// its owner lives until the library's last release.
//
// Header (little-endian): tag "_L9V", version "0000", total size, header size, a word, stream
// count, then the offsets (u32 each). A header size below 24, offsets that do not fit in it or a
// total size below the header size is refused.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sound/mgfx/sound_stream_file.h"
#include "system/mgfx/resource.h"

namespace mgfx {

class CSoundDevice;
class IInputStream;
class IMemoryAllocator;

// The 24 fixed bytes of a stream-set header.
struct SStreamSetHeaderInfo {
    std::uint32_t totalSize;
    std::uint32_t headerSize;
    std::uint32_t word;
    std::uint32_t count;
};
constexpr std::size_t kStreamSetFixedBytes = 24;

// Checks the fixed bytes (tag, version and the sizes' consistency); false for a set to refuse.
bool readStreamSetHeader(const std::uint8_t* fixed, SStreamSetHeaderInfo* out);

class CSoundStreamset final : public CSafeResource {
public:
    // The stream file of a set: the library's first use takes a reference to the set, its last
    // release drops it.
    class CMySoundStreamFile final : public CSoundStreamFile {
    public:
        void onFirstUse() override;
        void onLastRelease() override;

    private:
        friend class CSoundStreamset;
        friend struct SoundStreamsetReader;
        CSoundStreamset* m_owner = nullptr;
    };

    // Closes the file and frees the block.
    void onFinalRelease() override;

    CSoundStreamFile* getFile() { return &m_file; }
    std::uint32_t getStreamCount() const;
    // The stream's offset in the file, or 0xFFFFFFFF for an index past the count.
    std::uint32_t getStreamOffset(std::uint32_t index) const;
    // The header's bytes (or the whole file's, when the streams follow it) and their count.
    const std::uint8_t* getHeader() const { return m_header; }
    std::uint32_t getHeaderBytes() const { return m_headerBytes; }
    CSoundDevice* getDevice() const { return m_device; }

private:
    friend struct SoundStreamsetReader;
    CSoundStreamset() = default;
    ~CSoundStreamset() override = default;

    CSoundDevice* m_device = nullptr;
    std::uint8_t* m_header = nullptr;
    IMemoryAllocator* m_allocator = nullptr;
    CMySoundStreamFile m_file;
    std::uint8_t m_attached = 0;
    std::uint32_t m_headerBytes = 0;
};

}  // namespace mgfx
