// The view of the turn timeline: sixteen cards "timeline_card_%02d" with picture, counter, gauge,
// break marker, effect mark, highlight and action tag, the turn and target cursors, three link
// lines and the background fades. It holds no turn logic: the timeline calls it. Its root is
// "timeline" of the timeline layout. Game thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "battle/hud/btl_hud.h"
#include "gfx/model/gfx_math.h"

class BtlContext;

class BtlHudTurn : public BtlHud {
public:
    static constexpr int kCards = 16;

    BtlHudTurn(vantor::UINode* root, BtlContext* battle);
    void open() override {}
    // Hides, then asks for the release.
    void close() override;
    void show(float seconds) override;
    void hide(float seconds) override;

    // Cards outside 0..15, cards whose node is missing, and every node once the part has no
    // root, are left alone.
    void setCard(int card, bool hideMark, std::int32_t picture, std::int32_t count);
    void resetCard(int card);
    void setCardPosition(int card, const Vector4& position);
    // The position, and the x of the scale in `scale`.
    Vector4 getCardTransform(int card, float* scale) const;
    void setCardScale(int card, float s);
    void setCardColor(int card, std::int32_t c0, std::int32_t c1, std::int32_t c2);
    void setCardAlpha(int card, std::int32_t alpha);
    void setCardHighlight(int card, bool on);
    void showCardAction(int card, std::int32_t tag);
    void hideCardAction(int card);
    void setCardBreak(int card, float ratio);
    void setCardEffectLevel(int card, float ratio);

    void showTurnCursor(bool on);
    void placeTurnCursor(int x, int y);
    void showTargetCursor(bool on);
    void placeTargetCursor(int x, int y);
    // Links from the current card to up to three others (the first three of a longer list).
    void setLinks(int current, const std::vector<int>& cards);
    void hideLinks();
    void fadeInBackground();
    void fadeOutBackground();

    BtlContext* battle;

private:
    // A card's nodes, found once; any of them may be missing.
    struct Card {
        vantor::UINode* node = nullptr;
        vantor::UIImage* chara = nullptr;
        vantor::UIImage* bg = nullptr;
        vantor::UIImage* mark = nullptr;
        vantor::UINode* bar = nullptr;
        vantor::UIAnimCtrl* gauge = nullptr;
        vantor::UINode* breakNode = nullptr;
        vantor::UINode* breakImg = nullptr;
        vantor::UINode* crossImg = nullptr;
        vantor::UIText* count = nullptr;
        vantor::UINode* contents = nullptr;
        vantor::UINode* highlight = nullptr;
        vantor::UINode* action = nullptr;
        vantor::UIImage* actionTag = nullptr;
    };
    static constexpr int kLinks = 3;
    // The card's nodes while the part has a root; null otherwise.
    const Card* card(int index) const;

    std::array<Card, kCards> m_cards{};
    std::array<vantor::UIImage*, kLinks> m_links{};
    vantor::UINode* m_turnCursor = nullptr;
    vantor::UINode* m_targetCursor = nullptr;
    vantor::UIAnimCtrl* m_fadeIn = nullptr;
    vantor::UIAnimCtrl* m_fadeOut = nullptr;
};
