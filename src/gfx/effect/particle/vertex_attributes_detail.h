// The vertex attribute operations by name, and the byte rules they share: the attribute table
// and its tests refer to each operation through these declarations.
#pragma once

#include <cstdint>

#include "gfx/effect/particle/effect_draw_record.h"

namespace mgfx::vattr {

// ---- Byte rules ------------------------------------------------------------------------------

// f clamped to [0, 255] and truncated; NaN gives 0.
inline std::uint32_t clampByte(float f) {
    if (!(f > 0.0f)) return 0;
    if (f >= 255.0f) return 255;
    return static_cast<std::uint32_t>(f);
}

// A unit vector as red, green and blue bytes ((c + 1) x 127.5 each), alpha byte 0.
inline std::uint32_t pack(float x, float y, float z) {
    return clampByte((x + 1.0f) * 127.5f) << 16 | clampByte((y + 1.0f) * 127.5f) << 8 |
           clampByte((z + 1.0f) * 127.5f);
}

// The sprite corners in the plane of the camera's right and up axes, vertices 0 to 3, and the
// weight of the axis towards the viewer in the bent corner normals.
constexpr float kCorner = 0.70710677f;
constexpr float kCornerX[4] = {-kCorner, -kCorner, kCorner, kCorner};
constexpr float kCornerY[4] = {kCorner, -kCorner, kCorner, -kCorner};
constexpr float kBend = 0.6f;

// ---- The operations, grouped by the column they serve ----------------------------------------

using SpriteOp = void(const S_EFFECT_RENDER_CONTEXT& context, S_EFFECT_VERTEX* vertices,
                      const std::uint8_t* header);
using RotatedSpriteOp = void(const S_EFFECT_RENDER_CONTEXT& context, S_EFFECT_VERTEX* vertices,
                             const std::uint8_t* header, float sine, float cosine);
using QuadOp = void(const S_EFFECT_RENDER_CONTEXT& context, S_EFFECT_VERTEX* vertices,
                    const std::uint8_t* header, const float* frame);
using DirectedVertexOp = void(const S_EFFECT_RENDER_CONTEXT& context, S_EFFECT_VERTEX* vertex,
                              std::uint32_t colour, const float* direction);
using StripVertexOp = void(const S_EFFECT_RENDER_CONTEXT& context, S_EFFECT_VERTEX* vertex,
                           std::uint32_t colour, const std::uint8_t* header);

// Writes nothing.
SpriteOp none;
RotatedSpriteOp none;
QuadOp none;
DirectedVertexOp none;
StripVertexOp none;

// Camera-facing sprites.
SpriteOp plain, view, grey, corner, size, sizeCorner, frame, frameT, frameB, frameSize, frameTC,
    reflect, reflectC, viewRight, viewRightC;

// Rotated sprites (plain, view and size ignore the angle).
RotatedSpriteOp plain, view, size, rotCorner, rotCornerSize, rotFrame, rotFrameT, rotFrameB,
    rotFrameSize, rotFrameTC, rotReflect, rotReflectC, rotViewRight, rotViewRightC;

// Quads in their own frame (plain ignores the frame).
QuadOp plain, facing, edgeAlpha, facingW, bent, bentW, quadFrame, quadFrameT, quadFrameB,
    quadFrameN, quadFrameView, twoSided, twoSidedFacing, facingNormal, facingNormalW;

// Single vertices with a direction.
DirectedVertexOp point, pointFacing, pointEdgeAlpha;

// Single strip and line vertices.
StripVertexOp strip, stripFrame, stripFrameT;

}  // namespace mgfx::vattr
