// Draw records for tests, written field by field at this writer's own offsets.
#include "testing/effect_draw_record_writer.h"

#include <cstring>

namespace z64test {

namespace {

void drawPutHalf(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t value) {
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void drawPutWord(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void drawPutFloat(std::vector<std::uint8_t>& out, std::size_t at, float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    drawPutWord(out, at, bits);
}

void drawPutFloats(std::vector<std::uint8_t>& out, std::size_t at, const float* values, int count) {
    for (int i = 0; i < count; ++i)
        drawPutFloat(out, at + 4 * static_cast<std::size_t>(i), values[i]);
}

// Bytes 0..15: kind, flags, a zero word, layer, material, texture and the two instance bytes.
void drawPutIdentity(std::vector<std::uint8_t>& out, const EffectDrawPlan& plan) {
    drawPutHalf(out, 0, plan.kind);
    drawPutHalf(out, 2, plan.flags);
    drawPutHalf(out, 8, plan.layer);
    drawPutHalf(out, 10, plan.material);
    drawPutHalf(out, 12, plan.texture);
    out[14] = plan.instanceA;
    out[15] = plan.instanceB;
}

// Bytes 16..47: colour, width, height, depth and the texture rectangle.
void drawPutAppearance(std::vector<std::uint8_t>& out, const EffectDrawPlan& plan) {
    for (int i = 0; i < 4; ++i) out[16 + i] = plan.colour[i];
    drawPutFloat(out, 20, plan.width);
    drawPutFloat(out, 24, plan.height);
    drawPutFloat(out, 28, plan.depth);
    drawPutFloats(out, 32, plan.uv.data(), 4);
}

}  // namespace

std::vector<std::uint8_t> effectSpriteRecord(const EffectDrawPlan& plan,
                                             const std::array<float, 4>& position) {
    std::vector<std::uint8_t> out(80, 0);
    drawPutIdentity(out, plan);
    drawPutAppearance(out, plan);
    drawPutFloats(out, 48, position.data(), 4);
    drawPutFloat(out, 68, plan.framePosition);
    return out;
}

std::vector<std::uint8_t> effectFrameRecord(const EffectDrawPlan& plan,
                                            const std::array<float, 16>& placement) {
    std::vector<std::uint8_t> out(136, 0);
    drawPutIdentity(out, plan);
    drawPutAppearance(out, plan);
    drawPutFloats(out, 48, placement.data(), 16);
    drawPutFloat(out, 116, plan.framePosition);
    drawPutWord(out, 128, plan.sortValue);
    drawPutHalf(out, 132, plan.instanceWord);
    return out;
}

std::vector<std::uint8_t> effectVertexListRecord(const EffectDrawPlan& plan,
                                                 const std::array<float, 16>& matrix,
                                                 const std::vector<EffectListVertexPlan>& vertices,
                                                 std::optional<std::uint32_t> count) {
    std::vector<std::uint8_t> out(84 + 32 * vertices.size(), 0);
    drawPutIdentity(out, plan);
    drawPutFloats(out, 16, matrix.data(), 16);
    drawPutWord(out, 80, count.value_or(static_cast<std::uint32_t>(vertices.size())));
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const std::size_t at = 84 + 32 * i;
        drawPutFloats(out, at, vertices[i].position.data(), 4);
        drawPutWord(out, at + 16, vertices[i].colour);
        drawPutFloat(out, at + 24, vertices[i].u);
        drawPutFloat(out, at + 28, vertices[i].v);
    }
    return out;
}

std::vector<std::uint8_t> effectCallbackRecord(const EffectDrawPlan& plan, void (*callback)(),
                                               std::uint32_t word) {
    std::vector<std::uint8_t> out(32, 0);
    drawPutIdentity(out, plan);
    std::memcpy(out.data() + 16, &callback, sizeof callback);
    drawPutWord(out, 24, word);
    return out;
}

}  // namespace z64test
