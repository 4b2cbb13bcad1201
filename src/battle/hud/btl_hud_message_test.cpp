// The action-name banners: their texts from the skill, item and field-act tables, the banner
// slot each goes to, the background sized by the characters kept, and the bounded buffer.
#include "battle/hud/btl_hud_message.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/memory/text.h"
#include "battle/hud/btl_hud_test_support.h"
#include "data/items/item_data.h"
#include "data/tables/skill_data.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/image/ui_image.h"
#include "ui/text/ui_text.h"

namespace btl_hud_message_test {
namespace {

using btl_hud_test::el;
using btl_hud_test::Element;

// The tests show banners from skill, item and field-act data and read the text, width and position
// back from a two-slot layout. The fixture replaces one skill record with its own copy and starts
// each test with new item tables, so a test sets a name and then calls the part. No test runs the
// layout's animations, so the state of an "enter" controller changes only through the part or by
// hand.
constexpr std::int32_t kSkill = 2;
constexpr std::int32_t kItem = 17;

// The three child names are those the part looks up in each slot.
Element banner(const char* name) {
    return el("node", {{"name", name}},
              {el("anim_ctrl", {{"name", "enter"}}), el("text", {{"name", "actname_text"}}),
               el("image", {{"name", "actname_bg"}})});
}

// Both tables changed here are shared by the whole program, so TearDown has to put them back for
// the tests that follow.
class MessageTest : public btl_hud_test::BtlHudTest {
protected:
    void SetUp() override {
        BtlHudTest::SetUp();
        if (HasFatalFailure()) return;
        vantor::ItemData::destroy();
        vantor::ItemData::create();
        loadLayout(db,
                   {el("node", {{"name", "actname"}}, {banner("actname1"), banner("actname2")})});
        if (HasFatalFailure()) return;
        part = std::make_unique<BtlHudMessage>(find(db, "actname"));
        // Starts from the real record so that the other fields stay valid. The table is then
        // pointed at this copy, and a later change to skill.name is seen by the next call.
        skill = *vantor::skillRecord(kSkill);
        vantor::setSkillRecordForTest(kSkill, &skill);
    }
    void TearDown() override {
        // Removes the override while skill still exists; it would otherwise point into a destroyed
        // fixture.
        vantor::setSkillRecordForTest(kSkill, nullptr);
        part.reset();
        db.unload();
        vantor::ItemData::destroy();
        BtlHudTest::TearDown();
    }
    static void nameItem(std::int32_t id, const std::string& name) {
        std::vector<vantor::ItemRecord>& items = vantor::itemData().items;
        // Grows the table only when the id is past its end: id 17 needs 18 entries.
        if (items.size() <= static_cast<std::size_t>(id))
            items.resize(static_cast<std::size_t>(id) + 1);
        items[static_cast<std::size_t>(id)].ItemName = name;
    }
    // The slot is 1 or 2 as in the node names, not an index from 0.
    std::string textOf(int slot) {
        const std::string path = "actname/actname" + std::to_string(slot) + "/actname_text";
        // The node holds code page 932, so the text is converted back before it is compared with
        // the UTF-8 literals.
        return vantor::shiftJisToUtf8(find(db, path.c_str())->asText()->getJText()->text().c_str());
    }
    vantor::UIImage* background(int slot) {
        const std::string path = "actname/actname" + std::to_string(slot) + "/actname_bg";
        return find(db, path.c_str())->asImage();
    }
    vantor::UIAnimCtrl* enter(int slot) {
        const std::string path = "actname/actname" + std::to_string(slot) + "/enter";
        return find(db, path.c_str())->asAnimCtrl();
    }

