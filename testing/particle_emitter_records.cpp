// Writer of particle-emitter records and of whole particle-system blocks.
#include "testing/particle_emitter_records.h"

#include <algorithm>

namespace z64test {

// Starts from the plain transform node's bytes and overwrites fields in place, so the length stays
// that of transformNodeRecord and placeParticleEmitter can copy the result straight to byte 160 of
// an emitter.
std::vector<std::uint8_t> emitterNodeRecord(const EmitterNodePlan& plan) {
    ParticleBlockWriter w;
    w.bytes() = transformNodeRecord(plan.node);
    w.putWord(kNodeUseCountAt, plan.useCount);
    for (std::size_t i = 0; i < 16; ++i) {
        w.putFloat(kNodeMatrixAt + 4 * i, plan.matrix[i]);
        w.putFloat(kNodeInverseAt + 4 * i, plan.inverse[i]);
        w.putFloat(kNodeVelocityAt + 4 * i, plan.velocity[i]);
    }
    for (std::size_t k = 0; k < 2; ++k) {
        const std::size_t at = k == 0 ? kNodeSource1At : kNodeSource2At;
        // Each 64-bit slot goes out as two words, low half first: 0x1000 in sourceWords[0] gives
        // 0x1000 at byte 208 and 0 at byte 212.
        w.putWord(at, static_cast<std::uint32_t>(plan.sourceWords[k]));
        w.putWord(at + 4, static_cast<std::uint32_t>(plan.sourceWords[k] >> 32));
    }
    return w.bytes();
}

PlacedParticleEmitter placeParticleEmitter(ParticleBlockWriter& writer,
                                           const ParticleEmitterPlan& plan,
                                           const std::vector<std::size_t>& spawners,
                                           std::size_t system) {
    PlacedParticleEmitter placed;
    // The space taken never drops below the fixed layout, 160 + 240 = 400 bytes, or the node copy
    // below would run past the record. A recordBytes of 64 therefore reserves 400 bytes while the
    // size word still says 64.
    const std::size_t bytes = plan.recordBytes < kEmitterNodeAt + kTransformNodeRecordBytes
                                  ? kEmitterNodeAt + kTransformNodeRecordBytes
                                  : plan.recordBytes;
    placed.record = writer.reserve(bytes);
    const std::size_t r = placed.record;
    writer.putWord(r, plan.size.value_or(plan.recordBytes));
    writer.putWord(r + kEmitterFlagsAt, plan.flags);
    writer.putFloat(r + kEmitterElapsedAt, plan.elapsed);
    for (std::size_t i = 0; i < 12; ++i) {
        writer.putFloat(r + kEmitterParamsAt + 4 * i, plan.params[i]);
        writer.putFloat(r + kEmitterInitialParamsAt + 4 * i, plan.initialParams[i]);
    }
    writer.putFloat(r + kEmitterRateAt, plan.rate);
    writer.putFloat(r + kEmitterInitialRateAt, plan.initialRate);
    writer.putFloat(r + kEmitterCarryAt, plan.carry);
    writer.putWord(r + kEmitterLinkCountAt,
                   plan.linkCount.value_or(static_cast<std::uint32_t>(plan.links.size())));
    writer.putWord(r + kEmitterOperatorCountAt,
                   plan.operatorCount.value_or(static_cast<std::uint32_t>(plan.operators.size())));
    const std::vector<std::uint8_t> node = emitterNodeRecord(plan.node);
    std::copy(node.begin(), node.end(),
              writer.bytes().begin() + static_cast<long>(r + kEmitterNodeAt));

    // From here on the writer's bytes grow behind the record and may move in memory, so places are
    // kept as offsets such as r, not as pointers.
    placed.shape = placeEmissionShape(writer, plan.shape);
    writer.link(r + kEmitterShapeAt, placed.shape);
    if (plan.pristine) {
        placed.pristine = placeEmissionShape(writer, *plan.pristine);
        writer.link(r + kEmitterPristineAt, placed.pristine);
    }
    if (!plan.links.empty()) {
        placed.linkTable = writer.reserve(4 * plan.links.size());
        writer.link(r + kEmitterLinkTableAt, placed.linkTable);
        for (std::size_t i = 0; i < plan.links.size(); ++i) {
            // An index past the spawners falls back to offset 0 instead of reading beyond the
            // vector.
            const std::size_t target =
                plan.links[i] < spawners.size() ? spawners[plan.links[i]] : 0;
            writer.link(placed.linkTable + 4 * i, target);
        }
        // Raw entries follow the links so that they win. One whose index lies outside the table is
        // dropped, and without links there is no table, so all of them are ignored.
        for (const auto& [i, raw] : plan.linkEntries) {
            if (i < plan.links.size())
                writer.putWord(placed.linkTable + 4 * i, static_cast<std::uint32_t>(raw));
        }
    }
    if (plan.attached) writer.link(r + kEmitterAttachmentAt, system);
    placed.operatorTable = placeRecordTable(writer, plan.operators, &placed.operators);
    if (placed.operatorTable != 0) writer.link(r + kEmitterOperatorTableAt, placed.operatorTable);

    // An empty optional keeps the word written above; a set one, zero included, replaces it. The
    // calls must therefore come after the links to the same offsets.
    auto raw = [&](std::uint32_t at, const std::optional<std::int32_t>& v) {
        if (v) writer.putWord(r + at, static_cast<std::uint32_t>(*v));
    };
    raw(kEmitterShapeAt, plan.shapeLink);
    raw(kEmitterPristineAt, plan.pristineLink);
    raw(kEmitterLinkTableAt, plan.linkTableLink);
    raw(kEmitterAttachmentAt, plan.attachmentLink);
    // Being last, these words can replace anything in the record, even the raw links. Offsets
    // count from the record's start and are not checked here.
    for (const auto& [at, v] : plan.recordWords) writer.putWord(r + at, v);
    return placed;
}

BuiltParticleBlock buildParticleBlock(const ParticleBlockPlan& plan) {
    BuiltParticleBlock out;
    // The callback fills out's placement lists while the block is being written. Its order
    // matters: groups take the offsets of the forces, spawners those of the groups, and emitters
    // those of the spawners.
    out.bytes = particleSystemBlockWithLists(plan.system, [&](ParticleBlockWriter& w) {
        ParticleBlockLists lists;
        for (const std::vector<std::uint8_t>& f : plan.forces) lists.forces.push_back(w.place(f));
        out.forces = lists.forces;
        for (std::size_t i = 0; i < plan.groups.size(); ++i) {
            out.groups.push_back(placeParticleGroup(w, plan.groups[i], lists.forces));
            lists.groups.push_back(out.groups.back().record);
            std::size_t list = 0;
            if (i < plan.commands.size() && plan.commands[i])
                list = placeParticleCommandList(w, out.groups.back().record, *plan.commands[i]);
            out.commandLists.push_back(list);
        }
        for (const ParticleSpawnerEntry& s : plan.spawners) {
            // A group index out of range gives the spawner target 0, as a bad link does in an
            // emitter.
            const std::size_t target = s.group < lists.groups.size() ? lists.groups[s.group] : 0;
            out.spawners.push_back(placeParticleSpawner(w, s.plan, target));
            lists.spawners.push_back(out.spawners.back().record);
        }
        for (const ParticleEmitterPlan& e : plan.emitters) {
            out.emitters.push_back(placeParticleEmitter(w, e, lists.spawners));
            lists.emitters.push_back(out.emitters.back().record);
        }
        return lists;
    });
    return out;
}

ParticleBlockPlan emittingCorpusPlan(std::uint32_t records, bool attached) {
    ParticleBlockPlan plan;
    ParticleGroupPlan group;
    group.flags = 1u << 5;  // updates
    group.drawFlags = 1;    // dies of age
    group.poolB = records;
    group.particleSize = 116;
    group.fields = {{3, kSpriteAgeOffset}, {4, kSpriteLifetimeOffset}, {6, kSpritePositionOffset},
                    {57, 112}};
    plan.groups = {group};
    plan.commands = {std::vector<ParticleCommandPair>{{5, 0}, {1, 0}}};
    ParticleSpawnerEntry spawner;
    // With lives of 0.5 s, 30 particles a second ask for about 15 live ones, so a pool smaller
    // than that fills up.
    spawner.plan.valuePrograms[1] = constantScalarProgram(0.5f);  // lifetime
    plan.spawners = {spawner};
    ParticleEmitterPlan emitter;
    emitter.flags = kEmitterRatePerSecond | kEmitterEnabled | kEmitterSubFrame;
    emitter.initialRate = 30.0f;
    emitter.shape = EmissionShapeRecord{.kind = 0};
    // Link 0 names the only spawner, whose group index keeps its default of 0, so emitter, spawner
    // and group form one chain.
    emitter.links = {0};
    emitter.attached = attached;
    plan.emitters = {emitter};
    return plan;
}

}  // namespace z64test
