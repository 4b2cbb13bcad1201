// The field icons: the emotion templates and their clones, the balloon pictures and the button
// text, the double balloon, the placements, the visibility rules, the colour, and the gimmick
// balloon with its blink and on-screen switch.
#include "field/hud/fm_icon.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/modes/core/object_heap.h"
#include "event/chara/chara.h"
#include "event/chara/chara_data_table.h"
#include "event/chara/chara_services.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "field/chara/fm_character.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_player.h"
#include "field/data/fm_data_enemy.h"
#include "field/world/field_mode_link.h"
#include "save/state/event_state.h"
#include "ui/database/ui_database.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_node.h"
#include "ui/text/jtext.h"
#include "ui/text/jtext_test_support.h"
#include "ui/text/ui_text.h"

namespace fm_icon_test {
namespace {

// Builds a small copy of the icon layout in memory and drives both icon classes through it without
// the HUD manager. The fixture gives the tests hidden templates, a player in the character manager
// and a person with id 30 as the usual owner, while EventLink stands in for a running field event.
// Each test sets an icon up, calls its placing or updating methods as a frame would, and reads the
// result back from the cloned nodes. The player id and the mode link are state outside the
// fixture, so each is put back when its user is done.
constexpr std::int32_t kPlayerId = 0;
constexpr float kBalloonWidth = 48.0f;

// A mode link whose runner holds one event, with an id or without.
class EventLink : public FieldModeLink {
public:
    // Takes the index of the one event to run, with -1 for an event without an id. The runner is a
    // member, so it is already built when the event is given its address.
    explicit EventLink(std::int32_t eventIndex) {
        EventStartParam param;
        param.eventIndex = eventIndex;
        EXPECT_TRUE(runner.pushEvent(vantor::newObject<Event>(param, &runner), 0));
        // Registered last, once the event is queued, so a reader of the link finds the runner
        // filled.
        setFieldModeLink(this);
    }
    // Unregistered before the runner member is destroyed, so the global link does not point at a
    // dead object.
    ~EventLink() override { setFieldModeLink(nullptr); }
    EventRunner* eventRunner() override { return &runner; }
    EventRunner runner{nullptr};
};

// The first advertise layout's icon nodes: "fm_icon" holding the five hidden templates (the
// balloon with its "iconbg" picture and "button" text, the double balloon with "icon1", "icon2"
// and a "button" text of its own); the player in the character manager.
class IconTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The player id is saved here and written back by TearDown(), since it lives in the event
        // state and would reach other tests.
        m_savedPlayer = getPlayerCharaId();
        setEventFlagSilently(5, kPlayerId);
        layout.clear(true);
        icons = add<vantor::UINode>(layout.getRoot(), "fm_icon");
        for (const char* name : {"fm_icon_question", "fm_icon_exclamation", "fm_icon_anger"}) {
            // The templates are hidden, so a visible icon node in a test shows that the icon
            // switched its own clone on.
            add<vantor::UINode>(icons, name)->setVisible(false);
        }
        vantor::UINode* balloon = add<vantor::UINode>(icons, "fm_icon_balloon");
        balloon->setVisible(false);
        // Only the prompt's placement reads this width: half of 48 moves the balloon 24 to the
        // left of the anchor.
        add<vantor::UIImage>(balloon, "iconbg")->setWidth(kBalloonWidth);
        add<vantor::UIText>(balloon, "button");
        vantor::UINode* pair = add<vantor::UINode>(icons, "fm_icon_double_balloon");
        pair->setVisible(false);
        add<vantor::UIImage>(pair, "icon1");
        add<vantor::UIImage>(pair, "icon2");
        // Left empty, so a test can tell that setDoubleBalloon() writes no button text.
        add<vantor::UIText>(pair, "button");

        player = vantor::newObject<FMPlayer>();
        ASSERT_NE(player, nullptr);
        player->charaId = kPlayerId;
        characters.player = player;
        // Differs from kPlayerId, which sends place() down the owner's branch and not the
        // prompt's.
        owner.charaId = 30;
        owner.active = 1;
    }
    void TearDown() override { setEventFlagSilently(5, m_savedPlayer); }

