// Builder of particle-system blocks: records, padding and self-relative offsets.
#include "testing/particle_block_writer.h"

#include <algorithm>
#include <cstdio>

#include "testing/particle_emitter_records.h"
#include "testing/particle_family_corpus.h"
#include "testing/particle_frame_records.h"
#include "testing/particle_kind_corpus.h"

#include "testing/particle_command_records.h"
#include "testing/particle_group_records.h"
#include "testing/particle_operator_records.h"

namespace z64test {

// Assembles blocks by appending records to one growing byte buffer and patching offsets into them
// afterwards. Positions are passed around as offsets from the buffer's start, because growth can
// move the bytes. A block is built in a fixed order: the header space, the records, the tables
// that locate them, then the header's fields once the end is known. Linked records carry their
// force references along until placement, when the forces' offsets must already be known. The
// corpus at the end uses these builders for valid blocks and for blocks damaged in one chosen way.
std::size_t ParticleBlockWriter::reserve(std::size_t size, std::size_t alignment) {
    if (alignment == 0) alignment = 1;
    const std::size_t at = (m_bytes.size() + alignment - 1) / alignment * alignment;
    m_bytes.resize(at + size, 0);
    return at;
}

// An empty record copies nothing but still pads the buffer and answers the aligned end.
std::size_t ParticleBlockWriter::place(const std::vector<std::uint8_t>& record,
                                       std::size_t alignment) {
    const std::size_t at = reserve(record.size(), alignment);
    if (!record.empty()) std::memcpy(m_bytes.data() + at, record.data(), record.size());
    return at;
}

// The difference is taken in signed 64-bit arithmetic and then cut to 32 bits, so backward links
// come out in two's complement. Field 24 to target 72 stores 48; field 100 to target 72 stores
// -28, or 0xFFFFFFE4.
void ParticleBlockWriter::link(std::size_t field, std::size_t target) {
    putWord(field, static_cast<std::uint32_t>(static_cast<std::int64_t>(target) -
                                              static_cast<std::int64_t>(field)));
}

void ParticleBlockWriter::putWord(std::size_t at, std::uint32_t value) {
    // A write past the end extends the block with zeros instead of failing, so a wrong offset
    // shows up as a longer block.
    if (at + 4 > m_bytes.size()) m_bytes.resize(at + 4, 0);
    for (int i = 0; i < 4; ++i) m_bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void ParticleBlockWriter::putHalf(std::size_t at, std::uint16_t value) {
    if (at + 2 > m_bytes.size()) m_bytes.resize(at + 2, 0);
    m_bytes[at] = static_cast<std::uint8_t>(value);
    m_bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void ParticleBlockWriter::putFloat(std::size_t at, float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    putWord(at, bits);
}

// Bytes past the end read as zero: in a 6-byte buffer, word(4) holds just the two bytes that
// exist.
std::uint32_t ParticleBlockWriter::word(std::size_t at) const {
    std::uint32_t v = 0;
    for (int i = 0; i < 4 && at + i < m_bytes.size(); ++i)
        v |= static_cast<std::uint32_t>(m_bytes[at + i]) << (8 * i);
    return v;
}

std::vector<std::uint8_t> emptyParticleSystemBlock() {
    ParticleBlockWriter w;
    w.reserve(kParticleSystemHeadBytes);
    w.putWord(0, static_cast<std::uint32_t>(kParticleSystemHeadBytes));
    // Each offset counts from its own field, so the same target gives four different words: 48,
    // 44, 40 and 36.
    for (std::size_t table = 24; table <= 36; table += 4) w.link(table, kParticleSystemHeadBytes);
    w.putFloat(52, 1.0f);
    return w.bytes();
}

std::vector<std::uint8_t> particleSystemBlock(const ParticleSystemPlan& plan,
                                              const ParticleGroupPlacer& groups) {
    return particleSystemBlockWithLists(plan, [&](ParticleBlockWriter& w) {
        ParticleBlockLists lists;
        // Calling an empty std::function throws, so without a placer the group list simply stays
        // empty.
        if (groups) lists.groups = groups(w);
        return lists;
    });
}

std::vector<std::uint8_t> particleSystemBlockWithLists(const ParticleSystemPlan& plan,
                                                       const ParticleListPlacer& lists) {
    ParticleBlockWriter w;
    // Must come first: on an empty buffer it answers 0, which is what the fixed header offsets
    // below rely on.
    w.reserve(kParticleSystemHeadBytes);
    const ParticleBlockLists records = lists ? lists(w) : ParticleBlockLists{};
    const std::vector<std::size_t>* byList[4] = {&records.emitters, &records.spawners,
                                                 &records.groups, &records.forces};
    std::size_t tables[4] = {};
    for (std::size_t list = 0; list < 4; ++list) {
        const std::vector<std::size_t>& r = *byList[list];
        // tables[3] then stays 0, but that value is not used, since an empty list is linked to the
        // block's end.
        if (list == 3 && r.empty()) continue;  // blocks without forces keep their layout
        tables[list] = w.reserve(4 * r.size());
        // Entries are relative to their own slot, so two slots naming one record differ by 4.
        for (std::size_t i = 0; i < r.size(); ++i) w.link(tables[list] + 4 * i, r[i]);
    }
    // Runs after the links are written so that a raw entry replaces the real one. Unset entries
    // keep their link, and entries beyond the placed groups are ignored.
    for (std::size_t i = 0; i < plan.groupEntries.size() && i < records.groups.size(); ++i) {
        if (plan.groupEntries[i])
            w.putWord(tables[2] + 4 * i, static_cast<std::uint32_t>(*plan.groupEntries[i]));
    }
    // Alignment 1 adds exactly tailBytes. The end is measured after it, so the tail counts towards
    // the block's size and the offsets of empty lists.
    w.reserve(plan.tailBytes, 1);
    const std::size_t end = w.size();
    w.putWord(0, static_cast<std::uint32_t>(plan.size.value_or(static_cast<std::uint32_t>(end))));
    w.putWord(4, plan.state);
    for (std::size_t list = 0; list < 4; ++list) {
        const auto count = static_cast<std::uint32_t>(byList[list]->size());
        // An overridden count changes this word alone. The table link below still follows the real
        // list, so a count of 1 on an empty list goes with a table at the block's end.
        w.putWord(8 + 4 * list, plan.counts[list].value_or(count));
        w.link(24 + 4 * list, count != 0 ? tables[list] : end);
        // Comes after link so that the raw word wins.
        if (plan.tableLinks[list])
            w.putWord(24 + 4 * list, static_cast<std::uint32_t>(*plan.tableLinks[list]));
    }
    // These fields end at byte 72, within the reserved header, so none of the writes grows the
    // block.
    w.putHalf(40, plan.fading);
    w.putHalf(42, plan.fadeMode);
    w.putFloat(44, plan.fadeDuration);
    w.putFloat(52, plan.fadeLevel);
    w.putWord(64, plan.prerollSteps);
    w.putFloat(68, plan.prerollStep);
    return w.bytes();
}

std::size_t placeRecordTable(ParticleBlockWriter& writer,
                             const std::vector<std::vector<std::uint8_t>>& records,
                             std::vector<std::size_t>* placed) {
    // An early return leaves 'placed' as the caller passed it, not cleared.
    if (records.empty()) return 0;
    std::vector<std::size_t> at;
    // All records go in before the table is reserved, which keeps the table's entries contiguous.
    for (const std::vector<std::uint8_t>& r : records) at.push_back(writer.place(r));
    const std::size_t table = writer.reserve(4 * records.size());
    for (std::size_t i = 0; i < at.size(); ++i) writer.link(table + 4 * i, at[i]);
    if (placed != nullptr) *placed = at;
    return table;
}

void embedLinkedRecord(ParticleLinkedRecord& parent, std::uint32_t at,
                       const ParticleLinkedRecord& child) {
    // Grows only, so a child that fits overwrites the parent's bytes in place and whatever follows
    // it survives.
    if (parent.bytes.size() < at + child.bytes.size()) parent.bytes.resize(at + child.bytes.size());
    std::copy(child.bytes.begin(), child.bytes.end(), parent.bytes.begin() + at);
    // A child link at 8, embedded at 72, becomes a parent link at 80.
    for (const auto& [offset, force] : child.forceLinks)
        parent.forceLinks.emplace_back(at + offset, force);
}

std::uint32_t appendLinkedRecord(ParticleLinkedRecord& parent, std::uint32_t field,
                                 const ParticleLinkedRecord& child) {
    // Fixed before the child is copied, as the copy changes the parent's size. A 10-byte parent
    // puts the child at 12, and field 4 then stores 8.
    const auto at = static_cast<std::uint32_t>((parent.bytes.size() + 3) / 4 * 4);
    embedLinkedRecord(parent, at, child);
    // The field may lie beyond both parent and child, so room for it is made before the copy into
    // it.
    if (parent.bytes.size() < field + 4) parent.bytes.resize(field + 4);
    const auto offset = static_cast<std::int32_t>(at) - static_cast<std::int32_t>(field);
    std::memcpy(parent.bytes.data() + field, &offset, 4);
    return at;
}

std::size_t placeLinkedRecord(ParticleBlockWriter& writer, const ParticleLinkedRecord& record,
                              const std::vector<std::size_t>& forces) {
    if (record.bytes.empty()) return 0;
    const std::size_t at = writer.place(record.bytes);
    for (const auto& [offset, force] : record.forceLinks) {
        // The second test keeps the link's four bytes inside this record; without it, link could
        // overwrite a neighbour or lengthen the block.
        if (force < forces.size() && offset + 4 <= record.bytes.size())
            writer.link(at + offset, forces[force]);
    }
    return at;
}

std::vector<std::uint8_t> particleCommandList(const std::vector<ParticleCommandPair>& pairs,
                                              std::optional<std::uint32_t> count) {
    std::vector<CommandPair> raw;
    for (const ParticleCommandPair& p : pairs) raw.emplace_back(p.group, p.index);
    return commandListWithCount(count.value_or(static_cast<std::uint32_t>(raw.size())), raw);
}

std::size_t placeParticleCommandList(ParticleBlockWriter& writer, std::size_t groupRecord,
                                     const std::vector<ParticleCommandPair>& pairs,
                                     std::optional<std::uint32_t> count) {
    const std::size_t at = writer.place(particleCommandList(pairs, count));
    // The group record must already be placed, because its offset is needed here to patch the
    // field.
    writer.link(groupRecord + 28, at);
    return at;
}

namespace {

ParticleGroupPlan corpusGroup(std::uint32_t kind, std::uint32_t records) {
    ParticleGroupPlan g;
    g.kind = kind;
    g.poolA = 1;
    g.poolB = records;
    if (kind <= 1) g.fields = {{3, kSpriteAgeOffset}, {4, kSpriteLifetimeOffset}};
    if (kind == 2) {  // the frame state behind a 4x4 placement
        g.particleSize = 160;
        // The two words fill the end of the 160-byte particle: 152 to 155 and 156 to 159.
        g.fields = {{3, 156}, {4, 152}};
    }
    if (kind == 10) g.particleSize = 76;
    if (kind == 11) g.particleSize = 100;
    return g;
}

std::vector<std::uint8_t> corpusBlock(const std::vector<ParticleGroupPlan>& groups,
                                      const ParticleSystemPlan& plan = {}) {
    return particleSystemBlock(plan, [&](ParticleBlockWriter& w) {
        std::vector<std::size_t> at;
        // Record offsets are collected in the order of the plans, which becomes the order of the
        // group table.
        for (const ParticleGroupPlan& g : groups) at.push_back(placeParticleGroup(w, g).record);
        return at;
    });
}

std::string corpusPayload(const std::vector<std::uint8_t>& block, std::size_t groups,
                          std::uint32_t capacity) {
    // With 64-bit sizes the longest line takes 75 characters and a terminator, so 96 bytes are
    // enough.
    char line[96];
    std::snprintf(line, sizeof line, "block %zu groups %zu capacity %u\n", block.size(), groups,
                  capacity);
    return line;
}

}  // namespace

// For valid entries, the group count and capacity are given by hand and must agree with the plans
// beside them: in "five_kinds", pools of 4, 2 and 3 records make 9.
std::vector<ParticleBlockCorpusFile> particleBlockCorpus() {
    std::vector<ParticleBlockCorpusFile> out;
    auto valid = [&](const char* name, std::vector<std::uint8_t> block, std::size_t groups,
                     std::uint32_t capacity) {
        // Has to precede the push, which moves the block away while the text needs its size.
        std::string payload = corpusPayload(block, groups, capacity);
        out.push_back({name, std::move(block), true, std::move(payload)});
    };
    auto damaged = [&](const char* name, std::vector<std::uint8_t> block) {
        out.push_back({name, std::move(block), false, {}});
    };
    valid("empty_lists", emptyParticleSystemBlock(), 0, 0);
    valid("one_sprite_group", corpusBlock({corpusGroup(0, 8)}), 1, 8);
    // Kinds 10 and 11 keep no particles of their own.
    valid("five_kinds",
          corpusBlock({corpusGroup(0, 4), corpusGroup(1, 2), corpusGroup(2, 3), corpusGroup(10, 0),
                       corpusGroup(11, 0)}),
          5, 9);
    ParticleGroupPlan updating = corpusGroup(0, 6);
    updating.flags = 1u << 5;
    updating.drawFlags = 1;
    ParticleSystemPlan fade;
    fade.fadeMode = 1;
    fade.fadeDuration = 0.25f;
    // 30 steps of 1/60 advance the system by 0.5 in all.
    fade.prerollSteps = 30;
    fade.prerollStep = 1.0f / 60.0f;
    valid("preroll_and_fade", corpusBlock({updating}, fade), 1, 6);

    valid("an_emitter", buildParticleBlock(emittingCorpusPlan(16, false)).bytes, 1, 16);
    valid("an_attached_emitter", buildParticleBlock(emittingCorpusPlan(16, true)).bytes, 1, 16);

    ParticleSystemPlan small;
    // One less than the 72-byte header. Just the size word lies; the bytes are all there.
    small.size = 71;
    damaged("size_below_header", particleSystemBlock(small));
    std::vector<std::uint8_t> past = corpusBlock({corpusGroup(0, 8)});
    // The size word keeps the old length, so it claims 8 bytes more than remain.
    past.resize(past.size() - 8);
    damaged("size_past_the_end", past);
    ParticleSystemPlan emitter;
    // No emitter is placed, so the table offset points at the block's end and the one claimed
    // entry would start there.
    emitter.counts[0] = 1;
    damaged("an_emitter_table_past_the_end", corpusBlock({corpusGroup(0, 8)}, emitter));
    // The emitter's rate follows its time.
    ParticleBlockPlan operators = emittingCorpusPlan(16, false);
    operators.emitters[0].operators = {
        operatorRecord(curveOperator(0, kEmitterRateAt, kEmitterElapsedAt, 30.0f, 60.0f, 2.0f))};
    valid("an_emitter_with_operators", buildParticleBlock(operators).bytes, 1, 16);
    ParticleBlockPlan link = emittingCorpusPlan(16, false);
    link.emitters[0].linkCount = 2;
    damaged("a_link_past_the_table", buildParticleBlock(link).bytes);
    ParticleBlockPlan program = emittingCorpusPlan(16, false);
    program.spawners[0].plan.countProgram = {0};  // a constant without its word
    damaged("a_count_program_cut_short", buildParticleBlock(program).bytes);
    ParticleBlockPlan commands = emittingCorpusPlan(16, false);
    commands.commands = {std::vector<ParticleCommandPair>{{20, 0}}};
    damaged("a_command_group_past_the_table", buildParticleBlock(commands).bytes);
    damaged("same_group_twice", [&] {
        std::vector<std::uint8_t> b = corpusBlock({corpusGroup(0, 8), corpusGroup(0, 8)});
        // The second entry locates the first record: its value is the first's less 4.
        ParticleBlockWriter w;
        w.bytes() = b;
        // Word 32 is the group table's link, relative to itself, hence the 32 added back. The
        // signed cast keeps a negative link meaningful.
        const std::size_t table = 32 + static_cast<std::int32_t>(w.word(32));
        w.putWord(table + 4, w.word(table) - 4);
        return w.bytes();
    }());
    ParticleGroupPlan field = corpusGroup(0, 8);
    // An offset equal to the particle size is the first byte after the particle.
    field.fields.push_back({36, static_cast<std::int32_t>(field.particleSize)});
    damaged("field_past_the_record", corpusBlock({field}));
    // The particles' first UV word follows their age.
    ParticleGroupPlan modifier = corpusGroup(0, 8);
    modifier.modifiers = {
        operatorRecord(curveOperator(0, kSpriteUvOffset, kSpriteAgeOffset, 0.0f, 1.0f, 4.0f))};
    valid("a_modifier", corpusBlock({modifier}), 1, 8);
    // The animation's words would be read two bytes off a word boundary.
    damaged("a_frame_animation_off_a_word_boundary", [&] {
        ParticleGroupPlan g = corpusGroup(0, 8);
        // Two filler bytes push the real animation record two bytes into the data that gets
        // placed.
        g.frameAnimation = {0, 0};
        const std::vector<std::uint8_t> frames = frameAnimationRecord(0, 1.0f, {{0, 0, 1, 1}});
        g.frameAnimation.insert(g.frameAnimation.end(), frames.begin(), frames.end());
        std::size_t record = 0;
        ParticleBlockWriter w;
        w.bytes() = particleSystemBlock({}, [&](ParticleBlockWriter& b) {
            // Keeps the group's offset for the patch below. It stays valid in the outer writer,
            // which takes over the finished bytes from offset 0.
            record = placeParticleGroup(b, g).record;
            return std::vector<std::size_t>{record};
        });
        // Moves the link past the filler, so it names the real start of the animation and the
        // misalignment is the only damage.
        w.putWord(record + 512, w.word(record + 512) + 2);
        return w.bytes();
    }());
    appendParticleFamilyCorpus(out);
    appendParticleKindCorpus(out);
    return out;
}

}  // namespace z64test
