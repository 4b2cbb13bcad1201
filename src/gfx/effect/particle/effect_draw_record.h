// The records a frame of effects is built from: the 32-byte effect vertex, the draw records the
// particle groups keep in their particles (a 32-byte draw header and the kind's body), the
// render context a frame's camera gives, the 20-byte draw command and the render-type tables.
//
// Draw records are byte views (little-endian, any alignment: read through memcpy); a record's
// offsets below are from its first byte, which is byte 32 of a particle. Plain data, no state.
#pragma once

#include <cstdint>
#include <cstring>

#include "gfx/model/gfx_math.h"
#include "gfx/shader/effect_shader_interface.h"

namespace mgfx {

// One vertex of the effect draw stream.
struct S_EFFECT_VERTEX {
    float x, y, z;
    float extra;       // X: 1.0 unless an attribute operation writes it
    std::uint32_t c0;  // alpha in bits 24-31, red 16-23, green 8-15, blue 0-7
    std::uint32_t c1;
    float u, v;
};
static_assert(sizeof(S_EFFECT_VERTEX) == 32);

// Builder kinds (the u16 at byte 0 of a draw record).
enum : std::uint16_t {
    DRAW_KIND_SPRITE = 0,
    DRAW_KIND_ROTATED_SPRITE = 1,
    DRAW_KIND_QUAD = 2,
    DRAW_KIND_STRIP = 3,
    DRAW_KIND_LINE_LIST = 4,
    DRAW_KIND_CALLBACK = 5,
    DRAW_KIND_MESH = 6,
    DRAW_KIND_NOTHING = 7,
    DRAW_KIND_INDIRECT = 8,
    DRAW_KIND_MATRIX_BASE = 9,  // 9..17: kinds 0..8 with a matrix
    DRAW_KIND_COUNT = 18,
};

// Draw record flags (the u16 at byte 2).
enum : std::uint16_t {
    DRAW_FLAG_AXIS_BILLBOARD = 1u << 0,
    DRAW_FLAG_EDGE_FADE = 1u << 1,
    DRAW_FLAG_FADE_COLOUR = 1u << 2,
    DRAW_FLAG_OPAQUE_ALPHA = 1u << 3,  // also the strips' alpha test mode
    DRAW_FLAG_FADE_FIRST_PASS = 1u << 4,
    DRAW_FLAG_ALPHA_TOP = 1u << 5,  // alphaS / the instance byte's top bit
    DRAW_FLAG_CAMERA_BILLBOARD = 1u << 6,
    DRAW_FLAG_STATE = 1u << 7,  // copied into the command's state flags
};

// Byte offsets of a draw record.
enum : std::uint32_t {
    DRAW_KIND = 0,         // u16
    DRAW_FLAGS = 2,        // u16
    DRAW_USED_LENGTH = 4,  // u32, trail kinds
    DRAW_LAYER = 8,        // u16 (the queue)
    DRAW_MATERIAL = 10,    // u16 (the render type)
    DRAW_TEXTURE = 12,     // u16 (the texture slot)
    DRAW_BYTE_A = 14,      // u8: A, the first instance byte
    DRAW_BYTE_B = 15,      // u8: B, the second instance byte
    DRAW_COLOUR = 16,      // u32 (bytes blue, green, red, alpha)
    DRAW_WIDTH = 20,       // f32 (the size)
    DRAW_HEIGHT = 24,      // f32
    DRAW_DEPTH = 28,       // f32: depth, the rotated sprite's angle, or W
    DRAW_HEADER_BYTES = 32,
    DRAW_UV = 32,            // 4 x f32: uMin, vMin, uMax, vMax
    DRAW_POSITION = 48,      // 4 x f32 (sprites), or
    DRAW_PLACEMENT = 48,     // 4 x 4 f32: x axis, y axis, z axis, position (own-frame kinds)
    DRAW_SPRITE_FRAME = 68,  // f32 frame position of a sprite (its frame state's frame)
    DRAW_SPRITE_BYTES = 80,
    DRAW_QUAD_FRAME = 116,     // f32 frame position of an own-frame record
    DRAW_SORT_VALUE = 128,     // u32, mesh instances
    DRAW_INSTANCE_WORD = 132,  // u16, mesh instances
    DRAW_QUAD_BYTES = 136,
    // Vertex lists (kinds 3, 4, 12, 13): a matrix where the others keep colour, sizes and UVs.
    DRAW_LIST_MATRIX = 16,
    DRAW_LIST_COUNT = 80,     // u32
    DRAW_LIST_VERTICES = 84,  // count x S_EFFECT_LIST_VERTEX
    // Callbacks (kinds 5, 14): the strip kinds' restart writes them.
    DRAW_CALLBACK = 16,       // pointer (EffectDrawCallback)
    DRAW_CALLBACK_WORD = 24,  // u32
};

// A vertex of a vertex-list record.
struct S_EFFECT_LIST_VERTEX {
    float position[4];
    std::uint32_t colour;
    std::uint32_t unused;
    float u, v;
};
static_assert(sizeof(S_EFFECT_LIST_VERTEX) == 32);

// Kind 8, made by the effect duplicator only: a record drawn through a placement matrix. The
// matrix carries the placement's weight in element [1][3], scaled by 2^-112. meshPart is the
// sub-mesh the wrapped record was registered with (null for none).
struct S_EFFECT_INDIRECT_RECORD {
    std::uint16_t kind;  // DRAW_KIND_INDIRECT
    std::uint16_t unused[3];
    const std::uint8_t* record;
    const float* matrix;
    const S_EFFECT_MESH_PART* meshPart = nullptr;
};

inline std::uint16_t drawRecordU16(const std::uint8_t* record, std::uint32_t at) {
    std::uint16_t v;
    std::memcpy(&v, record + at, sizeof v);
    return v;
}
inline std::uint32_t drawRecordU32(const std::uint8_t* record, std::uint32_t at) {
    std::uint32_t v;
    std::memcpy(&v, record + at, sizeof v);
    return v;
}
inline float drawRecordFloat(const std::uint8_t* record, std::uint32_t at) {
    float v;
    std::memcpy(&v, record + at, sizeof v);
    return v;
}
inline void setDrawRecordU16(std::uint8_t* record, std::uint32_t at, std::uint16_t v) {
    std::memcpy(record + at, &v, sizeof v);
}
inline void setDrawRecordU32(std::uint8_t* record, std::uint32_t at, std::uint32_t v) {
    std::memcpy(record + at, &v, sizeof v);
}
inline void setDrawRecordFloat(std::uint8_t* record, std::uint32_t at, float v) {
    std::memcpy(record + at, &v, sizeof v);
}

// The weight a matrix carries in element [1][3] (scaled by 2^-112 there).
constexpr float kEffectWeightScale = 5.192297e+33f;  // 2^112
inline float effectMatrixWeight(const float* m) { return m[7] * kEffectWeightScale; }

// ---- Render types and techniques -------------------------------------------------------------

constexpr std::uint32_t kRenderTypeCount = 58;  // rows of the attribute and technique tables
constexpr std::int32_t kNoTechnique = -1;

// The technique of render type low byte c: the table for c <= 57, c - 73 for c >= 73, none for
// 58..72 (their draws are skipped).
std::int32_t techniqueOfRenderType(std::uint32_t renderType);

// The camera data a frame's vertex attributes read (prepareCameraAttributes fills the packs).
struct S_EFFECT_CAMERA_ATTRIBUTES {
    std::uint32_t packV;
    std::uint32_t packR;
    std::uint32_t packR2;  // the same value as packR
    std::uint32_t packNegU;
    std::uint32_t cornerNormal[4];
    std::uint32_t cornerReflection[4];
};

struct S_EFFECT_RENDER_CONTEXT;

// One row of the vertex attribute table: the five operations of a render type.
struct S_VERTEX_ATTRIBUTE_ROW {
    // Column 0: four camera-facing sprite vertices.
    void (*fillSprite)(const S_EFFECT_RENDER_CONTEXT& context, S_EFFECT_VERTEX* vertices,
                       const std::uint8_t* header);
    // Column 1: the same, rotated by the angle given as its sine and cosine.
    void (*fillRotatedSprite)(const S_EFFECT_RENDER_CONTEXT& context, S_EFFECT_VERTEX* vertices,
                              const std::uint8_t* header, float sine, float cosine);
    // Column 2: a quad in its own frame (rows x axis, y axis, z axis = normal, position).
    void (*fillQuad)(const S_EFFECT_RENDER_CONTEXT& context, S_EFFECT_VERTEX* vertices,
                     const std::uint8_t* header, const float* frame);
    // Column 3: one vertex with a direction.
    void (*fillDirectedVertex)(const S_EFFECT_RENDER_CONTEXT& context, S_EFFECT_VERTEX* vertex,
                               std::uint32_t colour, const float* direction);
    // Column 4: one strip or line vertex.
    void (*fillVertex)(const S_EFFECT_RENDER_CONTEXT& context, S_EFFECT_VERTEX* vertex,
                       std::uint32_t colour, const std::uint8_t* header);
};

// The 58 rows and the 58 technique words (low 16 bits the technique number).
extern const S_VERTEX_ATTRIBUTE_ROW kVertexAttributeRows[kRenderTypeCount];
extern const std::uint32_t kRenderTypeTechniques[kRenderTypeCount];

// What the builders of one frame read: the camera's world matrix rows and view direction, the
// packed camera attributes and the two tables.
struct S_EFFECT_RENDER_CONTEXT {
    Vector4 viewDir;        // unit vector from the eye towards the target
    Vector4 cameraRight;    // R, world row 0 (w 0)
    Vector4 cameraUp;       // U, world row 1 (w 0)
    Vector4 cameraForward;  // V, world row 2: towards the viewer (w 0)
    Vector4 cameraPos;      // the eye, world row 3 (w 1)
    S_EFFECT_CAMERA_ATTRIBUTES attributes;
    const S_VERTEX_ATTRIBUTE_ROW* colourRows = kVertexAttributeRows;
    const std::uint32_t* blendIndices = kRenderTypeTechniques;
};

// Fills the camera rows from a camera's world matrix (rows right, up, back, eye) and its view
// direction, then the packed attributes.
void setRenderContextCamera(S_EFFECT_RENDER_CONTEXT& context, const float* world,
                            const Vector4& viewDir);
// The packs of the context's rows: packV, packR (twice), packNegU, the corner normals and their
// reflections.
void prepareCameraAttributes(S_EFFECT_RENDER_CONTEXT& context);

// Each of the four bytes trunc(a (1 - t) + b t).
std::uint32_t lerpColour(std::uint32_t a, std::uint32_t b, float t);

// ---- Draw commands ---------------------------------------------------------------------------

// Primitive types of commands (the device's indices; 8 = instance records).
enum : std::uint32_t {
    EFFECT_PRIMITIVE_LINE_LIST = 1,
    EFFECT_PRIMITIVE_LINE_STRIP = 2,
    EFFECT_PRIMITIVE_TRIANGLE_STRIP = 4,
    EFFECT_PRIMITIVE_INSTANCE = 8,
};
constexpr std::uint32_t kEffectOpaqueLayer = 6;        // commands filled from the back
constexpr std::uint32_t kEffectMaxRunVertices = 4095;  // the command's 12-bit count

// A built frame's commands name their texture set by its index in the frame's table: a vertex
// run in word 2 (over its sort key), a mesh instance in bits 0-27 of word 0 (over its key).
inline void setCommandTextureSet(S_EFFECT_COMMAND& command, std::uint32_t index) {
    if (isInstancedBlendIndex(command.blendIndex())) {
        command.words[0] = (command.words[0] & 0xF0000000u) | (index & 0x0FFFFFFFu);
    } else {
        command.words[2] = index;
    }
}

}  // namespace mgfx