    template <class T>
    T* add(vantor::UINode* parent, const char* name) {
        T* node = vantor::UINode::createNode<T>(&layout);
        // An EXPECT, because an ASSERT returns without a value and does not compile in a function
        // that returns one.
        EXPECT_NE(node, nullptr);
        node->setName(name);
        node->attachTo(parent, true);
        return node;
    }
    // Nodes of the name below the node (itself included).
    static int count(vantor::UINode* node, const std::string& name) {
        if (node == nullptr) return 0;
        // The template counts as well: 1 under the icon node means no clone is left, 2 means one
        // clone beside the template.
        int n = node->name() == name ? 1 : 0;
        for (vantor::UINode* c = node->getFirstChild(); c != nullptr; c = c->getNextSibling())
            n += count(c, name);
        return n;
    }
    static std::int32_t picture(vantor::UINode* icon, const char* name) {
        vantor::UINode* node = icon != nullptr ? icon->findNode(name) : nullptr;
        // -99 stands for a missing node or one that is no image, apart from -1 and the picture
        // numbers the tests use.
        return node != nullptr && node->asImage() != nullptr ? node->asImage()->getImageNo() : -99;
    }
    static std::string button(vantor::UINode* icon) {
        const vantor::JText* text = vantor::UINode::findJText(icon, "button");
        // Tells a missing text node from one that is there but empty.
        return text != nullptr ? text->text() : "(none)";
    }

    // Declared before the layout, so it is built first and still there when the layout and its
    // text nodes are destroyed.
    vantor::jtext_test::ScopedAsciiFontTables fonts;
    vantor::UIDataBase layout;
    vantor::UINode* icons = nullptr;
    FMCharacterCore characters;
    FMPlayer* player = nullptr;  // the manager's
    // A person by brain kind, so the 2000 range applies to it.
    FMICharacter owner{30, -1, -1, kBrainKindNpc};

private:
    std::int32_t m_savedPlayer = -1;
};

TEST_F(IconTest, EmotionsCloneTheirTemplateUnderTheIconNode) {
    FMIconEmotion icon(&layout);
    // The manager makes it switched off; the first emotion shows it at once.
    icon.setEnabled(false, false);
    icon.setEmotion(7, &owner);
    vantor::UINode* balloon = icon.iconNode();
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->name(), "fm_icon_balloon");
    EXPECT_EQ(balloon->getParent(), icons);
    EXPECT_TRUE(balloon->isVisible());
    EXPECT_TRUE(icon.isEnabled());
    EXPECT_EQ(icon.owner(), &owner);
    EXPECT_EQ(picture(balloon, "iconbg"), 7);
    EXPECT_EQ(button(balloon), "<IM01>");

    icon.setEmotion(7, &owner);
    EXPECT_EQ(icon.iconNode(), balloon) << "the same template keeps its clone";
    // The template and one clone: the second call returned early in cloneTemplate() and added
    // nothing.
    EXPECT_EQ(count(icons, "fm_icon_balloon"), 2);

    // Another balloon type changes only the picture.
    icon.setEmotion(5, &owner);
    icon.setEmotion(9, &owner);
    EXPECT_EQ(icon.iconNode(), balloon);
    EXPECT_EQ(picture(balloon, "iconbg"), 9);

    // Taken while the balloon clone exists, so the next count shows both what its removal took and
    // what the new mark added.
    const std::size_t nodes = layout.nodeCount();
    icon.setEmotion(13, &owner);
    ASSERT_NE(icon.iconNode(), nullptr);
    EXPECT_EQ(icon.iconNode()->name(), "fm_icon_exclamation");
    EXPECT_EQ(count(icons, "fm_icon_balloon"), 1) << "the balloon clone went";
    // The balloon clone is three nodes (itself, "iconbg" and "button"), and the exclamation mark
    // that replaces it is one.
    EXPECT_EQ(layout.nodeCount(), nodes - 3 + 1);
    EXPECT_TRUE(icon.iconNode()->isVisible());

    // The marks by type; -1 removes the clone and keeps the element.
    const std::pair<std::int32_t, const char*> marks[] = {
        {12, "fm_icon_question"}, {14, "fm_icon_anger"}, {0, "fm_icon_balloon"}};
    // Each step changes the template, so each one deletes a clone and makes another. Type 0 comes
    // last and falls to the balloon, which the -1 below then removes.
    for (const auto& [type, name] : marks) {
        icon.setEmotion(type, &owner);
        ASSERT_NE(icon.iconNode(), nullptr);
        EXPECT_EQ(icon.iconNode()->name(), name) << type;
    }
    icon.setEmotion(-1, &owner);
    EXPECT_EQ(icon.iconNode(), nullptr);
    EXPECT_EQ(count(icons, "fm_icon_balloon"), 1);
    // With no clone to keep, the same icon object makes a new one and sets its picture again.
    icon.setEmotion(4, &owner);
    ASSERT_NE(icon.iconNode(), nullptr);
    EXPECT_EQ(picture(icon.iconNode(), "iconbg"), 4);
}

