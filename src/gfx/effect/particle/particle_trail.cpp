// Particle groups of kinds 4, 5 and 6 (trails): their rows, particle steps, restart binding of
// the draw callbacks, messages and record check.
#include "gfx/effect/particle/particle_trail.h"

#include <cmath>
#include <cstring>

#include "gfx/effect/particle/effect_value.h"
#include "gfx/effect/particle/frame_animation.h"
#include "gfx/effect/particle/particle_block_check.h"
#include "gfx/effect/particle/particle_cull.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_group_kinds.h"
#include "gfx/effect/particle/particle_messages.h"
#include "gfx/effect/particle/particle_pool.h"
#include "gfx/effect/particle/particle_strip_draw.h"
#include "gfx/effect/particle/particle_update.h"

namespace mgfx {
namespace trail_group_impl {

using DrawCallback = decltype(&drawCameraFacingRibbon);

// Matched against bits 8 to 15 of a message code. Code 0x9306 is operation 6 aimed at the
// template's colour; with another second byte operation 6 sets a particle parameter.
constexpr std::uint32_t kTargetTemplate = 0x93;
constexpr std::uint32_t kDrawHeaderAt = 32;
constexpr std::uint32_t kPointerBytes = sizeof(void*);
// The callback and its context lie back to back and end at byte 64, where the kinds' own particle
// data begins. Moving an offset, or building with pointers that are not 8 bytes wide, stops the
// build here.
static_assert(TRAIL_CALLBACK + kPointerBytes == TRAIL_CONTEXT && TRAIL_CONTEXT + 8 == 64);

// The least template: the draw header and the words the parameter blocks move.
constexpr std::uint32_t kTrailTemplateBytes = TRAIL_RADIUS + 4;
// Lies past the ribbon's radius at 140, so the least template of kind 6 is 148 bytes against 96
// for kinds 4 and 5.
constexpr std::uint32_t kRibbonThirdWord = 144;
constexpr std::uint32_t kRibbonTemplateBytes = kRibbonThirdWord + 4;

// The kind words of the parameter blocks: block byte → template byte.
struct KindWord {
    std::uint32_t block;
    std::uint32_t templ;
};
// Kinds 4 and 5 share one particle layout and so one table. Kind 6 keeps colour and radius
// elsewhere (132 and 140 instead of 84 and 92) and moves one word more.
constexpr KindWord kTrailWords[] = {{16, TRAIL_COLOUR}, {20, TRAIL_RADIUS}};
constexpr KindWord kRibbonWords[] = {
    {16, RIBBON_COLOUR}, {20, RIBBON_RADIUS}, {24, kRibbonThirdWord}};

// The default stands for kind 6: trailGroupKind hands out rows for kinds 4 to 6 only.
DrawCallback callbackOf(std::uint32_t kind) {
    switch (kind) {
        case 4:
            return drawCameraFacingRibbon;
        case 5:
            return drawTrailLineStrip;
        default:
            return drawEdgeRibbon;
    }
}

// The callback and its context (the group) into a record's bytes 48 and 56.
void bindRecord(std::uint8_t* record, DrawCallback callback, const CParticleGroup* group) {
    // The raw pointer values are stored, so the bytes hold only while the group stays at this
    // address; a group that comes to lie elsewhere has to be bound again.
    std::memcpy(record + TRAIL_CALLBACK, &callback, sizeof callback);
    std::memcpy(record + TRAIL_CONTEXT, &group, sizeof group);
}

float fieldOr(const CParticleGroup* group, const std::uint8_t* particle, std::uint32_t field) {
    const std::int32_t at = group->fieldOffset(field);
    // A negative offset means the group's particles have no such field. It reads as 0 here,
    // whereas trailParticleAlpha and trailParticleWidth read 1 in that case.
    if (at < 0) return 0.0f;
    float v;
    std::memcpy(&v, particle + at, sizeof v);
    return v;
}

// Toward zero into a frame byte; NaN and values below 0 give 0, values past it 255.
std::uint8_t frameByte(float v) {
    // Written as a negated comparison because comparisons with NaN are false, which sends NaN to 0
    // as well. Both limits come before the cast, since converting a float outside the byte's range
    // is undefined. 0.9 gives 0, 7.8 gives 7, 300 gives 255.
    if (!(v >= 1.0f)) return 0;
    if (v >= 255.0f) return 255;
    return static_cast<std::uint8_t>(v);
}

// The texture animation (at 512) advances the state; the frame animation (at 576) gives the
// current frame byte for the frame byte, start byte, age and lifetime.
void advanceFrames(CParticleGroup* group, std::uint8_t* particle, std::uint32_t stateAt,
                   std::uint32_t startAt, std::uint32_t frameAt) {
    if (const std::uint8_t* record = group->resolve(CParticleGroup::FRAME_ANIMATION)) {
        const auto* animation = reinterpret_cast<const S_FRAME_ANIMATION*>(record);
        S_FRAME_STATE state;
        // The state is worked on in a local copy and written back, so its place in the particle
        // record need not be aligned for the type.
        std::memcpy(&state, particle + stateAt, sizeof state);
        frameAnimationOps(animation->kind).update(animation, &state);
        std::memcpy(particle + stateAt, &state, sizeof state);
    }
    if (const std::uint8_t* record = group->resolve(TRAIL_FRAME_ANIMATION)) {
        const auto* animation = reinterpret_cast<const S_FRAME_ANIMATION*>(record);
        // The particle's present frame byte is an input too, so each result depends on the frame
        // the previous step stored. A group without an age or lifetime field passes 0 for it.
        const float frame =
            frameAnimationOps(animation->kind)
                .evaluate(animation, static_cast<float>(particle[frameAt]), particle[startAt],
                          fieldOr(group, particle, PARTICLE_FIELD_AGE),
                          fieldOr(group, particle, PARTICLE_FIELD_LIFETIME));
        particle[frameAt] = frameByte(frame);
    }
}

// Operation 0 of each kind: the common step with the kind's own part.
void updateParticle4(CParticleGroup* group, std::uint8_t* particle, float dt) {
    // When the head returns false the step ends here: no frames, no history and no tail for this
    // particle.
    if (!runParticleStepHead(group, particle, dt)) return;
    advanceFrames(group, particle, TRAIL_FRAME_STATE, TRAIL_START_FRAME, TRAIL_FRAME);
    // Runs behind the common head, so the history takes position, width and alpha as the head left
    // them.
    updateTrail(group, particle, dt);
    runParticleStepTail(group, particle);
}

// Kind 5 has no frame part, which is why checkFields does not look at a frame animation for it
// either.
void updateParticle5(CParticleGroup* group, std::uint8_t* particle, float dt) {
    if (!runParticleStepHead(group, particle, dt)) return;
    updateTrail(group, particle, dt);
    runParticleStepTail(group, particle);
}

void updateParticle6(CParticleGroup* group, std::uint8_t* particle, float dt) {
    if (!runParticleStepHead(group, particle, dt)) return;
    // Same order as kind 4, with the offsets of the ribbon record: kind 6 keeps its state at 160
    // and its frame bytes at 130 and 131.
    advanceFrames(group, particle, RIBBON_FRAME_STATE, RIBBON_START_FRAME, RIBBON_FRAME);
    updateRibbonTrail(group, particle, dt);
    runParticleStepTail(group, particle);
}

// A template so that both word tables, which differ in length, arrive as arrays the loop can walk.
template <class Words>
void moveKindWords(std::uint8_t* templ, std::uint8_t* block, const Words& words, bool set) {
    for (const KindWord& w : words) {
        if (set) {
            // Colour words and floats move alike as four raw bytes. For kind 4, setting copies
            // block bytes 16 to 19 to template bytes 84 to 87, and reading goes the other way.
            std::memcpy(templ + w.templ, block + w.block, 4);
        } else {
            std::memcpy(block + w.block, templ + w.templ, 4);
        }
    }
}

// Operation 1: colour and field values; parameter blocks with the kind's words.
std::int32_t handleMessage(CParticleGroup* group, std::uint32_t code, S_EFFECT_VALUE* value,
                           std::uintptr_t extra) {
    // The low byte selects the operation. Bits 8 to 15 matter only to operation 6 here, and the
    // default case passes on the operation without them.
    const std::uint32_t operation = code & 0xFF;
    switch (operation) {
        case 6:
            if (value == nullptr) return 0;
            if (((code >> 8) & 0xFF) == kTargetTemplate) {
                setTemplateColour(group, value);
            } else {
                setParticleParameter(group, value);
            }
            return 0;
        // 12 writes the caller's block into the template, 13 fills the caller's block from it.
        // Both address the template, not the records of live particles.
        case 12:
        case 13: {
            std::uint8_t* templ = group->renderDescription();
            // The value carries a pointer to const, but operation 13 writes through it, so the
            // caller must supply a writable block there.
            auto* block = value != nullptr
                              ? static_cast<std::uint8_t*>(const_cast<void*>(value->value.pointer))
                              : nullptr;
            // Without a block or a template nothing is moved and the answer is still 0.
            if (block == nullptr || templ == nullptr) return 0;
            const bool set = operation == 12;
            if (set) {
                // The part common to the kinds goes through the draw header at 32; the kind's own
                // words follow from block byte 16 on.
                packParameterBlock(templ + kDrawHeaderAt, block, 0);
            } else {
                unpackParameterBlock(block, templ + kDrawHeaderAt, 0);
            }
            if (group->kind() == 6) {
                moveKindWords(templ, block, kRibbonWords, set);
            } else {
                moveKindWords(templ, block, kTrailWords, set);
            }
            return 0;
        }
        default:
            return runManagerControl(group, operation, value, extra);
    }
}

// Operation 2: the base restart, then the kind's callback and the group into the template.
void restart(CParticleGroup* group) {
    // Binding comes after the base restart so that it holds whatever that does to the template.
    // The check demands zeros in the template's callback bytes, so without this step spawned
    // particles would copy a null callback.
    baseGroupOps().restart(group);
    if (std::uint8_t* templ = group->renderDescription())
        bindRecord(templ, callbackOf(group->kind()), group);
}

// Operation 10.
std::int32_t verticesPerParticle(CParticleGroup* group) {
    std::uint16_t flags;
    std::uint16_t length;
    std::memcpy(&flags, group->bytes() + TRAIL_FLAGS, sizeof flags);
    std::memcpy(&length, group->bytes() + TRAIL_LENGTH, sizeof length);
    // Uses the ring's full length, not the points in use, so it is an upper figure per particle.
    // With 10 points kind 5 gives 11; kinds 4 and 6 give 22, or 26 with the head sprite's four.
    const std::int32_t n = length;
    if (group->kind() == 5) return n + 1;
    return 2 * n + 2 + ((flags & TRAIL_HEAD_SPRITE) != 0 ? 4 : 0);
}

// Operation 11.
std::uint8_t* colourLocation4(CParticleGroup*, std::uint8_t* record) {
    // Also serves kind 5, which has the same record layout.
    return record + TRAIL_COLOUR;
}
std::uint8_t* colourLocation6(CParticleGroup*, std::uint8_t* record) {
    return record + RIBBON_COLOUR;
}

// Operation 17: every live record of a pool block.
void bindStripCallbacks(CParticleGroup* group, std::uint8_t* list) {
    // The argument is the pool block itself, not its first particle. Live particles carry their
    // own copies of the callback and context, so binding the template alone would not reach them.
    if (list == nullptr) return;
    const DrawCallback callback = callbackOf(group->kind());
    for (std::uint8_t* p = reinterpret_cast<S_PARTICLE_BLOCK*>(list)->usedList; p != nullptr;) {
        bindRecord(p, callback, group);
        std::memcpy(&p, p + kParticleRecordNextOffset, sizeof p);
    }
}

S_PARTICLE_GROUP_OPS makeRow(void (*update)(CParticleGroup*, std::uint8_t*, float),
                             std::uint8_t* (*colour)(CParticleGroup*, std::uint8_t*)) {
    // Starts as a copy of the base row; operations not replaced below keep the base behaviour.
    S_PARTICLE_GROUP_OPS row = baseGroupOps();
    row.updateParticle = update;
    row.handleMessage = handleMessage;
    row.restart = restart;
    row.drawParticles = drawTrailParticles;
    row.getVerticesPerParticle = verticesPerParticle;
    row.getColourLocation = colour;
    row.bindStripCallbacks = bindStripCallbacks;
    return row;
}

// ---- The record check -------------------------------------------------------------------------

std::uint32_t loadWord(const std::uint8_t* at) {
    std::uint32_t v;
    // Copied bytewise, so the address need not be aligned.
    std::memcpy(&v, at, sizeof v);
    return v;
}

// Bytes a field occupies in a particle record (as the group check counts them).
std::uint32_t fieldWidth(std::uint32_t k) {
    // checkFields uses the width to find fields that reach into the callback bytes; a width too
    // small here would let such a field pass.
    switch (k) {
        case 5:
        case 7:
        case 8:
        case 12:
        case 13:
        case 18:
            return 64;
        case 6:
        case 9:
        case 10:
        case 11:
        case 15:
            return 16;
        case 16:
            return 12;
        case PARTICLE_FIELD_SOURCE:
        case PARTICLE_FIELD_HANDLE:
            return kPointerBytes;
        default:
            return 4;
    }
}

// Spawn leaves of group 0 that write the callback bytes other than by copying the template's,
// and those that copy them.
bool writesCallbackBytes(std::int16_t group, std::int16_t index) {
    // The pairs come from the group's spawn list. checkFields refuses the group on the first of
    // these, and needs at least one of the copying ones below.
    return group == 0 && (index == 0 || index == 1 || index == 6 || index == 7);
}
bool copiesCallbackBytes(std::int16_t group, std::int16_t index) {
    return group == 0 && (index == 3 || index == 4 || index == 5 || index == 8);
}

// The block offset of the self-relative field's target with 'need' bytes, or -1.
std::int64_t targetOf(const S_GROUP_CHECK& c, std::uint32_t field, std::uint64_t need) {
    const auto blockBytes = static_cast<std::uint64_t>(c.blockEnd - c.blockBegin);
    const auto fieldAt = static_cast<std::int64_t>(c.record - c.blockBegin) + field;
    const auto offset = static_cast<std::int32_t>(loadWord(c.record + field));
    // The offset counts from the field itself, not from the record, and may be negative. A record
    // at block byte 100 with 24 in field 576 points to 700; in a block of 750 that leaves 50
    // bytes, so a need of 64 gives -1. An offset of 0 means no target.
    const std::int64_t at = fieldAt + offset;
    // The upper bound is tested before the subtraction, which would otherwise wrap around.
    if (offset == 0 || at < 0 || static_cast<std::uint64_t>(at) > blockBytes ||
        blockBytes - static_cast<std::uint64_t>(at) < need)
        return -1;
    return at;
}

bool checkFields(const S_GROUP_CHECK& c) {
    const CParticleGroup* g = reinterpret_cast<const CParticleGroup*>(c.record);
    const std::uint32_t kind = g->kind();
    const bool ribbon = kind == 6;
    // The ring: 1 to 256 points inside the particle record, laid at a usable interval.
    std::uint16_t length;
    std::memcpy(&length, c.record + TRAIL_LENGTH, sizeof length);
    float interval;
    std::memcpy(&interval, c.record + TRAIL_INTERVAL, sizeof interval);
    // 256 is also the limit of the stored indices: head and tail are single bytes, and smoothing
    // sizes its arrays by the same constant.
    if (length < 1 || length > kTrailMaxLength) return false;
    const std::uint32_t ringAt = ribbon ? std::uint32_t{RIBBON_RING} : std::uint32_t{TRAIL_RING};
    const std::uint32_t stride =
        ribbon ? std::uint32_t{RIBBON_POINT_BYTES} : std::uint32_t{TRAIL_POINT_BYTES};
    // Ten points end at 464 for kinds 4 and 5 and at 720 for kind 6.
    const std::uint64_t ringEnd = ringAt + std::uint64_t{stride} * length;
    if (ringEnd > c.particleBytes) return false;
    // The history step divides the head point's age by the interval, so zero, negative, infinite
    // and NaN values are refused.
    if (!std::isfinite(interval) || !(interval > 0.0f)) return false;

    // The frame animation of kinds 4 and 6.
    if (kind != 5 && loadWord(c.record + TRAIL_FRAME_ANIMATION) != 0) {
        const std::int64_t at = targetOf(c, TRAIL_FRAME_ANIMATION, kFrameAnimationHeadBytes);
        // The animation is later read in place through a struct pointer, hence the multiple of 4,
        // counted from the block's begin.
        if (at < 0 || at % 4 != 0) return false;
        // The animation check takes a 32-bit size, so a larger remainder is capped instead of
        // being cut to its low bits.
        const auto left =
            static_cast<std::uint64_t>(c.blockEnd - c.blockBegin) - static_cast<std::uint64_t>(at);
        if (!checkFrameAnimation(c.blockBegin + at, left > 0xFFFFFFFFu
                                                        ? 0xFFFFFFFFu
                                                        : static_cast<std::uint32_t>(left)))
            return false;
        if (c.spans != nullptr) {
            // The word at 12 gives the frame count, 16 bytes each, so 8 frames add 128 bytes to
            // the head. It is read only after the animation's own check has passed.
            const std::uint64_t frames = loadWord(c.blockBegin + at + 12);
            c.spans->readOnly(c.blockBegin + at, kFrameAnimationHeadBytes + 16 * frames);
        }
    }

    // The callback bytes (48 to 63) come only from the template, which restart binds: zero in
    // the data, no field there, and every particle's copied by its spawn commands.
    const std::int64_t templAt = targetOf(c, CParticleGroup::RENDER_DESCRIPTION, 64);
    if (templAt < 0) return false;
    for (std::uint32_t i = TRAIL_CALLBACK; i < TRAIL_CONTEXT + kPointerBytes; ++i)
        if (c.blockBegin[templAt + i] != 0) return false;
    for (std::uint32_t k = 0; k < kParticleFieldCount; ++k) {
        const std::int32_t at = g->fieldOffset(k);
        if (at < 0) continue;
        const std::uint64_t begin = static_cast<std::uint32_t>(at);
        // Overlap of two half-open ranges, the field and bytes 48 to 63. A 4-byte field at 44 ends
        // at 48 and passes, one at 60 is refused, one at 64 passes; a 64-byte field at 0 is
        // refused.
        if (begin < TRAIL_CONTEXT + kPointerBytes && TRAIL_CALLBACK < begin + fieldWidth(k))
            return false;
    }
    const std::int64_t listAt = targetOf(c, CParticleGroup::SPAWN_DESCRIPTION, 4);
    if (listAt < 0) return false;
    const std::uint8_t* list = c.blockBegin + listAt;
    const std::uint64_t count = loadWord(list);
    // A count word, then 4 bytes per command: three commands need 16 bytes. The 64-bit count keeps
    // the product from overflowing.
    if (4 + 4 * count > static_cast<std::uint64_t>(c.blockEnd - list)) return false;
    bool copied = false;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::int16_t pair[2];
        std::memcpy(pair, list + 4 + 4 * i, sizeof pair);
        if (writesCallbackBytes(pair[0], pair[1])) return false;
        copied = copied || copiesCallbackBytes(pair[0], pair[1]);
    }
    // An empty list, or one without a copying command, fails here: its particles would never
    // receive the bound callback.
    return copied;
}

// The rows are built once, on the first call, and live until the program ends, so their addresses
// may be kept. The kind must be 4 to 6, as it indexes the array directly.
const S_PARTICLE_GROUP_OPS& row(std::uint32_t kind) {
    static const S_PARTICLE_GROUP_OPS rows[3] = {
        makeRow(updateParticle4, colourLocation4),
        makeRow(updateParticle5, colourLocation4),
        makeRow(updateParticle6, colourLocation6),
    };
    return rows[kind - 4];
}

}  // namespace trail_group_impl

const S_GROUP_KIND_INFO* trailGroupKind(std::uint32_t kind) {
    using namespace trail_group_impl;
    if (kind < 4 || kind > 6) return nullptr;
    // The third entry is the particle size with a ring of a single point, 176 bytes or 288 for
    // kind 6. The room for the group's real length is tested in checkFields.
    static const S_GROUP_KIND_INFO infos[3] = {
        {&row(4), TRAIL_GROUP_BYTES, TRAIL_RING + TRAIL_POINT_BYTES, kTrailTemplateBytes,
         checkFields},
        {&row(5), TRAIL_GROUP_BYTES, TRAIL_RING + TRAIL_POINT_BYTES, kTrailTemplateBytes,
         checkFields},
        {&row(6), TRAIL_GROUP_BYTES, RIBBON_RING + RIBBON_POINT_BYTES, kRibbonTemplateBytes,
         checkFields},
    };
    return &infos[kind - 4];
}

}  // namespace mgfx
