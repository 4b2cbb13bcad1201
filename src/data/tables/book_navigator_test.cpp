// The book navigator: the coded table's read (tags converted, a failed read keeping the list)
// and the pick: story and recipe windows, alchemy levels, field map 0, the priority rule and
// the avoidance of the hint shown last.
#include "data/tables/book_navigator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "data/items/item_services_test_support.h"
#include "data/party/party_services_test_support.h"
#include "data/tables/tag_converters.h"
#include "data/tables/tag_tables.h"
#include "platform/win32/win32.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/coded_file_writer.h"

namespace {

using vantor::BookNavigator;
using vantor::BookNaviHint;
using vantor::TagList;
using z64test::XmlRow;

// The tag of value n of a list ("" when it has none).
std::string naviTag(TagList list, std::int32_t n) {
    // The values of a list are spread over several tables, each covering base up to base + count -
    // 1. With base 100 and count 10, value 104 reads rows[4]. A null row counts as having no tag.
    const vantor::TagEnumeration& e = vantor::tagEnumeration(list);
    for (std::int32_t t = 0; t < e.tableCount; ++t) {
        const vantor::TagTable& table = e.tables[t];
        if (n >= table.base && n < table.base + table.count && table.rows[n - table.base])
            return table.rows[n - table.base];
    }
    return "";
}

std::string naviEvent(std::int32_t n) { return naviTag(TagList::Event, n); }
std::string naviIdea(std::int32_t n) { return naviTag(TagList::RecipeIdea, n); }
std::string naviState(std::int32_t n) { return naviTag(TagList::RecipeLearnState, n); }

XmlRow naviStoryRow(const std::string& text, std::int32_t priority, std::int32_t start,
                    std::int32_t end) {
    // A negative event leaves its attribute out altogether, which load reads as -1. No recipe idea
    // is written either, and that is what makes the row a story hint.
    XmlRow row = {{"text", text}, {"priority", std::to_string(priority)}};
    if (start >= 0) row.push_back({"start_event", naviEvent(start)});
    if (end >= 0) row.push_back({"end_event", naviEvent(end)});
    return row;
}

XmlRow naviRecipeRow(const std::string& text, std::int32_t priority, std::int32_t idea,
                     std::int32_t startState, std::int32_t endState, std::int32_t levelMin,
                     std::int32_t levelMax) {
    // The indices are written as tags and load turns them back, so a test can compare the loaded
    // hint with the numbers it passed in.
    return {{"text", text},
            {"priority", std::to_string(priority)},
            {"recipeidea_tag", naviIdea(idea)},
            {"start_recipe_learn_state", naviState(startState)},
            {"end_recipe_learn_state", naviState(endState)},
            {"alchemy_lv_min", std::to_string(levelMin)},
            {"alchemy_lv_max", std::to_string(levelMax)}};
}

// Writes the coded table below the test's folder and replaces the party and item services, so a
// test sets events, idea states, the field map and the alchemy level directly.
class BookNavigatorTest : public z64test::RootFolderTest {
protected:
    void SetUp() override {
        z64test::RootFolderTest::SetUp();
        // The navigator is shared by the whole process and keeps its hints and the index shown
        // last, so one left over would change the first pick of the next test.
        BookNavigator::destroy();
        win32::srand(7);
        // Level 6 lies inside the 4..9 window that the recipe rows use.
        items.alchemy = 6;
    }
    void TearDown() override {
        BookNavigator::destroy();
        z64test::RootFolderTest::TearDown();
    }

    void writeTable(const std::vector<XmlRow>& rows) {
        z64test::writeCodedFile(folder, BookNavigator::kFile,
                                z64test::xmlTableText(rows, "BookNavi", "Navi"));
    }
    // Loads the rows into a fresh navigator.
    BookNavigator& loaded(const std::vector<XmlRow>& rows) {
        writeTable(rows);
        // loadAll reuses an existing navigator with its lastShown. A test that loads a second
        // table and needs a new start must call destroy first.
        EXPECT_TRUE(BookNavigator::loadAll());
        return *BookNavigator::instance();
    }
    std::string picked(BookNavigator& navigator) {
        const BookNaviHint* hint = navigator.pickHint();
        return hint != nullptr ? hint->text : "(none)";
    }

