// Writer of particle-force records.
#include "testing/particle_force_records.h"

#include <algorithm>
#include <cstring>

namespace z64test {
namespace {

// By base kind: the head and values.
constexpr std::uint32_t kForceRecordBytes[10] = {48, 64, 80, 112, 112, 144, 112, 120, 120, 128};

// Puts the four components at consecutive 4-byte steps, so one vector takes 16 bytes. The value
// offsets below are spaced on that size.
void forceRecordVector(ParticleBlockWriter& w, std::size_t at, const std::array<float, 4>& v) {
    for (std::size_t i = 0; i < 4; ++i) w.putFloat(at + 4 * i, v[i]);
}

// The current values and their initial copies.
void forceRecordValues(ParticleBlockWriter& w, const ParticleForcePlan& p, std::uint32_t base) {
    // Both copies come from the same plan value. A test that needs a different initial value
    // overwrites it through recordFloats, for example offset 72 for the initial radius of base
    // kind 2.
    auto pair = [&](std::size_t now, std::size_t initial, const std::array<float, 4>& v) {
        forceRecordVector(w, now, v);
        forceRecordVector(w, initial, v);
    };
    auto scalar = [&](std::size_t now, std::size_t initial, float v) {
        w.putFloat(now, v);
        w.putFloat(initial, v);
    };
    // Base 0, the group, has no case because its bytes from 32 on hold references and the child
    // count instead of values.
    switch (base) {
        case 1:
            pair(32, 48, p.vector);
            break;
        case 2:
            pair(32, 48, p.centre);
            scalar(64, 72, p.radius);
            scalar(68, 76, p.strength);
            break;
        case 3:
        case 4:
        case 6:
            pair(32, 64, p.centre);
            // The three kinds share one layout; only the second vector differs, being the moment
            // for base 3 and the axis for 4 and 6.
            pair(48, 80, base == 3 ? p.moment : p.axis);
            scalar(96, 104, p.radius);
            scalar(100, 108, p.strength);
            break;
        case 5:
            // Three vectors push the initial copies 48 bytes behind the current ones, not 32 as in
            // the two-vector kinds: 32..79 is current, 80..127 initial, and the scalars fill
            // 128..143.
            pair(32, 80, p.centre);
            pair(48, 96, p.axis);
            pair(64, 112, p.moment);
            scalar(128, 136, p.radius);
            scalar(132, 140, p.strength);
            break;
        case 7:
        case 8:
            // The scales go to 32, 36 and 40 with copies at 64, 68 and 72. The octaves and the
            // mask below have no initial copy.
            for (std::size_t i = 0; i < 3; ++i) scalar(32 + 4 * i, 64 + 4 * i, p.scales[i]);
            pair(48, 80, p.offsets);
            scalar(96, 112, p.amplitude);
            scalar(100, 116, p.timeScale);
            w.putWord(104, p.octaves);
            w.putWord(108, p.mask);
            break;
        case 9:
            pair(32, 64, p.centre);
            pair(48, 80, p.axis);
            scalar(96, 112, p.radius);
            scalar(100, 116, p.strength);
            scalar(104, 120, p.radial);
            scalar(108, 124, p.axial);
            break;
        default:
            break;
    }
}

// Keeps the two's complement bits, so a backward offset of -196 is stored as 0xFFFFFF3C.
void forceRecordRaw(ParticleBlockWriter& w, std::size_t at, std::int32_t v) {
    w.putWord(at, static_cast<std::uint32_t>(v));
}

}  // namespace

// Weighted kinds share the size of their base: kind 13 gives entry 3, 112 bytes. A kind from 20 on
// gets just the 32-byte head.
std::uint32_t forceRecordValueBytes(std::uint32_t kind) {
    return kind < 20 ? kForceRecordBytes[kind % 10] : 32;
}

// Builds the record front to back in its own writer: head and values, then what they refer to,
// then the size, and last the deliberate overrides. Offsets in the layout count from the record's
// start, while 'at' matters only for attachments, here and in nested children.
std::vector<std::uint8_t> particleForceRecord(const ParticleForcePlan& plan, std::size_t at,
                                              ParticleForceLayout* layout) {
    ParticleForceLayout placed;
    const bool group = plan.kind == 0 || plan.kind == 10;
    const std::size_t children = group ? plan.children.size() : 0;
    ParticleBlockWriter w;
    // The child entries must directly follow the 48-byte group head, so they are reserved before
    // anything is appended. A group with three children starts with 60 bytes.
    w.reserve(forceRecordValueBytes(plan.kind) + 4 * children);
    w.putWord(kForceKindAt, plan.kind);
    w.putFloat(kForceAgeAt, plan.age);
    // Kinds from 20 on are skipped since their 32 bytes leave no room for values.
    if (plan.kind < 20) forceRecordValues(w, plan, plan.kind % 10);
    if (group) {
        w.putWord(kForceLockedAt, plan.transformLocked);
        w.putWord(kForceChildCountAt, static_cast<std::uint32_t>(children));
    }

    if (!plan.operators.empty()) {
        // The table is reserved before the operator records because its entries must be
        // contiguous; each entry is linked once its record has an offset.
        placed.operatorTable = w.reserve(4 * plan.operators.size());
        w.putWord(kForceOperatorCountAt, static_cast<std::uint32_t>(plan.operators.size()));
        w.link(kForceOperatorTableAt, placed.operatorTable);
        for (std::size_t i = 0; i < plan.operators.size(); ++i) {
            placed.operators.push_back(w.place(plan.operators[i]));
            w.link(placed.operatorTable + 4 * i, placed.operators.back());
        }
    }
    if (plan.weight) {
        ParticleBlockWriter field;
        placeFieldTree(field, *plan.weight);
        placed.weight = w.place(field.bytes());
        w.link(kForceWeightAt, placed.weight);
    }
    if (group && plan.transform) {
        placed.transform = w.place(emitterNodeRecord(*plan.transform));
        w.link(kForceTransformAt, placed.transform);
    }
    if (group && plan.attached) {
        // The reference counts from its own word, so reaching block offset 0 takes minus that
        // word's block offset. A record at 160 has the word at 196 and stores -196. Placing the
        // record anywhere other than 'at' breaks this.
        const std::int64_t offset = -static_cast<std::int64_t>(at + kForceAttachmentAt);
        forceRecordRaw(w, kForceAttachmentAt, static_cast<std::int32_t>(offset));
    }
    for (std::size_t i = 0; i < children; ++i) {
        // Works out where the child will land before building it, because the child needs its
        // block offset for its own attachment. In a group at 160 with two children and nothing
        // else, the first lands at 56 in the record, so it is built for block offset 216.
        const std::size_t child = (w.size() + 3) / 4 * 4;
        placed.children.push_back(w.place(particleForceRecord(plan.children[i], at + child)));
        w.link(kForceChildrenAt + 4 * i, placed.children.back());
    }
    if (plan.tailBytes != 0) w.reserve(plan.tailBytes, 1);
    // Written after everything is appended, so the size covers operators, weight, transform,
    // children and tail.
    w.putWord(kForceSizeAt, plan.size.value_or(static_cast<std::uint32_t>(w.size())));

    // The overrides change words only and leave the layout as planned: kind 1 with kindWord 20
    // still has its 64 bytes. They must stay behind the regular writes, which would otherwise
    // replace them.
    if (plan.kindWord) w.putWord(kForceKindAt, *plan.kindWord);
    if (plan.operatorCount) w.putWord(kForceOperatorCountAt, *plan.operatorCount);
    // In a record that is not a group this offset falls among the values; for kind 1 it is the
    // vector's fourth component. The same holds for the transform and attachment words.
    if (plan.childCount) w.putWord(kForceChildCountAt, *plan.childCount);
    if (plan.operatorTableLink) forceRecordRaw(w, kForceOperatorTableAt, *plan.operatorTableLink);
    if (plan.weightLink) forceRecordRaw(w, kForceWeightAt, *plan.weightLink);
    if (plan.transformLink) forceRecordRaw(w, kForceTransformAt, *plan.transformLink);
    if (plan.attachmentLink) forceRecordRaw(w, kForceAttachmentAt, *plan.attachmentLink);
    for (const auto& [i, entry] : plan.childEntries) {
        // An index past the real children is allowed while it fits in the record. With one child
        // and nothing else, index 1 hits offset 52, the child's own size word.
        if (kForceChildrenAt + 4 * i + 4 <= w.size())
            forceRecordRaw(w, kForceChildrenAt + 4 * i, entry);
    }
    // Words go before floats, so a float wins where both name one offset. Entries that would run
    // past the record's end are skipped.
    for (const auto& [offset, word] : plan.recordWords)
        if (offset + 4 <= w.size()) w.putWord(offset, word);
    for (const auto& [offset, value] : plan.recordFloats)
        if (offset + 4 <= w.size()) w.putFloat(offset, value);
    if (layout != nullptr) *layout = placed;
    return w.bytes();
}

std::size_t placeParticleForce(ParticleBlockWriter& writer, const ParticleForcePlan& plan,
                               ParticleForceLayout* layout) {
    // Must round exactly as place() does below, or attachments inside the record would miss the
    // block's start.
    const std::size_t at = (writer.size() + 3) / 4 * 4;
    return writer.place(particleForceRecord(plan, at, layout));
}

ParticleForcePlan particleForceGroup(std::vector<ParticleForcePlan> children) {
    ParticleForcePlan plan;
    // Needed because a plan defaults to kind 1, for which the children would be ignored.
    plan.kind = 0;
    plan.children = std::move(children);
    return plan;
}

}  // namespace z64test
