// Vector sources: the 21 kinds and their check.
#include "gfx/effect/particle/vector_source.h"

#include "gfx/effect/particle/particle_motion.h"

namespace mgfx {
namespace {

void sourceSkeletonBegin(S_VECTOR_SOURCE*) {}
void sourceSkeletonEvaluate(const S_VECTOR_SOURCE*, CParticleGroup*, const std::uint8_t*,
                            Vector4* out) {
    *out = {0.0f, 0.0f, 0.0f, 0.0f};
}
constexpr S_VECTOR_SOURCE_OPS kSourceSkeletonRow{sourceSkeletonBegin, sourceSkeletonEvaluate};

}  // namespace

Vector4 g_sharedVectorSlots[kSharedVectorSlotCount] = {};

const S_VECTOR_SOURCE_OPS g_vectorSourceOps[kVectorSourceKindCount] = {
    kSourceSkeletonRow, kSourceSkeletonRow, kSourceSkeletonRow, kSourceSkeletonRow,
    kSourceSkeletonRow, kSourceSkeletonRow, kSourceSkeletonRow, kSourceSkeletonRow,
    kSourceSkeletonRow, kSourceSkeletonRow, kSourceSkeletonRow, kSourceSkeletonRow,
    kSourceSkeletonRow, kSourceSkeletonRow, kSourceSkeletonRow, kSourceSkeletonRow,
    kSourceSkeletonRow, kSourceSkeletonRow, kSourceSkeletonRow, kSourceSkeletonRow,
    kSourceSkeletonRow};

void S_VECTOR_SOURCE::begin() {}

bool checkVectorSource(const std::uint8_t*, std::uint32_t, const S_PARTICLE_MODULE_BOUNDS&) {
    return false;
}

}  // namespace mgfx
