// The timeline's build, rounds and turns, its card display and its look-ups.
#include "battle/btl_timeline.h"

#include <algorithm>
#include <utility>

#include "app/memory/random.h"
#include "battle/btl_context.h"
#include "battle/btl_field_act_mgr.h"
#include "battle/btl_globals.h"
#include "battle/chara/btl_chara.h"
#include "battle/chara/btl_chara_mgr.h"
#include "battle/damage/encounter.h"
#include "battle/hud/btl_hud_burst.h"
#include "battle/hud/btl_hud_mgr.h"
#include "battle/hud/btl_hud_turn.h"
#include "data/party/party_services.h"

namespace btl_timeline_detail {

// Combatants of this kind are passed over by build, as effects are: they get no card and count
// neither as party nor as others.
constexpr std::int32_t kPlaceKind = 4;
constexpr std::int32_t kPriorityFlag = 8;
// Puts a flagged combatant ahead of the others as long as their speed plus spread stays below
// 1000.
constexpr std::int32_t kFirstPriority = 1000;
constexpr std::int32_t kSpread = 50;
constexpr std::int32_t kBuildStep = 50;
constexpr std::int32_t kRoundStep = 100;
// At 50 per card the 17th would sit at 16 * 50 + 1 = 801, so the top-up in build stops at 16
// cards, the last at 751.
constexpr std::int32_t kBuildEnd = 801;
constexpr std::int32_t kFillerBudget = 15;

// Does nothing when the battle, the HUD or the chain is missing, so callers need no checks of
// their own.
void resetChain(BtlContext* battle) {
    BtlHudMgr* hud = battle != nullptr ? battle->parts().hud : nullptr;
    if (BtlHudChain* chain = hud != nullptr ? hud->chain() : nullptr) chain->reset();
}

}  // namespace btl_timeline_detail

namespace btld = btl_timeline_detail;

bool btlTimelineCanAct(const BtlChara& chara) {
    return chara.matchesTargetFlags(kBtlTargetAlive | kBtlTargetNotGone | kBtlTargetAwake |
                                    kBtlTargetNotStunned);
}

// ---- Set-up ---------------------------------------------------------------------------------

void BtlTimeline::clear() {
    m_cards.clear();
    // 999 lies past the column, so isRoundOver answers true and startNextTurn finds no card until
    // startNewRound sets the cursor to -1.
    m_cursor = kNoCursor;
    // This points at an entry owned by m_cards, which has just been deleted.
    m_runningReserved = nullptr;
    m_runningReservedId = -1;
}

void BtlTimeline::destroy() {
    clear();
    m_decided.clear();
    m_decided.shrink_to_fit();
    m_linkEffects.fill(-1);
    for (auto& list : m_linkEffectLists) list = {};
}

