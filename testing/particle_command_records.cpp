// Writers of command lists, command-group fixtures and constant-program spawners.
#include "testing/particle_command_records.h"

#include <cstring>
#include <iterator>

namespace z64test {
namespace {

// Bytes 576 to 583 have two uses. They hold either the two animation links at 576 and 580, or a
// mode and a count as halves at 576 and 578 with the weight link at 580.
constexpr std::size_t kCommandWord568 = 568;
constexpr std::size_t kCommandField576 = 576;
constexpr std::size_t kCommandField578 = 578;
constexpr std::size_t kCommandField580 = 580;
constexpr std::size_t kCommandProgramHeadBytes = 12;

// (id, offset): matrices 64 bytes, vectors 16, pointers 8, values 4.
constexpr std::pair<std::uint32_t, std::int32_t> kCommandLayout[] = {
    {1, 400},  {4, 404},  {5, 408},  {6, 472},  {7, 488},  {9, 552},  {10, 568}, {11, 584},
    {12, 600}, {14, 664}, {15, 680}, {16, 696}, {18, 712}, {27, 776}, {28, 784}, {29, 788},
    {30, 792}, {31, 796}, {32, 800}, {33, 804}, {34, 808}, {35, 812}, {36, 816}, {37, 820},
    {38, 824}, {39, 828}, {40, 832}, {41, 836}, {51, 840}, {58, 848}, {61, 856}, {62, 860},
};

}  // namespace

std::int32_t commandAttributeOffset(std::uint32_t id) {
    for (const auto& [k, at] : kCommandLayout) {
        if (k == id) return at;
    }
    // No offset in the table is negative, so -1 cannot be mistaken for a field.
    return -1;
}

std::vector<std::pair<std::uint32_t, std::int32_t>> commandAttributeFields() {
    return {std::begin(kCommandLayout), std::end(kCommandLayout)};
}

// The buffer follows the pairs while the count is written as given: a count of 5 over one pair
// yields 8 bytes whose first word says 5.
std::vector<std::uint8_t> commandListWithCount(std::uint32_t count,
                                               const std::vector<CommandPair>& pairs) {
    ParticleBlockWriter w;
    w.reserve(4 + 4 * pairs.size());
    w.putWord(0, count);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        // The cast keeps the bit pattern, so a negative group or index survives: -1 is stored as
        // 0xFFFF.
        w.putHalf(4 + 4 * i, static_cast<std::uint16_t>(pairs[i].first));
        w.putHalf(6 + 4 * i, static_cast<std::uint16_t>(pairs[i].second));
    }
    return w.bytes();
}

std::vector<std::uint8_t> commandList(const std::vector<CommandPair>& pairs) {
    return commandListWithCount(static_cast<std::uint32_t>(pairs.size()), pairs);
}

CommandGroupBlock commandGroupBlock(const CommandGroupPlan& plan) {
    ParticleBlockWriter w;
    w.place(emptyParticleSystemBlock());
    ParticleGroupPlan group = plan.group;
    if (!group.recordBytes) group.recordBytes = kCommandGroupRecordBytes;
    // A list already in the group wins over the plan's commands. With neither, the group still
    // gets a list, whose count word is zero.
    if (group.commandList.empty()) group.commandList = commandList(plan.commands);
    CommandGroupBlock b;
    b.placed = placeParticleGroup(w, group);
    const std::size_t r = b.placed.record;
    const std::size_t recordBytes = *group.recordBytes;
    // The further fields are written only where the record covers them, so a shortened record does
    // not have its neighbours' bytes overwritten. At 584 bytes the field at 580 just fits (580 +
    // 4); at 580 bytes it is skipped while the one at 576 stays.
    auto fits = [&](std::size_t at) { return at + 4 <= recordBytes; };

    if (fits(kCommandWord568)) w.putWord(r + kCommandWord568, plan.word568);
    if (!plan.secondAnimation.empty() && fits(kCommandField576)) {
        b.secondAnimation = w.place(plan.secondAnimation);
        w.link(r + kCommandField576, b.secondAnimation);
    }
    if (!plan.thirdAnimation.empty() && fits(kCommandField580)) {
        b.thirdAnimation = w.place(plan.thirdAnimation);
        w.link(r + kCommandField580, b.thirdAnimation);
    }
    // Testing the field at 580 covers the halves at 576 and 578 too, so the mode, count and link
    // are written together or not at all. These share their bytes with the animation links above,
    // so a plan has to choose one use. A mode without weights writes a zero count and leaves 580
    // alone.
    if ((plan.frameMode != 0 || !plan.weights.empty()) && fits(kCommandField580)) {
        w.putHalf(r + kCommandField576, plan.frameMode);
        w.putHalf(r + kCommandField578, static_cast<std::uint16_t>(plan.weights.size()));
        if (!plan.weights.empty()) {
            b.weights = w.reserve(4 * plan.weights.size());
            for (std::size_t i = 0; i < plan.weights.size(); ++i)
                w.putFloat(b.weights + 4 * i, plan.weights[i]);
            w.link(r + kCommandField580, b.weights);
        }
    }
    // Written last because each placement above makes the block longer, and its first word has to
    // cover them all.
    w.putWord(0, static_cast<std::uint32_t>(w.size()));
    b.bytes = w.bytes();
    return b;
}

std::vector<std::uint8_t> constantProgramRecord(float value) {
    ParticleBlockWriter w;
    w.reserve(kCommandProgramHeadBytes + 8);
    // The record is its 12-byte head and one 8-byte node, 20 bytes in all.
    w.putWord(0, static_cast<std::uint32_t>(kCommandProgramHeadBytes + 8));
    w.putWord(kCommandProgramHeadBytes, 0);  // scalar opcode 0: the constant that follows
    w.putFloat(kCommandProgramHeadBytes + 4, value);
    return w.bytes();
}

std::vector<std::uint8_t> commandSpawnerRecord(const CommandSpawnerPlan& plan) {
    ParticleBlockWriter w;
    w.reserve(kCommandSpawnerBytes);
    w.putWord(0, static_cast<std::uint32_t>(kCommandSpawnerBytes));
    // These come after the size word, so an entry for byte 0 replaces it.
    for (const auto& [at, v] : plan.words) w.putWord(at, v);
    // Records are placed behind the 160 bytes in plan order, ahead of all the programs. The size
    // word stays 160 because it covers the spawner alone, not what it links to.
    for (const auto& [field, record] : plan.records) w.link(field, w.place(record));
    for (const auto& [field, value] : plan.programs)
        w.link(field, w.place(constantProgramRecord(value)));
    return w.bytes();
}

}  // namespace z64test
