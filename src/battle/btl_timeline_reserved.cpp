// The timeline's reserved and field-act cards, the reserved action at the cursor, the link
// effects and the help candidates.
#include <algorithm>
#include <cmath>

#include "battle/btl_context.h"
#include "battle/btl_globals.h"
#include "battle/btl_least_parts.h"
#include "battle/btl_timeline.h"
#include "battle/chara/btl_chara.h"
#include "battle/chara/btl_chara_mgr.h"
#include "battle/damage/btl_chara_action.h"
#include "battle/hud/btl_hud_turn.h"
#include "data/tables/skill_data.h"

namespace btl_timeline_reserved_detail {

// A party owner's room for reserved cards shrinks by one for each living monster, while the limit
// for other kinds is fixed.
constexpr std::int32_t kPartyReservedBase = 8;
constexpr std::int32_t kOtherReservedMax = 5;
constexpr std::int32_t kCountMax = 9;
// The place character of the field-act cards: the character manager has none.
constexpr std::int32_t kNoPlaceChara = -1;
// The command numbers given to queueAction: 4 when the action's skill flag is set, otherwise 1.
constexpr std::int32_t kItemCommand = 1;
constexpr std::int32_t kSkillCommand = 4;

}  // namespace btl_timeline_reserved_detail

namespace btlr = btl_timeline_reserved_detail;

// Gives the owner its reserved cards for an action. Cards that already show the action's portrait
// are refilled first, and fillers are turned into cards for the rest. Without an owner, a count or
// a number of cards nothing changes.
void BtlTimeline::scheduleReservedAction(BtlChara* owner, const BtlReservedAction* action,
                                         std::int32_t eventId, std::int32_t secondValue,
                                         std::int32_t value, std::int32_t countBonus,
                                         std::int32_t cardBonus, const vantor::ItemInstance* item) {
    if (owner == nullptr) return;
    std::vector<BtlTimelineEntry*> gathered;
    // Kind 0 never takes cards over, so each call for it adds new ones. For other kinds the
    // portrait alone decides, and the owner is written anew below.
    if (action != nullptr && action->kind != 0) {
        for (const auto& card : m_cards) {
            if (card->reserved && !card->fieldAct && card->portrait == action->cardPortrait)
                gathered.push_back(card.get());
        }
    }
    const std::int32_t actionCount = action != nullptr ? action->count : 0;
    // A negative count is passed on untouched. Adding a bonus of 5 to -1 would turn it into an
    // ordinary count of 4.
    const std::int32_t count = actionCount < 0 ? actionCount : countBonus + actionCount;
    if (count == 0) return;
    const std::int32_t cards = cardBonus + (action != nullptr ? action->extraCards : 0);
    if (cards <= 0) return;
    const bool party = owner->getKind() == kBtlCharaParty;
    std::size_t reuse = 0;
    for (std::int32_t k = 1; k <= cards; ++k) {
        const std::int32_t t = timeOfChara(owner, false);
        BtlTimelineEntry* card = nullptr;
        const bool reused = reuse < gathered.size();
        // The gathered cards are used up first, in column order. The index k runs on over them, so
        // with one reused card out of three the new ones get the shares for k = 2 and 3.
        if (reused) {
            card = gathered[reuse++];
            card->position = card->time();
        } else {
            // A full kind makes room by giving up its last card. When the limit is 0 there is no
            // card to give up, dropLastReserved returns false and the scheduling ends.
            if (isReservedFull(owner->getKind()) && !dropLastReserved(owner->getKind())) return;
            for (const auto& c : m_cards) {
                if (c->isFiller() && c->time() >= 0) {
                    card = c.get();
                    break;
                }
            }
            if (card == nullptr) return;
            // Spreads the cards evenly between 0 and the owner's own time. With a time of 231 and
            // one card it is 231 x 1 / 2 = 115, cut to a whole number. An owner without a card of
            // its own has time 0, and so do its new cards.
            card->position = t * k / (cards + 1);
        }
        card->reserved = true;
        card->fieldAct = false;
        card->partySide = party;
        card->portrait = action != nullptr ? action->cardPortrait : -1;
        card->charaId = owner->id;
        card->action = action;
        if (action != nullptr) card->count = count;
        card->eventId = eventId;
        card->secondValue = secondValue;
        if (item != nullptr) {
            card->item = *item;
        } else {
            // A taken-over card may still hold an item from its last use. startReservedAction
            // decides by the item id, so a leftover would be queued as an item use.
            card->item.clear();
        }
        card->value = value;
        card->extra = 0;
        card->show();
        if (reused) {
            card->playPopIn();
        } else {
            // The new card still sits at the filler's old index although its position has changed,
            // so it is moved to its sorted place. A reused card stays where it is and just pops
            // in.
            const std::int32_t from = indexOf(card);
            playShift(from, moveLater(from));
        }
    }
}

