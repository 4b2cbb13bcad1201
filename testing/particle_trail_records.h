// Writer of trail groups (kinds 4, 5 and 6) for tests and sample data: the group plan with its
// trail parameters and particle layout, the spawn commands that start a trail particle with an
// empty ring, and the sample block of three trails.
//
// A trail particle keeps the layout the runtime reads (kinds 4 and 5: position 64, head and tail
// bytes 80 and 81, frame bytes 82 and 83, colour 84, alpha 88, extra radius 92, frame state 96
// with lifetime 104 and age 108, tangents 112 and 128, ring of 32-byte points at 144; kind 6:
// world matrix 64 with its position row at 112, head and tail bytes 128 and 129, frame bytes 130
// and 131, colour 132, alpha 136, extra radius 140, width 144, frame state 160 with lifetime 168
// and age 172, tangents 176 to 239, ring of 48-byte points at 240). Behind the ring: kinds 4 and
// 5 their width, and every kind its seed index. The template leaves the ring out; its callback
// bytes (48 to 63) are zero. Every parameter can be written wrong. Pure bytes; functions keep no
// state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "testing/particle_block_writer.h"
#include "testing/particle_group_records.h"

namespace z64test {

// Particle layout (byte offsets).
enum : std::int32_t {
    kTrailPositionOffset = 64,
    kTrailHeadOffset = 80,
    kTrailTailOffset = 81,
    kTrailColourOffset = 84,
    kTrailAlphaOffset = 88,
    kTrailRadiusOffset = 92,
    kTrailLifetimeOffset = 104,
    kTrailAgeOffset = 108,
    kTrailRingOffset = 144,
    kTrailPointBytes = 32,
    kRibbonMatrixOffset = 64,
    kRibbonAxisOffset = 80,
    kRibbonPositionOffset = 112,
    kRibbonHeadOffset = 128,
    kRibbonTailOffset = 129,
    kRibbonColourOffset = 132,
    kRibbonAlphaOffset = 136,
    kRibbonRadiusOffset = 140,
    kRibbonWidthOffset = 144,
    kRibbonLifetimeOffset = 168,
    kRibbonAgeOffset = 172,
    kRibbonRingOffset = 240,
    kRibbonPointBytes = 48,
};
// Trail flags (the group's u16 at 560).
enum : std::uint16_t {
    kTrailHeadSprite = 1u << 0,
    kTrailFadeFactor = 1u << 1,
    kTrailAlongV = 1u << 2,
    kTrailReversed = 1u << 3,
    kTrailSmooth = 1u << 4,
};

struct TrailGroupPlan {
    std::uint32_t kind = 4;  // 4, 5 or 6
    std::uint16_t flags = 0;
    std::uint16_t length = 8;  // points in the ring
    float interval = 0.1f;     // seconds between points
    float fadeRate = 0.0f;
    float curvature = 1.0f;
    // Kinds 4 and 6: the frame animation linked at 576 (frameAnimationRecord); empty: none.
    std::vector<std::uint8_t> frameAnimation;
    std::uint32_t colour = 0xFFFFFFFFu;  // the template's colour word
    float width = 0.1f;                  // the template's width
    float radius = 0.0f;                 // the template's extra radius

    // Wrong on request.
    std::optional<std::uint32_t> particleSize;  // the template's first word
    std::optional<std::uint32_t> lengthWord;    // the u16 at 562 (written as it is)
    std::optional<std::uint32_t> intervalBits;  // the word at 564
    std::optional<std::int32_t> frameAnimationLink;
    // Template words written last (offset in the template, word).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> templateWords;
};

// Fields behind the ring: where the plan puts them.
struct TrailParticleLayout {
    std::uint32_t ringEnd;  // first byte behind the ring
    std::int32_t width;     // field 33
    std::int32_t seed;      // field 57
    std::int32_t local;     // fields 6 and 9: the position (kind 6: the matrix's row 3)
    std::uint32_t particleBytes;
};
TrailParticleLayout trailParticleLayout(const TrailGroupPlan& trail);

// The group plan: the trail kind's record (580 bytes) with its words at 560..579, a callback draw
// header (the colour and size words zero: they are the callback bytes), fields age, lifetime,
// position (kind 6: the world matrix, and field 6 its position row), packed colour, alpha,
// width (33), extra radius (34), local position (9) and seed (57). Updates on, particles die of
// age; no command list (trailSpawnCommands gives one).
ParticleGroupPlan trailGroupPlan(const TrailGroupPlan& trail);

// A start with an empty ring: the kind's head leaf ((0, 3), (0, 4) or (0, 5): the draw header,
// the callback bytes, frames and colour), the ring cleared ((16, 0) or (16, 1)), the lifetime
// (5, 0), the position at the birth point (1, 1), width and radius from the template (6, 2) and
// the alpha from the colour (10, 3).
std::vector<ParticleCommandPair> trailSpawnCommands(std::uint32_t kind);

// Sample effect 002: one block of three trail groups fed by one emitter, each head circling
// the emitter on a program path: a camera-facing ribbon with a head sprite (kind 4), a line
// strip (kind 5) and a two-edge ribbon (kind 6).
std::vector<std::uint8_t> sampleTrailBlock();

}  // namespace z64test
