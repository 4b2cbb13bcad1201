// Writer of particle-group records with their template, command list and frame animation.
#include "testing/particle_group_records.h"

#include <algorithm>

namespace z64test {
namespace {

// Builds a particle-group record inside a block, together with the records it refers to. The group
// record and its template are reserved first, the other records are appended behind them, and only
// then are the references filled in, because they need the targets' offsets. The kind decides the
// record's size and where its motion, modifier, region and collision words lie: sprite kinds,
// nested kinds and the remaining plain kinds differ. Writes to the record and template are cut to
// their planned sizes, so shortened ones can be made. Later writes win, ending with the plan's raw
// record words.
constexpr std::size_t kGroupKindAt = 4;
constexpr std::size_t kGroupFlagsAt = 8;
constexpr std::size_t kGroupPoolAAt = 12;
constexpr std::size_t kGroupPoolBAt = 16;
constexpr std::size_t kGroupRenderAt = 20;
constexpr std::size_t kGroupSystemAt = 24;
constexpr std::size_t kGroupSpawnAt = 28;
constexpr std::size_t kGroupFieldsAt = 32;
constexpr std::size_t kGroupBoundaryAt = 336;
constexpr std::size_t kGroupSpanAt = 340;
constexpr std::size_t kGroupRegistrationAt = 344;
constexpr std::size_t kGroupFrameAt = 512;
constexpr std::size_t kGroupDrawFlagsAt = 528;
constexpr std::size_t kGroupMotionAt = 516;
constexpr std::size_t kGroupModifierCountAt = 520;
// Same offset as the sprite kinds' motion reference; the kind decides which of the two is meant.
// Nested kinds keep their modifier count here as well.
constexpr std::size_t kGroupPlainModifierCountAt = 516;
constexpr std::size_t kGroupRegionAt = 540;
constexpr std::size_t kGroupCollisionAt = 544;
// Ends right behind the plain modifier count at 516 and its table reference at 520.
constexpr std::size_t kGroupPlainBytes = 524;
// Applies only when the plan gives no template size of its own.
constexpr std::uint32_t kGroupTemplateLeast = 64;

// The nested kinds keep the same roles at other places.
constexpr std::size_t kNestedMotionAt = 512;
// In a sprite record this offset holds the modifier table reference, so the two families must not
// be mixed up.
constexpr std::size_t kNestedDrawFlagsAt = 524;
constexpr std::size_t kNestedRegionAt = 528;
constexpr std::size_t kNestedCollisionAt = 568;

bool groupRecordIsNested(std::uint32_t kind) { return kind == 3 || kind == 8; }
// The sprite layout with particles: kinds 0, 1, 2, 4, 5, 6, 7 and 9.
bool groupRecordIsSprite(std::uint32_t kind) { return kind <= 9 && !groupRecordIsNested(kind); }

}  // namespace

std::size_t particleGroupRecordBytes(std::uint32_t kind) {
    switch (kind) {
        case 3:
            return kNestedGroupBytes3;
        case 4:
        case 5:
        case 6:
            return kTrailGroupBytes;
        case 7:
            return kMeshGroupBytes;
        case 8:
            return kNestedGroupBytes8;
        case 9:
            return kChainGroupBytes;
        default:
            // Kinds 0 to 2 are sprites; anything from 10 on gets the plain record.
            return kind <= 2 ? kSpriteGroupBytes : kGroupPlainBytes;
    }
}

// The 32-byte header that placeParticleGroup copies into the template. Bytes 4..7 are not set from
// the plan.
std::vector<std::uint8_t> drawHeaderRecord(const DrawHeaderPlan& plan) {
    ParticleBlockWriter w;
    w.reserve(32);
    w.putHalf(0, plan.kind);
    w.putHalf(2, plan.flags);
    w.putHalf(8, plan.queue);
    w.putHalf(10, plan.renderType);
    w.putHalf(12, plan.textureSlot);
    w.bytes()[14] = plan.alpha;
    w.bytes()[15] = plan.byteB;
    w.putWord(16, plan.colour);
    w.putFloat(20, plan.size);
    w.putFloat(24, plan.height);
    w.putFloat(28, plan.depth);
    return w.bytes();
}

PlacedParticleGroup placeParticleGroup(ParticleBlockWriter& writer, const ParticleGroupPlan& plan,
                                       const std::vector<std::size_t>& forces) {
    PlacedParticleGroup placed;
    const std::size_t recordBytes = plan.recordBytes.value_or(particleGroupRecordBytes(plan.kind));
    // A planned size of 0 still takes four bytes in the block, but the size checks below then keep
    // every planned word out of them.
    placed.record = writer.reserve(std::max<std::size_t>(recordBytes, 4));
    const std::size_t r = placed.record;
    // A word is written whole or not at all: with 30 record bytes the word at 28 is dropped. This
    // keeps a shortened record from spilling into the template behind it.
    auto putRecordWord = [&](std::size_t at, std::uint32_t v) {
        if (at + 4 <= recordBytes) writer.putWord(r + at, v);
    };

    // A size given in the plan is used as it is, even below 64. Otherwise a particle size of 48
    // gives 64 bytes and one of 200 gives 200.
    const std::uint32_t templateBytes = plan.templateBytes != 0
                                            ? plan.templateBytes
                                            : std::max(plan.particleSize, kGroupTemplateLeast);
    placed.renderDescription = writer.reserve(templateBytes);
    const std::size_t t = placed.renderDescription;
    // Refers to the vector itself, not to its storage, so indexing it stays valid after later
    // reserve and place calls make it grow.
    std::vector<std::uint8_t>& bytes = writer.bytes();
    // Written byte by byte so a short template keeps only what fits.
    auto putTemplateWord = [&](std::size_t at, std::uint32_t v) {
        for (std::size_t i = 0; i < 4 && at + i < templateBytes; ++i)
            bytes[t + at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    putTemplateWord(0, plan.particleSize);
    const std::vector<std::uint8_t> header = drawHeaderRecord(plan.drawHeader);
    for (std::size_t i = 0; i < header.size() && kGroupTemplateDrawHeader + i < templateBytes; ++i)
        bytes[t + kGroupTemplateDrawHeader + i] = header[i];
    // Runs after the particle size and the draw header, so a planned word can replace either of
    // them.
    for (const auto& [at, v] : plan.templateWords) putTemplateWord(at, v);

    // The reference is written in any case, so an empty list still gets a word of its own to point
    // at.
    placed.spawnDescription = plan.commandList.empty()
                                  ? writer.reserve(4)  // an empty command list: count 0
                                  : writer.place(plan.commandList);

    if (!plan.frameAnimation.empty()) placed.frameAnimation = writer.place(plan.frameAnimation);
    placed.modifierTable = placeRecordTable(writer, plan.modifiers, &placed.modifiers);
    placed.motion = placeLinkedRecord(writer, plan.motion, forces);
    placed.regionTest = placeLinkedRecord(writer, plan.regionTest, forces);
    if (!plan.collisionSettings.empty())
        placed.collisionSettings = writer.place(plan.collisionSettings);

    putRecordWord(kGroupKindAt, plan.kind);
    putRecordWord(kGroupFlagsAt, plan.flags);
    putRecordWord(kGroupPoolAAt, plan.poolA);
    putRecordWord(kGroupPoolBAt, plan.poolB);
    // A raw value is stored untouched, which lets a test aim a reference at a wrong place;
    // otherwise the word is linked to the target. Either way nothing is written if the word does
    // not fit the record.
    auto linkOr = [&](std::size_t at, std::optional<std::int32_t> raw, std::size_t target) {
        if (at + 4 > recordBytes) return;
        if (raw) {
            writer.putWord(r + at, static_cast<std::uint32_t>(*raw));
        } else {
            writer.link(r + at, target);
        }
    };
    linkOr(kGroupRenderAt, plan.renderDescriptionLink, t);
    // Target 0 is the block's start.
    linkOr(kGroupSystemAt, plan.systemLink, 0);
    linkOr(kGroupSpawnAt, plan.spawnDescriptionLink, placed.spawnDescription);
    // Presets each field to -1, so those the plan does not name keep that value. This has to come
    // before the planned offsets.
    for (std::size_t k = 0; k < kGroupFieldCount; ++k) putRecordWord(kGroupFieldsAt + 4 * k, ~0u);
    for (const auto& [k, offset] : plan.fields) {
        if (k < kGroupFieldCount)
            putRecordWord(kGroupFieldsAt + 4 * k, static_cast<std::uint32_t>(offset));
    }
    // A negative boundary selects the particle size; 0 is kept as a real boundary.
    putRecordWord(kGroupBoundaryAt,
                  static_cast<std::uint32_t>(plan.templateBoundary >= 0
                                                 ? plan.templateBoundary
                                                 : static_cast<std::int32_t>(plan.particleSize)));
    putRecordWord(kGroupSpanAt, static_cast<std::uint32_t>(plan.templateSpan));
    putRecordWord(kGroupRegistrationAt, ~0u);
    // A raw link is written for other kinds too, if the record has room. In nested kinds offset
    // 512 is also the motion reference, so a motion placed below replaces it.
    if (groupRecordIsSprite(plan.kind) || plan.frameAnimationLink) {
        if (plan.frameAnimationLink) {
            putRecordWord(kGroupFrameAt, static_cast<std::uint32_t>(*plan.frameAnimationLink));
        } else if (placed.frameAnimation != 0) {
            linkOr(kGroupFrameAt, std::nullopt, placed.frameAnimation);
        }
        if (kGroupDrawFlagsAt < recordBytes) bytes[r + kGroupDrawFlagsAt] = plan.drawFlags;
    }
    const bool sprite = groupRecordIsSprite(plan.kind);
    const bool nested = groupRecordIsNested(plan.kind);
    if (nested && kNestedDrawFlagsAt < recordBytes) bytes[r + kNestedDrawFlagsAt] = plan.drawFlags;
    // Offset 0 means no table was placed, and the count then stays unwritten too. Sprites use 520
    // for the count and 524 for the table, the other kinds 516 and 520.
    if (placed.modifierTable != 0) {
        const std::size_t countAt = sprite ? kGroupModifierCountAt : kGroupPlainModifierCountAt;
        putRecordWord(countAt, static_cast<std::uint32_t>(plan.modifiers.size()));
        linkOr(countAt + 4, std::nullopt, placed.modifierTable);
    }
    // Plain kinds have no word for a motion, region test or collision settings: such a record is
    // still placed and reported in the result, but the group does not refer to it.
    if ((sprite || nested) && placed.motion != 0)
        linkOr(nested ? kNestedMotionAt : kGroupMotionAt, std::nullopt, placed.motion);
    if ((sprite || nested) && placed.regionTest != 0)
        linkOr(nested ? kNestedRegionAt : kGroupRegionAt, std::nullopt, placed.regionTest);
    if ((sprite || nested) && placed.collisionSettings != 0)
        linkOr(nested ? kNestedCollisionAt : kGroupCollisionAt, std::nullopt,
               placed.collisionSettings);
    // Gets the record's offset, not a pointer, so it can append records of its own. It runs after
    // the standard words and may replace them.
    if (plan.placeKindRecords) plan.placeKindRecords(writer, r);
    // Last, so that raw words also override what the callback wrote; they are still dropped beyond
    // the record's size.
    for (const auto& [at, v] : plan.recordWords) putRecordWord(at, v);
    return placed;
}

}  // namespace z64test
