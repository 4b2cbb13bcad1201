// The timeline view: its cards' markers, gauge, break marker and effect mark, their transforms
// and colours, the cursors, the links and the background fades.
#include "battle/hud/btl_hud_turn.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "battle/hud/btl_hud_test_support.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_node.h"
#include "ui/text/jtext.h"
#include "ui/text/ui_text.h"

namespace btl_hud_turn_test {
namespace {

using btl_hud_test::BtlHudTest;
using btl_hud_test::el;
using btl_hud_test::Element;

// Builds a small timeline layout in code, hands its "timeline" node to a BtlHudTurn and checks
// what each call leaves on the nodes. The element builders describe the cards, cursors, links and
// fades by name, and the fixture's lookups use the same names, so the two must change together.
// SetUp writes the animation file, loads the layout that refers to it and then creates the part;
// TearDown undoes this in reverse. The tests call the part and read visibility, image numbers,
// colours, positions and gauge times back from the nodes. Many first put a node in the opposite
// state, so that a call which did nothing would fail.
constexpr const char* kAnimFile = "Saves/ui/uia_btl_hud_turn_test.xml";

// The gauge's fill fades in over one second (30 frames), so its alpha shows the applied time.
std::string animXml() {
    // A key pairs a frame with a colour whose fourth number is the alpha. Only the alpha differs
    // between the two keys, so linear interpolation at half a second gives about half of 255.
    auto key = [](const char* frame, const char* value) {
        return el("key", {{"frame", frame}, {"value", value}});
    };
    // The animation must be called "fill", because the bind_node in card() asks for it by that
    // name.
    return z64test::uiLayoutXml(
        el("root", {},
           {el("anim", {{"name", "fill"}},
               {el("curve", {{"attr", "color"}, {"interpolate", "linear"}},
                   {key("0", "255,255,255,0"), key("30", "255,255,255,255")})})}));
}

Element image(const char* name) { return el("image", {{"name", name}}); }
// The children are taken by value and moved on, so a caller may pass a temporary list or keep its
// own copy.
Element node(const char* name, std::vector<Element> children = {}) {
    return el("node", {{"name", name}}, std::move(children));
}

// Describes one card with every node the tests look up. Paths such as "timeline_card_bar/fill" or
// "action/action_tag" depend on the nesting here, not only on the names.
Element card(int index) {
    char name[32];
    // Two digits with a leading zero: index 4 gives timeline_card_04 and index 15 gives
    // timeline_card_15. The lookup in at() formats the name the same way.
    std::snprintf(name, sizeof name, "timeline_card_%02d", index);
    // The gauge control sits beside the fill image it binds, inside the bar node. A time applied
    // to the control therefore shows up as the fill's animated colour, which fillAlpha() reads.
    return node(name,
                {image("timeline_card_chara"), image("timeline_card_bg"), image("effectmark"),
                 node("timeline_card_bar",
                      {image("fill"), el("anim_ctrl", {{"name", "timeline_card_break_move"}},
                                         {el("bind_node", {{"node", "fill"}, {"anim", "fill"}})})}),
                 node("timeline_card_break",
                      {image("timeline_card_break_img"), image("timeline_card_cross_img")}),
                 el("text", {{"name", "count"}}), node("contents"), node("timeline_card_highlight"),
                 node("action", {image("action_tag")})});
}

// Owns one loaded layout and one part built on it for each test. The root pointer belongs to the
// database, so it is valid only between loading and unloading.
class BtlHudTurnTest : public BtlHudTest {
protected:
    void SetUp() override {
        BtlHudTest::SetUp();
        // A fatal assertion in the base class only leaves the base's SetUp, so its failure has to
        // be checked here before going on.
        if (HasFatalFailure()) return;
        // The animation file has to exist before the layout is loaded, because the layout's
        // load_anim command names it.
        write(kAnimFile, animXml());
        std::vector<Element> cards;
        // One card for each index the part handles, as the construction test reads the gauge of
        // every one of them.
        for (int i = 0; i < BtlHudTurn::kCards; ++i) cards.push_back(card(i));
        cards.push_back(node("turn_cursor"));
        cards.push_back(node("timeline_target_cursor"));
        for (const char* link : {"link01", "link02", "link03"}) cards.push_back(image(link));
        cards.push_back(el("anim_ctrl", {{"name", "bg_fade_in"}, {"delay", "0.5"}}));
        cards.push_back(el("anim_ctrl", {{"name", "bg_fade_out"}, {"delay", "0.5"}}));
        // The load_anim command stands ahead of the timeline node, so the animation is named
        // before the gauges that bind it.
        loadLayout(db, {el("command", {{"load_anim", kAnimFile}}), node("timeline", cards)},
                   "uil_btl_hud_turn_test.xml");
        if (HasFatalFailure()) return;
        root = find(db, "timeline");
        ASSERT_NE(root, nullptr);
        turn = std::make_unique<BtlHudTurn>(root, &battle);
    }
    // The part goes first because it was built on nodes that the database owns; unloading first
    // would leave it with pointers to nodes that are gone.
    void TearDown() override {
        turn.reset();
        db.unload();
        BtlHudTest::TearDown();
    }
    // Finds a node below a card, or the card itself when the path is null. The result is null for
    // an unknown card or path, and callers other than shown() use it unchecked, so they must pass
    // names that card() creates.
    vantor::UINode* at(int card, const char* path) {
        char name[32];
        std::snprintf(name, sizeof name, "timeline_card_%02d", card);
        vantor::UINode* c = root->findNode(name);
        return c == nullptr ? nullptr : path == nullptr ? c : c->findNode(path);
    }
    // A missing node is recorded as a failure and then reads as hidden. A misspelt path therefore
    // cannot pass an EXPECT_FALSE unnoticed.
    bool shown(int card, const char* path) {
        vantor::UINode* n = at(card, path);
        EXPECT_NE(n, nullptr) << path;
        return n != nullptr && n->isVisible();
    }
    void setShown(int card, const char* path, bool on) { at(card, path)->setVisible(on); }
    std::int32_t imageNo(int card, const char* path) {
        return at(card, path)->asImage()->getImageNo();
    }
    std::string countText(int card) { return at(card, "count")->asText()->getJText()->text(); }
    vantor::UIAnimCtrl* gauge(int card) {
        return at(card, "timeline_card_bar/timeline_card_break_move")->asAnimCtrl();
    }
    // Reads the colour the animation wrote, which is separate from the node's own color that
    // setCardAlpha and setCardColor change.
    std::uint8_t fillAlpha(int card) { return at(card, "timeline_card_bar/fill")->animColor.a; }
    vantor::UIImage* link(const char* name) { return root->findNode(name)->asImage(); }

