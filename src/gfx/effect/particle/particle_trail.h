// Trail groups (kinds 4, 5 and 6): their parameters, the particle layout their history and
// their draw callbacks share, and the per-frame history step that fades, ages, lays, trims and
// smooths the ring of points every particle carries.
//
// Kinds 4 (camera-facing ribbon) and 5 (line strip) record one point per sample, kind 6 (two-edge
// ribbon) a segment between two edges. Ring: the head index is the newest point, the tail index
// the oldest; points in use run from the head forward (wrapping) to the tail; head = tail = 0
// with a negative age in point 0 is an empty ring. The group's trail length n (1..256) and
// interval (finite, > 0) are guaranteed by the group check, and so is a ring that fits the
// particle record; the steps still read them through trailParameters and do nothing with values
// that do not hold. Game thread only.
#pragma once

#include <cstdint>

namespace mgfx {

class CParticleGroup;

// Group record fields (kinds 4, 5, 6).
inline constexpr std::uint32_t TRAIL_FLAGS = 560;            // u16
inline constexpr std::uint32_t TRAIL_LENGTH = 562;           // u16: points in the ring
inline constexpr std::uint32_t TRAIL_INTERVAL = 564;         // f32: seconds between two points
inline constexpr std::uint32_t TRAIL_FADE_RATE = 568;        // f32
inline constexpr std::uint32_t TRAIL_CURVATURE = 572;        // f32: curvature weight
inline constexpr std::uint32_t TRAIL_FRAME_ANIMATION = 576;  // self-relative, optional (kinds 4, 6)
inline constexpr std::uint32_t TRAIL_GROUP_BYTES = 580;
// Trail flags (the u16 at 560).
enum : std::uint16_t {
    TRAIL_HEAD_SPRITE = 1u << 0,
    TRAIL_FADE_FACTOR = 1u << 1,  // point alphas times the effect's fade level
    TRAIL_ALONG_V = 1u << 2,
    TRAIL_REVERSED = 1u << 3,
    TRAIL_SMOOTH = 1u << 4,
};
constexpr std::uint32_t kTrailMaxLength = 256;

// Particle record of kinds 4 and 5 (byte offsets). The draw header lies at 32 as in every kind;
// its bytes 16..31 (particle 48..63) hold the draw callback and its context, the group (8 bytes
// each), copied from the template that the group's restart binds. The used length (draw header
// byte 4) is 112 + 32 u, kind 6: 208 + 48 u, u = n when tail < head, else tail + 1.
inline constexpr std::uint32_t TRAIL_USED_LENGTH = 36;  // u32: draw header byte 4
inline constexpr std::uint32_t TRAIL_CALLBACK = 48;     // pointer
inline constexpr std::uint32_t TRAIL_CONTEXT = 56;      // pointer: the group
inline constexpr std::uint32_t TRAIL_POSITION = 64;     // 4 x f32: x, y, z, then the width slot
inline constexpr std::uint32_t TRAIL_HEAD = 80;         // u8
inline constexpr std::uint32_t TRAIL_TAIL = 81;         // u8
inline constexpr std::uint32_t TRAIL_START_FRAME = 82;  // u8: the frame animation's start frame
inline constexpr std::uint32_t TRAIL_FRAME = 83;        // u8: the current frame (kind 4)
inline constexpr std::uint32_t TRAIL_COLOUR = 84;       // u32: blue, green, red, alpha bytes
inline constexpr std::uint32_t TRAIL_RADIUS = 92;       // f32: added to the culling radius
inline constexpr std::uint32_t TRAIL_FRAME_STATE = 96;  // S_FRAME_STATE (kind 4)
inline constexpr std::uint32_t TRAIL_TANGENT = 112;     // 4 x f32: a1, the head's tangent
inline constexpr std::uint32_t TRAIL_TANGENT2 = 128;    // 4 x f32: a2, its change
inline constexpr std::uint32_t TRAIL_RING = 144;        // n points of 32 bytes
inline constexpr std::uint32_t TRAIL_POINT_BYTES = 32;
// A point: position (x, y, z, width), age, alpha, colour, key flag (u8).
inline constexpr std::uint32_t TRAIL_POINT_POSITION = 0;
inline constexpr std::uint32_t TRAIL_POINT_WIDTH = 12;
inline constexpr std::uint32_t TRAIL_POINT_AGE = 16;
inline constexpr std::uint32_t TRAIL_POINT_ALPHA = 20;
inline constexpr std::uint32_t TRAIL_POINT_COLOUR = 24;
inline constexpr std::uint32_t TRAIL_POINT_KEY = 28;

// Particle record of kind 6.
inline constexpr std::uint32_t RIBBON_USED_LENGTH = 36;  // u32
inline constexpr std::uint32_t RIBBON_MATRIX = 64;  // 4x4: the edge axis at 80, position at 112
inline constexpr std::uint32_t RIBBON_AXIS = 80;
inline constexpr std::uint32_t RIBBON_POSITION = 112;
inline constexpr std::uint32_t RIBBON_HEAD = 128;         // u8
inline constexpr std::uint32_t RIBBON_TAIL = 129;         // u8
inline constexpr std::uint32_t RIBBON_START_FRAME = 130;  // u8
inline constexpr std::uint32_t RIBBON_FRAME = 131;        // u8
inline constexpr std::uint32_t RIBBON_COLOUR = 132;       // u32
inline constexpr std::uint32_t RIBBON_RADIUS = 140;       // f32
inline constexpr std::uint32_t RIBBON_FRAME_STATE = 160;  // S_FRAME_STATE
inline constexpr std::uint32_t RIBBON_TANGENT_A = 176;    // a1 of edge A, then a2 at 192
inline constexpr std::uint32_t RIBBON_TANGENT_B = 208;    // a1 of edge B, then a2 at 224
inline constexpr std::uint32_t RIBBON_RING = 240;         // n points of 48 bytes
inline constexpr std::uint32_t RIBBON_POINT_BYTES = 48;
// A point: edge A (4 x f32), edge B (4 x f32), age, alpha, colour, key flag (u8).
inline constexpr std::uint32_t RIBBON_POINT_EDGE_A = 0;
inline constexpr std::uint32_t RIBBON_POINT_EDGE_B = 16;
inline constexpr std::uint32_t RIBBON_POINT_AGE = 32;
inline constexpr std::uint32_t RIBBON_POINT_ALPHA = 36;
inline constexpr std::uint32_t RIBBON_POINT_COLOUR = 40;
inline constexpr std::uint32_t RIBBON_POINT_KEY = 44;

// The particle's alpha (float) and width are found through the field table: field 39 (the
// alpha float the colour messages rescale) and field 33 (the first size, which the spawn's size
// commands fill). A group without one reads 1.0.
constexpr std::uint32_t kTrailAlphaField = 39;
constexpr std::uint32_t kTrailWidthField = 33;
float trailParticleAlpha(const CParticleGroup* group, const std::uint8_t* particle);
float trailParticleWidth(const CParticleGroup* group, const std::uint8_t* particle);

// The group's trail parameters; valid is false when the length is not 1..256, the ring does not
// fit the particle record or the interval is not finite and positive (nothing is laid or drawn
// then). fade is the effect's fade level with TRAIL_FADE_FACTOR, else 1.
struct S_TRAIL_PARAMETERS {
    bool valid;
    std::uint16_t flags;
    std::uint32_t length;
    float interval;
    float fadeRate;
    float curvature;
    float fade;
};
S_TRAIL_PARAMETERS trailParameters(CParticleGroup* group);

// A particle's ring as it may be walked: its length, head and tail (both below the length: a
// particle whose indices are not is read as an empty ring at point 0) and the points in use
// (tail - head + 1, plus the length when tail < head). False when the group's parameters are
// not valid.
struct S_TRAIL_RING {
    std::uint32_t length;
    std::uint32_t head;
    std::uint32_t tail;
    std::uint32_t used;
};
bool trailRing(CParticleGroup* group, const std::uint8_t* particle, S_TRAIL_RING* ring);

// The history steps, run by the particle step of each kind after its common part: fade and age
// the points in use, lay the points due since the head point (at most n: older ones would be
// dropped at once), trim the oldest to (n - 1) x interval, write the used length and, with
// TRAIL_SMOOTH, smooth. Kinds 4 and 5; kind 6.
void updateTrail(CParticleGroup* group, std::uint8_t* particle, float dt);
void updateRibbonTrail(CParticleGroup* group, std::uint8_t* particle, float dt);
// Points between key points placed on the natural cubic spline through the key points, the
// first of them replaced by the particle's current position; nothing with fewer than two key
// points or when every point is one.
void smoothTrail(CParticleGroup* group, std::uint8_t* particle);
void smoothRibbonTrail(CParticleGroup* group, std::uint8_t* particle);

}  // namespace mgfx
