// The particle-system block check: header, tables, the records of the lists and what they may
// not share.
#include "gfx/effect/particle/particle_block_check.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "gfx/effect/particle/particle_emitter.h"
#include "gfx/effect/particle/particle_force.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_nested.h"
#include "gfx/effect/particle/particle_pool.h"
#include "gfx/effect/particle/particle_spawner.h"

namespace mgfx {
namespace {

constexpr std::uint32_t kBlockCheckHeadBytes = 72;
constexpr std::uint32_t kBlockCheckCounts = 8;
constexpr std::uint32_t kBlockCheckTables = 24;
constexpr std::uint32_t kBlockCheckEmitterList = 0;
constexpr std::uint32_t kBlockCheckSpawnerList = 1;
constexpr std::uint32_t kBlockCheckGroupList = 2;
constexpr std::uint32_t kBlockCheckForceList = 3;
constexpr std::uint32_t kBlockCheckPrerollSteps = 64;
// A pre-roll runs its steps in one call: a minute of steps at 60 a second at most.
constexpr std::uint32_t kBlockCheckPrerollLimit = 3600;
// A command list: its count, then pairs of two 16-bit words.
constexpr std::uint64_t kBlockCheckCommandBytes = 4;
// The spawner's program and shape references.
constexpr std::uint32_t kBlockCheckSpawnerPrograms[] = {
    S_PARTICLE_SPAWNER::COUNT_PROGRAM,          S_PARTICLE_SPAWNER::MATRIX_PROGRAM,
    S_PARTICLE_SPAWNER::ROTATION_ANGLE_PROGRAM, S_PARTICLE_SPAWNER::SPIN_SPEED_PROGRAM,
    S_PARTICLE_SPAWNER::MASS_PROGRAM,           S_PARTICLE_SPAWNER::LIFETIME_PROGRAM,
    S_PARTICLE_SPAWNER::VALUE29_PROGRAM,        S_PARTICLE_SPAWNER::SIZE_SCALE_PROGRAM,
    S_PARTICLE_SPAWNER::VALUE30_PROGRAM,        S_PARTICLE_SPAWNER::VALUE31_PROGRAM,
    S_PARTICLE_SPAWNER::VALUE32_PROGRAM,        S_PARTICLE_SPAWNER::RED_PROGRAM,
    S_PARTICLE_SPAWNER::GREEN_PROGRAM,          S_PARTICLE_SPAWNER::BLUE_PROGRAM,
    S_PARTICLE_SPAWNER::ALPHA_PROGRAM,
};
constexpr std::uint32_t kBlockCheckSpawnerShapes[] = {S_PARTICLE_SPAWNER::VELOCITY_SHAPE,
                                                      S_PARTICLE_SPAWNER::ROTATION_AXIS_SHAPE,
                                                      S_PARTICLE_SPAWNER::SPIN_AXIS_SHAPE};

using BlockCheckSpan = std::pair<std::uint64_t, std::uint64_t>;

std::uint32_t blockCheckWord(const std::uint8_t* p) {
    std::uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

// Offset from the block start of the self-relative field at 'field', or -1 when it leaves
// [0, size].
std::int64_t blockCheckTarget(const std::uint8_t* block, std::uint32_t size, std::uint64_t field) {
    const auto offset = static_cast<std::int32_t>(blockCheckWord(block + field));
    const std::int64_t at = static_cast<std::int64_t>(field) + offset;
    return at < 0 || at > static_cast<std::int64_t>(size) ? -1 : at;
}

void blockCheckAddOnce(std::vector<BlockCheckSpan>& spans, BlockCheckSpan span) {
    if (std::find(spans.begin(), spans.end(), span) == spans.end()) spans.push_back(span);
}

// The record at the optional self-relative field, as [at, at + its size word); false when set
// but outside the block (the record's own check has run, so this is a guard).
bool blockCheckSizedRecord(const std::uint8_t* block, std::uint32_t size, std::uint64_t field,
                           std::vector<BlockCheckSpan>& spans) {
    if (blockCheckWord(block + field) == 0) return true;
    const std::int64_t at = blockCheckTarget(block, size, field);
    if (at < 0 || at + 4 > static_cast<std::int64_t>(size)) return false;
    const std::uint64_t end = static_cast<std::uint64_t>(at) + blockCheckWord(block + at);
    if (end > size) return false;
    blockCheckAddOnce(spans, {static_cast<std::uint64_t>(at), end});
    return true;
}

// What the record checks report, as offsets from the block's start.
class CBlockCheckSpans final : public S_BLOCK_SPANS {
public:
    explicit CBlockCheckSpans(const std::uint8_t* block) : m_block(block) {}
    void written(const std::uint8_t* begin, std::uint64_t bytes) override {
        const auto at = static_cast<std::uint64_t>(begin - m_block);
        blockCheckAddOnce(m_written, {at, at + bytes});
    }
    void readOnly(const std::uint8_t* begin, std::uint64_t bytes) override {
        const auto at = static_cast<std::uint64_t>(begin - m_block);
        m_readOnly.emplace_back(at, at + bytes);
    }
    std::vector<BlockCheckSpan> m_written;
    std::vector<BlockCheckSpan> m_readOnly;

private:
    const std::uint8_t* m_block;
};

// 'sorted' is ordered and free of overlaps, so its ends are ordered too.
bool blockCheckOverlaps(const std::vector<BlockCheckSpan>& sorted, BlockCheckSpan span) {
    const auto first =
        std::partition_point(sorted.begin(), sorted.end(),
                             [&](const BlockCheckSpan& s) { return s.second <= span.first; });
    return first != sorted.end() && first->first < span.second;
}

}  // namespace

namespace {

// What the check collects as it walks the lists, as [begin, end) offsets from the block start.
struct S_BLOCK_CHECK_PARTS {
    const std::uint8_t* block;
    std::uint32_t size;
    // What the runtime writes (the header, groups' fixed fields, spawners, emitters), the tables
    // and each particle template: none may overlap another.
    std::vector<BlockCheckSpan> written{{0, kBlockCheckHeadBytes}};
    std::vector<BlockCheckSpan> parts;
    // Emission shapes: a shape counts once however many records share it.
    std::vector<BlockCheckSpan> shapes;
    // Read-only data other records reach (link tables, programs, command lists): they may be
    // shared, but may not overlap what the runtime writes.
    std::vector<BlockCheckSpan> readOnly;
    // Each template once, with whether a strip group (kinds 4, 5, 6, 9) uses it: their restart
    // binds the group into the template, so a strip group's template is its own.
    std::vector<std::pair<std::uint64_t, bool>> templates;
    // The nested groups' emitters: each belongs to one table entry.
    std::vector<std::uint64_t> nestedEmitters;

