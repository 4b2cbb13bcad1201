// The sample friendship tables: fourteen friends with rising caps, tastes by item kind, one or
// two favourite items, return gifts from collect groups, and symmetric reaction ranges.
#include "testing/gen/friendship_writer.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "data/tables/tag_tables.h"
#include "testing/coded_file_writer.h"
#include "testing/gen/sample_tags.h"

namespace z64test {

namespace {

// Builds the six friendship tables as XML text, each in its own function that collects rows and
// hands them to xmlTableText. Five of them loop over the friends by index f, and the reaction
// ranges loop over grades instead. Event, gift and message numbers are worked out from f with
// steps wide enough that no two friends share one, so a change to this count or to a step must
// keep those blocks apart.
constexpr int kSampleFriends = 14;

std::string friendSampleFriend(int f) { return sampleTag(vantor::TagList::Friend, f); }

// The character whose id maps to friend f (ids 1..12, then 283 and 13).
int friendSampleChara(int f) {
    // Each f past 12 ends up at character 13, so a larger kSampleFriends needs new cases here to
    // keep characters distinct.
    if (f < 12) return f + 1;
    return f == 12 ? 283 : 13;
}

std::string friendSampleNumber(double value) {
    // std::to_string writes six decimals, so 4.0 arrives as 4.000000 and leaves as 4.0, while
    // -0.001 keeps its three digits.
    std::string text = std::to_string(value);
    // Trailing zeros of the fixed form, keeping one decimal.
    while (text.size() > 2 && text.back() == '0' && text[text.size() - 2] != '.') text.pop_back();
    return text;
}

std::string friendSamplePoints() {
    std::vector<XmlRow> rows;
    for (int f = 0; f < kSampleFriends; ++f) {
        XmlRow row{{"friend_tag", friendSampleFriend(f)},
                   {"chara_tag", sampleTag(vantor::TagList::Chara, friendSampleChara(f))},
                   {"default_pts", std::to_string(f < 9 ? 20 : 0)},
                   {"limit_default", "100"}};
        // Caps rise with five story events spread over the early chapters.
        for (int i = 1; i <= 5; ++i) {
            // The step of 40 is wider than the fourteen friends, so no event serves twice: friend
            // 0 takes 40, 80 and on to 200, friend 13 takes 53 to 213.
            row.emplace_back("pass_ev" + std::to_string(i),
                             sampleTag(vantor::TagList::Event, 40 * i + f));
            // The caps come out as 180, 260, 340, 420 and 500.
            row.emplace_back("limit_pts" + std::to_string(i), std::to_string(100 + 80 * i));
        }
        rows.push_back(std::move(row));
    }
    return xmlTableText(rows, "FriendPoint", "Point");
}

std::string friendSamplePresentBase() {
    static const char* const kColumns[] = {"attack",  "heal",   "support", "field",     "mix",
                                           "machine", "weapon", "armor",   "accessory", "material"};
    std::vector<XmlRow> rows;
    for (int f = 0; f < kSampleFriends; ++f) {
        XmlRow row{{"friend_tag", friendSampleFriend(f)}};
        // Each friend likes two kinds, dislikes one and is lukewarm about the rest.
        for (int c = 0; c < 10; ++c) {
            double value = 1.0;
            // The pattern moves one column per friend: friend 0 likes attack and field and
            // dislikes armor, friend 1 likes support and material and dislikes weapon. It repeats
            // after ten, so friends 10 to 13 share the tastes of 0 to 3.
            if ((c + f) % 10 == 0 || (c + f) % 10 == 3) value = 4.0;
            if ((c + f) % 10 == 7) value = -2.0;
            row.emplace_back(kColumns[c], friendSampleNumber(value));
        }
        rows.push_back(std::move(row));
    }
    return xmlTableText(rows, "FriendPresentBase", "PresentBase");
}

std::string friendSamplePresentExceptions() {
    std::vector<XmlRow> rows;
    for (int f = 0; f < kSampleFriends; ++f) {
        // Favourites are items 10 to 101, clear of the disliked ones from 200 up, so no item gets
        // two rows.
        rows.push_back({{"friend_tag", friendSampleFriend(f)},
                        {"item_tag", sampleTag(vantor::TagList::Item, 10 + 7 * f)},
                        {"pts", "8.0"}});
        if (f % 3 == 0)
            rows.push_back({{"friend_tag", friendSampleFriend(f)},
                            {"item_tag", sampleTag(vantor::TagList::Item, 200 + f)},
                            {"pts", "-5.0"}});
    }
    return xmlTableText(rows, "FriendPresentEx", "PresentEx");
}

std::string friendSampleReturns() {
    std::vector<XmlRow> rows;
    for (int f = 0; f < kSampleFriends; ++f) {
        for (int i = 0; i < 5; ++i) {
            // Friend f owns collect groups 5f to 5f + 4. The points needed climb from 20 to 260
            // while the percentage falls from 60 to 20.
            rows.push_back({{"friend_tag", friendSampleFriend(f)},
                            {"collect_tag", sampleTag(vantor::TagList::CollectGroup, 5 * f + i)},
                            {"friend_pts", std::to_string(20 + 60 * i)},
                            {"percent", std::to_string(60 - 10 * i)}});
        }
    }
    return xmlTableText(rows, "FriendReturn", "Return");
}

std::string friendSampleFluctuate() {
    // Grades 0..10 from the largest rise to the largest fall.
    static const double kBounds[] = {1e9, 20, 10, 5, 2, 0, -0.001, -2, -5, -10, -20, -1e9};
    std::vector<XmlRow> rows;
    for (int g = 0; g < 11; ++g) {
        // Twelve bounds make eleven ranges, each lower limit being the next row's upper limit, so
        // they meet without gaps: grade 1 runs from 10 to 20.
        rows.push_back({{"lower_limit", friendSampleNumber(kBounds[g + 1])},
                        {"upper_limit", friendSampleNumber(kBounds[g])}});
    }
    return xmlTableText(rows, "FriendFluctuate", "Fluctuate");
}

std::string friendSampleMessages() {
    static const char* const kColumns[] = {"mess_mostgood",  "mess_verygood",   "mess_good",
                                           "mess_sogood",    "mess_littlegood", "mess_normal",
                                           "mess_littlebad", "mess_sobad",      "mess_bad",
                                           "mess_verybad",   "mess_mostbad"};
    std::vector<XmlRow> rows;
    for (int f = 0; f < kSampleFriends; ++f) {
        // The row holds no friend_tag, so only its position ties it to a friend and the rows must
        // stay in friend order.
        XmlRow row;
        // Column g belongs to grade g of the reaction ranges. Friend 0 uses messages 700 to 710,
        // friend 1 starts at 711.
        for (int g = 0; g < 11; ++g)
            row.emplace_back(kColumns[g],
                             sampleTag(vantor::TagList::SystemMessage, 700 + 11 * f + g));
        rows.push_back(std::move(row));
    }
    return xmlTableText(rows, "FriendMessage", "Message");
}

}  // namespace

std::vector<std::pair<std::string, std::string>> friendshipSampleFiles() {
    return {{"Saves/Friend/point.xml", friendSamplePoints()},
            {"Saves/Friend/present_base.xml", friendSamplePresentBase()},
            {"Saves/Friend/present_ex.xml", friendSamplePresentExceptions()},
            {"Saves/Friend/return.xml", friendSampleReturns()},
            {"Saves/Friend/fluctuate.xml", friendSampleFluctuate()},
            {"Saves/Friend/mess.xml", friendSampleMessages()}};
}

}  // namespace z64test
