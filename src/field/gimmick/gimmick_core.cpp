// The gimmick core's life of a visit: its instance, building a map's gimmicks from the placement
// records and the stored states, placing them, the daily respawn, saving the states, clearing
// and rebuilding.
#include "field/gimmick/gimmick_core.h"

#include <cstddef>
#include <map>
#include <memory>

#include "app/memory/random.h"
#include "field/data/fm_data_collect.h"
#include "field/data/fm_data_infomation.h"
#include "field/data/footstep_table.h"
#include "field/gimmick/fm_gimmick.h"
#include "field/gimmick/gimmick_core_lists.h"
#include "field/hud/fm_advertise.h"
#include "save/state/event_state.h"
#include "save/state/field_state.h"
#include "save/state/game_clock.h"

namespace gimmick_core_detail {

// Keeps a list of gimmicks for each map and a second list, m_active, of those placed on this
// visit. createMapGimmicks fills a map's list from placement records and stored states, and
// activateMap picks from it what is placed now. The map lists own the gimmicks while m_active only
// points at them, so a gimmick has to leave m_active before it is deleted. States reach the stored
// records only through the save methods, so save before clearing a map whose changes should last.
FMGimmickCore* g_instance = nullptr;
// Owns only the core made by create(). g_instance may also point at a core built directly, which
// destroy() does not delete.
std::unique_ptr<FMGimmickCore> g_owned;

// A map's placement list ends with a record of kind -1; no list of ours comes near this.
constexpr std::size_t kMaxPlacements = 4096;
constexpr std::int32_t kActionWell = 26;
constexpr std::int32_t kActionWater = 36;
constexpr std::int32_t kActionBoxWithObject = 39;
constexpr std::int32_t kActionExitWithFlag = 41;
constexpr std::int32_t kActionWorldExitWithFlag = 42;
constexpr std::int32_t kActionNoticeWithFlag = 43;

// The id is the gimmick's place in the map's stored states, so it must lie in
// 0..kFieldGimmicksPerMap - 1; others are not stored.
bool keepsState(const FMGimmick& gimmick) {
    return gimmick.placement != nullptr && gimmick.placement->keepState != 0 && gimmick.id >= 0 &&
           gimmick.id < kFieldGimmicksPerMap;
}

void store(std::int32_t map, const FMGimmick& gimmick) {
    setFieldGimmick(map, gimmick.id, gimmick.isActive() ? 1 : 0, gimmick.visible, gimmick.state,
                    gimmick.day);
}

// Whether a gimmick that its stored state shows stays placeable on this visit.
bool passesPlacementRules(const FMGimmick& gimmick) {
    const std::int32_t* p = gimmick.getParameters();
    if (p == nullptr) return true;
    switch (gimmick.getActionType()) {
        case kActionBoxWithObject:
            // A day of 12 keeps the box hidden on day 11 and lets it show from day 12 on. -1 means
            // no waiting, and anything below -1 never passes.
            return gimmick.day >= -1 && getCalendarDay() >= gimmick.day;
        case kActionExitWithFlag:
        case kActionWorldExitWithFlag:
        case kActionNoticeWithFlag:
            // The first parameter is the flag's index, the second the value it must have.
            return getEventFlag(p[0]) == p[1];
        default:
            return true;
    }
}

// Tears the placed gimmicks down from the back, emptying the placed list.
void teardownPlaced(std::vector<FMGimmick*>& active, bool freePlacement) {
    while (!active.empty()) {
        FMGimmick* gimmick = active.back();
        // The pointer leaves the list before its teardown runs, so the list never holds a gimmick
        // already torn down.
        active.pop_back();
        if (gimmick != nullptr) gimmick->teardown(freePlacement);
    }
}

}  // namespace gimmick_core_detail

namespace d = gimmick_core_detail;
namespace lists = gimmick_core_lists;

FMGimmickCore* FMGimmickCore::instance() { return d::g_instance; }

void FMGimmickCore::create() {
    // The constructor sets g_instance itself, so a second call does nothing while a core is
    // registered.
    if (d::g_instance == nullptr) d::g_owned = std::make_unique<FMGimmickCore>();
}

