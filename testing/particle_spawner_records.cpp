// Writer of particle-spawner records with their program records and shapes.
#include "testing/particle_spawner_records.h"

#include <cstring>

namespace z64test {

// Writes a spawner record into a block and places the programs and shapes it refers to behind it.
// The record is reserved first, then filled field by field. Each program or shape is placed,
// linked from its field and noted in the result, so that a caller can find it again by field
// offset. Raw words from the plan go over the record last.
ProgramWords constantScalarProgram(float value) {
    std::uint32_t bits = 0;
    // Copies the bit pattern instead of converting the value: 1.0f becomes 0x3F800000, not 1.
    std::memcpy(&bits, &value, sizeof bits);
    return {0u, bits};
}

std::vector<std::uint8_t> effectProgramRecord(const ProgramWords& words) {
    ParticleBlockWriter w;
    w.reserve(kProgramRecordHeadBytes + 4 * words.size());
    // Must follow the reserve, which gives the writer its full length. The two words of a constant
    // program make 12 + 8 = 20.
    w.putWord(0, static_cast<std::uint32_t>(w.size()));
    for (std::size_t i = 0; i < words.size(); ++i)
        w.putWord(kProgramRecordHeadBytes + 4 * i, words[i]);
    return w.bytes();
}

std::size_t PlacedParticleSpawner::at(std::uint32_t field) const {
    for (const auto& [f, offset] : references) {
        if (f == field) return offset;
    }
    // Zero can mean "none" because the spawner record is reserved before its references, so none
    // of them is placed at offset 0.
    return 0;
}

PlacedParticleSpawner placeParticleSpawner(ParticleBlockWriter& writer,
                                           const ParticleSpawnerPlan& plan, std::size_t targetGroup,
                                           std::size_t system) {
    PlacedParticleSpawner placed;
    placed.record = writer.reserve(kSpawnerRecordBytes);
    // Kept as an offset, which stays valid when later placements grow the writer's buffer.
    const std::size_t r = placed.record;
    auto putSigned = [&](std::uint32_t at, std::int32_t v) {
        writer.putWord(r + at, static_cast<std::uint32_t>(v));
    };
    writer.putWord(r, static_cast<std::uint32_t>(kSpawnerRecordBytes));
    writer.putWord(r + kSpawnerFlagsAt, plan.flags);
    putSigned(kSpawnerBaseValueAt, plan.baseValue);
    putSigned(kSpawnerValueRangeAt, plan.valueRange);
    putSigned(kSpawnerBaseValue2At, plan.baseValue2);
    putSigned(kSpawnerValueRange2At, plan.valueRange2);
    putSigned(kSpawnerBaseValue3At, plan.baseValue3);
    putSigned(kSpawnerValueRange3At, plan.valueRange3);
    writer.putFloat(r + kSpawnerInheritFactorAt, plan.inheritFactor);

    // An empty program leaves its field zero and gets no entry in references, so at() answers 0
    // for it.
    auto program = [&](std::uint32_t field, const ProgramWords& words) {
        if (words.empty()) return;
        const std::size_t at = writer.place(effectProgramRecord(words));
        writer.link(r + field, at);
        placed.references.emplace_back(field, at);
    };
    program(kSpawnerCountProgramAt, plan.countProgram);
    program(kSpawnerMatrixProgramAt, plan.matrixProgram);
    program(kSpawnerRotationAngleProgramAt, plan.rotationAngleProgram);
    program(kSpawnerSpinSpeedProgramAt, plan.spinSpeedProgram);
    // The fields are consecutive words: k = 0 is at 64 and k = 10 at 104.
    for (std::size_t k = 0; k < kSpawnerValueProgramCount; ++k)
        program(static_cast<std::uint32_t>(kSpawnerValueProgramsAt + 4 * k), plan.valuePrograms[k]);

    auto shape = [&](std::uint32_t field, const std::optional<EmissionShapeRecord>& record) {
        if (!record) return;
        const std::size_t at = placeEmissionShape(writer, *record);
        writer.link(r + field, at);
        placed.references.emplace_back(field, at);
    };
    shape(kSpawnerVelocityShapeAt, plan.velocityShape);
    shape(kSpawnerRotationAxisShapeAt, plan.rotationAxisShape);
    shape(kSpawnerSpinAxisShapeAt, plan.spinAxisShape);

    // A given value is stored as it is, while the other branch has the writer work out the link
    // from the two offsets.
    if (plan.targetLink) {
        putSigned(kSpawnerTargetAt, *plan.targetLink);
    } else {
        writer.link(r + kSpawnerTargetAt, targetGroup);
    }
    if (plan.systemLink) {
        putSigned(kSpawnerSystemAt, *plan.systemLink);
    } else {
        writer.link(r + kSpawnerSystemAt, system);
    }
    // Comes after the links so that it can replace those as well. Offset 156 is the last one that
    // fits in the 160 bytes; 157 is skipped.
    for (const auto& [at, v] : plan.recordWords) {
        if (at + 4 <= kSpawnerRecordBytes) writer.putWord(r + at, v);
    }
    return placed;
}

}  // namespace z64test
