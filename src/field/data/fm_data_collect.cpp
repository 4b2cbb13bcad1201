// The gathering table's lookups and its placing and rolling rules.
#include "field/data/fm_data_collect.h"

#include <algorithm>

#include "app/framework/battle_request.h"
#include "app/memory/random.h"
#include "data/items/item_queries.h"
#include "event/services/event_area_services.h"
#include "field/chara/collect_level.h"
#include "field/data/fm_data_collect_services.h"
#include "field/data/fm_data_infomation.h"
#include "field/data/random_in_fifth.h"
#include "field/world/field_event_services.h"
#include "field/gimmick/gimmick_core.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "save/state/user_data_item.h"
#include "save/state/user_data_knowledge.h"
#include "save/state/user_data_rumor.h"

namespace fm_data_collect {

// The explore equipment that raises the number of gathered items, and its effect parameter.
constexpr std::int32_t kGatherCountItem = 365;
constexpr std::int32_t kGatherCountParameter = 224;
// Knowledge above this level keeps an entry's stored weight.
constexpr std::int32_t kWellKnownLevel = 2;

bool windowOpen(std::int32_t start, std::int32_t end) {
    return isEventWindowOpen(start, end, false);
}

bool entryOpen(const GatherItemEntry& entry) {
    return windowOpen(entry.startEvent, entry.endEvent);
}

bool pointOpen(const GatherPoint& point) { return windowOpen(point.startEvent, point.endEvent); }

// Looks at the groups of all periods, so it tells whether the point can give the group at some
// time of day, not whether it does now.
bool inGroups(const GatherPoint& point, std::int32_t group) {
    return std::find(std::begin(point.groups), std::end(point.groups), group) !=
           std::end(point.groups);
}

// The point's group for the period; -1 for a period outside 0..3.
std::int32_t groupOfPeriod(const GatherPoint& point, std::int32_t period) {
    return period >= 0 && period < kGatherPeriods ? point.groups[period] : -1;
}

// The bit of a weather kind; none for a kind outside 0..31 (no sky preset).
std::uint32_t weatherBit(std::int32_t weather) {
    // The range is checked before the shift because shifting by a negative count or by 32 and more
    // is undefined.
    return weather >= 0 && weather < 32 ? 1u << weather : 0u;
}

// An empty bit is in no mask. Without a known weather, a point that demands certain weather is
// therefore refused, and one that excludes some weather is not held back by it.
bool maskHolds(std::int32_t mask, std::uint32_t bit) {
    return (static_cast<std::uint32_t>(mask) & bit) != 0;
}

// The candidates of a group: its open entries in table order, with their weights (the stored
// weight for a well-known item, else raised by one draw of 30..100 per call).
struct Candidates {
    // Points into the gathering table, so the candidates must not outlive it or a reload.
    std::vector<const GatherItemEntry*> entries;
    // Runs parallel to entries: weights[i] belongs to entries[i].
    std::vector<std::int32_t> weights;
    // Stays at 1 or more, because pick divides by it.
    std::int32_t total = 1;
};

Candidates candidatesOf(const std::array<GatherItemEntry, kGatherEntryCount>& table,
                        std::int32_t group) {
    Candidates c;
    for (const GatherItemEntry& entry : table) {
        if (entry.group == group && entryOpen(entry)) c.entries.push_back(&entry);
    }
    // Returns before the draw, so an empty group uses up no random number.
    if (c.entries.empty()) return c;
    const std::int32_t raise = vantor::randomIntRange(30, 100);
    std::int32_t total = 0;
    for (const GatherItemEntry* entry : c.entries) {
        std::int32_t weight = entry->weight;
        // The shared raise evens out rare and common items. Stored weights 10 and 50 have shares
        // of 16 and 83 percent; with a raise of 40 on both they become 50 and 90 of 140, or 35 and
        // 64 percent.
        if (getItemKnowledge(entry->item) <= kWellKnownLevel) weight += raise;
        c.weights.push_back(weight);
        total += weight;
    }
    c.total = total <= 0 ? 1 : total;
    return c;
}

// The entry a roll of 0..100 takes: the first whose running share (of entries with a stored
// weight above 0) reaches the roll; else the first but the last with a weight above 0; else the
// last.
const GatherItemEntry& pick(const Candidates& c, float roll) {
    // Needs at least one candidate, since the last return reads the back of the list; both callers
    // leave early on an empty one.
    std::int32_t accumulated = 0;
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
        // The raised weight of a skipped entry is still in the total, which leaves a gap at the
        // top. With stored weights 0 and 60 and a raise of 40, the total is 140 and the second
        // entry reaches 71; a roll of 80 passes it and the loop below gives the first entry.
        if (c.entries[i]->weight <= 0) continue;
        // The division rounds down, so shares may not add up to 100: three equal weights give 33
        // each, and a roll of 99.5 falls through to the loop below.
        accumulated += c.weights[i] * 100 / c.total;
        if (static_cast<float>(accumulated) >= roll) return *c.entries[i];
    }
    for (std::size_t i = 0; i + 1 < c.entries.size(); ++i) {
        if (c.weights[i] > 0) return *c.entries[i];
    }
    return *c.entries.back();
}

