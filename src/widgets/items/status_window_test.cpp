// The status window: pages and node table, a member's values, friendship, experience at and
// below the level cap, battle items, skill icons, item comparison and growth previews.
#include "widgets/items/status_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "data/party/friendship.h"
#include "data/party/growth.h"
#include "data/party/party_data.h"
#include "data/party/party_member.h"
#include "save/state/event_state.h"
#include "save/state/user_data_friend.h"
#include "save/state/user_data_party.h"
#include "testing/known_answer.h"
#include "testing/ui_layout_writer.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/database/ui_database.h"
#include "ui/database/ui_layout_test_support.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_node.h"
#include "ui/text/jtext.h"
#include "ui/text/ui_text.h"

namespace status_window_test {

using Element = z64test::UILayoutElement;
using Attrs = std::vector<std::pair<std::string, std::string>>;

// Attributes and children are taken by value and moved in, so nested calls can build a whole tree
// in one expression.
Element el(const char* tag, Attrs attributes, std::vector<Element> children = {}) {
    Element e;
    e.tag = tag;
    e.attributes = std::move(attributes);
    e.children = std::move(children);
    return e;
}
Element text(const char* name) { return el("text", {{"name", name}, {"font_size", "20"}}); }
Element node(const char* name, std::vector<Element> children) {
    return el("node", {{"name", name}}, std::move(children));
}
// A mark: "updown_node" with "up" and "down", each holding "value".
Element updown() {
    return node("updown_node", {node("up", {text("value")}), node("down", {text("value")})});
}

constexpr const char* kAnimFile = "Saves/ui/z64_main_menu/uia_status_test.xml";
constexpr const char* kStyleFile = "Saves/ui/z64_main_menu/uis_status_test.xml";
// The icon animation lasts 6 frames at 30 per second.
constexpr float kIconAnimSeconds = 0.2f;

// One page: name, parameters with marks, skill icons (each an image whose first child is its
// animation, named by page and child index), then the page's own block.
Element page(const std::string& name) {
    std::vector<Element> icons;
    for (int i = 0; i < 5; ++i) {
        const std::string id = name + "_icon" + std::to_string(i);
        // The anim_ctrl has to stay the first child, because the window plays an icon's first
        // child and iconPlaying reads the same one. It animates its sibling "glow".
        icons.push_back(el("image", {{"name", id}, {"style", "icons"}},
                           {el("anim_ctrl", {{"name", "play"}},
                               {el("bind_node", {{"node", "glow"}, {"anim", "pulse"}})}),
                            el("image", {{"name", "glow"}, {"size_wh", "8,8"}})}));
    }
    // The parameter block carries the twelve value texts and nine marks. Damage has two marks, so
    // each gets a wrapper node of its own; directly under "dmg" both would have the same path.
    std::vector<Element> children = {
        text("chara_name"),
        node("parameter",
             {node("lv", {text("value"), updown()}),
              node("hp", {text("now"), text("max"), updown()}),
              node("mp", {text("now"), text("max"), updown()}),
              node("lp", {text("now"), text("max"), updown()}),
              node("atk", {text("value"), updown()}), node("def", {text("value"), updown()}),
              node("spd", {text("value"), updown()}),
              node("dmg", {text("min"), text("max"), node("updown_min", {updown()}),
                           node("updown_max", {updown()})})}),
        node("res", {node("icon", std::move(icons))}),
    };
    if (name == "large") {
        std::vector<Element> items;
        for (int i = 0; i < 5; ++i) {
            // The picture's size of 32 differs from the 24 of the icon style, which lets a test
            // see whether setting an image resized it.
            items.push_back(node(("slot" + std::to_string(i)).c_str(),
                                 {el("image", {{"name", "item_s"}, {"size_wh", "32,32"}})}));
        }
        children.push_back(node("item", std::move(items)));
    } else {
        // Only the small page gets a friendship and experience block, so a window on the large
        // page finds no gauge image.
        children.push_back(node("friend", {text("value")}));
        children.push_back(node(
            "exp", {node("label", {el("image", {{"name", "next"}, {"size_wh", "40,16"}}),
                                   el("image", {{"name", "adv"}, {"size_wh", "40,16"}})}),
                    text("value"),
                    el("image", {{"name", "gauge"}, {"style", "bar"}, {"size_wh", "300,12"}})}));
    }
    return node(name.c_str(), std::move(children));
}

// Both pages sit side by side in one layout, and the load commands for the styles and the
// animation they name stand ahead of them.
std::string layoutXml() {
    return z64test::uiLayoutXml(
        el("root", {},
           {el("command", {{"load_style", kStyleFile}}), el("command", {{"load_anim", kAnimFile}}),
            page("large"), page("small")}));
}

class StatusWindowTest : public vantor::testing::UILayoutTest {
protected:
    void SetUp() override {
        UILayoutTest::SetUp();
        // A fatal failure in the base SetUp ends only that function, so it has to be checked here
        // before more is built on it.
        if (HasFatalFailure()) return;
        write(kStyleFile,
              "<root><image name=\"bar\" texture=\"ui/status_test.v9t\" uvwh=\"0,0,300,12\"/>"
              "<image name=\"icons\" texture=\"ui/status_test.v9t\" uvwh=\"0,0,24,24\"/></root>");
        // The last colour component runs from 0 at frame 0 to 255 at frame 6; at 30 frames per
        // second that is 6 / 30 = 0.2 seconds, the value of kIconAnimSeconds.
        write(kAnimFile,
              z64test::uiLayoutXml(
                  el("root", {},
                     {el("anim", {{"name", "pulse"}},
                         {el("curve", {{"attr", "color"}, {"interpolate", "linear"}},
                             {el("key", {{"frame", "0"}, {"value", "255,255,255,0"}}),
                              el("key", {{"frame", "6"}, {"value", "255,255,255,255"}})})})})));
        // The file must be in place before a test creates its window, because the default
        // constructor loads this path.
        write(StatusWindow::kLayoutPath, layoutXml());
        // Destroyed and created again, so records changed by an earlier test do not carry over.
        vantor::ItemData::destroy();
        vantor::ItemData::create();
        std::vector<vantor::ItemRecord>& items = vantor::itemData().items;
        items.resize(20);
        for (std::size_t i = 0; i < items.size(); ++i) {
            // Each item gets its own image number, 500 plus its index, so a picture tells which
            // item it came from.
            items[i].ImageNo = 500 + static_cast<std::int32_t>(i);
        }
        // Item 3: a weapon with attack 40; item 4: a battle item.
        items[3].UseType = 2;
        items[3].base = 0;
        items[3].ATK = 40;
        items[4].UseType = 0;
        items[4].base = 6;
        installPartySaveServices();
        // The save blocks outlive a single test, so each test starts from value-initialised ones.
        userDataParty() = PartyStateBlock{};
        userDataPartyValues() = PartyValuesBlock{};
        userDataFriend() = FriendRecord{};
        // Runs after the party block was reset, since makeMember writes into that block; every
        // slot then holds a level 5 member.
        for (std::int32_t i = 0; i < vantor::kPartyMembers; ++i) makeMember(i, 5);
    }
    void TearDown() override {
        // Undoes what single tests change: the cap event, the friendship limits and the growth
        // table. The save services go only after the last write to the saved state, and the base
        // fixture goes last.
        setEventExecuted(kCapEvent, false);
        userDataParty() = PartyStateBlock{};
        userDataPartyValues() = PartyValuesBlock{};
        userDataFriend() = FriendRecord{};
        vantor::FriendshipData::destroy();
        vantor::getGrowthTable() = vantor::GrowthTable{};
        uninstallPartySaveServices();
        vantor::ItemData::destroy();
        UILayoutTest::TearDown();
    }