// Ranks the combatants, deals them out with fillers in between, tops the column up with more
// fillers, then adds the encounter's field-act cards. The cursor stays at 999, so startNewRound
// has to run before the first startNextTurn.
void BtlTimeline::build(BtlCharaMgr& charas, const Encounter* encounter) {
    clear();
    m_charas = &charas;
    if (charas.battle() != nullptr) m_battle = charas.battle();
    std::vector<std::pair<std::int32_t, BtlChara*>> pairs;
    std::int32_t party = 0;
    std::int32_t others = 0;
    for (std::size_t i = 0; i < charas.count(); ++i) {
        BtlChara* chara = charas.at(i);
        const std::int32_t kind = chara->getKind();
        if (kind == kBtlCharaEffect || kind == btld::kPlaceKind) continue;
        // A flagged combatant draws no random number. The others get their speed plus a fresh
        // roll, so the order can differ between battles with the same combatants.
        const std::int32_t priority = chara->getStateFlag(btld::kPriorityFlag)
                                          ? btld::kFirstPriority
                                          : vantor::randomIntRange(0, btld::kSpread) +
                                                chara->getBattleParam(BtlChara::kSpeed);
        pairs.emplace_back(priority, chara);
        if (kind == kBtlCharaParty) {
            ++party;
        } else {
            ++others;
        }
    }
    // Highest priority first; the stable sort leaves equal priorities in the manager's order.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    // How many monsters may come up before a party member is pulled forward. With 6 others and 2
    // party members it is 6 / 3 = 2; the lower bound of 1 covers a party that outnumbers the
    // others.
    const std::int32_t cap = std::max(1, others / (party + 1));
    // The test below is budget >= 0, so budget + 1 fillers may be dealt. 10 combatants give 15 -
    // 10 = 5, hence 6 fillers and 16 cards in all.
    std::int32_t budget = btld::kFillerBudget - others - party;
    std::int32_t counter = 0;
    std::int32_t position = 1;
    while (!pairs.empty()) {
        std::size_t take = 0;
        if (pairs[0].second->getKind() == kBtlCharaMonster) ++counter;
        // With a cap of 2, the third monster at the head makes the counter 3, and the best-ranked
        // party member left goes first instead. That monster stays at the head and is counted
        // again from 0. With no party member left, take stays 0 and the monster gets its card.
        if (counter > cap) {
            if (pairs[0].second->getKind() != kBtlCharaParty) {
                for (std::size_t j = 1; j < pairs.size(); ++j) {
                    if (pairs[j].second->getKind() == kBtlCharaParty) {
                        take = j;
                        break;
                    }
                }
            }
            counter = 0;
        }
        BtlChara* chara = pairs[take].second;
        BtlTimelineEntry* card = addCard(position);
        card->partySide = chara->getKind() == kBtlCharaParty;
        card->portrait = chara->getTurnIconNo();
        card->charaId = chara->id;
        // Shown only after side and portrait are set, because show passes the fields on as they
        // stand.
        card->show();
        if (chara->getKind() == kBtlCharaMonster) chara->showGauge();
        pairs.erase(pairs.begin() + static_cast<std::ptrdiff_t>(take));
        position += btld::kBuildStep;
        if (static_cast<std::int32_t>(m_cards.size()) < kColumn && budget >= 0) {
            addCard(position)->show();
            position += btld::kBuildStep;
            --budget;
        }
    }
    // Positions follow from the card count, so these fillers carry on the same spacing: 14 cards
    // so far give 701, then 751. A column of 16 or more gets none.
    for (;;) {
        position = static_cast<std::int32_t>(m_cards.size()) * btld::kBuildStep + 1;
        if (position >= btld::kBuildEnd) break;
        addCard(position)->show();
    }
    if (encounter != nullptr) {
        for (std::int32_t id : encounter->turnEvents) {
            // Done once the fillers are in place, since field-act cards take over free cards.
            if (id != -1) addFieldActCard(id);
        }
    }
    if (!m_cards.empty()) {
        // A front card without an owner leaves the manager's actor as it was.
        if (BtlChara* first = ownerOf(*m_cards.front())) charas.actor = first;
    }
    playSlideIn();
}

// The slot is the card's creation index and stays with it when the column is reordered, so column
// index and slot can differ later. The returned pointer survives growth and reordering of m_cards,
// because the vector holds only the owning pointers.
BtlTimelineEntry* BtlTimeline::addCard(std::int32_t position) {
    auto card =
        std::make_unique<BtlTimelineEntry>(m_view, static_cast<std::int32_t>(m_cards.size()));
    card->position = position;
    m_cards.push_back(std::move(card));
    return m_cards.back().get();
}

// ---- Rounds and turns -----------------------------------------------------------------------

bool BtlTimeline::isRoundOver(std::int32_t* cardCount) const {
    // Made signed before the comparison: against an unsigned size, a cursor of -1 would wrap to a
    // huge value and read as past the end.
    const auto n = static_cast<std::int32_t>(m_cards.size());
    if (cardCount != nullptr) *cardCount = n;
    return m_cursor >= n;
}

// Cards are renumbered in the column order they have now, which is how the last round's order
// carries over. With keepOrder, positions, waits and marks stay untouched and only the round state
// is reset.
void BtlTimeline::startNewRound(bool keepOrder) {
    ++roundsStarted;
    btld::resetChain(m_battle);
    if (m_view != nullptr) m_view->hideLinks();
    m_decided.clear();
    // startNextTurn looks from cursor + 1, so -1 makes it begin with card 0.
    m_cursor = -1;
    if (keepOrder) return;
    std::int32_t real = 0;
    std::int32_t fillers = 0;
    for (const auto& card : m_cards) {
        if (card->isFiller()) {
            ++fillers;
        } else {
            ++real;
        }
    }
    std::int32_t r = 0;
    std::int32_t k = 0;
    for (auto& card : m_cards) {
        // Has to be zero before the sort below, which compares position + wait.
        card->wait = 0;
        card->hideMark();
        if (!card->isFiller()) {
            card->position = 1 + btld::kRoundStep * r++;
        } else {
            // Each owned card is followed by a filler 50 later while there are enough of both; the
            // surplus is spread over 0 to 800. With 7 owned cards and 9 fillers, the last two
            // fillers (k = 7 and 8) land at 622 and 711. The division is reached only for a
            // filler, so fillers is at least 1 there.
            card->position = k < real ? 51 + btld::kRoundStep * k : 800 * k / fillers;
            ++k;
        }
    }
    sortByTime();
}

