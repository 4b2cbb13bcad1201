// Writer of the draw records that effect batching reads, for tests: sprites (kinds 0, 1 and
// their matrix forms 9, 10), own-frame quads and mesh instances (2, 6, 11, 15), vertex strips
// and line lists (3, 4, 12, 13) and callbacks (5, 14). Little-endian bytes laid out by this
// writer's own offsets; the kind is the plan's, so any kind can be written into any layout.
// Functions keep no state.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace z64test {

inline constexpr std::array<float, 16> kDrawRecordIdentity = {1, 0, 0, 0, 0, 1, 0, 0,
                                                              0, 0, 1, 0, 0, 0, 0, 1};

// The header and texture fields every fixed-size record carries.
struct EffectDrawPlan {
    std::uint16_t kind = 0;
    std::uint16_t flags = 0;
    std::uint16_t layer = 0;
    std::uint16_t material = 0;  // the render type
    std::uint16_t texture = 0;
    std::uint8_t instanceA = 0;
    std::uint8_t instanceB = 0;
    std::array<std::uint8_t, 4> colour = {255, 255, 255, 255};  // blue, green, red, alpha
    float width = 1.0f;
    float height = 1.0f;
    float depth = 1.0f;                                  // a rotated sprite's angle
    std::array<float, 4> uv = {0.0f, 0.0f, 1.0f, 1.0f};  // uMin, vMin, uMax, vMax
    float framePosition = 0.0f;
    std::uint32_t sortValue = 0;     // own-frame layout only
    std::uint16_t instanceWord = 0;  // own-frame layout only
};

// 80 bytes: the header, the texture rectangle, the position and the frame position.
std::vector<std::uint8_t> effectSpriteRecord(const EffectDrawPlan& plan,
                                             const std::array<float, 4>& position);

// 136 bytes: the header, the texture rectangle, the placement (rows x axis, y axis, z axis,
// position), the frame position, the sort value and the instance word.
std::vector<std::uint8_t> effectFrameRecord(const EffectDrawPlan& plan,
                                            const std::array<float, 16>& placement);

struct EffectListVertexPlan {
    std::array<float, 4> position = {0.0f, 0.0f, 0.0f, 1.0f};
    std::uint32_t colour = 0xFFFFFFFFu;  // alpha in the top byte
    float u = 0.0f;
    float v = 0.0f;
};

// 84 + 32 per vertex bytes: kind, flags, layer, material and texture of the plan, the matrix
// where other records keep their colour, sizes and rectangle, the count and the vertices. count
// is written instead of the number of vertices when given.
std::vector<std::uint8_t> effectVertexListRecord(const EffectDrawPlan& plan,
                                                 const std::array<float, 16>& matrix,
                                                 const std::vector<EffectListVertexPlan>& vertices,
                                                 std::optional<std::uint32_t> count = {});

// 32 bytes: kind, flags, layer, material and texture of the plan, the callback's pointer at 16
// and a word at 24.
std::vector<std::uint8_t> effectCallbackRecord(const EffectDrawPlan& plan, void (*callback)(),
                                               std::uint32_t word = 0);

}  // namespace z64test
