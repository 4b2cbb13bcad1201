// Writer of particle-motion records and acceleration terms.
#include "testing/particle_motion_records.h"

#include <cstring>

#include "testing/effect_program_writer.h"
#include "testing/particle_source_records.h"

namespace z64test {
namespace {

// Writing past the end grows the record and fills the gap with zeros, so the builders below start
// from the 16-byte head and put later words without sizing it first. A word put at 28 makes a
// 16-byte record 32 bytes long.
void motionWriterPut(std::vector<std::uint8_t>& bytes, std::uint32_t at, std::uint32_t v) {
    if (bytes.size() < at + 4) bytes.resize(at + 4);
    std::memcpy(bytes.data() + at, &v, 4);
}
void motionWriterPutFloat(std::vector<std::uint8_t>& bytes, std::uint32_t at, float v) {
    std::uint32_t w;
    std::memcpy(&w, &v, 4);
    motionWriterPut(bytes, at, w);
}

// The size word at 0 stays zero here, because the length is known only once motionWriterFinish
// runs.
ParticleLinkedRecord motionWriterHead(std::uint32_t kind, std::uint32_t bytes) {
    ParticleLinkedRecord r;
    r.bytes.assign(bytes, 0);
    motionWriterPut(r.bytes, 4, kind);
    return r;
}

// A record of the head alone (a static motion, a rotation module of kind 0).
ParticleLinkedRecord motionWriterBare(std::uint32_t kind) {
    ParticleLinkedRecord r = motionWriterHead(kind, 16);
    motionWriterPut(r.bytes, 0, 16);
    return r;
}
ParticleLinkedRecord motionWriterStatic() { return motionWriterBare(3); }

// Only emptiness is tested, so a given record of the wrong kind or size still goes in unchanged.
ParticleLinkedRecord motionWriterOr(const ParticleLinkedRecord& given,
                                    ParticleLinkedRecord fallback) {
    return given.bytes.empty() ? fallback : given;
}
ParticleLinkedRecord motionWriterSlotSource() {
    VectorSourcePlan plan;
    plan.kind = 13;
    return vectorSourceRecord(plan);
}
// A given program is embedded as it stands and must already be a program record; only the fallback
// is wrapped here.
ParticleLinkedRecord motionWriterProgram(const std::vector<std::uint8_t>& program) {
    ParticleLinkedRecord r;
    r.bytes = program.empty()
                  ? exprProgramRecord(assembleExpr(exprVectorConst(0.0f, 0.0f, 0.0f, 0.0f)))
                  : program;
    return r;
}

// The size word over the record's length, or the plan's raw word.
void motionWriterFinish(ParticleLinkedRecord& r, std::optional<std::uint32_t> size) {
    // Pads to whole words before the length is taken, so 37 bytes become 40. This has to come
    // last, since bytes appended later would not be counted. An overriding size changes the word
    // alone, not the length.
    r.bytes.resize((r.bytes.size() + 3) / 4 * 4);
    motionWriterPut(r.bytes, 0, size.value_or(static_cast<std::uint32_t>(r.bytes.size())));
}

}  // namespace

ParticleLinkedRecord accelerationTermRecord(const AccelerationTermPlan& plan) {
    ParticleLinkedRecord r = motionWriterHead(plan.kind, 16);
    switch (plan.kind) {
        case 0:
        case 1:
            for (std::uint32_t i = 0; i < 4; ++i)
                motionWriterPutFloat(r.bytes, 16 + 4 * i, plan.values[i]);
            break;
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
        case 11:
            embedLinkedRecord(r, 16, motionWriterOr(plan.source, motionWriterSlotSource()));
            break;
        case 9:
            // The octave count takes the first word, so values[0] is not written for this kind;
            // the floats at 20 and 24 end the record at 28 bytes.
            motionWriterPut(r.bytes, 16, plan.octaves);
            motionWriterPutFloat(r.bytes, 20, plan.values[1]);
            motionWriterPutFloat(r.bytes, 24, plan.values[2]);
            break;
        case 12:
            motionWriterPutFloat(r.bytes, 16, plan.values[0]);
            break;
        case 13:
            motionWriterPutFloat(r.bytes, 16, plan.values[0]);
            embedLinkedRecord(r, 32, motionWriterOr(plan.source, motionWriterSlotSource()));
            break;
        case 14:
        case 16:
            for (std::uint32_t i = 0; i < 3; ++i)
                motionWriterPutFloat(r.bytes, 16 + 4 * i, plan.values[i]);
            // Kind 16 shares the three floats of kind 14, which end at byte 28, and adds its
            // source at 32.
            if (plan.kind == 16)
                embedLinkedRecord(r, 32, motionWriterOr(plan.source, motionWriterSlotSource()));
            break;
        case 15:
            embedLinkedRecord(r, 16, motionWriterProgram(plan.program));
            break;
        default:  // 2, 10 and kinds outside the table: the head only
            break;
    }
    motionWriterFinish(r, plan.size);
    return r;
}

ParticleLinkedRecord particleMotionRecord(const ParticleMotionPlan& plan) {
    ParticleLinkedRecord r = motionWriterHead(plan.kind, 16);
    switch (plan.kind) {
        case 0: {
            const auto count = static_cast<std::uint32_t>(plan.terms.size());
            motionWriterPut(r.bytes, 16, plan.termCount.value_or(count));
            // The entry table gets its full length before the first term is appended, so that the
            // terms land behind it: three terms give a table at 20..31. It follows the real number
            // of terms even when termCount puts another count at 16.
            r.bytes.resize(20 + 4 * std::size_t{count}, 0);
            for (std::uint32_t i = 0; i < count; ++i)
                appendLinkedRecord(r, 20 + 4 * i, plan.terms[i]);
            // Raw entries go in after the links they replace. The index is not checked: with two
            // terms, entry 2 is byte 28, just behind the table and inside what was appended.
            for (const auto& [entry, word] : plan.entryWords)
                motionWriterPut(r.bytes, 20 + 4 * entry, static_cast<std::uint32_t>(word));
            break;
        }
        case 1:
            // This kind takes 'embedded' as a vector source, not a motion, hence a different
            // fallback from the wrappers below.
            embedLinkedRecord(r, 16, motionWriterOr(plan.embedded, motionWriterSlotSource()));
            break;
        case 2:
        case 4:
            embedLinkedRecord(r, 16, motionWriterProgram(plan.program));
            break;
        case 5:
        case 6:
        case 7:
        case 8:
        case 10:
            embedLinkedRecord(r, 16, motionWriterOr(plan.embedded, motionWriterStatic()));
            break;
        case 9: {
            // The inner motion has to be in place before the rotation module is appended, as the
            // module goes to the record's end and would otherwise occupy the bytes from 16 on. A
            // raw rotationLink then replaces only the link; the module's bytes stay.
            embedLinkedRecord(r, 32, motionWriterOr(plan.embedded, motionWriterStatic()));
            appendLinkedRecord(r, 16, motionWriterOr(plan.rotation, motionWriterBare(0)));
            if (plan.rotationLink)
                motionWriterPut(r.bytes, 16, static_cast<std::uint32_t>(*plan.rotationLink));
            break;
        }
        default:  // 3 and kinds outside the table: the head only
            break;
    }
    motionWriterFinish(r, plan.size);
    return r;
}

std::vector<std::pair<std::uint32_t, std::int32_t>> motionParticleFields(
    const std::vector<std::uint32_t>& omit) {
    const std::pair<std::uint32_t, std::int32_t> all[] = {
        {3, kMotionAttrAge},        {6, kMotionAttrWorld},        {7, kMotionAttrOrientation},
        {8, kMotionAttrInverse},    {9, kMotionAttrLocal},        {10, kMotionAttrVelocity},
        {12, kMotionAttrPlacement}, {27, kMotionAttrNode},        {28, kMotionAttrMass},
        {29, kMotionAttrDrag},      {30, kMotionAttrStrength},    {33, kMotionAttrSizeOut0},
        {34, kMotionAttrSizeOut1},  {61, kMotionAttrSizeFactor0}, {62, kMotionAttrSizeFactor1},
    };
    std::vector<std::pair<std::uint32_t, std::int32_t>> fields;
    // Keeps the table's ascending id order; ids in 'omit' that the table lacks have no effect.
    for (const auto& f : all) {
        bool skip = false;
        for (std::uint32_t id : omit) skip = skip || id == f.first;
        if (!skip) fields.push_back(f);
    }
    return fields;
}

ParticleLinkedRecord wrappedMotionRecord(std::uint32_t kind, const ParticleLinkedRecord& inner) {
    // Kinds 0, 2, 3 and 4 do not read 'embedded', so 'inner' would be dropped for them. Kind 9
    // gets the default rotation module.
    ParticleMotionPlan plan;
    plan.kind = kind;
    plan.embedded = inner;
    return particleMotionRecord(plan);
}

ParticleLinkedRecord physicsMotionRecord(const std::vector<ParticleLinkedRecord>& terms) {
    // An empty list still gives a record: a zero count at 16 and 20 bytes in all.
    ParticleMotionPlan plan;
    plan.kind = 0;
    plan.terms = terms;
    return particleMotionRecord(plan);
}

}  // namespace z64test
