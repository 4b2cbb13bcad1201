// Balloon pages: from system messages by their balloon mode, page kinds set on a range, event
// message sets, the page list's bounds and the history of pages shown.
#include "widgets/balloon/balloon_message.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/tables/system_messages.h"
#include "widgets/balloon/balloon.h"
#include "widgets/balloon/balloon_fixture_test_support.h"
#include "widgets/widget_event_services.h"

namespace balloon_page_test {

// The message tables are a process-wide singleton, so the fixture builds them for each test and
// removes them afterwards.
class BalloonPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Drops whatever tables earlier tests left behind, so that the instance below starts anew.
        vantor::SystemMessageTables::destroy();
        std::vector<vantor::SystemMessage>& messages =
            vantor::SystemMessageTables::instance()->messages;
        // Ten entries make 0 to 9 the valid indexes; 10 is the first one without a message.
        messages.resize(10);
        for (std::int32_t mode = 0; mode < 10; ++mode) {
            // The index equals the balloon mode, and speaker, voice and text depend on it too, so
            // a page filled from the wrong entry is noticed.
            vantor::SystemMessage& m = messages[static_cast<std::size_t>(mode)];
            m.chara = 40 + mode;
            m.name = 7;
            m.buc = 99;
            m.balloonMode = mode;
            m.voiceNo = 300 + mode;
            m.text = "text";
            // Adding to the character '0' gives a single digit, which works because the modes stay
            // below 10.
            m.text += static_cast<char>('0' + mode);
        }
    }
    void TearDown() override { vantor::SystemMessageTables::destroy(); }

    // A page with every field set to something a system message does not give.
    static BalloonMessage stalePage() {
        BalloonMessage page;
        // No message sets kind 9 or window kind 4: modes 0 to 3, 6 and 8 write other values and
        // mode 9 writes neither. Finding both afterwards means that they were kept.
        page.kind = 9;
        page.characterId = 1;
        page.speakerNameId = 2;
        page.voice = 3;
        page.reserved = 4;
        page.talkMotion = 5;
        page.talkExpression = 6;
        page.windowKind = 4;
        page.text = "old";
        return page;
    }
};

TEST_F(BalloonPageTest, SystemMessagesFillThePageByTheirBalloonMode) {
    struct Case {
        std::int32_t mode;
        std::int32_t kind;
        std::int32_t windowKind;
    };
    // Modes 4, 5, 7 and 9 keep the page's kind and window kind.
    const Case cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 9, 4},
                          {5, 9, 4}, {6, 6, 2}, {7, 9, 4}, {8, 8, 2}, {9, 9, 4}};
    // Both entry points run through the same table of cases, so they cannot drift apart unnoticed.
    for (const bool second : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << " second " << second);
            // Every case starts from a new stale page, since a kind written by one case would hide
            // that the next one keeps it.
            BalloonMessage page = stalePage();
            if (second) {
                BalloonMessage::fromSystemMessage2(page, c.mode);
            } else {
                BalloonMessage::fromSystemMessage(page, c.mode);
            }
            EXPECT_EQ(page.kind, c.kind);
            EXPECT_EQ(page.windowKind, c.windowKind);
            EXPECT_EQ(page.characterId, 40 + c.mode);
            EXPECT_EQ(page.speakerNameId, 7);
            EXPECT_EQ(page.voice, 300 + c.mode);
            // The stale page had 4 here, so the reset to 0 is visible. The two talk fields below
            // are not touched and keep 5 and 6.
            EXPECT_EQ(page.reserved, 0);
            EXPECT_EQ(page.talkMotion, 5);
            EXPECT_EQ(page.talkExpression, 6);
            EXPECT_EQ(page.text, std::string("text") + static_cast<char>('0' + c.mode));
        }
    }
}

TEST_F(BalloonPageTest, AnIndexWithoutAMessageOrANullPointerLeavesThePage) {
    // One index below the table, the first one past its ten entries and one far beyond.
    for (const std::int32_t index : {-1, 10, 694}) {
        SCOPED_TRACE(index);
        BalloonMessage page = stalePage();
        BalloonMessage::fromSystemMessage(page, index);
        EXPECT_EQ(page.kind, 9);
        EXPECT_EQ(page.characterId, 1);
        // The reserved field is reset whenever a message is applied, so the old 4 shows that the
        // function returned before writing.
        EXPECT_EQ(page.reserved, 4);
        EXPECT_EQ(page.text, "old");
        EXPECT_EQ(getSystemMessage2(index), nullptr);
    }
    BalloonMessage page = stalePage();
    BalloonMessage::assignSystemMessage(&page, nullptr);
    // A null page with a valid message just has to return without a crash; there is nothing to
    // compare afterwards.
    BalloonMessage::assignSystemMessage(nullptr, vantor::getSystemMessage(0));
    EXPECT_EQ(page.kind, 9);
    EXPECT_EQ(page.text, "old");
}

