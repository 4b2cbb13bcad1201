// The field remark table: the per-kind remark lists, the records' bounds, the index bounds and
// a second load listing every remark again.
#include "field/data/fm_data_tweet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace fm_data_tweet_test {

// Kinds far beyond any the table uses, so every list is seen.
constexpr std::int32_t kFirstKind = -5;
// Inclusive: the walks from -5 to 64 probe 70 keys.
constexpr std::int32_t kLastKind = 64;

// Adds up list lengths, so a remark counts once for each time it is listed. That makes lost and
// doubled entries visible: 303 after one load, 606 after two.
std::size_t listedRemarks(const FMDataTweet& table) {
    std::size_t total = 0;
    for (std::int32_t kind = kFirstKind; kind <= kLastKind; ++kind) {
        if (const FMDataTweetRemarkList* list = table.findRemarks(kind)) total += list->size();
    }
    return total;
}

}  // namespace fm_data_tweet_test

TEST(FMDataTweetTest, RemarksAreListedUnderTheirSituationsKindInIdOrder) {
    FMDataTweet table;
    // The lookup does not insert, so asking for a kind early leaves no empty list behind.
    EXPECT_EQ(table.findRemarks(7), nullptr);  // nothing before loading
    table.load();

    // Equal to the number of remark rows, so load() skipped none for a bad situation id and no
    // list lies outside the probed kinds.
    EXPECT_EQ(fm_data_tweet_test::listedRemarks(table), 303u);
    const std::pair<std::int32_t, std::size_t> sizes[] = {{7, 48}, {8, 48}, {12, 1}, {23, 1}};
    for (const auto& [kind, size] : sizes) {
        // Must be an ASSERT: the next line dereferences the pointer.
        ASSERT_NE(table.findRemarks(kind), nullptr) << kind;
        EXPECT_EQ(table.findRemarks(kind)->size(), size) << kind;
    }
    // 9, 13 and 16 to 19 are gaps between the used kinds; -1 and 24 lie just outside them.
    for (const std::int32_t kind : {9, 13, 16, 17, 18, 19, -1, 24}) {
        EXPECT_EQ(table.findRemarks(kind), nullptr) << kind;
    }

    for (std::int32_t kind = fm_data_tweet_test::kFirstKind; kind <= fm_data_tweet_test::kLastKind;
         ++kind) {
        const FMDataTweetRemarkList* list = table.findRemarks(kind);
        if (!list) continue;
        EXPECT_FALSE(list->empty()) << kind;
        // Starts below the lowest id, so a list that begins with remark 0 passes the strict
        // comparison.
        std::int32_t previous = -1;
        for (const FMDataTweetRemark* remark : *list) {
            ASSERT_NE(remark, nullptr);
            // Compares addresses, not contents: the entry has to be the table's own record.
            EXPECT_EQ(table.getRemark(remark->id), remark);  // points into the table
            EXPECT_GT(remark->id, previous) << kind;
            previous = remark->id;
            // Goes from the remark back to its situation, the same path load() takes to choose the
            // list.
            EXPECT_EQ(table.getSituation(remark->situation)->kind, kind) << remark->id;
        }
    }
}

