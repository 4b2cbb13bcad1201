// Motion data: one motion file image kept whole in one block and read in place by the pose
// sampler. The image is checked at load, so that every group, channel and curve it names lies
// inside it. A plain CResource: one thread at a time; loadMotionData may run on a loading thread.
#pragma once

#include <cstdint>

#include "system/mgfx/resource.h"

namespace mgfx {

class IInputStream;
class IMemoryAllocator;

struct S_MOTION_HEADER {  // 48 bytes, the file's layout
    std::uint32_t tag;
    std::uint32_t version;
    std::uint32_t size16;  // file size in 16-byte units, header included
    std::uint8_t kind;     // 4: shape-weight motion
    std::uint8_t flags;    // bit 5: node channels carry quaternions
    std::uint8_t byte14;
    std::uint8_t shapePart;
    float duration;  // adjusted at load
    std::uint32_t word20;
    std::uint32_t loaded;  // a fixed non-zero mark once loaded
    std::uint32_t word28;
    std::uint32_t groups[4];  // group g starts at byte 32 + 16 x groups[g]
};
static_assert(sizeof(S_MOTION_HEADER) == 48);

constexpr std::uint32_t kMotionTag = 0x5639415F;           // "_A9V"
constexpr std::uint32_t kMotionFirstVersion = 0x30303432;  // "0042"
constexpr std::uint32_t kMotionLastVersion = 0x30303435;   // "0045"
constexpr std::uint32_t kMotionLoadedMark = 1;
constexpr std::uint32_t kMotionGroupCount = 4;
constexpr std::uint8_t kMotionKindShapeWeight = 4;
constexpr std::uint8_t kMotionFlagQuaternion = 0x20;
constexpr std::uint32_t kMotionChannelWeight = 401;  // one float curve
// Subtracted from the file's duration at load.
constexpr float kMotionDurationBias = 1.1920928955078125e-05f;

// Channel entry of a group: a node index of the model's index map and the channel's offset
// in 16-byte units from the group start.
struct S_MOTION_CHANNEL_ENTRY {
    std::uint32_t node;
    std::uint32_t offset;
};
static_assert(sizeof(S_MOTION_CHANNEL_ENTRY) == 8);

// Curves a channel of the kind carries (kinds 0..8 and 401); 0 for other kinds.
std::uint32_t motionChannelCurveCount(std::uint32_t kind);

class CMotionData : public CResource {
public:
    const S_MOTION_HEADER* header() const {
        return reinterpret_cast<const S_MOTION_HEADER*>(image);
    }
    float duration() const { return header()->duration; }
    // The time mode: the low four bits of the header flags.
    std::uint32_t timeMode() const { return header()->flags & 0xFu; }
    // A shape-weight motion's weight channel i of group 0 at the frame clamped to [0, duration]
    // (a frame that is not a number counts as 0); 0 for other motions, channels past the count
    // and channels of another kind.
    float sampleChannel(std::uint32_t channel, float frame) const;

    // Group g (below kMotionGroupCount): its channel count, entries and the channel of entry i
    // (i below the count). Each channel's first word is its kind; a channel of a kind
    // motionChannelCurveCount knows has all those curves inside the image.
    std::uint32_t channelCount(std::uint32_t g) const;
    const S_MOTION_CHANNEL_ENTRY* entries(std::uint32_t g) const;
    const void* channel(std::uint32_t g, std::uint32_t i) const;
    std::uint32_t channelKind(std::uint32_t g, std::uint32_t i) const;

    void onFinalRelease() override;

    IMemoryAllocator* allocator = nullptr;
    std::uint8_t* image = nullptr;  // the block; the object lies behind the image
    std::uint32_t imageBytes = 0;
};

// Null allocator: the system object's. Null on any fault, leaving nothing allocated.
CMotionData* loadMotionData(IInputStream* stream, IMemoryAllocator* allocator);

// Curve value of a channel (its first word the channel kind) at a time; the curve index is
// below the kind's curve count. At or past the last key time the last segment continues.
float evaluateCurveSegment(const void* channel, std::uint32_t curve, float time);

}  // namespace mgfx
