// Nested particle groups (kinds 3 and 8): groups whose particles carry emitters that spawn into
// child groups the nested group owns, with the nested group's own lists of spawners (0x92) and
// forces (0x94).
//
// A nested particle embeds a source record (a 224-byte placement record) that its children's
// particles link to: kind 3 at byte 96 (its world matrix at 32), kind 8 at 144 (its world
// matrix at 64, its colour at 48, its frame state at 128). The source's state (i16 at +4) is 1
// while the particle lives and 2 once it has ended; its reference count (i32 at +8) counts the
// particles linked to it. Kind 3 keeps a rate slot of 12 bytes per emitter from byte 332 (their
// count at 328), kind 8 one slot at 368. A kind-8 group writes itself at byte 560 of every child
// at its restart and the particle whose emitters run at byte 568 (null otherwise); its children
// are records whose layout leaves 560..575 free. The block check (checkParticleSystemBlock) has
// accepted every list, child and record; children nest at most kNestedGroupMaxDepth levels below
// a group of the block's own table, each reached once. Game thread only.
#pragma once

#include <cstdint>

#include "gfx/effect/particle/particle_group.h"

namespace mgfx {

struct S_EFFECT_VALUE;

// Levels of child groups below a group of the block's table (its children are level 1).
constexpr std::uint32_t kNestedGroupMaxDepth = 4;

// Particle layouts.
enum : std::uint32_t {
    NESTED3_WORLD = 32,  // 4x4
    NESTED3_SOURCE = 96,
    NESTED3_CHECK = 320,       // float: the source is set up from the world matrix while 0
    NESTED3_SLOT_COUNT = 328,  // u32
    NESTED3_SLOTS = 332,       // 12 bytes each: initial rate, rate (the remaining amount), carry
    NESTED3_PARTICLE_BYTES = 332,
    NESTED8_COLOUR = 48,
    NESTED8_WORLD = 64,
    NESTED8_FRAME_STATE = 128,
    NESTED8_CHECK = 140,
    NESTED8_SOURCE = 144,
    NESTED8_SLOT = 368,
    NESTED8_PARTICLE_BYTES = 380,
    NESTED_SLOT_BYTES = 12,
    NESTED_SLOT_REMAINING = 4,
    NESTED_SOURCE_BYTES = 224,
    NESTED_SOURCE_STATE = 4,  // i16
    NESTED_SOURCE_REFS = 8,   // i32
    NESTED_SOURCE_MATRIX = 16,
    NESTED_SOURCE_INVERSE = 80,
    NESTED_SOURCE_MOTION = 144,  // the motion matrix the emitters read
    // Kind 8's texture animation (self-relative, optional) and the record sizes.
    NESTED8_TEXTURE_ANIMATION = 580,
    NESTED3_RECORD_BYTES = 572,
    NESTED8_RECORD_BYTES = 584,
    // Templates: the placement record restart resets (kind 3 at 96, kind 8 at 144).
    NESTED3_TEMPLATE_BYTES = 320,
    NESTED8_TEMPLATE_BYTES = 368,
};
// Draw flag bit 5 (byte 524): finished particles are killed.
constexpr std::uint8_t kNestedKillFinished = 1u << 5;
// Source states.
constexpr std::int16_t kNestedSourceLive = 1;
constexpr std::int16_t kNestedSourceEnded = 2;

// The group's child groups (none for other kinds).
std::uint32_t nestedChildCount(const CParticleGroup* group);
CParticleGroup* nestedChild(CParticleGroup* group, std::uint32_t i);

// Operation 0: a newborn's source record set up while its check float is 0, the nested step,
// then, while it emits, every emitter run with it as the owner (kind 8: it stands at every
// child's byte 568 meanwhile).
void updateNestedParticle(CParticleGroup* group, std::uint8_t* particle, float dt);
// The nested step: a particle that does not emit takes dt 0 and neither ages nor dies of age;
// the age test uses age + dt, then the operators, the motion, the source's motion step, kind 8's
// texture animation, the region test and the ageing. False when the particle was killed.
bool stepNestedParticle(CParticleGroup* group, std::uint8_t* particle, float dt);
// The source record follows the world matrix: its inverse, the motion matrix
// (I - previous x inverse) / dt (zeros unless dt > 0), then the matrix itself.
void advanceParticleMotion(std::uint8_t* source, const std::uint8_t* world, float dt);

// Operation 7: the inner message (value words 0, 2, 3: code, value, extra) to element e (the
// code's top byte; 0xFF: every element, answering the last's) of the list its target byte names:
// 0x92 the spawners, 0x93 and 0x95 the child groups, 0x94 the forces; an element past its list
// or any other target reaches nothing.
std::int32_t routeNestedMessage(CParticleGroup* group, std::uint32_t code, S_EFFECT_VALUE* value,
                                std::uintptr_t extra);
// Operation 6 (any target but 0x93): id 15 sets every live particle's colour floats from the
// bytes of the colour word read; any other id writes its field as a float.
void setNestedParticleParameter(CParticleGroup* group, S_EFFECT_VALUE* value);
std::int32_t handleNestedMessage(CParticleGroup* group, std::uint32_t code, S_EFFECT_VALUE* value,
                                 std::uintptr_t extra);

// Tests: told each step of a nested group's restart, with the record it concerns ("placement
// record", "own records", "emitter", "spawner", "parent link", "child", "force"); null: none.
struct S_NESTED_RESTART_LOG {
    virtual ~S_NESTED_RESTART_LOG() = default;
    virtual void step(const char* name, const void* record) = 0;
};
void setNestedRestartLogForTests(S_NESTED_RESTART_LOG* log);

// True when 'node' is the source record of a particle slot of a pool block of a nested group of
// 'child''s block whose child table holds 'child'. Only addresses are compared.
bool isNestedSourceRecord(const CParticleGroup* child, const std::uint8_t* node);

// The nested layout's part of the group check (the head and the modifiers are checked by
// checkParticleGroup).
struct S_GROUP_CHECK;
bool checkNestedGroupFields(const S_GROUP_CHECK& check);

}  // namespace mgfx
