// Writer of particle rotation modules and torque terms.
#include "testing/particle_rotation_records.h"

#include <algorithm>
#include <cstring>

namespace z64test {
namespace {

// Builds rotation modules and torque terms as byte records. Each builder starts from a zeroed head
// that holds the kind, writes the kind's words from byte 16, then embeds a nested record or
// appends a table of records. The builder keeps the size to be written in a variable of its own,
// because the buffer can be longer than the bytes the size word covers. The size and the plan's
// raw words are written last, so that they win over what the layout wrote. The put helpers grow
// the buffer with zeros when a write passes its end.
void rotationPut(std::vector<std::uint8_t>& bytes, std::size_t at, const void* value,
                 std::size_t n) {
    if (bytes.size() < at + n) bytes.resize(at + n);
    std::memcpy(bytes.data() + at, value, n);
}
void rotationPutWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
    rotationPut(bytes, at, &v, 4);
}
void rotationPutFloat(std::vector<std::uint8_t>& bytes, std::size_t at, float v) {
    rotationPut(bytes, at, &v, 4);
}
// Reads the size the child states about itself, which leaves out the records appended behind its
// table. A wrong size word given to the child therefore also enters the parent's size. Under four
// bytes there is no such word and the byte count stands in.
std::uint32_t rotationSizeWord(const ParticleLinkedRecord& record) {
    if (record.bytes.size() < 4) return static_cast<std::uint32_t>(record.bytes.size());
    std::uint32_t v;
    std::memcpy(&v, record.bytes.data(), 4);
    return v;
}

// The head, the nested record at 'at' (when given) and the words below it.
ParticleLinkedRecord rotationHead(std::uint32_t kind, std::uint32_t ownBytes) {
    ParticleLinkedRecord r;
    r.bytes.assign(std::max<std::uint32_t>(ownBytes, kRotationHeadBytes), 0);
    rotationPutWord(r.bytes, 4, kind);
    return r;
}
// Embeds 'child' at 'at'; answers the bytes the record then covers.
std::uint32_t rotationEmbed(ParticleLinkedRecord& record, std::uint32_t at,
                            const ParticleLinkedRecord& child) {
    // An empty child adds nothing, so the record covers just the bytes before it. With a child
    // whose size word is 20, embedding at 32 answers 52.
    if (child.bytes.empty()) return at;
    embedLinkedRecord(record, at, child);
    return at + rotationSizeWord(child);
}
// A table of 'records' (count at countAt, entries behind it), appended behind 'own' bytes.
void rotationTable(ParticleLinkedRecord& record, std::uint32_t countAt,
                   const std::vector<ParticleLinkedRecord>& records) {
    rotationPutWord(record.bytes, countAt, static_cast<std::uint32_t>(records.size()));
    // End of the entry words: with countAt 16 and two records, the count is at 16, the entries at
    // 20 and 24, and this is 28.
    const std::uint32_t own = countAt + 4 + 4 * static_cast<std::uint32_t>(records.size());
    // All entries need their place before the first append, since the records go behind them.
    // Without this, a record could land where a later entry is to be written.
    if (record.bytes.size() < own) record.bytes.resize(own);
    for (std::size_t i = 0; i < records.size(); ++i)
        appendLinkedRecord(record, countAt + 4 + 4 * static_cast<std::uint32_t>(i), records[i]);
}
void rotationFinish(ParticleLinkedRecord& record, std::uint32_t size, std::uint32_t countAt,
                    const RotationRecordFaults& faults) {
    // Runs after the layout is complete. A replaced kind word changes these four bytes and nothing
    // else of the record.
    rotationPutWord(record.bytes, 0, faults.size.value_or(size));
    if (faults.kindWord) rotationPutWord(record.bytes, 4, *faults.kindWord);
    // Zero stands for a kind without a table, and the count and entry faults then have no effect.
    if (countAt != 0) {
        if (faults.count) rotationPutWord(record.bytes, countAt, *faults.count);
        // Entries are written in list order, so the last of two with the same index stays. An
        // index past the table is not refused: it overwrites what lies there or grows the record.
        for (const auto& [index, value] : faults.entries)
            rotationPutWord(record.bytes, countAt + 4 + 4 * index,
                            static_cast<std::uint32_t>(value));
    }
}

}  // namespace

