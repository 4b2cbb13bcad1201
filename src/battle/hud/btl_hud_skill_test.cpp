// The skill menu: which columns are listed, the lines with name and cost, which can be chosen,
// the description, the button help, the table wait and the menu switch after release.
#include "battle/hud/btl_hud_skill.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/memory/text.h"
#include "battle/btl_globals.h"
#include "battle/chara/btl_test_chara.h"
#include "battle/hud/btl_hud_test_support.h"
#include "data/tables/skill_data.h"
#include "ui/menu/ui_menu.h"
#include "ui/text/ui_text.h"

namespace btl_hud_skill_test {
namespace {

using btl_hud_test::el;

// A character whose columns answer what the test gives them.
class SkillChara : public TestActChara {
public:
    // The defaults describe a column that passes the plain and usable tests and costs nothing. The
    // null record makes waitOf answer 0.
    struct Column {
        std::int32_t skillId = 2;
        std::string name;
        std::int32_t cost = 0;
        bool plain = false;
        bool usable = true;
        const vantor::SkillRecord* record = nullptr;
    };
    using TestActChara::TestActChara;

    std::int32_t getSkillCount() const override {
        return static_cast<std::int32_t>(columns.size());
    }
    std::int32_t getSkillId(std::int32_t col) const override { return at(col).skillId; }
    std::string getSkillName(std::int32_t col) const override { return at(col).name; }
    std::int32_t getSkillMpCost(std::int32_t col) const override { return at(col).cost; }
    bool isPlainSkill(std::int32_t col) const override { return at(col).plain; }
    bool isSkillUsable(std::int32_t col) const override { return at(col).usable; }
    // This record feeds the wait alone; the description is looked up through the skill id instead,
    // which is why the description test replaces table records.
    const vantor::SkillRecord* getSkillRecord(std::int32_t col) const override {
        return at(col).record;
    }

    // Columns 0..count-1, each a plain skill unless given.
    void make(std::int32_t count, const std::map<std::int32_t, Column>& given) {
        // The filler columns are plain, so listed() rejects them first and a test has to spell out
        // just the columns it cares about. A given column number must be below count, as the index
        // on the next line is unchecked.
        columns.assign(static_cast<std::size_t>(count), Column{.plain = true});
        for (const auto& [col, column] : given) columns[static_cast<std::size_t>(col)] = column;
    }

    std::vector<Column> columns;

private:
    // The checked access throws on a column outside the list, so a wrong index from the menu fails
    // the test instead of reading stray memory.
    const Column& at(std::int32_t col) const { return columns.at(static_cast<std::size_t>(col)); }
};

class SkillTest : public btl_hud_test::BtlHudTest {
protected:
    void SetUp() override {
        BtlHudTest::SetUp();
        // A fatal assertion in the base set-up returns from that function alone, so the failure
        // has to be tested here before going on.
        if (HasFatalFailure()) return;
        // Clears what an earlier test wrote to the battle words. Tests that list several columns
        // without setting word 1 depend on it being negative after this call, since 0 or more
        // would restrict the list to one column.
        resetBattleStateBlock();
        // The node names are the ones the constructor searches for. The line template is hidden,
        // and the message starts as "before" so that a set-up that writes no description can be
        // recognised.
        loadLayout(db, {el("node", {{"name", "menu_parts"}, {"visible", "false"}},
                           {el("node", {{"name", "__uimenu_item_list"}})}),
                        el("node", {{"name", "skill"}},
                           {el("menu", {{"name", "menu"}, {"template_node", "menu_parts"}}),
                            el("node", {{"name", "line_format"}, {"visible", "false"}},
                               {el("text", {{"name", "name"}}), el("text", {{"name", "count"}})}),
                            el("text", {{"name", "message"}, {"text", "before"}})})});
        if (HasFatalFailure()) return;
        part = std::make_unique<BtlHudSkill>(find(db, "skill"));
        ASSERT_NE(part->menu(), nullptr);
    }
    void TearDown() override {
        // The part holds raw pointers into the layout, so it goes before the database is unloaded.
        part.reset();
        resetBattleStateBlock();
        db.unload();
        BtlHudTest::TearDown();
    }
    static std::string textOf(vantor::UINode* node, const char* path) {
        vantor::UINode* n = node != nullptr ? node->findNode(path) : nullptr;
        vantor::UIText* t = n != nullptr ? n->asText() : nullptr;
        return t != nullptr ? vantor::shiftJisToUtf8(t->getJText()->text().c_str()) : "<none>";
    }
    std::string message() { return textOf(find(db, "skill"), "message"); }
    // Per line: name, cost, whether it can be chosen.
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        vantor::UIMenu* menu = part->menu();
        const vantor::VNPadController& pad = menu->getPadController();
        for (std::int32_t j = 0; j < menu->getItemCount(); ++j) {
            vantor::UINode* line = menu->getItemNodeAt(j);
            // Column 0 of row j is the same cell that fillMenu marks for line j.
            const bool choosable = (pad.getCell(0, j) & vantor::PAD_CELL_CONFIRMABLE) != 0;
            // A line reads like "Exact 10", or "Dear 11 x" when it cannot be chosen. The expected
            // strings carry no "hidden", so they also require the first child of the item to be
            // visible.
            out.push_back(textOf(line, "name") + " " + textOf(line, "count") +
                          (choosable ? "" : " x") +
                          (line->getFirstChild()->isVisible() ? "" : " hidden"));
        }
        return out;
    }

