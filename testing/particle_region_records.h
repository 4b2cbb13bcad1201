// Writer of particle region-test records as the bytes they have inside a particle-system block,
// for tests, fuzz corpora and sample data.
//
// A record is 384 bytes of head and the emission shape behind it: size, action, frame mask, the
// 240-byte transform node at byte 16 (the transform node writer's bytes with the matrices it
// starts with), the placement matrix at 256, the world-to-region matrix at 320 (run time; zero
// unless given) and the shape at 384. Every word, the size, the nested transform and shape can
// be written wrong through the plan. Pure bytes; functions keep no state.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "testing/particle_block_writer.h"
#include "testing/particle_emitter_records.h"
#include "testing/particle_shape_records.h"

namespace z64test {

// Field offsets of the region-test record.
enum : std::uint32_t {
    kRegionActionAt = 4,
    kRegionFrameMaskAt = 8,
    kRegionTransformAt = 16,
    kRegionPlacementAt = 256,
    kRegionWorldToRegionAt = 320,
    kRegionShapeAt = 384,
};

struct ParticleRegionTestPlan {
    std::uint32_t action = 0;  // 0..4 in a valid file
    std::uint32_t frameMask = 0;
    // The transform node (its pointer slots, sourceWords, zero in a valid file).
    EmitterNodePlan transform;
    ShapeMatrix placement = shapeIdentityMatrix();
    ShapeMatrix worldToRegion{};
    EmissionShapeRecord shape{.kind = 1, .parameters = {2.0f, 2.0f, 2.0f}};

    // Wrong on request.
    std::optional<std::uint32_t> size;         // the size word (default: the bytes written)
    std::optional<std::uint32_t> recordBytes;  // bytes written (default: 384 + the shape's)
    // Written last (offset in the record, word); offsets past the record grow it.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> recordWords;
};

std::vector<std::uint8_t> particleRegionTestRecord(const ParticleRegionTestPlan& plan);
// The same bytes for ParticleGroupPlan::regionTest (it links no force).
ParticleLinkedRecord particleRegionTestLinkedRecord(const ParticleRegionTestPlan& plan);

}  // namespace z64test
