// Stream sets: the header reader and the four ways of naming the streams' file.
#include "sound/mgfx/sound_streamset.h"

#include <cstring>
#include <new>

#include "sound/mgfx/sound_device.h"
#include "sound/mgfx/sound_resource_detail.h"
#include "system/fs/file_system.h"
#include "system/mgfx/streams.h"

namespace mgfx {
namespace {

// Reads a stream set's header into one block behind the set object and then opens the file that
// holds the streams. The four creators share two steps: SoundStreamsetReader::read builds a set
// that is not yet open, and opened returns it or, if the file did not open, releases it. Between
// them a creator picks the source: a path, a memory block, a handle or the set's own bytes. Count
// and offsets are decoded from the kept header when asked for. The embedded file calls back into
// its set so that use by the sound library keeps the set alive.
constexpr std::uint8_t kStreamSetTag[4] = {'_', 'L', '9', 'V'};
constexpr std::uint8_t kStreamSetVersion[4] = {'0', '0', '0', '0'};
constexpr std::uint32_t kNoStream = 0xFFFFFFFFu;
// Opening a set's file by name with a priority.
constexpr std::uint32_t kStreamSetOpenFlags = 257;
constexpr int kStreamSetOpenPriority = 5;

// Built byte by byte, so it needs no alignment and does not depend on the host's byte order: 24 01
// 00 00 in hex gives 0x124, or 292.
std::uint32_t streamSetWord(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

}  // namespace

bool readStreamSetHeader(const std::uint8_t* fixed, SStreamSetHeaderInfo* out) {
    if (std::memcmp(fixed, kStreamSetTag, 4) != 0 ||
        std::memcmp(fixed + 4, kStreamSetVersion, 4) != 0) {
        return false;
    }
    SStreamSetHeaderInfo info{streamSetWord(fixed + 8), streamSetWord(fixed + 12),
                              streamSetWord(fixed + 16), streamSetWord(fixed + 20)};
    // The order matters: the first test keeps headerSize - 24 from wrapping. Dividing instead of
    // multiplying the count avoids overflow: a header of 36 bytes allows (36 - 24) / 4 = 3
    // offsets, and a count of 0x40000001 is refused. On refusal out stays unwritten.
    if (info.headerSize < kStreamSetFixedBytes || info.totalSize < info.headerSize ||
        info.count > (info.headerSize - kStreamSetFixedBytes) / 4) {
        return false;
    }
    *out = info;
    return true;
}

struct SoundStreamsetReader {
    // The set with its header (or, with whole, the file) read after the object; not yet open.
    static CSoundStreamset* read(CSoundDevice* device, IInputStream* stream,
                                 IMemoryAllocator* allocator, bool whole) {
        if (stream == nullptr) return nullptr;
        allocator = sound_detail::readyAllocator(allocator);
        if (allocator == nullptr) return nullptr;
        std::uint8_t fixed[kStreamSetFixedBytes];
        SStreamSetHeaderInfo info{};
        // The fixed bytes go to the stack first, since the block's size comes from them.
        if (stream->read(fixed, 0, sizeof fixed) != sizeof fixed ||
            !readStreamSetHeader(fixed, &info)) {
            return nullptr;
        }
        const std::uint32_t bytes = whole ? info.totalSize : info.headerSize;
        const std::size_t objectBytes = sound_detail::objectBytes<CSoundStreamset>();
        void* block = allocator->allocateAligned(objectBytes + bytes, sound_detail::kBlockAlignment,
                                                 &sound_detail::kObjectInfo);
        if (block == nullptr) return nullptr;
        auto* set = new (block) CSoundStreamset();
        set->m_device = device;
        set->m_allocator = allocator;
        set->m_header = static_cast<std::uint8_t*>(block) + objectBytes;
        set->m_headerBytes = bytes;
        // The file's first-use and last-release callbacks go through this pointer, so it is set
        // before anyone can get the file.
        set->m_file.m_owner = set;
        // Both references are taken before the second read, because its failure path releases the
        // set, and onFinalRelease gives the device reference back.
        device->addRef();
        set->addRef();
        std::memcpy(set->m_header, fixed, sizeof fixed);
        // Cannot wrap, as the header check guarantees at least 24 bytes; it is 0 for a header
        // without offsets.
        const std::uint32_t rest = bytes - static_cast<std::uint32_t>(sizeof fixed);
        if (stream->read(set->m_header, sizeof fixed, rest) != rest) {
            set->release();
            return nullptr;
        }
        return set;
    }

