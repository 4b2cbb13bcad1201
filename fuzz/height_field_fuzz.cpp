// Fuzz target of the height-field reader: the bytes load through a stream and from memory, and
// the two agree; an accepted grid answers heights, surface records, the triangles around and
// normals at positions taken from the input, and sweeps capsules placed and moved by the input
// there (a hit within the motion with a unit normal, the description agreeing with its data
// object, no hit without motion); its full and yes-or-no ray casts agree, with and
// without a length limit and with its offsets moved, on rays from the bytes behind the image
// (or from its samples) and on fixed ones (some with zero, NaN or infinite components); nothing
// is left allocated. Decoding reports the grid and every sample.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "fuzz_decode.h"
#include "fuzz_probes.h"
#include "gfx/collision/heightfield/height_field.h"
#include "gfx/collision/heightfield/height_field_query.h"
#include "gfx/collision/ray/collision_ray_cast.h"
#include "gfx/collision/shape/collision_shape.h"
#include "system/mgfx/streams.h"
#include "testing/failing_allocator.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_height_field {

namespace {

constexpr std::size_t kMaxInput = 1 << 20;
constexpr int kPositions = 8;
constexpr std::size_t kMaxRays = 16;

using mgfx::CCollisionHeightFieldData;
using z64test::fuzzCheck;

CCollisionHeightFieldData* heightFieldFuzzLoad(const std::uint8_t* data, std::size_t size,
                                               mgfx::IMemoryAllocator* allocator) {
    mgfx::CByteArrayInputStream stream;
    stream.setBuffer(data, 0, static_cast<std::uint32_t>(size));
    return CCollisionHeightFieldData::load(&stream, allocator);
}

bool heightFieldFuzzSame(float a, float b) {
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

// A world position from two input bytes: over the grid and one cell beyond each side, with the
// far corner and a far-away point among them.
void heightFieldFuzzPosition(const CCollisionHeightFieldData& field, const std::uint8_t* data,
                             std::size_t size, int k, float& x, float& z) {
    if (k == 0) {
        x = field.width() - field.offsetX();
        z = field.depth() - field.offsetZ();
        return;
    }
    if (k == 1) {
        x = -1e30f;
        z = 1e30f;
        return;
    }
    const std::uint8_t a = data[(size - 1 - 2 * k) % size];
    const std::uint8_t b = data[(size - 2 - 2 * k) % size];
    const float cell = field.cellSize();
    x = (static_cast<float>(a) / 255.0f) * (field.width() + 2 * cell) - cell;
    z = (static_cast<float>(b) / 255.0f) * (field.depth() + 2 * cell) - cell;
}

// A signed fraction in [-1, 1] from one input byte.
float heightFieldFuzzSigned(const std::uint8_t* data, std::size_t size, std::size_t at) {
    return (static_cast<float>(data[at % size]) - 127.5f) / 127.5f;
}

// A capsule near the surface at (x, z) and a motion of up to about two cells, both from the
// bytes, swept against the data object and its description.
void heightFieldFuzzSweep(CCollisionHeightFieldData& field, const std::uint8_t* data,
                          std::size_t size, int k, float x, float z) {
    const float cell = field.cellSize();
    const std::size_t at = static_cast<std::size_t>(k) * 9u + 5u;
    mgfx::SCollisionCapsule capsule;
    const float y = field.heightAt(x, z) - field.offsetY();
    capsule.centre = {x, y + heightFieldFuzzSigned(data, size, at) * 2.0f * cell, z, 0.0f};
    Vector4 axis{heightFieldFuzzSigned(data, size, at + 1),
                 heightFieldFuzzSigned(data, size, at + 2),
                 heightFieldFuzzSigned(data, size, at + 3), 0.0f};
    const float axisLength = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    axis = axisLength > 0.01f
               ? Vector4{axis.x / axisLength, axis.y / axisLength, axis.z / axisLength, 0.0f}
               : Vector4{0.0f, 1.0f, 0.0f, 0.0f};
    capsule.axis = axis;
    capsule.halfLength = (heightFieldFuzzSigned(data, size, at + 4) + 1.0f) * 0.5f * cell;
    capsule.radius = (heightFieldFuzzSigned(data, size, at + 5) + 1.0f) * 0.5f * cell;
    const Vector4 m{heightFieldFuzzSigned(data, size, at + 6) * 2.0f * cell,
                    heightFieldFuzzSigned(data, size, at + 7) * 2.0f * cell,
                    heightFieldFuzzSigned(data, size, at + 8) * 2.0f * cell, 0.0f};

    float time = -1.0f;
    Vector4 normal{0.0f, 0.0f, 1.0f, 0.0f};
    const bool hit = field.sweepCapsule(time, normal, capsule, m);
    if (hit) {
        fuzzCheck(time >= 0.0f && time < 1.0f);
        const float length =
            std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
        fuzzCheck(std::fabs(length - 1.0f) < 1e-3f && normal.w == 0.0f);
        fuzzCheck(normal.x * m.x + normal.y * m.y + normal.z * m.z < 0.0f);
    } else {
        fuzzCheck(time == 1.0f);
    }

    mgfx::SCollisionHeightField shape;
    shape.data = &field;
    shape.refresh();
    float shapeTime = -1.0f;
    Vector4 shapeNormal{0.0f, 0.0f, 1.0f, 0.0f};
    fuzzCheck(shape.sweepCapsule(shapeTime, shapeNormal, capsule, m) == hit);
    fuzzCheck(heightFieldFuzzSame(shapeTime, time));
    fuzzCheck(heightFieldFuzzSame(shapeNormal.x, normal.x) &&
              heightFieldFuzzSame(shapeNormal.y, normal.y) &&
              heightFieldFuzzSame(shapeNormal.z, normal.z));

    float still = -1.0f;
    Vector4 stillNormal{0.0f, 0.0f, 0.0f, 0.0f};
    fuzzCheck(!field.sweepCapsule(still, stillNormal, capsule, {0.0f, 0.0f, 0.0f, 0.0f}));
    fuzzCheck(still == 1.0f);
}

// Rays from the bytes behind the image, or from its samples when fewer than one ray's worth
// follow it, and fixed rays aimed at the grid's centre.
void heightFieldFuzzRays(CCollisionHeightFieldData& field, const std::uint8_t* data,
                         std::size_t size) {
    mgfx::SCollisionHeightField shape;
    shape.data = &field;
    shape.refresh();
    const std::uint64_t image =
        CCollisionHeightFieldData::imageSize(field.cellsX(), field.cellsZ());
    const std::size_t from = image + 24 <= size ? static_cast<std::size_t>(image)
                                                : CCollisionHeightFieldData::kFileHeaderSize;
    const Vector4 aim = shape.getCentre();
    const float reach =
        2.0f + std::fmax(shape.width, std::fmax(shape.depth, shape.maxHeight - shape.minHeight));
    const std::vector<mgfx::SCollisionRay> rays =
        z64fuzz::rayProbes(data, size, from, kMaxRays, {aim.x, aim.y, aim.z, 1.0f}, reach);
    mgfx::SCollisionRayOptions limited;
    limited.maxLength = 5.0f;
    const mgfx::SCollisionRayOptions* const choices[] = {nullptr, &limited};
    for (const mgfx::SCollisionRay& ray : rays) {
        for (const mgfx::SCollisionRayOptions* options : choices) {
            z64fuzz::checkRayCast(
                ray,
                [&](Vector4& point, Vector4& normal) {
                    return mgfx::castRay(point, normal, shape, ray, options);
                },
                mgfx::rayHits(shape, ray, options), true);
        }
    }
}

void heightFieldFuzzLine(std::vector<std::uint8_t>& out, const char* text) {
    out.insert(out.end(), text, text + std::strlen(text));
    out.push_back('\n');
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(height_field)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    z64test::FailingAllocator allocator;
    CCollisionHeightFieldData* loaded = heightFieldFuzzLoad(data, size, &allocator);
    CCollisionHeightFieldData* copied =
        CCollisionHeightFieldData::createFromImage(data, size, &allocator);
    fuzzCheck((loaded == nullptr) == (copied == nullptr));
    if (loaded == nullptr) {
        fuzzCheck(allocator.live() == 0);
        return 0;
    }
    fuzzCheck(loaded->cellsX() > 0 && loaded->cellsZ() > 0);
    fuzzCheck(std::isfinite(loaded->cellSize()) && loaded->cellSize() > 0.0f);
    const std::size_t cells = std::size_t{loaded->cellsX()} * loaded->cellsZ();
    for (int k = 0; k < kPositions; ++k) {
        float x = 0.0f, z = 0.0f;
        heightFieldFuzzPosition(*loaded, data, size, k, x, z);
        const float height = loaded->heightAt(x, z);
        fuzzCheck(heightFieldFuzzSame(height, copied->heightAt(x, z)));
        mgfx::SHeightFieldSurfaceInfo info{};
        info.x = x;
        info.z = z;
        loaded->surfaceInfoAt(info);
        fuzzCheck(info.cellId >= 0 && static_cast<std::size_t>(info.cellId) < cells);
        fuzzCheck(info.triangleCase >= 0 && info.triangleCase <= 3);
        mgfx::SCollisionTriangle around[18];
        loaded->trianglesAround(around, x, z);
        Vector4 normal{0, 0, 0, 0};
        loaded->normalAt(normal, x, z);
        const mgfx::SHeightFieldCell cell =
            loaded->cellAt(x + loaded->offsetX(), z + loaded->offsetZ());
        fuzzCheck(cell.column < loaded->cellsX() && cell.row < loaded->cellsZ());
        mgfx::SHeightFieldCellPlane record;
        record.cellId = loaded->cellId(cell.column, cell.row);
        record.caseNumber = static_cast<std::uint32_t>(k);
        loaded->cellTrianglePlane(record);
        heightFieldFuzzSweep(*loaded, data, size, k, x, z);
    }
    heightFieldFuzzRays(*loaded, data, size);
    loaded->setOffset(3.5f, -2.0f, 7.25f);
    heightFieldFuzzRays(*loaded, data, size);
    fuzzCheck(loaded->release() == 0);
    fuzzCheck(copied->release() == 0);
    fuzzCheck(allocator.live() == 0);
    return 0;
}

// The grid as text lines: the cell counts, the cell size and height limits, then each sample's
// word and grid-space height.
bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    if (size > kMaxInput) return false;
    z64test::FailingAllocator allocator;
    CCollisionHeightFieldData* field = heightFieldFuzzLoad(data, size, &allocator);
    if (field == nullptr) return false;
    out.clear();
    char text[96];
    std::snprintf(text, sizeof text, "cells %u %u", unsigned{field->cellsX()},
                  unsigned{field->cellsZ()});
    heightFieldFuzzLine(out, text);
    std::snprintf(text, sizeof text, "cellSize %a", static_cast<double>(field->cellSize()));
    heightFieldFuzzLine(out, text);
    std::snprintf(text, sizeof text, "heights %a %a", static_cast<double>(field->minHeight()),
                  static_cast<double>(field->maxHeight()));
    heightFieldFuzzLine(out, text);
    for (std::uint32_t j = 0; j <= field->cellsZ(); ++j) {
        for (std::uint32_t i = 0; i <= field->cellsX(); ++i) {
            std::snprintf(text, sizeof text, "sample %u %u %08x %a", i, j, field->sample(i, j),
                          static_cast<double>(field->sampleHeight(i, j)));
            heightFieldFuzzLine(out, text);
        }
    }
    field->release();
    return true;
}

}  // namespace z64fuzz_height_field