void FMGimmickCore::destroy() { d::g_owned.reset(); }

FMGimmickCore::FMGimmickCore() : m_hint(std::make_unique<FMAdvertise>()) {
    m_active.reserve(128);
    if (d::g_instance == nullptr) d::g_instance = this;
}

FMGimmickCore::~FMGimmickCore() {
    // Deletes the gimmicks and takes them out of m_active, so releaseActive afterwards meets no
    // deleted pointer. The hint goes last because releaseActive still releases its layout.
    clearAll();
    releaseActive();
    m_hint.reset();
    // A core that was never registered must not unregister the one that is.
    if (d::g_instance == this) d::g_instance = nullptr;
}

void FMGimmickCore::resetHint() {
    if (m_hint != nullptr) m_hint->createLayout();
}

void FMGimmickCore::releaseActive() {
    d::teardownPlaced(m_active, true);
    if (m_hint != nullptr) m_hint->releaseLayout();
}

void FMGimmickCore::deactivateAll(bool freePlacement) {
    d::teardownPlaced(m_active, freePlacement);
}

// Appends to the map's list without emptying it, so the list should be empty beforehand; rebuild
// calls clearMap first for this reason. Otherwise the map's gimmicks would be there twice, the
// second set with higher ids.
void FMGimmickCore::createMapGimmicks(std::int32_t map) {
    addGatherMap(map);
    std::vector<FMGimmick*>& list = mapList(map);
    const FMDataInfomation* information = FMDataInfomation::instance();
    const FMMapInfoRow* row = information != nullptr ? information->getMapInfo(map) : nullptr;
    const FMGimmickPlacement* placements = row != nullptr ? row->gimmicks : nullptr;
    for (std::size_t i = 0; placements != nullptr && i < d::kMaxPlacements; ++i) {
        const FMGimmickPlacement& placement = placements[i];
        if (placement.kind == -1) break;
        // Ids count up from 0 in record order, and stored states are found by id. Inserting a
        // record in the middle of a map's list would therefore hand the later gimmicks their
        // neighbours' states.
        const std::int32_t id = nextId(map, 1);
        bool active = true;
        std::int32_t state = 0;
        bool visible = true;
        std::int32_t day = 0;
        if (placement.keepState != 0) {
            if (const FieldGimmickRecord* stored = getFieldGimmick(map, id)) {
                active = stored->values[0] != 0;
                state = stored->values[1];
                // A reviving gimmick shows again even if it was stored as hidden, but still takes
                // its active flag, state and day from the record.
                visible = stored->values[2] != 0 || placement.revive != 0;
                day = stored->values[3];
            }
        }
        FMGimmick* gimmick =
            vantor::newObject<FMGimmick>(id, state, FMGimmickRecord::fromPlacement(placement));
        if (gimmick == nullptr) continue;
        gimmick->active = active;
        gimmick->day = day;
        // The rules read the gimmick's day, so it must be set by now. They can only hide a
        // gimmick, never show one that was stored as hidden.
        if (visible) visible = d::passesPlacementRules(*gimmick);
        gimmick->visible = visible ? 1 : 0;
        list.push_back(gimmick);
    }

    // Gather points follow the placement records, so that the records' ids start at 0 on an empty
    // list however many points are active.
    if (const FMDataCollect* collect = FMDataCollect::instance()) {
        std::vector<std::int32_t> points;
        collect->selectActivePoints(map, points, 1, false);
        for (const std::int32_t point : points) {
            setGatherPointState(map, point, 0);
            if (collect->getPoint(point) != nullptr) createGatherGimmick(map, point, false);
        }
    }

    if (const FootstepTable* footsteps = FootstepTable::existing()) {
        const auto found = footsteps->areas().find(map);
        if (found != footsteps->areas().end() && !found->second.empty())
            createFootstepAreas(map, found->second);
    }
}

