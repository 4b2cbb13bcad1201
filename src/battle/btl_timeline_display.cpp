// The timeline's cards on the turn view: the entries' display, the layouts, the gauges, the
// highlights and the hiding.
#include <cstdint>
#include <vector>

#include "battle/btl_timeline.h"
#include "battle/chara/btl_chara.h"
#include "battle/hud/btl_hud_turn.h"

// ---- Entry ----------------------------------------------------------------------------------

void BtlTimelineEntry::show() {
    // Uses the fixed slot, not the column index, so a moved card still draws on its own node.
    if (view != nullptr) view->setCard(slot, partySide, portrait, count);
}

void BtlTimelineEntry::empty() {
    if (view != nullptr) view->resetCard(slot);
}

void BtlTimelineEntry::clearAndPark() {
    empty();
    // With reserved false and charaId -1, isFiller is true and the card can be handed out again.
    reserved = false;
    fieldAct = false;
    portrait = -1;
    charaId = -1;
    action = nullptr;
    eventId = -1;
    count = 0;
    secondValue = -1;
    value = 0;
    extra = 0;
    item.clear();
    // Only the position changes: the card is not moved in the column here, and its wait stays
    // until it is reset elsewhere.
    position = BtlTimeline::kRoundEnd;
}

void BtlTimelineEntry::showMark(std::int32_t shown) {
    mark = shown;
    if (view != nullptr) view->showCardAction(slot, shown);
}

void BtlTimelineEntry::hideMark() {
    mark = -1;
    if (view != nullptr) view->hideCardAction(slot);
}

void BtlTimelineEntry::place(float px, float py, float s) {
    // Kept even without a view, because highlightTargets reads x and y back to place its cursor.
    x = px;
    y = py;
    scale = s;
    if (view == nullptr) return;
    // The third coordinate grows with y: the top card at 45 gets about -1.92 and the sixteenth at
    // 570 about -1.03, so cards lower in the column have the larger value.
    view->setCardPosition(slot, {px, py, py / 588.0f - 2.0f, 0.0f});
    // The layouts give the scale in percent.
    view->setCardScale(slot, s / 100.0f);
}

// Least form: the card stays where it is (the pop-in's fade and slide come with the animation).
void BtlTimelineEntry::playPopIn() { place(x, y, scale); }

// ---- Display --------------------------------------------------------------------------------

// Least form of every layout until the cards animate: each card at column index i rests at
// (100, 45 + 35 i) with scale 80.
void BtlTimeline::placeCards() {
    // The column index decides the place and the slot decides the node, so this has to run again
    // after a reorder for the screen to follow.
    for (std::size_t i = 0; i < m_cards.size(); ++i)
        m_cards[i]->place(100.0f, 45.0f + 35.0f * static_cast<float>(i), 80.0f);
}

void BtlTimeline::playSlideIn() {
    placeCards();
    if (m_view != nullptr) m_view->showTurnCursor(false);
    clearHighlights();
}

void BtlTimeline::layOut(bool /*emptyFirst*/) {
    placeCards();
    if (m_view != nullptr) m_view->showTurnCursor(false);
    clearHighlights();
}

void BtlTimeline::playCursorMove(std::int32_t /*from*/, std::int32_t to) {
    placeCards();
    if (m_view == nullptr) return;
    m_view->showTurnCursor(true);
    // Uses the same 35 per step as the cards but without their 45 offset: for index 3 the card
    // rests at y 150 and the cursor is given 105.
    m_view->placeTurnCursor(140, 35 * to);
}

void BtlTimeline::playShift(std::int32_t /*from*/, std::int32_t /*to*/) { placeCards(); }

void BtlTimeline::playJump(std::int32_t from, std::int32_t to) {
    // An unchanged index means the order is the same, so there is nothing to place again.
    if (from != to) placeCards();
}

// Applies the same test as ownCard but does not stop at the first match, so an ordinary card and a
// kind-3 reserved card of one character both get the ratio.
void BtlTimeline::setBreakRatio(const BtlChara* chara, float ratio) {
    if (chara == nullptr) return;
    for (auto& card : m_cards) {
        if (card->charaId != chara->id || card->fieldAct || card->isFiller()) continue;
        if (card->action != nullptr && card->action->kind != 3) continue;
        card->breakRatio = ratio;
        if (m_view != nullptr) m_view->setCardBreak(card->slot, ratio);
    }
}

// Covers every own-turn card of the monster, in the way setBreakRatio does; reserved cards of
// other kinds are left alone.
void BtlTimeline::setMonsterGauge(const BtlChara* monster, float ratio) {
    if (monster == nullptr) return;
    for (auto& card : m_cards) {
        if (card->charaId != monster->id || card->fieldAct || card->isFiller()) continue;
        if (card->action != nullptr && card->action->kind != 3) continue;
        card->gaugeRatio = ratio;
        if (m_view != nullptr) m_view->setCardEffectLevel(card->slot, ratio);
    }
}

void BtlTimeline::clearHighlights() {
    m_highlight = 0;
    for (auto& card : m_cards) {
        if (card->isFiller()) continue;
        card->highlighted = false;
        if (m_view != nullptr) m_view->setCardHighlight(card->slot, false);
    }
    if (m_view != nullptr) m_view->showTargetCursor(false);
}

// Starts from a cleared state, so highlights of an earlier selection do not linger. Null targets
// and targets without a card are skipped, and the focused character need not be among the targets.
void BtlTimeline::highlightTargets(const BtlChara* focused, const std::vector<BtlChara*>& targets) {
    clearHighlights();
    m_highlight = 1;
    for (const BtlChara* target : targets) {
        BtlTimelineEntry* card = ownCard(target);
        if (card == nullptr) continue;
        card->highlighted = true;
        if (m_view != nullptr) m_view->setCardHighlight(card->slot, true);
    }
    const BtlTimelineEntry* card = ownCard(focused);
    // Without a card for the focused character the target cursor stays hidden, as clearHighlights
    // left it.
    if (card == nullptr || m_view == nullptr) return;
    m_view->showTargetCursor(true);
    m_view->placeTargetCursor(static_cast<int>(card->x), static_cast<int>(card->y));
}

// Empties only the nodes; the entries keep their owners, times and order, so the turn order goes
// on unchanged.
void BtlTimeline::hideAllCards() {
    m_hidden = true;
    for (auto& card : m_cards) card->empty();
}

void BtlTimeline::clearBreakMark(BtlTimelineEntry* card) {
    if (card == nullptr) return;
    // 1.0 is also the ratio a new card starts with.
    card->breakRatio = 1.0f;
    if (m_view != nullptr) m_view->setCardBreak(card->slot, 1.0f);
}
