// Motion file loading, the load-time check of the image and the in-place curve evaluator.
#include "gfx/model/motion_data.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "system/mgfx/allocator.h"
#include "system/mgfx/streams.h"
#include "system/mgfx/system.h"

namespace mgfx {

namespace {

constexpr std::int32_t kMotionAllocationTag = 7;
// Header size in 16-byte units, the unit of size16, and so the smallest image size accepted.
constexpr std::uint32_t kMotionHeaderUnits = sizeof(S_MOTION_HEADER) / 16;
// Largest image whose byte count fits the 32-bit sizes of streams and of the object.
constexpr std::uint32_t kMotionMaxUnits = 0x0FFFFFFFu;

// Copies the bytes out, so the address needs no particular alignment.
std::uint32_t motionLoad32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

float motionLoadFloat(const std::uint8_t* p) {
    float v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The table at byte 32 holds one 32-bit offset per group, counted in 16-byte units from byte 32
// itself. An entry of 3 gives 32 + 48 = 80. The 64-bit result cannot wrap, whatever the file
// holds.
std::uint64_t motionGroupStart(const std::uint8_t* image, std::uint32_t g) {
    return 32 + 16 * std::uint64_t{motionLoad32(image + 32 + 4 * g)};
}

// Every group, entry, channel head and curve a sampler can reach lies inside the image.
bool motionChannelsInside(const std::uint8_t* image, std::uint64_t bytes) {
    for (std::uint32_t g = 0; g < kMotionGroupCount; ++g) {
        const std::uint64_t start = motionGroupStart(image, g);
        if (start + 4 > bytes) return false;
        std::uint16_t count;
        std::memcpy(&count, image + start, sizeof count);
        // A group is a 4-byte head followed by 8-byte entries. With start 80 and two entries the
        // image must reach byte 100.
        if (start + 4 + 8 * std::uint64_t{count} > bytes) return false;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint8_t* entry = image + start + 4 + 8 * i;
            // The second word of an entry places its channel, in 16-byte units from the start of
            // the group.
            const std::uint64_t channel = start + 16 * std::uint64_t{motionLoad32(entry + 4)};
            if (channel + 4 > bytes) return false;
            // An unknown kind yields no curves, so such a channel passes once its kind word lies
            // inside the image.
            const std::uint32_t curves = motionChannelCurveCount(motionLoad32(image + channel));
            if (channel + 4 + 8 * std::uint64_t{curves} > bytes) return false;
            for (std::uint32_t c = 0; c < curves; ++c) {
                const std::uint64_t keys = motionLoad32(image + channel + 4 + 8 * c);
                const std::uint64_t data =
                    channel + 16 * std::uint64_t{motionLoad32(image + channel + 8 + 8 * c)};
                // Each key takes 20 bytes, 16 for four coefficients and 4 for its time, so two
                // keys need 40. Curves without keys are refused.
                if (keys == 0 || data + 20 * keys > bytes) return false;
            }
        }
    }
    return true;
}

}  // namespace

std::uint32_t motionChannelCurveCount(std::uint32_t kind) {
    static constexpr std::uint8_t kCurves[9] = {0, 3, 4, 6, 7, 9, 10, 6, 7};
    if (kind < 9) return kCurves[kind];
    return kind == kMotionChannelWeight ? 1 : 0;
}

// Neither the group nor the image is checked here; g must be below kMotionGroupCount, the range
// the loader verified.
std::uint32_t CMotionData::channelCount(std::uint32_t g) const {
    std::uint16_t count;
    std::memcpy(&count, image + motionGroupStart(image, g), sizeof count);
    return count;
}

const S_MOTION_CHANNEL_ENTRY* CMotionData::entries(std::uint32_t g) const {
    return reinterpret_cast<const S_MOTION_CHANNEL_ENTRY*>(image + motionGroupStart(image, g) + 4);
}

// The 8 skips the 4-byte group head and the first word of the entry. The caller keeps i below
// channelCount(g).
const void* CMotionData::channel(std::uint32_t g, std::uint32_t i) const {
    const std::uint64_t start = motionGroupStart(image, g);
    return image + start + 16 * std::uint64_t{motionLoad32(image + start + 8 + 8 * i)};
}

std::uint32_t CMotionData::channelKind(std::uint32_t g, std::uint32_t i) const {
    return motionLoad32(static_cast<const std::uint8_t*>(channel(g, i)));
}

float CMotionData::sampleChannel(std::uint32_t i, float frame) const {
    if (image == nullptr || header()->kind != kMotionKindShapeWeight) return 0.0f;
    // The index test must come first, since channelKind would otherwise read past the entries.
    if (i >= channelCount(0) || channelKind(0, i) != kMotionChannelWeight) return 0.0f;
    // Negative frames and NaN both become 0, and the next line caps the time at the duration.
    float time = frame >= 0.0f ? frame : 0.0f;
    if (time > duration()) time = duration();
    return evaluateCurveSegment(channel(0, i), 0, time);
}

// The object lies inside the block it frees, so both pointers are copied out before the destructor
// runs.
void CMotionData::onFinalRelease() {
    IMemoryAllocator* owner = allocator;
    void* block = image;
    this->~CMotionData();
    owner->free(block);
}

// Returns a motion holding one reference for the caller, or null on any failure.
CMotionData* loadMotionData(IInputStream* stream, IMemoryAllocator* allocator) {
    if (stream == nullptr) return nullptr;
    S_MOTION_HEADER head;
    if (stream->read(&head, 0, sizeof head) != sizeof head) return nullptr;
    if (head.tag != kMotionTag || head.version < kMotionFirstVersion ||
        head.version > kMotionLastVersion) {
        return nullptr;
    }
    if (head.size16 < kMotionHeaderUnits || head.size16 > kMotionMaxUnits) return nullptr;
    head.duration -= kMotionDurationBias;
    if (!(head.duration >= 0.0f)) return nullptr;  // negative or not a number

    if (allocator == nullptr) {
        CDX9System* system = getSystem();
        allocator = system ? system->getAllocator() : nullptr;
    }
    if (allocator == nullptr) return nullptr;
    // The limit on size16 keeps this product at or below 0xFFFFFFF0.
    const std::uint32_t imageBytes = head.size16 * 16;
    const S_ALLOCATION_INFO info{kMotionAllocationTag, 0};
    // One block holds the image with the object right behind it. The image size is a multiple of
    // 16, so the object starts on a 16-byte boundary too.
    auto* block = static_cast<std::uint8_t*>(
        allocator->allocateAligned(std::size_t{imageBytes} + sizeof(CMotionData), 16, &info));
    if (block == nullptr) return nullptr;
    auto* motion = new (block + imageBytes) CMotionData();
    motion->allocator = allocator;
    motion->image = block;
    motion->imageBytes = imageBytes;
    motion->addRef();

    // Stores the checked local copy, whose duration already has the bias removed.
    std::memcpy(block, &head, sizeof head);
    const std::uint32_t rest = imageBytes - static_cast<std::uint32_t>(sizeof head);
    if (stream->read(block, sizeof head, rest) != rest ||
        !motionChannelsInside(block, imageBytes)) {
        // Destroyed directly instead of through a release, as nobody else has seen the object yet.
        motion->~CMotionData();
        allocator->free(block);
        return nullptr;
    }
    // Set only after the whole image has passed the check.
    const std::uint32_t mark = kMotionLoadedMark;
    std::memcpy(block + offsetof(S_MOTION_HEADER, loaded), &mark, sizeof mark);
    return motion;
}

float evaluateCurveSegment(const void* channel, std::uint32_t curve, float time) {
    const auto* base = static_cast<const std::uint8_t*>(channel);
    const std::uint32_t keys = motionLoad32(base + 4 + 8 * std::size_t{curve});
    if (keys == 0) return 0.0f;
    const std::uint8_t* blocks =
        base + 16 * std::size_t{motionLoad32(base + 8 + 8 * std::size_t{curve})};
    // The key times follow the coefficient blocks of all keys.
    const std::uint8_t* times = blocks + 16 * std::size_t{keys};

    // First key time greater than the time; a time equal to a key time belongs to the next.
    std::uint32_t lo = 0;
    std::uint32_t hi = keys;
    while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        if (motionLoadFloat(times + 4 * std::size_t{mid}) > time) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    // Beyond the last key time the last segment is used.
    const std::uint32_t s = lo < keys ? lo : keys - 1;
    // The first segment begins at time 0.
    const float previous = s == 0 ? 0.0f : motionLoadFloat(times + 4 * std::size_t{s - 1});
    const float span = motionLoadFloat(times + 4 * std::size_t{s}) - previous;
    // A segment without length gives t = 0 and avoids a division by zero. With key times 10 and
    // 20, time 15 gives 0.5, while 25 gives 1.5 and extends the last cubic.
    const float t = span > 0.0f ? (time - previous) / span : 0.0f;
    const std::uint8_t* c = blocks + 16 * std::size_t{s};
    const float a = motionLoadFloat(c);
    const float b = motionLoadFloat(c + 4);
    const float cc = motionLoadFloat(c + 8);
    const float d = motionLoadFloat(c + 12);
    return ((a * t + b) * t + cc) * t + d;
}

}  // namespace mgfx