// The item of an entry: quality (plus the bonus when above 0), effects, traits, size and uses.
vantor::ItemInstance buildItem(const GatherItemEntry& entry, std::int32_t qualityBonus) {
    vantor::ItemInstance item;
    item.setItem(entry.item);
    std::int32_t quality = randomInFifth(entry.qualityMin, entry.qualityMax, getCollectLevel());
    if (qualityBonus > 0) quality += qualityBonus;
    // The bonus is added before the clamp, so 990 with a bonus of 20 ends at 999.
    item.quality = std::clamp(static_cast<float>(quality), 0.0f, 999.0f);
    for (std::int32_t effect : entry.effects) {
        if (effect != -1) item.addEffect(effect);
    }
    // Comes after setItem because the trait candidates are picked by the item's id.
    FMDataCollect::rollTraits(item, entry, entry.traitLevelMin, entry.traitLevelMax);
    item.size = static_cast<std::int16_t>(vantor::randomIntRange(entry.sizeMin, entry.sizeMax));
    item.updateShape();
    if (entry.uses > 0) {
        item.baseUses = static_cast<std::int16_t>(entry.uses);
        item.uses = static_cast<std::int16_t>(entry.uses);
    }
    item.recalcUses();
    return item;
}

// The weather kind of the field's current sky preset; -1 without one.
std::int32_t currentWeather() { return skyIndexToWeather(fieldEventServices().skyPreset()); }

// The map's limit of placed points; -1 for a map without an information record.
std::int32_t placementLimit(std::int32_t map) {
    const FMDataInfomation* info = FMDataInfomation::instance();
    const FMMapInfoRow* row = info != nullptr ? info->getMapInfo(map) : nullptr;
    if (row == nullptr) return -1;
    const std::int32_t bonus = fmDataCollectServices().sumActiveArrangement(map);
    // The cut to 8 bits keeps the limit within 0..255, apart from the -1 that stands for no
    // record.
    return static_cast<std::uint8_t>(row->gatherCount + bonus);
}

}  // namespace fm_data_collect

// The members are copies of the constant rows, so loading again undoes changes made through the
// test accessors.
void FMDataCollect::load() {
    std::copy(std::begin(kGatherPointRows), std::end(kGatherPointRows), m_points.begin());
    std::copy(std::begin(kGatherEntryRows), std::end(kGatherEntryRows), m_entries.begin());
}

const GatherPoint* FMDataCollect::getPoint(std::int32_t point) const {
    return point >= 0 && point < kGatherPointCount ? &m_points[point] : nullptr;
}

