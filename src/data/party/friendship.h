// Friendship: the six static tables read from coded XML files under "Saves/Friend/" (caps by
// story event, present values by item kind and by item, return gifts, reaction ranges and
// messages) and the rules over them. The points, presented marks, gift days, calendar and events
// come from the save data through partySaveServices().
//
// Friend indices are 0..13 (the FRIEND_ tags). Rows whose friend tag does not convert are kept
// under key -1 in the three maps, but nothing looks them up: every lookup takes only friends
// 0..13 (null, 0, -1 or false outside), fluctuate ranges 0..10, grades 0..10 and items 0..946.
// Rows beyond the fixed sizes (more than 11 ranges, more than 14 message rows) are ignored.
// Threading: loaded on the loading thread before the game thread reads; no lock.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace vantor {

constexpr std::int32_t kFriends = 14;
constexpr std::int32_t kFriendPassEvents = 5;
constexpr std::int32_t kFriendReturnEntries = 5;
constexpr std::int32_t kFriendItemKinds = 14;
constexpr std::int32_t kFriendFluctuateRanges = 11;
constexpr std::int32_t kFriendGrades = 11;
constexpr std::int32_t kFriendMessageWords = 16;
// The event after which friendship counts.
constexpr std::int32_t kFriendshipStartEvent = 193;

// Character id (CHARA_ index) to friend index: 1..12 give 0..11, 13 gives 13, 283 gives 12;
// -1 otherwise.
std::int32_t charaToFriendIndex(std::int32_t chara);
// Character ids 1..8 give 0..7; -1 otherwise.
std::int32_t charaToFriendIndex8(std::int32_t chara);

struct FriendPointRow {
    std::int32_t charaId = 0;
    std::int32_t defaultPoints = 0;
    std::int32_t defaultLimit = 0;
    std::array<std::int32_t, kFriendPassEvents> passEvents{};   // event indices
    std::array<std::int32_t, kFriendPassEvents> limitPoints{};  // cap once the event has run
};

// Present base values by item kind 0..13 (kinds 7, 8 and 13 are never filled).
using FriendPresentBaseRow = std::array<float, kFriendItemKinds>;

struct FriendReturnEntry {
    std::int32_t collectId = 0;
    std::uint32_t friendPoints = 0;  // points needed
    std::int32_t percent = 0;
    std::int32_t spare = 0;
};
using FriendReturnRow = std::array<FriendReturnEntry, kFriendReturnEntries>;

struct FriendPresentException {
    std::int32_t item = -1;
    float value = 0.0f;
    std::int32_t spare[2] = {0, 0};
};

struct FriendFluctuateRange {
    float lower = 0.0f;
    float upper = 0.0f;
    std::int32_t spare[2] = {0, 0};
};

// Message ids by reaction grade in the first 11 words.
using FriendMessageRow = std::array<std::int32_t, kFriendMessageWords>;

class FriendshipData {
public:
    static constexpr std::uint32_t kTableDecodeSlack = 0x40000;

    // The table object, made (empty) on first use.
    static FriendshipData& instance();
    // Frees the tables (at unload); the next use makes an empty object.
    static void destroy();

    // The six readers. Each answers false when its file cannot be loaded or parsed and then
    // leaves its table as it was; on success the point, present base and return maps and the
    // exception lists are replaced, while the ranges and message rows read are overwritten in
    // place (rows past the file's keep what they held).
    bool readPoints();
    bool readPresentBase();
    bool readPresentExceptions();
    bool readReturns();  // rows in groups of five; an incomplete last group is ignored
    bool readFluctuate();
    bool readMessages();

    // The friend's row, an empty one added when it has none; null outside 0..13.
    FriendPointRow* friendPointRow(std::int32_t f);
    FriendPresentBaseRow* friendPresentBaseRow(std::int32_t f);
    FriendReturnRow* friendReturnRow(std::int32_t f);
    // The friend's exceptions; an empty list outside 0..13.
    const std::vector<FriendPresentException>& presentExceptions(std::int32_t f) const;
    // Range 0..10; null outside.
    const FriendFluctuateRange* fluctuateRange(std::int32_t i) const;
    // The friend's message row; null outside 0..13.
    const FriendMessageRow* messageRow(std::int32_t f) const;

    // The tables, keyed by friend index (-1 for rows whose tag did not convert).
    std::map<std::int32_t, FriendPointRow> pointRows;
    std::map<std::int32_t, FriendPresentBaseRow> presentBaseRows;
    std::map<std::int32_t, FriendReturnRow> returnRows;
    std::array<std::vector<FriendPresentException>, kFriends> presentExceptionLists;
    std::array<FriendFluctuateRange, kFriendFluctuateRanges> fluctuateRanges{};
    std::array<FriendMessageRow, kFriends> messageRows{};
};

// Runs the readers in the order points, present base, present exceptions, returns, fluctuate,
// messages, stopping at the first that fails; true when all six succeeded.
bool loadFriendshipTables();

// The friend's cap: the limit points of the highest-numbered pass event (5 down to 1) that has
// run, else the default limit read as unsigned; 0 outside 0..13.
float friendshipLimit(std::int32_t f);
// The default points read as unsigned; 0 outside 0..13.
float friendDefaultPoints(std::int32_t f);
// A second form of the return roll: for entries 4 down to 0 whose points the given points
// reach (unsigned), one roll 0..100 each; a roll above the entry's percent ends the walk, else
// its collect id becomes the result and the walk goes on. -1 when none is taken.
std::int32_t friendshipReturnGift(std::int32_t f, std::int32_t points);

// The rules; no state of its own.
class FriendshipManager {
public:
    // The first grade i of 0..10 with lower_i < x <= upper_i, else 10.
    std::int32_t gradeOf(float x) const;
    // Message id of grade 0..10 of the friend; -1 outside.
    std::int32_t reactionMessage(std::int32_t f, std::int32_t grade) const;
    // The friend's first exception for the item, else the base value of the item's kind (0 for
    // kinds 7, 8 and 13); 0 for a friend outside 0..13 or an item outside 0..946.
    float presentValue(std::int32_t f, std::int32_t item) const;
    // 0 when the present pleases (value > 0), 2 when it displeases (< 0), 1 otherwise.
    std::int32_t presentReaction(std::int32_t f, std::int32_t item) const;
    // A friend 0..13 once the start event has run.
    bool isFriendshipActive(std::int32_t f) const;
    // The field's name for isFriendshipActive: the friend may be given presents.
    bool canGivePresent(std::int32_t f) const { return isFriendshipActive(f); }
    // Presented, points at entry 0's, no return gift today and the last present 5 or more days
    // ago.
    bool canReturnGift(std::int32_t f) const;
    // Outside period 3, a friend drawn among those who can return a gift (friendOut, -1 when
    // none), then one roll against the highest entry its points reach: that entry's collect id,
    // or -1.
    std::int32_t chooseReturnGift(std::int32_t& friendOut) const;
    // The field's name for chooseReturnGift, asked on every map entry.
    std::int32_t pickReturnGift(std::int32_t& friendOut) const {
        return chooseReturnGift(friendOut);
    }
};

}  // namespace vantor
