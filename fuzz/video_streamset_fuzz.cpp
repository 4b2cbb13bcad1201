// Fuzz target of the video stream-set header reader: the input is a header stream. It is read
// as a file set, a set over caller data and a set holding its movie, each from an allocator of
// its own with a bounded block; whatever is accepted answers its entries from inside its own
// header, and its data size is what the header leaves after the entries. The payload of a set
// that holds its movie is its entries (two words each) followed by its data.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_decode.h"
#include "sound/movie/video_streamset.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/streams.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_video_streamset {

namespace {

constexpr std::size_t kVideoStreamsetFuzzMaxInput = 1 << 16;
constexpr std::size_t kVideoStreamsetFuzzBlock = 1 << 20;

using z64test::fuzzCheck;

std::uint32_t videoStreamsetFuzzWord(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

// A boundary-tag allocator over a block of its own.
class VideoStreamsetFuzzHeap {
public:
    VideoStreamsetFuzzHeap() : m_block(kVideoStreamsetFuzzBlock) {
        m_heap.init(m_block.data(), m_block.size(), 4, 4, 16);
    }
    mgfx::IMemoryAllocator* get() { return &m_heap; }
    bool empty() { return m_heap.getBlockCount() == 0; }

private:
    std::vector<std::uint8_t> m_block;
    mgfx::CMemoryAllocator m_heap;
};

// Checks what the set answers against the input; appends its entries to 'entries'.
void videoStreamsetFuzzWalk(const mgfx::CVideoStreamset* set, const std::uint8_t* data,
                            std::size_t size, std::vector<std::uint8_t>* entries) {
    fuzzCheck(size >= 24);
    const std::uint64_t total = videoStreamsetFuzzWord(data + 8);
    const std::uint64_t headerSize = videoStreamsetFuzzWord(data + 12);
    const std::uint32_t count = videoStreamsetFuzzWord(data + 20);
    fuzzCheck(set->getEntryCount() == count);
    fuzzCheck(headerSize >= 24 && headerSize + 8 * std::uint64_t{count} <= total);
    fuzzCheck(headerSize + 8 * std::uint64_t{count} <= size);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t base = 0, second = 0;
        fuzzCheck(set->getEntry(i, &base, &second));
        const std::uint8_t* at = data + headerSize + 8 * std::uint64_t{i};
        fuzzCheck(base == videoStreamsetFuzzWord(at) && second == videoStreamsetFuzzWord(at + 4));
        if (entries != nullptr) entries->insert(entries->end(), at, at + 8);
    }
    fuzzCheck(!set->getEntry(count, nullptr, nullptr));
}

// The set holding its movie; false when refused. Fills the payload when asked.
bool videoStreamsetFuzzInMemory(const std::uint8_t* data, std::size_t size,
                                std::vector<std::uint8_t>* payload) {
    VideoStreamsetFuzzHeap heap;
    mgfx::CByteArrayInputStream stream;
    stream.setBuffer(data, 0, static_cast<std::uint32_t>(size));
    mgfx::CVideoStreamset* set = mgfx::createVideoStreamsetInMemory(&stream, heap.get());
    if (set == nullptr) {
        fuzzCheck(heap.empty());
        return false;
    }
    fuzzCheck(set->getRefCount() == 1 && set->isInMemory() && set->getFileName() == nullptr);
    videoStreamsetFuzzWalk(set, data, size, payload);
    const std::uint64_t total = videoStreamsetFuzzWord(data + 8);
    const std::uint64_t headerEnd =
        videoStreamsetFuzzWord(data + 12) + 8 * std::uint64_t{set->getEntryCount()};
    fuzzCheck(set->getDataSize() == total - headerEnd);
    fuzzCheck(headerEnd + set->getDataSize() <= size);
    const auto* bytes = static_cast<const std::uint8_t*>(set->getData());
    fuzzCheck(std::memcmp(bytes, data + headerEnd, set->getDataSize()) == 0);
    if (payload != nullptr) payload->insert(payload->end(), bytes, bytes + set->getDataSize());
    set->release();
    fuzzCheck(heap.empty());
    return true;
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(video_streamset)(const std::uint8_t* data, std::size_t size) {
    if (size > kVideoStreamsetFuzzMaxInput) return 0;
    static const char kPath[] = "Z:\\movie\\opening.wmv";
    static const std::uint8_t kCallerData[4] = {1, 2, 3, 4};
    bool fileAccepted = false;
    {
        VideoStreamsetFuzzHeap heap;
        mgfx::CByteArrayInputStream stream;
        stream.setBuffer(data, 0, static_cast<std::uint32_t>(size));
        mgfx::CVideoStreamset* set = mgfx::createVideoStreamsetForFile(&stream, kPath, heap.get());
        if (set != nullptr) {
            fileAccepted = true;
            fuzzCheck(!set->isInMemory() && set->getDataSize() == 2 * sizeof kPath);
            const char16_t* name = set->getFileName();
            for (std::size_t i = 0; i < sizeof kPath; ++i)
                fuzzCheck(name[i] == static_cast<char16_t>(kPath[i]));
            videoStreamsetFuzzWalk(set, data, size, nullptr);
            set->release();
        }
        fuzzCheck(heap.empty());
    }
    {
        VideoStreamsetFuzzHeap heap;
        mgfx::CByteArrayInputStream stream;
        stream.setBuffer(data, 0, static_cast<std::uint32_t>(size));
        mgfx::CVideoStreamset* set =
            mgfx::createVideoStreamsetOver(&stream, kCallerData, heap.get());
        // The header alone decides for both sets that take no data from the stream.
        fuzzCheck((set != nullptr) == fileAccepted);
        if (set != nullptr) {
            fuzzCheck(set->isInMemory() && set->getData() == kCallerData);
            videoStreamsetFuzzWalk(set, data, size, nullptr);
            set->release();
        }
        fuzzCheck(heap.empty());
    }
    const bool held = videoStreamsetFuzzInMemory(data, size, nullptr);
    if (held) fuzzCheck(fileAccepted);
    return 0;
}

bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    out.clear();
    if (size > kVideoStreamsetFuzzMaxInput) return false;
    return videoStreamsetFuzzInMemory(data, size, &out);
}

}  // namespace z64fuzz_video_streamset
