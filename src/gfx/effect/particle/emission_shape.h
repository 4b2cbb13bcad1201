// Emission shapes: the records inside a particle-system block that particles are born from
// (sphere shells, boxes, cylinders, surfaces, discs, rectangles, cones, circles, lines, points)
// with their operation rows, chosen by kind.
//
// A record is used in place in the effect data: size, kind, the bound operation row, a 4 x 4
// placement matrix (row vectors) and the kind's parameters from byte 80, then its derived
// values. Records are only 4-byte aligned in the data, so the row pointer (bytes 8 to 15) and
// kind 11's two texture pointers (bytes 80 and 88) are read and written through accessors.
// Sampling draws from the effect random generator; nothing else here locks or allocates.
#pragma once

#include <cstdint>

#include "gfx/model/gfx_math.h"

namespace mgfx {

class CDX9Texture;
class CResource;
struct S_EMISSION_SHAPE;

constexpr std::uint32_t kEmissionShapeKindCount = 12;
constexpr std::uint32_t kEmissionShapeHeadBytes = 80;

enum : std::uint32_t {
    EMISSION_SHELL_SECTOR = 0,
    EMISSION_BOX = 1,
    EMISSION_CYLINDER_SECTOR = 2,
    EMISSION_SPHERE_SURFACE = 3,
    EMISSION_DISC = 4,
    EMISSION_RECTANGLE = 5,
    EMISSION_CYLINDER_SIDE = 6,
    EMISSION_CONE_SIDE = 7,
    EMISSION_CIRCLE = 8,
    EMISSION_LINE = 9,
    EMISSION_POINT = 10,
    EMISSION_TEXTURE_POINT = 11,
};

// A kind's eleven operations, in table order.
struct S_EMISSION_SHAPE_OPS {
    std::int32_t (*dimension)();
    float (*measure)(const S_EMISSION_SHAPE* shape);
    Vector4* (*samplePoint)(const S_EMISSION_SHAPE* shape, Vector4* out);
    void (*samplePoints)(const S_EMISSION_SHAPE* shape, std::uint32_t count, Vector4* out);
    bool (*contains)(const S_EMISSION_SHAPE* shape, const Vector4& point);
    void (*updateDerived)(S_EMISSION_SHAPE* shape);
    std::uint32_t (*parameterWordCount)();
    std::uint32_t (*userParameterCount)();
    Vector4* (*wrapPoint)(const S_EMISSION_SHAPE* shape, Vector4* out, const Vector4& point);
    void (*addReferences)(S_EMISSION_SHAPE* shape);
    void (*dropReferences)(S_EMISSION_SHAPE* shape);
};

// The row of a kind (0..11; others are refused by checkEmissionShape and must not reach here).
const S_EMISSION_SHAPE_OPS& emissionShapeOps(std::uint32_t kind);
// A kind's record size in bytes (124, 92, 112, 108, 108, 88, 96, 108, 92, 84, 80, 152), 0 for a
// kind outside 0..11.
std::uint32_t emissionShapeSize(std::uint32_t kind);

struct S_EMISSION_SHAPE {
    std::uint32_t size;
    std::uint32_t kind;
    std::uint8_t opsBytes[8];  // the bound row; any value in the file
    float matrix[16];

    // The kind's parameters and derived values, from byte 80.
    float* parameters() { return reinterpret_cast<float*>(reinterpret_cast<std::uint8_t*>(this) + 80); }
    const float* parameters() const {
        return reinterpret_cast<const float*>(reinterpret_cast<const std::uint8_t*>(this) + 80);
    }
    // Binds the row of the record's kind.
    void bindOperations();
    const S_EMISSION_SHAPE_OPS* operations() const;
    // Kind 11's texture sources (null by default; set only by their binding, never from the file).
    CResource* texture(std::uint32_t which) const;
    void setTexture(std::uint32_t which, CResource* texture);

    // Kind 11's texture source: references moved to the new textures (old ones dropped), the
    // integer and channel mode stored, the rectangle (x0, y0, x1, y1) or the bound texture's
    // size, the 24-byte source area or the display's, and the two option bits.
    void bindTextureSources(CDX9Texture* primary, CDX9Texture* secondary, std::int32_t integer,
                            std::int32_t channelMode, const std::int32_t* rect,
                            const std::uint8_t* sourceArea, bool option0, bool option1);
    void channelWeights(Vector4* out) const;
    void sourceTransform(Vector4* out) const;
};

// The record of emitter message 11: what bindTextureSources takes (a run-time record).
struct S_TEXTURE_SOURCE_MESSAGE {
    CDX9Texture* primary = nullptr;
    CDX9Texture* secondary = nullptr;
    std::int32_t integer = 0;
    std::int32_t channelMode = 0;
    const std::int32_t* rect = nullptr;         // x0, y0, x1, y1, or null
    const std::uint8_t* sourceArea = nullptr;  // 24 bytes, or null
    std::int32_t option0 = 0;
    std::int32_t option1 = 0;
};
static_assert(sizeof(S_EMISSION_SHAPE) == kEmissionShapeHeadBytes);

// Writes the kind's defaults into out (room for emissionShapeSize(kind) bytes): size, kind,
// bound row, identity matrix, default parameters and their derived values. False for a kind
// outside 0..11 (nothing written).
bool initEmissionShape(void* out, std::uint32_t kind);

// True when a record of available bytes is a shape the operations may use: kind 0..11, size at
// least the kind's and within available, and kind 11's texture words zero.
bool checkEmissionShape(const void* record, std::uint32_t available);

}  // namespace mgfx