    vantor::UIDataBase db;
    vantor::UINode* root = nullptr;
    std::unique_ptr<BtlHudTurn> turn;
};

// A full gauge stands at time 1, which is frame 30 of the animation, where the fill's alpha
// reaches 255.
TEST_F(BtlHudTurnTest, ConstructionFillsEveryGaugeAndHidesTheLinks) {
    for (int i = 0; i < BtlHudTurn::kCards; ++i) {
        EXPECT_FLOAT_EQ(gauge(i)->time, 1.0f) << i;
        EXPECT_EQ(fillAlpha(i), 255) << i;
    }
    for (const char* name : {"link01", "link02", "link03"}) EXPECT_FALSE(link(name)->isVisible());
}

// Each case starts with the picture hidden and every other marker shown.
TEST_F(BtlHudTurnTest, SetCardShowsPictureMarkerBarAndCounter) {
    // The first three fields are the arguments of setCard. The flags are the visibility expected
    // afterwards, and the last two fields are the expected picture number and counter text.
    struct Case {
        bool hideMark;
        std::int32_t picture;
        std::int32_t count;
        bool contents, bar, mark, highlight, counter;
        std::int32_t image;
        const char* text;
    };
    // With a picture, a count of 0 shows the bar and leaves the counter hidden with its text
    // untouched. A count of 3 hides the bar and the mark and prints "3", while -2 prints "+". The
    // hideMark argument matters only in the second row, where it alone removes the mark.
    const Case cases[] = {
        {false, 7, 0, true, true, true, false, false, 7, "x"},
        {true, 7, 0, true, true, false, false, false, 7, "x"},
        {false, 7, 3, true, false, false, false, true, 7, "3"},
        {false, 7, -2, true, false, false, false, true, 7, "+"},
        // No picture: the picture node stays shown, mark and highlight are left as they were.
        {false, -1, 0, false, false, true, true, false, 99, "x"},
        {true, -1, 5, false, false, true, true, true, 99, "5"},
    };
    const int c = 4;
    // Card 3 is the neighbour of the card under test. Its picture is hidden here so that a call
    // reaching the wrong card would show it.
    setShown(3, "timeline_card_chara", false);
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.picture) + " " + std::to_string(k.count) + " " +
                     std::to_string(k.hideMark));
        setShown(c, "timeline_card_chara", false);
        for (const char* p : {"contents", "timeline_card_bar", "effectmark",
                              "timeline_card_highlight", "count", "timeline_card_break"})
            setShown(c, p, true);
        // The image number 99 and the text "x" are values no case passes in, so finding them
        // afterwards proves that setCard did not write there.
        at(c, "timeline_card_chara")->asImage()->setImageNo(99, false);
        at(c, "count")->asText()->setText("x");
        turn->setCard(c, k.hideMark, k.picture, k.count);
        EXPECT_TRUE(shown(c, "timeline_card_chara"));
        EXPECT_EQ(shown(c, "contents"), k.contents);
        EXPECT_EQ(shown(c, "timeline_card_bar"), k.bar);
        EXPECT_EQ(shown(c, "effectmark"), k.mark);
        EXPECT_EQ(shown(c, "timeline_card_highlight"), k.highlight);
        EXPECT_EQ(shown(c, "count"), k.counter);
        // The break marker was shown before the call and has to be hidden in every case, whatever
        // the picture or the count.
        EXPECT_FALSE(shown(c, "timeline_card_break"));
        EXPECT_EQ(imageNo(c, "timeline_card_chara"), k.image);
        EXPECT_EQ(countText(c), k.text);
    }
    // Other cards, and cards outside the sixteen, are left alone.
    EXPECT_FALSE(shown(3, "timeline_card_chara"));
    // The numbers -1 and 16 lie just outside the valid range of 0 to 15. No expectation follows,
    // so the calls only have to return normally.
    turn->setCard(-1, false, 1, 0);
    turn->setCard(16, false, 1, 0);
}

