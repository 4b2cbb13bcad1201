// The chain group (kind 9): its row, its record check and the segment builders.
#include "gfx/effect/particle/particle_chain.h"

#include <cmath>
#include <cstring>

#include "gfx/effect/particle/effect_batcher.h"
#include "gfx/effect/particle/effect_draw_record.h"
#include "gfx/effect/particle/effect_value.h"
#include "gfx/effect/particle/frame_animation.h"
#include "gfx/effect/particle/particle_block_check.h"
#include "gfx/effect/particle/particle_group_kinds.h"
#include "gfx/effect/particle/particle_pool.h"
#include "gfx/effect/particle/particle_strip_draw.h"
#include "gfx/effect/particle/particle_update.h"

namespace mgfx {
namespace {

constexpr float kChainAxisFloor = 1.1920929e-05f;
constexpr std::uint32_t kChainDrawHeader = 32;
constexpr std::uint32_t kChainColour = 64;  // in particles and in the template
constexpr std::uint32_t kChainCallbackAt = kChainDrawHeader + DRAW_CALLBACK;
constexpr std::uint32_t kChainContextAt = kChainDrawHeader + DRAW_CALLBACK_WORD;
constexpr std::uint32_t kChainHeadAt = kChainDrawHeader + CHAIN_SEGMENT_HEAD;
constexpr std::uint32_t kChainPointerBytes = sizeof(void*);
// The parameter block's words of operations 12 and 13 and where they go in the template's draw
// record: the start colour and the width factor.
constexpr std::uint32_t kChainBlockColour = 0;
constexpr std::uint32_t kChainBlockWidth = 4;

void chainLoad(const std::uint8_t* p, std::uint32_t at, float* v) {
    std::memcpy(v, p + at, 4 * sizeof(float));
}
void chainStore(std::uint8_t* p, std::uint32_t at, const float* v) {
    std::memcpy(p + at, v, 4 * sizeof(float));
}

// xyz scaled to unit length when |xyz|^2 is above floor; w as it is. False, v untouched,
// otherwise.
bool chainNormalise(float* v, float floor) {
    const float lengthSquared = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    if (!(lengthSquared > floor)) return false;
    const float length = std::sqrt(lengthSquared);
    for (int i = 0; i < 3; ++i) v[i] /= length;
    return true;
}

// The unit side axis (to - from) x (eye - from), w 0; false when it is too short to turn.
bool chainFacingAxis(const float* from, const float* to, const float* eye, float* axis) {
    const float along[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    const float view[3] = {eye[0] - from[0], eye[1] - from[1], eye[2] - from[2]};
    float n[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    cross3(n, along, view);
    if (!chainNormalise(n, kChainAxisFloor)) return false;
    std::memcpy(axis, n, sizeof n);
    return true;
}

// The draw callback and its context into a template or particle.
void chainBind(std::uint8_t* node, CParticleGroup* group) {
    const EffectDrawCallback callback = drawChainSegment;
    std::memcpy(node + kChainCallbackAt, &callback, sizeof callback);
    const void* context = group;
    std::memcpy(node + kChainContextAt, &context, sizeof context);
}

// ---- The row -----------------------------------------------------------------------------

// Nothing beyond the common step.
void chainUpdateParticle(CParticleGroup* group, std::uint8_t* particle, float dt) {
    if (!runParticleStepHead(group, particle, dt)) return;
    runParticleStepTail(group, particle);
}

// Operations 12 and 13 move the start colour and the width factor; the rest as kind 2.
std::int32_t chainHandleMessage(CParticleGroup* group, std::uint32_t code, S_EFFECT_VALUE* value,
                                std::uintptr_t extra) {
    const std::uint32_t operation = code & 0xFFu;
    if (operation != 12 && operation != 13) return handleSpriteMessage(group, code, value, extra);
    std::uint8_t* templ = group->renderDescription();
    // The block comes through the value's pointer slot (word 1 cannot hold a pointer here).
    auto* block = value != nullptr
                      ? static_cast<std::uint8_t*>(const_cast<void*>(value->value.pointer))
                      : nullptr;
    if (templ == nullptr || block == nullptr) return 0;
    std::uint8_t* record = templ + kChainDrawHeader;
    if (operation == 12) {
        std::memcpy(record + CHAIN_SEGMENT_START_COLOUR, block + kChainBlockColour, 4);
        std::memcpy(record + CHAIN_SEGMENT_START_WIDTH, block + kChainBlockWidth, 4);
    } else {
        std::memcpy(block + kChainBlockColour, record + CHAIN_SEGMENT_START_COLOUR, 4);
        std::memcpy(block + kChainBlockWidth, record + CHAIN_SEGMENT_START_WIDTH, 4);
    }
    return 0;
}

// The base restart, then the callback bound into the template. Its context is the chain group
// itself: the callback reads the chain's texture words there.
void chainRestart(CParticleGroup* group) {
    baseGroupOps().restart(group);
    if (std::uint8_t* templ = group->renderDescription()) chainBind(templ, group);
}

std::int32_t chainVerticesPerParticle(CParticleGroup*) { return 2; }

// Byte 48 holds the callback: the colour messages write where the culling and the drawing read
// the colour.
std::uint8_t* chainColourLocation(CParticleGroup*, std::uint8_t* record) {
    return record != nullptr ? record + kChainColour : nullptr;
}

const S_PARTICLE_GROUP_OPS& chainOps() {
    static const S_PARTICLE_GROUP_OPS row = [] {
        S_PARTICLE_GROUP_OPS r = baseGroupOps();
        r.updateParticle = chainUpdateParticle;
        r.handleMessage = chainHandleMessage;
        r.restart = chainRestart;
        r.drawParticles = drawChainParticles;
        r.getVerticesPerParticle = chainVerticesPerParticle;
        r.getColourLocation = chainColourLocation;
        r.bindStripCallbacks = bindChainCallbacks;
        return r;
    }();
    return row;
}

// ---- The record check ----------------------------------------------------------------------

// Bytes a particle field spans (matrices, vectors, pointers; a word otherwise).
std::uint32_t chainFieldWidth(std::uint32_t k) {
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
            return kChainPointerBytes;
        default:
            return 4;
    }
}

bool chainOverlaps(std::uint64_t begin, std::uint64_t end, std::uint32_t slot,
                   std::uint32_t bytes) {
    return begin < slot + bytes && slot < end;
}

bool chainBytesClear(const std::uint8_t* p, std::uint32_t at, std::uint32_t bytes) {
    for (std::uint32_t i = 0; i < bytes; ++i)
        if (p[at + i] != 0) return false;
    return true;
}

// The shared check has placed the record, its template (at least kChainParticleBytes) and the
// field table inside the block.
bool chainCheckFields(const S_GROUP_CHECK& check) {
    const std::uint8_t* r = check.record;
    const auto* g = reinterpret_cast<const CParticleGroup*>(r);
    // The parent's links are written at run time.
    if (!chainBytesClear(r, CHAIN_PARENT_GROUP, CHAIN_FLAGS - CHAIN_PARENT_GROUP)) return false;
    std::uint16_t flags;
    std::uint16_t repeat;
    std::memcpy(&flags, r + CHAIN_FLAGS, sizeof flags);
    std::memcpy(&repeat, r + CHAIN_REPEAT, sizeof repeat);
    if ((flags & CHAIN_TEXTURE_REPEAT) != 0 && repeat == 0) return false;

    const auto blockBytes = static_cast<std::uint64_t>(check.blockEnd - check.blockBegin);
    const auto recordAt = static_cast<std::int64_t>(r - check.blockBegin);
    if (const std::int32_t link = g->signedWord(CHAIN_FRAME_ANIMATION); link != 0) {
        const std::int64_t at = recordAt + CHAIN_FRAME_ANIMATION + link;
        if (at < 0 || static_cast<std::uint64_t>(at) > blockBytes || at % 4 != 0) return false;
        const std::uint64_t left = blockBytes - static_cast<std::uint64_t>(at);
        const std::uint8_t* animation = check.blockBegin + at;
        if (!checkFrameAnimation(
                animation, left > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(left)))
            return false;
        if (check.spans != nullptr) {
            const auto* head = reinterpret_cast<const S_FRAME_ANIMATION*>(animation);
            check.spans->readOnly(animation,
                                  kFrameAnimationHeadBytes + std::uint64_t{16} * head->frameCount);
        }
    }

    // The template's callback, context and head slots are bound or copied at run time.
    const std::uint8_t* templ =
        r + CParticleGroup::RENDER_DESCRIPTION + g->signedWord(CParticleGroup::RENDER_DESCRIPTION);
    if (!chainBytesClear(templ, kChainCallbackAt, 2 * kChainPointerBytes) ||
        !chainBytesClear(templ, kChainHeadAt, kChainPointerBytes)) {
        return false;
    }
    // No particle field may write them either.
    for (std::uint32_t k = 0; k < kParticleFieldCount; ++k) {
        const std::int32_t offset = g->fieldOffset(k);
        if (offset < 0) continue;
        const auto begin = static_cast<std::uint64_t>(offset);
        const std::uint64_t end = begin + chainFieldWidth(k);
        if (chainOverlaps(begin, end, kChainCallbackAt, 2 * kChainPointerBytes) ||
            chainOverlaps(begin, end, kChainHeadAt, kChainPointerBytes)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// ---- Segment builders ----------------------------------------------------------------------

void buildSegmentAlongChain(std::uint8_t* segment, std::uint8_t* next,
                            S_CHAIN_SEGMENT_STATE* state) {
    if (segment == nullptr || next == nullptr || state == nullptr) return;
    float s[4];
    float d[4];
    chainLoad(segment, CHAIN_SEGMENT_START_POSITION, s);
    chainLoad(next, CHAIN_SEGMENT_START_POSITION, d);
    // The window moved on without building: the carried axis is s's own.
    if (state->previous != state->lastBuilt) chainFacingAxis(s, d, state->eye, state->carried);
    float end[4];
    std::memcpy(end, state->carried, sizeof end);
    if (const std::uint8_t* q = state->next) {
        float after[4];
        chainLoad(q, CULL_CHAIN_POSITION, after);
        chainFacingAxis(d, after, state->eye, end);
    }
    chainStore(segment, CHAIN_SEGMENT_START_SIDE, state->carried);
    chainStore(segment, CHAIN_SEGMENT_END_SIDE, end);
    std::memcpy(state->carried, end, sizeof end);
    state->lastBuilt = state->current;
    advanceChainWindow(state);
}

void buildSegmentOwnAxes(std::uint8_t* segment, std::uint8_t* next, S_CHAIN_SEGMENT_STATE*) {
    if (segment == nullptr || next == nullptr) return;
    float a[4];
    float b[4];
    chainLoad(segment, CHAIN_SEGMENT_OWN_AXIS, a);
    chainLoad(next, CHAIN_SEGMENT_OWN_AXIS, b);
    chainNormalise(a, 0.0f);
    chainNormalise(b, 0.0f);
    chainStore(segment, CHAIN_SEGMENT_START_SIDE, a);
    chainStore(segment, CHAIN_SEGMENT_END_SIDE, b);
}

void buildSegmentFixedAxis(std::uint8_t* segment, std::uint8_t*, S_CHAIN_SEGMENT_STATE* state) {
    if (segment == nullptr || state == nullptr) return;
    chainStore(segment, CHAIN_SEGMENT_START_SIDE, state->axis);
    chainStore(segment, CHAIN_SEGMENT_END_SIDE, state->axis);
}

bool chainHeadIsLive(CParticleGroup* chain, const std::uint8_t* head) {
    if (chain == nullptr || head == nullptr) return false;
    CParticleGroup* parent = chain->pointer<CParticleGroup>(CHAIN_PARENT_GROUP);
    if (parent == nullptr) return false;
    const std::uint32_t stride = parent->particleSize();
    if (stride < CHAIN_HEAD_BYTES) return false;
    // As integers: head may name memory that is no longer any block's.
    const auto at = reinterpret_cast<std::uintptr_t>(head);
    for (S_PARTICLE_BLOCK* block = parent->firstBlock(); block != nullptr; block = block->next) {
        const auto first = reinterpret_cast<std::uintptr_t>(particleBlockRecords(block));
        if (at < first || at - first >= std::uintptr_t{block->capacity} * stride) continue;
        if ((at - first) % stride != 0) return false;
        for (const std::uint8_t* p = block->usedList; p != nullptr;) {
            if (p == head) return true;
            std::memcpy(&p, p + kParticleRecordNextOffset, sizeof p);
        }
        return false;
    }
    return false;
}

void bindChainCallbacks(CParticleGroup* group, std::uint8_t* list) {
    if (list == nullptr) return;
    std::uint8_t* node;
    std::memcpy(&node, list + 24, sizeof node);
    while (node != nullptr) {
        chainBind(node, group);
        std::memcpy(&node, node + 16, sizeof node);
    }
}

const S_GROUP_KIND_INFO* chainGroupKind() {
    static const S_GROUP_KIND_INFO info{&chainOps(), CHAIN_RECORD_BYTES, kChainParticleBytes,
                                        kChainParticleBytes, chainCheckFields};
    return &info;
}

}  // namespace mgfx