// Places the map's gimmicks of one kind, or of every kind for -1. It does not check whether a
// gimmick is already placed, so tear the kind down before calling again. False means the map has
// no list; a list from which nothing was placed still gives true.
bool FMGimmickCore::activateMap(std::int32_t map, std::int32_t kind) {
    const auto found = m_maps.find(map);
    if (found == m_maps.end()) return false;
    const std::int32_t leader = getPlayerCharaId();
    for (FMGimmick* gimmick : found->second) {
        if (gimmick == nullptr || gimmick->placement == nullptr || gimmick->visible == 0) continue;
        if (kind != -1 && gimmick->kind != kind) continue;
        const FMGimmickRecord& record = *gimmick->placement;
        if (!isEventWindowOpen(record.windowStart, record.windowEnd, false)) continue;
        if (record.character >= 0 && record.character != leader) continue;
        // Rolled last, only for gimmicks that passed the other tests, and anew at each activation.
        if (!vantor::chancePercent(record.chance)) continue;
        m_active.push_back(gimmick);
        gimmick->setup();
    }
    // A second pass, so each refresh runs when all setups are done. The index and the size read
    // afresh keep the loop valid if the list grows meanwhile.
    for (std::size_t i = 0; i < m_active.size(); ++i) {
        FMGimmick* gimmick = m_active[i];
        if (gimmick != nullptr && (kind == -1 || gimmick->kind == kind)) gimmick->refreshState();
    }
    return true;
}

void FMGimmickCore::dailyRespawn() {
    const std::int32_t today = getCalendarDay();
    for (auto& [map, list] : m_maps) {
        for (FMGimmick* gimmick : list) {
            // Day 5 is passed over on day 4 and handled from day 5 on. It is then set to -1, so
            // the respawn happens once.
            if (gimmick == nullptr || gimmick->day < 0 || gimmick->day > today) continue;
            const std::int32_t action = gimmick->getActionType();
            if (action == d::kActionBoxWithObject) {
                // Only the box starts over from state 0; wells and water come back with the state
                // they had.
                gimmick->state = 0;
            } else if (action != d::kActionWell && action != d::kActionWater) {
                continue;
            }
            gimmick->active = true;
            gimmick->setEnabled(true, false);
            gimmick->day = -1;
        }
    }
}

void FMGimmickCore::saveCurrentMapStates() {
    // The placed gimmicks are stored under the current map, so this must run while they still
    // belong to it.
    const std::int32_t map = lists::currentMap();
    for (const FMGimmick* gimmick : m_active)
        if (gimmick != nullptr && d::keepsState(*gimmick)) d::store(map, *gimmick);
}

// Goes through the full lists of all maps, so gimmicks that were not placed on this visit are
// stored too.
void FMGimmickCore::saveStates(std::int32_t kind) {
    for (const auto& [map, list] : m_maps) {
        for (const FMGimmick* gimmick : list) {
            if (gimmick == nullptr || (kind != -1 && gimmick->kind != kind)) continue;
            if (d::keepsState(*gimmick)) d::store(map, *gimmick);
        }
    }
}

// Empties the list but leaves the map's entry in m_maps. clearAll relies on this, as it calls here
// while looping over m_maps and erases the entries only afterwards.
void FMGimmickCore::clearMap(std::int32_t map) {
    const auto found = m_maps.find(map);
    if (found != m_maps.end()) {
        std::vector<FMGimmick*>& list = found->second;
        while (!list.empty()) {
            FMGimmick* gimmick = list.back();
            list.pop_back();
            // A placed gimmick leaves the placed list before it goes, so that nothing placed
            // points at a deleted gimmick.
            lists::takeOut(m_active, gimmick);
            vantor::deleteObject(gimmick);
        }
    }
    m_gatherStates.clear();
}

void FMGimmickCore::clearAll() {
    for (auto& entry : m_maps) clearMap(entry.first);
    m_maps.clear();
    m_gatherStates.clear();
}