// Uses the last valid card, 15, and brings its markers up before the reset so that each has
// something to lose.
TEST_F(BtlHudTurnTest, ResetCardHidesItsMarkersAndClearsTheBackground) {
    const int c = 15;
    turn->setCard(c, false, 3, 0);
    turn->showCardAction(c, 2);
    // The break marker and the counter are switched on by hand, because setCard with a count of 0
    // has just hidden both.
    setShown(c, "timeline_card_break", true);
    setShown(c, "count", true);
    turn->setCardEffectLevel(c, 1.0f);
    // Confirms that the full effect level really changed the background to 1; otherwise the 0
    // expected after the reset would prove nothing.
    ASSERT_EQ(imageNo(c, "timeline_card_bg"), 1);
    turn->resetCard(c);
    for (const char* p : {"timeline_card_chara", "effectmark", "timeline_card_bar",
                          "timeline_card_break", "count", "action"})
        EXPECT_FALSE(shown(c, p)) << p;
    // The contents node is the exception: a reset card keeps it shown.
    EXPECT_TRUE(shown(c, "contents"));
    EXPECT_EQ(imageNo(c, "timeline_card_bg"), 0);
}

TEST_F(BtlHudTurnTest, CardTransformColourAlphaHighlightAndAction) {
    const int c = 3;
    turn->setCardPosition(c, {10.0f, 20.0f, 30.0f, 1.0f});
    turn->setCardScale(c, 0.5f);
    float scale = 0.0f;
    // The position comes back as the return value and the scale through the pointer.
    const Vector4 position = turn->getCardTransform(c, &scale);
    EXPECT_EQ(position.x, 10.0f);
    EXPECT_EQ(position.y, 20.0f);
    EXPECT_EQ(position.z, 30.0f);
    EXPECT_EQ(position.w, 1.0f);
    EXPECT_EQ(scale, 0.5f);
    // One scale factor is spread over x, y and z, while w is set to 0.
    const Vector4 s = at(c, nullptr)->scale;
    EXPECT_EQ(s.x, 0.5f);
    EXPECT_EQ(s.y, 0.5f);
    EXPECT_EQ(s.z, 0.5f);
    EXPECT_EQ(s.w, 0.0f);

    vantor::UINode* n = at(c, nullptr);
    turn->setCardAlpha(c, 10);
    EXPECT_EQ(n->color.a, 10);
    // Colour parts keep only their low byte: 300 becomes 300 - 256 = 44, -1 becomes 255 and 256
    // becomes 0. The call also puts the alpha back to 255, undoing the 10 set just before.
    turn->setCardColor(c, 300, -1, 256);
    EXPECT_EQ(n->color.r, 44);
    EXPECT_EQ(n->color.g, 255);
    EXPECT_EQ(n->color.b, 0);
    EXPECT_EQ(n->color.a, 255);
    // The alpha wraps in the same way, and setting it leaves the colour parts as they were.
    turn->setCardAlpha(c, 300);
    EXPECT_EQ(n->color.a, 44);
    EXPECT_EQ(n->color.r, 44);

    turn->setCardHighlight(c, true);
    EXPECT_TRUE(shown(c, "timeline_card_highlight"));
    turn->setCardHighlight(c, false);
    EXPECT_FALSE(shown(c, "timeline_card_highlight"));
    // Hidden first, so that showCardAction has to show the node as well as choose the tag's image.
    setShown(c, "action", false);
    turn->showCardAction(c, 6);
    EXPECT_TRUE(shown(c, "action"));
    EXPECT_EQ(imageNo(c, "action/action_tag"), 6);
    turn->hideCardAction(c);
    EXPECT_FALSE(shown(c, "action"));
}