    // Releases a set whose file did not open.
    static CSoundStreamset* opened(CSoundStreamset* set, std::int32_t result) {
        if (result == msnd::MSND_STRFILE_OK) return set;
        // Drops the set's one reference, which frees its block and lets go of the device.
        set->release();
        return nullptr;
    }

    static void markAttached(CSoundStreamset* set) { set->m_attached = 1; }
};

void CSoundStreamset::CMySoundStreamFile::onFirstUse() { m_owner->addRef(); }

// May destroy the set and this file with it, so nothing may follow the call.
void CSoundStreamset::CMySoundStreamFile::onLastRelease() { m_owner->release(); }

std::uint32_t CSoundStreamset::getStreamCount() const { return streamSetWord(m_header + 20); }

std::uint32_t CSoundStreamset::getStreamOffset(std::uint32_t index) const {
    // The header check made sure that the offsets of all indices below the count lie inside the
    // kept bytes; with three streams they start at 24, 28 and 32.
    if (index >= getStreamCount()) return kNoStream;
    return streamSetWord(m_header + kStreamSetFixedBytes + std::size_t{index} * 4);
}

void CSoundStreamset::onFinalRelease() {
    // The file is closed while the set is whole; the pointers needed later are then copied out,
    // because the destructor ends the members' life.
    m_file.close(nullptr);
    CSoundDevice* device = m_device;
    IMemoryAllocator* allocator = m_allocator;
    this->~CSoundStreamset();
    allocator->free(this);
    device->release();
}

CSoundStreamset* CSoundDevice::createStreamSetFromFile(IInputStream* header, const char* path,
                                                       std::uint32_t priority,
                                                       IMemoryAllocator* allocator) {
    CSoundStreamset* set = SoundStreamsetReader::read(this, header, allocator, false);
    if (set == nullptr) return nullptr;
    CSoundStreamFile* file = set->getFile();
    // Priority 0 uses the plain open. Another value is passed on as given, next to the fixed open
    // priority of 5.
    const std::int32_t result = priority == 0
                                    ? file->openA(path, nullptr)
                                    : file->openByName(path, kStreamSetOpenFlags,
                                                       kStreamSetOpenPriority, priority, nullptr);
    return SoundStreamsetReader::opened(set, result);
}

CSoundStreamset* CSoundDevice::createStreamSetFromMemory(IInputStream* header, const void* block,
                                                         std::uint32_t size,
                                                         IMemoryAllocator* allocator) {
    CSoundStreamset* set = SoundStreamsetReader::read(this, header, allocator, false);
    if (set == nullptr) return nullptr;
    return SoundStreamsetReader::opened(set, set->getFile()->openFromMemory(block, size, nullptr));
}

CSoundStreamset* CSoundDevice::createStreamSetFromView(IInputStream* header, std::uint64_t handle,
                                                       IMemoryAllocator* allocator) {
    CSoundStreamset* set = SoundStreamsetReader::read(this, header, allocator, false);
    if (set == nullptr) return nullptr;
    const std::int32_t result = set->getFile()->attach(handle);
    // Marked before opened runs, which may release the set, and only when the handle was taken.
    if (result == msnd::MSND_STRFILE_OK) SoundStreamsetReader::markAttached(set);
    return SoundStreamsetReader::opened(set, result);
}

CSoundStreamset* CSoundDevice::createStreamSet(IInputStream* header, IMemoryAllocator* allocator) {
    CSoundStreamset* set = SoundStreamsetReader::read(this, header, allocator, true);
    if (set == nullptr) return nullptr;
    // The set's own block serves as the file, so offsets count from the header's first byte and
    // the data lives as long as the set.
    return SoundStreamsetReader::opened(
        set, set->getFile()->openFromMemory(set->getHeader(), set->getHeaderBytes(), nullptr));
}

}  // namespace mgfx