// The base fixture supplies page(), which takes kind, window kind and text and then optionally
// speaker and voice, as well as the scripted services.
class BalloonPageListTest : public balloon_fixture::BalloonWidgetTest {};

TEST_F(BalloonPageListTest, SetMessageKindGivesTheWindowKindAndPassesKindSevenPages) {
    struct Case {
        std::int32_t kind;
        std::int32_t windowKind;  // from a page of window kind 3
    };
    // Kinds 0 to 3 use the frame of the same number, 4 uses 0, 8 uses 4, and 5, 6 and 9 use 2. For
    // 7, 10 and -1 there is no frame of their own, so the window kind 3 of the page remains.
    const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0},  {5, 2},
                          {6, 2}, {7, 3}, {8, 4}, {9, 2}, {10, 3}, {-1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Balloon balloon;
        balloon.setMessageList(
            {page(1, 3, "a"), page(1, 3, "b"), page(7, 3, "c"), page(1, 3, "d"), page(1, 3, "e")});
        // The range 1 to 3 includes both ends. Page 2 lies inside it but already has kind 7 and is
        // passed over.
        balloon.setMessageKind(1, 3, c.kind);
        // Outside the range nothing changes; the kind-7 page keeps both.
        for (const std::int32_t i : {0, 4}) {
            EXPECT_EQ(balloon.getPage(i)->kind, 1);
            EXPECT_EQ(balloon.getPage(i)->windowKind, 3);
        }
        EXPECT_EQ(balloon.getPage(2)->kind, 7);
        EXPECT_EQ(balloon.getPage(2)->windowKind, 3);
        for (const std::int32_t i : {1, 3}) {
            // The kind itself is stored as given, even 10 and -1, for which the window kind does
            // not change.
            EXPECT_EQ(balloon.getPage(i)->kind, c.kind);
            EXPECT_EQ(balloon.getPage(i)->windowKind, c.windowKind);
        }
    }

    // A range past the list or starting before it changes nothing outside the list.
    Balloon balloon;
    balloon.setMessageList({page(1, 1, "a"), page(1, 1, "b")});
    // The end at 50 is cut to the last page, so page 1 still gets kind 8 and with it window kind
    // 4.
    balloon.setMessageKind(1, 50, 8);
    EXPECT_EQ(balloon.getPage(1)->windowKind, 4);
    EXPECT_EQ(balloon.getPage(0)->windowKind, 1);
    // Index 0 lies between -1 and 1, yet page 0 stays as it was: a start before the list is not
    // moved up to 0.
    balloon.setMessageKind(-1, 1, 8);
    EXPECT_EQ(balloon.getPage(0)->windowKind, 1);
}

TEST_F(BalloonPageListTest, PagesOutsideTheListAreNullAndHistoryCopiesCarryTheirIndex) {
    Balloon balloon;
    EXPECT_EQ(balloon.getPage(0), nullptr);
    EXPECT_EQ(balloon.getCurrentPage(), nullptr);
    // The flag true starts a new list, false appends to it, which makes three pages in the end.
    balloon.setMessages(page(2, 2, "one"), true);
    balloon.setMessages(page(2, 2, "two"), false);
    balloon.setMessages(page(2, 2, "three"), false);
    ASSERT_EQ(balloon.pageCount(), 3);
    // The first index before and after the list, then far values. The smallest int is written as a
    // subtraction because 2147483648 does not fit an int literal.
    for (const std::int32_t index : {-1, 3, 1 << 30, -2147483647 - 1}) {
        EXPECT_EQ(balloon.getPage(index), nullptr) << index;
    }
    EXPECT_EQ(balloon.getPage(2)->text, "three");

    balloon.showPage(2, true);
    balloon.showPage(0, true);
    balloon.showPage(7, true);  // clamped to the last page
    EXPECT_EQ(balloon.getCurrentPageIndex(), 2);
    // Starts with one element so that the size check proves that old content is replaced and not
    // added to.
    std::vector<BalloonMessage> history(1);
    balloon.getPageHistory(history);
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0].text, "three");
    EXPECT_EQ(history[0].pageIndex, 2);
    EXPECT_EQ(history[1].text, "one");
    EXPECT_EQ(history[1].pageIndex, 0);
    // The request for page 7 is recorded as the page really shown, index 2. Showing a page a
    // second time adds a second entry.
    EXPECT_EQ(history[2].pageIndex, 2);
    // The pages themselves never carry the index.
    EXPECT_EQ(balloon.getPage(2)->pageIndex, 0);

    // A new list, or a first page that clears, starts a new history.
    balloon.setMessages(page(2, 2, "fresh"), true);
    balloon.getPageHistory(history);
    EXPECT_TRUE(history.empty());
}

