// The video stream set: a small "SV9V" header naming the movie a video player opens, with its
// entries (a byte base and a second word per stream) and its data: the file name as UTF-16 for a
// file set, or the movie's bytes for an in-memory set (which the video player refuses).
//
// Header, little-endian: "SV9V", "0000", total size, header size (at least 24), a word, entry
// count, then the entries at the header size, eight bytes each. A set whose sizes or count do
// not fit its own header is refused, as a short read is. Created with one reference; the object,
// header, entries and data lie in one block of the allocator (null: the system's default).
// Owner's thread only.
#pragma once

#include <cstdint>

#include "system/mgfx/resource.h"

namespace mgfx {

class IInputStream;
class IMemoryAllocator;

class CVideoStreamset : public CResource {
public:
    void onFinalRelease() override;

    bool isInMemory() const;
    // The file name (null-terminated UTF-16) of a file set; null for an in-memory set.
    const char16_t* getFileName() const;
    const void* getData() const;
    std::uint32_t getEntryCount() const;
    // False for an index at or past the count.
    bool getEntry(std::uint32_t index, std::uint32_t* base, std::uint32_t* second) const;
    // Bytes of the data area: the UTF-16 name with its terminator, the movie's bytes, or 0 for a
    // set over caller data.
    std::uint32_t getDataSize() const { return m_dataSize; }

private:
    enum class Kind { File, InMemory, Over };
    static CVideoStreamset* read(IInputStream* header, Kind kind, const char* path,
                                 const void* data, IMemoryAllocator* allocator);

    IMemoryAllocator* m_allocator = nullptr;
    const std::uint8_t* m_header = nullptr;
    const void* m_data = nullptr;
    std::uint8_t m_inMemory = 0;
    std::uint32_t m_dataSize = 0;

    friend CVideoStreamset* createVideoStreamsetForFile(IInputStream*, const char*,
                                                        IMemoryAllocator*);
    friend CVideoStreamset* createVideoStreamsetInMemory(IInputStream*, IMemoryAllocator*);
    friend CVideoStreamset* createVideoStreamsetOver(IInputStream*, const void*, IMemoryAllocator*);
};

CVideoStreamset* createVideoStreamsetForFile(IInputStream* header, const char* path,
                                             IMemoryAllocator* allocator);
CVideoStreamset* createVideoStreamsetInMemory(IInputStream* header, IMemoryAllocator* allocator);
CVideoStreamset* createVideoStreamsetOver(IInputStream* header, const void* data,
                                          IMemoryAllocator* allocator);

}  // namespace mgfx