TEST_F(IconTest, TheDoubleBalloonShowsTwoPicturesAndEitherMinusOneRemovesIt) {
    FMIconEmotion icon(&layout);
    icon.setDoubleBalloon(2, 3);
    vantor::UINode* pair = icon.iconNode();
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->name(), "fm_icon_double_balloon");
    EXPECT_EQ(pair->getParent(), icons);
    EXPECT_TRUE(pair->isVisible());
    EXPECT_EQ(picture(pair, "icon1"), 2);
    EXPECT_EQ(picture(pair, "icon2"), 3);
    // An empty text and not "(none)": the clone does have a "button" node, but nothing was written
    // to it.
    EXPECT_EQ(button(pair), "") << "no button text";
    // The template's name is the same, so the clone stays and only its two pictures change.
    icon.setDoubleBalloon(5, 6);
    EXPECT_EQ(icon.iconNode(), pair);
    EXPECT_EQ(picture(pair, "icon1"), 5);

    icon.setDoubleBalloon(2, -1);
    EXPECT_EQ(icon.iconNode(), nullptr);
    EXPECT_EQ(count(icons, "fm_icon_double_balloon"), 1);
    // Makes the clone again, so that the -1 in the first place has something to remove.
    icon.setDoubleBalloon(1, 1);
    icon.setDoubleBalloon(-1, 4);
    EXPECT_EQ(icon.iconNode(), nullptr);
}

TEST_F(IconTest, PlacementsFollowTheOwnerThePromptAndTheGimmick) {
    FMDataEnemy enemies;
    EnemyBehaviour row{};
    // The record is for character 23 under key 128. Both enemies carry that key, but only the
    // first is character 23, so the second shows that the key alone does not bring the offset.
    row.id = 128;
    row.chara = 23;
    row.iconX = 10.0f;
    row.iconY = -20.0f;
    enemies.setBehaviour(128, row);
    FMICharacter enemy(23, -1, -1, kBrainKindEnemy);
    enemy.iconKey = 128;
    FMICharacter stranger(24, -1, -1, kBrainKindEnemy);
    stranger.iconKey = 128;

    const Vector4 screen{400.0f, 300.0f, 0.5f, 1.0f};
    struct Case {
        const char* name;
        FMICharacter* owner;
        bool pair;  // the double balloon (no "iconbg")
        float x, y;
    };
    // With the anchor at (400, 300) the person gets 400 - 34 = 366 and 300 - 65 = 235. The enemy
    // adds (10, -20) for (376, 215), and the prompt gets 400 - 24 = 376 and 300 - 90 = 210. The
    // enemy and the prompt share an x, so y is what tells their two branches apart.
    const Case cases[] = {
        {"a person: (-34, -65)", &owner, false, 366.0f, 235.0f},
        {"an enemy with a behaviour record adds its offset", &enemy, false, 376.0f, 215.0f},
        {"a record of another character does not count", &stranger, false, 366.0f, 235.0f},
        {"the prompt centres its balloon 90 above", nullptr, false, 376.0f, 210.0f},
        {"an icon of the player is placed as the prompt", player, false, 376.0f, 210.0f},
        {"a prompt without a balloon picture", nullptr, true, 400.0f, 210.0f},
    };
    for (const Case& c : cases) {
        // A new icon for each case, because setDoubleBalloon() does not reset the owner and one
        // from an earlier case would change the branch.
        FMIconEmotion icon(&layout);
        if (c.pair)
            icon.setDoubleBalloon(1, 2);
        else
            icon.setEmotion(7, c.owner);
        icon.place(screen);
        ASSERT_NE(icon.iconNode(), nullptr);
        const Vector4 at = icon.iconNode()->position;
        // Exact comparison works here: the inputs, offsets and results are whole numbers or
        // halves, which a float holds exactly.
        EXPECT_EQ(at.x, c.x) << c.name;
        EXPECT_EQ(at.y, c.y) << c.name;
        EXPECT_EQ(at.z, 0.5f) << c.name;
        EXPECT_EQ(at.w, 1.0f) << c.name;
    }

    FMIconGimmick gimmick(&layout);
    gimmick.place(screen, false);  // no clone yet: nothing
    gimmick.setKind(5);
    gimmick.place(screen, true);
    ASSERT_NE(gimmick.iconNode(), nullptr);
    const Vector4 at = gimmick.iconNode()->position;
    // 400 - 35 = 365 across and 300 - 160 = 140 down; the balloon's width plays no part for a
    // gimmick.
    EXPECT_EQ(at.x, 365.0f);
    EXPECT_EQ(at.y, 140.0f);
    EXPECT_EQ(at.z, 0.5f);
    EXPECT_EQ(at.w, 1.0f);
}

