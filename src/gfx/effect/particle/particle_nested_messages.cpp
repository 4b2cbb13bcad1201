// The messages of the nested groups: parameter values into their particles, kind 8's parameter
// block, and operation 7 routed into the group's own lists.
#include <cstring>

#include "gfx/effect/particle/effect_record.h"
#include "gfx/effect/particle/effect_value.h"
#include "gfx/effect/particle/particle_force.h"
#include "gfx/effect/particle/particle_messages.h"
#include "gfx/effect/particle/particle_nested.h"
#include "gfx/effect/particle/particle_pool.h"
#include "gfx/effect/particle/particle_spawner.h"

namespace mgfx {
namespace {

// List classes a message's second byte can name. 0x93 and 0x95 both reach the child groups when a
// message is routed, but they differ for operation 6, which ignores 0x93 and accepts the rest.
constexpr std::uint32_t kNestedMsgSpawners = 0x92;
constexpr std::uint32_t kNestedMsgGroups = 0x93;
constexpr std::uint32_t kNestedMsgForces = 0x94;
constexpr std::uint32_t kNestedMsgGroupsB = 0x95;
// As an element byte, 0xFF stands for the whole list, so an element with index 255 cannot be
// addressed alone.
constexpr std::uint32_t kNestedMsgAll = 0xFF;
constexpr std::uint32_t kNestedMsgParameter = 6;
constexpr std::uint32_t kNestedMsgRoute = 7;
constexpr std::uint32_t kNestedMsgSetBlock = 12;
constexpr std::uint32_t kNestedMsgGetBlock = 13;
// Kind 8's parameter block moves the template's words 16 and 20 of its draw header.
constexpr std::uint32_t kNestedMsgKindWords8 = 2;

// Calls visit on each particle in the used list of each block. The next link is read before the
// visit, so a visitor that unlinks or rewrites its particle does not break the walk.
template <class Visit>
void nestedMsgEachLive(CParticleGroup* group, Visit visit) {
    for (S_PARTICLE_BLOCK* block = group->firstBlock(); block != nullptr; block = block->next) {
        for (std::uint8_t* p = block->usedList; p != nullptr;) {
            std::uint8_t* next;
            std::memcpy(&next, p + kParticleRecordNextOffset, sizeof next);
            visit(p);
            p = next;
        }
    }
}

// Element i of a nested list, or null past its count.
std::uint8_t* nestedMsgElement(CParticleGroup* group, std::uint32_t countField,
                               std::uint32_t tableField, std::uint32_t i) {
    // The index is tested before the table is resolved. An empty list therefore answers null
    // without its table field being read.
    if (i >= group->word(countField)) return nullptr;
    std::uint8_t* table = group->resolve(tableField);
    return table != nullptr ? resolveReference(table + 4 * std::size_t{i}) : nullptr;
}

// The inner message to one element of the list that t names; 0 for the lists that answer none.
std::int32_t nestedMsgDeliver(CParticleGroup* group, std::uint32_t t, std::uint32_t i,
                              std::uint32_t code, S_EFFECT_VALUE* value, std::uintptr_t extra) {
    // Spawners and forces receive only the low byte of the code, with the value pointer passed as
    // an integer. A child group receives the whole code and the extra word, so an inner message
    // can itself be an operation 7 that routes one level further down.
    const auto argument = reinterpret_cast<std::uintptr_t>(value);
    switch (t) {
        case kNestedMsgSpawners:
            if (std::uint8_t* s = nestedMsgElement(group, CParticleGroup::NESTED_SPAWNER_COUNT,
                                                   CParticleGroup::NESTED_SPAWNER_TABLE, i))
                S_PARTICLE_SPAWNER::at(s)->onMessage(code & 0xFF, argument);
            return 0;
        case kNestedMsgGroups:
        case kNestedMsgGroupsB:
            if (CParticleGroup* child = nestedChild(group, i))
                return opsOf(child).handleMessage(child, code, value, extra);
            return 0;
        case kNestedMsgForces:
            if (std::uint8_t* f = nestedMsgElement(group, CParticleGroup::NESTED_FORCE_COUNT,
                                                   CParticleGroup::NESTED_FORCE_TABLE, i))
                reinterpret_cast<S_PARTICLE_FORCE*>(f)->onMessage(code & 0xFF, argument);
            return 0;
        default:
            return 0;
    }
}

// A target that names no list counts 0, so a message to all of its elements runs no delivery and
// answers 0.
std::uint32_t nestedMsgCount(const CParticleGroup* group, std::uint32_t t) {
    switch (t) {
        case kNestedMsgSpawners:
            return group->word(CParticleGroup::NESTED_SPAWNER_COUNT);
        case kNestedMsgGroups:
        case kNestedMsgGroupsB:
            return group->word(CParticleGroup::NESTED_CHILD_COUNT);
        case kNestedMsgForces:
            return group->word(CParticleGroup::NESTED_FORCE_COUNT);
        default:
            return 0;
    }
}

// trunc((b x 4096 + 254) / 255) / 4096.
float nestedMsgColourFloat(std::uint32_t byte) {
    // The added 254 makes the integer division round up, so 0 stays 0 and 255 gives exactly 1. For
    // 0x40: (64 x 4096 + 254) / 255 = 1029, and 1029 / 4096 is about 0.2512.
    return static_cast<float>((byte * 4096 + 254) / 255) / 4096.0f;
}

// Takes the block's address straight from the value word; the getter of the record is not
// consulted.
std::uint8_t* nestedMsgParameterBlock(S_EFFECT_VALUE* value) {
    if (value == nullptr) return nullptr;
    return static_cast<std::uint8_t*>(const_cast<void*>(value->value.pointer));
}

}  // namespace

std::int32_t routeNestedMessage(CParticleGroup* group, std::uint32_t code, S_EFFECT_VALUE* value,
                                std::uintptr_t extra) {
    // The list fields belong to the nested layouts, so any other kind answers 0 before one of them
    // is read.
    if (!CParticleGroup::isNestedKind(group->kind())) return 0;
    // For code 0x01009300 the target is 0x93, the element 1 and the operation 0, so child 1 gets
    // operation 0. Bits 16 to 23 take no part in the choice.
    const std::uint32_t t = (code >> 8) & 0xFF;
    const std::uint32_t e = code >> 24;
    if (e != kNestedMsgAll) return nestedMsgDeliver(group, t, e, code, value, extra);
    // Stays 0 for an empty list; otherwise each delivery overwrites it and the last element's
    // answer remains.
    std::int32_t answer = 0;
    const std::uint32_t n = nestedMsgCount(group, t);
    for (std::uint32_t i = 0; i < n; ++i)
        answer = nestedMsgDeliver(group, t, i, code, value, extra);
    return answer;
}

void setNestedParticleParameter(CParticleGroup* group, S_EFFECT_VALUE* value) {
    if (value == nullptr) return;
    if (value->id == PARTICLE_PARAMETER_COLOUR) {
        const void* raw = nullptr;
        readEffectValuePointer(value, &raw);
        // The colour travels as the pointer's own numeric value and is not dereferenced. The cast
        // keeps its low 32 bits.
        const auto colour = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(raw));
        // Red, green, blue, alpha: bytes 2, 1, 0, 3 of the word.
        constexpr std::uint32_t kByteOf[4] = {2, 1, 0, 3};
        std::int32_t at[4];
        bool any = false;
        for (std::uint32_t c = 0; c < 4; ++c) {
            // The four colour fields have consecutive ids from red on. A negative offset marks a
            // channel the particles do not carry, and the others are still written.
            at[c] = group->fieldOffset(PARTICLE_FIELD_RED + c);
            any = any || at[c] >= 0;
        }
        if (!any) return;
        float channel[4];
        for (std::uint32_t c = 0; c < 4; ++c)
            channel[c] = nestedMsgColourFloat((colour >> (8 * kByteOf[c])) & 0xFF);
        nestedMsgEachLive(group, [&](std::uint8_t* p) {
            for (std::uint32_t c = 0; c < 4; ++c)
                if (at[c] >= 0) setRecordFloat(p, static_cast<std::uint32_t>(at[c]), channel[c]);
        });
        return;
    }
    // Two lookups can end the call quietly: the id may map to no field, or this group's layout may
    // have no place for that field.
    const std::int32_t field = particleParameterField(value->id);
    if (field < 0) return;
    const std::int32_t at = group->fieldOffset(static_cast<std::uint32_t>(field));
    if (at < 0) return;
    float f = 0.0f;
    readEffectValueFloat(value, &f);
    nestedMsgEachLive(
        group, [&](std::uint8_t* p) { setRecordFloat(p, static_cast<std::uint32_t>(at), f); });
}