// On either side -1 means no condition. A point with rumor 12 and rumorNot 15 is allowed once 12
// is done and until 15 is done.
bool FMDataCollect::rumorsAllow(const GatherPoint& point) {
    const bool required = point.rumor == -1 || isRumorDone(point.rumor);
    const bool removed = point.rumorNot != -1 && isRumorDone(point.rumorNot);
    return required && !removed;
}

// A chance of 100 is not enough: without a rumor the point still goes through the chance rolls and
// competes for the places left.
bool FMDataCollect::isGuaranteedPoint(const GatherPoint& point) {
    return point.chance >= 100 && point.rumor != -1;
}

// Appends in index order without clearing out. Weather, time of day and the placement limit play
// no part, so this lists what the map can offer rather than what is placed.
void FMDataCollect::collectGatherPoints(std::int32_t map, std::vector<std::int32_t>& out) const {
    for (std::int32_t i = 0; i < kGatherPointCount; ++i) {
        const GatherPoint& point = m_points[i];
        if (point.map == map && point.chance > 0 && fm_data_collect::pointOpen(point) &&
            rumorsAllow(point))
            out.push_back(i);
    }
}

void FMDataCollect::collectListedPoints(std::int32_t map, std::vector<std::int32_t>& out) const {
    collectGatherPoints(map, out);
}

// Checks the entry's event window but not the point's own window, chance or rumors.
bool FMDataCollect::isItemAtPoint(std::int32_t point, std::int32_t item) const {
    const GatherPoint* record = getPoint(point);
    if (record == nullptr) return false;
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const GatherItemEntry& entry) {
        return entry.item == item && fm_data_collect::entryOpen(entry) &&
               fm_data_collect::inGroups(*record, entry.group);
    });
}

bool FMDataCollect::rollAtPoint(std::int32_t point, std::vector<vantor::ItemInstance>& out,
                                std::int32_t count, bool useExplore) const {
    const GatherPoint* record = getPoint(point);
    if (record == nullptr) return false;
    return rollGatherItems(fm_data_collect::groupOfPeriod(*record, getTimeZone()), out, count,
                           useExplore, false);
}

// Appends to out and returns false when the group has no open entry or the final count is not
// above 0. The candidates are drawn up once, so all rolls of a call share the same weights.
bool FMDataCollect::rollGatherItems(std::int32_t group, std::vector<vantor::ItemInstance>& out,
                                    std::int32_t count, bool useExplore, bool takeAll) const {
    const fm_data_collect::Candidates c = fm_data_collect::candidatesOf(m_entries, group);
    if (c.entries.empty()) return false;
    if (useExplore) {
        std::vector<vantor::ItemInstance*> units;
        collectExploreEquipment(units);
        for (const vantor::ItemInstance* unit : units) {
            // Several such units add up on top of the requested count.
            if (unit != nullptr && unit->itemId == fm_data_collect::kGatherCountItem)
                count += unit->sumEffectParam(fm_data_collect::kGatherCountParameter, 0);
        }
    }
    // Sets the number of rolls in place of the count and its equipment bonus. Each item is still
    // picked by weight, so an entry can come up more than once.
    if (takeAll) count = static_cast<std::int32_t>(c.entries.size());
    bool appended = false;
    for (std::int32_t n = 0; n < count; ++n) {
        const GatherItemEntry& entry =
            fm_data_collect::pick(c, vantor::randomFloatRange(0.0f, 100.0f));
        out.push_back(fm_data_collect::buildItem(entry, useExplore ? exploreEquipmentBonus(3) : 0));
        appended = true;
    }
    return appended;
}

