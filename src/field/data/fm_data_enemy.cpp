// The field's enemy placements.
#include "field/data/fm_data_enemy.h"

#include <array>

namespace {

using EnemyPlacementTable = std::array<vantor::EnemyPlacement, vantor::kEnemyPlacements>;

vantor::EnemyPlacement enemyPlacementOf(std::int32_t map, std::int32_t g0, std::int32_t g1,
                                        std::int32_t event, std::int32_t condition) {
    vantor::EnemyPlacement record = emptyEnemyPlacement();
    record.words[kPlacementWordMap] = map;
    record.words[kPlacementWordGroup] = g0;
    record.words[kPlacementWordGroup + 1] = g1;
    record.words[kPlacementWordEvent] = event;
    record.words[kPlacementWordCondition] = condition;
    return record;
}

// Maps 0, 1, 2 and 5 over the event area's groups 0..3: on map 1 a free placement and one behind
// event 10; on map 2 one behind a further condition; group 3 sits in the last id.
void fillEnemyPlacementDefaults(EnemyPlacementTable& table) {
    table.fill(emptyEnemyPlacement());
    table[0] = enemyPlacementOf(1, 0, 1, -1, -1);
    table[1] = enemyPlacementOf(1, 2, -1, 10, -1);
    table[2] = enemyPlacementOf(2, 0, -1, -1, 3);
    table[3] = enemyPlacementOf(0, -1, 1, -1, -1);
    table[vantor::kEnemyPlacements - 1] = enemyPlacementOf(5, 3, -1, -1, -1);
}

EnemyPlacementTable& enemyPlacementTable() {
    static EnemyPlacementTable table = [] {
        EnemyPlacementTable t;
        fillEnemyPlacementDefaults(t);
        return t;
    }();
    return table;
}

bool enemyPlacementIdValid(std::int32_t id) { return id >= 0 && id < vantor::kEnemyPlacements; }

}  // namespace

vantor::EnemyPlacement emptyEnemyPlacement() {
    vantor::EnemyPlacement record;
    for (std::int32_t& word : record.words) word = -1;
    return record;
}

const vantor::EnemyPlacement* FMDataEnemy::getPlacement(std::int32_t id) {
    return enemyPlacementIdValid(id) ? &enemyPlacementTable()[static_cast<std::size_t>(id)]
                                     : nullptr;
}

void FMDataEnemy::setPlacement(std::int32_t id, const vantor::EnemyPlacement& record) {
    if (enemyPlacementIdValid(id)) enemyPlacementTable()[static_cast<std::size_t>(id)] = record;
}

void FMDataEnemy::resetPlacements() { fillEnemyPlacementDefaults(enemyPlacementTable()); }

void enemyPlacementsOfMap(std::int32_t m, std::vector<std::int32_t>& list) {
    const EnemyPlacementTable& table = enemyPlacementTable();
    for (std::int32_t id = 0; id < vantor::kEnemyPlacements; ++id) {
        if (table[static_cast<std::size_t>(id)].words[kPlacementWordMap] == m) list.push_back(id);
    }
}
