// The character-data rows of the characters, in their provisional table form.
#include "event/chara_model_table.h"

#include <map>

namespace {
// Keeps the rows in one function-local map, built on first call and shared by the look-up and the
// edits below.
std::map<std::int32_t, std::int32_t>& charaModelRows() {
    static std::map<std::int32_t, std::int32_t> rows;
    return rows;
}
}  // namespace

std::int32_t charaModelIdOf(std::int32_t characterId) {
    const auto& rows = charaModelRows();
    const auto it = rows.find(characterId);
    return it != rows.end() ? it->second : -1;
}

void setCharaModelId(std::int32_t characterId, std::int32_t row) {
    if (row < 0) {
        // Absence is a missing entry, never a stored -1; row 0 is valid and is kept.
        charaModelRows().erase(characterId);
    } else {
        charaModelRows()[characterId] = row;
    }
}

void clearCharaModelIds() { charaModelRows().clear(); }
