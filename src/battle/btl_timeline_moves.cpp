// The timeline's card moves: command waits, finished actions, advances and delays, joining and
// leaving characters, and the damage layer's recorded card operations.
#include <algorithm>
#include <string>

#include "app/memory/random.h"
#include "battle/btl_context.h"
#include "battle/btl_least_parts.h"
#include "battle/btl_timeline.h"
#include "battle/chara/btl_chara.h"
#include "battle/hud/btl_hud_damage.h"
#include "battle/hud/btl_hud_mgr.h"

namespace btl_timeline_moves_detail {

// The percentage of the wait that a quick action takes off, before acts and statuses change it.
constexpr std::int32_t kBaseQuickRate = 25;
constexpr std::int32_t ACT_QUICK_ACTION = 191;
constexpr std::int32_t ACT_QUICK_FULL_GAUGE = 162;
constexpr std::int32_t kStatusQuick = 7;
constexpr std::int32_t kStatusSureQuick = 11;
constexpr std::int32_t kStatusHpByWait = 77;
constexpr std::int32_t kStatusMpByWait = 78;
constexpr std::int32_t kQuickPopup = 61;

// Null when the battle or its HUD is missing, so each popup is guarded by the caller.
BtlHudDamage* popups(BtlContext* battle) {
    BtlHudMgr* hud = battle != nullptr ? battle->parts().hud : nullptr;
    return hud != nullptr ? hud->damage() : nullptr;
}

// A missing character is written as -1.
std::string idOf(const BtlChara* chara) {
    return std::to_string(chara != nullptr ? chara->id : -1);
}

}  // namespace btl_timeline_moves_detail

namespace btlm = btl_timeline_moves_detail;

// Puts the wait on the character's own card, then slides the card behind those that now come
// sooner. Party members also join the decided list, in the order in which their commands were
// given.
void BtlTimeline::setCommandWait(BtlChara* chara, std::int32_t mark, std::int32_t wait) {
    BtlTimelineEntry* card = ownCard(chara);
    if (card == nullptr) return;
    // Has to come before moveLater, which compares position + wait.
    card->wait = wait;
    card->showMark(mark);
    const bool party = chara->getKind() == kBtlCharaParty;
    if (party) m_decided.push_back(chara);
    const std::int32_t from = indexOf(card);
    playShift(from, moveLater(from));
    if (!party) return;
    const BtlHelpMgr* help = m_battle != nullptr ? m_battle->parts().help : nullptr;
    const std::int32_t mode = help != nullptr ? help->assistMode : -1;
    // Other modes, and the -1 used without a help manager, leave linkGroup as it was.
    if (mode == 1 || mode == 0) chara->linkGroup = mode;
}

// Undoes setCommandWait: with the wait back at 0 the sort returns the card to the place its
// position gives it, and a party member leaves the decided list and its link group.
void BtlTimeline::cancelCommand(BtlChara* chara) {
    BtlTimelineEntry* card = ownCard(chara);
    if (card == nullptr) return;
    card->wait = 0;
    card->hideMark();
    m_decided.erase(std::remove(m_decided.begin(), m_decided.end(), chara), m_decided.end());
    sortByTime();
    layOut(false);
    if (chara->getKind() == kBtlCharaParty) chara->linkGroup = -1;
}

