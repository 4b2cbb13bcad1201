// Builder of particle-system blocks and of the records inside them, for tests, fuzz corpora and
// sample data.
//
// A block is position independent: every reference inside it is a self-relative signed 32-bit
// offset (target = address of the offset field + value). The builder appends records at chosen
// alignments and patches offsets between them; record families add their own helpers beside it
// (particle_shape_records.h, particle_frame_records.h). Functions keep no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace z64test {

class ParticleBlockWriter {
public:
    // Appends a record at the next multiple of alignment (zero padding); answers its offset.
    std::size_t place(const std::vector<std::uint8_t>& record, std::size_t alignment = 4);
    // Zero bytes, likewise.
    std::size_t reserve(std::size_t size, std::size_t alignment = 4);
    // Writes target - field as a signed 32-bit word at field.
    void link(std::size_t field, std::size_t target);
    void putWord(std::size_t at, std::uint32_t value);
    void putHalf(std::size_t at, std::uint16_t value);
    void putFloat(std::size_t at, float value);
    std::uint32_t word(std::size_t at) const;
    std::size_t size() const { return m_bytes.size(); }
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
    std::vector<std::uint8_t>& bytes() { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

// The particle-system block header (72 bytes).
constexpr std::size_t kParticleSystemHeadBytes = 72;

// A block of four empty lists: size 72, state 0, counts 0, every table offset pointing at the
// block's end, no fade-out, fade level 1.0, no pre-roll.
std::vector<std::uint8_t> emptyParticleSystemBlock();

// A particle-system block: the header, the records a placer appends behind it, then the group
// table locating them. The emitter, spawner and force tables are empty and point at the block's
// end. The faults write their raw words over what the builder would write.
struct ParticleSystemPlan {
    std::uint32_t state = 0;
    std::uint16_t fading = 0;
    std::uint16_t fadeMode = 0;
    float fadeDuration = 0.0f;
    float fadeLevel = 1.0f;
    std::uint32_t prerollSteps = 0;
    float prerollStep = 0.0f;
    std::optional<std::uint32_t> size;
    std::optional<std::uint32_t> counts[4];                 // emitters, spawners, groups, forces
    std::optional<std::int32_t> tableLinks[4];              // raw self-relative words at 24 .. 36
    std::vector<std::optional<std::int32_t>> groupEntries;  // raw group table entries
    std::size_t tailBytes = 0;                              // zero bytes behind the group table
};
// Appends group records to the writer and answers their offsets in table order.
using ParticleGroupPlacer = std::function<std::vector<std::size_t>(ParticleBlockWriter&)>;
std::vector<std::uint8_t> particleSystemBlock(const ParticleSystemPlan& plan,
                                              const ParticleGroupPlacer& groups = {});

// The records of the four lists, in table order.
struct ParticleBlockLists {
    std::vector<std::size_t> emitters;
    std::vector<std::size_t> spawners;
    std::vector<std::size_t> groups;
    std::vector<std::size_t> forces;
};
// Appends each record, then a table of self-relative entries locating them, in order; answers
// the table's offset (0 for no records) and, in 'placed', each record's.
std::size_t placeRecordTable(ParticleBlockWriter& writer,
                             const std::vector<std::vector<std::uint8_t>>& records,
                             std::vector<std::size_t>* placed = nullptr);
// A record whose references to the block's forces are filled in where it is placed: at each
// (offset in the record, force index), the self-relative link to that force.
struct ParticleLinkedRecord {
    std::vector<std::uint8_t> bytes;
    std::vector<std::pair<std::uint32_t, std::size_t>> forceLinks;
};
// Composing records: 'child' copied into 'parent' at 'at' (growing it with zeros as needed), its
// force links moved along; or appended at the parent's next 4-byte boundary with the
// self-relative offset to it written at 'field' of the parent (answers where it went).
void embedLinkedRecord(ParticleLinkedRecord& parent, std::uint32_t at,
                       const ParticleLinkedRecord& child);
std::uint32_t appendLinkedRecord(ParticleLinkedRecord& parent, std::uint32_t field,
                                 const ParticleLinkedRecord& child);
// Appends the record and fills its force links from 'forces' (the placed forces' offsets; an
// index past them is left as written). Answers the record's offset, 0 for an empty record.
std::size_t placeLinkedRecord(ParticleBlockWriter& writer, const ParticleLinkedRecord& record,
                              const std::vector<std::size_t>& forces);
using ParticleListPlacer = std::function<ParticleBlockLists(ParticleBlockWriter&)>;
// As particleSystemBlock, with the emitter, spawner, group and force tables behind the records
// (in that order). The plan's group entry faults apply to the group table.
std::vector<std::uint8_t> particleSystemBlockWithLists(const ParticleSystemPlan& plan,
                                                       const ParticleListPlacer& lists);

// A particle command list: a u32 count, then count pairs of little-endian i16 (group, index),
// as the command-list writer (particle_command_records.h) writes it.
struct ParticleCommandPair {
    std::int16_t group = 0;
    std::int16_t index = 0;
};
// count (default: the number of pairs) is written as it is, so a count the pairs cannot back is
// possible.
std::vector<std::uint8_t> particleCommandList(const std::vector<ParticleCommandPair>& pairs,
                                              std::optional<std::uint32_t> count = std::nullopt);
// Appends the list and links the group record's command-list field (byte 28) to it.
std::size_t placeParticleCommandList(ParticleBlockWriter& writer, std::size_t groupRecord,
                                     const std::vector<ParticleCommandPair>& pairs,
                                     std::optional<std::uint32_t> count = std::nullopt);

// The corpus of the particle block fuzz target: kind blocks. A valid block is created and
// decodes to "block SIZE groups N capacity C\n" (C: the records of the groups' own pools, the
// children of nested groups included); the others are damaged and refused.
struct ParticleBlockCorpusFile {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool valid = false;
    std::string payload;
};
std::vector<ParticleBlockCorpusFile> particleBlockCorpus();

}  // namespace z64test