    vantor::testing_support::RecordingPartyServices party;
    // Declared after the object it refers to, so it is destroyed before it; the item pair below
    // follows the same order.
    vantor::testing_support::ScopedPartyServices partyScope{party};
    vantor::testing_support::RecordingItemServices items;
    vantor::testing_support::ScopedItemServices itemScope{items};
};

TEST_F(BookNavigatorTest, LoadConvertsTheTagsOfEveryRow) {
    // One row of each kind: a story row, a recipe row with 555, the last index below kRecipeIdeas,
    // and a row whose idea tag is unknown.
    BookNavigator& navigator =
        loaded({naviStoryRow("story", 3, 10, 20),
                naviRecipeRow("recipe", 0, 555, 2, 5, 4, 9),
                {{"text", "bare"}, {"recipeidea_tag", "RECIPE_IDEA_NO_SUCH"}}});
    const std::vector<BookNaviHint>& hints = navigator.hints();
    ASSERT_EQ(hints.size(), 3u);
    for (std::size_t n = 0; n < hints.size(); ++n) EXPECT_EQ(hints[n].index, std::int32_t(n));

    EXPECT_EQ(hints[0].text, "story");
    EXPECT_EQ(hints[0].storyHint, 1);
    EXPECT_EQ(hints[0].priority, 3);
    EXPECT_EQ(hints[0].startEvent, 10);
    EXPECT_EQ(hints[0].endEvent, 20);
    EXPECT_EQ(hints[0].recipeIdea, -1);

    EXPECT_EQ(hints[1].storyHint, 0);
    EXPECT_EQ(hints[1].recipeIdea, 555);
    EXPECT_EQ(hints[1].startLearnState, 2);
    EXPECT_EQ(hints[1].endLearnState, 5);
    EXPECT_EQ(hints[1].alchemyLevelMin, 4);
    EXPECT_EQ(hints[1].alchemyLevelMax, 9);
    EXPECT_EQ(hints[1].startEvent, -1);

    // Absent and unknown columns: -1 tags, 0 numbers, a story hint.
    EXPECT_EQ(hints[2].storyHint, 1);
    EXPECT_EQ(hints[2].priority, 0);
    EXPECT_EQ(hints[2].startEvent, -1);
    EXPECT_EQ(hints[2].startLearnState, -1);
    EXPECT_EQ(hints[2].alchemyLevelMax, 0);
}

TEST_F(BookNavigatorTest, AFailedLoadKeepsTheList) {
    BookNavigator& navigator = loaded({naviStoryRow("a", 0, 1, -1), naviStoryRow("b", 0, 2, -1)});
    // The file is coded properly but its text breaks off inside an attribute, so the failure comes
    // from the XML parse.
    z64test::writeCodedFile(folder, BookNavigator::kFile, std::string("<BookNavi><Navi text="));
    EXPECT_FALSE(navigator.load());
    ASSERT_EQ(navigator.hints().size(), 2u);
    EXPECT_EQ(navigator.hints()[1].text, "b");

    std::string coded = BookNavigator::kFile;
    // The coded file lies on disk under the table's name plus ".e"; removing it gives the second
    // kind of failure, a missing file.
    coded += ".e";
    std::filesystem::remove(folder / coded);
    // loadAll works on the instance that already exists, so the reference taken above still names
    // the object under test.
    EXPECT_FALSE(BookNavigator::loadAll());
    EXPECT_EQ(navigator.hints().size(), 2u);
    // A good file replaces the list whole.
    writeTable({naviStoryRow("c", 0, 1, -1)});
    EXPECT_TRUE(navigator.load());
    ASSERT_EQ(navigator.hints().size(), 1u);
    EXPECT_EQ(navigator.hints()[0].text, "c");
}

TEST_F(BookNavigatorTest, StoryHintsOpenBetweenTheirEvents) {
    // Hint 0: events 5..6; hint 1: no start event; hint 2: event 5, no end.
    BookNavigator& navigator =
        loaded({naviStoryRow("window", 0, 5, 6), naviStoryRow("never", 0, -1, -1),
                naviStoryRow("open", -2, 5, -1)});
    EXPECT_EQ(navigator.pickHint(), nullptr);
    // Event 5 opens both "window" and "open", but priority -2 is below the -1 the search starts
    // from, so "window" is the only candidate.
    party.events = {5};
    EXPECT_EQ(picked(navigator), "window");
    // Event 6 closes "window". The hint "open" is still eligible by its events and still too low
    // in priority, so the answer is null.
    party.events = {5, 6};
    EXPECT_EQ(navigator.pickHint(), nullptr);
    // A recorded -1 still counts as not run.
    party.events = {-1};
    EXPECT_EQ(navigator.pickHint(), nullptr);
}

TEST_F(BookNavigatorTest, RecipeHintsFollowTheIdeaStateLevelsAndFieldMapZero) {
    struct Case {
        std::int32_t state, start, end, level;
        bool mapZero;
        bool eligible;
    };
    // The first four cases move the state around the window: only the start state itself passes,
    // and 4..4 is never open. The next four try the levels: 4 and 9 are inside, 3 and 11 outside.
    // In the last three, start state 5 needs field map 0, while start state 3 is not hindered by
    // being there.
    const Case cases[] = {
        {2, 2, 4, 6, false, true},  {1, 2, 4, 6, false, false},  {3, 2, 4, 6, false, false},
        {4, 4, 4, 6, false, false}, {2, 2, 4, 4, false, true},   {2, 2, 4, 9, false, true},
        {2, 2, 4, 3, false, false}, {2, 2, 4, 11, false, false}, {5, 5, 7, 5, false, false},
        {5, 5, 7, 5, true, true},   {3, 3, 7, 5, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " window " << c.start << ".."
                                        << c.end << " level " << c.level);
        // Each case has its own window, so the table is written and loaded anew for each.
        BookNavigator::destroy();
        BookNavigator& navigator = loaded({naviRecipeRow("hint", 0, 42, c.start, c.end, 4, 9)});
        party.ideaStates = {{42, c.state}};
        party.onMapZero = c.mapZero;
        items.alchemy = c.level;
        EXPECT_EQ(navigator.pickHint() != nullptr, c.eligible);
    }
}

TEST_F(BookNavigatorTest, OnlyTheHighestPriorityCompetesAndBelowMinusOneNeverDoes) {
    party.events = {1};
    BookNavigator& navigator =
        loaded({naviStoryRow("low", -1, 1, -1), naviStoryRow("never", -2, 1, -1)});
    // -1 with nothing higher; -2 never.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(picked(navigator), "low");
    BookNavigator::destroy();
    // The priorities come as -1, 4, 2 to test both branches of the search: "high" throws out the
    // "low" already kept, and "lower" is then passed over because 2 is below 4.
    BookNavigator& second = loaded({naviStoryRow("low", -1, 1, -1), naviStoryRow("high", 4, 1, -1),
                                    naviStoryRow("lower", 2, 1, -1)});
    for (int i = 0; i < 8; ++i) EXPECT_EQ(picked(second), "high");
    // The only candidate is returned even though it was shown last, and nothing is recorded.
    EXPECT_EQ(second.lastShown(), 0);
}

TEST_F(BookNavigatorTest, OfEqualTopHintsTheOneShownLastIsAvoided) {
    party.events = {1};
    // "zero" and "one" share the top priority; "low" is eligible too but must never enter the
    // draw.
    BookNavigator& navigator =
        loaded({naviStoryRow("zero", 1, 1, -1), naviStoryRow("one", 1, 1, -1),
                naviStoryRow("low", 0, 1, -1)});
    // The first pick: lastShown is 0, so hint 0 is out.
    EXPECT_EQ(picked(navigator), "one");
    EXPECT_EQ(navigator.lastShown(), 1);
    // From then on the two take turns.
    for (int i = 0; i < 10; ++i) {
        // With two candidates one is erased, which leaves a draw from 0 to 0. The order is
        // therefore fixed whatever the random generator gives.
        EXPECT_EQ(picked(navigator), "zero");
        EXPECT_EQ(picked(navigator), "one");
    }

    // Of three, never the one shown last, and each of the others in time.
    BookNavigator::destroy();
    BookNavigator& three = loaded(
        {naviStoryRow("a", 1, 1, -1), naviStoryRow("b", 1, 1, -1), naviStoryRow("c", 1, 1, -1)});
    std::set<std::string> seen;
    // A new navigator has lastShown 0, the index of "a", so "a" counts as shown before the first
    // pick.
    std::string last = "a";
    // Each pick draws between the two hints not shown last, so 60 rounds leave practically no
    // chance that one of the three never turns up.
    for (int i = 0; i < 60; ++i) {
        const std::string now = picked(three);
        EXPECT_NE(now, last);
        seen.insert(now);
        last = now;
    }
    EXPECT_EQ(seen, (std::set<std::string>{"a", "b", "c"}));
}

TEST_F(BookNavigatorTest, NoHintsOrNoNavigatorFileGivesNull) {
    BookNavigator* navigator = BookNavigator::instance();
    ASSERT_NE(navigator, nullptr);
    // An empty list answers null before anything is drawn.
    EXPECT_EQ(navigator->pickHint(), nullptr);
    // No table was written in this test, so the load fails, yet the instance made above stays in
    // place until destroy.
    EXPECT_FALSE(BookNavigator::loadAll());
    EXPECT_EQ(BookNavigator::existing(), navigator);
    BookNavigator::destroy();
    EXPECT_EQ(BookNavigator::existing(), nullptr);
}

}  // namespace