// Settles one finished action in order: a possible quick bonus, the wait kept for the next turn,
// the HP and MP costs of waiting, the card's trigger count, and the reset of the card once the
// turn is complete.
void BtlTimeline::finishAction(BtlChara* chara, std::int32_t wait) {
    if (chara == nullptr) return;
    // The card whose turn runs, taken before a quick action moves the own card.
    BtlTimelineEntry* current = cursorCard();
    std::int32_t q = btlm::kBaseQuickRate;
    bool quick = false;
    if (chara->hasAct(btlm::ACT_QUICK_ACTION) &&
        vantor::chancePercent(chara->actValue(btlm::ACT_QUICK_ACTION, 0))) {
        // Replaces the base rate, so it has to run before the bonuses below, which add to it.
        q = chara->actValue(btlm::ACT_QUICK_ACTION, 1);
        quick = true;
    }
    if (chara->hasStatusKind(btlm::kStatusQuick) &&
        vantor::chancePercent(chara->statusValue(btlm::kStatusQuick))) {
        // With this status alone the rate is 25 + 10 = 35, so a wait of 60 is cut by 21 and 39
        // remain.
        q += 10;
        quick = true;
    }
    if (chara->getKind() == kBtlCharaMonster && chara->hasAct(btlm::ACT_QUICK_FULL_GAUGE) &&
        chara->isGaugeFull()) {
        q += chara->actValue(btlm::ACT_QUICK_FULL_GAUGE, 0);
        quick = true;
    }
    if (chara->hasStatusKind(btlm::kStatusSureQuick) &&
        vantor::chancePercent(chara->quickChance + chara->statusValue(btlm::kStatusSureQuick))) {
        // Each success lowers the stored chance by the status's second value, which changes the
        // odds of the next roll.
        chara->quickChance -= chara->statusValue2(btlm::kStatusSureQuick);
        // Overrides whatever was added up before: the whole wait is taken off.
        q = 100;
        quick = true;
    }
    if (quick) {
        if (wait > 0) {
            if (BtlHudDamage* hud = btlm::popups(m_battle)) hud->showTag(btlm::kQuickPopup, chara);
        }
        const std::int32_t earlier = q * wait / 100;
        // The part saved moves the own card forward, and only the rest counts as wait below.
        advanceChara(chara, earlier, true);
        wait -= earlier;
    }
    // Only the last action of a turn leaves a wait, held within 0 to 1000; earlier actions store 0
    // and so cost no HP or MP below.
    const std::int32_t f = chara->isLastActionOfTurn() ? std::clamp(wait, 0, kRoundEnd) : 0;
    chara->lastWait = f;
    if (current != nullptr) {
        if (!current->reserved) {
            BtlHudDamage* hud = btlm::popups(m_battle);
            if (chara->hasStatusKind(btlm::kStatusHpByWait)) {
                const std::int32_t hp = chara->getParam(BtlChara::kHp);
                // Capped at HP - 1, so waiting cannot defeat the character. A wait of 60 at 50
                // percent asks for 30, but with 20 HP only 19 are taken. With 1 HP the cost is 0
                // and nothing is shown.
                const std::int32_t a =
                    std::min(f * chara->statusValue(btlm::kStatusHpByWait) / 100, hp - 1);
                if (a > 0) {
                    chara->setParam(BtlChara::kHp, hp - a);
                    if (hud != nullptr) hud->showNumber(a, kBtlNumberHpDamage, chara);
                }
            }
            if (chara->hasStatusKind(btlm::kStatusMpByWait)) {
                // The same rule for MP: at least 1 point is left.
                const std::int32_t a = std::min(f * chara->statusValue(btlm::kStatusMpByWait) / 100,
                                                chara->getParam(BtlChara::kMp) - 1);
                if (a > 0) {
                    chara->loseMp(a);
                    if (hud != nullptr) hud->showNumber(a, kBtlNumberMpDamage, chara);
                }
            }
        }
        // A count of 3 drops to 2 and the card is redrawn; a count of 1 drops to 0 and the card is
        // freed. An ordinary card starts at 0, goes to -1 and is not touched again, so it stays in
        // the column, as does a reserved card with a negative count.
        if (current->count >= 0) {
            --current->count;
            if (current->count > 0) current->show();
            if (current->count == 0) {
                current->clearAndPark();
                // The entry still exists but is a filler now, so it must no longer pass for the
                // running reserved card.
                if (m_runningReserved == current) m_runningReserved = nullptr;
            }
        }
    }
    ++chara->actionsTaken;
    if (chara->getKind() == kBtlCharaMonster && current != nullptr && !current->reserved)
        chara->advanceGauge();
    // With 2 actions per turn the first one ends here and the card keeps its wait and mark; the
    // second goes on and clears them. A character that is no longer alive goes on at once.
    if (chara->alive() && chara->actionsTaken > 0 && chara->actionsTaken < chara->actionsPerTurn)
        return;
    if (current != nullptr) {
        current->wait = 0;
        current->hideMark();
    }
}

// Counts the other cards up to the last one that matches, giving an index for the column without
// the card, as moveCard expects. Among others at 1, 51 and 101, a time of 51 gives index 1, or 2
// with pastEqual.
std::int32_t BtlTimeline::indexAmongOthers(std::int32_t from, std::int32_t time,
                                          bool pastEqual) const {
    std::int32_t to = 0;
    for (std::int32_t i = 0, at = 0; i < static_cast<std::int32_t>(m_cards.size()); ++i) {
        if (i == from) continue;
        ++at;
        const std::int32_t other = m_cards[static_cast<std::size_t>(i)]->time();
        if (other < time || (pastEqual && other == time)) to = at;
    }
    return to;
}

// Changes the position and leaves the wait alone. The card lands in front of others with an equal
// time, whereas delayChara puts it behind them.
void BtlTimeline::advanceChara(BtlChara* chara, std::int32_t amount, bool animate) {
    BtlTimelineEntry* card = ownCard(chara);
    if (card == nullptr) return;
    card->position -= amount;
    // The limit depends on the direction: 101 advanced by 150 stops at 0, while a negative amount
    // moves the card later, up to 1000 at most.
    card->position = amount > 0 ? std::max(card->position, 0) : std::min(card->position, kRoundEnd);
    const std::int32_t from = indexOf(card);
    // Just behind the last other card whose time is below the new time.
    const std::int32_t to = indexAmongOthers(from, card->time(), false);
    moveCard(from, to);
    if (animate) playJump(from, to);
}

void BtlTimeline::delayChara(BtlChara* chara, std::int32_t amount, bool animate) {
    BtlTimelineEntry* card = ownCard(chara);
    if (card == nullptr) return;
    card->position += amount;
    // Mirrors advanceChara: a positive amount stops at 1000 and a negative one at 0.
    card->position = amount > 0 ? std::min(card->position, kRoundEnd) : std::max(card->position, 0);
    const std::int32_t from = indexOf(card);
    // Past every other card whose time is at most the new time.
    const std::int32_t to = indexAmongOthers(from, card->time(), true);
    moveCard(from, to);
    if (animate) playJump(from, to);
}

