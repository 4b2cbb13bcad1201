// The timeline's cards, cursors and links.
#include "battle/hud/btl_hud_turn.h"

#include <cstdio>

#include "ui/anim/ui_anim_ctrl.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_node.h"
#include "ui/text/ui_text.h"

namespace {

// Cards sit 35 units apart along y; a link reaches 25 units past its card.
constexpr float kCardPitch = 35.0f;
constexpr float kLinkOverhang = 25.0f;
// Added to y only for links to a card at or after the current one.
constexpr float kFlippedLinkOffset = 22.0f;

// Looked up from the card's node, like the card's other parts, so the same path serves all sixteen
// cards.
constexpr const char* kGaugePath = "timeline_card_bar/timeline_card_break_move";
constexpr const char* kLinkNames[3] = {"link01", "link02", "link03"};

void setImageNo(vantor::UIImage* image, std::int32_t number) {
    if (image != nullptr) image->setImageNo(number, false);
}

}  // namespace

// Looks up every node once and keeps the pointers; the other methods work only on these. A node
// absent from the layout stays null and its part of the view is skipped.
BtlHudTurn::BtlHudTurn(vantor::UINode* root, BtlContext* battle) : BtlHud(root), battle(battle) {
    using namespace btl_hud;
    for (int i = 0; i < kCards; ++i) {
        char name[32];
        // Gives "timeline_card_00" to "timeline_card_15", which fits the buffer with room to
        // spare.
        std::snprintf(name, sizeof name, "timeline_card_%02d", i);
        Card& c = m_cards[static_cast<std::size_t>(i)];
        c.node = findNode(root, name);
        c.chara = findImage(c.node, "timeline_card_chara");
        c.bg = findImage(c.node, "timeline_card_bg");
        c.mark = findImage(c.node, "effectmark");
        c.bar = findNode(c.node, "timeline_card_bar");
        c.gauge = findAnim(c.node, kGaugePath);
        c.breakNode = findNode(c.node, "timeline_card_break");
        c.breakImg = findNode(c.node, "timeline_card_break/timeline_card_break_img");
        c.crossImg = findNode(c.node, "timeline_card_break/timeline_card_cross_img");
        c.count = findText(c.node, "count");
        c.contents = findNode(c.node, "contents");
        c.highlight = findNode(c.node, "timeline_card_highlight");
        c.action = findNode(c.node, "action");
        c.actionTag = findImage(c.node, "action_tag");
        // Every gauge starts full.
        setAnimTime(c.gauge, 1.0f);
    }
    // The links hang under the root, not under a card, since each one spans several cards.
    for (int j = 0; j < kLinks; ++j)
        m_links[static_cast<std::size_t>(j)] = findImage(root, kLinkNames[j]);
    m_turnCursor = findNode(root, "turn_cursor");
    m_targetCursor = findNode(root, "timeline_target_cursor");
    m_fadeIn = findAnim(root, "bg_fade_in");
    m_fadeOut = findAnim(root, "bg_fade_out");
    // Has to come after m_links is filled, or it would find only null entries and leave the links
    // as the layout has them.
    hideLinks();
}

void BtlHudTurn::close() {
    // The time has no effect: hide switches the root off at once. Only the release flag is set
    // here; the nodes are not freed.
    hide(0.25f);
    releaseRequested = true;
}

void BtlHudTurn::show(float) { btl_hud::setVisible(root, true); }
void BtlHudTurn::hide(float) { btl_hud::setVisible(root, false); }

// Once released the layout may be gone: the kept nodes are used only while the root exists.
const BtlHudTurn::Card* BtlHudTurn::card(int index) const {
    // Every card method goes through this check, so a non-null result also guarantees a non-null
    // node.
    if (root == nullptr || index < 0 || index >= kCards) return nullptr;
    const Card& c = m_cards[static_cast<std::size_t>(index)];
    return c.node != nullptr ? &c : nullptr;
}