    // A group record that has passed its check: its fixed fields, command list and template.
    bool addGroup(std::uint64_t at) {
        const std::uint32_t kind = blockCheckWord(block + at + CParticleGroup::KIND);
        const std::uint64_t groupEnd = at + std::uint64_t{particleGroupRecordBytes(kind)};
        if (groupEnd > size) return false;
        written.emplace_back(at, groupEnd);
        const std::uint64_t listField = at + CParticleGroup::SPAWN_DESCRIPTION;
        if (blockCheckWord(block + listField) != 0) {
            const std::int64_t list = blockCheckTarget(block, size, listField);
            if (list < 0 || list + 4 > static_cast<std::int64_t>(size)) return false;
            const std::uint64_t listEnd = static_cast<std::uint64_t>(list) +
                                          kBlockCheckCommandBytes +
                                          kBlockCheckCommandBytes * blockCheckWord(block + list);
            if (listEnd > size) return false;
            readOnly.emplace_back(list, listEnd);
        }
        const std::int64_t tmpl =
            blockCheckTarget(block, size, at + CParticleGroup::RENDER_DESCRIPTION);
        if (tmpl < 0 || tmpl + 4 > static_cast<std::int64_t>(size)) return false;
        // The template is the particle size less the span the group leaves out of it.
        const std::uint64_t tmplBytes =
            std::max<std::uint64_t>(std::uint64_t{blockCheckWord(block + tmpl)} -
                                        blockCheckWord(block + at + CParticleGroup::TEMPLATE_SPAN),
                                    kParticleRecordTemplateSize);
        if (tmpl + tmplBytes > size) return false;
        const bool strip = kind == 4 || kind == 5 || kind == 6 || kind == 9;
        const auto seen = std::find_if(templates.begin(), templates.end(), [&](const auto& t) {
            return t.first == static_cast<std::uint64_t>(tmpl);
        });
        if (seen != templates.end()) return !strip && !seen->second;
        templates.emplace_back(tmpl, strip);
        parts.emplace_back(tmpl, tmpl + tmplBytes);
        return true;
    }