    vantor::UIDataBase db;
    std::unique_ptr<BtlHudMessage> part;
    vantor::SkillRecord skill{};
};

TEST_F(MessageTest, TheBackgroundIsSizedByTheCharactersAndCentredOnSix) {
    struct Case {
        const char* what;
        const char* name;
        float width;
    };
    // The five kana and kanji take 15 bytes but count as five characters, so they get the 194 of
    // "Blade": 5 x 26 + 64.
    const Case cases[] = {
        {"five letters", "Blade", 194.0f},
        {"kana count once", "かなカナ字", 194.0f},
        {"one letter", "X", 90.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        skill.name = c.name;
        // The 99 goes to the ignored parameter and must not change the result.
        part->showSkillName(kSkill, 99, false);
        EXPECT_EQ(textOf(1), c.name);
        EXPECT_EQ(part->shown.back(), c.name);
        EXPECT_FLOAT_EQ(background(1)->getWidth(), c.width);
        EXPECT_FLOAT_EQ(background(1)->position.x, 6.0f - c.width / 2.0f);
    }
    EXPECT_FLOAT_EQ(background(1)->position.x, 6.0f - 45.0f);
    skill.name = "Blade";
    // Widening again after the one-letter name shows that the place is worked out anew each time:
    // 6 - 194 / 2.
    part->showSkillName(kSkill, 0, false);
    EXPECT_FLOAT_EQ(background(1)->position.x, -91.0f);
}

TEST_F(MessageTest, GatheredAndObtainedDiscountTheColourTags) {
    nameItem(kItem, "Abc");
    part->showGathered(kItem);
    EXPECT_EQ(textOf(1), "<CLGR>Abc<CLNR> was gathered!");
    EXPECT_FLOAT_EQ(background(1)->getWidth(), 506.0f);  // 29 characters, n = 17
    EXPECT_FLOAT_EQ(background(1)->position.x, 6.0f - 253.0f);
    part->showObtained(kItem);
    EXPECT_EQ(textOf(1), "<CLGR>Abc<CLNR> was obtained!");
    // Both endings have 14 characters, so the width is the same as for the gathered item.
    EXPECT_FLOAT_EQ(background(1)->getWidth(), 506.0f);
    part->showItemName(kItem);
    EXPECT_EQ(textOf(1), "Abc");
    // A plain item name has no tags and nothing is taken off: 3 x 26 + 64.
    EXPECT_FLOAT_EQ(background(1)->getWidth(), 142.0f);
    EXPECT_EQ(part->shown, (std::vector<std::string>{"<CLGR>Abc<CLNR> was gathered!",
                                                     "<CLGR>Abc<CLNR> was obtained!", "Abc"}));
}

TEST_F(MessageTest, ASecondBannerGoesToTheSecondSlotOnlyWhileTheFirstEnters) {
    skill.name = "One";
    part->showSkillName(kSkill, 0, true);  // the first slot is idle: it takes the banner
    EXPECT_EQ(textOf(1), "One");
    EXPECT_TRUE(enter(1)->playing);
    EXPECT_FALSE(enter(2)->playing);

    // Two different times set by hand make it visible which controller is rewound later.
    enter(1)->time = 0.4f;
    enter(2)->time = 0.3f;
    skill.name = "Two";
    part->showSkillName(kSkill, 0, true);
    EXPECT_EQ(textOf(1), "One");
    EXPECT_EQ(textOf(2), "Two");
    EXPECT_TRUE(enter(2)->playing);
    EXPECT_FLOAT_EQ(enter(2)->time, 0.3f);  // not reset
    EXPECT_FLOAT_EQ(enter(1)->time, 0.4f);

    skill.name = "Three";
    // Without useSecond the first slot is overwritten even though it is still entering.
    part->showSkillName(kSkill, 0, false);
    EXPECT_EQ(textOf(1), "Three");
    EXPECT_EQ(textOf(2), "Two");
    EXPECT_FLOAT_EQ(enter(1)->time, 0.0f);  // restarted
    EXPECT_TRUE(enter(1)->playing);
}

TEST_F(MessageTest, EmptyOrMissingTextsShowNothing) {
    skill.name = "Kept";
    part->showSkillName(kSkill, 0, false);
    // The width is kept too, since an empty banner would shrink the background to its margin of
    // 64.
    const float width = background(1)->getWidth();

    skill.name = "";
    skill.description = "";
    part->showSkillName(kSkill, 0, false);
    part->showSkillDescription(kSkill);
    // -1 and the table size are the nearest numbers outside the table on either side.
    part->showSkillName(-1, 0, false);
    part->showSkillName(vantor::kSkills, 0, true);
    part->showSkillDescription(vantor::kSkills);
    part->showFieldActMessage(-1);
    part->showFieldActMessage(vantor::kFieldEffects);
    EXPECT_EQ(part->shown, std::vector<std::string>{"Kept"});
    EXPECT_EQ(textOf(1), "Kept");
    EXPECT_FLOAT_EQ(background(1)->getWidth(), width);

    skill.description = "Strikes twice.";
    part->showSkillDescription(kSkill);
    EXPECT_EQ(textOf(1), "Strikes twice.");
    // Shows that a number inside the table does reach the banner, so the silence above comes from
    // the range.
    part->showFieldActMessage(5);
    EXPECT_EQ(textOf(1), vantor::fieldEffectRecord(5)->message);
}

TEST_F(MessageTest, ANamePairJoinsTwoNamingEntriesOrShowsNothing) {
    std::vector<vantor::ItemMixName>& rows = vantor::itemData().mixNameRows;
    rows.push_back({3, "Fire", "Storm"});
    rows.push_back({4, "Frost", "Edge"});
    part->showItemNamePair(3, 4);
    // The first half comes from the row of the first item and the second half from the row of the
    // second; "Storm" and "Frost" are not used.
    EXPECT_EQ(textOf(1), "FireEdge");
    EXPECT_FLOAT_EQ(background(1)->getWidth(), 26.0f * 8 + 64.0f);
    // Item 5 has no row. It is tried on each side, since one missing half is enough to show
    // nothing.
    part->showItemNamePair(3, 5);
    part->showItemNamePair(5, 4);
    EXPECT_EQ(part->shown, std::vector<std::string>{"FireEdge"});
}

TEST_F(MessageTest, LongTextsAreCutAtACharacterInsideTheBuffer) {
    // 1 + 3 x 100 bytes: a cut at byte 255 would split a kana.
    std::string name = "x";
    for (int i = 0; i < 100; ++i) name += "あ";
    nameItem(kItem, name);

    // 1 + 84 x 3 is 253, and the 2 bytes left before 255 cannot hold another kana. That makes 85
    // characters.
    part->showItemName(kItem);  // "x" and 84 kana: 253 bytes
    ASSERT_EQ(part->shown.back().size(), 253u);
    EXPECT_EQ(part->shown.back(), name.substr(0, 253));
    EXPECT_EQ(textOf(1), name.substr(0, 253));
    EXPECT_FLOAT_EQ(background(1)->getWidth(), 26.0f * 85 + 64.0f);

    part->showGathered(kItem);  // the tag, "x" and 82 kana: 253 bytes, 89 characters
    ASSERT_EQ(part->shown.back().size(), 253u);
    // The opening tag takes 6 of the 253 bytes, which leaves 247 for the name: "x" and 82 kana.
    EXPECT_EQ(part->shown.back(), "<CLGR>" + name.substr(0, 247));
    EXPECT_EQ(textOf(1), part->shown.back());
    EXPECT_FLOAT_EQ(background(1)->getWidth(), 26.0f * (89 - 12) + 64.0f);

    const BtlHudMessage::Formatted fits = BtlHudMessage::bounded(std::string(300, 'a'));
    // One of the 256 bytes is the terminator, and single-byte characters fill all the others.
    EXPECT_EQ(fits.text.size(), 255u);
    EXPECT_EQ(fits.chars, 255);
}

TEST_F(MessageTest, OnlyTheLatestSixteenTextsAreKept) {
    for (int i = 0; i < 20; ++i) part->showBanner("t" + std::to_string(i), 2, false);
    ASSERT_EQ(part->shown.size(), BtlHudMessage::kKept);
    // Of t0 to t19 the first four are dropped, which leaves sixteen.
    EXPECT_EQ(part->shown.front(), "t4");
    EXPECT_EQ(part->shown.back(), "t19");
}

}  // namespace
}  // namespace btl_hud_message_test
