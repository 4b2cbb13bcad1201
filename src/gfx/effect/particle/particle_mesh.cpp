// Particle groups of kind 7 (meshes): the row, the record check, the container reference, the
// oriented-box culling and the frame selection.
#include "gfx/effect/particle/particle_mesh.h"

#include <cmath>
#include <cstring>

#include "gfx/effect/effect_camera.h"
#include "gfx/effect/effect_engine.h"
#include "gfx/effect/effect_mesh.h"
#include "gfx/effect/particle/effect_value.h"
#include "gfx/effect/particle/particle_block_check.h"
#include "gfx/effect/particle/particle_cull.h"
#include "gfx/effect/particle/particle_group_kinds.h"
#include "gfx/effect/particle/particle_messages.h"
#include "gfx/effect/particle/particle_pool.h"
#include "gfx/effect/particle/particle_update.h"

namespace mgfx {
namespace {

constexpr std::uint32_t kMeshKind = 7;
constexpr std::uint32_t kMeshDrawHeader = 32;
constexpr std::uint32_t kMeshKindWords = 4;  // draw header words 16 .. 28
constexpr std::uint32_t kMeshTemplateBytes = 64;
constexpr std::uint32_t kMeshOperationSetBlock = 12;
constexpr std::uint32_t kMeshOperationGetBlock = 13;

std::uint16_t meshGroupHalf(const std::uint8_t* at) {
    std::uint16_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}
std::uint32_t meshGroupWord(const std::uint8_t* at) {
    std::uint32_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}
float meshGroupFloat(const std::uint8_t* at) {
    float v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

std::uint8_t* meshGroupNext(const std::uint8_t* particle) {
    std::uint8_t* next;
    std::memcpy(&next, particle + kParticleRecordNextOffset, sizeof next);
    return next;
}

CEffectMeshContainer* meshContainerOf(const CParticleGroup* group) {
    return group->pointer<CEffectMeshContainer>(MESH_GROUP_CONTAINER);
}

// The frame table of a group: n thresholds and n sub-mesh numbers, read in place.
struct S_MESH_FRAMES {
    std::uint16_t mode;
    std::uint32_t n;
    const std::uint8_t* thresholds;
    const std::uint8_t* numbers;
    float threshold(std::uint32_t i) const { return meshGroupFloat(thresholds + 4 * i); }
    std::uint32_t number(std::uint32_t i) const { return meshGroupWord(numbers + 4 * i); }
};

// The first threshold above r, from the first up; the default frame (entry 0) when none is.
std::uint32_t meshCycleFrame(const S_MESH_FRAMES& frames, float r) {
    for (std::uint32_t i = 0; i < frames.n; ++i)
        if (frames.threshold(i) > r) return frames.number(i);
    return frames.number(0);
}

// The sub-mesh number a visible particle shows; cW its clip W, cursor the distance mode's
// threshold index, kept from particle to particle.
std::uint32_t meshChooseFrame(const CParticleGroup* group, const S_MESH_FRAMES& frames,
                              const std::uint8_t* particle, float cW, float farDistance,
                              std::uint32_t* cursor) {
    const std::uint32_t fallback = frames.number(0);
    switch (frames.mode) {
        case MESH_FRAME_BY_DISTANCE: {
            if (frames.n <= 1) return fallback;
            const float d = cW * farDistance;
            std::uint32_t i = *cursor;
            while (i > 0 && frames.threshold(i) > d) --i;
            if (d >= frames.threshold(i)) {
                while (i < frames.n - 1) {
                    ++i;
                    if (frames.threshold(i) > d) break;
                }
            }
            *cursor = i;
            return frames.number(i);
        }
        case MESH_FRAME_FIXED: {
            // A slot at or past the table shows the default frame.
            const std::uint32_t k = meshGroupWord(particle + MESH_PARTICLE_FRAME_PARAMETER);
            return k < frames.n ? frames.number(k) : fallback;
        }
        case MESH_FRAME_BY_AGE:
        case MESH_FRAME_BY_AGE_OFFSET:
        case MESH_FRAME_BY_LIFE:
        case MESH_FRAME_BY_LIFE_OFFSET: {
            const std::int32_t ageAt = group->fieldOffset(PARTICLE_FIELD_AGE);
            float t = ageAt >= 0 ? meshGroupFloat(particle + ageAt) : 0.0f;
            if (frames.mode >= MESH_FRAME_BY_LIFE) {
                const std::int32_t lifeAt = group->fieldOffset(PARTICLE_FIELD_LIFETIME);
                t /= lifeAt >= 0 ? meshGroupFloat(particle + lifeAt) : 0.0f;
            }
            if (frames.mode == MESH_FRAME_BY_AGE_OFFSET || frames.mode == MESH_FRAME_BY_LIFE_OFFSET)
                t += meshGroupFloat(particle + MESH_PARTICLE_FRAME_PARAMETER);
            return meshCycleFrame(frames, std::fmod(t, frames.threshold(frames.n - 1)));
        }
        default:
            return fallback;
    }
}

// Clip component k of row r of particle matrix x culling matrix.
float meshGroupClip(const float* m, const float* row, int k) {
    return row[0] * m[k] + row[1] * m[4 + k] + row[2] * m[8 + k] + row[3] * m[12 + k];
}

// The oriented box of the particle's axes scaled by its sizes and the group's box scale; true
// when it may be in view, with Wmax.
bool meshInView(const S_CULL_VIEW& view, const std::uint8_t* particle, const float* scale,
                float* centreW, float* wmax) {
    float m[16];
    std::memcpy(m, particle + MESH_PARTICLE_MATRIX, sizeof m);
    const float size[3] = {meshGroupFloat(particle + MESH_PARTICLE_WIDTH) * scale[0],
                           meshGroupFloat(particle + MESH_PARTICLE_HEIGHT) * scale[1],
                           meshGroupFloat(particle + MESH_PARTICLE_DEPTH) * scale[2]};
    float c[4];
    float e[4];
    for (int k = 0; k < 4; ++k) {
        e[k] = 0.0f;
        for (int axis = 0; axis < 3; ++axis)
            e[k] += std::fabs(meshGroupClip(view.matrix, m + 4 * axis, k)) * size[axis];
        c[k] = meshGroupClip(view.matrix, m + 12, k);
    }
    const float w = std::fabs(c[3]) + e[3];
    *centreW = c[3];
    *wmax = w;
    if (!(c[2] + e[2] > -std::fabs(c[3] - e[3]) && c[2] - e[2] < w)) return false;
    if (!(-(e[0] + w) < c[0] && c[0] < e[0] + w)) return false;
    return -(e[1] + w) < c[1] && c[1] < e[1] + w;
}

// ---- The row -------------------------------------------------------------------------------

void meshUpdateParticle(CParticleGroup* group, std::uint8_t* particle, float dt) {
    if (!runParticleStepHead(group, particle, dt)) return;
    updateParticleFrame(group, particle, MESH_PARTICLE_FRAME_STATE, MESH_PARTICLE_RECT);
    runParticleStepTail(group, particle);
}

std::int32_t meshHandleMessage(CParticleGroup* group, std::uint32_t code, S_EFFECT_VALUE* value,
                               std::uintptr_t extra) {
    const std::uint32_t operation = code & 0xFFu;
    if (operation != kMeshOperationSetBlock && operation != kMeshOperationGetBlock)
        return handleSpriteMessage(group, code, value, extra);
    // The block travels in the value field (a pointer on 64 bits).
    auto* block = value != nullptr
                      ? static_cast<std::uint8_t*>(const_cast<void*>(value->value.pointer))
                      : nullptr;
    std::uint8_t* templ = group->renderDescription();
    if (block == nullptr || templ == nullptr) return 0;
    if (operation == kMeshOperationSetBlock) {
        packParameterBlock(templ + kMeshDrawHeader, block, kMeshKindWords);
    } else {
        unpackParameterBlock(block, templ + kMeshDrawHeader, kMeshKindWords);
    }
    return 0;
}

void meshDrawParticles(CParticleGroup* group, IEffectEngine* engine, CEffectCamera* camera) {
    if (group == nullptr || engine == nullptr || camera == nullptr) return;
    const CEffectMeshContainer* container = meshContainerOf(group);
    S_MESH_FRAMES frames{meshGroupHalf(group->bytes() + MESH_GROUP_FRAME_MODE),
                         meshGroupHalf(group->bytes() + MESH_GROUP_FRAME_COUNT),
                         group->resolve(MESH_GROUP_THRESHOLDS),
                         group->resolve(MESH_GROUP_FRAME_NUMBERS)};
    if (frames.n == 0 || container == nullptr || frames.thresholds == nullptr ||
        frames.numbers == nullptr)
        return;
    const std::uint32_t size = group->particleSize();
    if (size < MESH_PARTICLE_BYTES) return;
    const S_CULL_VIEW view = makeCullView(*camera);
    float scale[3];
    std::memcpy(scale, group->bytes() + MESH_GROUP_BOX_SCALE, sizeof scale);
    const bool killOutside = (group->drawFlags() & CParticleGroup::DRAW_CULL_OUTSIDE) != 0;
    std::uint32_t cursor = 0;
    for (S_PARTICLE_BLOCK* block = group->firstBlock(); block != nullptr; block = block->next) {
        for (std::uint8_t* p = block->usedList; p != nullptr;) {
            std::uint8_t* next = meshGroupNext(p);
            float centreW = 0.0f;
            float wmax = 0.0f;
            if (!meshInView(view, p, scale, &centreW, &wmax)) {
                if (killOutside) killParticle(group, block, p);
            } else if ((p[kParticleFlagByte] & PARTICLE_VISIBLE) != 0) {
                const std::uint32_t frame =
                    meshChooseFrame(group, frames, p, centreW, view.farDistance, &cursor);
                const S_EFFECT_MESH_PART* part = container->getPart(frame);
                const std::uint32_t chosen = part != nullptr ? frame + 1 : 0;
                std::memcpy(p + MESH_PARTICLE_CHOSEN, &chosen, sizeof chosen);
                if (particleDrawRecordFits(kMeshKind, p, size)) {
                    engine->registerDraw(p + kMeshDrawHeader,
                                         wmax > kMeshKeyLimit ? kMeshKeyLimit : wmax,
                                         reinterpret_cast<std::uintptr_t>(part));
                }
            }
            p = next;
        }
    }
}

std::int32_t meshVerticesPerParticle(CParticleGroup*) { return 2; }

// One reference on the new container, then the old one's dropped (itself replaced: no change).
void meshSetMeshContainer(CParticleGroup* group, CEffectMeshContainer* mesh) {
    if (mesh != nullptr) mesh->addRef();
    CEffectMeshContainer* old = meshContainerOf(group);
    group->setPointer(MESH_GROUP_CONTAINER, mesh);
    if (old != nullptr) old->release();
}

// A copied record points at its source's container: the copy takes a reference of its own.
void meshClearRuntime(CParticleGroup* group) {
    baseGroupOps().clearRuntime(group);
    if (CEffectMeshContainer* mesh = meshContainerOf(group)) mesh->addRef();
}

// The group goes with its pool: its container reference too, so that an effect released
// without being handed a null container (a clone that failed to prepare) keeps none.
void meshFreePool(CParticleGroup* group, IMemoryAllocator* allocator) {
    baseGroupOps().freePool(group, allocator);
    meshSetMeshContainer(group, nullptr);
}

// ---- The record check ------------------------------------------------------------------------

// The table at the self-relative field 'at': 'bytes' inside the block, told as read-only.
bool meshTableFits(const S_GROUP_CHECK& check, std::uint32_t at, std::uint64_t bytes) {
    const auto offset = static_cast<std::int32_t>(meshGroupWord(check.record + at));
    if (offset == 0) return false;
    const std::int64_t target = (check.record - check.blockBegin) + std::int64_t{at} + offset;
    const std::int64_t blockBytes = check.blockEnd - check.blockBegin;
    if (target < 0 || target > blockBytes ||
        static_cast<std::uint64_t>(blockBytes - target) < bytes)
        return false;
    if (check.spans != nullptr) check.spans->readOnly(check.blockBegin + target, bytes);
    return true;
}

bool meshCheckFields(const S_GROUP_CHECK& check) {
    // The container slot is the runtime's: a block from data holds no pointer there.
    for (std::uint32_t i = 0; i < sizeof(void*); ++i)
        if (check.record[MESH_GROUP_CONTAINER + i] != 0) return false;
    const std::uint64_t n = meshGroupHalf(check.record + MESH_GROUP_FRAME_COUNT);
    if (n == 0) return true;  // nothing is drawn and no table is read
    return meshTableFits(check, MESH_GROUP_THRESHOLDS, 4 * n) &&
           meshTableFits(check, MESH_GROUP_FRAME_NUMBERS, 4 * n);
}

const S_PARTICLE_GROUP_OPS& meshGroupOps() {
    static const S_PARTICLE_GROUP_OPS row = [] {
        S_PARTICLE_GROUP_OPS r = baseGroupOps();
        r.updateParticle = meshUpdateParticle;
        r.handleMessage = meshHandleMessage;
        r.drawParticles = meshDrawParticles;
        r.getVerticesPerParticle = meshVerticesPerParticle;
        r.freePool = meshFreePool;
        r.setMeshContainer = meshSetMeshContainer;
        r.clearRuntime = meshClearRuntime;
        return r;
    }();
    return row;
}

}  // namespace

const S_GROUP_KIND_INFO* meshGroupKind() {
    static const S_GROUP_KIND_INFO info{&meshGroupOps(), MESH_GROUP_RECORD_BYTES,
                                        MESH_PARTICLE_BYTES, kMeshTemplateBytes, meshCheckFields};
    return &info;
}

}  // namespace mgfx
