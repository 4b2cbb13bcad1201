// The check of a nested group record's own layout: its records, its four lists and its child
// groups, every one inside the block, children reached once and at most kNestedGroupMaxDepth
// levels deep.
#include <algorithm>
#include <cstring>
#include <vector>

#include "gfx/effect/particle/effect_collision_shape.h"
#include "gfx/effect/particle/frame_animation.h"
#include "gfx/effect/particle/nested_emitter.h"
#include "gfx/effect/particle/particle_block_check.h"
#include "gfx/effect/particle/particle_force.h"
#include "gfx/effect/particle/particle_group_kinds.h"
#include "gfx/effect/particle/particle_motion.h"
#include "gfx/effect/particle/particle_nested.h"
#include "gfx/effect/particle/particle_region.h"
#include "gfx/effect/particle/particle_spawner.h"

namespace mgfx {
namespace {

constexpr std::uint64_t kNestedCheckMaxRecords = 0xFFFF;
constexpr std::uint64_t kNestedCheckMaxPoolBytes = std::uint64_t{1} << 31;
// The collision settings: four words, then the shape record.
constexpr std::uint32_t kNestedCheckSettingsHead = 16;

// The group records one outermost check has reached: each may be reached once, so no table can
// lead back to a group above it and no record is walked twice.
struct S_NESTED_CHECK_WALK {
    std::vector<const std::uint8_t*> reached;
};
thread_local S_NESTED_CHECK_WALK* t_nestedCheckWalk = nullptr;

class CNestedCheckScope {
public:
    CNestedCheckScope() : m_outermost(t_nestedCheckWalk == nullptr) {
        if (m_outermost) t_nestedCheckWalk = &m_walk;
    }
    ~CNestedCheckScope() {
        if (m_outermost) t_nestedCheckWalk = nullptr;
    }
    CNestedCheckScope(const CNestedCheckScope&) = delete;
    CNestedCheckScope& operator=(const CNestedCheckScope&) = delete;
    // False when the record was reached before.
    bool reach(const std::uint8_t* record) {
        std::vector<const std::uint8_t*>& r = t_nestedCheckWalk->reached;
        if (std::find(r.begin(), r.end(), record) != r.end()) return false;
        r.push_back(record);
        return true;
    }

private:
    bool m_outermost;
    S_NESTED_CHECK_WALK m_walk;
};

struct S_NESTED_CHECK {
    const std::uint8_t* record;
    const std::uint8_t* begin;
    std::uint64_t at;     // of the record in the block
    std::uint64_t bytes;  // of the block