TEST_F(IconTest, AnOwnersIconShowsNearThePlayerWhileItIsActiveShownAndNoNumberedEventRuns) {
    struct Case {
        const char* name;
        float distance;
        std::int32_t kind;
        std::int32_t secondKind;
        bool active;
        std::int32_t event;  // -1 none, else the event's index (-2 an event without an id)
        bool hiddenBody;
        bool visible;
    };
    // 1500 lies between the two ranges and so separates an enemy from a person, while 1000 and
    // 2000 check that each limit itself still counts as near. The event brain over an enemy
    // default is shown at 1500, since only the default kind is resolved. The cases at 100 are well
    // inside both ranges, so distance cannot be what hides them.
    const Case cases[] = {
        {"1500 away, an enemy", 1500.0f, kBrainKindEnemy, kBrainKindEnemy, true, -1, false, false},
        {"1500 away, a person", 1500.0f, kBrainKindNpc, kBrainKindNpc, true, -1, false, true},
        {"2500 away, an enemy", 2500.0f, kBrainKindEnemy, kBrainKindEnemy, true, -1, false, false},
        {"2500 away, a person", 2500.0f, kBrainKindNpc, kBrainKindNpc, true, -1, false, false},
        {"1000 away, an enemy", 1000.0f, kBrainKindEnemy, kBrainKindEnemy, true, -1, false, true},
        {"2000 away, a person", 2000.0f, kBrainKindNpc, kBrainKindNpc, true, -1, false, true},
        {"kind 5 of an enemy", 1500.0f, kBrainKindDefault, kBrainKindEnemy, true, -1, false, false},
        {"kind 5 of a person", 1500.0f, kBrainKindDefault, kBrainKindNpc, true, -1, false, true},
        {"an event brain now", 1500.0f, kBrainKindEvent, kBrainKindEnemy, true, -1, false, true},
        {"inactive", 100.0f, kBrainKindNpc, kBrainKindNpc, false, -1, false, false},
        {"an event with an id", 100.0f, kBrainKindNpc, kBrainKindNpc, true, 921, false, false},
        {"an event without an id", 100.0f, kBrainKindNpc, kBrainKindNpc, true, -2, false, true},
        {"its engine character hidden", 100.0f, kBrainKindNpc, kBrainKindNpc, true, -1, true,
         false},
    };
    // Away from the origin, so that a distance measured from zero would fail. The owner is set off
    // by 0.6 and 0.8 of the distance: for 1000 that is 600 and -800, whose length is exactly 1000.
    player->position = {100.0f, 0.0f, 200.0f, 0.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FMICharacter character(31, -1, -1, c.kind);
        character.defaultBrainKind = c.secondKind;
        character.active = c.active ? 1 : 0;
        // Height does not count; the distance lies along x and z.
        character.position = {100.0f + 0.6f * c.distance, 5000.0f, 200.0f - 0.8f * c.distance,
                              0.0f};
        if (c.hiddenBody) {
            character.chara = createChara(0, 31, -1, nullptr, -1, -1, true);
            ASSERT_NE(character.chara, nullptr);
            // Hidden on the engine character alone; the field character stays active and near, so
            // this flag decides the case.
            character.chara->hidden = true;
        }
        // Held for one case only: its destructor clears the mode link before the next case starts.
        std::unique_ptr<EventLink> link;
        if (c.event != -1) link = std::make_unique<EventLink>(c.event == -2 ? -1 : c.event);

        FMIconEmotion icon(&layout);
        // The forced switch-on leaves the mark visible, so a case that expects it hidden needs
        // updateVisibility() to have done it.
        icon.setEmotion(13, &character);
        ASSERT_NE(icon.iconNode(), nullptr);
        EXPECT_TRUE(icon.updateVisibility(1.0f / 60.0f));
        EXPECT_EQ(icon.iconNode()->isVisible(), c.visible);
        EXPECT_EQ(icon.isEnabled(), c.visible);
        if (!c.visible) {
            // Off: the condition coming back shows the node one call later.
            character.position = player->position;
            // Whichever condition failed, all of them are now met: near, active, a person, body
            // shown and no event running.
            character.active = 1;
            character.brainKind = kBrainKindNpc;
            if (character.chara != nullptr) character.chara->hidden = false;
            link.reset();
            icon.updateVisibility(0.0f);
            // The first call that finds the conditions met turns the element on while the node
            // still waits; the second call shows the node. Hiding has no such delay.
            EXPECT_FALSE(icon.iconNode()->isVisible());
            EXPECT_TRUE(icon.isEnabled());
            icon.updateVisibility(0.0f);
            EXPECT_TRUE(icon.iconNode()->isVisible());
        }
    }
    // The table is reached through a static call and would outlive the test, so it is dropped once
    // the cases are done.
    CharaDataTable::destroy();
}