    void write(const std::string& path, const std::string& content) {
        writeHost(path, vantor::files_test::bytesOf(content));
    }
    // Gives the live record, so changes made through it are what the window reads at its next
    // fill.
    static vantor::PartyMember& member(std::int32_t i) {
        return userDataParty().members[static_cast<std::size_t>(i)];
    }
    // Overwrites the whole record in place, so references to it taken earlier stay valid but see
    // the new member.
    static void makeMember(std::int32_t i, std::int32_t level) {
        vantor::PartyMember& m = member(i);
        m = vantor::PartyMember{};
        m.index = i;
        m.level = level;
        m.exp = vantor::PartyMember::expForLevel(level);
        // The eight base parameters get different values, 20 to 27, so two that were mixed up
        // would not compare equal by chance.
        for (std::int32_t p = 0; p < 8; ++p) m.params[vantor::partyBaseParam(p)] = 20 + p;
        // The finals are worked out before restoreAll, so that it acts on the new values and not
        // on those of a blank member.
        m.recalcParams();
        m.restoreAll();
    }
    static std::string textAt(vantor::UINode* root, const std::string& path) {
        vantor::JText* t = vantor::UINode::findJText(root, path.c_str());
        // The marker keeps a path without a text apart from a text that is empty, which the first
        // test expects.
        return t != nullptr ? t->text() : std::string("<none>");
    }
    static bool shown(vantor::UINode* root, const std::string& path) {
        vantor::UINode* n = root->findNode(path.c_str());
        // A path that leads to no node counts as not shown, the same as a hidden node.
        return n != nullptr && n->isVisible();
    }
    // Per mark: 0 both hidden, +d "up" with d, -d "down" with d.
    static std::vector<std::int32_t> markStates(const StatusWindow& window) {
        std::vector<std::int32_t> out;
        for (std::int32_t i = 0; i < StatusWindow::kMarks; ++i) {
            const StatusWindow::ChangeMark* m = window.mark(i);
            if (m == nullptr || m->up == nullptr || m->down == nullptr) {
                // The values -999 for absent nodes and -998 for both halves visible match no
                // expected state, so either one makes a comparison of the marks fail.
                out.push_back(-999);
                continue;
            }
            const bool up = m->up->isVisible();
            const bool down = m->down->isVisible();
            if (up && down) {
                out.push_back(-998);
            } else if (up) {
                // The number is read back from the text on screen, so this checks the whole way
                // from the difference to the digits.
                out.push_back(std::stoi(m->upValue->getJText()->text()));
            } else if (down) {
                out.push_back(-std::stoi(m->downValue->getJText()->text()));
            } else {
                out.push_back(0);
            }
        }
        return out;
    }
    // The visible icons' image numbers, icon 0 first, and which animations play.
    static std::vector<std::int32_t> iconImages(const StatusWindow& window) {
        std::vector<std::int32_t> out;
        for (vantor::UINode* icon : window.skillIcons()->icons) {
            // Hidden icons are left out, so a position in the result equals the icon's index only
            // while the visible icons start at 0 without a gap.
            if (icon != nullptr && icon->isVisible()) out.push_back(icon->asImage()->getImageNo());
        }
        return out;
    }
    static std::vector<bool> iconPlaying(const StatusWindow& window) {
        std::vector<bool> out;
        for (vantor::UINode* icon : window.skillIcons()->icons) {
            // Looks at all five icons, hidden ones too, and needs each to have an anim_ctrl as its
            // first child.
            out.push_back(icon->getFirstChild()->asAnimCtrl()->isPlaying());
        }
        return out;
    }

