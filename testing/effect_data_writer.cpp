// Writer of effect data files, their damaged forms and the fuzz corpus.
#include "testing/effect_data_writer.h"

#include "testing/particle_emitter_records.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string_view>
#include <utility>

#include "testing/byte_writer.h"
#include "testing/particle_family_corpus.h"
#include "testing/particle_frame_records.h"
#include "testing/particle_kind_corpus.h"

namespace z64test {
namespace {

// Turns a plan into the bytes of an effect data file: a fixed header, a table of container
// offsets, and the container records with their effects and particle blocks. The offsets and the
// total size are known only once the records are written, so effectData reserves their places and
// fills them in afterwards. Optional plan values replace computed ones without changing the rest
// of the layout, which is how most damaged files are made. The corpus pairs each loadable file
// with a text derived from the same plan.
void appendTimer(std::vector<std::uint8_t>& out, const EffectTimerPlan& t) {
    appendFloat(out, t.elapsed);
    appendFloat(out, t.startDelay);
    appendFloat(out, t.duration);
    appendWord(out, t.flags);
}

void appendMatrix(std::vector<std::uint8_t>& out, const std::array<float, 16>& m) {
    for (const float v : m) appendFloat(out, v);
}

// The fixed part is a matrix of 64 bytes, a timer of 16 and the effect count, 84 bytes in all.
// Each effect has a kind word, matrix and timer, again 84 bytes, and then its block. The block is
// copied without a length or padding, so the next effect starts right behind it.
std::vector<std::uint8_t> containerRecord(const EffectContainerPlan& c) {
    std::vector<std::uint8_t> out;
    appendMatrix(out, c.matrix);
    appendTimer(out, c.timer);
    // An overriding count does not change how many effects are written.
    appendWord(out, c.effectCount.value_or(static_cast<std::uint32_t>(c.effects.size())));
    for (const EffectRecordPlan& e : c.effects) {
        appendWord(out, e.kind);
        appendMatrix(out, e.matrix);
        appendTimer(out, e.timer);
        out.insert(out.end(), e.block.begin(), e.block.end());
    }
    return out;
}

}  // namespace

std::vector<std::uint8_t> effectData(const EffectDataPlan& plan) {
    const std::size_t n = plan.containers.size();
    std::vector<std::uint8_t> out;
    appendWord(out, plan.tag.value_or(0x56394658u));
    appendWord(out, plan.version.value_or(0x30303235u));
    appendWord(out, 0);  // total size, below
    appendHalf(out, plan.unusedHalf);
    appendHalf(out, plan.objectFlags);
    appendWord(out, plan.containerCount.value_or(static_cast<std::uint32_t>(n)));
    // The table starts at offset 20, behind four words and two halves.
    const std::size_t table = out.size();
    out.resize(table + 4 * n, 0);
    std::vector<std::uint32_t> order = plan.recordOrder;
    if (order.empty()) {
        for (std::size_t i = 0; i < n; ++i) order.push_back(static_cast<std::uint32_t>(i));
    }
    // A container that recordOrder leaves out gets no record and keeps offset 0.
    std::vector<std::uint32_t> at(n, 0);
    for (std::size_t k = 0; k < order.size(); ++k) {
        // Gaps go by writing position, not by container: with order {2, 0, 1} and gaps {8, 0, 12},
        // the 8 bytes precede container 2 and the 12 precede container 1.
        if (k < plan.gaps.size()) out.resize(out.size() + plan.gaps[k], 0);
        const std::uint32_t index = order[k];
        // An index past the containers writes no record, but its gap has already been added.
        if (index >= n) continue;
        // The offset is taken after the gap and counts from the start of the file. If an index is
        // listed twice, the later record wins.
        at[index] = static_cast<std::uint32_t>(out.size());
        const std::vector<std::uint8_t> record = containerRecord(plan.containers[index]);
        out.insert(out.end(), record.begin(), record.end());
    }
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t offset = at[i];
        // Only the table entry is replaced; the record stays where it was written.
        if (i < plan.offsets.size() && plan.offsets[i]) offset = *plan.offsets[i];
        for (int b = 0; b < 4; ++b)
            out[table + 4 * i + b] = static_cast<std::uint8_t>(offset >> (8 * b));
    }
    // The size is taken before the cut below, so a cut file still states its full length.
    const std::uint32_t total = plan.totalSize.value_or(static_cast<std::uint32_t>(out.size()));
    // Bytes 8 to 11 are the word left as 0 above, behind the tag and the version.
    for (int b = 0; b < 4; ++b) out[8 + b] = static_cast<std::uint8_t>(total >> (8 * b));
    if (plan.cutAt && *plan.cutAt < out.size()) out.resize(*plan.cutAt);
    return out;
}

// Relies on a default plan already holding one container. With effects 0 the container has its
// timer and no effect records.
EffectDataPlan effectDataOfTimer(const EffectTimerPlan& timer, std::size_t effects) {
    EffectDataPlan plan;
    plan.containers[0].timer = timer;
    plan.containers[0].effects.assign(effects, EffectRecordPlan{});
    return plan;
}

