// Writers of value-curve, falloff and scalar-field records.
#include "testing/particle_curve_records.h"

#include <algorithm>

#include "testing/byte_writer.h"

namespace z64test {

namespace {

constexpr std::uint32_t kCurveRecordHeadBytes = 16;
constexpr std::uint32_t kCurveProgramRecordHeadBytes = 12;
// Indexed by field kind. Zero means the kind embeds no falloff, as with the combinators 0 to 3; it
// cannot be a real place, since the record head is there.
constexpr std::uint32_t kFieldFalloffOffsets[kFieldRecordKinds] = {0, 0, 0, 0, 64, 128, 128, 32};

// The low word goes first, which keeps the whole value little-endian.
void appendCurveRecordU64(std::vector<std::uint8_t>& out, std::uint64_t value) {
    appendWord(out, static_cast<std::uint32_t>(value));
    appendWord(out, static_cast<std::uint32_t>(value >> 32));
}

// Pads or cuts the record to its length and writes its size word.
void finishCurveRecord(std::vector<std::uint8_t>& out, std::size_t natural,
                       const std::optional<std::uint32_t>& size,
                       const std::optional<std::uint32_t>& recordBytes) {
    // The real length and the size word are overridden separately. A kind 0 curve with recordBytes
    // 20 is cut to 20 bytes but still says 32; with size 20 instead it keeps 32 bytes and says 20.
    out.resize(recordBytes.value_or(static_cast<std::uint32_t>(natural)), 0);
    const std::uint32_t word = size.value_or(static_cast<std::uint32_t>(natural));
    // A record cut below four bytes has no room for the word, so it is left out.
    if (out.size() >= 4) {
        for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(word >> (8 * i));
    }
}

// Overwrites in place and never grows the buffer: the four bytes from 'at' must already exist.
void putCurveRecordFloat(std::vector<std::uint8_t>& out, std::size_t at, float value) {
    std::vector<std::uint8_t> bytes;
    appendFloat(bytes, value);
    std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
}

void putCurveRecordWord(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    std::vector<std::uint8_t> bytes;
    appendWord(bytes, value);
    std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
}

// The length before any override. Two child references give 20 + 8 = 28 bytes, a point field with
// a 24-byte falloff gives 64 + 24 = 88, and an unknown kind is just the 16-byte head.
std::uint32_t fieldRecordNaturalBytes(const FieldRecord& record, std::size_t falloffBytes) {
    if (record.kind < 4) {
        return static_cast<std::uint32_t>(kFieldRecordChildrenAt +
                                          4 * record.childReferences.size());
    }
    const std::uint32_t at = fieldRecordFalloffAt(record.kind);
    return at == 0 ? 16 : at + static_cast<std::uint32_t>(falloffBytes);
}

}  // namespace

std::uint32_t curveRecordSize(std::uint32_t kind) { return kind <= 2 ? 32 : 44; }

std::vector<std::uint8_t> curveRecord(const CurveRecord& record) {
    std::vector<std::uint8_t> out;
    // Holds the place of the size word, which finishCurveRecord fills in at the end.
    appendWord(out, 0);
    appendWord(out, record.kind);
    appendWord(out, record.unused);
    appendWord(out, record.begun);
    // Has to agree with curveRecordSize: 16 + 4 * 4 = 32 and 16 + 4 * 7 = 44.
    const std::size_t words = record.kind <= 2 ? 4 : 7;
    for (std::size_t i = 0; i < words; ++i) appendFloat(out, record.p[i]);
    finishCurveRecord(out, kCurveRecordHeadBytes + 4 * words, record.size, record.recordBytes);
    return out;
}

std::size_t placeCurve(ParticleBlockWriter& block, const CurveRecord& record) {
    return block.place(curveRecord(record), 4);
}

std::vector<std::uint8_t> falloffRecord(const FalloffRecord& record) {
    std::vector<std::uint8_t> out;
    appendWord(out, 0);
    appendWord(out, record.kind);
    appendCurveRecordU64(out, record.operationWord);
    // Kind 5 nests a program record with its own head, so three program words make it 12 + 12 = 24
    // bytes and the falloff 40. All other kinds, unknown ones included, take the two floats and 24
    // bytes.
    if (record.kind == 5) {
        const auto programBytes =
            static_cast<std::uint32_t>(kCurveProgramRecordHeadBytes + 4 * record.program.size());
        // programSize changes this inner word alone; the program words and the falloff's own size
        // stay as they are.
        appendWord(out, record.programSize.value_or(programBytes));
        appendWord(out, 0);
        appendWord(out, 0);
        for (std::uint32_t w : record.program) appendWord(out, w);
    } else {
        appendFloat(out, record.radius);
        appendFloat(out, record.width);
    }
    const std::size_t natural = out.size();
    finishCurveRecord(out, natural, record.size, record.recordBytes);
    return out;
}

FieldMatrix fieldIdentityMatrix() {
    FieldMatrix m{};
    // With row vectors, row 1 starts at element 4 and row 3 at element 12, so the default
    // direction is +y and the default point is the origin.
    m[0] = m[5] = m[10] = m[15] = 1.0f;
    return m;
}

std::uint32_t fieldRecordFalloffAt(std::uint32_t kind) {
    return kind < kFieldRecordKinds ? kFieldFalloffOffsets[kind] : 0;
}

std::vector<std::uint8_t> fieldRecord(const FieldRecord& record) {
    // Replacement bytes may have any length, and that length counts towards the record's. Kinds
    // without an embedded falloff ignore both sources.
    const std::vector<std::uint8_t> falloff =
        record.falloffBytes.value_or(falloffRecord(record.falloff));
    const std::uint32_t natural = fieldRecordNaturalBytes(record, falloff.size());
    // The full length is set here because the put helpers do not grow the buffer. The fixed words
    // of kinds 4 to 7 end before their falloff's offset, so they fit even when falloffBytes is
    // empty.
    std::vector<std::uint8_t> out(std::max<std::uint32_t>(natural, 16), 0);
    putCurveRecordWord(out, 4, record.kind);
    putCurveRecordWord(out, 8, static_cast<std::uint32_t>(record.operationWord));
    putCurveRecordWord(out, 12, static_cast<std::uint32_t>(record.operationWord >> 32));
    switch (record.kind) {
        case 0:
        case 1:
        case 2:
        case 3:
            // The count may disagree with the references: a count of 3 over one reference still
            // gives 24 bytes.
            putCurveRecordWord(out, 16,
                               record.childCount.value_or(
                                   static_cast<std::uint32_t>(record.childReferences.size())));
            for (std::size_t i = 0; i < record.childReferences.size(); ++i) {
                putCurveRecordWord(out, kFieldRecordChildrenAt + 4 * i,
                                   static_cast<std::uint32_t>(record.childReferences[i]));
            }
            break;
        case 4:
            // The runtime centre fills bytes 16 to 31 and the local centre 32 to 47; bytes 52 to
            // 63 stay zero up to the falloff at 64.
            for (std::size_t i = 0; i < 4; ++i)
                putCurveRecordFloat(out, 16 + 4 * i, record.runtime[i]);
            for (std::size_t i = 0; i < 4; ++i) {
                putCurveRecordFloat(out, 32 + 4 * i, record.localCentre[i]);
            }
            putCurveRecordWord(out, 48, static_cast<std::uint32_t>(record.attachment));
            break;
        case 5:
        case 6:
            // All eight runtime floats come before the matrix at 48, so its direction row starts
            // at byte 64 and its point row at 96.
            for (std::size_t i = 0; i < 8; ++i)
                putCurveRecordFloat(out, 16 + 4 * i, record.runtime[i]);
            for (std::size_t i = 0; i < 16; ++i)
                putCurveRecordFloat(out, 48 + 4 * i, record.matrix[i]);
            putCurveRecordWord(out, 112, static_cast<std::uint32_t>(record.pointAttachment));
            putCurveRecordWord(out, 116, static_cast<std::uint32_t>(record.directionAttachment));
            break;
        case 7:
            // A time field has one runtime value; the other seven are not written.
            putCurveRecordFloat(out, 16, record.runtime[0]);
            putCurveRecordFloat(out, 20, record.referenceTime);
            break;
        default:
            break;
    }
    const std::uint32_t at = fieldRecordFalloffAt(record.kind);
    if (at != 0) std::copy(falloff.begin(), falloff.end(), out.begin() + at);
    // Runs after the falloff is copied, so a short recordBytes can cut into it and a long one pads
    // behind it.
    finishCurveRecord(out, natural, record.size, record.recordBytes);
    return out;
}

std::size_t placeFieldTree(ParticleBlockWriter& block, const FieldTree& tree) {
    // Works on a copy, since the references are replaced. The zeros reserve one slot per child,
    // which sets the parent's length before any child is placed; a childCount given in the record
    // still stands.
    FieldRecord record = tree.record;
    if (!tree.children.empty()) record.childReferences.assign(tree.children.size(), 0);
    const std::size_t at = block.place(fieldRecord(record), 4);
    for (std::size_t i = 0; i < tree.children.size(); ++i) {
        // The whole subtree of one child is placed before the next child. 'at' is an offset, so it
        // stays valid while the block grows.
        const std::size_t child = placeFieldTree(block, tree.children[i]);
        // The slot can be linked only now that the child's place is known. For a parent at 100,
        // the first two slots are at 120 and 124.
        block.link(at + kFieldRecordChildrenAt + 4 * i, child);
    }
    return at;
}

}  // namespace z64test
