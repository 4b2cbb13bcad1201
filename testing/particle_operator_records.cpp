// Writer of particle attribute-operator records.
#include "testing/particle_operator_records.h"

#include <utility>

#include "testing/byte_writer.h"

namespace z64test {

namespace {

// The program record's own head is its size word and two zero words. With the 16-byte operator
// head in front, the first program word lands at 16 + 12 = 28.
constexpr std::uint32_t kOperatorProgramHeadBytes = 12;

// Overwrites four bytes in place, low byte first. A buffer too short for the word is left alone,
// so a record cut to under 4 bytes gets no size word.
void putOperatorWord(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    if (out.size() < at + 4) return;
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void appendOperatorInt(std::vector<std::uint8_t>& out, std::int32_t value) {
    appendWord(out, static_cast<std::uint32_t>(value));
}

}  // namespace

OperatorRecordFamily operatorRecordFamily(std::uint32_t kind) {
    switch (kind) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 9:
        case 10:
        case 11:
        case 12:
            return OperatorRecordFamily::Curve;
        case 4:
        case 6:
        case 17:
        case 18:
        case 19:
        case 20:
        case 26:
            return OperatorRecordFamily::Program;
        case 5:
        case 14:
        case 15:
        case 16:
            return OperatorRecordFamily::Keys;
        case 27:
            return OperatorRecordFamily::Owner;
        default:
            return OperatorRecordFamily::Nested;
    }
}

// Appends the head, then the family's words, and settles length and size last, since both depend
// on what was appended. Nested kinds recurse, so an inner record carries its own size word: a key
// record with two keys takes 16 + 16 + 2 * 8 = 48 bytes, and a nested record around it 64.
std::vector<std::uint8_t> operatorRecord(const OperatorRecord& record) {
    std::vector<std::uint8_t> out;
    // Holds the place of the size word until the length is known.
    appendWord(out, 0);
    appendWord(out, record.kind);
    appendOperatorInt(out, record.out);
    appendWord(out, record.begun);
    switch (operatorRecordFamily(record.kind)) {
        case OperatorRecordFamily::Curve: {
            appendOperatorInt(out, record.in);
            appendOperatorInt(out, record.life);
            appendOperatorInt(out, record.scale);
            appendFloat(out, record.period);
            const std::vector<std::uint8_t> curve = curveRecord(record.curve);
            out.insert(out.end(), curve.begin(), curve.end());
            break;
        }
        case OperatorRecordFamily::Program: {
            const auto bytes =
                static_cast<std::uint32_t>(kOperatorProgramHeadBytes + 4 * record.program.size());
            // Counts the program head and words but not the operator head: five words give 12 + 20
            // = 32. An override changes this word alone; the same words still follow.
            appendWord(out, record.programSize.value_or(bytes));
            appendWord(out, 0);
            appendWord(out, 0);
            for (const std::uint32_t w : record.program) appendWord(out, w);
            break;
        }
        case OperatorRecordFamily::Keys:
            appendOperatorInt(out, record.in);
            appendOperatorInt(out, record.scale);
            appendFloat(out, record.period);
            // An override can disagree with the pairs below, which are written in full either way.
            appendWord(out,
                       record.keyCount.value_or(static_cast<std::uint32_t>(record.keys.size())));
            for (const OperatorKey& k : record.keys) {
                appendFloat(out, k.time);
                appendFloat(out, k.value);
            }
            break;
        case OperatorRecordFamily::Nested:
            // Raw bytes win over a nested record, even when they are empty. With neither, the
            // record ends after its 16-byte head.
            if (record.nestedBytes) {
                out.insert(out.end(), record.nestedBytes->begin(), record.nestedBytes->end());
            } else if (!record.nested.empty()) {
                const std::vector<std::uint8_t> inner = operatorRecord(record.nested.front());
                out.insert(out.end(), inner.begin(), inner.end());
            }
            break;
        case OperatorRecordFamily::Owner:
            appendWord(out, record.owner);
            break;
    }
    // Taken before the resize, so a record cut or zero-padded through recordBytes still states its
    // natural size unless the plan sets the size word too.
    const auto natural = static_cast<std::uint32_t>(out.size());
    out.resize(record.recordBytes.value_or(natural), 0);
    putOperatorWord(out, 0, record.size.value_or(natural));
    return out;
}

OperatorRecord curveOperator(std::uint32_t kind, std::int32_t out, std::int32_t in, float base,
                             float amplitude, float slope, float offset) {
    OperatorRecord r;
    r.kind = kind;
    r.out = out;
    r.in = in;
    r.curve.kind = 0;
    // The curve stores offset and slope ahead of base and amplitude, unlike the argument order.
    // Base 1, amplitude -1, slope 1 and offset 0 give 1 - 0.25 = 0.75 at an input of 0.25.
    r.curve.p = {offset, slope, base, amplitude, 0.0f, 0.0f, 0.0f};
    return r;
}

OperatorRecord keyOperator(std::uint32_t kind, std::int32_t out, std::int32_t in,
                           std::vector<OperatorKey> keys, float period) {
    OperatorRecord r;
    r.kind = kind;
    r.out = out;
    r.in = in;
    r.keys = std::move(keys);
    r.period = period;
    return r;
}

OperatorRecord programOperator(std::uint32_t kind, std::int32_t out,
                               std::vector<std::uint32_t> program) {
    OperatorRecord r;
    r.kind = kind;
    r.out = out;
    r.program = std::move(program);
    return r;
}

OperatorRecord nestedOperator(std::uint32_t kind, std::int32_t out, OperatorRecord inner) {
    OperatorRecord r;
    r.kind = kind;
    r.out = out;
    r.nested.push_back(std::move(inner));
    return r;
}

}  // namespace z64test