namespace {

// Containers are listed by their index in the plan, whatever order the records are written in.
// Counts come from the vectors, so a plan with an overriding count would not match this text.
std::string corpusPayload(const EffectDataPlan& plan) {
    std::string out = "containers " + std::to_string(plan.containers.size()) + "\n";
    for (std::size_t i = 0; i < plan.containers.size(); ++i) {
        const EffectContainerPlan& c = plan.containers[i];
        char line[160];
        std::snprintf(line, sizeof line, "container %zu effects %zu whole delay %g duration %g\n",
                      i, c.effects.size(), static_cast<double>(c.timer.startDelay),
                      static_cast<double>(c.timer.duration));
        out += line;
    }
    return out;
}

// An emitting block whose sprite group draws its particles with the given builder kind, render
// type and layer, in records of the given size (vertex lists: a template of two vertices).
std::vector<std::uint8_t> drawKindCorpusBlock(std::uint16_t kind, std::uint16_t renderType,
                                              std::uint16_t layer, std::uint32_t particleSize) {
    ParticleBlockPlan plan = emittingCorpusPlan(8, false);
    ParticleGroupPlan& group = plan.groups[0];
    group.flags |= 1u << 17;  // template sizes as they are
    group.particleSize = particleSize;
    group.fields.push_back({33, 52});
    group.fields.push_back({34, 56});
    group.drawHeader.kind = kind;
    group.drawHeader.renderType = renderType;
    group.drawHeader.queue = layer;
    group.drawHeader.size = 0.5f;
    group.drawHeader.height = 0.25f;
    group.frameAnimation = frameAnimationRecord(0, 0.0f, {{0.0f, 0.0f, 1.0f, 1.0f}});
    // Only kinds 3 and 4 get the extra template word for their two vertices; the other kinds leave
    // it out.
    if (kind == 3 || kind == 4) group.templateWords.push_back({32 + 80, 2});
    // The template's draw header first, then the sizes.
    plan.commands[0]->insert(plan.commands[0]->begin(), ParticleCommandPair{0, 0});
    // Appending puts this pair behind those the emitting plan supplied, while the insert above
    // goes before them. Both need commands[0] to hold a list already.
    plan.commands[0]->push_back({6, 2});
    return buildParticleBlock(plan).bytes;
}

}  // namespace

