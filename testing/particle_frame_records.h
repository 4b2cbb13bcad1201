// Writers of the frame-animation and transform-node records of particle-system blocks, as
// little-endian bytes to place with ParticleBlockWriter.
//
// A frame animation: kind, a zero word, the speed (kind 4: scrollU and scrollV as two signed
// 16-bit words), the frame count and one rectangle (uMin, vMin, uMax, vMax) per frame. A transform
// node (240 bytes): kind at 4, modes at 6 (scale source bits 0-3, rotation mode 4-7, position
// source 8-11), the slots and nodes at 224..239; its run-time words (distance, matrices, source
// pointers) are stored as zero. Functions keep no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace z64test {

struct FrameRect {
    float uMin, vMin, uMax, vMax;
};

constexpr std::size_t kFrameRecordHeadBytes = 16;
constexpr std::size_t kFrameRecordCountOffset = 12;

// The frame count is frames.size().
std::vector<std::uint8_t> frameAnimationRecord(std::uint32_t kind, float speed,
                                               const std::vector<FrameRect>& frames);
// Kind 4, scroll speeds in 1/1024 texture units a second.
std::vector<std::uint8_t> scrollFrameAnimationRecord(std::int16_t scrollU, std::int16_t scrollV,
                                                     const std::vector<FrameRect>& frames);

constexpr std::size_t kTransformNodeRecordBytes = 240;

struct TransformNodePlan {
    std::int16_t kind = 0;  // 0 composed, 1 copied
    std::uint32_t scaleSource = 0;
    std::uint32_t rotationMode = 0;
    std::uint32_t positionSource = 0;
    std::int32_t source1Slot = -1;
    std::int32_t source1Node = 0;
    std::int32_t source2Slot = -1;
    std::int32_t source2Node = 0;
};

// The modes word (each field's low four bits).
std::uint16_t transformNodeModes(std::uint32_t scaleSource, std::uint32_t rotationMode,
                                 std::uint32_t positionSource);
std::vector<std::uint8_t> transformNodeRecord(const TransformNodePlan& plan);

}  // namespace z64test
