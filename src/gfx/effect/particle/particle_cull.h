// Particle culling: every live particle of a group is tested against the effect camera's view,
// the visible ones are registered with the effect engine with their depth key, and, with
// draw-flag bit 3, those outside the view are killed.
//
// The camera's culling values are read once per call into S_CULL_VIEW. Kinds 0, 1 and 2 are the
// groups' drawParticles; the trail kinds (4, 5, 6) and the chain (9) are tested here on their
// own records. A draw registers the particle's draw header (its byte 32) with extra 0. A group
// whose particle record is shorter than its kind needs registers and kills nothing. Game thread
// only.
#pragma once

#include <cstdint>

namespace mgfx {

class CEffectCamera;
class CParticleGroup;
class IEffectEngine;

// Byte offsets in a particle of the fields the tests read.
enum : std::uint32_t {
    CULL_SPRITE_WIDTH = 52,
    CULL_SPRITE_HEIGHT = 56,
    CULL_SPRITE_POSITION = 80,
    CULL_QUAD_AXIS_X = 80,
    CULL_QUAD_AXIS_Y = 96,
    CULL_QUAD_CENTRE = 128,
    CULL_TRAIL_HEAD = 64,     // kinds 4, 5
    CULL_TRAIL_RING = 81,     // byte
    CULL_TRAIL_POINTS = 144,  // + 32 i
    CULL_TRAIL_RADIUS = 92,
    CULL_RIBBON_HEAD = 112,  // kind 6
    CULL_RIBBON_RING = 129,
    CULL_RIBBON_POINTS = 240,  // + 48 i
    CULL_RIBBON_RADIUS = 140,
    CULL_CHAIN_MODE = 192,  // u32, first particle
    CULL_CHAIN_BASE = 200,  // pointer, first particle: float at its byte 52 = base width
    CULL_CHAIN_COLOUR = 64,
    CULL_CHAIN_WIDTH = 72,
    CULL_CHAIN_END_COLOUR = 68,
    CULL_CHAIN_END_WIDTH = 76,
    CULL_CHAIN_AXIS = 96,
    CULL_CHAIN_POSITION = 128,
    CULL_CHAIN_END_POSITION = 160,
    CULL_CHAIN_COUNT = 40,       // u16
    CULL_CHAIN_PAIR = 42,        // u16
    CULL_CHAIN_BASE_WIDTH = 52,  // float in the particle the base pointer names
};

// The least particle record each family reads.
constexpr std::uint32_t kCullSpriteBytes = CULL_SPRITE_POSITION + 16;
constexpr std::uint32_t kCullQuadBytes = CULL_QUAD_CENTRE + 16;
constexpr std::uint32_t kCullChainBytes = CULL_CHAIN_BASE + sizeof(void*);

// Key clamps.
constexpr float kCullQuadKeyLimit = 0.9999881f;   // 0x3F7FFF38
constexpr float kCullTrailKeyLimit = 0.9988079f;  // 0x3F7FB1E0
constexpr float kCullTrailFloorFactor = 1.0000119f;

// Bytes from a draw record's start that its builder reads (a vertex list: with count vertices),
// or 0 for a kind a particle of the group kind may not carry: the indirect kind and the matrix
// forms are made at run time only, callbacks belong to the strip kinds 4, 5, 6 and 9.
std::uint64_t drawRecordNeed(std::uint32_t groupKind, std::uint16_t kind, std::uint32_t count);
// A particle's draw record (at byte 32) as it is now: a kind its group may carry and what its
// builder reads inside the particle's bytes. Attribute operators and spawn commands may have
// changed it since the template was checked.
bool particleDrawRecordFits(std::uint32_t groupKind, const std::uint8_t* particle,
                            std::uint32_t particleBytes);

// The camera values the tests read.
struct S_CULL_VIEW {
    float matrix[16];  // view x effect projection (row vectors)
    float m11, m22;    // the effect projection's x and y scales
    float j;           // |m33 + m34| / 2
    float nearDistance, farDistance;
    float eye[4];
    float viewProjection[16];
};
S_CULL_VIEW makeCullView(const CEffectCamera& camera);

// Where a trail kind keeps its head, ring index, points and extra radius.
struct S_TRAIL_CULL_LAYOUT {
    std::uint32_t headAt;
    std::uint32_t ringAt;  // byte
    std::uint32_t pointsAt;
    std::uint32_t stride;  // bytes per trail point
    std::uint32_t radiusAt;
};
constexpr S_TRAIL_CULL_LAYOUT kTrailCullLayout{CULL_TRAIL_HEAD, CULL_TRAIL_RING, CULL_TRAIL_POINTS,
                                               32, CULL_TRAIL_RADIUS};
constexpr S_TRAIL_CULL_LAYOUT kRibbonCullLayout{CULL_RIBBON_HEAD, CULL_RIBBON_RING,
                                                CULL_RIBBON_POINTS, 48, CULL_RIBBON_RADIUS};

// drawParticles of kinds 0 (sprites), 1 (sprites, margins from width + height) and 2 (quads).
void drawSpriteParticles(CParticleGroup* group, IEffectEngine* engine, CEffectCamera* camera);
void drawSpriteParticles1(CParticleGroup* group, IEffectEngine* engine, CEffectCamera* camera);
void drawQuadParticles(CParticleGroup* group, IEffectEngine* engine, CEffectCamera* camera);
// Trail kinds 4, 5 and 6 (kind 6 with the ribbon layout).
void drawTrailParticles(CParticleGroup* group, IEffectEngine* engine, CEffectCamera* camera);
// The chain (kind 9): the first block's live list drawn pair by pair (below), through the head
// the first particle names (its byte 200) only while chainHeadIsLive finds it; otherwise the
// first particle's head is cleared and nothing is registered or killed. Every registered
// segment carries that checked head at its byte 200, which the segment callback reads.
void drawChainParticles(CParticleGroup* group, IEffectEngine* engine, CEffectCamera* camera);

// The single tests, for one particle: true when it is in view, with its key.
bool cullSprite(const S_CULL_VIEW& view, const std::uint8_t* particle, bool sumMargins, float* key);
bool cullQuad(const S_CULL_VIEW& view, const std::uint8_t* particle, float* key);
// particleBytes: the record's size; a ring index naming a point outside it fails the test.
bool cullTrail(const S_CULL_VIEW& view, const std::uint8_t* particle, std::uint32_t particleBytes,
               const S_TRAIL_CULL_LAYOUT& layout, float* key);

// What the chain's segment builders read and carry from one segment to the next. Mode 0: the
// eye and a window of particles (previous, current, next; next null past the end) with the
// particle whose side axis was last built and the side axis carried on; modes 2 and 3: the
// fixed side axis taken from the camera.
struct S_CHAIN_SEGMENT_STATE {
    float eye[4];
    std::uint8_t* previous;
    std::uint8_t* current;
    std::uint8_t* next;
    std::uint8_t* lastBuilt;
    float carried[4];
    float axis[4];
};
// A builder gets the draw headers of the segment's particles s and d (byte 32 of each).
using ChainSegmentBuilder = void (*)(std::uint8_t* segment, std::uint8_t* next,
                                     S_CHAIN_SEGMENT_STATE* state);
// Slides the mode-0 window one particle on without building.
void advanceChainWindow(S_CHAIN_SEGMENT_STATE* state);

}  // namespace mgfx
