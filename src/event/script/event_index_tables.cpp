// The event index tables, built once from the mission table and the content module.
#include "event/script/event_index_tables.h"

#include <array>
#include <cstdio>

#include "event/script/event_index_content.h"

namespace {

// One family of missions: its two letters, how many missions and the events of each.
struct IndexMissionFamily {
    const char* letters;
    bool companion;  // the group code carries the mission's cast code
    int missions;
    std::array<int, 18> events;  // per mission; a single entry holds for all
};

// The order is the numbering: missions and events are counted straight through these rows, so
// changing a count shifts the index of everything after it. The families before "QC" add up to 291
// events, a number that the fixed voice bases and the content module also rely on.
constexpr IndexMissionFamily kIndexFamilies[] = {
    {"AA", false, 1, {1}},
    {"MM", false, 9, {20, 21, 12, 24, 8, 9, 14, 14, 14}},
    {"MS", false, 12, {22, 9, 9, 5, 25, 12, 12, 12, 12, 12, 12, 12}},
    {"QC", true, 12, {33, 33, 22, 24, 23, 22, 23, 19, 20, 21, 16, 24}},
    {"XF", false, 6, {24}},
    {"XG", false, 18, {24}},
    {"XH", false, 3, {24}},
    {"YY", false, 6, {12}},
    {"ZZ", false, 1, {24}},
};

// The two missions whose events are not numbered 010, 020, ... in steps of ten.
constexpr int kMissionMM01 = 1;
// Mission numbers run across families from 0. "AA" takes 0, so MM01 is 1 and MM04 is 4.
constexpr int kMissionMM04 = 4;
// Needs one entry per event of its mission: 20 here and 24 in the next table, matching the first
// and fourth counts of "MM".
constexpr int kNumbersMM01[] = {10, 15, 20,  25,  30,  40,  50,  55,  60,  70,
                                80, 90, 100, 110, 120, 130, 140, 150, 160, 170};
constexpr int kNumbersMM04[] = {10,  20,  30,  40,  100, 110, 120, 130, 140, 150, 160, 170,
                                180, 190, 200, 210, 220, 230, 240, 250, 300, 310, 320, 330};

// The voice number bases that are fixed whatever the content.
struct IndexVoiceBase {
    int eventIndex;
    std::int32_t base;
};
// These win over the content module. Event 4, for example, gets 8842 here where the module would
// give 3, while event 291 has the same 3500 in both.
constexpr IndexVoiceBase kFixedVoiceBases[] = {{0, -1},   {1, 0},  {2, 1},     {3, 30},
                                               {4, 8842}, {5, 31}, {291, 3500}};

using IndexText = std::array<char, 64>;

// The texts are stored inside the row, so the getters can hand out pointers into it without
// allocating.
struct IndexEventRow {
    IndexText scriptPath;
    IndexText messagePath;
    IndexText idName;
    IndexText title;
    std::int32_t voiceBase;
    std::int32_t mission;
};

struct IndexMissionRow {
    IndexText name;
    IndexText title;
};

struct IndexTables {
    std::array<IndexEventRow, kEventIndexTableCount> events;
    std::array<IndexMissionRow, kEventMissionCount> missions;
    std::array<IndexText, kEventWorkFlagCount> flags;
};

// k counts from 0 within the mission and must be below its event count, as the two tables are read
// without a check. Elsewhere k = 0 gives 010 and k = 11 gives 120.
int indexEventNumber(int mission, int k) {
    if (mission == kMissionMM01) return kNumbersMM01[k];
    if (mission == kMissionMM04) return kNumbersMM04[k];
    return (k + 1) * 10;
}

void buildIndexMissions(IndexTables& t) {
    // Three counters run on across families: index over events, mission over missions, and
    // companion over companion missions alone. The loop variable m restarts with each family and
    // gives the two digits of the group code.
    int index = 0;
    int mission = 0;
    int companion = 0;
    for (const IndexMissionFamily& family : kIndexFamilies) {
        for (int m = 0; m < family.missions; ++m, ++mission) {
            // Holds a code such as "MM04" or, with the cast code, "QC01_ALB"; both the mission
            // name and the event paths are made from it.
            char group[16];
            if (family.companion)
                std::snprintf(group, sizeof group, "%s%02d_%s", family.letters, m + 1,
                              eventIndexCompanionCode(companion++));
            else
                std::snprintf(group, sizeof group, "%s%02d", family.letters, m + 1);
            IndexMissionRow& row = t.missions[static_cast<std::size_t>(mission)];
            std::snprintf(row.name.data(), row.name.size(), "MISSION_%s", group);
            // Must come before the event loop, which builds its titles from this one: "Main story
            // 1" becomes "Main story 1, scene 010".
            eventIndexMissionTitle(family.letters, m + 1, row.title.data(),
                                   static_cast<int>(row.title.size()));

            const std::size_t at = static_cast<std::size_t>(m);
            // Entries left out of a row are zero and fall back to the first: "XF" lists just 24,
            // so its second to sixth missions get 24 as well. A zero thus cannot stand for a
            // mission without events.
            const int count = family.events[at] != 0 ? family.events[at] : family.events[0];
            // The second condition keeps the rows inside the table if the family counts add up to
            // more than it holds.
            for (int k = 0; k < count && index < kEventIndexTableCount; ++k, ++index) {
                IndexEventRow& e = t.events[static_cast<std::size_t>(index)];
                const int number = indexEventNumber(mission, k);
                // Event 2, for example, is the second of MM01 and has number 15, which gives
                // "event/MM01/EVENT_MM01_015.ebd".
                std::snprintf(e.scriptPath.data(), e.scriptPath.size(),
                              "event/%s/EVENT_%s_%03d.ebd", group, group, number);
                std::snprintf(e.messagePath.data(), e.messagePath.size(),
                              "event/%s/EVENT_MESSAGE_%s_%03d.ebm", group, group, number);
                std::snprintf(e.idName.data(), e.idName.size(), "EVENT_%s_%03d", group, number);
                eventIndexEventTitle(row.title.data(), number, e.title.data(),
                                     static_cast<int>(e.title.size()));
                e.voiceBase = eventIndexVoiceBase(index);
                e.mission = mission;
            }
        }
    }
    // Runs after the loop, which has by then written the content module's base into these rows;
    // done earlier, the fixed values would be overwritten.
    for (const IndexVoiceBase& v : kFixedVoiceBases)
        t.events[static_cast<std::size_t>(v.eventIndex)].voiceBase = v.base;
}

void buildIndexFlags(IndexTables& t) {
    // Numbered names go in first for the whole range, so a flag that is not named below still has
    // a distinct text, such as EVENT_FLAG_EMPTY_18.
    for (int flag = 0; flag < kEventWorkFlagCount; ++flag)
        std::snprintf(t.flags[static_cast<std::size_t>(flag)].data(), sizeof(IndexText),
                      "EVENT_FLAG_EMPTY_%d", flag);
    const struct {
        int flag;
        const char* name;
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
                 {141, "PLAYGO_1"},
                 {150, "SOUND_QUEST_FLAG"}};
    for (const auto& n : named)
        std::snprintf(t.flags[static_cast<std::size_t>(n.flag)].data(), sizeof(IndexText),
                      "EVENT_FLAG_%s", n.name);
    // Flag 15 is missing from the list above because its name depends on the content module; with
    // "ALBA" it becomes EVENT_FLAG_BGM_ALBA.
    std::snprintf(t.flags[15].data(), sizeof(IndexText), "EVENT_FLAG_BGM_%s",
                  eventIndexMusicFlagMember());
}

// Built in place (the indexTables are too large for a stack); the guard's first caller builds them.
const IndexTables& indexTables() {
    static IndexTables built;
    // Initialization of a local static runs once, and other threads arriving meanwhile wait for
    // it, so no caller gets half-built tables. The lambda needs no capture because built is static
    // too.
    static const bool ready = [] {
        buildIndexMissions(built);
        buildIndexFlags(built);
        return true;
    }();
    (void)ready;
    return built;
}

const IndexEventRow* indexEventRow(int eventIndex) {
    // The getters for events rely on this null for indices out of range, including negative ones.
    // The tables are not built for such a call.
    if (eventIndex < 0 || eventIndex >= kEventIndexTableCount) return nullptr;
    return &indexTables().events[static_cast<std::size_t>(eventIndex)];
}

const IndexMissionRow* indexMissionRow(int mission) {
    if (mission < 0 || mission >= kEventMissionCount) return nullptr;
    return &indexTables().missions[static_cast<std::size_t>(mission)];
}

}  // namespace

