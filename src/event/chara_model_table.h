// The character-data row of each character, as the event side answers it to the widgets.
// Provisional: a table that tests (and later the character data) fill; a character without an
// entry has no row. Game thread only.
#pragma once

#include <cstdint>

// The row of the character; -1 when it has none.
std::int32_t charaModelIdOf(std::int32_t characterId);
// Sets the character's row; a negative row removes the entry.
void setCharaModelId(std::int32_t characterId, std::int32_t row);
void clearCharaModelIds();