TEST_F(IconTest, ThePromptIsOnlyPlacedAndNoPlayerLeavesIconsAlone) {
    FMIconEmotion prompt(&layout);
    prompt.setEmotion(7, nullptr);
    // Switched off by hand, since an update that wrongly took the prompt for a visible icon would
    // turn it back on.
    prompt.setEnabled(false, false);
    prompt.updateVisibility(0.0f);
    EXPECT_FALSE(prompt.isEnabled()) << "no owner: left as it was";

    FMIconEmotion icon(&layout);
    icon.setEmotion(7, &owner);
    // Far beyond the 2000 range, so the icon would be hidden if its distance were measured.
    // Staying visible shows that the update stopped at the missing player.
    owner.position = {5000.0f, 0.0f, 0.0f, 0.0f};
    characters.player = nullptr;
    icon.updateVisibility(0.0f);
    EXPECT_TRUE(icon.iconNode()->isVisible()) << "no player: left as it was";
    // With the player found again the same position counts, and one call is enough to hide the
    // icon.
    characters.player = player;
    icon.updateVisibility(0.0f);
    EXPECT_FALSE(icon.iconNode()->isVisible());
}

TEST_F(IconTest, TheColourBytesAreTheComponentsTimes255) {
    FMIconEmotion icon(&layout);
    icon.setColor({1.0f, 1.0f, 1.0f, 1.0f});  // no clone: nothing
    icon.setEmotion(7, &owner);
    // Picked to show that the bytes are cut and not rounded: 127.5 gives 127 and 63.75 gives 63,
    // where rounding would give 128 and 64. 0.75 is 191.25 and gives 191 either way.
    icon.setColor({1.0f, 0.5f, 0.25f, 0.75f});
    const vantor::UIColor colour = icon.iconNode()->color;
    EXPECT_EQ(colour.r, 255);
    EXPECT_EQ(colour.g, 127);
    EXPECT_EQ(colour.b, 63);
    EXPECT_EQ(colour.a, 191);
    // The player's blink goes above 1; a byte holds no more than 255.
    icon.setColor({1.25f, -0.5f, 0.0f, 1.0f});
    // Without the clamp 1.25 would be 318.75, more than a byte can hold; the negative green stops
    // at 0 in the same way.
    EXPECT_EQ(icon.iconNode()->color.r, 255);
    EXPECT_EQ(icon.iconNode()->color.g, 0);
}

