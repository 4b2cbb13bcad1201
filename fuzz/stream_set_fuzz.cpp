// Fuzz target of the stream-set header reader: the input is a whole set (streams following the
// header), read as the header stream of a set over its own block and of a set over the input as
// memory. An accepted set holds exactly the file's first bytes, answers every stream it names
// from inside the file or not at all, and lives while the sound library uses its file.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_decode.h"
#include "sound/mgfx/sound_device.h"
#include "sound/mgfx/sound_streamset.h"
#include "sound/msnd/msnd_device_core.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/streams.h"
#include "system/mgfx/system.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_stream_set {

namespace {

using z64test::fuzzCheck;

constexpr std::size_t kMaxInput = 1 << 20;
constexpr std::size_t kSystemBytes = 8u << 20;

std::uint32_t wordAt(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

// A graphics system and a sound device on the manual audio stand-in; the system's allocator
// must hold nothing more when the rig goes.
class SetRig {
public:
    SetRig() : m_system(kSystemBytes) {
        m_allocator = m_system.system()->getAllocator();
        m_baseline = m_allocator->getUsedSize();
        const msnd::SDeviceCoreParams params{0, 0, 2, 0, 0};
        mgfx::SSoundDeviceDesc desc;
        desc.params = &params;
        m_device = mgfx::createSoundDevice(1, &desc, nullptr);
        fuzzCheck(m_device != nullptr);
    }
    ~SetRig() {
        fuzzCheck(m_device->release() == 0);
        fuzzCheck(m_allocator->getUsedSize() == m_baseline);
    }
    SetRig(const SetRig&) = delete;
    SetRig& operator=(const SetRig&) = delete;

    mgfx::CSoundDevice* device() const { return m_device; }

private:
    z64test::BareSystem m_system;
    mgfx::IMemoryAllocator* m_allocator = nullptr;
    std::size_t m_baseline = 0;
    mgfx::CSoundDevice* m_device = nullptr;
};

// Each stream's bytes up to the next offset (the last up to the total size), read through the
// set's file; false when a stream lies outside the file.
bool readStreams(mgfx::CSoundStreamset* set, std::uint32_t total, std::vector<std::uint8_t>& out) {
    const std::uint32_t count = set->getStreamCount();
    fuzzCheck(set->getStreamOffset(count) == 0xFFFFFFFFu);
    bool inside = true;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t start = set->getStreamOffset(i);
        const std::uint32_t end = i + 1 < count ? set->getStreamOffset(i + 1) : total;
        if (start > end || end > total) {
            std::uint8_t byte = 0;
            fuzzCheck(start < total || set->getFile()->read(&byte, 1, start, nullptr) != 0);
            inside = false;
            continue;
        }
        if (end == start) continue;
        const std::size_t at = out.size();
        out.resize(at + (end - start));
        fuzzCheck(set->getFile()->read(out.data() + at, end - start, start, nullptr) == 0);
    }
    return inside;
}

// The whole-file set: null, or a set holding the file's first total-size bytes.
bool decodeSet(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>* out) {
    if (size > kMaxInput) return false;
    SetRig rig;
    mgfx::CByteArrayInputStream stream;
    static const std::uint8_t kEmpty = 0;
    stream.setBuffer(size == 0 ? &kEmpty : data, 0, static_cast<std::uint32_t>(size));
    mgfx::CSoundStreamset* set = rig.device()->createStreamSet(&stream, nullptr);
    mgfx::SStreamSetHeaderInfo info{};
    const bool headerGood = size >= mgfx::kStreamSetFixedBytes &&
                            mgfx::readStreamSetHeader(data, &info) && info.totalSize <= size;
    fuzzCheck((set != nullptr) == headerGood);
    if (set == nullptr) return false;
    fuzzCheck(set->getHeaderBytes() == info.totalSize);
    fuzzCheck(std::memcmp(set->getHeader(), data, info.totalSize) == 0);
    fuzzCheck(set->getFile()->getSize() == info.totalSize);
    for (std::uint32_t i = 0; i < info.count; ++i) {
        fuzzCheck(set->getStreamOffset(i) == wordAt(data + 24 + 4 * i));
    }
    std::vector<std::uint8_t> payload;
    const bool inside = readStreams(set, info.totalSize, payload);

    // The library's use keeps the set alive past its owner's release.
    set->getFile()->addUse();
    fuzzCheck(set->release() == 1);
    fuzzCheck(set->getFile()->isOpen());
    set->getFile()->releaseUse();

    // The header alone, over the input as the streams' memory.
    mgfx::CByteArrayInputStream again;
    again.setBuffer(data, 0, static_cast<std::uint32_t>(size));
    mgfx::CSoundStreamset* apart = rig.device()->createStreamSetFromMemory(
        &again, data, static_cast<std::uint32_t>(size), nullptr);
    fuzzCheck(apart != nullptr);
    fuzzCheck(apart->getHeaderBytes() == info.headerSize);
    fuzzCheck(apart->getFile()->getSize() == size);
    fuzzCheck(apart->release() == 0);

    if (!inside) return false;
    if (out != nullptr) *out = payload;
    return true;
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(stream_set)(const std::uint8_t* data, std::size_t size) {
    decodeSet(data, size, nullptr);
    return 0;
}

bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    return decodeSet(data, size, &out);
}

}  // namespace z64fuzz_stream_set
