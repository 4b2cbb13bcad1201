// The command menu: the enabled slots and icon looks for a character under the battle's
// restrictions, the cursor's icon and name, close and the stance marks.
#include "battle/hud/btl_hud_command.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "battle/btl_globals.h"
#include "battle/chara/btl_test_chara.h"
#include "battle/hud/btl_hud_test_support.h"
#include "save/state/event_state.h"
#include "ui/image/ui_image.h"
#include "ui/text/ui_text.h"

namespace btl_hud_command_test {
namespace {

using btl_hud_test::el;
using btl_hud_test::Element;
using Slots = std::array<std::int32_t, BtlHudCommand::kSlots>;

// Runs the menu on a small layout built with the node names its constructor looks up, then reads
// the outcome from both the menu's accessors and the nodes' pictures, visibility and text. The
// restrictions live in shared battle words and an event flag, so the fixture resets them before
// and after each test. One test walks a table of set-ups through a single menu; the others move
// the cursor, close the menu and switch the stance marks.
constexpr const char* kIcons[BtlHudCommand::kSlots] = {
    "cmd_icon_atk", "cmd_icon_item", "cmd_icon_def", "cmd_icon_skill", "cmd_icon_esc"};
// A look no set-up gives: the icon kept what it had.
constexpr std::int32_t kOld = 7;

// Replaces the skill count with a plain field, so a case can ask for 0 or 2 usable skills without
// giving the character any.
class MenuChara : public TestActChara {
public:
    using TestActChara::TestActChara;
    std::int32_t countUsableSkills() const override { return usable; }
    std::int32_t usable = 1;
};

class CommandTest : public btl_hud_test::BtlHudTest {
protected:
    void SetUp() override {
        BtlHudTest::SetUp();
        // A fatal assertion leaves only the function it stands in, so the base set-up can fail and
        // still return here. The same test follows loadLayout, before the menu is built on its
        // nodes.
        if (HasFatalFailure()) return;
        resetBattleStateBlock();
        // Starts with Defend not yet taught; a test that expects command 6 has to set this flag
        // itself.
        eventProgress().execFlag[16] = 0;
        std::vector<Element> children;
        for (const char* icon : kIcons)
            children.push_back(el("node", {{"name", icon}},
                                  {el("image", {{"name", "cmd_icon_unselect"}}),
                                   el("image", {{"name", "cmd_icon_select"}})}));
        children.push_back(el("text", {{"name", "cmd_name_text"}}));
        children.push_back(el("node", {{"name", "stance_attack_1"}}));
        children.push_back(el("node", {{"name", "stance_defence_1"}}));
        loadLayout(db, {el("node", {{"name", "command"}}, std::move(children))});
        if (HasFatalFailure()) return;
        // Comes after loadLayout because the constructor looks its nodes up once and keeps the
        // pointers.
        menu = std::make_unique<BtlHudCommand>(find(db, "command"), &battle);
    }
    void TearDown() override {
        // The menu holds raw pointers into the layout, so it is destroyed before the layout is
        // unloaded.
        menu.reset();
        resetBattleStateBlock();
        eventProgress().execFlag[16] = 0;
        db.unload();
        BtlHudTest::TearDown();
    }
    vantor::UIImage* unselect(int slot) {
        return find(db, (std::string("command/") + kIcons[slot] + "/cmd_icon_unselect").c_str())
            ->asImage();
    }
    vantor::UIImage* selectIcon(int slot) {
        return find(db, (std::string("command/") + kIcons[slot] + "/cmd_icon_select").c_str())
            ->asImage();
    }
    std::string name() { return find(db, "command/cmd_name_text")->asText()->getJText()->text(); }
    Slots looks() {
        Slots out{};
        for (int s = 0; s < BtlHudCommand::kSlots; ++s)
            out[static_cast<std::size_t>(s)] = unselect(s)->getImageNo();
        return out;
    }
    Slots commands() const {
        Slots out{};
        for (int s = 0; s < BtlHudCommand::kSlots; ++s)
            out[static_cast<std::size_t>(s)] = menu->slotCommand(s);
        return out;
    }
    std::vector<bool> selectShown() {
        std::vector<bool> out;
        for (int s = 0; s < BtlHudCommand::kSlots; ++s) out.push_back(selectIcon(s)->isVisible());
        return out;
    }