// The marker and its two images depend on the ratio in steps, while the gauge takes every ratio as
// its time.
TEST_F(BtlHudTurnTest, BreakMarkerFollowsTheRatioAndTheGaugeAlways) {
    struct Case {
        float ratio;
        bool marker, images;
        std::uint8_t alpha;
    };
    // Each case starts from the opposite; at 1 the images are left as they were (shown).
    const Case cases[] = {
        {0.0f, true, true, 0}, {0.5f, true, false, 127}, {1.0f, false, true, 255}};
    const int c = 9;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.ratio);
        setShown(c, "timeline_card_break", !k.marker);
        // The images start hidden for ratio 0, which must show them, and shown for 0.5, which must
        // hide them.
        setShown(c, "timeline_card_break/timeline_card_break_img", k.ratio != 0.0f);
        setShown(c, "timeline_card_break/timeline_card_cross_img", k.ratio != 0.0f);
        turn->setCardBreak(c, k.ratio);
        EXPECT_EQ(shown(c, "timeline_card_break"), k.marker);
        EXPECT_EQ(shown(c, "timeline_card_break/timeline_card_break_img"), k.images);
        EXPECT_EQ(shown(c, "timeline_card_break/timeline_card_cross_img"), k.images);
        EXPECT_FLOAT_EQ(gauge(c)->time, k.ratio);
        // Half of 255 is 127.5, so a tolerance of 1 accepts the result rounded either way.
        EXPECT_NEAR(fillAlpha(c), k.alpha, 1);
    }
}

TEST_F(BtlHudTurnTest, EffectLevelPicksTheMarkAndTheFullBackground) {
    struct Case {
        float ratio;
        std::int32_t mark, bg;
    };
    // The mark rises in steps with the ratio, but mark 4 and background 1 need the full ratio:
    // 0.99 still gives mark 3 and background 0.
    const Case cases[] = {{0.0f, 0, 0}, {0.2f, 1, 0},  {0.5f, 2, 0},
                          {0.7f, 3, 0}, {0.99f, 3, 0}, {1.0f, 4, 1}};
    const int c = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.ratio);
        // Starting from 1 makes the lower levels prove that they write 0 to the background instead
        // of leaving it alone.
        at(c, "timeline_card_bg")->asImage()->setImageNo(1, false);
        turn->setCardEffectLevel(c, k.ratio);
        EXPECT_EQ(imageNo(c, "effectmark"), k.mark);
        EXPECT_EQ(imageNo(c, "timeline_card_bg"), k.bg);
    }
}

TEST_F(BtlHudTurnTest, CursorsSitBesideTheirCards) {
    vantor::UINode* turnCursor = root->findNode("turn_cursor");
    vantor::UINode* target = root->findNode("timeline_target_cursor");
    // Both cursors sit 40 to the right of the given point but differ in height and depth. The turn
    // cursor goes 45 up, from 200 to 155, at z -30; the target cursor goes 15 up, from 30 to 15,
    // at z -20.
    turn->placeTurnCursor(100, 200);
    turn->placeTargetCursor(-10, 30);
    EXPECT_EQ(turnCursor->position.x, 140.0f);
    EXPECT_EQ(turnCursor->position.y, 155.0f);
    EXPECT_EQ(turnCursor->position.z, -30.0f);
    EXPECT_EQ(turnCursor->position.w, 0.0f);
    EXPECT_EQ(target->position.x, 30.0f);
    EXPECT_EQ(target->position.y, 15.0f);
    EXPECT_EQ(target->position.z, -20.0f);
    EXPECT_EQ(target->position.w, 0.0f);
    turn->showTurnCursor(false);
    turn->showTargetCursor(false);
    EXPECT_FALSE(turnCursor->isVisible());
    EXPECT_FALSE(target->isVisible());
    // Showing one cursor must not bring back the other, so each keeps its own visibility.
    turn->showTurnCursor(true);
    EXPECT_TRUE(turnCursor->isVisible());
    EXPECT_FALSE(target->isVisible());
}

