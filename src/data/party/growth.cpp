// Growth: the table of growth entries read at start-up and the operations on the saved growth
// words that earn, spend, apply and undo growth.
#include "data/party/growth.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "data/party/party_member.h"
#include "data/party/party_services.h"
#include "data/tables/tag_converters.h"
#include "system/files/data/xml_table.h"

namespace vantor {

namespace {

// Turns the rows of a coded XML file into one process-wide table and works on the growth words
// that the save services own. Loading fills the table and a list of entry numbers per party
// member. Buying, applying and undoing take an entry, by reference or by number, change the
// member's stats or mark an event, and move the entry's saved level by one. Functions that work on
// the words fetch them anew, and a null answer ends the call with a neutral result. Entry numbers
// find nothing until the table is loaded.
constexpr const char* kGrowthTableFile = "Saves/grow/GrowData.xml";
// Decode room of the coded table read, as for the item tables.
constexpr std::uint32_t kGrowthDecodeSlack = 0x40000;
// Growth experience that makes one point.
constexpr std::int64_t kGrowthExpPerPoint = 2500;

// The values are the numbers the tag converter yields for the kind column, so they must stay in
// step with it. Kind 2 has no name here: growthChange passes it by, yet a buy still raises its
// level and spends its points.
enum GrowthKind : std::int32_t {
    kGrowthAddParam = 0,
    kGrowthAddAll = 1,
    kGrowthOverwriteSkill = 3,
    kGrowthLearnSkill = 4,
    kGrowthOnEvent = 5,
};

// Bonus ATK, DEF and SPD, raised together by an add-all entry.
constexpr std::int32_t kGrowthAddAllParams[] = {41, 42, 43};

// One row as read: tag and argument cells as text.
struct GrowRowText {
    // The columns kept as text go through the tag converters in growEntryOf; the integer columns
    // are copied as they are.
    std::string effect_name, grow_base_tag, grow_data_tag, party_tag;
    std::int32_t open_lv = 0;
    std::string prm1, prm2;
    std::int32_t use_pt = 0, max_lv = 0, icon = 0;
    std::string description;
};

// Consumes the row: its name and description are moved out, so the row must not be read
// afterwards. A party tag that names no member becomes -1 and is sorted out by the loader, not
// here.
GrowEntry growEntryOf(GrowRowText& row) {
    GrowEntry entry;
    entry.name = std::move(row.effect_name);
    entry.kind = growBaseTagToIndex(row.grow_base_tag.c_str());
    entry.position = growDataTagToIndex(row.grow_data_tag.c_str());
    entry.member = partyTagToIndex(row.party_tag.c_str());
    entry.openLevel = row.open_lv;
    // Either parameter may be a tag or a plain number in text, and its meaning depends on the
    // kind: a parameter number, an amount, a skill or an event.
    entry.prm1 = tagValueFromString(row.prm1.c_str());
    entry.prm2 = tagValueFromString(row.prm2.c_str());
    entry.usePoints = row.use_pt;
    entry.maxLevel = row.max_lv;
    entry.icon = row.icon;
    entry.description = std::move(row.description);
    return entry;
}

bool growthMemberValid(std::int32_t member) { return member >= 0 && member < kPartyMembers; }
bool growthPositionValid(std::int32_t position) {
    return position >= 0 && position < kGrowthPositions;
}

// The saved 16-bit words hold sums beyond their range at its ends rather than wrapping.
std::int16_t growthWord16(std::int64_t value) {
    // For example 30000 earned points plus 5000 give 35000, which is stored as 32767.
    if (value > std::numeric_limits<std::int16_t>::max())
        return std::numeric_limits<std::int16_t>::max();
    if (value < std::numeric_limits<std::int16_t>::min())
        return std::numeric_limits<std::int16_t>::min();
    return static_cast<std::int16_t>(value);
}

// Narrows a signed amount for the member's 32-bit calls. Negating the lowest 32-bit value gives
// 2147483648 in 64 bits, which is held at 2147483647 here.
std::int32_t growthInt32(std::int64_t value) {
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// The growth words, or null when the save services keep none.
GrowthWords* growthWords() { return partySaveServices().growthWords(); }

// Whole points of s go to the earned points, the rest becomes the accumulator.
void growthSettleExp(GrowthWords& words, std::int32_t member, std::int64_t s) {
    // The caller must have checked the member, since the number indexes both arrays directly.
    const auto m = static_cast<std::size_t>(member);
    words.earnedPoints[m] = growthWord16(words.earnedPoints[m] + s / kGrowthExpPerPoint);
    // The remainder lies between -2499 and 2499, so the cast loses nothing. Division truncates
    // toward zero and the remainder takes the sign of s: -2600 takes one point away and leaves
    // -100.
    words.accumulator[m] = static_cast<std::int16_t>(s % kGrowthExpPerPoint);
}

// The level of a taken entry never passes what its saved byte holds.
std::int32_t growthLevelLimit(const GrowEntry& entry) {
    // A table maximum of 300 counts as 127; without this the increment of a level at 127 would
    // leave the range of the signed byte.
    return entry.maxLevel < std::numeric_limits<std::int8_t>::max()
               ? entry.maxLevel
               : std::numeric_limits<std::int8_t>::max();
}

// The words, the member's record and the entry's level byte when the entry can be worked on.
struct GrowthTarget {
    // All three pointers are borrowed for one operation, and level points into the array inside
    // words. They are complete only when growthTargetOf answers true.
    GrowthWords* words = nullptr;
    PartyMember* member = nullptr;
    std::int8_t* level = nullptr;
};

// Gathers what buy, apply and undo need before any of them changes something, so a refusal here
// has no side effects. On false the target may be partly filled and is not to be used.
bool growthTargetOf(const GrowEntry& entry, GrowthTarget& target) {
    // Both numbers come from converted tags and may be -1; they are tested before they serve as an
    // index.
    if (!growthMemberValid(entry.member) || !growthPositionValid(entry.position)) return false;
    target.words = growthWords();
    if (target.words == nullptr) return false;
    target.member = partySaveServices().partyData(entry.member);
    if (target.member == nullptr) return false;
    target.level = &target.words->entryLevel[static_cast<std::size_t>(entry.position)];
    return true;
}

// The kind's change of one level (sign +1) or its undo (sign -1).
void growthChange(const GrowEntry& entry, PartyMember& member, std::int64_t sign) {
    // Changes neither the level byte nor the points and does not recalculate; the callers do that
    // around it.
    switch (entry.kind) {
        case kGrowthAddParam: {
            // Only the bonus block: a parameter number outside it changes nothing.
            const std::int64_t param = static_cast<std::int64_t>(entry.prm1) + 35;
            // Table parameter 6 becomes 41, the bonus ATK that an add-all entry also raises, and 3
            // becomes 38. The sum is formed in 64 bits so that a huge prm1 fails the range test
            // instead of overflowing.
            if (param >= partyBonusParam(0) && param <= partyBonusParam(kPartyStats - 1))
                member.addParam(static_cast<std::int32_t>(param), growthInt32(sign * entry.prm2));
            break;
        }
        // The same amount, prm1, goes to each of the three parameters; prm2 is not used by this
        // kind.
        case kGrowthAddAll:
            for (const std::int32_t param : kGrowthAddAllParams)
                member.addBonusParam(param, growthInt32(sign * entry.prm1));
            break;
        case kGrowthOnEvent:
            // Undoing leaves the event marked.
            partySaveServices().setEventExecuted(entry.prm1, true);
            break;
        default:
            // The other kinds act through the taken entries their users read.
            break;
    }
}

// Lets apply and undo skip the recalculation for kinds that leave the parameters alone.
bool growthChangesStats(const GrowEntry& entry) {
    return entry.kind == kGrowthAddParam || entry.kind == kGrowthAddAll;
}

// Entry n of the table, or null past its end.
const GrowEntry* growthEntryAt(std::int32_t n) {
    // The pointer goes into the vector's storage, so it must not be kept across a reload of the
    // table.
    const std::vector<GrowEntry>& entries = getGrowthTable().entries;
    if (n < 0 || static_cast<std::size_t>(n) >= entries.size()) return nullptr;
    return &entries[static_cast<std::size_t>(n)];
}

}  // namespace

GrowthTable& getGrowthTable() {
    static GrowthTable table;
    return table;
}

// Rows are read into a local vector first and the shared table is touched only after the read
// succeeded, which is what keeps the former table intact on failure.
bool loadGrowthTable() {
    VNXMLTableReader<GrowRowText> reader;
    auto& c = reader.fields;
    // Each column name is bound to the member that receives it; the names must match those in the
    // file.
    c.add<XML_FIELD_STRING>(&GrowRowText::effect_name, "effect_name");
    c.add<XML_FIELD_STRING>(&GrowRowText::grow_base_tag, "grow_base_tag");
    c.add<XML_FIELD_STRING>(&GrowRowText::grow_data_tag, "grow_data_tag");
    c.add<XML_FIELD_STRING>(&GrowRowText::party_tag, "party_tag");
    c.add<XML_FIELD_INT>(&GrowRowText::open_lv, "open_lv");
    c.add<XML_FIELD_STRING>(&GrowRowText::prm1, "prm1");
    c.add<XML_FIELD_STRING>(&GrowRowText::prm2, "prm2");
    c.add<XML_FIELD_INT>(&GrowRowText::use_pt, "use_pt");
    c.add<XML_FIELD_INT>(&GrowRowText::max_lv, "max_lv");
    c.add<XML_FIELD_INT>(&GrowRowText::icon, "icon");
    c.add<XML_FIELD_STRING>(&GrowRowText::description, "description");
    std::vector<GrowRowText> rows;
    if (!reader.load(kGrowthTableFile, rows, kGrowthDecodeSlack)) return false;

    GrowthTable& table = getGrowthTable();
    // Swapping with an empty vector also gives the old storage back, which clear() would not do.
    std::vector<GrowEntry>().swap(table.entries);
    for (std::vector<std::int32_t>& list : table.memberEntries)
        std::vector<std::int32_t>().swap(list);
    table.entries.reserve(rows.size());
    for (GrowRowText& row : rows) {
        GrowEntry entry = growEntryOf(row);
        const std::int32_t member = entry.member;
        // Taken before the push, so the number equals the index the entry is about to get.
        const auto number = static_cast<std::int32_t>(table.entries.size());
        table.entries.push_back(std::move(entry));
        // A row naming no member is kept in the table but offered to nobody.
        if (growthMemberValid(member))
            table.memberEntries[static_cast<std::size_t>(member)].push_back(number);
    }
    // The lists grew without a known size; the spare capacity is dropped as they stay unchanged
    // until the next load.
    for (std::vector<std::int32_t>& list : table.memberEntries) list.shrink_to_fit();
    return true;
}

// With 2000 in the accumulator and 990000 added, the sum 992000 gives 396 points and leaves 2000.
// A negative v can take points away again.
void addGrowthExp(std::int32_t member, std::int32_t v) {
    GrowthWords* words = growthWords();
    if (words == nullptr || !growthMemberValid(member)) return;
    // All over-cap experience comes here: the sum is formed in full width.
    const std::int64_t s =
        static_cast<std::int64_t>(words->accumulator[static_cast<std::size_t>(member)]) + v;
    growthSettleExp(*words, member, s);
}

// Leaves the accumulator alone. A negative n lowers the points, down to the end of the 16-bit
// range.
void addGrowthPoints(std::int32_t member, std::int32_t n) {
    GrowthWords* words = growthWords();
    if (words == nullptr || !growthMemberValid(member)) return;
    const auto m = static_cast<std::size_t>(member);
    words->earnedPoints[m] = growthWord16(static_cast<std::int64_t>(words->earnedPoints[m]) + n);
}

// Settles the accumulator with nothing added. The result is the change of the stored word, so it
// is smaller than the whole points moved when the word reaches its top.
std::int32_t flushGrowthExp(std::int32_t member) {
    GrowthWords* words = growthWords();
    if (words == nullptr || !growthMemberValid(member)) return 0;
    const auto m = static_cast<std::size_t>(member);
    const std::int32_t before = words->earnedPoints[m];
    growthSettleExp(*words, member, words->accumulator[m]);
    return words->earnedPoints[m] - before;
}

// The former accumulator is discarded but the earned points are added to, not replaced: setting
// 7600 adds 3 points and leaves 100.
void setGrowthExp(std::int32_t member, std::int32_t v) {
    GrowthWords* words = growthWords();
    if (words == nullptr || !growthMemberValid(member)) return;
    growthSettleExp(*words, member, v);
}

// Returns n as passed, even when the stored word was held at its limit, and 0 when refused. It
// does not ask whether the points are free; growthBuy checks that first.
std::int32_t addUsedPoints(std::int32_t member, std::int32_t n) {
    GrowthWords* words = growthWords();
    if (words == nullptr || !growthMemberValid(member)) return 0;
    const auto m = static_cast<std::size_t>(member);
    words->usedPoints[m] = growthWord16(static_cast<std::int64_t>(words->usedPoints[m]) + n);
    return n;
}

// The used points stay as they are, so the free points can become negative.
void setEarnedPoints(std::int32_t member, std::int32_t v) {
    GrowthWords* words = growthWords();
    if (words == nullptr || !growthMemberValid(member)) return;
    words->earnedPoints[static_cast<std::size_t>(member)] = growthWord16(v);
}

std::int32_t growthValueAt(std::int32_t member) {
    const GrowthWords* words = growthWords();
    if (words == nullptr || !growthMemberValid(member)) return 0;
    return words->accumulator[static_cast<std::size_t>(member)];
}

void growthPointsEntry(std::int32_t member, std::int32_t& used, std::int32_t& earned) {
    // Cleared before any check, so the caller's variables are defined even when the call is
    // refused.
    used = 0;
    earned = 0;
    const GrowthWords* words = growthWords();
    if (words == nullptr || !growthMemberValid(member)) return;
    used = words->usedPoints[static_cast<std::size_t>(member)];
    earned = words->earnedPoints[static_cast<std::size_t>(member)];
}

std::int32_t freeGrowthPoints(std::int32_t member) {
    std::int32_t used = 0, earned = 0;
    growthPointsEntry(member, used, earned);
    return earned - used;
}

// Answers the entry's level, not a number of points; 0 means not taken or refused.
std::int32_t growthPointsAt(std::int32_t position) {
    const GrowthWords* words = growthWords();
    if (words == nullptr || !growthPositionValid(position)) return 0;
    return words->entryLevel[static_cast<std::size_t>(position)];
}

void setGrowthLevel(std::int32_t position, std::int32_t v) {
    GrowthWords* words = growthWords();
    if (words == nullptr || !growthPositionValid(position)) return;
    const std::int32_t low = std::numeric_limits<std::int8_t>::min();
    const std::int32_t high = std::numeric_limits<std::int8_t>::max();
    words->entryLevel[static_cast<std::size_t>(position)] =
        static_cast<std::int8_t>(v < low ? low : (v > high ? high : v));
}

// The byte is stored inverted, so a word area full of zeros reads as true for every position.
void setGrowthEntryMark(std::int32_t position, bool b) {
    GrowthWords* words = growthWords();
    if (words == nullptr || !growthPositionValid(position)) return;
    words->entryMark[static_cast<std::size_t>(position)] = b ? 0 : 1;
}

// A refusal answers false, the same as a stored 1.
bool growthEntryMark(std::int32_t position) {
    const GrowthWords* words = growthWords();
    if (words == nullptr || !growthPositionValid(position)) return false;
    return words->entryMark[static_cast<std::size_t>(position)] == 0;
}

const std::vector<std::int32_t>& growthMemberEntries(std::int32_t member) {
    // A refused member gets this shared empty list, which lets the function return a reference in
    // either case.
    static const std::vector<std::int32_t> none;
    if (!growthMemberValid(member)) return none;
    return getGrowthTable().memberEntries[static_cast<std::size_t>(member)];
}

std::int32_t growthEntryCount() {
    return static_cast<std::int32_t>(getGrowthTable().entries.size());
}

// Compares cost and free points only; position and level limit are left to growthBuy.
bool growthAffordable(const GrowEntry& entry) {
    // Needed although freeGrowthPoints makes the same checks: it answers 0 on refusal, and an
    // entry costing 0 would then count as affordable.
    if (!growthMemberValid(entry.member) || growthWords() == nullptr) return false;
    return freeGrowthPoints(entry.member) >= entry.usePoints;
}

bool growthAffordableAt(std::int32_t n) {
    const GrowEntry* entry = growthEntryAt(n);
    return entry != nullptr && growthAffordable(*entry);
}

// Every check comes before the first change, so a refused buy leaves stats, level and points
// untouched. With 4 free points, a cost of 4 and level 0 of 3, it ends at level 1 with 0 free.
bool growthBuy(const GrowEntry& entry) {
    GrowthTarget target;
    if (!growthTargetOf(entry, target)) return false;
    if (!growthAffordable(entry)) return false;
    if (*target.level >= growthLevelLimit(entry)) return false;
    growthChange(entry, *target.member, 1);
    ++*target.level;
    addUsedPoints(entry.member, entry.usePoints);
    // Recalculates for every kind, unlike apply and undo, so that the final stats follow the
    // changed bonus.
    target.member->recalcParams();
    return true;
}

// Raises a level without looking at the points or spending them.
bool growthApply(const GrowEntry& entry) {
    GrowthTarget target;
    if (!growthTargetOf(entry, target)) return false;
    if (*target.level >= growthLevelLimit(entry)) return false;
    growthChange(entry, *target.member, 1);
    if (growthChangesStats(entry)) target.member->recalcParams();
    ++*target.level;
    return true;
}

// Takes one level back but returns no points, whether the level was bought or applied.
bool growthUndo(const GrowEntry& entry) {
    GrowthTarget target;
    if (!growthTargetOf(entry, target)) return false;
    // Stops a bonus from being taken off more often than it was given.
    if (*target.level <= 0) return false;
    growthChange(entry, *target.member, -1);
    if (growthChangesStats(entry)) target.member->recalcParams();
    --*target.level;
    return true;
}

bool growthBuyAt(std::int32_t n) {
    const GrowEntry* entry = growthEntryAt(n);
    // The null test must stay on the left: it keeps a refused number from being dereferenced.
    return entry != nullptr && growthBuy(*entry);
}

bool growthApplyAt(std::int32_t n) {
    const GrowEntry* entry = growthEntryAt(n);
    return entry != nullptr && growthApply(*entry);
}

bool growthUndoAt(std::int32_t n) {
    const GrowEntry* entry = growthEntryAt(n);
    return entry != nullptr && growthUndo(*entry);
}

// The first taken entry that names the skill decides, so file order matters: if a replacing entry
// precedes one that opens the same skill, the answer is 1.
std::int32_t growthSkillState(std::int32_t member, std::int32_t skill) {
    if (!growthMemberValid(member) || growthWords() == nullptr) return -1;
    const GrowthTable& table = getGrowthTable();
    for (const std::int32_t n : table.memberEntries[static_cast<std::size_t>(member)]) {
        // The table's vectors are open to callers, so a listed number is checked before it is used
        // as an index.
        if (n < 0 || static_cast<std::size_t>(n) >= table.entries.size()) continue;
        const GrowEntry& entry = table.entries[static_cast<std::size_t>(n)];
        if (growthPointsAt(entry.position) <= 0) continue;
        // For a replacing entry prm1 is the skill it closes and prm2 the one it opens; the closed
        // side is tested first.
        if (entry.kind == kGrowthOverwriteSkill && entry.prm1 == skill) return 1;
        if ((entry.kind == kGrowthOverwriteSkill && entry.prm2 == skill) ||
            (entry.kind == kGrowthLearnSkill && entry.prm1 == skill))
            return 0;
    }
    return -1;
}

}  // namespace vantor
