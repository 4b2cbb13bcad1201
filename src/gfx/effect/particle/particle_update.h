// The per-group update, the collision synchronisation of one particle and the release of an
// empty block after a group's update. The sprite and quad kinds' per-particle steps are
// declared with the other kind operations (particle_group_kinds.h).
//
// A particle step ages the particle, kills it once age x kParticleLifetimeTolerance reaches its
// lifetime (draw-flag bit 0), runs the attribute operators (then kills it when draw-flag bit 1 is
// set and its alpha byte is below 2), moves it through the motion record (unless flag bit 4 holds
// it) with the collision synchronisation, lets the frame animation advance its frame state and
// write its UV rectangle, and tests it against the region. Game thread only.
#pragma once

#include <cstdint>

#include "gfx/effect/particle/particle_group.h"

namespace mgfx {

// Byte offsets in a particle of the frame state (S_FRAME_STATE, whose life and age are the
// particle's own) and of the UV rectangle (u0, v0, u1, v1) the animation writes.
constexpr std::uint32_t kSpriteParticleRectOffset = 64;
constexpr std::uint32_t kSpriteParticleFrameStateOffset = 96;
constexpr std::uint32_t kQuadParticleRectOffset = 64;
constexpr std::uint32_t kQuadParticleFrameStateOffset = 144;  // behind the 4x4 placement
// The least particle record the steps of kinds 0, 1 and 2 may be run on.
constexpr std::uint32_t kSpriteParticleStepBytes = kSpriteParticleFrameStateOffset + 16;
constexpr std::uint32_t kQuadParticleStepBytes = kQuadParticleFrameStateOffset + 16;

constexpr float kParticleLifetimeTolerance = 1.0000119f;

// The pieces of the common particle step, for the kinds that add their own part between them:
// the head (age and the lifetime test, the operators and the transparency kill, the motion with
// the collision synchronisation) answers false when it killed the particle; the frame animation
// (its state at stateAt, the rectangle it writes at rectAt, the animation at byte 512); the tail
// (the region test).
bool runParticleStepHead(CParticleGroup* group, std::uint8_t* particle, float dt);
void updateParticleFrame(CParticleGroup* group, std::uint8_t* particle, std::uint32_t stateAt,
                         std::uint32_t rectAt);
void runParticleStepTail(CParticleGroup* group, std::uint8_t* particle);

// The group's update: updateChildManager (top-level groups and child groups alike).
void updateGroup(CParticleGroup* group, float dt, bool emit);
// Moves the particle's collision handle with it; nothing without a collision object or handle.
void syncParticleCollision(CParticleGroup* group, std::uint8_t* particle);
// updateAll while flag bit 5 is set, then frees at most one empty block not built by
// allocatePool: the only block of the chain, or one whose capacity is below twice the free
// slots of the other blocks.
void updateChildManager(CParticleGroup* child, float dt, bool emit);
// Kinds 10 and 11: resets and restarts their attribute operators.
void restartModifiers(CParticleGroup* group);

}  // namespace mgfx
