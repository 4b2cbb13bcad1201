// The least parts' recorded operations.
#include "battle/btl_least_parts.h"

#include "battle/chara/btl_chara.h"

namespace {

std::string idOf(const BtlChara* chara) { return std::to_string(chara != nullptr ? chara->id : -1); }

}  // namespace

void BtlTimeline::readmit(BtlChara* chara) { noteLeastCall("timeline readmit " + idOf(chara)); }
void BtlTimeline::remove(BtlChara* chara) { noteLeastCall("timeline remove " + idOf(chara)); }

void BtlTimeline::delay(BtlChara* chara, std::int32_t amount) {
    noteLeastCall("timeline delay " + idOf(chara) + " " + std::to_string(amount));
}

void BtlTimeline::pushBack(BtlChara* chara, std::int32_t amount) {
    noteLeastCall("timeline push back " + idOf(chara) + " " + std::to_string(amount));
}

void BtlTimeline::bringForward(BtlChara* chara, std::int32_t amount) {
    noteLeastCall("timeline bring forward " + idOf(chara) + " " + std::to_string(amount));
}

void BtlTimeline::removeCardsOfKind(std::int32_t kind) {
    noteLeastCall("timeline remove cards " + std::to_string(kind));
}

void BtlTimeline::addCards(std::int32_t count, std::int32_t value) {
    noteLeastCall("timeline add cards " + std::to_string(count) + " " + std::to_string(value));
}

void BtlTimeline::maskCards() { noteLeastCall("timeline mask cards"); }

void BtlTimeline::markDoubleAction(BtlChara* chara) {
    noteLeastCall("timeline double action " + idOf(chara));
}

void BtlTimeline::addActionCard(BtlChara* chara) {
    noteLeastCall("timeline action card " + idOf(chara));
}

void BtlTimeline::registerCharacter(BtlChara* chara) {
    noteLeastCall("timeline register " + idOf(chara));
}

void BtlTimeline::reduceCard(BtlChara* chara) { noteLeastCall("timeline reduce card " + idOf(chara)); }

void BtlTimeline::showGaugeRatio(float ratio) {
    gaugeRatio = ratio;
    noteLeastCall("timeline gauge " + std::to_string(ratio));
}

void BtlTargetSelect::collect(BtlChara* target, std::int32_t area,
                              std::vector<BtlChara*>& out) const {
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
