// The battle's small look-ups: item skills, character factors, the distance past the field's
// edge, the party table's flag bytes, equipment sums and the battle's key map.
#include "battle/btl_lookups.h"

#include <cmath>
#include <map>

#include "battle/chara/btl_chara.h"
#include "data/party/party_data.h"

namespace {

// A run of item ids with consecutive skills.
struct ItemSkillRun {
    std::int32_t firstItem, lastItem, firstSkill;
};
// Item 146 breaks the first run: 142 gives 441, 143..145 give 443..445, 146 gives 442.
constexpr ItemSkillRun kItemSkillRuns[] = {
    {142, 142, 441}, {143, 145, 443}, {146, 146, 442}, {147, 165, 446},
    {221, 228, 466}, {234, 238, 474}, {295, 295, 465},
};

// Party members 1..8 by kind id; 0 and every other id keep the full factor.
constexpr float kPartyFactors[9] = {1.0f, 0.4f, 0.5f, 0.5f, 0.4f, 0.4f, 1.0f, 0.6f, 0.4f};

constexpr float kFieldEdge = 500.0f;
constexpr std::int32_t kEquipParameters = 40;

std::map<std::int32_t, std::int32_t>& battleMap() {
    static std::map<std::int32_t, std::int32_t> map;
    return map;
}

}  // namespace

std::int32_t itemSkillOf(std::int32_t itemId) {
    for (const ItemSkillRun& run : kItemSkillRuns) {
        if (itemId >= run.firstItem && itemId <= run.lastItem)
            return run.firstSkill + (itemId - run.firstItem);
    }
    return -1;
}

// Only party members have a data id of this table; monsters, effects and weapons move at the
// full factor.
float charaFactor(const BtlChara& chara) {
    if (chara.getKind() != kBtlCharaParty) return 1.0f;
    const std::int32_t id = chara.kindId;
    return id >= 0 && id < 9 ? kPartyFactors[id] : 1.0f;
}

float distanceBeyond500(const float position[4]) {
    const float distance = std::sqrt(position[0] * position[0] + position[2] * position[2]);
    const float beyond = distance - kFieldEdge;
    return beyond > 0.0f ? beyond : 0.0f;
}

// The flag word that opens each initial row (1 for the members who start in the group).
std::int32_t partyMemberFlag(std::int32_t position) {
    if (!vantor::PartyDataManager::isPartyIndex(position)) return 0;
    return vantor::PartyDataManager::groupFlag(position) & 0xFF;
}

void sumEquipParameters(const std::vector<const std::int32_t*>& records, std::int32_t out[40]) {
    for (const std::int32_t* record : records) {
        if (record == nullptr) continue;
        for (std::int32_t i = 0; i < kEquipParameters; ++i) out[i] += record[i];
    }
}

std::int32_t battleMapValue(std::int32_t key) {
    const auto found = battleMap().find(key);
    return found != battleMap().end() ? found->second : 0;
}

void setBattleMapValue(std::int32_t key, std::int32_t value) { battleMap()[key] = value; }

void clearBattleMap() { battleMap().clear(); }