void FMDataCollect::rollTraits(vantor::ItemInstance& item, const GatherItemEntry& entry,
                               std::int32_t levelMin, std::int32_t levelMax) {
    // The equipment bonus is added after the roll, so the number can exceed traitCountMax. It
    // applies to treasure and map items too, unlike the quality bonus.
    const std::int32_t n =
        randomInFifth(entry.traitCountMin, entry.traitCountMax, getCollectLevel()) +
        exploreEquipmentBonus(2);
    std::vector<std::int32_t> pool;
    if (entry.fixedTrait == -1) {
        vantor::pickTraitCandidates(pool, item.itemId, levelMin, levelMax, n & 0xff, true);
    } else {
        // A fixed trait is the whole pool, so the item gets at most this one, and none when n is
        // 0.
        pool.push_back(entry.fixedTrait);
    }
    for (std::int32_t i = 0; i < n && !pool.empty(); ++i) {
        const std::int32_t k =
            vantor::randomIntRange(0, static_cast<std::int32_t>(pool.size()) - 1);
        item.addTrait(pool[static_cast<std::size_t>(k)]);
        // Taking the drawn trait out stops it from being drawn again; with n at 3 and two
        // candidates the item gets two traits.
        pool.erase(pool.begin() + k);
    }
}

void FMDataCollect::selectActivePoints(std::int32_t map, std::vector<std::int32_t>& out,
                                       std::int32_t skipState, bool singleShot) const {
    const std::int32_t limit = fm_data_collect::placementLimit(map);
    // Must come before the cast below, which would turn -1 into a huge count. A map without a
    // record leaves out as it was.
    if (limit < 0) return;
    const std::size_t wanted = static_cast<std::size_t>(limit);
    FMGimmickCore* core = FMGimmickCore::instance();
    const std::uint32_t bit = fm_data_collect::weatherBit(fm_data_collect::currentWeather());
    const std::int32_t period = getTimeZone();

    struct Candidate {
        const GatherPoint* point;
        std::int32_t index;
    };
    std::vector<Candidate> candidates;
    for (std::int32_t i = 0; i < kGatherPointCount; ++i) {
        const GatherPoint& point = m_points[i];
        if (point.map != map) continue;
        const std::int32_t state = core != nullptr ? core->getGatherPointState(map, i) : -1;
        // A mask of 0 means that the point sets no weather condition.
        if (point.weatherOnly != 0 && !fm_data_collect::maskHolds(point.weatherOnly, bit)) continue;
        if (point.weatherNot != 0 && fm_data_collect::maskHolds(point.weatherNot, bit)) continue;
        const std::int32_t group = fm_data_collect::groupOfPeriod(point, period);
        if (group < 0 || group >= kGatherGroupLimit) continue;
        if (!rumorsAllow(point) || !fm_data_collect::pointOpen(point) || point.chance <= 0)
            continue;
        if (singleShot && point.noRespawn != 0) continue;
        if (core != nullptr && state == skipState) continue;
        // Guaranteed points take their places without a roll and leave less room for the rest: two
        // of them under a limit of 5 leave three.
        if (isGuaranteedPoint(point)) {
            out.push_back(i);
            if (out.size() >= wanted) break;
        } else {
            candidates.push_back({&point, i});
        }
    }
    // The stable sort keeps the index order among points of equal chance.
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const Candidate& a, const Candidate& b) { return a.point->chance > b.point->chance; });
    // Every candidate has a chance above 0, so the cycle ends.
    std::size_t at = 0;
    // Goes round the candidates until the places are filled. With chances 80, 50 and 20, a miss on
    // 80 moves on to 50; a hit there removes it and 20 is next, and after a miss on 20 the round
    // starts again at 80.
    while (out.size() < wanted && !candidates.empty()) {
        if (at >= candidates.size()) at = 0;
        const Candidate current = candidates[at];
        if (!vantor::chancePercent(current.point->chance)) {
            ++at;
            continue;
        }
        out.push_back(current.index);
        if (core != nullptr) core->setGatherPointState(map, current.index, 1);
        // Erasing moves the next candidate into this position, so the index is not advanced.
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(at));
        // Ends after one rolled point; guaranteed points added above do not count towards it.
        if (singleShot) break;
    }
}

