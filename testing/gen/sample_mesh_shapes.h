// Low-polygon shapes appended to a sample model part: boxes, cylinders, cones and domes with
// outward normals and texture coordinates, placed by a centre and a yaw, bound to one bone.
#pragma once

#include <cstdint>

#include "testing/gen/sample_model_builder.h"

namespace z64test {

// Where a shape goes: its centre (the base centre for cylinders, cones and domes), a turn about
// the y axis in radians, the bone all its vertices follow, and the texture rectangle its
// coordinates span (u0, v0, u1, v1).
struct SampleShapePlace {
    float centre[3] = {0, 0, 0};
    float yaw = 0.0f;
    std::uint8_t bone = 0;
    float uv[4] = {0, 0, 1, 1};
};

// A box of the given full sizes.
void appendBox(SamplePart& part, const SampleShapePlace& at, float sizeX, float sizeY,
               float sizeZ);
// A cylinder (or a truncated cone) standing on its base: radii at the bottom and the top.
void appendCylinder(SamplePart& part, const SampleShapePlace& at, float bottomRadius,
                    float topRadius, float height, std::uint32_t segments, bool capped = true);
// A cone standing on its base.
void appendCone(SamplePart& part, const SampleShapePlace& at, float radius, float height,
                std::uint32_t segments);
// A four-sided roof: a pyramid over a sizeX x sizeZ base, or a gable (a ridge along x) when
// gable is set.
void appendRoof(SamplePart& part, const SampleShapePlace& at, float sizeX, float sizeZ,
                float height, bool gable);
// A dome: the upper half of a sphere (a whole sphere with full set), normals facing out, or in
// for inward (a sky seen from inside).
void appendDome(SamplePart& part, const SampleShapePlace& at, float radius, std::uint32_t rings,
                std::uint32_t segments, bool full = false, bool inward = false);

}  // namespace z64test
