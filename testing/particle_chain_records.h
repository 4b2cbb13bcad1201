// Writer of chain groups (kind 9) inside a particle-system block, for tests, fuzz corpora and
// sample data, and the sample chain effect's block.
//
// A chain group is a group plan of kind 9 (its 584-byte record) whose template carries the
// chain's mode at byte 192 and its subdivision limits in the draw header's bytes 14 and 15, with
// the chain's texture flags and repeat length at 576 and 578 and an optional frame animation
// placed behind the record and linked at 580. The parent links (560, 568) and the template's
// run-time slots (callback and context at 48..63, the head at 200..207) are zero unless a fault
// asks otherwise. Pure bytes; functions keep no state.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "testing/particle_group_records.h"

namespace z64test {

// A chain particle (byte offsets): the draw header at 32, colour 64, end colour 68, width factor
// 72, end width 76, own axis 96, start position 128, start side 144, end position 160, end side
// 176, the mode 192 (the first particle's), the head pointer 200..207.
enum : std::uint32_t {
    kChainColourAt = 64,
    kChainWidthAt = 72,
    kChainAxisAt = 96,
    kChainPositionAt = 128,
    kChainModeAt = 192,
    kChainHeadAt = 200,
    kChainLeastParticleBytes = 208,
};

struct ChainGroupPlan {
    // The group as any other (kind, record bytes and the kind's words are the writer's).
    ParticleGroupPlan group;
    std::uint16_t flags = 0;                   // bit 0 along v, bit 1 reversed, bit 2 repeated
    std::uint16_t repeat = 0;                  // the repeat length of bit 2
    std::vector<std::uint8_t> frameAnimation;  // linked at 580 when not empty
    std::uint32_t mode = 0;                    // template word 192
    std::uint8_t limitAcross = 1;              // draw header byte 14
    std::uint8_t limitAlong = 1;               // draw header byte 15

    // Wrong on request: raw words over the parent links, the animation link and the template's
    // run-time slots (callback at 48, context at 56, head at 200).
    std::optional<std::uint32_t> parentGroupWord;     // at 560
    std::optional<std::uint32_t> parentParticleWord;  // at 568
    std::optional<std::int32_t> frameAnimationLink;
    std::optional<std::uint32_t> templateCallbackWord;
    std::optional<std::uint32_t> templateContextWord;
    std::optional<std::uint32_t> templateHeadWord;
};

// The group plan that places the chain: its kind, template words and kind records.
ParticleGroupPlan chainGroupPlan(const ChainGroupPlan& plan);

// The sample effect 005: a kind-8 group whose one particle flies an arc and sheds eight chain
// particles a second (they fly off it and live a second), its child: a kind-9 chain of about
// eight particles drawn as camera-facing segments, each subdivided up to six times across and
// along where the chain bends. The kind-8 particle heads the chain (look and base width).
std::vector<std::uint8_t> sampleChainBlock();

}  // namespace z64test
