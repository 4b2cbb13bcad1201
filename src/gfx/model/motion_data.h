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

class CMotionData : public CResource {
public:
    const S_MOTION_HEADER* header() const { return reinterpret_cast<const S_MOTION_HEADER*>(image); }
    float duration() const { return header()->duration; }

    void onFinalRelease() override;

    IMemoryAllocator* allocator = nullptr;
    std::uint8_t* image = nullptr;  // the block; the object lies behind the image
    std::uint32_t imageBytes = 0;
};

// Null allocator: the system object's. Null on any fault, leaving nothing allocated.
CMotionData* loadMotionData(IInputStream* stream, IMemoryAllocator* allocator);

// Curve value of a channel (its first word the channel kind) at a time below the curve's last
// key time.
float evaluateCurveSegment(const void* channel, std::uint32_t curve, float time);

}  // namespace mgfx
