// Writer of particle region-test records: head, transform node, matrices and shape as bytes.
#include "testing/particle_region_records.h"

#include <algorithm>

namespace z64test {

// Builds the record in a writer of its own, so every offset counts from the record's start. The
// overrides come last, in the order length, size word, single words, so each can spoil what the
// earlier steps wrote.
std::vector<std::uint8_t> particleRegionTestRecord(const ParticleRegionTestPlan& plan) {
    const std::vector<std::uint8_t> shape = emissionShapeRecord(plan.shape);
    const std::vector<std::uint8_t> node = emitterNodeRecord(plan.transform);
    const std::size_t natural = kRegionShapeAt + shape.size();
    ParticleBlockWriter w;
    w.reserve(natural);
    std::copy(node.begin(), node.end(), w.bytes().begin() + kRegionTransformAt);
    std::copy(shape.begin(), shape.end(), w.bytes().begin() + kRegionShapeAt);
    w.putWord(kRegionActionAt, plan.action);
    w.putWord(kRegionFrameMaskAt, plan.frameMask);
    for (std::size_t i = 0; i < 16; ++i) {
        w.putFloat(kRegionPlacementAt + 4 * i, plan.placement[i]);
        w.putFloat(kRegionWorldToRegionAt + 4 * i, plan.worldToRegion[i]);
    }
    // The default size word follows the final length: a record cut to 100 bytes states 100.
    const std::size_t length = plan.recordBytes.value_or(static_cast<std::uint32_t>(natural));
    w.bytes().resize(length, 0);
    if (length >= 4) w.putWord(0, plan.size.value_or(static_cast<std::uint32_t>(length)));
    // These may replace the size word too. A word at 400 grows a 100-byte record to 404 bytes,
    // while its size word stays 100.
    for (const auto& [at, word] : plan.recordWords) {
        if (w.size() < at + 4) w.bytes().resize(at + 4, 0);
        w.putWord(at, word);
    }
    return w.bytes();
}

ParticleLinkedRecord particleRegionTestLinkedRecord(const ParticleRegionTestPlan& plan) {
    return ParticleLinkedRecord{particleRegionTestRecord(plan), {}};
}

}  // namespace z64test