std::int32_t handleNestedMessage(CParticleGroup* group, std::uint32_t code, S_EFFECT_VALUE* value,
                                 std::uintptr_t extra) {
    const std::uint32_t operation = code & 0xFF;
    const std::uint32_t target = (code >> 8) & 0xFF;
    // Taken before the switch and whatever the target byte says. Kind 3 falls through to the
    // general manager control with the same two operations.
    if (group->kind() == 8 &&
        (operation == kNestedMsgSetBlock || operation == kNestedMsgGetBlock)) {
        std::uint8_t* block = nestedMsgParameterBlock(value);
        std::uint8_t* templ = group->renderDescription();
        if (block == nullptr || templ == nullptr) return 0;
        if (operation == kNestedMsgSetBlock) {
            packParameterBlock(templ + PARTICLE_DRAW_HEADER, block, kNestedMsgKindWords8);
        } else {
            unpackParameterBlock(block, templ + PARTICLE_DRAW_HEADER, kNestedMsgKindWords8);
        }
        return 0;
    }
    switch (operation) {
        case kNestedMsgParameter:
            // The target 0x93 is answered with 0 and changes no particle.
            if (target != kNestedMsgGroups) setNestedParticleParameter(group, value);
            return 0;
        case kNestedMsgRoute:
            // The inner message: words 0, 2 and 3 of the value record.
            if (value == nullptr) return 0;
            // The outer code's target and element play no part here: the code in the value's first
            // word chooses the list, and its getter word is passed on as the extra argument, not
            // called.
            return routeNestedMessage(
                group, value->id,
                static_cast<S_EFFECT_VALUE*>(const_cast<void*>(value->value.pointer)),
                reinterpret_cast<std::uintptr_t>(value->getter));
        default:
            // Only the low byte goes on, so the target and element bytes are dropped for the
            // general controls.
            return runManagerControl(group, operation, value, extra);
    }
}

}  // namespace mgfx