    vantor::UIDataBase db;
    std::unique_ptr<BtlHudCommand> menu;
};

TEST_F(CommandTest, SetupForEnablesTheSlotsTheCharacterAndTheBattleAllow) {
    // The defaults describe a living party member with usable skills, Defend taught and no
    // restriction, so a row names only what differs from that, plus its expected results.
    struct Case {
        const char* what;
        bool alive = true;
        bool sealed = false;
        std::int32_t kind = kBtlCharaParty;
        bool partyNumber = true;
        std::int32_t usable = 2;
        bool defendLearned = true;
        // No restriction is -1 and not 0, because 0 is the id of the attack command.
        std::int32_t only = -1, excluded = -1, scripted = 0, battleKind = 0;
        std::int32_t enabled;
        Slots commands, looks;
    };
    // In looks, 0 is a claimed slot, 2 one that was only greyed and kOld one that had no permitted
    // offer. With only = 4, just the offer to slot 3 passes, so the other four icons stay at 7.
    // With 0 excluded, slot 0 still turns to 2, because ids 5 and 7 are permitted and grey it.
    const Case cases[] = {
        {.what = "no restriction",
         .enabled = 5,
         .commands = {0, 1, 6, 4, 8},
         .looks = {0, 0, 0, 0, 0}},
        {.what = "before event 16",
         .defendLearned = false,
         .enabled = 4,
         .commands = {0, 1, -1, 4, 8},
         .looks = {0, 0, 2, 0, 0}},
        {.what = "only the skill command",
         .only = 4,
         .enabled = 1,
         .commands = {-1, -1, -1, 4, -1},
         .looks = {kOld, kOld, kOld, 0, kOld}},
        {.what = "not alive",
         .alive = false,
         .enabled = 1,
         .commands = {9, -1, -1, -1, -1},
         .looks = {0, 2, kOld, 2, 2}},
        {.what = "not alive, 9 excluded",
         .alive = false,
         .excluded = 9,
         .enabled = 0,
         .commands = {-1, -1, -1, -1, -1},
         .looks = {2, 2, kOld, 2, 2}},
        {.what = "sealed",
         .sealed = true,
         .enabled = 3,
         .commands = {0, -1, 6, -1, 8},
         .looks = {0, 2, 0, 2, 0}},
        {.what = "scripted battle",
         .scripted = 1,
         .enabled = 4,
         .commands = {0, 1, 6, 4, -1},
         .looks = {0, 0, 0, 0, 2}},
        {.what = "battle kind 4",
         .battleKind = 4,
         .enabled = 4,
         .commands = {0, 1, 6, 4, -1},
         .looks = {0, 0, 0, 0, 2}},
        {.what = "no usable skill",
         .usable = 0,
         .enabled = 4,
         .commands = {0, 1, 6, -1, 8},
         .looks = {0, 0, 0, 2, 0}},
        {.what = "a monster",
         .kind = kBtlCharaMonster,
         .partyNumber = false,
         .usable = 0,
         .enabled = 4,
         .commands = {0, -1, 6, 4, 8},
         .looks = {0, 2, 0, 0, 0}},
        {.what = "attack excluded",
         .excluded = 0,
         .enabled = 4,
         .commands = {-1, 1, 6, 4, 8},
         .looks = {2, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuChara chara(&battle, c.kind);
        // The monster row skips this, and its Item slot is expected to be greyed for want of a
        // party number.
        if (c.partyNumber) chara.loadSceneChara(3, 0);
        chara.setStateFlag(kBtlFlagAlive, c.alive);
        // Status 24 is the one setupFor looks for; it blocks Item and Skill and leaves the other
        // three slots as they were.
        if (c.sealed) chara.addStatus(24, 1, 1, 3);
        chara.usable = c.usable;
        eventProgress().execFlag[16] = c.defendLearned ? 1 : 0;
        // Words 0, 2 and 5 are written as plain indices because their names are local to the
        // menu's source file.
        battleScriptVars[0] = c.only;
        battleScriptVars[2] = c.excluded;
        battleScriptVars[kBattleWordScripted] = c.scripted;
        battleScriptVars[5] = c.battleKind;
        // The menu and its icons are shared by all the rows. Writing 7 first wipes the previous
        // row's looks and makes an untouched icon differ from one set to 0 or 2.
        for (int s = 0; s < BtlHudCommand::kSlots; ++s) unselect(s)->setImageNo(kOld, false);

        EXPECT_EQ(menu->setupFor(chara), c.enabled);
        EXPECT_EQ(commands(), c.commands);
        EXPECT_EQ(looks(), c.looks);
        for (int s = 0; s < BtlHudCommand::kSlots; ++s)
            EXPECT_EQ(menu->isEnabled(s), c.commands[static_cast<std::size_t>(s)] != -1) << s;
        // The cursor starts on Attack, enabled or not.
        EXPECT_EQ(menu->cursor(), 0);
        EXPECT_EQ(menu->currentCommand(), c.commands[0]);
        EXPECT_EQ(selectShown(), (std::vector<bool>{true, false, false, false, false}));
        EXPECT_EQ(name(), "Attack");
        menu->close();
    }
}

TEST_F(CommandTest, SelectShowsTheSlotsIconAndNameAndCloseClearsThem) {
    MenuChara chara(&battle, kBtlCharaParty);
    chara.loadSceneChara(0, 0);
    chara.setStateFlag(kBtlFlagAlive, true);
    eventProgress().execFlag[16] = 1;
    // Fatal on purpose: the steps below rely on full slots, such as command 4 in slot 3.
    ASSERT_EQ(menu->setupFor(chara), 5);

    menu->select(3);
    EXPECT_EQ(selectShown(), (std::vector<bool>{false, false, false, true, false}));
    EXPECT_EQ(name(), "Skill");
    // Slot and id are different numbers: slots 0 to 4 hold commands 0, 1, 6, 4 and 8.
    EXPECT_EQ(menu->currentCommand(), 4);

    // A slot outside the five: no icon, no name, no command.
    menu->select(7);
    EXPECT_EQ(selectShown(), (std::vector<bool>(5, false)));
    EXPECT_EQ(name(), "");
    // The cursor keeps the 7 as given; it is the lookup in slotCommand that turns it into -1.
    EXPECT_EQ(menu->cursor(), 7);
    EXPECT_EQ(menu->currentCommand(), -1);
    menu->select(-1);
    EXPECT_EQ(menu->currentCommand(), -1);

    // Puts the cursor back on a real slot, so that close has a visible select icon to hide.
    menu->select(4);
    menu->close();
    EXPECT_EQ(commands(), (Slots{-1, -1, -1, -1, -1}));
    EXPECT_EQ(selectShown(), (std::vector<bool>(5, false)));
    EXPECT_EQ(menu->cursor(), -1);
    EXPECT_EQ(menu->currentCommand(), -1);
}

TEST_F(CommandTest, TheStanceShowsOneMarkOrNone) {
    vantor::UINode* attack = find(db, "command/stance_attack_1");
    vantor::UINode* defence = find(db, "command/stance_defence_1");
    // The order of the rows matters: going from 0 to 1 must hide the attack mark, and going on to
    // 2 must hide the defence mark. The values 2 and -1 stand for every stance without a mark.
    const struct {
        std::int32_t stance;
        bool attack, defence;
    } cases[] = {{0, true, false}, {1, false, true}, {2, false, false}, {-1, false, false}};
    for (const auto& c : cases) {
        menu->setStance(c.stance);
        EXPECT_EQ(attack->isVisible(), c.attack) << c.stance;
        EXPECT_EQ(defence->isVisible(), c.defence) << c.stance;
    }
}

}  // namespace
}  // namespace btl_hud_command_test
