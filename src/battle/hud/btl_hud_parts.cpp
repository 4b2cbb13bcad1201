// The least HUD parts' recorded calls.
#include "battle/hud/btl_hud_parts.h"

#include <algorithm>
#include <utility>

#include "battle/btl_globals.h"
#include "battle/btl_least_parts.h"
#include "battle/chara/btl_chara.h"

namespace {

// A null character counts as -1, the default of BtlHudShown::charaId, so numbers, tags and hits
// can be recorded without one.
std::int32_t idOf(const BtlChara* chara) { return chara != nullptr ? chara->id : -1; }

}  // namespace

void BtlHudDamage::keep(const BtlHudShown& entry) {
    shown.push_back(entry);
    // One entry goes in per call, so dropping one is enough to stay at kKept.
    if (shown.size() > kKept) shown.erase(shown.begin());
}

void BtlHudDamage::showNumber(std::int32_t value, std::int32_t type, BtlChara* chara,
                              std::int32_t colour) {
    ++numbers;
    // Restarts the pop-up clock; a tag leaves it running.
    sinceLastSpawn = 0.0f;
    keep({idOf(chara), value, type, colour});
    noteLeastCall("hud number " + std::to_string(idOf(chara)) + " " + std::to_string(value) + " " +
                  std::to_string(type));
}

void BtlHudDamage::showTag(std::int32_t tag, BtlChara* chara) {
    ++tags;
    // The type of -1 is what tells a tag from a number.
    keep({idOf(chara), tag, -1, -1});
    noteLeastCall("hud tag " + std::to_string(idOf(chara)) + " " + std::to_string(tag));
}

void BtlHudMessage::keep(std::string banner) {
    shown.push_back(std::move(banner));
    if (shown.size() > kKept) shown.erase(shown.begin());
}

void BtlHudMessage::showSkillDescription(std::int32_t skill) {
    keep("skill " + std::to_string(skill));
    noteLeastCall("hud message skill " + std::to_string(skill));
}

void BtlHudMessage::showFieldActMessage(std::int32_t number) {
    keep("field act " + std::to_string(number));
    noteLeastCall("hud message field act " + std::to_string(number));
}

void BtlHudMessage::showGathered(std::int32_t itemId) {
    keep("gathered " + std::to_string(itemId));
    noteLeastCall("hud message gathered " + std::to_string(itemId));
}

void BtlHudChain::addHit(BtlChara* attacker, BtlChara* target, std::int32_t amount) {
    ++count;
    total += amount;
    noteLeastCall("hud chain " + std::to_string(idOf(attacker)) + " " +
                  std::to_string(idOf(target)) + " " + std::to_string(amount));
}

void BtlHudChain::reset() {
    count = 0;
    total = 0;
    // The bonus lives in the battle's shared state block, not in this object.
    battleStateBlock[kBattleWordChainBonus] = 0;
}

void BtlHudBurst::add(std::int32_t points) {
    if (points <= 0) return;
    value += points;
    // Each full 100 buys a level until 3; the clamp then cuts the rest. From level 1 with 30
    // points, adding 400 gives 430, then level 2 with 330, level 3 with 230, cut to 100.
    while (value >= kMaxPoints && level < 3) {
        ++level;
        value -= kMaxPoints;
    }
    value = std::clamp(value, 0, kMaxPoints);
    noteLeastCall("hud burst add " + std::to_string(points));
}

// The level stays as it is, even when the points reach 0.
void BtlHudBurst::subtract(std::int32_t points) {
    value = std::clamp(value - points, 0, kMaxPoints);
    noteLeastCall("hud burst subtract " + std::to_string(points));
}