TEST_F(BtlHudTurnTest, LinksSpanFromTheirCardToTheCurrentOne) {
    struct Want {
        const char* name;
        float scaleY, y, height;
    };
    // Compares a link's whole transform and its image height, so a link must be shown, unrotated
    // in x and z scale, and placed at x 0.
    const auto check = [&](const Want& w) {
        SCOPED_TRACE(w.name);
        vantor::UIImage* l = link(w.name);
        EXPECT_TRUE(l->isVisible());
        EXPECT_EQ(l->scale.x, 1.0f);
        EXPECT_EQ(l->scale.y, w.scaleY);
        EXPECT_EQ(l->scale.z, 1.0f);
        EXPECT_EQ(l->scale.w, 0.0f);
        EXPECT_EQ(l->position.x, 0.0f);
        EXPECT_EQ(l->position.y, w.y);
        EXPECT_EQ(l->position.z, 0.0f);
        EXPECT_EQ(l->getImageParams().height, w.height);
    };
    // Above the current card, below it, and on it.
    turn->setLinks(5, {2, 9, 5});
    // Cards are 35 apart. The link from card 2 to card 5 starts at 2 * 35 = 70 and is 3 * 35 + 25
    // = 130 high.
    check({"link01", 1.0f, 70.0f, 130.0f});
    // A card below the current one flips the link with a y scale of -1 and adds 22 to its start: 9
    // * 35 + 22 = 337, with a height of 4 * 35 + 25 = 165.
    check({"link02", -1.0f, 337.0f, 165.0f});
    // A link to the current card itself counts as one from below: 5 * 35 + 22 = 197, with the bare
    // height of 25.
    check({"link03", -1.0f, 197.0f, 25.0f});

    // A shorter list hides the links it does not use.
    turn->setLinks(1, {0});
    check({"link01", 1.0f, 0.0f, 60.0f});
    EXPECT_FALSE(link("link02")->isVisible());
    EXPECT_FALSE(link("link03")->isVisible());

    // A longer one links its first three.
    turn->setLinks(4, {0, 1, 2, 3});
    // The third entry, card 2, gets link03: it starts at 70 and is 2 * 35 + 25 = 95 high. The
    // fourth entry has no link to use.
    check({"link03", 1.0f, 70.0f, 95.0f});

    // No current card: only hiding.
    link("link01")->position.y = 12.0f;
    // The value 12 is one that no card position gives, so finding it afterwards shows that the
    // link was hidden without being placed again.
    turn->setLinks(-1, {7});
    for (const char* name : {"link01", "link02", "link03"}) EXPECT_FALSE(link(name)->isVisible());
    EXPECT_EQ(link("link01")->position.y, 12.0f);

    // The links are set once more because the previous call hid them all, and hideLinks needs
    // visible ones to act on.
    turn->setLinks(4, {0, 1});
    turn->hideLinks();
    for (const char* name : {"link01", "link02", "link03"}) EXPECT_FALSE(link(name)->isVisible());
}

TEST_F(BtlHudTurnTest, BackgroundFadesPlayTheirAnimations) {
    vantor::UIAnimCtrl* in = root->findNode("bg_fade_in")->asAnimCtrl();
    vantor::UIAnimCtrl* out = root->findNode("bg_fade_out")->asAnimCtrl();
    turn->fadeInBackground();
    EXPECT_TRUE(in->playing);
    // Fading in must start only its own animation; the check comes before the fade out, which
    // starts the other.
    EXPECT_FALSE(out->playing);
    turn->fadeOutBackground();
    EXPECT_TRUE(out->playing);
}

// Once released, the part leaves its layout alone.
TEST_F(BtlHudTurnTest, ARootlessPartTouchesNothing) {
    // After the release the calls below must have no effect, although the layout is still loaded
    // and root still points to its nodes.
    turn->release();
    setShown(2, "timeline_card_chara", false);
    turn->setCard(2, false, 4, 0);
    turn->setCardBreak(2, 0.0f);
    turn->setLinks(3, {1});
    turn->fadeInBackground();
    EXPECT_FALSE(shown(2, "timeline_card_chara"));
    // The gauge still has the time 1 from construction; a working setCardBreak with ratio 0 would
    // have moved it to 0.
    EXPECT_FLOAT_EQ(gauge(2)->time, 1.0f);
    EXPECT_FALSE(link("link01")->isVisible());
    EXPECT_FALSE(root->findNode("bg_fade_in")->asAnimCtrl()->playing);
}

}  // namespace
}  // namespace btl_hud_turn_test
