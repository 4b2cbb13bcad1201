// Friendship: the six tables read at start-up and the rules for caps, reactions, present values
// and return gifts.
#include "data/party/friendship.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "app/memory/random.h"
#include "data/items/item_data.h"
#include "data/party/party_services.h"
#include "data/tables/tag_converters.h"
#include "system/files/data/xml_table.h"

namespace vantor {

namespace {

// Loads six XML tables into one shared table object and answers friendship questions from them
// together with the save data. Each reader parses its file into text rows, then turns tags into
// indices and stores the result by friend, by list or by row position. The rule functions fetch
// rows through bounds-checked accessors and ask partySaveServices() for points, days and executed
// events. Loading has to come before the rules are of use, because an unloaded table yields zero
// rows. The gift rules also draw random numbers, so the number and order of their draws is part of
// their behaviour.
constexpr const char* kFriendPointFile = "Saves/Friend/point.xml";
constexpr const char* kFriendPresentBaseFile = "Saves/Friend/present_base.xml";
constexpr const char* kFriendPresentExFile = "Saves/Friend/present_ex.xml";
constexpr const char* kFriendReturnFile = "Saves/Friend/return.xml";
constexpr const char* kFriendFluctuateFile = "Saves/Friend/fluctuate.xml";
constexpr const char* kFriendMessageFile = "Saves/Friend/mess.xml";

// The period in which no return gift comes.
constexpr std::int32_t kFriendNoReturnPeriod = 3;
// Days after a present before the friend can bring a return gift.
constexpr std::int64_t kFriendReturnWaitDays = 5;
// Item kinds that never please or displease.
constexpr std::int32_t kFriendNeutralKinds[] = {7, 8, 13};

// The one table object, owned here: instance() allocates it and destroy() deletes it, after which
// references and row pointers taken earlier dangle.
FriendshipData* g_friendshipData = nullptr;

// Guards the fixed arrays against a bad index and also the maps, whose operator[] would otherwise
// add a row for a stray key.
bool friendValid(std::int32_t f) { return f >= 0 && f < kFriends; }

// Gives the six readers the same decode slack. The rows land in the caller's local vector, so a
// failed load has not touched any table yet.
template <class Row>
bool friendLoad(VNXMLTableReader<Row>& reader, const char* file, std::vector<Row>& rows) {
    return reader.load(file, rows, FriendshipData::kTableDecodeSlack);
}

// Points as a whole number, truncated toward zero; values past the 32-bit range stop at its
// ends and NaN is 0.
std::int32_t friendPointsTruncated(float points) {
    // NaN has to be caught first: it fails both comparisons below and would reach the cast, which
    // is undefined for it.
    if (std::isnan(points)) return 0;
    // The largest 32-bit integer has no exact float, but 2147483648 does, so >= against it leaves
    // only values that the cast can hold.
    if (points >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (points <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(points);
}

// The comparison is unsigned, so negative points count as very large: -1 becomes 4294967295 and
// reaches any threshold.
bool friendPointsReach(const FriendReturnEntry& entry, std::int32_t points) {
    return entry.friendPoints <= static_cast<std::uint32_t>(points);
}

// One file row before conversion. Tags stay text here, and a number whose column is absent keeps
// its 0.
struct FriendPointText {
    std::string friend_tag, chara_tag;
    std::int32_t default_pts = 0, limit_default = 0;
    std::string pass_ev1, pass_ev2, pass_ev3, pass_ev4, pass_ev5;
    std::int32_t limit_pts1 = 0, limit_pts2 = 0, limit_pts3 = 0, limit_pts4 = 0, limit_pts5 = 0;
};

// Members follow the file's columns, not the item kinds; readPresentBase() puts each value at the
// index of its kind.
struct FriendPresentBaseText {
    std::string friend_tag;
    float attack = 0, heal = 0, support = 0, field = 0, mix = 0, machine = 0, weapon = 0, armor = 0,
          accessory = 0, material = 0;
};

struct FriendPresentExText {
    std::string friend_tag, item_tag;
    float pts = 0;
};

// One row is a single entry, not a whole friend: readReturns() joins five consecutive rows into
// one friend's gifts.
struct FriendReturnText {
    std::string friend_tag, collect_tag;
    std::int32_t friend_pts = 0, percent = 0;
};

// There is no key column: the position of the row in the file is the grade it describes.
struct FriendFluctuateText {
    float lower_limit = 0, upper_limit = 0;
};

// There is no friend column: the position of the row in the file is the friend index.
struct FriendMessageText {
    std::string mostgood, verygood, good, sogood, littlegood, normal, littlebad, sobad, bad,
        verybad, mostbad;
};

}  // namespace

// Ids 1..12 shift down by one while 13 keeps its own number, which leaves index 12 free for id
// 283.
std::int32_t charaToFriendIndex(std::int32_t chara) {
    if (chara >= 1 && chara <= 12) return chara - 1;
    if (chara == 13) return 13;
    if (chara == 283) return 12;
    return -1;
}

// Narrower than charaToFriendIndex(): id 9 gives 8 there but -1 here.
std::int32_t charaToFriendIndex8(std::int32_t chara) {
    return chara >= 1 && chara <= 8 ? chara - 1 : -1;
}

// The check and the allocation are not locked, so the first call must not race with another
// thread.
FriendshipData& FriendshipData::instance() {
    if (g_friendshipData == nullptr) g_friendshipData = new FriendshipData();
    return *g_friendshipData;
}

// Deleting null does nothing, so repeated calls are harmless; resetting the pointer is what lets
// instance() build a fresh object later.
void FriendshipData::destroy() {
    delete g_friendshipData;
    g_friendshipData = nullptr;
}

// Binds the columns, loads the text rows, then rebuilds the map with tags converted to indices.
// The text struct must declare a member for each bound column.
bool FriendshipData::readPoints() {
    VNXMLTableReader<FriendPointText> reader;
    auto& c = reader.fields;
    c.add<XML_FIELD_STRING>(&FriendPointText::friend_tag, "friend_tag");
    c.add<XML_FIELD_STRING>(&FriendPointText::chara_tag, "chara_tag");
    c.add<XML_FIELD_INT>(&FriendPointText::default_pts, "default_pts");
    c.add<XML_FIELD_INT>(&FriendPointText::limit_default, "limit_default");
    c.add<XML_FIELD_STRING>(&FriendPointText::pass_ev1, "pass_ev1");
    c.add<XML_FIELD_INT>(&FriendPointText::limit_pts1, "limit_pts1");
    c.add<XML_FIELD_STRING>(&FriendPointText::pass_ev2, "pass_ev2");
    c.add<XML_FIELD_INT>(&FriendPointText::limit_pts2, "limit_pts2");
    c.add<XML_FIELD_STRING>(&FriendPointText::pass_ev3, "pass_ev3");
    c.add<XML_FIELD_INT>(&FriendPointText::limit_pts3, "limit_pts3");
    c.add<XML_FIELD_STRING>(&FriendPointText::pass_ev4, "pass_ev4");
    c.add<XML_FIELD_INT>(&FriendPointText::limit_pts4, "limit_pts4");
    c.add<XML_FIELD_STRING>(&FriendPointText::pass_ev5, "pass_ev5");
    c.add<XML_FIELD_INT>(&FriendPointText::limit_pts5, "limit_pts5");
    std::vector<FriendPointText> rows;
    if (!friendLoad(reader, kFriendPointFile, rows)) return false;

    // Cleared only after the load succeeded, so a broken file leaves the previous rows in use.
    pointRows.clear();
    for (const FriendPointText& text : rows) {
        FriendPointRow row;
        row.charaId = charaTagToIndex(text.chara_tag.c_str());
        row.defaultPoints = text.default_pts;
        row.defaultLimit = text.limit_default;
        // The columns need separate members for binding; these two arrays bring them back into
        // step, so that event i is stored beside its own limit i.
        const std::string* events[] = {&text.pass_ev1, &text.pass_ev2, &text.pass_ev3,
                                       &text.pass_ev4, &text.pass_ev5};
        const std::int32_t limits[] = {text.limit_pts1, text.limit_pts2, text.limit_pts3,
                                       text.limit_pts4, text.limit_pts5};
        for (std::size_t i = 0; i < kFriendPassEvents; ++i) {
            // A tag that does not convert is stored as -1, and its limit is kept all the same, so
            // the positions of the other pairs do not shift.
            row.passEvents[i] = eventTagToIndex(events[i]->c_str());
            row.limitPoints[i] = limits[i];
        }
        // Assignment by key means that a later row for the same friend replaces the earlier one,
        // and of several unconverted tags only the last survives under -1.
        pointRows[friendTagToIndex(text.friend_tag.c_str())] = row;
    }
    return true;
}

// Works like readPoints(), but spreads the columns over an array indexed by item kind.
bool FriendshipData::readPresentBase() {
    VNXMLTableReader<FriendPresentBaseText> reader;
    auto& c = reader.fields;
    c.add<XML_FIELD_STRING>(&FriendPresentBaseText::friend_tag, "friend_tag");
    c.add<XML_FIELD_FLOAT>(&FriendPresentBaseText::attack, "attack");
    c.add<XML_FIELD_FLOAT>(&FriendPresentBaseText::heal, "heal");
    c.add<XML_FIELD_FLOAT>(&FriendPresentBaseText::support, "support");
    c.add<XML_FIELD_FLOAT>(&FriendPresentBaseText::field, "field");
    c.add<XML_FIELD_FLOAT>(&FriendPresentBaseText::mix, "mix");
    c.add<XML_FIELD_FLOAT>(&FriendPresentBaseText::machine, "machine");
    c.add<XML_FIELD_FLOAT>(&FriendPresentBaseText::weapon, "weapon");
    c.add<XML_FIELD_FLOAT>(&FriendPresentBaseText::armor, "armor");
    c.add<XML_FIELD_FLOAT>(&FriendPresentBaseText::accessory, "accessory");
    c.add<XML_FIELD_FLOAT>(&FriendPresentBaseText::material, "material");
    std::vector<FriendPresentBaseText> rows;
    if (!friendLoad(reader, kFriendPresentBaseFile, rows)) return false;

    presentBaseRows.clear();
    for (const FriendPresentBaseText& text : rows) {
        // Item kinds: the machine column has no kind of its own here.
        FriendPresentBaseRow row{};
        // The index is the item kind that presentValue() looks up later, so these numbers must
        // match the kinds in the item data. Kinds 6 to 9 and 13 are not assigned and stay 0 from
        // the braces above.
        row[0] = text.material;
        row[1] = text.mix;
        row[2] = text.attack;
        row[3] = text.heal;
        row[4] = text.support;
        row[5] = text.field;
        row[10] = text.weapon;
        row[11] = text.armor;
        row[12] = text.accessory;
        presentBaseRows[friendTagToIndex(text.friend_tag.c_str())] = row;
    }
    return true;
}

// Fills one list per friend and keeps duplicates. File order matters, because presentValue() takes
// the first entry that matches the item.
bool FriendshipData::readPresentExceptions() {
    VNXMLTableReader<FriendPresentExText> reader;
    auto& c = reader.fields;
    c.add<XML_FIELD_STRING>(&FriendPresentExText::friend_tag, "friend_tag");
    c.add<XML_FIELD_STRING>(&FriendPresentExText::item_tag, "item_tag");
    c.add<XML_FIELD_FLOAT>(&FriendPresentExText::pts, "pts");
    std::vector<FriendPresentExText> rows;
    if (!friendLoad(reader, kFriendPresentExFile, rows)) return false;

    // The outer array has a fixed size, so the lists are emptied one by one instead of being
    // removed.
    for (std::vector<FriendPresentException>& list : presentExceptionLists) list.clear();
    for (const FriendPresentExText& text : rows) {
        const std::int32_t f = friendTagToIndex(text.friend_tag.c_str());
        // Unlike the maps, this array has no place for key -1, so the row is dropped.
        if (!friendValid(f)) continue;
        FriendPresentException entry;
        // An unknown item tag gives -1. The entry is still stored but cannot match, since
        // presentValue() turns away items below 0 before it searches.
        entry.item = itemTagToIndex(text.item_tag.c_str());
        entry.value = text.pts;
        presentExceptionLists[static_cast<std::size_t>(f)].push_back(entry);
    }
    return true;
}

// Cuts the flat list of rows into blocks of five and stores each block as one friend's row, so a
// row missing in the middle of the file would shift all the groups after it.
bool FriendshipData::readReturns() {
    VNXMLTableReader<FriendReturnText> reader;
    auto& c = reader.fields;
    c.add<XML_FIELD_STRING>(&FriendReturnText::friend_tag, "friend_tag");
    c.add<XML_FIELD_STRING>(&FriendReturnText::collect_tag, "collect_tag");
    c.add<XML_FIELD_INT>(&FriendReturnText::friend_pts, "friend_pts");
    c.add<XML_FIELD_INT>(&FriendReturnText::percent, "percent");
    std::vector<FriendReturnText> rows;
    if (!friendLoad(reader, kFriendReturnFile, rows)) return false;

    returnRows.clear();
    // Integer division drops the remainder: 14 rows make 2 groups and the last 4 rows are not
    // read.
    const std::size_t groups = rows.size() / kFriendReturnEntries;
    for (std::size_t g = 0; g < groups; ++g) {
        const FriendReturnText* group = &rows[g * kFriendReturnEntries];
        FriendReturnRow row{};
        for (std::size_t i = 0; i < kFriendReturnEntries; ++i) {
            row[i].collectId = collectGroupTagToIndex(group[i].collect_tag.c_str());
            // A negative number in the file wraps to a huge threshold, in line with the unsigned
            // comparison in friendPointsReach().
            row[i].friendPoints = static_cast<std::uint32_t>(group[i].friend_pts);
            row[i].percent = group[i].percent;
        }
        // Only the first row of a block names the friend; the tags of the other four are not
        // looked at.
        returnRows[friendTagToIndex(group[0].friend_tag.c_str())] = row;
    }
    return true;
}

// Overwrites the ranges by position without clearing them, so row 0 of the file becomes grade 0.
bool FriendshipData::readFluctuate() {
    VNXMLTableReader<FriendFluctuateText> reader;
    reader.fields.add<XML_FIELD_FLOAT>(&FriendFluctuateText::lower_limit, "lower_limit");
    reader.fields.add<XML_FIELD_FLOAT>(&FriendFluctuateText::upper_limit, "upper_limit");
    std::vector<FriendFluctuateText> rows;
    if (!friendLoad(reader, kFriendFluctuateFile, rows)) return false;

    // Both bounds are needed: a longer file must not write past the array, and a shorter one
    // leaves the remaining ranges unchanged.
    for (std::size_t i = 0; i < rows.size() && i < fluctuateRanges.size(); ++i) {
        fluctuateRanges[i].lower = rows[i].lower_limit;
        fluctuateRanges[i].upper = rows[i].upper_limit;
    }
    return true;
}

// Builds the column bindings from two parallel arrays, then converts each message tag to its id at
// the friend's row and the grade's position.
bool FriendshipData::readMessages() {
    // Grades 0..10 in column order.
    using Column = std::string FriendMessageText::*;
    // Position g must mean the same grade here and in kNames. A swap in one array alone would load
    // messages under the wrong grade without any error.
    static constexpr Column kMembers[kFriendGrades] = {
        &FriendMessageText::mostgood,  &FriendMessageText::verygood,   &FriendMessageText::good,
        &FriendMessageText::sogood,    &FriendMessageText::littlegood, &FriendMessageText::normal,
        &FriendMessageText::littlebad, &FriendMessageText::sobad,      &FriendMessageText::bad,
        &FriendMessageText::verybad,   &FriendMessageText::mostbad};
    static constexpr const char* kNames[kFriendGrades] = {
        "mess_mostgood",   "mess_verygood", "mess_good",      "mess_sogood",
        "mess_littlegood", "mess_normal",   "mess_littlebad", "mess_sobad",
        "mess_bad",        "mess_verybad",  "mess_mostbad"};
    VNXMLTableReader<FriendMessageText> reader;
    for (std::size_t g = 0; g < kFriendGrades; ++g)
        reader.fields.add<XML_FIELD_STRING>(kMembers[g], kNames[g]);
    std::vector<FriendMessageText> rows;
    if (!friendLoad(reader, kFriendMessageFile, rows)) return false;

    // Only the grade words are written; the words of a row after them keep what they held.
    for (std::size_t r = 0; r < rows.size() && r < messageRows.size(); ++r) {
        for (std::size_t g = 0; g < kFriendGrades; ++g)
            messageRows[r][g] = systemMessageTagToIndex((rows[r].*kMembers[g]).c_str());
    }
    return true;
}

// The && chain stops at the first failure. Tables read before it already hold the new data, so
// false can mean a mix of new and old tables.
bool loadFriendshipTables() {
    FriendshipData& data = FriendshipData::instance();
    return data.readPoints() && data.readPresentBase() && data.readPresentExceptions() &&
           data.readReturns() && data.readFluctuate() && data.readMessages();
}

// Looking up a friend without a row inserts a zeroed one, so even a read may change the map. The
// pointer stays good while other rows are added, but not after readPoints() clears the map or
// destroy() runs.
FriendPointRow* FriendshipData::friendPointRow(std::int32_t f) {
    return friendValid(f) ? &pointRows[f] : nullptr;
}

FriendPresentBaseRow* FriendshipData::friendPresentBaseRow(std::int32_t f) {
    return friendValid(f) ? &presentBaseRows[f] : nullptr;
}

// Inserts on lookup like friendPointRow(), so the rules below can dereference the result once they
// have checked the friend index.
FriendReturnRow* FriendshipData::friendReturnRow(std::int32_t f) {
    return friendValid(f) ? &returnRows[f] : nullptr;
}

// The empty list is static because a reference is returned, and it has to outlive the call.
const std::vector<FriendPresentException>& FriendshipData::presentExceptions(std::int32_t f) const {
    static const std::vector<FriendPresentException> none;
    return friendValid(f) ? presentExceptionLists[static_cast<std::size_t>(f)] : none;
}

const FriendFluctuateRange* FriendshipData::fluctuateRange(std::int32_t i) const {
    return i >= 0 && i < kFriendFluctuateRanges ? &fluctuateRanges[static_cast<std::size_t>(i)]
                                                : nullptr;
}

// The rows are a fixed array, so a friend whose row was not loaded reads message id 0, not null.
const FriendMessageRow* FriendshipData::messageRow(std::int32_t f) const {
    return friendValid(f) ? &messageRows[static_cast<std::size_t>(f)] : nullptr;
}

// Walks from the last pass event to the first and stops at one that has run, whether or not the
// earlier ones have. With events 1 and 3 done the limit of event 3 applies.
float friendshipLimit(std::int32_t f) {
    const FriendPointRow* row = FriendshipData::instance().friendPointRow(f);
    if (row == nullptr) return 0.0f;
    PartySaveServices& save = partySaveServices();
    for (std::int32_t i = kFriendPassEvents - 1; i >= 0; --i) {
        const auto n = static_cast<std::size_t>(i);
        if (save.isEventExecuted(row->passEvents[n]))
            return static_cast<float>(row->limitPoints[n]);
    }
    // Going through unsigned turns a stored -1 into a cap of about 4.29 billion, in effect no cap.
    // The event limits above are converted as signed numbers.
    return static_cast<float>(static_cast<std::uint32_t>(row->defaultLimit));
}

float friendDefaultPoints(std::int32_t f) {
    const FriendPointRow* row = FriendshipData::instance().friendPointRow(f);
    return row != nullptr ? static_cast<float>(static_cast<std::uint32_t>(row->defaultPoints))
                          : 0.0f;
}

// Rolls once for each reached entry, from the last down, and lets each success replace the one
// before. With thresholds 0, 10, 20, 30, 40 and points 25, entries 4 and 3 are skipped; if 2, 1
// and 0 are all taken, the answer is the collect id of entry 0.
std::int32_t friendshipReturnGift(std::int32_t f, std::int32_t points) {
    const FriendReturnRow* row = FriendshipData::instance().friendReturnRow(f);
    if (row == nullptr) return -1;
    std::int32_t result = -1;
    for (std::int32_t i = kFriendReturnEntries - 1; i >= 0; --i) {
        const FriendReturnEntry& entry = (*row)[static_cast<std::size_t>(i)];
        // Skipped before the roll, so entries out of reach use up no random number.
        if (!friendPointsReach(entry, points)) continue;
        // A refusal ends the walk but does not undo it: the id taken from a higher entry stays the
        // result.
        if (randomIntRange(0, 100) > entry.percent) break;
        result = entry.collectId;
    }
    return result;
}

// Ranges are tried in order, so where two overlap the lower grade wins. A NaN fails each
// comparison and ends as the last grade.
std::int32_t FriendshipManager::gradeOf(float x) const {
    const FriendshipData& data = FriendshipData::instance();
    for (std::int32_t i = 0; i < kFriendFluctuateRanges; ++i) {
        const FriendFluctuateRange& range = data.fluctuateRanges[static_cast<std::size_t>(i)];
        // The lower end is excluded and the upper included, so ranges that touch do not share a
        // value. A range left at 0 and 0 matches nothing.
        if (range.lower < x && x <= range.upper) return i;
    }
    return kFriendFluctuateRanges - 1;
}

std::int32_t FriendshipManager::reactionMessage(std::int32_t f, std::int32_t grade) const {
    const FriendMessageRow* row = FriendshipData::instance().messageRow(f);
    // The grade is checked against kFriendGrades and not the row size: words 11 to 15 exist in the
    // array but hold no message.
    if (row == nullptr || grade < 0 || grade >= kFriendGrades) return -1;
    return (*row)[static_cast<std::size_t>(grade)];
}

// Decides in a fixed order: valid friend and item, then the friend's exceptions, then the item's
// kind. An exception therefore overrides even a neutral kind.
float FriendshipManager::presentValue(std::int32_t f, std::int32_t item) const {
    if (!friendValid(f) || item < 0 || item >= ItemData::kItems) return 0.0f;
    FriendshipData& data = FriendshipData::instance();
    for (const FriendPresentException& entry : data.presentExceptions(f)) {
        // The first match ends the search even when its value is 0, so an exception can also
        // cancel the value of the kind.
        if (entry.item == item) return entry.value;
    }
    const std::int32_t kind = ItemData::getItemBase(item);
    // The kind comes from the item data and is used as an array index below, so it is checked
    // first.
    if (kind < 0 || kind >= kFriendItemKinds) return 0.0f;
    // These kinds give 0 whatever the friend's row holds for them.
    for (const std::int32_t neutral : kFriendNeutralKinds) {
        if (kind == neutral) return 0.0f;
    }
    // The dereference relies on the friend check at the top; a friend without a row gets a new
    // one, filled with zeros.
    return (*data.friendPresentBaseRow(f))[static_cast<std::size_t>(kind)];
}

// Only the sign of the value matters, so 0.5 pleases as much as 50 does.
std::int32_t FriendshipManager::presentReaction(std::int32_t f, std::int32_t item) const {
    const float value = presentValue(f, item);
    if (value > 0.0f) return 0;
    if (value < 0.0f) return 2;
    return 1;
}

bool FriendshipManager::isFriendshipActive(std::int32_t f) const {
    return friendValid(f) && partySaveServices().isEventExecuted(kFriendshipStartEvent);
}

// Combines the friend's own state with one shared rule: the day of the last return gift is asked
// for without a friend, so a gift from anyone today blocks the others.
bool FriendshipManager::canReturnGift(std::int32_t f) const {
    if (!friendValid(f)) return false;
    PartySaveServices& save = partySaveServices();
    const std::int32_t points = friendPointsTruncated(save.friendshipPoint(f));
    if (!save.isFriendGiftPresented(f)) return false;
    const FriendReturnRow& row = *FriendshipData::instance().friendReturnRow(f);
    // Entry 0 decides whether the friend can be drawn at all. It also means that the walk in
    // chooseReturnGift() finds at least one reached entry for a friend drawn.
    if (!friendPointsReach(row[0], points)) return false;
    const std::int32_t today = save.calendarDay();
    if (save.returnGiftDay() == today) return false;
    // Widened to 64 bits before subtracting, so far-apart days cannot overflow. On day 50 a
    // present of day 45 passes with 5, and one of day 46 fails with 4.
    return static_cast<std::int64_t>(today) - save.friendGiftDay(f) >= kFriendReturnWaitDays;
}

// Collects the friends for whom canReturnGift() holds, draws one, then rolls once for that friend.
// Unlike friendshipReturnGift(), lower entries are not tried after a refusal.
std::int32_t FriendshipManager::chooseReturnGift(std::int32_t& friendOut) const {
    // Set before the early returns, so the caller does not see an old friend when nobody is drawn.
    friendOut = -1;
    PartySaveServices& save = partySaveServices();
    // Tested before any draw, so in this period the random sequence does not move.
    if (save.timeZone() == kFriendNoReturnPeriod) return -1;
    std::vector<std::int32_t> candidates;
    for (std::int32_t f = 0; f < kFriends; ++f) {
        if (canReturnGift(f)) candidates.push_back(f);
    }
    if (candidates.empty()) return -1;
    // The upper end is inclusive, hence the size minus one; the empty case has already returned.
    const std::int32_t pick = randomIntRange(0, static_cast<std::int32_t>(candidates.size()) - 1);
    friendOut = candidates[static_cast<std::size_t>(pick)];
    const std::int32_t points = friendPointsTruncated(save.friendshipPoint(friendOut));
    const FriendReturnRow& row = *FriendshipData::instance().friendReturnRow(friendOut);
    for (std::int32_t i = kFriendReturnEntries - 1; i >= 0; --i) {
        const FriendReturnEntry& entry = row[static_cast<std::size_t>(i)];
        if (!friendPointsReach(entry, points)) continue;
        // Returns at the highest reached entry either way. On a refusal the id is -1 while
        // friendOut still names the friend drawn.
        return randomIntRange(0, 100) <= entry.percent ? entry.collectId : -1;
    }
    return -1;
}

}  // namespace vantor
