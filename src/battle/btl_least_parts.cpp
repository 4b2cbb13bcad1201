// The least parts' recorded operations.
#include "battle/btl_least_parts.h"

#include "battle/chara/btl_chara.h"

namespace {

// Gathers an action's targets and records defeats, with -1 standing for a missing monster in both
// the log and the list.
std::string idOf(const BtlChara* chara) { return std::to_string(chara != nullptr ? chara->id : -1); }

}  // namespace

void BtlTargetSelect::collect(BtlChara* target, std::int32_t area,
                              std::vector<BtlChara*>& out) const {
    // Appends without clearing out. Area 0, or an empty list, falls back to the single target.
    if (area != 0 && !list.empty()) {
        out.insert(out.end(), list.begin(), list.end());
    } else if (target != nullptr) {
        out.push_back(target);
    }
}

void BtlTreasure::recordDefeat(BtlChara* monster, BtlChara* /*leader*/) {
    ++defeats;
    defeated.push_back(monster != nullptr ? monster->charaNo() : -1);
    noteLeastCall("treasure defeat " + idOf(monster));
}