// A negative picture empties the card's contents. The count picks the counter: 0 hides it, a
// negative one shows "+", and a positive one shows the number.
void BtlHudTurn::setCard(int index, bool hideMark, std::int32_t picture, std::int32_t count) {
    const Card* c = card(index);
    if (c == nullptr) return;
    using btl_hud::setVisible;
    setVisible(c->chara, true);
    // The picture image, highlight and effect mark keep their earlier state on this path.
    if (picture < 0) {
        setVisible(c->bar, false);
        setVisible(c->contents, false);
    } else {
        setVisible(c->contents, true);
        setImageNo(c->chara, picture);
        setVisible(c->highlight, false);
        // The effect mark and the gauge bar appear only on a card without a counter; hideMark
        // suppresses the mark alone.
        setVisible(c->mark, !hideMark && count == 0);
        setVisible(c->bar, count == 0);
    }
    if (count == 0) {
        setVisible(c->count, false);
    } else {
        setVisible(c->count, true);
        if (c->count != nullptr) {
            if (count < 0)
                c->count->setText("+");
            else
                c->count->setText(std::to_string(count).c_str());
        }
    }
    // Every setCard clears the break marker, so setCardBreak has to be called after it to show
    // one.
    setVisible(c->breakNode, false);
}

// Hides the card's parts but leaves its position, scale, colour, contents, highlight and gauge as
// they were. setCard brings the picture back, but the action tag returns only through
// showCardAction.
void BtlHudTurn::resetCard(int index) {
    const Card* c = card(index);
    if (c == nullptr) return;
    using btl_hud::setVisible;
    setVisible(c->chara, false);
    setVisible(c->mark, false);
    setVisible(c->bar, false);
    setVisible(c->breakNode, false);
    setVisible(c->count, false);
    setVisible(c->action, false);
    setImageNo(c->bg, 0);
}

void BtlHudTurn::setCardPosition(int index, const Vector4& position) {
    if (const Card* c = card(index)) c->node->position = position;
}

Vector4 BtlHudTurn::getCardTransform(int index, float* scale) const {
    const Card* c = card(index);
    // A card that can't be used reports scale 0 and a zero position. x stands for the whole scale
    // because setCardScale writes the same value to x, y and z.
    if (scale != nullptr) *scale = c != nullptr ? c->node->scale.x : 0.0f;
    return c != nullptr ? c->node->position : Vector4{0.0f, 0.0f, 0.0f, 0.0f};
}

void BtlHudTurn::setCardScale(int index, float s) {
    if (const Card* c = card(index)) c->node->scale = {s, s, s, 0.0f};
}

// The byte conversion keeps the value modulo 256, negative values included.
void BtlHudTurn::setCardColor(int index, std::int32_t c0, std::int32_t c1, std::int32_t c2) {
    const Card* c = card(index);
    if (c == nullptr) return;
    // For example, 256 becomes 0 and -1 becomes 255; nothing is clamped.
    c->node->color.r = static_cast<std::uint8_t>(c0);
    c->node->color.g = static_cast<std::uint8_t>(c1);
    c->node->color.b = static_cast<std::uint8_t>(c2);
    // Colouring makes the card opaque again, so a call to setCardAlpha must follow setCardColor,
    // not precede it.
    c->node->color.a = 255;
}

void BtlHudTurn::setCardAlpha(int index, std::int32_t alpha) {
    if (const Card* c = card(index))
        c->node->setColorComponent(3, static_cast<std::uint8_t>(alpha));
}

void BtlHudTurn::setCardHighlight(int index, bool on) {
    if (const Card* c = card(index)) btl_hud::setVisible(c->highlight, on);
}

void BtlHudTurn::showCardAction(int index, std::int32_t tag) {
    const Card* c = card(index);
    if (c == nullptr) return;
    btl_hud::setVisible(c->action, true);
    setImageNo(c->actionTag, tag);
}

void BtlHudTurn::hideCardAction(int index) {
    if (const Card* c = card(index)) btl_hud::setVisible(c->action, false);
}

void BtlHudTurn::setCardBreak(int index, float ratio) {
    const Card* c = card(index);
    if (c == nullptr) return;
    using btl_hud::setVisible;
    // Both ends are compared exactly: 1 hides the marker, 0 is broken, and a value such as 0.5
    // shows the marker without its two images.
    if (ratio == 1.0f) {
        setVisible(c->breakNode, false);
    } else {
        // A broken card (0) shows both images; a card on its way back only the marker.
        const bool broken = ratio == 0.0f;
        setVisible(c->breakNode, true);
        setVisible(c->breakImg, broken);
        setVisible(c->crossImg, broken);
    }
    // The gauge follows the ratio in every case, so at 1 it is full again, as the constructor set
    // it.
    btl_hud::setAnimTime(c->gauge, ratio);
}