    std::int32_t word(std::uint32_t field) const {
        std::int32_t v;
        std::memcpy(&v, record + field, sizeof v);
        return v;
    }
    // Block offset of the self-relative field's target with 'need' bytes behind it; -1 when the
    // field holds 0 or the target leaves the block.
    std::int64_t target(std::uint32_t field, std::uint64_t need) const {
        const std::int32_t offset = word(field);
        if (offset == 0) return -1;
        return inside(static_cast<std::int64_t>(at + field) + offset, need);
    }
    std::int64_t inside(std::int64_t to, std::uint64_t need) const {
        if (to < 0 || static_cast<std::uint64_t>(to) > bytes ||
            bytes - static_cast<std::uint64_t>(to) < need)
            return -1;
        return to;
    }
    std::uint32_t available(std::int64_t to) const {
        const std::uint64_t left = bytes - static_cast<std::uint64_t>(to);
        return left > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(left);
    }
};

// The elements of the list at (count field, table field): a table inside the block, each entry
// leading to a 4-byte aligned place with 'need' bytes inside the block. False otherwise.
bool nestedCheckList(const S_NESTED_CHECK& c, std::uint32_t countField, std::uint32_t tableField,
                     std::uint64_t need, S_BLOCK_SPANS* spans,
                     std::vector<const std::uint8_t*>* out) {
    const std::uint32_t count = static_cast<std::uint32_t>(c.word(countField));
    if (count == 0) return true;
    const std::int64_t table = c.target(tableField, 4 * std::uint64_t{count});
    if (table < 0 || table % 4 != 0) return false;
    if (spans != nullptr) spans->readOnly(c.begin + table, 4 * std::uint64_t{count});
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t entry = static_cast<std::uint64_t>(table) + 4 * std::uint64_t{i};
        std::int32_t offset;
        std::memcpy(&offset, c.begin + entry, sizeof offset);
        const std::int64_t to = c.inside(static_cast<std::int64_t>(entry) + offset, need);
        if (offset == 0 || to < 0 || to % 4 != 0) return false;
        out->push_back(c.begin + to);
    }
    return true;
}

bool nestedCheckZero(const std::uint8_t* p, std::uint32_t bytes) {
    return std::all_of(p, p + bytes, [](std::uint8_t b) { return b == 0; });
}

// A child of a kind-8 group: a kind whose layout leaves the parent links at 560..575 free,
// holding none in the data.
bool nestedCheckChildOf8(const std::uint8_t* child) {
    std::uint32_t kind;
    std::memcpy(&kind, child + CParticleGroup::KIND, sizeof kind);
    if (kind >= 3 && kind <= 8) return false;
    if (particleGroupRecordBytes(kind) < CParticleGroup::CHILD_LINKS_END) return false;
    return nestedCheckZero(child + CParticleGroup::CHILD_PARENT_GROUP,
                           CParticleGroup::CHILD_LINKS_END - CParticleGroup::CHILD_PARENT_GROUP);
}

bool nestedCheckRecords(const S_GROUP_CHECK& check, const S_NESTED_CHECK& c,
                        const CParticleGroup* g, bool eight) {
    const S_PARTICLE_MODULE_BOUNDS modules{check.blockBegin, check.blockEnd, g, check.spans, 0};
    if (c.word(CParticleGroup::NESTED_SOURCE_OBJECT) != 0) {
        const std::int64_t at =
            c.target(CParticleGroup::NESTED_SOURCE_OBJECT, kParticleModuleHeadBytes);
        if (at < 0 || !checkParticleMotion(c.begin + at, c.available(at), modules)) return false;
    }
    if (c.word(CParticleGroup::NESTED_PLACEMENT) != 0) {
        const std::int64_t at = c.target(CParticleGroup::NESTED_PLACEMENT, 8);
        if (at < 0 || !checkParticleRegionTest(c.begin + at, c.available(at), modules))
            return false;
    }
    if (c.word(CParticleGroup::NESTED_COLLISION_DESCRIPTOR) != 0) {
        const std::int64_t at =
            c.target(CParticleGroup::NESTED_COLLISION_DESCRIPTOR,
                     kNestedCheckSettingsHead + S_EFFECT_COLLISION_SHAPE::DESCRIPTION);
        if (at < 0 || at % 4 != 0) return false;
        const std::uint8_t* shape = c.begin + at + kNestedCheckSettingsHead;
        if (!checkEffectCollisionShape(
                shape, c.bytes - static_cast<std::uint64_t>(at) - kNestedCheckSettingsHead))
            return false;
        if (check.spans != nullptr) {
            check.spans->readOnly(c.begin + at, kNestedCheckSettingsHead);
            std::uint32_t shapeBytes;
            std::memcpy(&shapeBytes, shape, sizeof shapeBytes);
            check.spans->written(shape, shapeBytes);
        }
    }
    if (eight && c.word(NESTED8_TEXTURE_ANIMATION) != 0) {
        const std::int64_t at = c.target(NESTED8_TEXTURE_ANIMATION, kFrameAnimationHeadBytes);
        if (at < 0 || at % 4 != 0 || !checkFrameAnimation(c.begin + at, c.available(at)))
            return false;
        if (check.spans != nullptr) {
            std::uint32_t frames;
            std::memcpy(&frames, c.begin + at + 12, sizeof frames);
            check.spans->readOnly(c.begin + at,
                                  kFrameAnimationHeadBytes + 16 * std::uint64_t{frames});
        }
    }
    return true;
}

bool nestedCheckFields(const S_GROUP_CHECK& check, CNestedCheckScope& scope) {
    const std::uint8_t* record = check.record;
    const auto* g = reinterpret_cast<const CParticleGroup*>(record);
    const bool eight = g->kind() == 8;
    const S_NESTED_CHECK c{record, check.blockBegin,
                           static_cast<std::uint64_t>(record - check.blockBegin),
                           static_cast<std::uint64_t>(check.blockEnd - check.blockBegin)};
    if (!scope.reach(record)) return false;
    if (!nestedCheckRecords(check, c, g, eight)) return false;

    // Particles on word boundaries: their source records are the transform nodes of their
    // children's births.
    if (check.particleBytes % 4 != 0) return false;
    // The pool, and kind 3's rate slots: one per emitter.
    const std::uint64_t count =
        std::uint64_t{g->word(CParticleGroup::POOL_A)} * g->word(CParticleGroup::POOL_B);
    if (count > kNestedCheckMaxRecords || count * check.particleBytes > kNestedCheckMaxPoolBytes)
        return false;
    const std::uint64_t emitterCount = g->word(CParticleGroup::NESTED_EMITTER_COUNT);
    if (!eight && NESTED3_SLOTS + NESTED_SLOT_BYTES * emitterCount > check.particleBytes)
        return false;

    // Children first: the spawners target them.
    std::vector<const std::uint8_t*> children;
    if (!nestedCheckList(c, CParticleGroup::NESTED_CHILD_COUNT, CParticleGroup::NESTED_CHILD_TABLE,
                         CParticleGroup::FLAGS, check.spans, &children))
        return false;
    if (!children.empty() && check.depth + 1 > kNestedGroupMaxDepth) return false;
    for (const std::uint8_t* child : children) {
        if (child == record) return false;
        // The record's own bytes must hold the links a kind-8 parent writes.
        if (eight && (c.bytes - static_cast<std::uint64_t>(child - c.begin) <
                          CParticleGroup::CHILD_LINKS_END ||
                      !nestedCheckChildOf8(child)))
            return false;
        if (!checkParticleGroup(child, check.blockBegin, check.blockEnd, check.spans,
                                check.depth + 1))
            return false;
        // A nested child has been reached by its own check; any other is reached here.
        std::uint32_t kind;
        std::memcpy(&kind, child + CParticleGroup::KIND, sizeof kind);
        if (!CParticleGroup::isNestedKind(kind) && !scope.reach(child)) return false;
    }

    std::vector<const std::uint8_t*> spawners;
    if (!nestedCheckList(c, CParticleGroup::NESTED_SPAWNER_COUNT,
                         CParticleGroup::NESTED_SPAWNER_TABLE, S_PARTICLE_SPAWNER::RECORD_BYTES,
                         check.spans, &spawners))
        return false;
    for (const std::uint8_t* s : spawners) {
        if (!checkParticleSpawner(s, check.blockBegin, check.blockEnd, children.data(),
                                  static_cast<std::uint32_t>(children.size())))
            return false;
    }

    std::vector<const std::uint8_t*> emitters;
    if (!nestedCheckList(c, CParticleGroup::NESTED_EMITTER_COUNT,
                         CParticleGroup::NESTED_EMITTER_TABLE, 4, check.spans, &emitters))
        return false;
    for (const std::uint8_t* e : emitters) {
        if (!checkNestedEmitter(e, check.blockBegin, check.blockEnd, spawners.data(),
                                static_cast<std::uint32_t>(spawners.size()), record, g->kind(),
                                check.particleBytes, check.spans))
            return false;
    }

    std::vector<const std::uint8_t*> forces;
    if (!nestedCheckList(c, CParticleGroup::NESTED_FORCE_COUNT, CParticleGroup::NESTED_FORCE_TABLE,
                         4, check.spans, &forces))
        return false;
    for (const std::uint8_t* f : forces) {
        if (!checkParticleForce(f, check.blockBegin, check.blockEnd, check.spans)) return false;
    }
    return true;
}

}  // namespace

bool checkNestedGroupFields(const S_GROUP_CHECK& check) {
    if (check.record == nullptr || check.blockBegin == nullptr || check.blockEnd == nullptr)
        return false;
    CNestedCheckScope scope;
    return nestedCheckFields(check, scope);
}

}  // namespace mgfx
