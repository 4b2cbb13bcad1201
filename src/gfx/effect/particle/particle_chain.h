// The chain group (kind 9): a group whose particles, in the order of the first block's live
// list, are drawn as subdivided quads between neighbours. Its row (chainGroupKind), the words
// of its record and of its particles, the segment record the culling and the builders fill,
// and the segment builders the culling picks by the chain's mode.
//
// A chain is meant to hang under a kind-8 group: the parent writes itself at 560 and its
// emitting particle at 568 at run time, and the spawn command (16, 2) copies that particle
// into every chain particle (particle byte 200). That parent particle is the chain's head: its
// draw header gives the render type, colour and base width, its frame state the texture frame.
// Both pointer slots are zero in data (the record check sees to it). A chain particle may
// outlive its head, so the culling draws through a head only after chainHeadIsLive has found it
// among the parent's live particles in that frame, and writes it into every segment it
// registers. Game thread only; the builders keep what they carry in the state the culling gives
// them.
#pragma once

#include <cstdint>

#include "gfx/effect/particle/particle_cull.h"

namespace mgfx {

// Words of the group record behind the sprite layout.
enum : std::uint32_t {
    CHAIN_PARENT_GROUP = 560,     // pointer (run time)
    CHAIN_PARENT_PARTICLE = 568,  // pointer (run time)
    CHAIN_FLAGS = 576,            // u16
    CHAIN_REPEAT = 578,           // u16: the repeat length of flag bit 2
    CHAIN_FRAME_ANIMATION = 580,  // self-relative (optional)
    CHAIN_RECORD_BYTES = 584,
};
// Chain flags (u16 at 576).
enum : std::uint16_t {
    CHAIN_TEXTURE_ALONG_V = 1u << 0,  // the texture runs along the chain in v, else in u
    CHAIN_TEXTURE_REVERSED = 1u << 1,
    CHAIN_TEXTURE_REPEAT = 1u << 2,  // the span times the chain's count over the repeat length
};

// The segment record: a chain particle's draw record (its byte 32), offsets from its start.
enum : std::uint32_t {
    CHAIN_SEGMENT_COUNT = 8,          // u16: particles in the chain
    CHAIN_SEGMENT_NUMBER = 10,        // u16: segment number from 0
    CHAIN_SEGMENT_LIMIT_ACROSS = 14,  // u8: the first subdivision limit
    CHAIN_SEGMENT_LIMIT_ALONG = 15,   // u8: the second
    CHAIN_SEGMENT_START_COLOUR = 32,  // 4 x u8 (blue, green, red, alpha)
    CHAIN_SEGMENT_END_COLOUR = 36,    // the next particle's colour
    CHAIN_SEGMENT_START_WIDTH = 40,   // f32 width factor
    CHAIN_SEGMENT_END_WIDTH = 44,     // the next particle's
    CHAIN_SEGMENT_OWN_AXIS = 64,      // 4 x f32
    CHAIN_SEGMENT_START_POSITION = 96,
    CHAIN_SEGMENT_START_SIDE = 112,  // written by the builder
    CHAIN_SEGMENT_END_POSITION = 128,
    CHAIN_SEGMENT_END_SIDE = 144,  // written by the builder
    CHAIN_SEGMENT_MODE = 160,      // u32 (the first particle's)
    CHAIN_SEGMENT_HEAD = 168,      // pointer: the chain's head particle
};

// In the head particle (a kind-8 particle): its draw header at 32 (colour at 48, size at 52)
// and its frame state at 128 (frame value at 132, age at 140).
enum : std::uint32_t {
    CHAIN_HEAD_DRAW_HEADER = 32,
    CHAIN_HEAD_FRAME = 132,
    CHAIN_HEAD_AGE = 140,
    CHAIN_HEAD_BYTES = CHAIN_HEAD_AGE + 4,  // the least head particle
};

// Least particle record and template of the kind: the segment record's fields up to the head
// pointer.
constexpr std::uint32_t kChainParticleBytes = 208;

// Segment builders: (segment record of s, draw record of the next particle d, state). Mode 0
// along the chain (the sliding window), mode 1 the particles' own axes, modes 2 and 3 the
// state's fixed axis.
void buildSegmentAlongChain(std::uint8_t* segment, std::uint8_t* next,
                            S_CHAIN_SEGMENT_STATE* state);
void buildSegmentOwnAxes(std::uint8_t* segment, std::uint8_t* next, S_CHAIN_SEGMENT_STATE* state);
void buildSegmentFixedAxis(std::uint8_t* segment, std::uint8_t* next, S_CHAIN_SEGMENT_STATE* state);
// By chain mode.
inline constexpr ChainSegmentBuilder kChainSegmentBuilders[4] = {
    buildSegmentAlongChain, buildSegmentOwnAxes, buildSegmentFixedAxis, buildSegmentFixedAxis};

// True when head is a live particle record of the chain's parent group (the pointer at the
// chain's byte 560) and that group's records hold CHAIN_HEAD_BYTES. Only addresses are compared:
// the parent's blocks are walked, and the used list of the one whose records span head; nothing
// head points to is read. False for a null head and for a chain without a parent.
bool chainHeadIsLive(CParticleGroup* chain, const std::uint8_t* head);

// Operation 17: the chain's draw callback and its context (the group) into bytes 48 and 56 of
// every node of the list (first node at the list's byte 24, the next at each node's byte 16).
void bindChainCallbacks(CParticleGroup* group, std::uint8_t* list);

}  // namespace mgfx
