// Provisional: the least enemy symbol character: a field character whose icon key is its symbol
// id, with the encounter key of its placement. Game thread only.
#pragma once

#include <cstdint>

#include "field/chara/fm_character.h"

class FMEnemy : public FMICharacter {
public:
    FMEnemy(std::int32_t charaId, std::int32_t symbolId, std::int32_t encounterKey)
        : FMICharacter(charaId, -1, -1, kBrainKindEnemy), m_encounterKey(encounterKey) {
        iconKey = symbolId;
    }

    std::int32_t getSymbolId() const { return iconKey; }
    std::int32_t getEncounterKey() const { return m_encounterKey; }

private:
    std::int32_t m_encounterKey;
};
