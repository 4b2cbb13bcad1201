// The battle's turn timeline: a column of cards, one per coming turn, sorted by time = position +
// wait. It is built from every combatant's speed plus a random spread, says whose turn comes
// next, takes each command's wait, moves cards when skills say so, holds reserved actions (an
// action that goes off again later) and field-act cards, and starts each new round in the order
// the last one ended in. Fillers (portrait -1, chara id -1) are the free cards that reserved and
// field-act cards take over.
//
// The cards are shown on the HUD's turn view (may be null: every display call is skipped then).
// Cards do not animate yet: each layout puts every card at once at its resting place. Game thread
// only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "data/items/item_instance.h"

class BtlChara;
class BtlCharaMgr;
class BtlContext;
class BtlHudTurn;
class Encounter;

// What a reserved card does when its turn comes.
struct BtlReservedAction {
    // 3 makes the card count as one of its owner's own turns; 2 and 3 leave with their owner.
    std::int32_t kind = 0;
    std::int32_t cardPortrait = -1;
    // Triggers; a negative count is kept as it is (shown as "+").
    std::int32_t count = 0;
    std::int32_t extraCards = 0;
    // A skill command (4) rather than an item command (1), with its value.
    bool skill = false;
    std::int32_t skillValue = 0;
};

class BtlTimelineEntry {
public:
    BtlTimelineEntry(BtlHudTurn* view, std::int32_t slot) : view(view), slot(slot) {}

    std::int32_t time() const { return position + wait; }
    // A free card: no owner and not reserved (a field-act card has no owner when the battle has
    // no place character).
    bool isFiller() const { return charaId < 0 && !reserved; }
    // The card's node shows its portrait and count.
    void show();
    // The card's node emptied.
    void empty();
    // Emptied and a filler again, parked at the end of the round (position 1000).
    void clearAndPark();
    void showMark(std::int32_t mark);
    void hideMark();
    // The card at its screen place.
    void place(float x, float y, float scale);
    void playPopIn();

    BtlHudTurn* view;
    // The layout card "timeline_card_%02d" that shows this entry; fixed.
    std::int32_t slot;
    bool partySide = true;
    bool reserved = false;
    bool fieldAct = false;
    std::int32_t portrait = -1;
    std::int32_t position = 0;
    std::int32_t wait = 0;
    std::int32_t charaId = -1;
    const BtlReservedAction* action = nullptr;  // not owned
    std::int32_t eventId = -1;
    std::int32_t count = 0;
    std::int32_t secondValue = -1;
    vantor::ItemInstance item;
    std::int32_t extra = 0;
    std::int32_t value = 0;

    // What the card's node was last given, for the trace and the tests.
    float x = 0.0f;
    float y = 0.0f;
    float scale = 0.0f;
    std::int32_t mark = -1;
    float breakRatio = 1.0f;
    float gaugeRatio = 0.0f;
    bool highlighted = false;
};

// One card as the battle's trace reads it.
struct BtlTimelineCardInfo {
    std::int32_t charaId;
    std::int32_t position;
    std::int32_t wait;
    std::int32_t portrait;
};

class BtlTimeline {
public:
    static constexpr std::int32_t kColumn = 16;
    static constexpr std::int32_t kRoundEnd = 1000;
    static constexpr std::int32_t kNoCursor = 999;
    static constexpr std::int32_t kLinkEffect = 901;

    explicit BtlTimeline(BtlContext* battle = nullptr) : m_battle(battle) {}
    ~BtlTimeline() { destroy(); }
    BtlTimeline(const BtlTimeline&) = delete;
    BtlTimeline& operator=(const BtlTimeline&) = delete;

    void takeView(BtlHudTurn* view) { m_view = view; }
    BtlHudTurn* view() const { return m_view; }
    // Every card deleted, cursor 999.
    void clear();
    // Clear, and the decided list and link effects given up.
    void destroy();
    // The first round; the battle is the manager's. A null encounter adds no field-act cards.
    void build(BtlCharaMgr& charas, const Encounter* encounter);
    // The cards have no animation yet.
    void update(float /*dt*/) {}

    // ---- Rounds and turns ---------------------------------------------------------------------
    bool isRoundOver(std::int32_t* cardCount = nullptr) const;
    void startNewRound(bool keepOrder);
    // The turn-start result of the character, 0 when no turn is left or the turn is a reserved
    // or field-act card.
    std::int32_t startNextTurn();
    BtlChara* findUndecidedPartyMember(std::int32_t kind) const;
    void setCommandWait(BtlChara* chara, std::int32_t mark, std::int32_t wait);
    void cancelCommand(BtlChara* chara);
    void finishAction(BtlChara* chara, std::int32_t wait);

    // ---- Moving cards -------------------------------------------------------------------------
    void advanceChara(BtlChara* chara, std::int32_t amount, bool animate);
    void delayChara(BtlChara* chara, std::int32_t amount, bool animate);
    void moveCharaToFront(BtlChara* chara);
    void insertCharaTurn(BtlChara* chara, std::int32_t time);
    BtlTimelineEntry* findFillerAt(std::int32_t time) const;
    void removeChara(BtlChara* chara);

    // ---- Reserved and field-act cards ---------------------------------------------------------
    void scheduleReservedAction(BtlChara* owner, const BtlReservedAction* action,
                                std::int32_t eventId, std::int32_t secondValue, std::int32_t value,
                                std::int32_t countBonus, std::int32_t cardBonus,
                                const vantor::ItemInstance* item);
    // Kind -1: every owner.
    void clearReservedOfKind(std::int32_t kind);
    bool dropLastReserved(std::int32_t kind);
    std::int32_t countReserved(std::int32_t kind) const;
    bool isReservedFull(std::int32_t kind) const;
    void addReservedCount(std::int32_t delta, const BtlChara* owner);
    void addFieldActCard(std::int32_t fieldActId);
    bool currentIsPendingReserved() const;
    bool startReservedAction();