void BtlHudTurn::setCardEffectLevel(int index, float ratio) {
    const Card* c = card(index);
    if (c == nullptr) return;
    // Set back first, so a card that drops from the full level loses background 1.
    setImageNo(c->bg, 0);
    if (ratio == 0.0f) {
        setImageNo(c->mark, 0);
    } else if (ratio == 1.0f) {
        setImageNo(c->mark, 4);
        setImageNo(c->bg, 1);
    } else {
        // Splits the ratios between 0 and 1 into three steps: 0.2 gives 1, 0.5 gives 1 + 1 = 2 and
        // 0.9 gives 1 + 2 = 3. Image 4 is thus kept for exactly 1.
        setImageNo(c->mark, 1 + static_cast<std::int32_t>(ratio * 100.0f / 34.0f));
    }
}

void BtlHudTurn::showTurnCursor(bool on) {
    // The cursor pointers are not cleared when the root goes, so the root is tested before they
    // are used.
    if (root != nullptr) btl_hud::setVisible(m_turnCursor, on);
}

void BtlHudTurn::placeTurnCursor(int x, int y) {
    // The cursor is offset from the given point: (10, 100) places it at (50, 55).
    if (root != nullptr && m_turnCursor != nullptr)
        m_turnCursor->position = {static_cast<float>(x + 40), static_cast<float>(y - 45), -30.0f,
                                  0.0f};
}

void BtlHudTurn::showTargetCursor(bool on) {
    if (root != nullptr) btl_hud::setVisible(m_targetCursor, on);
}

void BtlHudTurn::placeTargetCursor(int x, int y) {
    // Same x offset as the turn cursor, but 30 units more in y and a different depth, -20 instead
    // of -30.
    if (root != nullptr && m_targetCursor != nullptr)
        m_targetCursor->position = {static_cast<float>(x + 40), static_cast<float>(y - 15), -20.0f,
                                    0.0f};
}

// There are three link nodes: a longer list links only its first three cards.
void BtlHudTurn::setLinks(int current, const std::vector<int>& cards) {
    // Runs before the early return, so a negative current simply clears the links, and a shorter
    // list leaves no old link behind.
    hideLinks();
    if (root == nullptr || current < 0) return;
    for (std::size_t j = 0; j < cards.size() && j < m_links.size(); ++j) {
        vantor::UIImage* link = m_links[j];
        // A missing link node drops its card; the card does not move on to the next link.
        if (link == nullptr) continue;
        const int f = cards[j];
        link->setVisible(true);
        if (f < current) {
            link->scale = {1.0f, 1.0f, 1.0f, 0.0f};
            link->position = {0.0f, kCardPitch * static_cast<float>(f), 0.0f, 0.0f};
            // With current 5 and linked card 2, the link starts at y = 70 and is 3 * 35 + 25 = 130
            // high.
            link->setHeight(static_cast<float>(current - f) * kCardPitch + kLinkOverhang);
        } else {
            // Flipped vertically, hanging from below the linked card.
            link->scale = {1.0f, -1.0f, 1.0f, 0.0f};
            link->position = {0.0f, kCardPitch * static_cast<float>(f) + kFlippedLinkOffset, 0.0f,
                              0.0f};
            // With current 5 and linked card 7, y is 7 * 35 + 22 = 267 and the height 2 * 35 + 25
            // = 95. The difference is taken the other way round here to keep the height positive.
            link->setHeight(static_cast<float>(f - current) * kCardPitch + kLinkOverhang);
        }
    }
}

void BtlHudTurn::hideLinks() {
    // The link images belong to the layout, so without a root they must not be touched.
    if (root == nullptr) return;
    for (vantor::UIImage* link : m_links) btl_hud::setVisible(link, false);
}

void BtlHudTurn::fadeInBackground() {
    // The kept animation is subject to the same rule as the nodes: it is played only while the
    // root exists.
    if (root != nullptr) btl_hud::play(m_fadeIn);
}

void BtlHudTurn::fadeOutBackground() {
    if (root != nullptr) btl_hud::play(m_fadeOut);
}
