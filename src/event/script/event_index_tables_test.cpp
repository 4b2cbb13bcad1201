// The event index tables: paths, names and missions by event index in mission order, voice
// bases, mission names and the work flag names, with null or -1 outside every range.
#include "event/script/event_index_tables.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

// Checks the table accessors in three ways: fixed answers at the range edges, hand-picked family
// boundaries, and a full walk that rebuilds paths and names from the event counts of the missions.
// Text answers pass through this helper, which turns null into the visible text "(null)", so a
// missing entry can be compared and printed without reading through a null pointer. The walk
// carries one running event index and one running mission index across the families, so a single
// wrong count shifts what follows. The tests only read the tables and share no other state, so
// they need no order among themselves.
std::string indexText(const char* t) { return t != nullptr ? t : "(null)"; }

// Pads with leading zeros: 10 gives "010" and 240 gives "240". The walk also drops the first
// character to get a two-digit mission number, so "001" becomes "01"; that holds for numbers below
// 100.
std::string indexThreeDigits(int n) {
    char out[16];
    std::snprintf(out, sizeof out, "%03d", n);
    return out;
}

TEST(EventIndexTables, EdgesAnswerNullOrMinusOne) {
    // The indices sit on the last valid entry, one past it, just below zero and at the limits of
    // int. The limits would show a range check that does arithmetic on the index before comparing
    // it.
    const struct {
        const char* what;
        const char* (*get)(int);
        int arg;
        const char* expected;
    } texts[] = {
        {"script", getEventScriptPath, 0, "event/AA01/EVENT_AA01_010.ebd"},
        {"script", getEventScriptPath, 1314, "event/ZZ01/EVENT_ZZ01_240.ebd"},
        {"script", getEventScriptPath, 1315, nullptr},
        {"script", getEventScriptPath, -1, nullptr},
        {"script", getEventScriptPath, INT_MIN, nullptr},
        {"message", getEventMessagePath, 0, "event/AA01/EVENT_MESSAGE_AA01_010.ebm"},
        {"message", getEventMessagePath, 1, "event/MM01/EVENT_MESSAGE_MM01_010.ebm"},
        {"message", getEventMessagePath, 1315, nullptr},
        {"message", getEventMessagePath, -1, nullptr},
        {"id", getEventIdName, 0, "EVENT_AA01_010"},
        {"id", getEventIdName, 2, "EVENT_MM01_015"},
        {"id", getEventIdName, 1315, nullptr},
        {"id", getEventIdName, INT_MAX, nullptr},
        {"title", getEventTitle, 1315, nullptr},
        {"title", getEventTitle, -1, nullptr},
        {"mission name", getMissionName, 0, "MISSION_AA01"},
        {"mission name", getMissionName, 1, "MISSION_MM01"},
        {"mission name", getMissionName, 10, "MISSION_MS01"},
        {"mission name", getMissionName, 34, "MISSION_XF01"},
        {"mission name", getMissionName, 57, "MISSION_XG18"},
        {"mission name", getMissionName, 60, "MISSION_XH03"},
        {"mission name", getMissionName, 66, "MISSION_YY06"},
        {"mission name", getMissionName, 67, "MISSION_ZZ01"},
        {"mission name", getMissionName, 68, nullptr},
        {"mission name", getMissionName, -1, nullptr},
        {"mission title", getMissionTitle, 68, nullptr},
        {"mission title", getMissionTitle, -1, nullptr},
        {"flag", getEventFlagName, 7, "EVENT_FLAG_IS_MAIN_MISSION"},
        {"flag", getEventFlagName, 150, "EVENT_FLAG_SOUND_QUEST_FLAG"},
        {"flag", getEventFlagName, 151, nullptr},
        {"flag", getEventFlagName, -1, nullptr},
    };
    // Both sides become strings first, because EXPECT_EQ on two const char* compares addresses and
    // not characters.
    for (const auto& c : texts)
        EXPECT_EQ(indexText(c.get(c.arg)), indexText(c.expected)) << c.what << " " << c.arg;

    // The voice rows use -1 in two senses: event 0 is in range but unvoiced, while -1, 1315 and
    // the int limits are out of range. The answer alone does not tell a caller which one applies.
    const struct {
        const char* what;
        std::int32_t (*get)(int);
        int arg;
        std::int32_t expected;
    } numbers[] = {
        {"mission", getEventMission, 2, 1},        {"mission", getEventMission, 0, 0},
        {"mission", getEventMission, 1314, 67},    {"mission", getEventMission, -5, -1},
        {"mission", getEventMission, 1315, -1},    {"voice", getEventVoiceBase, 0, -1},
        {"voice", getEventVoiceBase, -1, -1},      {"voice", getEventVoiceBase, 1315, -1},
        {"voice", getEventVoiceBase, INT_MIN, -1}, {"voice", getEventVoiceBase, INT_MAX, -1},
    };
    for (const auto& c : numbers) EXPECT_EQ(c.get(c.arg), c.expected) << c.what << " " << c.arg;
}