    // Once executed, this event lets a level 20 member count as being at the level cap; the
    // experience test asserts that before relying on it.
    static constexpr std::int32_t kCapEvent = 207;
};

TEST_F(StatusWindowTest, PagesChooseTheirNodesAndIconsFillFromTheLastChild) {
    StatusWindow window;
    ASSERT_NE(window.layout(), nullptr);
    vantor::UINode* root = window.getLayout();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(window.page(), 0);
    EXPECT_EQ(window.memberSlot(), -1);
    EXPECT_TRUE(shown(root, "large"));
    EXPECT_FALSE(shown(root, "small"));
    ASSERT_NE(window.skillIcons(), nullptr);
    for (std::int32_t i = 0; i < StatusWindow::kSkillIcons; ++i) {
        ASSERT_NE(window.skillIcons()->icons[i], nullptr);
        // The icons are taken in reverse child order: icon 0 is child 4 and icon 4 is child 0.
        EXPECT_EQ(window.skillIcons()->icons[i]->name(), "large_icon" + std::to_string(4 - i));
    }
    for (std::int32_t i = 0; i < StatusWindow::kMarks; ++i) {
        ASSERT_NE(window.mark(i), nullptr);
        EXPECT_NE(window.mark(i)->up, nullptr) << i;
        // No member has been set yet, so the marks must already be hidden by building the window.
        EXPECT_FALSE(window.mark(i)->up->isVisible()) << i;
        EXPECT_FALSE(window.mark(i)->down->isVisible()) << i;
    }
    // The gauge object exists on either page; only its bar is null here, since the large page has
    // no gauge image.
    EXPECT_EQ(window.gauge()->bar(), nullptr);
    window.setPage(1);
    EXPECT_FALSE(shown(root, "large"));
    EXPECT_TRUE(shown(root, "small"));
    // The same icon slots now lead to the other page's nodes, which shows that setPage looks the
    // nodes up again.
    EXPECT_EQ(window.skillIcons()->icons[0]->name(), "small_icon4");
    ASSERT_NE(window.gauge()->bar(), nullptr);
    EXPECT_FLOAT_EQ(window.gauge()->width(), 300.0f);

    // A slot without a record leaves the texts as they were.
    window.setMember(12);
    EXPECT_EQ(textAt(root, "small/chara_name"), "");
    window.update(1.0f / 60.0f);
    window.draw();
}

TEST_F(StatusWindowTest, MemberValuesItemsAndSkills) {
    // The level is set without working the parameters out again, so 7 is expected in the level
    // text alone and the finals remain those of level 5.
    member(2).level = 7;
    vantor::ItemInstance potion;
    potion.setItem(4);
    member(2).setItemSlot(5, &potion);
    member(2).setItemSlot(8, &potion);
    // Set after the items, so that putting them in cannot change it. With 11 the current HP
    // differs from its maximum, and swapped "now" and "max" texts would be noticed.
    member(2).setParam(0, 11);
    StatusWindow window;
    vantor::UINode* root = window.getLayout();
    window.setMember(2);
    EXPECT_EQ(textAt(root, "large/chara_name"), vantor::PartyDataManager::partyDisplayName(2));
    const vantor::PartyMember& m = member(2);
    // Except for the level and the current HP, the expected values come from the member, so the
    // test does not depend on the formulas behind the finals. Damage uses 79 and 80, while defence
    // and speed are 77 and 78.
    const std::pair<const char*, std::int32_t> texts[] = {
        {"lv/value", 7},
        {"hp/now", 11},
        {"hp/max", m.getParam(73)},
        {"mp/now", m.getParam(1)},
        {"mp/max", m.getParam(74)},
        {"lp/now", m.getParam(2)},
        {"lp/max", m.getParam(75)},
        {"atk/value", m.getParam(76)},
        {"dmg/min", m.getParam(79)},
        {"dmg/max", m.getParam(80)},
        {"def/value", m.getParam(77)},
        {"spd/value", m.getParam(78)},
    };
    for (const auto& [path, value] : texts) {
        EXPECT_EQ(textAt(root, std::string("large/parameter/") + path), std::to_string(value))
            << path;
    }
    // Battle items: slots 4..8 on item nodes 0..4, the picture without resizing.
    const bool filled[5] = {false, true, false, false, true};
    for (int i = 0; i < 5; ++i) {
        const std::string slot = "large/item/slot" + std::to_string(i);
        EXPECT_EQ(shown(root, slot), filled[i]) << i;
    }
    vantor::UIImage* picture = root->findNode("large/item/slot1/item_s")->asImage();
    // The potion is item 4, so its picture is 500 + 4 = 504, while the width stays the 32 of the
    // layout.
    EXPECT_EQ(picture->getImageNo(), 504);
    EXPECT_FLOAT_EQ(picture->getImageParams().width, 32.0f);

    std::vector<std::int32_t> skills;
    m.collectSkills(skills);
    // Sorted as the window sorts them; a skill's id is also the image number of its icon.
    std::sort(skills.begin(), skills.end());
    ASSERT_FALSE(skills.empty());
    std::vector<std::int32_t> expected(skills.begin(),
                                       skills.begin() + std::min<std::size_t>(skills.size(), 5));
    EXPECT_EQ(iconImages(window), expected);
    // A plain member view has nothing to compare with, so no skill counts as new and no icon
    // plays.
    for (bool playing : iconPlaying(window)) EXPECT_FALSE(playing);
}

TEST_F(StatusWindowTest, MoreThanFiveSkillsShowTheFirstFive) {
    // A high level opens more skills; the assertion below stops the test if they are still too few
    // to overflow the icons.
    makeMember(3, 99);
    std::vector<std::int32_t> skills;
    member(3).collectSkills(skills);
    ASSERT_GT(skills.size(), 5u);
    std::sort(skills.begin(), skills.end());
    StatusWindow window;
    window.setMember(3);
    EXPECT_EQ(iconImages(window), std::vector<std::int32_t>(skills.begin(), skills.begin() + 5));
}

TEST_F(StatusWindowTest, FriendshipValueAndColour) {
    vantor::FriendshipData& data = vantor::FriendshipData::instance();
    struct Case {
        float points;
        std::int32_t limit;
        const char* shown;
        bool capped;
    };
    // The fraction is dropped and the value held between 0 and the limit, with 100 as the most:
    // 42.7 gives 42, 150 with limit 200 gives 100, and 70 with limit 60 gives 60. The capped
    // colour is expected at 60 of 60 but not at 100 of 100, so it stands for a limit below 100
    // that has been reached.
    const Case cases[] = {
        {150.0f, 200, "100", false}, {100.0f, 100, "100", false}, {-20.0f, 50, "0", false},
        {42.7f, 80, "42", false},    {60.0f, 60, "60", true},     {70.0f, 60, "60", true},
    };
    StatusWindow window;
    window.setPage(1);
    vantor::UINode* root = window.getLayout();
    for (const Case& c : cases) {
        data.friendPointRow(0)->defaultLimit = c.limit;
        userDataFriend().points[0][0] = c.points;
        // Setting the same member again is what makes the window read the changed points and
        // limit.
        window.setMember(1);  // character 1 is friend 0
        EXPECT_TRUE(shown(root, "small/friend"));
        EXPECT_EQ(textAt(root, "small/friend/value"), c.shown) << c.points << " " << c.limit;
        const std::uint32_t word = root->findNode("small/friend/value")->color.word();
        EXPECT_EQ(word, c.capped ? StatusWindow::kFriendCappedColor : StatusWindow::kFriendColor)
            << c.points << " " << c.limit;
    }
    window.setMember(0);
    // The loop left the node visible, so this sees the window hide it for a member without a
    // friendship value.
    EXPECT_FALSE(shown(root, "small/friend"));
}

TEST_F(StatusWindowTest, ExperienceBelowAndAtTheLevelCap) {
    StatusWindow window;
    window.setPage(1);
    vantor::UINode* root = window.getLayout();
    vantor::PartyMember& m = member(4);
    const std::int32_t low = vantor::PartyMember::expForLevel(5);
    const std::int32_t high = vantor::PartyMember::expForLevel(6);
    ASSERT_LT(low, high);
    // A quarter of the way from level 5 to level 6, so the value matches neither end of the gauge.
    m.exp = low + (high - low) / 4;
    window.setMember(4);
    EXPECT_TRUE(shown(root, "small/exp/label/next"));
    EXPECT_FALSE(shown(root, "small/exp/label/adv"));
    EXPECT_EQ(textAt(root, "small/exp/value"), std::to_string(m.expToNext()));
    // The gauge spans the experience of the current level to that of the next and does not start
    // at 0.
    EXPECT_FLOAT_EQ(window.gauge()->min(), static_cast<float>(low));
    EXPECT_FLOAT_EQ(window.gauge()->max(), static_cast<float>(high));
    EXPECT_FLOAT_EQ(window.gauge()->value(), static_cast<float>(m.exp));

    makeMember(4, 20);
    setEventExecuted(kCapEvent, true);
    ASSERT_TRUE(member(4).atLevelCap());
    // At the cap the gauge counts growth experience: with 500 of 2500 gathered, the text shows the
    // 2500 - 500 = 2000 still to go.
    userDataPartyValues().grow.accumulator[4] = 500;
    window.setMember(4);
    EXPECT_FALSE(shown(root, "small/exp/label/next"));
    EXPECT_TRUE(shown(root, "small/exp/label/adv"));
    EXPECT_EQ(textAt(root, "small/exp/value"), "2000");
    EXPECT_FLOAT_EQ(window.gauge()->min(), 0.0f);
    EXPECT_FLOAT_EQ(window.gauge()->max(), 2500.0f);
    EXPECT_FLOAT_EQ(window.gauge()->value(), 500.0f);
    // The filled part is 300 * 500 / 2500 = 60 wide, so the bar is shifted by 60 - 300 = -240.
    EXPECT_FLOAT_EQ(window.gauge()->offset(), -240.0f);
}

TEST_F(StatusWindowTest, ComparisonMarksAndRestoresTheMember) {
    StatusWindow window;
    window.setMember(1);
    vantor::PartyMember& m = member(1);
    // Set to 9 by hand, so the checks below notice if trying an item on changes the current HP for
    // good.
    m.setParam(0, 9);
    const vantor::PartyMember before(m);

    // A battle item changes no parameter: every mark hidden, the member as it was.
    vantor::ItemInstance potion;
    potion.setItem(4);
    window.setComparison(&potion, 5);
    EXPECT_EQ(markStates(window), std::vector<std::int32_t>(9, 0));
    EXPECT_EQ(m.getParam(0), 9);
    EXPECT_EQ(m.getParam(1), before.getParam(1));
    EXPECT_EQ(m.getParam(2), before.getParam(2));
    // An item id of -1 means an empty slot: the potion was taken out again.
    EXPECT_EQ(m.getItemSlot(5)->itemId, -1);

    // A weapon raises attack; the oracle is the same item tried on a copy.
    vantor::ItemInstance sword;
    sword.setItem(3);
    vantor::PartyMember probe(before);
    probe.setItemSlot(0, &sword);
    const std::int32_t atkGain = probe.getParam(76) - before.getParam(76);
    // Without a real gain the checks for a raised and a lowered mark would both pass on 0.
    ASSERT_GT(atkGain, 0);
    window.setComparison(&sword, 0);
    const std::vector<std::int32_t> marks = markStates(window);
    EXPECT_EQ(marks[0], 0);
    // Mark 4 is attack, the fourth final after the level mark, while an item leaves the level mark
    // at 0.
    EXPECT_EQ(marks[4], atkGain);
    EXPECT_EQ(m.getItemSlot(0)->itemId, before.getItemSlot(0)->itemId);
    EXPECT_EQ(m.getParam(76), before.getParam(76));
    EXPECT_EQ(m.getParam(0), 9);

    // The weapon in place, trying on nothing in its slot lowers attack.
    m.setItemSlot(0, &sword);
    vantor::ItemInstance empty;
    window.setComparison(&empty, 0);
    EXPECT_EQ(markStates(window)[4], -atkGain);
    // No item: the marks go.
    window.setComparison(nullptr, -1);
    // The last comparison left a "down" mark visible, so this shows that a null item clears it.
    EXPECT_EQ(markStates(window), std::vector<std::int32_t>(9, 0));
}

TEST_F(StatusWindowTest, GrowthPreviewKinds) {
    vantor::GrowthTable& table = vantor::getGrowthTable();
    // The skill must still be closed for member 5 at level 5, or its icon would not count as fresh
    // in the kind 4 step.
    const std::int32_t closedSkill = vantor::PartyDataManager::skillIdAt(5, 1);
    ASSERT_GE(closedSkill, 0);
    auto entry = [](std::int32_t kind, std::int32_t position, std::int32_t prm1,
                    std::int32_t prm2) {
        vantor::GrowEntry e;
        e.kind = kind;
        e.position = position;
        e.member = 5;
        e.prm1 = prm1;
        e.prm2 = prm2;
        e.maxLevel = 3;
        return e;
    };
    // Positions 10 to 13 keep the growth levels of the four entries apart; memberEntries refers to
    // the entries by their index in this list.
    table.entries = {entry(0, 10, 6, 15), entry(1, 11, 4, 0), entry(5, 12, 300, 0),
                     entry(4, 13, closedSkill, 0)};
    table.memberEntries[5] = {0, 1, 2, 3};
    StatusWindow window;
    window.setMember(5);
    const vantor::PartyMember before(member(5));

    // Kind 0: parameter 35 + 6 (attack bonus) by 15.
    window.showGrowthPreview(&table.entries[0]);
    std::vector<std::int32_t> marks = markStates(window);
    EXPECT_EQ(marks[0], 0);
    // Only the direction is checked, since the final attack is worked out from the bonus and need
    // not rise by exactly 15. The HP mark at 0 shows that the other finals are left alone.
    EXPECT_GT(marks[4], 0);
    EXPECT_EQ(marks[1], 0);

    // Kind 1: attack, defence and speed bonuses by 4.
    window.showGrowthPreview(&table.entries[1]);
    marks = markStates(window);
    EXPECT_GT(marks[4], 0);
    EXPECT_GT(marks[5], 0);
    EXPECT_GT(marks[6], 0);

    // Kind 5 changes nothing and marks no event.
    window.showGrowthPreview(&table.entries[2]);
    EXPECT_EQ(markStates(window), std::vector<std::int32_t>(9, 0));
    // For this kind prm1 is the event number, and a preview must not execute it.
    EXPECT_FALSE(isEventExecuted(300));

    // Kind 4 opens a skill: its icon plays; the growth state is given back.
    window.showGrowthPreview(&table.entries[3]);
    // The entry was taken for a moment to measure the copy, so a level left at position 13 would
    // mean it was not undone.
    EXPECT_EQ(vantor::growthPointsAt(13), 0);
    const std::vector<std::int32_t> icons = iconImages(window);
    const std::vector<bool> playing = iconPlaying(window);
    bool found = false;
    for (std::size_t i = 0; i < icons.size(); ++i) {
        // The visible icons fill from 0, so icons[i] and playing[i] belong to the same icon; the
        // skills the member already had must stay still.
        EXPECT_EQ(playing[i], icons[i] == closedSkill) << icons[i];
        found = found || icons[i] == closedSkill;
    }
    // The loop alone would also pass if the opened skill were not among the icons and nothing
    // played.
    EXPECT_TRUE(found);
    // Steps a little past the 0.2 seconds of the icon animation, so the update also covers its
    // end.
    window.update(kIconAnimSeconds + 0.05f);

    // The member itself never changes.
    for (std::int32_t p = 0; p < vantor::kPartyParams; ++p) {
        EXPECT_EQ(member(5).getParam(p), before.getParam(p)) << p;
    }

    // At its maximum level an entry shows no marks; a null entry neither.
    userDataPartyValues().grow.entryLevel[10] = 3;
    window.showGrowthPreview(&table.entries[0]);
    EXPECT_EQ(markStates(window), std::vector<std::int32_t>(9, 0));
    window.showGrowthPreview(nullptr);
    EXPECT_EQ(markStates(window), std::vector<std::int32_t>(9, 0));
    // The plain fill passes no fresh skills, so the icon started by the kind 4 preview must have
    // stopped.
    for (bool p : iconPlaying(window)) EXPECT_FALSE(p);
}

TEST_F(StatusWindowTest, SampleLayoutHoldsTheNodesTheWindowUses) {
    for (const char* path :
         {StatusWindow::kLayoutPath, "Saves/ui/z64_main_menu/uis_z64_menu_chara_status.xml"}) {
        const std::vector<std::uint8_t> bytes =
            z64test::readKnownAnswer(std::string("sample-data/") + path);
        ASSERT_FALSE(bytes.empty()) << path;
        // Replaces the small layout written by SetUp, which has to happen before the window is
        // created and loads it.
        writeHost(path, bytes);
    }
    StatusWindow window;
    for (std::int32_t p = 0; p < 2; ++p) {
        // Each page has its own nodes, so the lookups are checked once for page 0 and once for
        // page 1.
        window.setPage(p);
        window.setMember(1);
        for (std::int32_t i = 0; i < StatusWindow::kMarks; ++i) {
            ASSERT_NE(window.mark(i), nullptr);
            // A mark without its text would still appear but show no number, as show() skips a
            // null text without a sign; hence the explicit check.
            EXPECT_NE(window.mark(i)->upValue, nullptr) << p << " " << i;
            EXPECT_NE(window.mark(i)->downValue, nullptr) << p << " " << i;
        }
        for (vantor::UINode* icon : window.skillIcons()->icons) {
            ASSERT_NE(icon, nullptr);
            ASSERT_NE(icon->getFirstChild(), nullptr);
            EXPECT_NE(icon->getFirstChild()->asAnimCtrl(), nullptr);
        }
        EXPECT_NE(vantor::UINode::findText(window.getLayout(),
                                           p == 0 ? "large/chara_name" : "small/chara_name"),
                  nullptr);
    }
    // The loop ended on page 1, the page whose block holds the gauge. The 360 is the bar's width
    // in the sample layout, not the 300 of the one built above.
    ASSERT_NE(window.gauge()->bar(), nullptr);
    EXPECT_FLOAT_EQ(window.gauge()->width(), 360.0f);
}

}  // namespace status_window_test