// Moves the cursor to the next card that is not a filler, hands the manager its new actor, then
// branches by card: a field act starts and gives up its card, a reserved action is noted as
// running, and an ordinary turn calls startTurn on the owner.
std::int32_t BtlTimeline::startNextTurn() {
    const auto n = static_cast<std::int32_t>(m_cards.size());
    std::int32_t next = m_cursor + 1;
    while (next < n && m_cards[static_cast<std::size_t>(next)]->isFiller()) ++next;
    if (next >= n) {
        // Past the last card: the round is over.
        m_cursor = std::max(m_cursor, n);
        return 0;
    }
    // At the start of a round the cursor is -1, which is no column index.
    const std::int32_t from = std::max(m_cursor, 0);
    m_cursor = next;
    playCursorMove(from, next);
    BtlTimelineEntry& card = *m_cards[static_cast<std::size_t>(next)];
    BtlChara* chara = ownerOf(card);
    if (BtlCharaMgr* mgr = charas(); mgr != nullptr && chara != nullptr) {
        // The previous actor is sent back to idle before it is replaced, as the manager's pointer
        // is the only hold on it here.
        if (mgr->actor != nullptr && mgr->actor != chara) mgr->actor->returnToIdle(false);
        mgr->actor = chara;
        mgr->activeChara = chara;
        if (chara->getKind() == kBtlCharaParty) mgr->lastActiveParty = chara;
    }
    // Forgets the previous turn's reserved card, so both values are set only while a reserved
    // card's turn runs.
    m_runningReservedId = -1;
    m_runningReserved = nullptr;
    if (card.fieldAct) {
        if (chara != nullptr) chara->startTurnActions();
        if (BtlFieldActMgr* acts = m_battle != nullptr ? m_battle->parts().fieldActs : nullptr)
            acts->start(BtlFieldActMgr::kPartySide, card.eventId);
        // Comes after the start call because it resets eventId to -1. The card keeps its column
        // index; only its position changes.
        card.clearAndPark();
        return 0;
    }
    if (chara == nullptr) return 0;
    if (card.reserved) {
        chara->startTurnActionsButOne();
        m_runningReservedId = card.count;
        m_runningReserved = &card;
        // A reserved action of another kind than 3 ends here without startTurn. Kind 3 counts as
        // one of the owner's own turns and goes on to it.
        if (card.action != nullptr && card.action->kind != 3) {
            chara->turnFlag = false;
            return 0;
        }
    } else {
        // The turn counters go up only on the player character's own card, not on other party
        // members' turns or reserved ones.
        if (chara->getKind() == kBtlCharaParty &&
            chara->kindId == vantor::partySaveServices().playerCharaId()) {
            ++battleStateBlock[kBattleWordTurnCounter];
            if (m_battle != nullptr) ++m_battle->values().turnCount;
        }
        if (chara->getKind() == kBtlCharaMonster) btld::resetChain(m_battle);
    }
    // lastWait is what finishAction stored when the owner's last turn ended.
    const bool result = chara->startTurn(chara->lastWait);
    chara->turnFlag = false;
    return result ? 1 : 0;
}

// Returns the first match in column order, so the member whose turn comes soonest is asked first.
// A command kind of -1 means nothing has been chosen yet.
BtlChara* BtlTimeline::findUndecidedPartyMember(std::int32_t kind) const {
    for (const auto& card : m_cards) {
        if (card->isFiller() || card->action != nullptr || card->fieldAct) continue;
        BtlChara* chara = ownerOf(*card);
        if (chara == nullptr || chara->getKind() != kind || !btlTimelineCanAct(*chara)) continue;
        if (chara->counters[kBtlCountCommandKind] == -1) return chara;
    }
    return nullptr;
}

// ---- Look-ups -------------------------------------------------------------------------------

BtlCharaMgr* BtlTimeline::charas() const {
    // The manager given to build wins over the battle's own.
    if (m_charas != nullptr) return m_charas;
    return m_battle != nullptr ? m_battle->parts().charas : nullptr;
}

BtlChara* BtlTimeline::ownerOf(const BtlTimelineEntry& card) const {
    BtlCharaMgr* mgr = charas();
    return mgr != nullptr && card.charaId >= 0 ? mgr->findById(card.charaId) : nullptr;
}

bool BtlTimeline::ownerHasKind(const BtlTimelineEntry& card, std::int32_t kind) const {
    // Answered before the owner is looked up, so -1 also accepts a card without one.
    if (kind == -1) return true;
    const BtlChara* owner = ownerOf(card);
    return owner != nullptr && owner->getKind() == kind;
}

std::int32_t BtlTimeline::indexOf(const BtlTimelineEntry* card) const {
    for (std::size_t i = 0; i < m_cards.size(); ++i) {
        if (m_cards[i].get() == card) return static_cast<std::int32_t>(i);
    }
    return -1;
}