TEST_F(BalloonPageListTest, RangesAreClampedToThePagesAndAnEmptyListShowsNothing) {
    Balloon balloon;
    balloon.setPageRange(0, 3);
    // An empty list has no valid index, so both ends become -1, and showPage below then shows
    // nothing and creates no frame window.
    EXPECT_EQ(balloon.getRangeFirst(), -1);
    EXPECT_EQ(balloon.getRangeLast(), -1);
    balloon.showPage(0, true);
    EXPECT_EQ(balloon.getCurrentPageIndex(), -1);
    EXPECT_EQ(balloon.frameWindow(), nullptr);
    frame(balloon, true);
    EXPECT_EQ(balloon.getState(), Balloon::STATE_IDLE);
    EXPECT_TRUE(balloon.draw());

    balloon.setMessageList({page(2, 2, "a"), page(2, 2, "b"), page(2, 2, "c")});
    // Both ends are cut to the three pages, giving 0 to 2.
    balloon.setPageRange(-5, 10);
    EXPECT_EQ(balloon.getRangeFirst(), 0);
    EXPECT_EQ(balloon.getRangeLast(), 2);
    balloon.setPageRange(2, 1);
    // When the first page lies after the last, the first is pulled down: 2 to 1 becomes 1 to 1.
    EXPECT_EQ(balloon.getRangeFirst(), 1);
    EXPECT_EQ(balloon.getRangeLast(), 1);
    // The page shown is clamped into a later range.
    balloon.setPageRange(0, 2);
    balloon.showPage(2, true);
    balloon.setPageRange(0, 1);
    EXPECT_EQ(balloon.getCurrentPageIndex(), 1);
    // showPage keeps to the range's first page, not its last.
    balloon.setPageRange(1, 1);
    // The range is 1 to 1. Page 0 lies before it and is raised to 1, but page 2 below is accepted,
    // because the upper limit is the end of the list and not of the range.
    balloon.showPage(0, true);
    EXPECT_EQ(balloon.getCurrentPageIndex(), 1);
    balloon.showPage(2, true);
    EXPECT_EQ(balloon.getCurrentPageIndex(), 2);
}

TEST_F(BalloonPageListTest, MessageSetsLoadWithTheirVoiceBaseAndOnceWhilePagesExist) {
    // Each field gets a different value, so two fields swapped while loading would be noticed.
    BalloonMessage first = page(0, 0, "loaded one", 3, 12);
    first.reserved = 11;
    first.talkMotion = 13;
    first.talkExpression = 14;
    services.addSet(5, {first, page(2, 2, "loaded two")}, 7000);
    services.addSet(6, {page(3, 3, "other")}, -1);

    Balloon balloon;
    balloon.setMessages(page(2, 2, "code"), true);
    // Puts an entry into the history, so that the empty history further down shows that loading a
    // set clears it.
    balloon.showPage(0, true);
    EXPECT_EQ(balloon.loadMessageSet(5), 7000);
    EXPECT_EQ(balloon.voiceBase(), 7000);
    ASSERT_EQ(balloon.pageCount(), 2);
    const BalloonMessage& p = *balloon.getPage(0);
    EXPECT_EQ(p.kind, 0);
    EXPECT_EQ(p.characterId, 3);
    EXPECT_EQ(p.reserved, 11);
    EXPECT_EQ(p.talkMotion, 13);
    EXPECT_EQ(p.talkExpression, 14);
    EXPECT_EQ(p.voice, 12);
    EXPECT_EQ(p.text, "loaded one");
    std::vector<BalloonMessage> history;
    balloon.getPageHistory(history);
    EXPECT_TRUE(history.empty());

    // An event without messages empties the pages; its voice base is -1.
    EXPECT_EQ(balloon.loadMessageSet(40), -1);
    EXPECT_EQ(balloon.pageCount(), 0);

    // Direct loads above were counted as well, so the counter restarts before the calls that
    // should load just once.
    services.loads = 0;
    balloon.loadMessageSetOnce(6);
    balloon.loadMessageSetOnce(6);
    EXPECT_EQ(services.loads, 1);
    EXPECT_EQ(balloon.messageSetId(), 6);
    EXPECT_EQ(balloon.getPage(0)->text, "other");
    // Once the pages are gone the same set loads again.
    balloon.setMessageList({});
    // The id still matches the last set, but without pages that is not enough to skip the load.
    balloon.loadMessageSetOnce(6);
    EXPECT_EQ(services.loads, 2);
    EXPECT_EQ(balloon.pageCount(), 1);
    balloon.loadMessageSetOnce(5);
    // Pages exist, yet the id differs from the loaded set, so set 5 is loaded and replaces set 6.
    EXPECT_EQ(services.loads, 3);
    EXPECT_EQ(balloon.messageSetId(), 5);
}

}  // namespace balloon_page_test
