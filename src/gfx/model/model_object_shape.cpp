// Shape-weight motions on a model object: weights from the motion, blend, stream exchange.
#include <cstdint>

#include "gfx/model/model_object.h"
#include "gfx/model/motion_data.h"

namespace mgfx {
namespace {

constexpr std::uint32_t kShapeMotionMaxWeights = 64;

// Weights of group 0's weight channels at time x (0 for other channels); the count taken.
std::uint32_t shapeMotionWeights(const CMotionData* motion, float x, float* weights) {
    const std::uint32_t channels = motion->channelCount(0);
    const std::uint32_t n = channels < kShapeMotionMaxWeights ? channels : kShapeMotionMaxWeights;
    for (std::uint32_t i = 0; i < n; ++i) {
        weights[i] = motion->channelKind(0, i) == kMotionChannelWeight
                         ? evaluateCurveSegment(motion->channel(0, i), 0, x)
                         : 0.0f;
    }
    return n;
}

}  // namespace

void CModelObject::applyShapeMotion(const CMotionData* motion, float x) {
    if (shapeData == nullptr || motion == nullptr || motion->image == nullptr) return;
    const S_MOTION_HEADER* header = motion->header();
    CShapePartData* part = shapeData->part(header->shapePart);
    if (part == nullptr) return;
    if (x < 0.0f) x = 0.0f;
    if (x > header->duration) x = header->duration;
    if (header->kind != kMotionKindShapeWeight) return;

    float weights[kShapeMotionMaxWeights];
    const std::uint32_t count = shapeMotionWeights(motion, x, weights);
    if (shapeVertexTable == nullptr) return;
    part->blend(shapeVertexTable, weights, count);

    // The model draws the freshly blended stream; the one it drew is blended next time.
    if (modelData == nullptr || modelData->vertexBuffers == nullptr || part->bufferIndex < 0)
        return;
    const auto b = static_cast<std::uint32_t>(part->bufferIndex);
    if (b >= modelData->vertexBuffers->count || b >= shapeVertexTable->count) return;
    CDX9VertexStream*& drawn = (*modelData->vertexBuffers)[b].stream;
    CDX9VertexStream*& blended = (*shapeVertexTable)[b].stream;
    CDX9VertexStream* swap = drawn;
    drawn = blended;
    blended = swap;
}

}  // namespace mgfx