TEST(FMDataTweetTest, RecordsKeepTheirShapeAndBounds) {
    FMDataTweet table;
    table.load();

    std::set<std::int32_t> kinds;
    for (std::int32_t id = 0; id < kTweetSituationCount; ++id) {
        SCOPED_TRACE(id);
        const FMDataTweetSituation* situation = table.getSituation(id);
        ASSERT_NE(situation, nullptr);
        // getSituation() indexes by position, so a row out of order would be handed out under a
        // wrong id.
        EXPECT_EQ(situation->id, id);
        EXPECT_TRUE(std::set<std::int32_t>({0, 10, 30, 100}).count(situation->chance));
        EXPECT_TRUE(situation->secondValue == 0 || situation->secondValue == 100);
        EXPECT_TRUE(situation->phase == -1 || situation->phase == 1);
        for (const std::int32_t word : situation->reserved) EXPECT_EQ(word, -1);
        kinds.insert(situation->kind);
    }
    // The whole set is compared, so both a vanished kind and a new one fail. It is taken from the
    // situations, whether or not remarks refer to them.
    EXPECT_EQ(kinds, std::set<std::int32_t>(
                         {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 14, 15, 20, 21, 22, 23}));

    std::int32_t followUps = 0;
    for (std::int32_t id = 0; id < kTweetRemarkCount; ++id) {
        SCOPED_TRACE(id);
        const FMDataTweetRemark* remark = table.getRemark(id);
        ASSERT_NE(remark, nullptr);
        EXPECT_EQ(remark->id, id);
        // load() silently leaves out a remark whose situation does not exist, so a bad id has to
        // be caught here.
        EXPECT_NE(table.getSituation(remark->situation), nullptr);
        EXPECT_GE(remark->speaker, 0);
        EXPECT_LE(remark->speaker, 11);
        for (const std::int32_t event : {remark->eventFrom, remark->eventUntil}) {
            EXPECT_GE(event, -1);
            EXPECT_LE(event, 1314);
        }
        EXPECT_GE(remark->voice, 11949);
        EXPECT_LE(remark->voice, 12263);
        EXPECT_EQ(remark->reserved, 0);
        ASSERT_NE(remark->text, nullptr);
        EXPECT_GT(std::strlen(remark->text), 0u);
        for (const char* c = remark->text; *c; ++c) {
            EXPECT_TRUE(*c >= 0x20 && *c < 0x7f) << remark->text;  // plain ASCII
        }
        // Remarks without an answer end here; the checks below concern only those that name one.
        if (remark->followUp == -1) continue;
        ++followUps;
        // Another member answers with a reply remark.
        const FMDataTweetRemark* reply = table.getRemark(remark->followUp);
        ASSERT_NE(reply, nullptr);
        EXPECT_EQ(table.getSituation(reply->situation)->kind, 20);
        EXPECT_NE(reply->speaker, remark->speaker);
    }
    // Counts remarks that have an answer, not distinct answers: two remarks sharing one reply
    // would add 2.
    EXPECT_EQ(followUps, 34);
}

TEST(FMDataTweetTest, IdsOutsideTheTablesHaveNoRecord) {
    FMDataTweet table;
    table.load();
    // The nearest invalid ids on both sides: -1 and 90 here, -1 and 303 for the remarks. The last
    // valid ones, 89 and 302, are checked at the end.
    for (const std::int32_t id : {-1, kTweetSituationCount}) {
        EXPECT_EQ(table.getSituation(id), nullptr) << id;
    }
    for (const std::int32_t id : {-1, kTweetRemarkCount}) {
        EXPECT_EQ(table.getRemark(id), nullptr) << id;
    }
    EXPECT_NE(table.getSituation(kTweetSituationCount - 1), nullptr);
    EXPECT_NE(table.getRemark(kTweetRemarkCount - 1), nullptr);
}

TEST(FMDataTweetTest, ASecondLoadListsEveryRemarkAgain) {
    // Tables in the tests are locals that register themselves as the instance, so none may be left
    // before this one is made.
    EXPECT_EQ(FMDataTweet::instance(), nullptr);
    {
        // The inner block ends the table's life early, so that the last check can see the instance
        // cleared.
        FMDataTweet table;
        EXPECT_EQ(FMDataTweet::instance(), &table);
        table.load();
        // A copy, because the second load() appends to this same list and a reference would show
        // the grown one.
        const FMDataTweetRemarkList once = *table.findRemarks(7);
        table.load();
        EXPECT_EQ(fm_data_tweet_test::listedRemarks(table), 606u);
        const FMDataTweetRemarkList& twice = *table.findRemarks(7);
        ASSERT_EQ(twice.size(), 2 * once.size());
        for (std::size_t n = 0; n < once.size(); ++n) {
            // The second load overwrites the same array elements, so old pointers keep their
            // targets and the new half repeats the old. With 48 remarks of kind 7, entries 0 and
            // 48 hold the same address.
            EXPECT_EQ(twice[n], once[n]) << n;
            EXPECT_EQ(twice[once.size() + n], once[n]) << n;
        }
        EXPECT_EQ(table.getRemark(5)->id, 5);  // the records themselves are unchanged
    }
    EXPECT_EQ(FMDataTweet::instance(), nullptr);
}