    vantor::UIDataBase db;
    std::unique_ptr<BtlHudSkill> part;
};

// One part serves all the cases, so a column or item left over from the previous case would show
// up as a wrong count.
TEST_F(SkillTest, ListsTheColumnsTheCharacterMayChoose) {
    using Column = SkillChara::Column;
    struct Case {
        const char* what;
        std::int32_t kind;
        std::int32_t only;
        std::map<std::int32_t, Column> columns;
        std::vector<std::int32_t> slots;
    };
    const Column usable{.name = "a"};
    const Column unusable{.name = "u", .usable = false};
    const Column plain{.name = "p", .plain = true};
    // The party case brackets the hidden range from both sides: 13 and 30 are listed, 14 and 29
    // are not. The monster case uses the same inner columns to show that the range depends on the
    // kind.
    const Case cases[] = {
        {"plain skills never",
         kBtlCharaMonster,
         -1,
         {{1, usable}, {2, plain}, {3, usable}},
         {1, 3}},
        {"unusable ones not", kBtlCharaParty, -1, {{1, usable}, {2, unusable}}, {1}},
        {"a party member's 0 and 14..29 never",
         kBtlCharaParty,
         -1,
         {{0, usable}, {13, usable}, {14, usable}, {29, usable}, {30, usable}},
         {13, 30}},
        {"a monster's 0 and 14..29 are listed",
         kBtlCharaMonster,
         -1,
         {{0, usable}, {14, usable}, {29, usable}},
         {0, 14, 29}},
        {"a restriction lists its column, usable or not",
         kBtlCharaParty,
         2,
         {{1, usable}, {2, unusable}, {3, usable}},
         {2}},
        {"a restriction on a plain skill lists nothing", kBtlCharaParty, 2, {{1, usable}}, {}},
        {"a restriction on a hidden party column lists nothing",
         kBtlCharaParty,
         14,
         {{14, usable}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The part still points to this character after the iteration ends. That does no harm
        // here, because the next set-up replaces the pointer before anything reads through it.
        SkillChara chara(&battle, c.kind);
        // 32 columns make room for column 30, the first one past the hidden range.
        chara.make(32, c.columns);
        // Has to be written before setupFor, which reads the word while building the list.
        battleScriptVars[1] = c.only;
        EXPECT_EQ(part->setupFor(chara), static_cast<std::int32_t>(c.slots.size()));
        EXPECT_EQ(part->slots(), c.slots);
        EXPECT_EQ(part->menu()->getItemCount(), static_cast<std::int32_t>(c.slots.size()));
        for (std::size_t j = 0; j < c.slots.size(); ++j)
            EXPECT_EQ(part->slotAt(static_cast<std::int32_t>(j)), c.slots[j]);
        EXPECT_EQ(part->slotAt(static_cast<std::int32_t>(c.slots.size())), -1);
    }
}

TEST_F(SkillTest, LinesShowNameAndCostAndOnlyAffordableOnesCanBeChosen) {
    SkillChara chara(&battle, kBtlCharaParty);
    // 10 MP sits on the boundary between the costs used below: 10 is affordable and 11 is not.
    chara.set(BtlChara::kMp, 10);
    // Copying a real record keeps its other fields valid while the description is replaced.
    vantor::SkillRecord first = *vantor::skillRecord(2);
    first.description = "First move.";
    vantor::SkillRecord second = first;
    second.description = "Second move.";
    // One stand-in record at a time: skill 2's for the set-up, skill 4's for line 1.
    vantor::setSkillRecordForTest(2, &first);
    // The UTF-8 name reaches the text node converted.
    chara.make(8, {{1, {.skillId = 2, .name = "Exact", .cost = 10}},
                   {3, {.skillId = 4, .name = "Dear", .cost = 11}},
                   {5, {.skillId = 5, .name = "かな", .cost = 0}}});
    ASSERT_EQ(part->setupFor(chara), 3);
    EXPECT_EQ(lines(), (std::vector<std::string>{"Exact 10", "Dear 11 x", "かな 0"}));
    EXPECT_EQ(message(), "First move.");

    const vantor::VNPadController& pad = part->menu()->getPadController();
    EXPECT_TRUE(part->menu()->isActive());
    EXPECT_TRUE(pad.isButtonEnabled(1));
    EXPECT_TRUE(pad.isButtonEnabled(2));
    EXPECT_FALSE(pad.isButtonEnabled(3));
    // Labels are indexed from 0 while buttons count from 1, so button 1 has label 0.
    EXPECT_STREQ(pad.m_labels[0], "Confirm");
    EXPECT_STREQ(pad.m_labels[1], "Return");

    vantor::setSkillRecordForTest(4, &second);
    part->showDescription(1);
    EXPECT_EQ(message(), "Second move.");
    // Lines outside the list leave the description alone.
    part->showDescription(3);
    EXPECT_EQ(message(), "Second move.");

    // A second set-up replaces the lines and takes the new MP.
    chara.set(BtlChara::kMp, 11);
    // Still three items and not six, so the old lines were cleared. With 11 MP the cost of 11
    // loses its mark.
    ASSERT_EQ(part->setupFor(chara), 3);
    EXPECT_EQ(lines(), (std::vector<std::string>{"Exact 10", "Dear 11", "かな 0"}));
    vantor::setSkillRecordForTest(4, nullptr);
}

TEST_F(SkillTest, AnEmptyListWritesNoDescription) {
    SkillChara chara(&battle, kBtlCharaParty);
    // All three given columns are usable, but 0, 14 and 29 are the ones a party member never gets
    // listed. The remaining columns are plain, which leaves nothing.
    chara.make(30, {{0, {.name = "zero"}}, {14, {.name = "fourteen"}}, {29, {.name = "last"}}});
    EXPECT_EQ(part->setupFor(chara), 0);
    EXPECT_EQ(part->menu()->getItemCount(), 0);
    EXPECT_EQ(message(), "before");
    EXPECT_EQ(part->waitOf(0), 0);
}

// A monster is used because its column 0 can be listed, which lets lines and columns share their
// numbers.
TEST_F(SkillTest, WaitOfIsTheSkillTablesWait) {
    SkillChara chara(&battle, kBtlCharaMonster);
    vantor::SkillRecord quick = *vantor::skillRecord(2);
    quick.waitTime = 250;
    vantor::SkillRecord slow = quick;
    // Above the limit on purpose: 1500 must come back as 1000.
    slow.waitTime = 1500;
    // Column 2 is given with defaults, so unlike a filler column it is listed, but it has no
    // record and its wait is 0.
    chara.make(3, {{0, {.record = &quick}}, {1, {.record = &slow}}, {2, {}}});
    ASSERT_EQ(part->setupFor(chara), 3);
    EXPECT_EQ(part->waitOf(0), 250);
    EXPECT_EQ(part->waitOf(1), 1000);
    EXPECT_EQ(part->waitOf(2), 0);
    EXPECT_EQ(part->waitOf(-1), 0);
}

TEST_F(SkillTest, SetMenuActiveFollowsTheRootAndDoesNothingOnceReleased) {
    part->setMenuActive(true);
    EXPECT_TRUE(part->menu()->isActive());
    part->setMenuActive(false);
    EXPECT_FALSE(part->menu()->isActive());
    // Releasing drops the part's root but not the layout, which the database still owns. The menu
    // can therefore be inspected afterwards, and it must stay inactive.
    part->release();
    part->setMenuActive(true);
    EXPECT_FALSE(part->menu()->isActive());
}

}  // namespace
}  // namespace btl_hud_skill_test