void BtlTimeline::clearReservedOfKind(std::int32_t kind) {
    for (auto& card : m_cards) {
        if (!card->reserved || !ownerHasKind(*card, kind)) continue;
        // The card object lives on as a filler, so the pointer would not dangle but would name a
        // card that is no longer reserved. Nothing is erased from m_cards, which lets the loop go
        // on while it clears.
        if (m_runningReserved == card.get()) m_runningReserved = nullptr;
        card->clearAndPark();
    }
}

// Searches from the end of the column, so the matching card latest in the order goes. The result
// tells the caller whether there was one, and a loop can run until it is false.
bool BtlTimeline::dropLastReserved(std::int32_t kind) {
    for (auto it = m_cards.rbegin(); it != m_cards.rend(); ++it) {
        BtlTimelineEntry& card = **it;
        if (!card.reserved || !ownerHasKind(card, kind)) continue;
        if (m_runningReserved == &card) m_runningReserved = nullptr;
        card.clearAndPark();
        return true;
    }
    return false;
}

std::int32_t BtlTimeline::countReserved(std::int32_t kind) const {
    std::int32_t n = 0;
    for (const auto& card : m_cards) {
        if (card->reserved && ownerHasKind(*card, kind)) ++n;
    }
    return n;
}

// With three living monsters a party owner is full at 8 - 3 = 5 cards. With eight or more the
// limit is 0 and the kind counts as full even without a card. Without a character manager no
// monster is counted and the limit is 8.
bool BtlTimeline::isReservedFull(std::int32_t kind) const {
    const std::int32_t n = countReserved(kind);
    if (kind != kBtlCharaParty) return n >= btlr::kOtherReservedMax;
    const BtlCharaMgr* mgr = charas();
    const std::int32_t living = mgr != nullptr ? mgr->countAlive(kBtlCharaMonster) : 0;
    return n >= std::max(0, btlr::kPartyReservedBase - living);
}

void BtlTimeline::addReservedCount(std::int32_t delta, const BtlChara* owner) {
    if (owner == nullptr) return;
    for (auto& card : m_cards) {
        if (!card->reserved || card->charaId != owner->id) continue;
        card->count = std::clamp(card->count + delta, 0, btlr::kCountMax);
        // A card that falls to 0 is not shown again here, but it stays reserved.
        if (card->count > 0) card->show();
    }
}

void BtlTimeline::addFieldActCard(std::int32_t fieldActId) {
    const vantor::FieldEffectRecord* row = vantor::fieldEffectRecord(fieldActId);
    if (row == nullptr) return;
    // The record's word1 serves twice: it picks the filler to use, and at the end it becomes the
    // card's exact position.
    BtlTimelineEntry* card = findFillerAt(row->word1);
    if (card == nullptr) return;
    card->charaId = btlr::kNoPlaceChara;
    card->reserved = true;
    // This flag keeps scheduleReservedAction from taking the card over when a portrait happens to
    // match.
    card->fieldAct = true;
    card->portrait = row->word3;
    // With no action, currentIsPendingReserved is false for this card. The field act is known by
    // eventId alone.
    card->action = nullptr;
    card->eventId = fieldActId;
    card->count = 0;
    card->item.clear();
    card->show();
    card->position = row->word1;
}

// Kind 3 is left out because its owner chooses for itself, as startReservedAction shows.
bool BtlTimeline::currentIsPendingReserved() const {
    const BtlTimelineEntry* card = cursorCard();
    return card != nullptr && card->reserved && card->action != nullptr && card->action->kind != 3;
}

// Returns true only when a command has been queued. The reserved-turn word is a separate answer:
// it is 1 for any reserved card at the cursor, even when the result is false, and 0 otherwise.
bool BtlTimeline::startReservedAction() {
    battleStateBlock[kBattleWordReservedTurn] = 0;
    const BtlTimelineEntry* card = cursorCard();
    if (card == nullptr || !card->reserved) return false;
    battleStateBlock[kBattleWordReservedTurn] = 1;
    BtlChara* owner = ownerOf(*card);
    // A field-act card ends here, since its place character belongs to nobody.
    if (owner == nullptr) return false;
    const BtlReservedAction* action = card->action;
    if (action == nullptr || action->kind == 3) {
        owner->think();
        return false;
    }
    // An item id of 0 or more marks a card that carries an item. The command then gets -1 as its
    // parameter, and the item itself goes to the owner.
    const bool hasItem = card->item.itemId >= 0;
    // The least action takes the command, its parameter and the skill value (not the value, the
    // extra nor the item, which stays with its user); the least target selection takes no target
    // flag and gives the final target at once.
    BtlCharaAction* command =
        owner->queueAction(action->skill ? btlr::kSkillCommand : btlr::kItemCommand,
                           hasItem ? -1 : card->eventId, nullptr, action->skillValue, 0);
    if (hasItem) owner->usedItem = card->item;
    BtlTargetSelect* targets = m_battle != nullptr ? m_battle->parts().targets : nullptr;
    BtlChara* target = nullptr;
    if (targets != nullptr) {
        // The selection is given the class and the range of the command just queued, so the
        // command has to exist before a target can be chosen.
        targets->setTargeting(command->targetClass(), command->reviveClass());
        targets->setRange(command->range());
        target = targets->choose(card->secondValue, command->range());
    }
    // Without a target the command stays queued with the target id it had, the manager's target is
    // not touched, and the result is still true.
    if (target != nullptr) {
        if (BtlCharaMgr* mgr = charas()) mgr->target = target;
        command->targetId = target->id;
    }
    return true;
}