TEST_F(IconTest, GimmickBalloonsCloneUnderTheRootAndChangeOnlyTheirPicture) {
    FMIconGimmick gimmick(&layout);
    EXPECT_EQ(gimmick.blink.getValue(), 1.0f);
    gimmick.setKind(5);
    vantor::UINode* balloon = gimmick.iconNode();
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->name(), "fm_icon_balloon");
    // The gimmick passes no parent name, so its clone hangs on the root, whereas an emotion's
    // hangs on "fm_icon".
    EXPECT_EQ(balloon->getParent(), layout.getRoot());
    EXPECT_TRUE(balloon->isVisible());
    EXPECT_EQ(picture(balloon, "iconbg"), 5);
    gimmick.setKind(9);
    EXPECT_EQ(gimmick.iconNode(), balloon);
    EXPECT_EQ(picture(balloon, "iconbg"), 9);
    gimmick.setKind(-1);
    EXPECT_EQ(gimmick.iconNode(), nullptr);
    // Counted from the root, which covers both the template under "fm_icon" and the place where
    // the clone was; only the template is left.
    EXPECT_EQ(count(layout.getRoot(), "fm_icon_balloon"), 1);
}

TEST_F(IconTest, TheGimmickBalloonBlinksAndFollowsItsOnScreenTestEvenInAnEvent) {
    // An event with this same index hides a character's icon in the visibility test; the gimmick's
    // update() does not ask about events.
    EventLink event(921);
    FMIconGimmick gimmick(&layout);
    gimmick.setKind(3);
    gimmick.place({0.0f, 0.0f, 0.0f, 0.0f}, true);
    // A step of 0 writes the alpha and the visibility to the node without moving the blink on.
    gimmick.update(0.0f);
    EXPECT_EQ(gimmick.iconNode()->color.a, 255) << "a constant 1 until a blink starts";
    EXPECT_TRUE(gimmick.iconNode()->isVisible());

    // What the manager's blink start writes: from 0 to 1 starting at 1, 0.5 s each way.
    gimmick.blink.start(UtilBlink<float>::kPingPong, 0.0f, 1.0f, 0.5f);
    gimmick.blinking = true;
    // The blink starts at its upper value, so before any time has passed the balloon is still
    // opaque.
    gimmick.update(0.0f);
    EXPECT_EQ(gimmick.iconNode()->color.a, 255);
    // The turns come in the frame that passes a bound, which the sums of 1/60 may put one
    // frame later.
    std::vector<int> turns;
    int alphaAtHalf = -1;
    int alphaAtOne = -1;
    // One full swing down and up takes 60 frames; the two extra leave room for a late turn at each
    // end.
    for (int frame = 1; frame <= 62; ++frame) {
        gimmick.update(1.0f / 60.0f);
        // The blink's result is 2 in a frame where it turns, so the list holds the frame of each
        // turn.
        if (gimmick.blink.result == 2) turns.push_back(frame);
        if (frame == 30) alphaAtHalf = gimmick.iconNode()->color.a;
        if (frame == 60) alphaAtOne = gimmick.iconNode()->color.a;
    }
    // A swing from 0 to 1 in 0.5 s moves about 8.5 of 255 in a frame of 1/60 s, so 9 here and 246
    // below allow for one frame of drift.
    EXPECT_LE(alphaAtHalf, 9) << "about 0 after 0.5 s";
    EXPECT_GE(alphaAtOne, 246) << "about 255 after 1.0 s";
    ASSERT_EQ(turns.size(), 2u);
    EXPECT_GE(turns[0], 30);
    EXPECT_LE(turns[0], 31);
    // The window is wider than the first turn's, because a delay in the first turn carries over
    // into the second.
    EXPECT_GE(turns[1], 60);
    EXPECT_LE(turns[1], 62);

    // Off screen hides it; back on screen it shows one update later.
    gimmick.place({0.0f, 0.0f, 0.0f, 0.0f}, false);
    // place() has only stored the flag; this update is what hides the node, and it does so at
    // once.
    gimmick.update(0.0f);
    EXPECT_FALSE(gimmick.iconNode()->isVisible());
    gimmick.place({0.0f, 0.0f, 0.0f, 0.0f}, true);
    gimmick.update(0.0f);
    EXPECT_FALSE(gimmick.iconNode()->isVisible());
    // The element was already turned on by the update before, so this one shows the node.
    gimmick.update(0.0f);
    EXPECT_TRUE(gimmick.iconNode()->isVisible());
}