// True when some point of the map has a mask that holds one weather but not the other. With a
// weatherOnly of 4, going from kind 2 to kind 3 matters, from 0 to 1 it does not. Event windows
// and rumors are not looked at.
bool FMDataCollect::weatherChangeMatters(std::int32_t map, std::int32_t oldWeather,
                                         std::int32_t newWeather) const {
    const std::uint32_t before = fm_data_collect::weatherBit(oldWeather);
    const std::uint32_t after = fm_data_collect::weatherBit(newWeather);
    const auto tellsApart = [&](std::int32_t mask) {
        return fm_data_collect::maskHolds(mask, before) != fm_data_collect::maskHolds(mask, after);
    };
    return std::any_of(m_points.begin(), m_points.end(), [&](const GatherPoint& point) {
        return point.map == map && (tellsApart(point.weatherOnly) || tellsApart(point.weatherNot));
    });
}

bool FMDataCollect::buildTreasure(std::int32_t group, std::vector<TreasureItem>& outItems,
                                  std::vector<std::int32_t>& outValues, std::int32_t count) const {
    // Both lists are emptied even when the group turns out to have no candidates, whereas
    // rollGatherItems appends.
    outItems.clear();
    outValues.clear();
    const fm_data_collect::Candidates c = fm_data_collect::candidatesOf(m_entries, group);
    if (c.entries.empty()) return false;
    bool built = false;
    for (std::int32_t n = 0; n < count; ++n) {
        const GatherItemEntry& entry =
            fm_data_collect::pick(c, static_cast<float>(vantor::randomIntRange(0, 100)));
        // An entry without an item carries a plain value, so the two lists together hold one
        // result per roll.
        if (entry.item == -1) {
            outValues.push_back(entry.value);
        } else {
            TreasureItem treasure;
            treasure.item = fm_data_collect::buildItem(entry, 0);
            outItems.push_back(treasure);
        }
        built = true;
    }
    return built;
}

bool FMDataCollect::rollMapItem(std::int32_t map, vantor::ItemInstance& item) const {
    // Cleared first, so the caller holds an empty item when the result is false.
    item.clear();
    std::vector<const GatherPoint*> points;
    for (const GatherPoint& point : m_points) {
        // The chance is not tested, so a point with chance 0, which collectGatherPoints leaves
        // out, still adds its groups here.
        if (point.map == map && fm_data_collect::pointOpen(point) && rumorsAllow(point))
            points.push_back(&point);
    }
    std::vector<const GatherItemEntry*> pool;
    for (const GatherItemEntry& entry : m_entries) {
        if (!fm_data_collect::entryOpen(entry)) continue;
        // An entry joins the pool once however many points share its group, so extra points do not
        // make it likelier.
        if (std::any_of(points.begin(), points.end(), [&](const GatherPoint* point) {
                return fm_data_collect::inGroups(*point, entry.group);
            }))
            pool.push_back(&entry);
    }
    if (pool.empty()) return false;
    // Each pooled entry is equally likely; the weights are not used.
    const std::int32_t k = vantor::randomIntRange(0, static_cast<std::int32_t>(pool.size()) - 1);
    item = fm_data_collect::buildItem(*pool[static_cast<std::size_t>(k)], 0);
    return true;
}

void FMDataCollect::collectMapItems(std::set<std::int32_t>& out, std::int32_t map) const {
    std::vector<std::int32_t> points;
    collectListedPoints(map, points);
    for (const GatherItemEntry& entry : m_entries) {
        if (!fm_data_collect::entryOpen(entry)) continue;
        for (std::int32_t index : points) {
            // One matching point is enough, and the set merges entries that name the same item.
            if (fm_data_collect::inGroups(m_points[index], entry.group)) {
                out.insert(entry.item);
                break;
            }
        }
    }
}

// Gives write access to the loaded copy; a change lasts until the next load.
GatherPoint* FMDataCollect::pointForTest(std::int32_t point) {
    return point >= 0 && point < kGatherPointCount ? &m_points[point] : nullptr;
}

GatherItemEntry* FMDataCollect::entryForTest(std::int32_t entry) {
    return entry >= 0 && entry < kGatherEntryCount ? &m_entries[entry] : nullptr;
}
