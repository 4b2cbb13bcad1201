// The field's enemy table: load and lookups.
#include "field/data/fm_data_enemy.h"

#include <bit>
#include <cstddef>
#include <iterator>

#include "save/state/event_state.h"

namespace fm_data_enemy {

// Holds the enemy placement and behaviour rows and answers lookups on them. load() fills both
// tables, the find functions return the first row in index order that passes the matching test,
// and the setters replace single rows until load() runs again. Placement matching also reads the
// event state, so equal arguments can give another row as events progress. The collect functions
// gather values for a whole map without that event check.
constexpr std::int32_t kFirstListedMap = 0;
constexpr std::int32_t kLastListedMap = 335;

// The unsigned cast lets one comparison reject negatives too: -1 becomes 4294967295, which is
// above any count used here.
bool inRange(std::int32_t index, std::int32_t count) {
    return static_cast<std::uint32_t>(index) < static_cast<std::uint32_t>(count);
}

}  // namespace fm_data_enemy

void FMDataEnemy::load() {
    placements_ = kEnemyPlacementRows;
    // The last row is reset to a default placement. This must follow the assignment above, which
    // would otherwise overwrite it.
    placements_[kEnemyPlacementCount - 1] = EnemyPlacement{};
    behaviours_ = kEnemyBehaviourRows;
}

const EnemyPlacement* FMDataEnemy::getPlacement(std::int32_t index) const {
    return fm_data_enemy::inRange(index, kEnemyPlacementCount)
               ? &placements_[static_cast<std::size_t>(index)]
               : nullptr;
}

const EnemyBehaviour* FMDataEnemy::getBehaviour(std::int32_t index) const {
    return fm_data_enemy::inRange(index, kEnemyBehaviourCount)
               ? &behaviours_[static_cast<std::size_t>(index)]
               : nullptr;
}

// A map or behaviourKey of -1 matches any value. The period has no such wildcard and must be in
// range even when behaviourKey is -1, or no row matches.
bool FMDataEnemy::placementMatches(std::int32_t row, std::int32_t map, std::int32_t period,
                                   std::int32_t behaviourKey) const {
    const EnemyPlacement* p = getPlacement(row);
    if (p == nullptr || !fm_data_enemy::inRange(period, kEnemyPeriods)) return false;
    if (behaviourKey != -1 && p->behaviour[period] != behaviourKey) return false;
    if (map != -1 && p->map != map) return false;
    if (!isEventWindowOpen(p->startEvent, p->endEvent, false)) return false;
    // A vanishEvent of -1 means no event removes the placement; otherwise it stops matching once
    // that event has been executed.
    return p->vanishEvent == -1 || !isEventExecuted(p->vanishEvent);
}

const EnemyPlacement* FMDataEnemy::findPlacement(std::int32_t map, std::int32_t period,
                                                 std::int32_t behaviourKey) const {
    for (std::int32_t row = 0; row < kEnemyPlacementCount; ++row) {
        if (placementMatches(row, map, period, behaviourKey)) return getPlacement(row);
    }
    return nullptr;
}

// Only chara has a wildcard, -1. The id is always compared, so an id of -1 finds only rows that
// store -1.
bool FMDataEnemy::behaviourMatches(std::int32_t row, std::int32_t id, std::int32_t chara) const {
    const EnemyBehaviour* b = getBehaviour(row);
    return b != nullptr && b->id == id && (chara == -1 || b->chara == chara);
}

const EnemyBehaviour* FMDataEnemy::findBehaviour(std::int32_t id, std::int32_t chara) const {
    for (std::int32_t row = 0; row < kEnemyBehaviourCount; ++row) {
        if (behaviourMatches(row, id, chara)) return getBehaviour(row);
    }
    return nullptr;
}

// Appends the id stored in each row, not its index, and leaves what out already holds in place.
void FMDataEnemy::collectMapPlacements(std::int32_t map, std::vector<std::int32_t>& out) const {
    for (const EnemyPlacement& p : placements_) {
        if (p.map == map) out.push_back(p.id);
    }
}

void FMDataEnemy::collectMapEncounterGroups(std::int32_t map, std::int32_t period,
                                            std::vector<std::int32_t>& out) const {
    // Both limits are inclusive: map 335 is searched, while -1 and 336 leave out unchanged.
    if (map < fm_data_enemy::kFirstListedMap || map > fm_data_enemy::kLastListedMap) return;
    if (!fm_data_enemy::inRange(period, kEnemyPeriods)) return;
    std::vector<std::int32_t> ids;
    collectMapPlacements(map, ids);
    for (const std::int32_t id : ids) {
        // The collected id serves as a row index here, so the result relies on each row's id being
        // equal to its index. Ids outside the table are dropped.
        const EnemyPlacement* p = getPlacement(id);
        // A row with either rumor set is left out. Groups are not made unique, so two rows sharing
        // a group add it twice.
        if (p != nullptr && p->rumorA == -1 && p->rumorB == -1) {
            out.push_back(p->encounterGroup[period]);
        }
    }
}

// An index out of range is ignored without notice. The row is stored as given, and its id is not
// compared with index.
void FMDataEnemy::setPlacement(std::int32_t index, const EnemyPlacement& row) {
    if (fm_data_enemy::inRange(index, kEnemyPlacementCount)) {
        placements_[static_cast<std::size_t>(index)] = row;
    }
}

void FMDataEnemy::setBehaviour(std::int32_t index, const EnemyBehaviour& row) {
    if (fm_data_enemy::inRange(index, kEnemyBehaviourCount)) {
        behaviours_[static_cast<std::size_t>(index)] = row;
    }
}

// Flattens the row into 23 words whose order is the layout. Floats keep their bit pattern instead
// of being converted, so 1.0f becomes 1065353216, not 1.
vantor::EnemyPlacement toPartyPlacement(const EnemyPlacement& row) {
    const std::int32_t words[] = {row.id,
                                  row.behaviour[0],
                                  row.behaviour[1],
                                  row.behaviour[2],
                                  row.behaviour[3],
                                  row.encounterGroup[0],
                                  row.encounterGroup[1],
                                  row.encounterGroup[2],
                                  row.encounterGroup[3],
                                  row.weatherOnly,
                                  row.weatherNot,
                                  row.noRespawn,
                                  row.startEvent,
                                  row.endEvent,
                                  row.vanishEvent,
                                  row.rumorA,
                                  row.rumorB,
                                  row.rumorNot,
                                  row.map,
                                  std::bit_cast<std::int32_t>(row.position[0]),
                                  std::bit_cast<std::int32_t>(row.position[1]),
                                  std::bit_cast<std::int32_t>(row.position[2]),
                                  std::bit_cast<std::int32_t>(row.yaw)};
    vantor::EnemyPlacement view;
    // Stops the build if the word counts differ; two swapped entries would still pass.
    static_assert(std::size(words) == std::size(view.words));
    for (std::size_t i = 0; i < std::size(words); ++i) view.words[i] = words[i];
    return view;
}
