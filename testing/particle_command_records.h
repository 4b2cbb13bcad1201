// Writers of particle command lists and the fixtures the command tests use: a group record with
// chosen attribute offsets, template and list, the further group fields some leaves read (the
// frame animations at 576 and 580, the weight table, the word at 568), and a standalone spawner
// record whose programs are constants.
//
// A list is a u32 count and count (group, index) pairs of little-endian i16. Pure bytes;
// functions keep no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "testing/particle_group_records.h"

namespace z64test {

using CommandPair = std::pair<std::int16_t, std::int16_t>;

std::vector<std::uint8_t> commandList(const std::vector<CommandPair>& pairs);
// The pairs under a count word that says 'count' (a count its bytes cannot back, on request).
std::vector<std::uint8_t> commandListWithCount(std::uint32_t count,
                                               const std::vector<CommandPair>& pairs);

// The group fields the leaves read reach to byte 584.
constexpr std::size_t kCommandGroupRecordBytes = 584;

struct CommandGroupPlan {
    // The group; its record is kCommandGroupRecordBytes long unless it says otherwise, and its
    // command list is written from 'commands' unless it carries one.
    ParticleGroupPlan group;
    std::vector<CommandPair> commands;
    std::vector<std::uint8_t> secondAnimation;  // linked at 576 when not empty
    std::vector<std::uint8_t> thirdAnimation;   // linked at 580 when not empty
    // The frame-pick mode at 576 and the weight table: count at 578, floats linked at 580 (when
    // not empty). Written when the mode or the weights are set.
    std::uint16_t frameMode = 0;
    std::vector<float> weights;
    std::uint32_t word568 = 0;
};

struct CommandGroupBlock {
    std::vector<std::uint8_t> bytes;  // a particle-system block head, then the group's records
    PlacedParticleGroup placed;
    std::size_t secondAnimation = 0;  // 0: none
    std::size_t thirdAnimation = 0;
    std::size_t weights = 0;
};
CommandGroupBlock commandGroupBlock(const CommandGroupPlan& plan);

// A particle layout naming every attribute the commands touch, behind the fixed head bytes the
// group 0 and 16 leaves use (0..379): id -> offset, in a record of kCommandParticleBytes.
constexpr std::uint32_t kCommandParticleBytes = 864;
std::int32_t commandAttributeOffset(std::uint32_t id);  // -1 for an id the layout leaves out
std::vector<std::pair<std::uint32_t, std::int32_t>> commandAttributeFields();

// A program record (12-byte head: size, two zero words) holding the constant scalar node.
std::vector<std::uint8_t> constantProgramRecord(float value);

constexpr std::size_t kCommandSpawnerBytes = 160;

struct CommandSpawnerPlan {
    // (reference field, constant): a program record placed behind the record and linked there.
    std::vector<std::pair<std::uint32_t, float>> programs;
    // Raw words of the record (base values and ranges).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> words;
    // (reference field, record): any record (a shape, say) placed behind and linked there.
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> records;
};
std::vector<std::uint8_t> commandSpawnerRecord(const CommandSpawnerPlan& plan);

}  // namespace z64test
