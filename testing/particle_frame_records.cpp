// Writers of frame-animation and transform-node records.
#include "testing/particle_frame_records.h"

#include <cstring>

#include "testing/particle_block_writer.h"

namespace z64test {
namespace {

// Kind, a zero word, the word at 8 as given, the count and the rectangles.
std::vector<std::uint8_t> frameRecordBytes(std::uint32_t kind, std::uint32_t word8,
                                           const std::vector<FrameRect>& frames) {
    // Two frames give 16 + 2 * 16 = 48 bytes. The word at 4 is not written after this.
    ParticleBlockWriter w;
    w.reserve(kFrameRecordHeadBytes + 16 * frames.size());
    w.putWord(0, kind);
    w.putWord(8, word8);
    w.putWord(kFrameRecordCountOffset, static_cast<std::uint32_t>(frames.size()));
    std::size_t at = kFrameRecordHeadBytes;
    // Rectangle i starts at 16 + 16 * i, in the order of the vector; an empty vector leaves the
    // head alone with count 0.
    for (const FrameRect& r : frames) {
        w.putFloat(at, r.uMin);
        w.putFloat(at + 4, r.vMin);
        w.putFloat(at + 8, r.uMax);
        w.putFloat(at + 12, r.vMax);
        at += 16;
    }
    return w.bytes();
}

}  // namespace

std::vector<std::uint8_t> frameAnimationRecord(std::uint32_t kind, float speed,
                                               const std::vector<FrameRect>& frames) {
    // The shared writer takes the word at 8 as raw bits, so the float is copied bit for bit
    // instead of converted: 1.0 becomes 0x3F800000.
    std::uint32_t bits = 0;
    std::memcpy(&bits, &speed, 4);
    return frameRecordBytes(kind, bits, frames);
}

std::vector<std::uint8_t> scrollFrameAnimationRecord(std::int16_t scrollU, std::int16_t scrollV,
                                                     const std::vector<FrameRect>& frames) {
    // Each value passes through an unsigned 16-bit type first, so a negative scrollU cannot spread
    // its sign into the upper half. With scrollU -1 and scrollV 2 the word is 0x0002FFFF, which in
    // little-endian order puts scrollU at 8 and scrollV at 10.
    const std::uint32_t word = static_cast<std::uint16_t>(scrollU) |
                               static_cast<std::uint32_t>(static_cast<std::uint16_t>(scrollV))
                                   << 16;
    return frameRecordBytes(4, word, frames);
}

std::uint16_t transformNodeModes(std::uint32_t scaleSource, std::uint32_t rotationMode,
                                 std::uint32_t positionSource) {
    // Sources 1 and 3 with rotation mode 2 give 0x321. Larger values are cut, not refused: 17 is
    // stored as 1. Bits 12 to 15 stay zero.
    return static_cast<std::uint16_t>((scaleSource & 0xFu) | (rotationMode & 0xFu) << 4 |
                                      (positionSource & 0xFu) << 8);
}

std::vector<std::uint8_t> transformNodeRecord(const TransformNodePlan& plan) {
    ParticleBlockWriter w;
    // Reserves the full record at once, so the slot and node words at its end can be written
    // directly and the run-time words between are left alone.
    w.reserve(kTransformNodeRecordBytes);
    w.putHalf(4, static_cast<std::uint16_t>(plan.kind));
    w.putHalf(6, transformNodeModes(plan.scaleSource, plan.rotationMode, plan.positionSource));
    // A slot of -1, the plan's default, is stored as 0xFFFFFFFF.
    w.putWord(224, static_cast<std::uint32_t>(plan.source1Slot));
    w.putWord(228, static_cast<std::uint32_t>(plan.source1Node));
    w.putWord(232, static_cast<std::uint32_t>(plan.source2Slot));
    w.putWord(236, static_cast<std::uint32_t>(plan.source2Node));
    return w.bytes();
}

}  // namespace z64test