// ---- Links and help -------------------------------------------------------------------------

void BtlTimeline::storeLinkEffect(std::int32_t position, std::int32_t handle) {
    const auto p = static_cast<std::size_t>(std::clamp(position, 0, 3));
    if (m_linkEffects[p] == -1) {
        m_linkEffects[p] = handle;
    } else {
        m_linkEffectLists[p].push_back(handle);
    }
}

// Draws a link from each party member with a chosen command to the members of its group that stand
// earlier in the column. The old effects are removed first, or their handles would pile up beside
// the new ones.
void BtlTimeline::showLinks() {
    clearLinkEffects();
    if (m_battle == nullptr) return;
    const auto isMember = [this](const BtlTimelineEntry& card) -> BtlChara* {
        if (card.isFiller() || card.reserved) return nullptr;
        BtlChara* chara = ownerOf(card);
        return chara != nullptr && chara->getKind() == kBtlCharaParty ? chara : nullptr;
    };
    // The test comes before the decrement, so the body sees the last index down to 0 and the
    // unsigned counter ends the loop without being used after it wraps.
    for (std::size_t i = m_cards.size(); i-- > 0;) {
        BtlChara* later = isMember(*m_cards[i]);
        if (later == nullptr || !btlTimelineCanAct(*later) ||
            later->counters[kBtlCountCommandKind] == -1 || later->linkGroup < 0)
            continue;
        // Looking only at earlier cards gives each pair one link. Three members of one group get
        // three: the third to the first two, and the second to the first. The earlier member needs
        // just the same group, not a chosen command.
        for (std::size_t j = 0; j < i; ++j) {
            const BtlChara* earlier = isMember(*m_cards[j]);
            if (earlier == nullptr || earlier == later || earlier->linkGroup != later->linkGroup)
                continue;
            const Vector4 from = later->getReferencePoint(0);
            const Vector4 to = earlier->getReferencePoint(0);
            const float dx = to.x - from.x;
            const float dy = to.y - from.y;
            const float dz = to.z - from.z;
            const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
            // The scale grows by 1 for each 100 units beyond 70: a distance of 270 gives 2.
            const std::int32_t handle =
                m_battle->spawnLinkEffect(from, to, later->linkGroup, (distance - 70.0f) * 0.01f);
            if (handle != -1) storeLinkEffect(later->slotNo, handle);
        }
    }
}

// Collects members who can act and have not yet chosen, the reverse of the command test in
// showLinks. The lists are appended to and n bounds their whole size, so entries already in them
// use up room.
void BtlTimeline::collectHelpCandidates(const BtlChara* chara, std::vector<BtlChara*>& group0,
                                        std::vector<BtlChara*>& group1, std::size_t n) const {
    for (auto it = m_cards.rbegin(); it != m_cards.rend(); ++it) {
        const BtlTimelineEntry& card = **it;
        if (card.isFiller() || card.reserved) continue;
        BtlChara* member = ownerOf(card);
        if (member == nullptr || member == chara || member->getKind() != kBtlCharaParty) continue;
        if (!btlTimelineCanAct(*member) || member->counters[kBtlCountCommandKind] != -1) continue;
        std::vector<BtlChara*>* list = member->linkGroup == 0   ? &group0
                                       : member->linkGroup == 1 ? &group1
                                                                : nullptr;
        if (list != nullptr && list->size() < n) list->push_back(member);
    }
}

void BtlTimeline::clearLinkEffects() {
    for (std::size_t p = 0; p < m_linkEffects.size(); ++p) {
        // Without a battle there is nothing to remove the effects from, but the handles are
        // forgotten all the same so that the places are free again.
        if (m_linkEffects[p] != -1 && m_battle != nullptr)
            m_battle->removeLinkEffect(m_linkEffects[p]);
        m_linkEffects[p] = -1;
        for (std::int32_t handle : m_linkEffectLists[p]) {
            if (m_battle != nullptr) m_battle->removeLinkEffect(handle);
        }
        m_linkEffectLists[p].clear();
    }
}