std::vector<EffectDataCorpusFile> effectDataCorpus() {
    std::vector<EffectDataCorpusFile> out;
    // The bytes and the expected text come from one plan, so a plan passed here must not override
    // counts or offsets with values that contradict its vectors.
    const auto valid = [&](const char* name, const EffectDataPlan& plan) {
        out.push_back({name, effectData(plan), true, corpusPayload(plan)});
    };
    const auto damaged = [&](const char* name, const EffectDataPlan& plan) {
        out.push_back({name, effectData(plan), false, {}});
    };
    valid("one_container", EffectDataPlan{});
    {
        EffectDataPlan plan;
        // Without containers there is no table either, and the file is the 20 header bytes alone.
        plan.containers.clear();
        valid("no_container", plan);
    }
    {
        EffectDataPlan plan;
        plan.containers.resize(3);
        plan.containers[1].effects.resize(2);
        plan.containers[2].effects.clear();
        plan.containers[2].timer = {0.0f, 0.5f, 2.0f, 1};
        // The header and three table entries take 32 bytes, so container 2 starts at 40 after its
        // gap. It has no effects and takes 84 bytes, which puts container 0 at 124.
        plan.recordOrder = {2, 0, 1};
        plan.gaps = {8, 0, 12};
        plan.objectFlags = 0xFFF5;
        valid("three_out_of_order", plan);
    }
    {
        EffectDataPlan plan;
        plan.containers.resize(2);
        plan.containers[0].effects[0].block =
            buildParticleBlock(emittingCorpusPlan(16, false)).bytes;
        plan.containers[1].effects[0].block =
            buildParticleBlock(emittingCorpusPlan(8, true)).bytes;
        valid("emitting_effects", plan);
    }
    {
        // The particle record families, one block to an effect, two containers to a file.
        const auto blocks = particleFamilyBlocks();
        for (std::size_t first = 0; first < blocks.size(); first += 2) {
            EffectDataPlan plan;
            // The minimum lets an odd last block form a file with a single container.
            plan.containers.resize(std::min<std::size_t>(2, blocks.size() - first));
            for (std::size_t i = 0; i < plan.containers.size(); ++i)
                plan.containers[i].effects[0].block = blocks[first + i].second;
            // Each pair of blocks takes the name at first / 2, so these four names serve at most
            // eight blocks. More blocks need more names.
            static const char* const kNames[] = {"families_operators_forces",
                                                 "families_sources_motions",
                                                 "families_torques_rotations", "families_regions"};
            valid(kNames[first / 2], plan);
        }
        // A container two bytes off a word boundary: its effect's block is held on one.
        EffectDataPlan plan;
        plan.containers[0].effects[0].block = blocks[2].second;
        // The record starts at 20 + 4 + 2 = 26, and the block at 26 + 84 + 84 = 194, which is 2
        // past a multiple of 4.
        plan.gaps = {2};
        valid("a_block_off_a_word_boundary", plan);
    }
    {
        // The group kinds' sample blocks, two containers to a file; then a file whose second
        // container holds a damaged kind block beside a sample.
        const auto blocks = particleKindSampleBlocks();
        static const char* const kNames[] = {"kinds_trails_mesh_debris", "kinds_fireworks_chain"};
        // Here an odd last block is left out, because each file takes exactly two. The two names
        // serve at most five blocks.
        for (std::size_t first = 0; first + 1 < blocks.size(); first += 2) {
            EffectDataPlan plan;
            plan.containers.resize(2);
            for (std::size_t i = 0; i < 2; ++i)
                plan.containers[i].effects[0].block = blocks[first + i].second;
            valid(kNames[first / 2], plan);
        }
        const auto damagedKinds = particleKindDamagedBlocks();
        const std::pair<std::string_view, const char*> picked[] = {
            {"a_child_table_leading_back_to_its_group", "kinds_a_child_table_leading_back"},
            {"mesh_thresholds_past_the_block", "kinds_mesh_thresholds_past_the_block"}};
        for (const auto& [kindName, fileName] : picked) {
            for (const auto& [name, block] : damagedKinds) {
                // Blocks are picked by name, so renaming one in the damaged list drops its file
                // from the corpus without an error.
                if (name != kindName) continue;
                EffectDataPlan plan;
                plan.containers.resize(2);
                // The first container holds a sample block, so a reader gets through one container
                // before it meets the damage.
                plan.containers[0].effects[0].block = blocks[2].second;
                plan.containers[1].effects[0].block = block;
                damaged(fileName, plan);
            }
        }
    }
    {
        // Every builder kind the data may name, one container each; then kinds it may not.
        struct DrawKind {
            std::uint16_t kind, renderType, layer;
            std::uint32_t particleSize;
        };
        // Kind 5 is absent because it is among the refused kinds below. Kind 0 appears twice, with
        // different render types.
        const DrawKind drawn[] = {{0, 0, 0, 116}, {1, 17, 0, 116}, {2, 23, 6, 168},
                                  {3, 2, 0, 180}, {4, 0, 0, 180},  {6, 146, 6, 168},
                                  {7, 0, 0, 116}, {0, 60, 0, 116}};
        EffectDataPlan plan;
        plan.containers.resize(std::size(drawn));
        for (std::size_t i = 0; i < std::size(drawn); ++i) {
            const DrawKind& d = drawn[i];
            plan.containers[i].effects[0].block =
                drawKindCorpusBlock(d.kind, d.renderType, d.layer, d.particleSize);
        }
        valid("draw_kinds", plan);
        const std::pair<std::uint16_t, const char*> refused[] = {
            {5, "draw_kind_5"},   {8, "draw_kind_8"},   {9, "draw_kind_9"},
            {14, "draw_kind_14"}, {17, "draw_kind_17"}, {18, "draw_kind_18"}};
        for (const auto& [kind, name] : refused) {
            EffectDataPlan bad;
            // Render type 0 and layer 0 also occur among the accepted kinds, and 240 is above
            // their largest record size of 180, so the kind is what sets these files apart.
            bad.containers[0].effects[0].block = drawKindCorpusBlock(kind, 0, 0, 240);
            damaged(name, bad);
        }
    }
    {
        EffectDataPlan plan;
        plan.containers[0].effects[0].kind = 2;
        damaged("unknown_kind", plan);
    }
    {
        EffectDataPlan plan;
        plan.containers[0].effects[0].block = {8, 0, 0, 0, 0, 0, 0, 0};
        damaged("short_kind_block", plan);
    }
    {
        EffectDataPlan plan;
        // The default version word with its four bytes in reverse order.
        plan.version = 0x35323030u;
        damaged("version_reversed", plan);
    }
    {
        EffectDataPlan plan;
        // Less than the 20 bytes of the fixed header. Only the stated size changes; all the bytes
        // are still written.
        plan.totalSize = 12;
        damaged("total_below_header", plan);
    }
    {
        EffectDataPlan plan;
        // Four bytes per entry make this count 2 to the power 32, which wraps to 0 in 32-bit
        // arithmetic. A table size computed that way would seem to fit.
        plan.containerCount = 0x40000000u;
        damaged("count_past_table", plan);
    }
    {
        EffectDataPlan plan;
        // Offset 8 points at the total size word, inside the header.
        plan.offsets = {8u};
        damaged("offset_into_header", plan);
    }
    {
        EffectDataPlan plan;
        plan.containers[0].effectCount = 7;
        damaged("effect_count_past_end", plan);
    }
    {
        EffectDataPlan plan;
        // The only record starts at 24 and its matrix ends at 88, so the cut at 100 falls inside
        // the container's timer, just before the flags.
        plan.cutAt = 100;
        damaged("cut_short", plan);
    }
    return out;
}

}  // namespace z64test