    // ---- Look-ups -----------------------------------------------------------------------------
    // A party member's own card; null for the other kinds.
    BtlTimelineEntry* findOwnCard(const BtlChara* chara) const;
    // The own card of a character of any kind: the card with its id without an action (or with
    // a kind-3 one) that is not a field act.
    BtlTimelineEntry* ownCard(const BtlChara* chara) const;
    // The own card's wait; 0 without one.
    std::int32_t waitOf(const BtlChara* chara) const;
    std::int32_t timeOfChara(const BtlChara* chara, bool reserved) const;
    bool areAdjacent(const BtlChara* a, const BtlChara* b) const;
    // False when the monster cards reach max(0, 8 - living monsters).
    bool hasRoomForMonster() const;

    // ---- Links and help -----------------------------------------------------------------------
    void showLinks();
    void collectHelpCandidates(const BtlChara* chara, std::vector<BtlChara*>& group0,
                               std::vector<BtlChara*>& group1, std::size_t n) const;
    void clearLinkEffects();

    // ---- Display ------------------------------------------------------------------------------
    void setBreakRatio(const BtlChara* chara, float ratio);
    void setMonsterGauge(const BtlChara* monster, float ratio);
    bool isAnimating() const { return false; }
    void clearHighlights();
    void highlightTargets(const BtlChara* focused, const std::vector<BtlChara*>& targets);
    void hideAllCards();
    void clearBreakMark(BtlTimelineEntry* card);
    // The layouts of the cards.
    void playSlideIn();
    void layOut(bool emptyFirst);
    void playCursorMove(std::int32_t from, std::int32_t to);
    void playShift(std::int32_t from, std::int32_t to);
    void playJump(std::int32_t from, std::int32_t to);

    // ---- What the damage layer asks beyond the turn order (recorded) -------------------------
    void addCards(std::int32_t count, std::int32_t value);
    void maskCards();
    void markDoubleAction(BtlChara* chara);
    void addActionCard(BtlChara* chara);
    void reduceCard(BtlChara* chara);
    void readmit(BtlChara* chara);
    void dropPendingCard(BtlChara* chara);
    void reportAction(BtlChara* chara, float wait);
    // A called monster's turn: the first free card after the running turn.
    void registerCharacter(BtlChara* chara);

    // ---- State --------------------------------------------------------------------------------
    std::size_t size() const { return m_cards.size(); }
    const BtlTimelineEntry* card(std::size_t index) const {
        return index < m_cards.size() ? m_cards[index].get() : nullptr;
    }
    std::vector<BtlTimelineCardInfo> cardInfo() const;
    std::int32_t cursor() const { return m_cursor; }
    const std::vector<BtlChara*>& decided() const { return m_decided; }
    std::int32_t runningReservedId() const { return m_runningReservedId; }
    const BtlTimelineEntry* runningReservedCard() const { return m_runningReserved; }
    std::int32_t linkEffect(std::size_t position) const { return m_linkEffects[position]; }
    const std::vector<std::int32_t>& linkEffectList(std::size_t position) const {
        return m_linkEffectLists[position];
    }
    bool hidden() const { return m_hidden; }
    std::int32_t highlightFlag() const { return m_highlight; }

    // The chain's value (-1 none) and whether the chain reward was given.
    std::int32_t chainValue = -1;
    bool chainRewardFlag = false;

    // New rounds started in this battle.
    std::int32_t roundsStarted = 0;

private:
    // The index a card taken from `from` goes to among the others: behind the last whose time is
    // below `time` (with pastEqual, at most `time`).
    std::int32_t indexAmongOthers(std::int32_t from, std::int32_t time, bool pastEqual) const;
    BtlChara* ownerOf(const BtlTimelineEntry& card) const;
    BtlCharaMgr* charas() const;
    std::int32_t indexOf(const BtlTimelineEntry* card) const;
    BtlTimelineEntry* cursorCard() const;
    BtlTimelineEntry* addCard(std::int32_t position);
    // The card at from moved to to, the others keeping their order.
    void moveCard(std::int32_t from, std::int32_t to);
    // Before the first later card whose time is at least the card's.
    std::int32_t moveLater(std::int32_t index);
    void sortByTime();
    bool ownerHasKind(const BtlTimelineEntry& card, std::int32_t kind) const;
    void placeCards();
    void storeLinkEffect(std::int32_t position, std::int32_t handle);

    BtlContext* m_battle;  // not owned
    BtlCharaMgr* m_charas = nullptr;
    BtlHudTurn* m_view = nullptr;
    std::vector<std::unique_ptr<BtlTimelineEntry>> m_cards;
    std::int32_t m_highlight = 0;
    std::int32_t m_runningReservedId = -1;
    BtlTimelineEntry* m_runningReserved = nullptr;
    bool m_hidden = false;
    std::int32_t m_cursor = kNoCursor;
    std::vector<BtlChara*> m_decided;
    std::array<std::int32_t, 4> m_linkEffects{-1, -1, -1, -1};
    std::array<std::vector<std::int32_t>, 4> m_linkEffectLists;
};

// Mask 649 of the target filter: standing, not gone, awake (no status 17) and a stun gauge
// above 0.
bool btlTimelineCanAct(const BtlChara& chara);
