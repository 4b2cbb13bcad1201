// Transform nodes: the world matrix of an emitter or particle group, composed each step from
// one or two attachment points (anything with node matrices) or copied from a followed matrix,
// with its inverse and the velocity of the frame.
//
// The record is used in place in the effect data (240 bytes): kind (0 composed, 1 copied),
// modes (bits 0-3 scale source, 4-7 rotation mode, 8-11 position source; sources 0 none, 1 the
// first attachment, 2 the second), distance, matrix, inverse, velocity, two source pointers and
// the attachment slots and nodes. Records are only 4-byte aligned in the data, so the pointers
// are read and written through accessors. Game thread only.
#pragma once

#include <cstdint>

#include "gfx/model/gfx_math.h"

namespace mgfx {

class CEffectContainer;
class IModelAttachment;

constexpr std::uint32_t kEffectTransformBytes = 240;

enum : std::int16_t {
    EFFECT_TRANSFORM_COMPOSED = 0,
    EFFECT_TRANSFORM_COPIED = 1,
};

struct S_EFFECT_TRANSFORM {
    std::uint32_t unused0;
    std::int16_t kind;
    std::uint16_t modes;
    std::uint32_t unused8;
    float distance;
    float matrix[16];
    float inverse[16];
    float velocity[16];
    std::uint8_t source1Bytes[8];  // kind 0: an attachment; kind 1: the matrix followed
    std::uint8_t source2Bytes[8];
    std::int32_t source1Slot;  // of the owning container's attachment slots; negative: none
    std::int32_t source1Node;
    std::int32_t source2Slot;
    std::int32_t source2Node;

    std::uint32_t scaleSource() const { return modes & 0xFu; }
    std::uint32_t rotationMode() const { return (modes >> 4) & 0xFu; }
    std::uint32_t positionSource() const { return (modes >> 8) & 0xFu; }

    IModelAttachment* source1() const;
    IModelAttachment* source2() const;
    const float* followedMatrix() const;  // kind 1's source1
    void setSource1Pointer(const void* p);
    void setSource2Pointer(const void* p);

    // Recomputes matrix, inverse and velocity (zeros unless dt > 0).
    void update(float dt);
    // Kind 0: the matrix composed from the attachments.
    void compose(float* out);
    // Kind 1: the followed matrix, or the current one without.
    void copySource(float* out) const;
    // Kind 1: takes m directly; the first call remembers m as the matrix followed.
    void setSourceMatrix(const float* m, float dt);
    // A new first attachment; update(0) when it differs.
    void setSource1(IModelAttachment* attachment);
    // Re-resolves both attachments from the container's slots; update(0) when either changed.
    bool rebind(const CEffectContainer& container);
};
static_assert(sizeof(S_EFFECT_TRANSFORM) == kEffectTransformBytes);

// The rotation by the angle whose sine is s and cosine c about the axis (normalised first unless
// its squared length lies in [0.9999881, 1.0000119]), row-vector convention.
float* axisRotationMatrix(float* out, const float* axis, float s, float c);

}  // namespace mgfx
