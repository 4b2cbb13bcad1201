// Writer of vector-source records.
#include "testing/particle_source_records.h"

#include <cstring>

namespace z64test {
namespace {

// Sorts vector-source kinds into a few layouts and builds the record from the layout. The same
// classification decides both the length reserved and the words written, so the two must change
// together. Forces are normally left as links holding a block force's index, with the word itself
// zero, unless the plan gives a raw word. The kind and the size are written last, once a possible
// inner record has been embedded.
enum class SourceWriterForm { Head, Single, List, Slot, SlotInner };

SourceWriterForm sourceWriterForm(std::uint32_t kind) {
    if (kind >= kVectorSourceWriterKinds) return SourceWriterForm::Head;
    // The order of the tests matters: kinds 7..9 leave here, so the next test can take everything
    // up to 12 as a list. Kind 8 is Single, kind 11 is List.
    if (kind <= 3 || (kind >= 7 && kind <= 9)) return SourceWriterForm::Single;
    if (kind <= 12) return SourceWriterForm::List;
    return kind <= 16 ? SourceWriterForm::Slot : SourceWriterForm::SlotInner;
}

void sourceWriterPut(std::vector<std::uint8_t>& bytes, std::uint32_t at, std::uint32_t v) {
    if (bytes.size() < at + 4) bytes.resize(at + 4);
    std::memcpy(bytes.data() + at, &v, 4);
}

}  // namespace

std::uint32_t vectorSourceRecordBytes(std::uint32_t kind, std::uint32_t entries) {
    switch (sourceWriterForm(kind)) {
        case SourceWriterForm::Head:
            return 16;
        case SourceWriterForm::Single:
        case SourceWriterForm::Slot:
            return 20;
        case SourceWriterForm::List:
            // Three entries give 28 + 12 = 40 bytes.
            return 28 + 4 * entries;
        case SourceWriterForm::SlotInner:
            return kVectorSourceInnerAt;
    }
    return 16;
}

ParticleLinkedRecord vectorSourceRecord(const VectorSourcePlan& plan) {
    ParticleLinkedRecord r;
    const SourceWriterForm form = sourceWriterForm(plan.kind);
    // The record's length follows the forces given. A different listCount changes only the count
    // word.
    const auto entries = static_cast<std::uint32_t>(plan.forces.size());
    r.bytes.assign(vectorSourceRecordBytes(plan.kind, form == SourceWriterForm::List ? entries : 0),
                   0);
    switch (form) {
        case SourceWriterForm::Head:
            break;
        case SourceWriterForm::Single:
            // The reference gets either a raw word or a link, never both.
            if (plan.forceWord)
                sourceWriterPut(r.bytes, 16, static_cast<std::uint32_t>(*plan.forceWord));
            else
                r.forceLinks.emplace_back(16, plan.force);
            break;
        case SourceWriterForm::List:
            sourceWriterPut(r.bytes, 16, plan.firstEnd);
            sourceWriterPut(r.bytes, 20, plan.secondEnd);
            sourceWriterPut(r.bytes, 24, plan.listCount.value_or(entries));
            for (std::uint32_t i = 0; i < entries; ++i) {
                bool raw = false;
                // The whole list is searched, so the last word given for an entry stays. Words for
                // entries at or past the number of forces are not used.
                for (const auto& [entry, word] : plan.entryWords) {
                    if (entry != i) continue;
                    sourceWriterPut(r.bytes, 28 + 4 * i, static_cast<std::uint32_t>(word));
                    raw = true;
                }
                if (!raw) r.forceLinks.emplace_back(28 + 4 * i, plan.forces[i]);
            }
            break;
        case SourceWriterForm::Slot:
            sourceWriterPut(r.bytes, 16, plan.slot);
            break;
        case SourceWriterForm::SlotInner:
            sourceWriterPut(r.bytes, 16, plan.slot);
            // The default inner source is built by this same function. The recursion ends after
            // one step, because kind 13 has the Slot form and embeds nothing.
            embedLinkedRecord(r, kVectorSourceInnerAt,
                              plan.inner.bytes.empty()
                                  ? vectorSourceRecord(VectorSourcePlan{.kind = 13})
                                  : plan.inner);
            break;
    }
    sourceWriterPut(r.bytes, 4, plan.kind);
    // Taken after the switch, so that the length includes the embedded inner record.
    sourceWriterPut(r.bytes, 0, plan.size.value_or(static_cast<std::uint32_t>(r.bytes.size())));
    return r;
}

}  // namespace z64test