    // A spawner record that has passed its check: the record, its shapes and programs.
    bool addSpawner(std::uint64_t at) {
        written.emplace_back(at, at + S_PARTICLE_SPAWNER::RECORD_BYTES);
        for (const std::uint32_t field : kBlockCheckSpawnerShapes)
            if (!blockCheckSizedRecord(block, size, at + field, shapes)) return false;
        for (const std::uint32_t field : kBlockCheckSpawnerPrograms)
            if (!blockCheckSizedRecord(block, size, at + field, readOnly)) return false;
        return true;
    }

    // Entry i of a nested group's list (count at countField, table at tableField) as a block
    // offset, or -1.
    std::int64_t nestedEntry(std::uint64_t group, std::uint32_t tableField, std::uint32_t i) const {
        const std::int64_t table = blockCheckTarget(block, size, group + tableField);
        if (table < 0) return -1;
        return blockCheckTarget(block, size,
                                static_cast<std::uint64_t>(table) + 4 * std::uint64_t{i});
    }

    // The records a nested group (checked with its children) reaches: its children with their
    // own lists, its spawners and its emitters; its forces and the other records its children
    // reach were told by their checks.
    bool addNested(std::uint64_t at, std::uint32_t depth) {
        const std::uint32_t kind = blockCheckWord(block + at + CParticleGroup::KIND);
        if (!CParticleGroup::isNestedKind(kind)) return true;
        if (depth > kNestedGroupMaxDepth) return false;
        auto count = [&](std::uint32_t field) { return blockCheckWord(block + at + field); };
        for (std::uint32_t i = 0; i < count(CParticleGroup::NESTED_CHILD_COUNT); ++i) {
            const std::int64_t child = nestedEntry(at, CParticleGroup::NESTED_CHILD_TABLE, i);
            if (child < 0 || !addGroup(static_cast<std::uint64_t>(child)) ||
                !addNested(static_cast<std::uint64_t>(child), depth + 1))
                return false;
        }
        for (std::uint32_t i = 0; i < count(CParticleGroup::NESTED_SPAWNER_COUNT); ++i) {
            const std::int64_t spawner = nestedEntry(at, CParticleGroup::NESTED_SPAWNER_TABLE, i);
            if (spawner < 0 || !addSpawner(static_cast<std::uint64_t>(spawner))) return false;
        }
        for (std::uint32_t i = 0; i < count(CParticleGroup::NESTED_EMITTER_COUNT); ++i) {
            const std::int64_t emitter = nestedEntry(at, CParticleGroup::NESTED_EMITTER_TABLE, i);
            if (emitter < 0) return false;
            const auto e = static_cast<std::uint64_t>(emitter);
            if (std::find(nestedEmitters.begin(), nestedEmitters.end(), e) != nestedEmitters.end())
                return false;
            nestedEmitters.push_back(e);
        }
        return true;
    }
};

}  // namespace

bool checkParticleSystemBlock(const std::uint8_t* block, std::size_t available) {
    if (block == nullptr || available < kBlockCheckHeadBytes) return false;
    const std::uint32_t size = blockCheckWord(block);
    if (size < kBlockCheckHeadBytes || size > available) return false;
    // The runtime holds the block on a word boundary and its records' checks look at their
    // addresses: a block read elsewhere is checked as a copy placed where it will be.
    if (reinterpret_cast<std::uintptr_t>(block) % 4 != 0) {
        std::vector<std::uint32_t> placed((size + 3) / 4);
        std::memcpy(placed.data(), block, size);
        return checkParticleSystemBlock(reinterpret_cast<const std::uint8_t*>(placed.data()), size);
    }
    if (blockCheckWord(block + kBlockCheckPrerollSteps) > kBlockCheckPrerollLimit) return false;
    const std::uint8_t* end = block + size;

    S_BLOCK_CHECK_PARTS s{block, size};
    std::int64_t tables[4] = {};
    std::uint32_t counts[4] = {};
    for (std::uint32_t list = 0; list < 4; ++list) {
        counts[list] = blockCheckWord(block + kBlockCheckCounts + 4 * list);
        const std::uint64_t count = counts[list];
        const std::int64_t table = blockCheckTarget(block, size, kBlockCheckTables + 4 * list);
        if (table < 0 || static_cast<std::uint64_t>(table) + 4 * count > size) return false;
        if (count != 0) s.parts.emplace_back(table, table + 4 * count);
        tables[list] = table;
    }
    auto recordAt = [&](std::uint32_t list, std::uint32_t i) {
        return blockCheckTarget(block, size, tables[list] + 4 * std::uint64_t{i});
    };

    CBlockCheckSpans reached(block);
    std::vector<const std::uint8_t*> groups;
    for (std::uint32_t i = 0; i < counts[kBlockCheckGroupList]; ++i) {
        const std::int64_t at = recordAt(kBlockCheckGroupList, i);
        if (at < 0 || at % 4 != 0 || at + 8 > static_cast<std::int64_t>(size)) return false;
        if (!checkParticleGroup(block + at, block, end, &reached)) return false;
        groups.push_back(block + at);
        if (!s.addGroup(static_cast<std::uint64_t>(at)) ||
            !s.addNested(static_cast<std::uint64_t>(at), 0))
            return false;
    }

    std::vector<const std::uint8_t*> spawners;
    for (std::uint32_t i = 0; i < counts[kBlockCheckSpawnerList]; ++i) {
        const std::int64_t at = recordAt(kBlockCheckSpawnerList, i);
        if (at < 0 || at % 4 != 0 ||
            at + std::int64_t{S_PARTICLE_SPAWNER::RECORD_BYTES} > static_cast<std::int64_t>(size))
            return false;
        if (!checkParticleSpawner(block + at, block, end, groups.data(),
                                  static_cast<std::uint32_t>(groups.size())))
            return false;
        spawners.push_back(block + at);
        if (!s.addSpawner(static_cast<std::uint64_t>(at))) return false;
    }

    for (std::uint32_t i = 0; i < counts[kBlockCheckEmitterList]; ++i) {
        const std::int64_t at = recordAt(kBlockCheckEmitterList, i);
        if (at < 0 || at >= static_cast<std::int64_t>(size)) return false;
        if (!checkParticleEmitter(block + at, block, end, spawners.data(),
                                  static_cast<std::uint32_t>(spawners.size()), &reached))
            return false;
        const auto record = static_cast<std::uint64_t>(at);
        s.written.emplace_back(record, record + blockCheckWord(block + at));
        if (!blockCheckSizedRecord(block, size, record + offsetof(S_PARTICLE_EMITTER, shape),
                                   s.shapes) ||
            !blockCheckSizedRecord(block, size,
                                   record + offsetof(S_PARTICLE_EMITTER, pristineShape), s.shapes))
            return false;
        const std::uint64_t links =
            blockCheckWord(block + record + offsetof(S_PARTICLE_EMITTER, linkCount));
        if (links != 0) {
            const std::int64_t table =
                blockCheckTarget(block, size, record + offsetof(S_PARTICLE_EMITTER, linkTable));
            if (table < 0) return false;
            s.readOnly.emplace_back(table, table + 4 * links);
        }
    }

    for (std::uint32_t i = 0; i < counts[kBlockCheckForceList]; ++i) {
        const std::int64_t at = recordAt(kBlockCheckForceList, i);
        if (at < 0 || at % 4 != 0 || at >= static_cast<std::int64_t>(size)) return false;
        if (!checkParticleForce(block + at, block, end, &reached)) return false;
    }

    // A record reached from several places counts once, a shape an operator drives included.
    for (const BlockCheckSpan& span : reached.m_written) blockCheckAddOnce(s.shapes, span);
    s.readOnly.insert(s.readOnly.end(), reached.m_readOnly.begin(), reached.m_readOnly.end());
    s.written.insert(s.written.end(), s.shapes.begin(), s.shapes.end());
    std::sort(s.written.begin(), s.written.end());
    s.parts.insert(s.parts.end(), s.written.begin(), s.written.end());
    std::sort(s.parts.begin(), s.parts.end());
    for (std::size_t k = 1; k < s.parts.size(); ++k)
        if (s.parts[k].first < s.parts[k - 1].second) return false;
    for (const BlockCheckSpan& span : s.readOnly)
        if (span.second > span.first && blockCheckOverlaps(s.written, span)) return false;
    return true;
}

}  // namespace mgfx