ParticleLinkedRecord torqueTermRecord(const TorqueTermPlan& plan) {
    std::uint32_t size = kRotationHeadBytes;
    std::uint32_t countAt = 0;
    ParticleLinkedRecord r = rotationHead(plan.kind, kRotationHeadBytes);
    // Writes the leading components from byte 16. The plan holds four floats, so words may not
    // exceed 4.
    const auto putVector = [&](std::uint32_t words) {
        for (std::uint32_t i = 0; i < words; ++i)
            rotationPutFloat(r.bytes, 16 + 4 * i, plan.vector[i]);
    };
    switch (plan.kind) {
        case 0:
        case 1:
        case 2:
            putVector(4);
            size = 32;
            break;
        case 3:
        case 6:
            // Bytes 16..31 stay zero for these kinds. Growing to 32 first keeps the record that
            // long even when no source is given, in agreement with the size of 32 that the embed
            // then answers.
            r.bytes.resize(32);
            size = rotationEmbed(r, 32, plan.source);
            break;
        case 4:
        case 5:
        case 11:
            // With three floats the buffer ends at 28, and the resize below zeroes the fourth word
            // so that the source still starts at 32.
            putVector(plan.kind == 4 ? 4 : 3);
            r.bytes.resize(32);
            size = rotationEmbed(r, 32, plan.source);
            break;
        case 7:
            rotationPutWord(r.bytes, 16, plan.octaves);
            rotationPutFloat(r.bytes, 20, plan.frequency);
            rotationPutFloat(r.bytes, 24, plan.amplitude);
            size = 28;
            break;
        case 8:
            // The program's own first word serves as its size: a 20-byte program record makes the
            // term 36 bytes.
            size = rotationEmbed(r, 16, ParticleLinkedRecord{plan.program, {}});
            break;
        case 9:
            putVector(3);
            // Counts the entries but not the terms behind them: two terms give 36 + 8 = 44. Bytes
            // 28..31 become zero when the count is put at 32.
            size = 36 + 4 * static_cast<std::uint32_t>(plan.accelerationTerms.size());
            countAt = 32;
            rotationTable(r, 32, plan.accelerationTerms);
            break;
        case 10:
            rotationPutWord(r.bytes, 16, static_cast<std::uint32_t>(plan.particleFloat));
            r.bytes.resize(32);
            size = rotationEmbed(r, 32, plan.inner);
            break;
        // An unknown kind yields the bare 16-byte head with that kind in it.
        default:
            break;
    }
    rotationFinish(r, size, countAt, plan.faults);
    return r;
}

ParticleLinkedRecord particleRotationRecord(const ParticleRotationPlan& plan) {
    std::uint32_t size = kRotationHeadBytes;
    std::uint32_t countAt = 0;
    ParticleLinkedRecord r = rotationHead(plan.kind, kRotationHeadBytes);
    switch (plan.kind) {
        case 1:
        case 13:
            // Two terms give 20 + 8 = 28, whatever the length of the terms themselves.
            size = 20 + 4 * static_cast<std::uint32_t>(plan.terms.size());
            countAt = 16;
            rotationTable(r, 16, plan.terms);
            break;
        case 2:
        case 14:
        case 3:
        case 15:
            if (plan.kind == 2 || plan.kind == 14) {
                rotationPutWord(r.bytes, 16, static_cast<std::uint32_t>(plan.particleFloat));
            } else {
                for (std::uint32_t i = 0; i < 3; ++i)
                    rotationPutFloat(r.bytes, 16 + 4 * i, plan.axis[i]);
            }
            r.bytes.resize(32);
            size = rotationEmbed(r, 32, plan.source);
            break;
        case 4:
        case 5:
            size = rotationEmbed(r, 16, ParticleLinkedRecord{plan.program, {}});
            break;
        case 6:
        case 7:
            // Three index bytes fill 16..18, and byte 19 stays zero to round the record up to a
            // whole word.
            r.bytes.resize(20);
            for (std::size_t i = 0; i < 3; ++i) r.bytes[16 + i] = plan.rows[i];
            size = 20;
            break;
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
        case 16:
        case 17:
        case 18:
            // Sizes add up through nesting: a kind 6 child of 20 bytes makes this record 36, and
            // wrapping that once more makes 52.
            size = rotationEmbed(r, 16, plan.child);
            break;
        // Kind 0 comes here too and is just the head, as are kinds beyond the known ones.
        default:
            break;
    }
    rotationFinish(r, size, countAt, plan.faults);
    return r;
}

}  // namespace z64test