TEST_F(IconTest, MissingNodesLeaveTheIconsInert) {
    struct Case {
        const char* missing;
        bool emotion;  // a balloon emotion still clones
        bool pair;     // the double balloon still clones
        bool gimmick;  // the gimmick balloon still clones
    };
    // Without "fm_icon" the emotion clones lose their parent, but the gimmick's goes under the
    // root and is still made. Without the balloon the emotion and the gimmick lose their template,
    // while the double balloon has its own and is not affected.
    const Case cases[] = {
        {"fm_icon", false, false, true},
        {"fm_icon_balloon", false, true, false},
        {"fm_icon_double_balloon", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        vantor::UINode* node = layout.getRoot()->findNode(c.missing);
        ASSERT_NE(node, nullptr);
        // Renaming hides the node from findNode() but keeps it and its children in the tree, so
        // the templates under a renamed "fm_icon" can still be found.
        node->setName("renamed");
        const std::size_t nodes = layout.nodeCount();
        {
            // Both icons live in this inner block, so their destructors have run by the time the
            // nodes are counted again.
            FMIconEmotion icon(&layout);
            icon.setEmotion(7, &owner);
            EXPECT_EQ(icon.iconNode() != nullptr, c.emotion);
            icon.place({1.0f, 2.0f, 3.0f, 4.0f});
            icon.setColor({1.0f, 1.0f, 1.0f, 1.0f});
            EXPECT_TRUE(icon.updateVisibility(0.0f));
            // Asked of the same icon, whether or not the emotion before it got a clone, so a
            // failed clone must not block the next request.
            icon.setDoubleBalloon(1, 2);
            EXPECT_EQ(icon.iconNode() != nullptr, c.pair);
            icon.place({1.0f, 2.0f, 3.0f, 4.0f});
            FMIconGimmick gimmick(&layout);
            gimmick.setKind(3);
            EXPECT_EQ(gimmick.iconNode() != nullptr, c.gimmick);
            gimmick.place({1.0f, 2.0f, 3.0f, 4.0f}, true);
            EXPECT_TRUE(gimmick.update(0.1f));
        }
        EXPECT_EQ(layout.nodeCount(), nodes) << "the icons took their clones with them";
        // The name goes back, so that the next case starts from a complete tree with one node
        // missing at a time.
        node->setName(c.missing);
    }
    // With no layout there is no root to search, so no clone is made and the calls that follow
    // have to cope with a null node.
    FMIconEmotion none(nullptr);
    none.setEmotion(7, &owner);
    none.setDoubleBalloon(1, 2);
    none.place({1.0f, 2.0f, 3.0f, 4.0f});
    none.setColor({1.0f, 1.0f, 1.0f, 1.0f});
    // Owner and player are both there, so this passes the early returns and reaches setEnabled()
    // with a null node.
    EXPECT_TRUE(none.updateVisibility(0.0f));
    EXPECT_EQ(none.iconNode(), nullptr);
    FMIconGimmick nothing(nullptr);
    nothing.setKind(3);
    nothing.place({1.0f, 2.0f, 3.0f, 4.0f}, true);
    EXPECT_TRUE(nothing.update(0.1f));
    EXPECT_EQ(nothing.iconNode(), nullptr);
}

}  // namespace
}  // namespace fm_icon_test