// The first and last events of the mission families and of the missions with their own numbers.
TEST(EventIndexTables, FamilyBoundariesAndOwnNumbering) {
    // The index counts through the missions, while the number in the id starts again in each.
    // Mission 1 has 20 events from index 1, so mission 2 begins at 21; its 21 events put mission 3
    // at 42. Indices 57 and 58 straddle a gap in the numbering, from 040 to 100.
    const struct {
        int index;
        std::int32_t mission;
        const char* id;
    } cases[] = {
        {1, 1, "EVENT_MM01_010"},     {4, 1, "EVENT_MM01_025"},     {5, 1, "EVENT_MM01_030"},
        {8, 1, "EVENT_MM01_055"},     {20, 1, "EVENT_MM01_170"},    {21, 2, "EVENT_MM02_010"},
        {41, 2, "EVENT_MM02_210"},    {42, 3, "EVENT_MM03_010"},    {54, 4, "EVENT_MM04_010"},
        {57, 4, "EVENT_MM04_040"},    {58, 4, "EVENT_MM04_100"},    {73, 4, "EVENT_MM04_250"},
        {74, 4, "EVENT_MM04_300"},    {77, 4, "EVENT_MM04_330"},    {78, 5, "EVENT_MM05_010"},
        {136, 9, "EVENT_MM09_140"},   {137, 10, "EVENT_MS01_010"},  {290, 21, "EVENT_MS12_120"},
        {571, 34, "EVENT_XF01_010"},  {714, 39, "EVENT_XF06_240"},  {715, 40, "EVENT_XG01_010"},
        {1146, 57, "EVENT_XG18_240"}, {1147, 58, "EVENT_XH01_010"}, {1218, 60, "EVENT_XH03_240"},
        {1219, 61, "EVENT_YY01_010"}, {1290, 66, "EVENT_YY06_120"}, {1291, 67, "EVENT_ZZ01_010"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(indexText(getEventIdName(c.index)), c.id) << c.index;
        EXPECT_EQ(getEventMission(c.index), c.mission) << c.index;
    }
    // The companion missions carry a cast code: QC01 begins at 291, QC12 ends at 570.
    EXPECT_EQ(indexText(getEventIdName(291)).substr(0, 11), "EVENT_QC01_");
    // Only the first eleven characters are compared, since the three letters of the cast code come
    // after them and are not fixed here.
    EXPECT_EQ(indexText(getEventIdName(570)).substr(0, 11), "EVENT_QC12_");
    // "EVENT_QC12_" takes 11 characters and the cast code 3 more, so position 14 starts the event
    // number. The number 240 belongs to the 24th event, in steps of ten.
    EXPECT_EQ(indexText(getEventIdName(570)).substr(14), "_240");
    EXPECT_EQ(getEventMission(291), 22);
    EXPECT_EQ(getEventMission(570), 33);
}

// Compares with 'A' and 'Z' directly, so the locale plays no part as it would with isupper. The
// empty string, which the walk passes for an id that is too short, is refused by the length check.
bool indexIsCastCode(const std::string& code) {
    if (code.size() != 3) return false;
    for (const char c : code)
        if (c < 'A' || c > 'Z') return false;
    return true;
}

// Every event in mission order, its paths and names following its mission's group code and
// number as the mission table gives them.
TEST(EventIndexTables, EveryEventFollowsTheMissionTable) {
    // One entry in events per mission, holding its event count, so the vector's size is the
    // family's number of missions. companion marks the family whose group code also carries a cast
    // code.
    struct Family {
        const char* letters;
        bool companion;
        std::vector<int> events;
    };
    // The order here is the order of the mission indices: AA is 0, MM 1 to 9, MS 10 to 21, QC 22
    // to 33, XF 34 to 39, XG 40 to 57, XH 58 to 60, YY 61 to 66 and ZZ 67. A family added or moved
    // changes the expected index of all that come after it.
    const std::vector<Family> families = {
        {"AA", false, {1}},
        {"MM", false, {20, 21, 12, 24, 8, 9, 14, 14, 14}},
        {"MS", false, {22, 9, 9, 5, 25, 12, 12, 12, 12, 12, 12, 12}},
        {"QC", true, {33, 33, 22, 24, 23, 22, 23, 19, 20, 21, 16, 24}},
        {"XF", false, std::vector<int>(6, 24)},
        {"XG", false, std::vector<int>(18, 24)},
        {"XH", false, std::vector<int>(3, 24)},
        {"YY", false, std::vector<int>(6, 12)},
        {"ZZ", false, {24}},
    };
    // Mission 1 does not keep to steps of ten: 015, 025 and 055 lie between them, so its second
    // event is 015 and not 020.
    const std::vector<int> mm01 = {10, 15, 20,  25,  30,  40,  50,  55,  60,  70,
                                   80, 90, 100, 110, 120, 130, 140, 150, 160, 170};
    // Mission 4 steps by ten but jumps from 040 to 100 and from 250 to 300, which gives 4 + 16 + 4
    // = 24 events.
    const std::vector<int> mm04 = {10,  20,  30,  40,  100, 110, 120, 130, 140, 150, 160, 170,
                                   180, 190, 200, 210, 220, 230, 240, 250, 300, 310, 320, 330};

    // Neither counter is reset between families; their final values are checked against the table
    // sizes after the walk.
    int index = 0;
    int mission = 0;
    // Duplicates collapse in a set, so the sizes at the end show whether two events share a script
    // path or two missions share a cast code.
    std::set<std::string> scripts;
    std::set<std::string> codes;
    for (const Family& family : families) {
        for (std::size_t m = 0; m < family.events.size(); ++m, ++mission) {
            std::string group =
                std::string(family.letters) + indexThreeDigits(int(m) + 1).substr(1);
            if (family.companion) {
                // The cast code is ours: three capitals, the same for the mission's events.
                const std::string id = indexText(getEventIdName(index));
                // substr throws when it starts past the end, so a short text such as "(null)"
                // gives an empty code instead. That fails the next check but lets the walk go on.
                const std::string code = id.size() > 14 ? id.substr(11, 3) : "";
                EXPECT_TRUE(indexIsCastCode(code)) << id;
                codes.insert(code);
                group += "_" + code;
            }
            EXPECT_EQ(indexText(getMissionName(mission)), "MISSION_" + group);
            EXPECT_NE(indexText(getMissionTitle(mission)), "(null)");
            // A null pointer here means the ordinary numbering in steps of ten.
            const std::vector<int>* own = mission == 1 ? &mm01 : mission == 4 ? &mm04 : nullptr;
            if (own != nullptr) {
                // Has to stop the test on a mismatch: the loop below indexes this list up to the
                // event count and would read past the end of a shorter one.
                ASSERT_EQ(own->size(), std::size_t(family.events[m]));
            }
            for (int k = 0; k < family.events[m]; ++k, ++index) {
                // Ordinary missions turn k = 0 into "010" and k = 23 into "240"; mission 1 turns k
                // = 1 into "015" from its own list.
                const std::string nnn =
                    indexThreeDigits(own != nullptr ? (*own)[std::size_t(k)] : (k + 1) * 10);
                const std::string script =
                    "event/" + group + "/EVENT_" + group + "_" + nnn + ".ebd";
                // Stops at the first wrong path, since a shift in the index would go on to fail at
                // the events after it too.
                ASSERT_EQ(indexText(getEventScriptPath(index)), script) << index;
                EXPECT_EQ(indexText(getEventMessagePath(index)),
                          "event/" + group + "/EVENT_MESSAGE_" + group + "_" + nnn + ".ebm")
                    << index;
                EXPECT_EQ(indexText(getEventIdName(index)), "EVENT_" + group + "_" + nnn) << index;
                EXPECT_EQ(getEventMission(index), mission) << index;
                const char* title = getEventTitle(index);
                // Must stop on null, because the next check reads the first character.
                ASSERT_NE(title, nullptr) << index;
                EXPECT_NE(title[0], '\0') << index;
                scripts.insert(script);
            }
        }
    }
    // Written as literals and not with the header's constants, so a changed constant does not move
    // the expectation along with it.
    EXPECT_EQ(index, 1315);
    EXPECT_EQ(mission, 68);
    EXPECT_EQ(scripts.size(), 1315u);
    EXPECT_EQ(codes.size(), 12u);
}

TEST(EventIndexTables, VoiceBasesKeepTheExamplesAndLeave813Unvoiced) {
    // The bases do not rise with the event index: event 4 has 8842 between 30 and 31, so a base
    // cannot be worked out from its neighbours. Base 0 is a real voice number; only -1 means
    // unvoiced.
    const struct {
        int index;
        std::int32_t base;
    } examples[] = {{0, -1}, {1, 0}, {2, 1}, {3, 30}, {4, 8842}, {5, 31}, {291, 3500}};
    for (const auto& c : examples) EXPECT_EQ(getEventVoiceBase(c.index), c.base) << c.index;

    // With 813 unvoiced events out of 1315, the other 502 must each hold a base from 0 to 8881.
    int unvoiced = 0;
    for (int i = 0; i < 1315; ++i) {
        const std::int32_t base = getEventVoiceBase(i);
        if (base == -1) {
            ++unvoiced;
        } else {
            EXPECT_TRUE(base >= 0 && base <= 8881) << i << " " << base;
        }
    }
    EXPECT_EQ(unvoiced, 813);
}

TEST(EventIndexTables, WorkFlagNames) {
    // Flag 15 is left out and checked by its form further down; the long runs of EMPTY names are
    // covered by the loop over all flags.
    const struct {
        int flag;
        const char* suffix;
    } named[] = {{0, "DUMMY_FLAG"},
                 {1, "CLEAR_FLAG"},
                 {2, "CLEAR_CHECK_A"},
                 {3, "CLEAR_CHECK_B"},
                 {4, "IS_TOWN_A"},
                 {5, "CHARA_MASTER"},
                 {6, "CHAPTER_NO"},
                 {7, "IS_MAIN_MISSION"},
                 {8, "IS_GAME_OVER"},
                 {9, "COUNT_PIANO"},
                 {10, "RETURN_GIFT"},
                 {11, "PARTY_CHECK"},
                 {12, "BOOKNAVI_FLAG"},
                 {13, "PARTY"},
                 {14, "BGM_SINGER"},
                 {16, "PRESENT_COUNT"},
                 {17, "RECIPE_LOCK_07_COUNT"},
                 {18, "EMPTY_18"},
                 {140, "EMPTY_140"},
                 {141, "PLAYGO_1"},
                 {142, "EMPTY_142"},
                 {149, "EMPTY_149"},
                 {150, "SOUND_QUEST_FLAG"}};
    for (const auto& c : named)
        EXPECT_EQ(indexText(getEventFlagName(c.flag)), std::string("EVENT_FLAG_") + c.suffix)
            << c.flag;

    // Flag 15 names a cast member's music.
    const std::string bgm = indexText(getEventFlagName(15));
    EXPECT_EQ(bgm.substr(0, 15), "EVENT_FLAG_BGM_");
    // The prefix is 15 characters long, so a greater length means that some name follows it.
    EXPECT_GT(bgm.size(), 15u);
    EXPECT_NE(bgm, "EVENT_FLAG_BGM_SINGER");

    std::set<std::string> names;
    for (int flag = 0; flag < 151; ++flag) {
        const std::string name = indexText(getEventFlagName(flag));
        // Flag 141 has a name of its own, which splits the numbered EMPTY names into two ranges.
        if ((flag >= 18 && flag <= 140) || (flag >= 142 && flag <= 149)) {
            EXPECT_EQ(name, "EVENT_FLAG_EMPTY_" + std::to_string(flag));
        }
        names.insert(name);
    }
    // Distinct names are not enough by themselves: a single null would enter the set as "(null)"
    // and still leave 151 entries, so its absence is checked as well.
    EXPECT_EQ(names.size(), 151u);
    EXPECT_EQ(names.count("(null)"), 0u);
}

}  // namespace
