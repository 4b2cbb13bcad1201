// Writer of particle-group records inside a particle-system block, for tests, fuzz corpora and
// sample data.
//
// A group record (kinds 0, 1, 2: 548 bytes; kinds 10, 11: 524, the head and their modifier words;
// the other kinds as below)
// is placed with its template (render description, draw header at its byte 32), its command list
// (empty unless given), an optional frame animation and the other optional records behind it (the
// operators, motion, region test and collision settings), each linked by a self-relative
// offset; the record's system offset points at the block's start. Run-time words are zero, the
// collision registration -1. Every offset, count and kind can be written wrong through the plan's
// overrides. Pure bytes; functions keep no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "testing/particle_block_writer.h"

namespace z64test {

constexpr std::size_t kGroupHeadBytes = 496;
constexpr std::size_t kSpriteGroupBytes = 548;
// The records of the kinds behind the head (their kind fields included).
constexpr std::size_t kNestedGroupBytes3 = 572;
constexpr std::size_t kNestedGroupBytes8 = 584;
constexpr std::size_t kTrailGroupBytes = 580;
constexpr std::size_t kMeshGroupBytes = 600;
constexpr std::size_t kChainGroupBytes = 584;
constexpr std::size_t kGroupFieldCount = 76;
constexpr std::size_t kGroupTemplateDrawHeader = 32;

// Sprite particles (kinds 0 and 1): UV rectangle 64..79, position 80..95, frame state 96..111
// (start frame, frame, lifetime, age).
constexpr std::int32_t kSpriteUvOffset = 64;
constexpr std::int32_t kSpritePositionOffset = 80;
constexpr std::int32_t kSpriteFrameStateOffset = 96;
constexpr std::int32_t kSpriteLifetimeOffset = 104;
constexpr std::int32_t kSpriteAgeOffset = 108;
constexpr std::uint32_t kSpriteParticleBytes = 112;

struct DrawHeaderPlan {
    std::uint16_t kind = 0;  // the builder kind
    std::uint16_t flags = 0;
    std::uint16_t queue = 0;  // the layer
    std::uint16_t renderType = 0;
    std::uint16_t textureSlot = 0;
    std::uint8_t alpha = 0;  // byte 14, A
    std::uint8_t byteB = 0;  // byte 15, B
    std::uint32_t colour = 0xFFFFFFFFu;
    float size = 1.0f;  // the width
    float height = 0.0f;
    float depth = 0.0f;  // depth, angle or W
};

struct ParticleGroupPlan {
    std::uint32_t kind = 0;
    std::uint32_t flags = 0;
    std::uint32_t poolA = 1;
    std::uint32_t poolB = 8;
    // The template's first word; the template itself spans templateBytes (0: the particle size,
    // at least 64 so the draw header and the words behind it fit).
    std::uint32_t particleSize = kSpriteParticleBytes;
    std::uint32_t templateBytes = 0;
    std::int32_t templateBoundary = -1;  // -1: the particle size
    std::int32_t templateSpan = 0;
    // Field table entries (field number, offset); every other entry is -1.
    std::vector<std::pair<std::uint32_t, std::int32_t>> fields;
    DrawHeaderPlan drawHeader;
    std::uint8_t drawFlags = 0;
    // Template bytes written after the draw header (offset in the template, word).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> templateWords;
    // Placed behind the record and linked at 512 (kinds 0, 1, 2) when not empty.
    std::vector<std::uint8_t> frameAnimation;
    // The command list's bytes (particle_command_records.h); empty: a list of no commands.
    std::vector<std::uint8_t> commandList;
    // Attribute operator records, placed behind the record with their table (count and table at
    // 520 and 524; kinds 10 and 11 at 516 and 520).
    std::vector<std::vector<std::uint8_t>> modifiers;
    // The motion record (linked at 516) and the region test (at 540) of kinds 0 to 2, placed
    // behind the record when not empty; their force links name the block's forces.
    ParticleLinkedRecord motion;
    ParticleLinkedRecord regionTest;
    // The collision settings of kinds 0 to 2 (particle_collision_records.h), placed behind the
    // record and linked at 544 when not empty.
    std::vector<std::uint8_t> collisionSettings;

    // The kind's own records (nested lists, trail, mesh and chain tables...): called once the
    // record and the sub-records above are placed, with the writer and the record's offset; it
    // places what it needs behind them and writes and links the kind's fields itself. The
    // recordWords below are written after it.
    std::function<void(ParticleBlockWriter&, std::size_t record)> placeKindRecords;

    // Wrong on request: raw words written over what the writer would write.
    std::optional<std::uint32_t> recordBytes;  // bytes reserved for the record
    std::optional<std::int32_t> renderDescriptionLink;
    std::optional<std::int32_t> systemLink;
    std::optional<std::int32_t> spawnDescriptionLink;
    std::optional<std::int32_t> frameAnimationLink;
    // Sprite layout words at 516 .. 544 (kinds 10 and 11: modifier count at 516, table at 520).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> recordWords;
};

struct PlacedParticleGroup {
    std::size_t record = 0;
    std::size_t renderDescription = 0;
    std::size_t spawnDescription = 0;
    std::size_t frameAnimation = 0;  // 0: none
    std::vector<std::size_t> modifiers;
    std::size_t modifierTable = 0;      // 0: none
    std::size_t motion = 0;             // 0: none
    std::size_t regionTest = 0;         // 0: none
    std::size_t collisionSettings = 0;  // 0: none
};

// Bytes of the record a plan's kind uses (kinds 10 and 11: the head and their two modifier
// words).
std::size_t particleGroupRecordBytes(std::uint32_t kind);

// The 32-byte draw header.
std::vector<std::uint8_t> drawHeaderRecord(const DrawHeaderPlan& plan);

// Appends the record and its sub-records at 4-byte alignment (the block starts at offset 0);
// 'forces' are the placed forces' offsets the motion and region test link to.
PlacedParticleGroup placeParticleGroup(ParticleBlockWriter& writer, const ParticleGroupPlan& plan,
                                       const std::vector<std::size_t>& forces = {});

}  // namespace z64test