// Without freePlacement the gimmicks are only taken off the field and stay in the map's list,
// ready to be placed again. With it they are also deleted from the current map's list, after
// m_active has let go of them.
void FMGimmickCore::removeKind(std::int32_t kind, bool freePlacement) {
    for (std::size_t i = 0; i < m_active.size();) {
        FMGimmick* gimmick = m_active[i];
        if (gimmick != nullptr && gimmick->kind == kind) {
            gimmick->teardown(freePlacement);
            m_active.erase(m_active.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    if (!freePlacement) return;
    const auto found = m_maps.find(lists::currentMap());
    if (found == m_maps.end()) return;
    std::vector<FMGimmick*>& list = found->second;
    for (std::size_t i = 0; i < list.size();) {
        FMGimmick* gimmick = list[i];
        if (gimmick != nullptr && gimmick->kind == kind) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            vantor::deleteObject(gimmick);
        } else {
            ++i;
        }
    }
}

void FMGimmickCore::rebuild(std::int32_t kind) {
    std::map<std::int32_t, std::int32_t> remembered;
    // Remembers live states by id, since they may be newer than the stored ones. Kind -1 ends a
    // placement list, so no placement gimmick matches it: a full rebuild takes their states from
    // the stored records, or 0.
    for (const FMGimmick* gimmick : m_active)
        if (gimmick != nullptr && gimmick->kind == kind) remembered[gimmick->id] = gimmick->state;
    const std::int32_t map = lists::currentMap();
    if (kind == -1) {
        d::teardownPlaced(m_active, false);
        clearMap(map);
        createMapGimmicks(map);
    } else {
        // The old gimmicks must stay in the map's list here, because rebuildKind reads their ids
        // and placement records.
        removeKind(kind, false);
        rebuildKind(map, kind);
    }
    if (const std::vector<FMGimmick*>* list = getMapList(map)) {
        for (FMGimmick* gimmick : *list) {
            if (gimmick == nullptr || gimmick->kind != kind) continue;
            const auto found = remembered.find(gimmick->id);
            // Overrides what rebuildKind loaded: stored 0 but live 2 gives 2. This has to come
            // before activateMap, so that setup and refreshState see the right state.
            if (found != remembered.end()) gimmick->state = found->second;
        }
    }
    // Event window, leader and chance are tested afresh, so a gimmick that was placed before may
    // be absent now.
    activateMap(map, kind);
}

void FMGimmickCore::rebuildKind(std::int32_t map, std::int32_t kind) {
    const auto found = m_maps.find(map);
    if (found == m_maps.end()) return;
    // Each new gimmick takes over the slot and id of the old one, so the list's order and the keys
    // of the stored states stay the same.
    for (FMGimmick*& slot : found->second) {
        FMGimmick* old = slot;
        if (old == nullptr || old->kind != kind || old->placement == nullptr) continue;
        std::int32_t state = 0;
        bool active = true;
        std::int32_t day = 0;
        if (old->placement->keepState != 0) {
            if (const FieldGimmickRecord* stored = getFieldGimmick(map, old->id)) {
                active = stored->values[0] != 0;
                state = stored->values[1];
                day = stored->values[3];
            }
        }
        FMGimmick* fresh = vantor::newObject<FMGimmick>(old->id, state, *old->placement);
        // If creation fails, the old gimmick keeps its slot and stays usable.
        if (fresh == nullptr) continue;
        fresh->active = active;
        fresh->day = day;
        fresh->temporary = old->temporary;
        if (kind == lists::kGatherKind) {
            fresh->pending = old->pending;
            fresh->lifetime = old->lifetime;
        }
        if (lists::isDropKind(kind)) {
            // A rebuilt drop keeps what the battle left in it.
            fresh->lifetime = old->lifetime;
            fresh->items = old->items;
        }
        lists::takeOut(m_active, old);
        slot = fresh;
        // Deleted last, because the new gimmick is built from the old one's record and takes over
        // its fields.
        vantor::deleteObject(old);
    }
}

// Continues from the last gimmick in the list: last id 7 and step 1 give 8. An empty or unknown
// map gives 0. The result is unique only while the last entry has the highest id.
std::int32_t FMGimmickCore::nextId(std::int32_t map, std::int32_t step) const {
    const auto found = m_maps.find(map);
    if (found == m_maps.end() || found->second.empty() || found->second.back() == nullptr) return 0;
    return found->second.back()->id + step;
}

// Creates an empty list for an unknown map, after which activateMap returns true for it. Lookups
// that must not add a map use find instead.
std::vector<FMGimmick*>& FMGimmickCore::mapList(std::int32_t map) { return m_maps[map]; }
