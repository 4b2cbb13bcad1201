// The command-list check: what both runners read of a list, its group record, particle record
// and template, before either runs.
#include "gfx/effect/particle/particle_commands.h"

#include <cstring>

#include "gfx/effect/particle/effect_record.h"
#include "gfx/effect/particle/frame_animation.h"
#include "gfx/effect/particle/particle_commands_detail.h"
#include "gfx/effect/particle/particle_group.h"

namespace mgfx {

namespace {

// Every check below works from this one record. checkCommandList fills it once, bounding the group
// head, the template and its kept bytes as it goes, and then passes it by reference to
// commandCheckPair for each pair in the list. The helpers subtract groupAt from blockBytes without
// testing for wrap, so groupAt must not exceed blockBytes.
struct S_COMMAND_CHECK {
    const CParticleGroup* group;
    std::uint64_t groupAt;     // block offset of the group record
    std::uint64_t blockBytes;  // of the block
    std::uint32_t size;        // particle record
    const std::uint8_t* templ;
    // The template holds the particle record less the left-out span, so this is size minus
    // TEMPLATE_SPAN. A 300-byte record with a span of 150 keeps 150 bytes.
    std::uint32_t templateBytes;
    const std::uint8_t* blockBegin;
};

bool commandGroupFits(const S_COMMAND_CHECK& c, std::uint64_t extent) {
    // Subtracting first keeps a large extent from wrapping a sum. The difference itself cannot
    // wrap, because the group was found to lie between the block's begin and end.
    return c.blockBytes - c.groupAt >= extent;
}

// Attribute id of 'width' bytes in a particle record; 'required': it must exist.
bool commandAttributeFits(const S_COMMAND_CHECK& c, std::uint32_t id, std::uint32_t width,
                          bool required = false) {
    const std::int32_t at = c.group->fieldOffset(id);
    // A negative offset means the group has no such attribute. That passes for leaves that look
    // before they touch it, and fails where the caller passes 'required'.
    if (at < 0) return !required;
    // The sum is taken in 64 bits, so an offset near the 32-bit limit cannot wrap to a small value
    // and pass.
    return std::uint64_t{static_cast<std::uint32_t>(at)} + width <= c.size;
}

// The same attribute read in the template, past the left-out span where it lies above the
// boundary.
bool commandTemplateFits(const S_COMMAND_CHECK& c, std::uint32_t id, std::uint32_t width) {
    std::int64_t at = c.group->fieldOffset(id);
    if (at < 0) return true;
    // An offset equal to the boundary is not moved; the shift starts just above it. With boundary
    // 100 and span 300, an attribute at 200 lands at -100, which the sign test below refuses.
    if (at > c.group->signedWord(CParticleGroup::TEMPLATE_BOUNDARY))
        at -= c.group->signedWord(CParticleGroup::TEMPLATE_SPAN);
    return at >= 0 && at + width <= c.templateBytes;
}

// For attributes that are read from the template as well as touched in the record. One that is
// absent passes both halves.
bool commandBothFit(const S_COMMAND_CHECK& c, std::uint32_t id, std::uint32_t width) {
    return commandAttributeFits(c, id, width) && commandTemplateFits(c, id, width);
}

// The block offset of 'need' bytes at the target of the group's self-relative field 'at', or
// -1 when the field holds 0, leads out of the block or, for records read in place, is not
// 4-byte aligned.
std::int64_t commandTarget(const S_COMMAND_CHECK& c, std::uint32_t at, std::uint64_t need,
                           bool inPlace = true) {
    // The link field itself must lie in the block before it is read.
    if (!commandGroupFits(c, at + 4)) return -1;
    const std::int32_t offset = c.group->signedWord(at);
    if (offset == 0) return -1;
    // The link counts from the field's own position, not from the group's start: a group at 64
    // with 100 in its field at 580 points to block offset 744.
    const std::int64_t target = static_cast<std::int64_t>(c.groupAt + at) + offset;
    // The order matters: the target must be known to lie within the block before it is subtracted
    // from blockBytes, or the unsigned difference would wrap and pass. Alignment is judged on the
    // block offset, not on the memory address.
    if (target < 0 || (inPlace && target % 4 != 0) ||
        static_cast<std::uint64_t>(target) > c.blockBytes ||
        c.blockBytes - static_cast<std::uint64_t>(target) < need) {
        return -1;
    }
    return target;
}

bool commandAnimationFits(const S_COMMAND_CHECK& c, std::uint32_t at) {
    // First only the fixed head is demanded, then checkFrameAnimation gets all bytes up to the
    // block's end and judges the rest of the animation from them.
    const std::int64_t target = commandTarget(c, at, kFrameAnimationHeadBytes);
    if (target < 0) return false;
    const std::uint64_t available = c.blockBytes - static_cast<std::uint64_t>(target);
    // Capped rather than cut to 32 bits: a remainder of 0x100000010 bytes would otherwise be
    // passed as 16.
    return checkFrameAnimation(c.blockBegin + target, available > 0xFFFFFFFFu
                                                          ? 0xFFFFFFFFu
                                                          : static_cast<std::uint32_t>(available));
}

// Group 0 and 16 leaves: the particle bytes both runners touch, the template bytes read, the
// frame animations needed (bit 0: A, 1: A2, 2: A3) and the group record's bytes read.
struct S_COMMAND_FIXED {
    std::uint16_t record;
    std::uint16_t templ;
    std::uint8_t animations;
    std::uint16_t group;
};
constexpr std::uint8_t kCommandA = 1, kCommandA2 = 2, kCommandA3 = 4;
// Indexed by leaf. A 0 demands nothing, so leaves 9 and 10 pass on their index alone. The group
// bytes end with the last field read: 580 covers the link at 576, and 584 the one at 580.
constexpr S_COMMAND_FIXED kCommandGroup0[11] = {
    {112, 64, kCommandA, 516},
    {160, 52, kCommandA, 516},
    {332, 332, 0, 0},  // and the template's entries
    {164, 88, kCommandA | kCommandA2, 580},
    {164, 88, 0, 0},
    {276, 136, kCommandA | kCommandA2, 580},
    {176, 156, kCommandA, 584},  // and the weight table its mode uses
    {380, 372, kCommandA3, 584},
    {224, 196, 0, 0},
    {0, 0, 0, 0},
    {0, 0, 0, 0},
};
// Leaf 2 involves a pointer, so its row depends on the platform: with 8-byte pointers it needs 208
// record bytes and 576 group bytes.
constexpr S_COMMAND_FIXED kCommandGroup16[3] = {
    {164, 0, 0, 0},
    {276, 0, 0, 0},
    {200 + kCommandPointerBytes, 0, 0, kCommandGroupWordAt + kCommandPointerBytes},
};

// Tests one table row: the record, template and group extents first, then each animation whose bit
// is set. Leaf 7's row, for example, follows just the link at 580.
bool commandFixedFits(const S_COMMAND_CHECK& c, const S_COMMAND_FIXED& f) {
    if (f.record > c.size || f.templ > c.templateBytes || !commandGroupFits(c, f.group))
        return false;
    if ((f.animations & kCommandA) != 0 && !commandAnimationFits(c, kCommandFrameAnimationAt))
        return false;
    if ((f.animations & kCommandA2) != 0 && !commandAnimationFits(c, kCommandSecondAnimationAt))
        return false;
    return (f.animations & kCommandA3) == 0 || commandAnimationFits(c, kCommandThirdAnimationAt);
}

bool commandCheckGroup0(const S_COMMAND_CHECK& c, std::int32_t index) {
    // The index is tested before the table is read, and the row's extents hold from here on, which
    // the direct reads for leaves 2 and 6 below depend on.
    if (index < 0 || index > 10 || !commandFixedFits(c, kCommandGroup0[index])) return false;
    if (index == 2) {
        // The template's entries are copied into the record.
        const std::uint64_t n = recordWord(c.templ, kCommandTransformEntriesAt);
        // The count comes from the data, so the product is formed in 64 bits. Three entries end at
        // 332 + 36 = 368, which just fits a 368-byte record; four end at 380 and do not.
        const std::uint64_t end = kCommandTransformFirstEntry + kCommandTransformEntryBytes * n;
        // Of each 12-byte template entry just the first word is read, so the last entry needs 4 of
        // its bytes there, 8 fewer than in the record.
        return end <= c.size && end - 8 <= c.templateBytes;
    }
    if (index == 6) {
        // Leaf 6 reads the four bytes at 576 as two 16-bit values, where leaves 1, 3 and 5 read a
        // link to A2. Its row covers 584 group bytes, so both copies stay inside the block.
        std::uint16_t mode, count;
        std::memcpy(&mode, c.group->bytes() + kCommandSecondAnimationAt, 2);
        std::memcpy(&count, c.group->bytes() + kCommandWeightCountAt, 2);
        // Modes 1, 3 and 5 read one float per weight, so a count of 2 needs 8 bytes at the link's
        // target. With another mode or a count of 0 the link is not looked at and may hold
        // anything.
        if ((mode == 1 || mode == 3 || mode == 5) && count != 0)
            return commandTarget(c, kCommandThirdAnimationAt, std::uint64_t{4} * count) >= 0;
    }
    return true;
}

// Group 1 leaves: the attributes either runner touches.
constexpr std::uint8_t kCommandTouchW = 1, kCommandTouchQ = 2, kCommandTouchR = 4,
                       kCommandTouchP = 8, kCommandTouchL = 16, kCommandTouchParent = 32;
constexpr std::uint8_t kCommandGroup1[16] = {
    kCommandTouchQ,
    kCommandTouchQ | kCommandTouchP | kCommandTouchParent,
    kCommandTouchQ | kCommandTouchP | kCommandTouchL,
    kCommandTouchQ | kCommandTouchP | kCommandTouchL,
    kCommandTouchQ | kCommandTouchP | kCommandTouchL,
    kCommandTouchQ | kCommandTouchP | kCommandTouchL | kCommandTouchParent,
    kCommandTouchQ | kCommandTouchP | kCommandTouchL | kCommandTouchParent,
    kCommandTouchQ | kCommandTouchP | kCommandTouchL | kCommandTouchParent,
    kCommandTouchW | kCommandTouchR,
    kCommandTouchW | kCommandTouchR | kCommandTouchParent,
    kCommandTouchW | kCommandTouchR | kCommandTouchL,
    kCommandTouchW | kCommandTouchR | kCommandTouchL | kCommandTouchP,
    kCommandTouchW | kCommandTouchR | kCommandTouchL | kCommandTouchP,
    kCommandTouchW | kCommandTouchR | kCommandTouchL | kCommandTouchParent,
    kCommandTouchW | kCommandTouchR | kCommandTouchL | kCommandTouchP | kCommandTouchParent,
    kCommandTouchW | kCommandTouchR | kCommandTouchL | kCommandTouchP | kCommandTouchParent,
};

// Looks up the leaf's bits and tests each marked attribute for its full width. None is required
// here, so a group lacking one still passes.
bool commandCheckGroup1(const S_COMMAND_CHECK& c, std::int32_t index) {
    if (index < 0 || index > 15) return false;
    const std::uint8_t touch = kCommandGroup1[index];
    const struct {
        std::uint8_t bit;
        std::uint32_t id;
        std::uint32_t width;
    } kinds[] = {
        {kCommandTouchW, COMMAND_WORLD_MATRIX, 64},
        {kCommandTouchQ, COMMAND_WORLD_POSITION, 16},
        {kCommandTouchR, COMMAND_ORIENTATION, 64},
        {kCommandTouchP, COMMAND_LOCAL_POSITION, 16},
        {kCommandTouchL, COMMAND_LOCAL_MATRIX, 64},
        {kCommandTouchParent, COMMAND_NODE, kCommandPointerBytes},
    };
    for (const auto& k : kinds) {
        if ((touch & k.bit) != 0 && !commandAttributeFits(c, k.id, k.width)) return false;
    }
    return true;
}

// Group 5: the attribute each leaf writes.
constexpr std::uint8_t kCommandGroup5Ids[8] = {4, 28, 29, 30, 40, 41, 31, 32};

// Leaf k of 0 to 3 needs the first k start sizes (leaf 2 needs attributes 33 and 34), while leaf 4
// needs one 16-byte vector instead. Groups 7 and 9 add the offset vector and world matrix, 8 and 9
// the inertia vector and mass. The world matrix and mass are checked in the record alone.
bool commandCheckSizes(const S_COMMAND_CHECK& c, std::int32_t group, std::int32_t index) {
    if (index < 0 || index > 4) return false;
    if (index == 4) {
        if (!commandBothFit(c, COMMAND_TEMPLATE_VECTOR, 16)) return false;
    } else {
        for (std::int32_t k = 0; k < index; ++k) {
            if (!commandBothFit(c, COMMAND_START_SIZE + static_cast<std::uint32_t>(k), 4))
                return false;
        }
    }
    if ((group == 7 || group == 9) && (!commandBothFit(c, COMMAND_OFFSET_VECTOR, 16) ||
                                       !commandAttributeFits(c, COMMAND_WORLD_MATRIX, 64))) {
        return false;
    }
    return (group != 8 && group != 9) || (commandBothFit(c, COMMAND_INERTIA_VECTOR, 16) &&
                                          commandAttributeFits(c, COMMAND_MASS, 4));
}

bool commandCheckPartners(const S_COMMAND_CHECK& c, std::int32_t group, std::int32_t index) {
    // This bound protects the table read below, since the index is taken from the list unchanged.
    if (index < 0 || index >= static_cast<std::int32_t>(kParticleAttributePairCount)) return false;
    const std::uint32_t width = group <= 13 ? 64 : group == 14 ? 16 : 4;
    // Group 15 alone insists that the attribute itself exists; 12 to 14 accept an absent one.
    if (!commandAttributeFits(c, static_cast<std::uint32_t>(index), width, group == 15))
        return false;
    const std::int8_t partner = g_particleAttributePairs[index];
    // A negative table entry means the attribute has no partner. One that exists is touched at the
    // same width, so it must fit as well.
    return partner < 0 || commandAttributeFits(c, static_cast<std::uint32_t>(partner), width);
}

// Picks the rule for one pair. Groups 4 and 17 ignore the index, so any value passes there; the
// other groups bound it before using it as a table index or adding it to an attribute id.
bool commandCheckPair(const S_COMMAND_CHECK& c, std::int32_t group, std::int32_t index) {
    auto inRange = [index](std::int32_t leaves) { return index >= 0 && index < leaves; };
    switch (group) {
        case 0:
            return commandCheckGroup0(c, index);
        case 1:
            return commandCheckGroup1(c, index);
        case 2:
            return inRange(3) && commandAttributeFits(c, COMMAND_VELOCITY, 16);
        case 3:
            return inRange(3) && commandAttributeFits(c, COMMAND_SPIN, 16);
        case 4:
            return commandAttributeFits(c, COMMAND_NODE, kCommandPointerBytes, true);
        case 5:
            return inRange(8) && commandAttributeFits(c, kCommandGroup5Ids[index], 4, true);
        case 6:
        case 7:
        case 8:
        case 9:
            return commandCheckSizes(c, group, index);
        case 10:
            return inRange(4) && commandAttributeFits(c, COMMAND_PACKED_COLOUR, 4) &&
                   commandAttributeFits(c, COMMAND_RED + static_cast<std::uint32_t>(index), 4);
        case 11:
            return inRange(4) && commandAttributeFits(
                                     c, COMMAND_RED + static_cast<std::uint32_t>(index), 4, true);
        case 12:
        case 13:
        case 14:
        case 15:
            return commandCheckPartners(c, group, index);
        case 16:
            return inRange(3) && commandFixedFits(c, kCommandGroup16[index]);
        case 17:
            return commandAttributeFits(c, COMMAND_PROXY, kCommandPointerBytes, true);
        case 18:
            // Leaf 0 needs attribute 61, leaf 1 needs 61 and 62, leaf 2 needs 61 and 33, and leaf
            // 3 needs 61, 62, 33 and 34.
            return inRange(4) && commandAttributeFits(c, COMMAND_SCALED_0, 4) &&
                   (index == 0 || index == 2 || commandAttributeFits(c, COMMAND_SCALED_1, 4)) &&
                   (index < 2 || commandAttributeFits(c, COMMAND_START_SIZE, 4)) &&
                   (index < 3 || commandAttributeFits(c, COMMAND_START_SIZE + 1, 4));
        case 19:
            return inRange(2) && commandAttributeFits(c, COMMAND_BIRTH_ORIENTATION, 64);
        default:
            return false;
    }
}

}  // namespace

bool checkCommandList(const std::uint8_t* list, std::size_t available, const CParticleGroup* group,
                      const std::uint8_t* blockBegin, const std::uint8_t* blockEnd) {
    // A null blockEnd is caught by the order test, since blockBegin is not null. The list is
    // bounded by 'available' alone and need not lie in the block.
    if (list == nullptr || group == nullptr || blockBegin == nullptr || blockEnd < blockBegin ||
        group->bytes() < blockBegin || group->bytes() > blockEnd || available < 4) {
        return false;
    }
    S_COMMAND_CHECK c{};
    c.group = group;
    c.blockBegin = blockBegin;
    c.blockBytes = static_cast<std::uint64_t>(blockEnd - blockBegin);
    c.groupAt = static_cast<std::uint64_t>(group->bytes() - blockBegin);
    // The span is read further down with no check of its own, so the group's head must fit first.
    if (!commandGroupFits(c, CParticleGroup::HEAD_BYTES)) return false;

    // The template: its record size and the bytes it keeps.
    const std::int64_t templateAt = commandTarget(c, CParticleGroup::RENDER_DESCRIPTION, 4, false);
    if (templateAt < 0) return false;
    c.templ = blockBegin + templateAt;
    c.size = recordWord(c.templ, 0);
    const std::int32_t span = group->signedWord(CParticleGroup::TEMPLATE_SPAN);
    // A span larger than the record would wrap the subtraction below into a huge template size.
    if (span < 0 || static_cast<std::uint32_t>(span) > c.size) return false;
    c.templateBytes = c.size - static_cast<std::uint32_t>(span);
    if (c.blockBytes - static_cast<std::uint64_t>(templateAt) < c.templateBytes) return false;

    const std::uint32_t count = recordWord(list, 0);
    // Dividing the available bytes avoids multiplying the count: 0x40000000 pairs times 4 would be
    // 0 in 32 bits. With 12 bytes two pairs fit, with 11 just one.
    if (count > (available - 4) / 4) return false;
    // The first refused pair refuses the whole list, and a list with no pairs passes.
    for (std::uint32_t i = 0; i < count; ++i) {
        const S_COMMAND_PAIR pair = commandPair(list, i);
        if (!commandCheckPair(c, pair.group, pair.index)) return false;
    }
    return true;
}

}  // namespace mgfx
