// Writer of nested groups' emitter records.
#include "testing/particle_nested_emitter_records.h"

#include <cstring>

namespace z64test {

PlacedNestedEmitter placeNestedEmitter(ParticleBlockWriter& writer, const NestedEmitterPlan& plan,
                                       const std::vector<std::size_t>& spawners,
                                       std::size_t group) {
    PlacedNestedEmitter placed;
    // The fields reach byte 39, so at least 40 bytes are reserved even when the plan asks for
    // fewer. The size word still shows the plan's number: recordBytes 24 reserves 40 and writes
    // 24.
    const std::size_t bytes =
        plan.recordBytes < kNestedEmitterRecordBytes ? kNestedEmitterRecordBytes : plan.recordBytes;
    placed.record = writer.reserve(bytes);
    const std::size_t r = placed.record;
    writer.putWord(r, plan.size.value_or(plan.recordBytes));
    writer.putWord(r + kNestedEmitterFlagsAt, plan.flags);
    writer.putWord(
        r + kNestedEmitterGeneratorCountAt,
        plan.generatorCount.value_or(static_cast<std::uint32_t>(plan.generators.size())));
    writer.putWord(r + kNestedEmitterRateSlotAt, plan.rateSlot);
    std::memcpy(writer.bytes().data() + r + kNestedEmitterOwnerAt, &plan.ownerWord,
                sizeof plan.ownerWord);
    writer.link(r + kNestedEmitterGroupAt, group);

    placed.shape = placeEmissionShape(writer, plan.shape);
    writer.link(r + kNestedEmitterShapeAt, placed.shape);
    // Without generators no table is reserved and its offset stays 0; generatorEntries are then
    // ignored too.
    if (!plan.generators.empty()) {
        placed.generatorTable = writer.reserve(4 * plan.generators.size());
        writer.link(r + kNestedEmitterGeneratorTableAt, placed.generatorTable);
        for (std::size_t i = 0; i < plan.generators.size(); ++i) {
            // An index past the spawners becomes offset 0 instead of reading outside the vector:
            // with two spawners, index 5 links to 0.
            const std::size_t target =
                plan.generators[i] < spawners.size() ? spawners[plan.generators[i]] : 0;
            writer.link(placed.generatorTable + 4 * i, target);
        }
        for (const auto& [i, raw] : plan.generatorEntries) {
            // Entries past the table are skipped, as they would overwrite whatever lies behind it.
            if (i < plan.generators.size())
                writer.putWord(placed.generatorTable + 4 * i, static_cast<std::uint32_t>(raw));
        }
    }

    auto raw = [&](std::uint32_t at, const std::optional<std::int32_t>& v) {
        if (v) writer.putWord(r + at, static_cast<std::uint32_t>(*v));
    };
    // These come after the links so that the raw words win. The shape and table stay where they
    // were placed, and 'placed' still reports those offsets.
    raw(kNestedEmitterShapeAt, plan.shapeLink);
    raw(kNestedEmitterGeneratorTableAt, plan.generatorTableLink);
    raw(kNestedEmitterGroupAt, plan.groupLink);
    // These override everything above, the size and flags included. The offset is not checked
    // against the record's length.
    for (const auto& [at, v] : plan.recordWords) writer.putWord(r + at, v);
    return placed;
}

std::size_t placeNestedEmitterTable(ParticleBlockWriter& writer,
                                    const std::vector<NestedEmitterPlan>& plans,
                                    const std::vector<std::size_t>& spawners, std::size_t group,
                                    std::vector<PlacedNestedEmitter>* placed) {
    // Nothing is reserved, and 'placed' is left as it was.
    if (plans.empty()) return 0;
    std::vector<std::size_t> records;
    for (const NestedEmitterPlan& plan : plans) {
        const PlacedNestedEmitter one = placeNestedEmitter(writer, plan, spawners, group);
        records.push_back(one.record);
        // Results are added behind what the caller's vector already holds.
        if (placed != nullptr) placed->push_back(one);
    }
    // The table follows the records because its links need their offsets; three emitters take 12
    // bytes.
    const std::size_t table = writer.reserve(4 * records.size());
    for (std::size_t i = 0; i < records.size(); ++i) writer.link(table + 4 * i, records[i]);
    return table;
}

}  // namespace z64test