void BtlTimeline::moveCharaToFront(BtlChara* chara) {
    if (chara == nullptr) return;
    BtlTimelineEntry* card = nullptr;
    // While a reserved card's turn runs, the character's first reserved card is moved instead of
    // its own one; if it has none, nothing happens.
    if (m_runningReserved != nullptr) {
        for (const auto& c : m_cards) {
            if (c->charaId == chara->id && c->reserved && !c->fieldAct) {
                card = c.get();
                break;
            }
        }
    } else {
        card = ownCard(chara);
    }
    if (card == nullptr) return;
    card->position = 0;
    moveCard(indexOf(card), 0);
    layOut(false);
}

// Turns a filler into a turn of the character. The card keeps its column index, so the time given
// should suit that place. Without a free card the call does nothing.
void BtlTimeline::insertCharaTurn(BtlChara* chara, std::int32_t time) {
    if (chara == nullptr) return;
    BtlTimelineEntry* card = findFillerAt(time);
    if (card == nullptr) return;
    card->partySide = false;
    card->reserved = false;
    card->fieldAct = false;
    card->portrait = chara->getTurnIconNo();
    card->charaId = chara->id;
    card->action = nullptr;
    card->count = 0;
    card->position = time;
    card->show();
    card->playPopIn();
}

// With fillers at 51, 151 and 251, a time of 120 finds 151, and 300 falls back to the last one,
// 251. Null means the column has no free card.
BtlTimelineEntry* BtlTimeline::findFillerAt(std::int32_t time) const {
    BtlTimelineEntry* last = nullptr;
    for (const auto& card : m_cards) {
        if (!card->isFiller()) continue;
        if (card->time() >= time) return card.get();
        last = card.get();
    }
    return last;
}

// Reserved actions of kinds 2 and 3 leave with their owner, while other kinds stay. A party member
// keeps its own card; for the others it becomes a filler.
void BtlTimeline::removeChara(BtlChara* chara) {
    if (chara == nullptr) return;
    for (auto& card : m_cards) {
        if (card->charaId == chara->id && card->reserved && card->action != nullptr &&
            (card->action->kind == 2 || card->action->kind == 3)) {
            // Checked before the card is freed, so the running card is not left pointing at a
            // filler.
            if (m_runningReserved == card.get()) m_runningReserved = nullptr;
            card->clearAndPark();
        }
    }
    if (chara->getKind() == kBtlCharaParty) return;
    BtlTimelineEntry* card = ownCard(chara);
    if (card == nullptr) return;
    // Reset field by field because clearAndPark would also send the card to position 1000.
    card->empty();
    // The wait stays until the next round puts every wait to 0.
    card->position += card->wait;
    card->reserved = false;
    card->portrait = -1;
    card->charaId = -1;
    card->action = nullptr;
    card->eventId = -1;
    card->count = 0;
    card->value = 0;
    card->extra = 0;
}

// The called monster takes the first filler at or after the running turn's time and keeps that
// filler's time, so the column stays in order and the cursor still reaches it this round.
void BtlTimeline::registerCharacter(BtlChara* chara) {
    // Without a running turn the search starts at time 0 and takes the first filler in the column.
    const BtlTimelineEntry* current = cursorCard();
    const BtlTimelineEntry* filler = findFillerAt(current != nullptr ? current->time() : 0);
    if (filler != nullptr) insertCharaTurn(chara, filler->time());
}

// ---- Recorded until the cards they name exist ------------------------------------------------

void BtlTimeline::addCards(std::int32_t count, std::int32_t value) {
    // This and the calls below only write a note with their arguments; cards, cursor and waits
    // stay as they are.
    noteLeastCall("timeline add cards " + std::to_string(count) + " " + std::to_string(value));
}

void BtlTimeline::maskCards() { noteLeastCall("timeline mask cards"); }

void BtlTimeline::markDoubleAction(BtlChara* chara) {
    noteLeastCall("timeline double action " + btlm::idOf(chara));
}

void BtlTimeline::addActionCard(BtlChara* chara) {
    noteLeastCall("timeline action card " + btlm::idOf(chara));
}

void BtlTimeline::reduceCard(BtlChara* chara) {
    noteLeastCall("timeline reduce card " + btlm::idOf(chara));
}

void BtlTimeline::readmit(BtlChara* chara) {
    noteLeastCall("timeline readmit " + btlm::idOf(chara));
}

void BtlTimeline::dropPendingCard(BtlChara* /*chara*/) { noteLeastCall("timeline drop card"); }

void BtlTimeline::reportAction(BtlChara* /*chara*/, float wait) {
    // std::to_string writes a float with six decimals, so 1.5 is noted as 1.500000.
    noteLeastCall("timeline report " + std::to_string(wait));
}
