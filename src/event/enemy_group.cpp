// The event scripts' enemy group table.
#include "event/enemy_group.h"

#include <utility>

namespace {

// Groups 0..3: 0 holds monsters 0 and 1, 1 holds 2, 2 holds 1 and 3, 3 holds 4.
std::vector<EnemyGroupRow> enemyGroupDefaultRows() {
    return {makeEnemyGroupRow(0, 0), makeEnemyGroupRow(0, 1), makeEnemyGroupRow(1, 2),
            makeEnemyGroupRow(2, 1), makeEnemyGroupRow(2, 3), makeEnemyGroupRow(3, 4)};
}

std::vector<EnemyGroupRow>& enemyGroupTable() {
    static std::vector<EnemyGroupRow> rows = enemyGroupDefaultRows();
    return rows;
}

}  // namespace

EnemyGroupRow makeEnemyGroupRow(std::int32_t g, std::int32_t m) {
    EnemyGroupRow row;
    // The fill has to come first: run after the two assignments, it would overwrite the group and
    // the monster with -1.
    for (std::int32_t& word : row.words) word = -1;
    row.words[kEnemyGroupWordGroup] = g;
    row.words[kEnemyGroupWordMonster] = m;
    return row;
}

bool enemyGroupHasMonster(std::int32_t g, std::int32_t m) {
    for (const EnemyGroupRow& row : enemyGroupTable()) {
        // Both words must match within one row. With the default rows (2, 3) is found, but (1, 1)
        // is not, although group 1 and monster 1 each occur in other rows.
        if (row.words[kEnemyGroupWordGroup] == g && row.words[kEnemyGroupWordMonster] == m) {
            return true;
        }
    }
    return false;
}

const std::vector<EnemyGroupRow>& enemyGroupRows() { return enemyGroupTable(); }

// Replacing the contents invalidates references to single rows taken through enemyGroupRows(); the
// reference to the vector itself stays good.
void setEnemyGroupRows(std::vector<EnemyGroupRow> rows) { enemyGroupTable() = std::move(rows); }

void resetEnemyGroupRows() { enemyGroupTable() = enemyGroupDefaultRows(); }
