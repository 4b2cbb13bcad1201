// The timeline's cards, cursors and links.
#include "battle/hud/btl_hud_turn.h"

BtlHudTurn::BtlHudTurn(vantor::UINode* root, BtlContext* battle) : BtlHud(root), battle(battle) {}
void BtlHudTurn::close() {
    hide(0.25f);
    releaseRequested = true;
}
void BtlHudTurn::show(float) { btl_hud::setVisible(root, true); }
void BtlHudTurn::hide(float) { btl_hud::setVisible(root, false); }
void BtlHudTurn::setCard(int, bool, std::int32_t, std::int32_t) {}
void BtlHudTurn::resetCard(int) {}
void BtlHudTurn::setCardPosition(int, const Vector4&) {}
Vector4 BtlHudTurn::getCardTransform(int, float* scale) const {
    if (scale != nullptr) *scale = 0.0f;
    return {0.0f, 0.0f, 0.0f, 0.0f};
}
void BtlHudTurn::setCardScale(int, float) {}
void BtlHudTurn::setCardColor(int, std::int32_t, std::int32_t, std::int32_t) {}
void BtlHudTurn::setCardAlpha(int, std::int32_t) {}
void BtlHudTurn::setCardHighlight(int, bool) {}
void BtlHudTurn::showCardAction(int, std::int32_t) {}
void BtlHudTurn::hideCardAction(int) {}
void BtlHudTurn::setCardBreak(int, float) {}
void BtlHudTurn::setCardEffectLevel(int, float) {}
void BtlHudTurn::showTurnCursor(bool) {}
void BtlHudTurn::placeTurnCursor(int, int) {}
void BtlHudTurn::showTargetCursor(bool) {}
void BtlHudTurn::placeTargetCursor(int, int) {}
void BtlHudTurn::setLinks(int, const std::vector<int>&) {}
void BtlHudTurn::hideLinks() {}
void BtlHudTurn::fadeInBackground() {}
void BtlHudTurn::fadeOutBackground() {}