// Null before a round's first turn (cursor -1) and once the round is over.
BtlTimelineEntry* BtlTimeline::cursorCard() const {
    if (m_cursor < 0 || m_cursor >= static_cast<std::int32_t>(m_cards.size())) return nullptr;
    return m_cards[static_cast<std::size_t>(m_cursor)].get();
}

BtlTimelineEntry* BtlTimeline::ownCard(const BtlChara* chara) const {
    if (chara == nullptr) return nullptr;
    for (const auto& card : m_cards) {
        if (card->charaId != chara->id || card->fieldAct || card->isFiller()) continue;
        if (card->action == nullptr || card->action->kind == 3) return card.get();
    }
    return nullptr;
}

BtlTimelineEntry* BtlTimeline::findOwnCard(const BtlChara* chara) const {
    return chara != nullptr && chara->getKind() == kBtlCharaParty ? ownCard(chara) : nullptr;
}

std::int32_t BtlTimeline::waitOf(const BtlChara* chara) const {
    const BtlTimelineEntry* card = ownCard(chara);
    return card != nullptr ? card->wait : 0;
}

// 0 can mean that there is no such card or that it stands at time 0.
std::int32_t BtlTimeline::timeOfChara(const BtlChara* chara, bool reserved) const {
    if (chara == nullptr) return 0;
    if (!reserved) {
        const BtlTimelineEntry* card = ownCard(chara);
        return card != nullptr ? card->time() : 0;
    }
    for (const auto& card : m_cards) {
        if (card->charaId != chara->id || !card->reserved || card->fieldAct) continue;
        // Kind 3 is passed over here because ownCard already treats it as an own turn.
        if (card->action != nullptr && card->action->kind == 3) continue;
        return card->time();
    }
    return 0;
}

// Walks the column and remembers whichever of the two it met last. Only a monster's card between
// them breaks the pair: a, filler, another party member, b is adjacent, while a, monster, b is
// not.
bool BtlTimeline::areAdjacent(const BtlChara* a, const BtlChara* b) const {
    if (a == nullptr || b == nullptr) return false;
    const BtlChara* first = nullptr;
    for (const auto& card : m_cards) {
        if (card->isFiller() || card->reserved) continue;
        if (card->charaId == a->id || card->charaId == b->id) {
            const BtlChara* met = card->charaId == a->id ? a : b;
            if (first != nullptr && met != first) return true;
            first = met;
        } else if (first != nullptr && ownerHasKind(*card, kBtlCharaMonster)) {
            return false;
        }
    }
    return false;
}

// Reserved monster cards count too. With one card per living monster, 3 living give 3 < 5 and
// there is room; 4 living give 4 < 4 and there is none.
bool BtlTimeline::hasRoomForMonster() const {
    std::int32_t cards = 0;
    for (const auto& card : m_cards) {
        if (!card->isFiller() && ownerHasKind(*card, kBtlCharaMonster)) ++cards;
    }
    const BtlCharaMgr* mgr = charas();
    const std::int32_t living = mgr != nullptr ? mgr->countAlive(kBtlCharaMonster) : 0;
    return cards < std::max(0, 8 - living);
}

std::vector<BtlTimelineCardInfo> BtlTimeline::cardInfo() const {
    std::vector<BtlTimelineCardInfo> info;
    info.reserve(m_cards.size());
    for (const auto& card : m_cards)
        info.push_back({card->charaId, card->position, card->wait, card->portrait});
    return info;
}

// ---- Order ----------------------------------------------------------------------------------

void BtlTimeline::moveCard(std::int32_t from, std::int32_t to) {
    // The target index counts the column with the card already taken out: in A B C D, moving 0 to
    // 2 gives B C A D. Both indices must be valid.
    if (from == to) return;
    auto card = std::move(m_cards[static_cast<std::size_t>(from)]);
    m_cards.erase(m_cards.begin() + from);
    m_cards.insert(m_cards.begin() + to, std::move(card));
}

// Searches only to the right and stops in front of an equal time. A card at 130 ahead of 51, 101
// and 151 goes to index 2, between 101 and 151.
std::int32_t BtlTimeline::moveLater(std::int32_t index) {
    const std::int32_t time = m_cards[static_cast<std::size_t>(index)]->time();
    std::int32_t to = index;
    const auto n = static_cast<std::int32_t>(m_cards.size());
    while (to + 1 < n && m_cards[static_cast<std::size_t>(to + 1)]->time() < time) ++to;
    moveCard(index, to);
    return to;
}

void BtlTimeline::sortByTime() {
    // Equal times keep their order. Card pointers stay good, but column indices taken before the
    // sort may now name other cards.
    std::stable_sort(m_cards.begin(), m_cards.end(),
                     [](const auto& a, const auto& b) { return a->time() < b->time(); });
}