// The pointer leads into the static tables, so it stays valid while the program runs and must not
// be freed.
const char* getEventScriptPath(int eventIndex) {
    const IndexEventRow* row = indexEventRow(eventIndex);
    return row != nullptr ? row->scriptPath.data() : nullptr;
}

const char* getEventMessagePath(int eventIndex) {
    const IndexEventRow* row = indexEventRow(eventIndex);
    return row != nullptr ? row->messagePath.data() : nullptr;
}

const char* getEventIdName(int eventIndex) {
    const IndexEventRow* row = indexEventRow(eventIndex);
    return row != nullptr ? row->idName.data() : nullptr;
}

const char* getEventTitle(int eventIndex) {
    const IndexEventRow* row = indexEventRow(eventIndex);
    return row != nullptr ? row->title.data() : nullptr;
}

// -1 has two meanings: an index out of range, or an event without voice. getEventMission tells
// them apart, as it gives -1 just for the former.
std::int32_t getEventVoiceBase(int eventIndex) {
    const IndexEventRow* row = indexEventRow(eventIndex);
    return row != nullptr ? row->voiceBase : -1;
}

std::int32_t getEventMission(int eventIndex) {
    const IndexEventRow* row = indexEventRow(eventIndex);
    return row != nullptr ? row->mission : -1;
}

const char* getMissionName(int mission) {
    const IndexMissionRow* row = indexMissionRow(mission);
    return row != nullptr ? row->name.data() : nullptr;
}

const char* getMissionTitle(int mission) {
    const IndexMissionRow* row = indexMissionRow(mission);
    return row != nullptr ? row->title.data() : nullptr;
}

const char* getEventFlagName(int flag) {
    // Flags have no row type, so the range check is made here before the lookup.
    if (flag < 0 || flag >= kEventWorkFlagCount) return nullptr;
    return indexTables().flags[static_cast<std::size_t>(flag)].data();
}
