// The particle-system block check: header, tables, group records and what they may not share.
#include "gfx/effect/particle/particle_block_check.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_pool.h"

namespace mgfx {
namespace {

constexpr std::uint32_t kBlockCheckHeadBytes = 72;
constexpr std::uint32_t kBlockCheckCounts = 8;
constexpr std::uint32_t kBlockCheckTables = 24;
constexpr std::uint32_t kBlockCheckGroupList = 2;
constexpr std::uint32_t kBlockCheckPrerollSteps = 64;
// A pre-roll runs its steps in one call: a minute of steps at 60 a second at most.
constexpr std::uint32_t kBlockCheckPrerollLimit = 3600;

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

// Bytes of a group record that the runtime reads and writes, by kind.
std::uint32_t blockCheckGroupBytes(std::uint32_t kind) {
    return kind == 10 || kind == 11 ? CParticleGroup::PLAIN_MODIFIER_TABLE + 4
                                    : CParticleGroup::SPRITE_RECORD_BYTES;
}

}  // namespace

bool checkParticleSystemBlock(const std::uint8_t* block, std::size_t available) {
    if (block == nullptr || available < kBlockCheckHeadBytes) return false;
    const std::uint32_t size = blockCheckWord(block);
    if (size < kBlockCheckHeadBytes || size > available) return false;
    if (blockCheckWord(block + kBlockCheckPrerollSteps) > kBlockCheckPrerollLimit) return false;
    const std::uint8_t* end = block + size;

    // [begin, end) spans that must not overlap: the header, the tables, each group's fixed
    // fields and each particle template (a template shared by groups counts once).
    std::vector<std::pair<std::uint64_t, std::uint64_t>> parts{{0, kBlockCheckHeadBytes}};
    std::vector<std::uint64_t> templates;
    std::int64_t groupTable = 0;
    for (std::uint32_t list = 0; list < 4; ++list) {
        const std::uint64_t count = blockCheckWord(block + kBlockCheckCounts + 4 * list);
        if (list != kBlockCheckGroupList && count != 0) return false;
        const std::int64_t table = blockCheckTarget(block, size, kBlockCheckTables + 4 * list);
        if (table < 0 || static_cast<std::uint64_t>(table) + 4 * count > size) return false;
        if (count != 0) parts.emplace_back(table, table + 4 * count);
        if (list == kBlockCheckGroupList) groupTable = table;
    }
    const std::uint32_t groups =
        blockCheckWord(block + kBlockCheckCounts + 4 * kBlockCheckGroupList);
    for (std::uint32_t i = 0; i < groups; ++i) {
        const std::int64_t at = blockCheckTarget(block, size, groupTable + 4 * std::uint64_t{i});
        if (at < 0 || at % 4 != 0 || at + 8 > static_cast<std::int64_t>(size)) return false;
        if (!checkParticleGroup(block + at, block, end)) return false;
        const std::uint32_t kind = blockCheckWord(block + at + CParticleGroup::KIND);
        const std::uint64_t groupEnd = at + std::uint64_t{blockCheckGroupBytes(kind)};
        if (groupEnd > size) return false;
        parts.emplace_back(at, groupEnd);
        const std::int64_t tmpl = blockCheckTarget(
            block, size, static_cast<std::uint64_t>(at) + CParticleGroup::RENDER_DESCRIPTION);
        if (tmpl < 0 || tmpl + 4 > static_cast<std::int64_t>(size)) return false;
        // The template is the particle size less the span the group leaves out of it.
        const std::uint64_t tmplBytes =
            std::max<std::uint64_t>(std::uint64_t{blockCheckWord(block + tmpl)} -
                                        blockCheckWord(block + at + CParticleGroup::TEMPLATE_SPAN),
                                    kParticleRecordTemplateSize);
        if (tmpl + tmplBytes > size) return false;
        if (std::find(templates.begin(), templates.end(), tmpl) != templates.end()) continue;
        templates.push_back(tmpl);
        parts.emplace_back(tmpl, tmpl + tmplBytes);
    }
    std::sort(parts.begin(), parts.end());
    for (std::size_t k = 1; k < parts.size(); ++k)
        if (parts[k].first < parts[k - 1].second) return false;
    return true;
}

}  // namespace mgfx
