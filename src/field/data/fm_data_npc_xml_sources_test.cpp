// The people sources: the short tag conversions, the four passes and their order, the joined
// placements, missing tables, the quit flag, and a full rebuild through the cache file.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "data/tables/tag_converters.h"
#include "field/data/fm_data_npc_xml.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/coded_file_writer.h"
#include "testing/gen/sample_tags.h"

namespace fm_data_npc_xml_sources_test {

using z64test::XmlRow;

// The tag's name without its prefix.
std::string shortName(vantor::TagList list, int n, const std::string& prefix) {
    // The prefix is cut off by its length alone and is not compared with the tag, so the caller
    // must pass the prefix of that very list. A prefix longer than the tag would make substr
    // throw.
    return z64test::sampleTag(list, n).substr(prefix.size());
}

// sizeof of a literal counts its closing zero, hence the minus one: the prefix has 21 characters,
// sizeof gives 22, and substr(21) leaves the short name.
std::string npcShort(int n) {
    return std::string(vantor::npcMessageTagName(n)).substr(sizeof("FIELDMAP_NPC_MESSAGE_") - 1);
}

TEST(NpcShortTags, PrefixedNamesConvertAndEmptyOrUnknownGiveMinusOne) {
    struct Case {
        const char* what;
        // A plain function pointer lets one table drive all the converters, which must share this
        // signature to be listed.
        std::int32_t (*convert)(const std::string&);
        std::string value;
        std::int32_t expected;
    };
    // These names are looked up by number and must convert back to the same number, so the cases
    // depend on no spelling from the lists.
    const std::string chara = shortName(vantor::TagList::Chara, 1, "CHARA_");
    const std::string motion = shortName(vantor::TagList::Motion, 2, "MOTION_");
    const std::string event = shortName(vantor::TagList::Event, 3, "EVENT_");
    const std::string quest =
        std::string(vantor::questGroupTagName(2)).substr(sizeof("QUEST_GROUP_") - 1);
    // Time words match in upper, lower and mixed case. A call menu name that already carries its
    // prefix is unknown, so callers must pass the short form.
    const Case cases[] = {
        {"time empty", &timeZoneShortTagToIndex, "", -1},
        {"time lower", &timeZoneShortTagToIndex, "noon", 1},
        {"time upper", &timeZoneShortTagToIndex, "NOON", 1},
        {"time evening", &timeZoneShortTagToIndex, "evening", 2},
        {"time unknown", &timeZoneShortTagToIndex, "dusk", -1},
        {"message", &npcShortTagToIndex, npcShort(7), 7},
        {"message empty", &npcShortTagToIndex, "", -1},
        {"message unknown", &npcShortTagToIndex, "NOT_THERE", -1},
        {"message not upper-cased", &npcShortTagToIndex, "t01_007", -1},
        {"chara", &charaShortTagToIndex, chara, 1},
        {"motion", &motionShortTagToIndex, motion, 2},
        {"event", &eventShortTagToIndex, event, 3},
        {"quest group", &questGroupShortTagToIndex, quest, 2},
        {"call menu", &callMenuShortTagToIndex, "SHOP_BOOK", 4},
        {"call menu full name", &callMenuShortTagToIndex, "FM_CALLMENU_SHOP_BOOK", -1},
        {"name empty", &nameShortTagToIndex, "", -1},
        {"time night", &timeZoneShortTagToIndex, "Night", 3},
        {"call menu last", &callMenuShortTagToIndex, "DOLLMAKE", 8},
        {"message last", &npcShortTagToIndex, npcShort(632), 632},
    };
    // 633 is the first number past the last message and answers with the NONE name. Together with
    // the case for 632 this pins the end of the list.
    EXPECT_STREQ(vantor::npcMessageTagName(633), "FIELDMAP_NPC_MESSAGE_NONE");
    for (const Case& c : cases) EXPECT_EQ(c.convert(c.value), c.expected) << c.what;
}

class NpcSourcesTest : public z64test::RootFolderTest {
protected:
    // A fatal failure here makes gtest skip the test body, so the tests use store without checking
    // it again.
    void SetUp() override {
        z64test::RootFolderTest::SetUp();
        store = FMDataNpcXml::instance();
        ASSERT_NE(store, nullptr);
        // The check is set on the class and not on one store, so it would outlast this test.
        // TearDown sets it back to null for that reason.
        FMDataNpcXml::setQuitCheck(&neverQuit);
        chara = shortName(vantor::TagList::Chara, 1, "CHARA_");
    }
    void TearDown() override {
        FMDataNpcXml::setQuitCheck(nullptr);
        FMDataNpcXml::destroy();
        z64test::RootFolderTest::TearDown();
    }
    static bool neverQuit() { return false; }

    // For map T01_TOWN_01 and kind marker the path ends in T01_TOWN_01/T01_TOWN_01_marker.xml. On
    // disk the coded file has a further .e, which a test that removes one must add.
    void table(const std::string& map, const std::string& kind, const std::vector<XmlRow>& rows) {
        z64test::writeCodedFile(folder,
                                "Saves/FieldMap/npc/" + map + "/" + map + "_" + kind + ".xml",
                                z64test::xmlTableText(rows, "Data", "Row"));
    }
    // Every map's four tables: map 0 with rows, the others empty.
    void writeSources() {
        // The loop runs over the store's own map and weekday names, so the files are those the
        // passes ask for, and a new map gets its tables without a change here.
        for (const auto& [index, map] : store->mapNames) {
            const bool first = index == 0;
            // Both rows have the key M1. The second leaves out pos_z and rotate_y, so a reader
            // that merged the rows instead of replacing the first would keep the 90 degrees and
            // fail the rotationY check below.
            table(map, "marker",
                  first ? std::vector<XmlRow>{{{"marker_data", "M1"},
                                               {"pos_x", "1.5"},
                                               {"pos_z", "-2"},
                                               {"rotate_y", "90"}},
                                              {{"marker_data", "M1"}, {"pos_x", "3"}}}
                        : std::vector<XmlRow>{});
            // The two flags are spelled true and TRUE, and both must read as 1. The row has no
            // column for the look flag, which must then be 0.
            table(map, "people",
                  first ? std::vector<XmlRow>{{{"people_data", "P1"},
                                               {"chara_tag", chara},
                                               {"mot_idx", "4"},
                                               {"gravity", "true"},
                                               {"talk", "TRUE"},
                                               {"script", "ai_wait"}}}
                        : std::vector<XmlRow>{});
            // Three rows give two entries: the first has key 3, while the empty and the unknown
            // tag both turn into -1.
            table(map, "message",
                  first ? std::vector<XmlRow>{{{"message_data", npcShort(3)},
                                               {"message1", "hello"},
                                               {"next_message_tag", npcShort(4)},
                                               {"quest_tag", ""}},
                                              {{"message_data", ""}, {"voice_no1", "1"}},
                                              {{"message_data", "NOT_THERE"}, {"voice_no1", "2"}}}
                        : std::vector<XmlRow>{});
            // The weekday's word takes the place of the kind in the file name, so placements have
            // one table per weekday, while markers, people and messages have one per map.
            for (const auto& [weekday, word] : store->weekdayNames) {
                // The first row refers to entries of the other three tables. The second names a
                // marker and a person that none of them holds, and has neither a time nor a
                // message.
                table(map, word,
                      first && weekday == 1 ? std::vector<XmlRow>{{{"marker_data", "M1"},
                                                                   {"day_time", "evening"},
                                                                   {"people_data", "P1"},
                                                                   {"call_menu", "QUEST_BAR"},
                                                                   {"ex_weather", "6"},
                                                                   {"message_data", npcShort(3)}},
                                                                  {{"marker_data", "M_NEW"},
                                                                   {"day_time", ""},
                                                                   {"people_data", "P_NEW"}}}
                                            : std::vector<XmlRow>{});
            }
        }
    }
    std::filesystem::path cacheFile() const { return folder / FMDataNpcXml::kCacheFile; }

    FMDataNpcXml* store = nullptr;
    std::string chara;
};

TEST_F(NpcSourcesTest, AFullRebuildJoinsPlacementsWritesTheCacheAndReadsItBack) {
    writeSources();
    ASSERT_TRUE(store->rebuild());
    ASSERT_TRUE(std::filesystem::exists(cacheFile()));
    EXPECT_TRUE(store->isRead());
    EXPECT_EQ(store->maps.size(), store->mapNames.size());
    // The outer key is the map and the inner one the weekday. at() throws on a missing entry,
    // where operator[] would add an empty one and hide the fault.
    const FIELDMAP_NPC_XML_DATA& data = store->maps.at(0).at(1);
    // The later marker row wins; the placement's missing marker and people are made empty.
    ASSERT_EQ(data.mapMarkerData.size(), 2u);
    EXPECT_EQ(data.mapMarkerData.at("M1").posX, 3.0f);
    EXPECT_EQ(data.mapMarkerData.count("M_NEW"), 1u);
    EXPECT_EQ(data.mapPeopleData.count("P_NEW"), 1u);
    // Empty and unknown message tags share -1, the last row winning.
    ASSERT_EQ(data.mapMessageData.size(), 2u);
    EXPECT_EQ(data.mapMessageData.at(-1).firstVoiceNo, 2);
    // No row has message 4 as its key: the next tag is converted by name alone and need not be in
    // the map.
    EXPECT_EQ(data.mapMessageData.at(3).NextMesTag, 4);
    EXPECT_EQ(data.mapMessageData.at(3).questGroupTag, -1);

    ASSERT_EQ(data.vecNpcData.size(), 2u);
    // This record is joined from four tables: position from M1, character, motion, flags and
    // script from P1, text from message 3, and time zone, call menu and weather from the weekday's
    // row.
    const FieldNpcData& p = data.vecNpcData[0];
    EXPECT_EQ(p.timeZone, 2);
    EXPECT_EQ(p.charaTag, 1);
    EXPECT_EQ(p.charaMotionIndex, 4);
    EXPECT_EQ(p.noGravityFlag, 1);
    EXPECT_EQ(p.noLookFlag, 0);
    EXPECT_EQ(p.isTalk, 1);
    EXPECT_EQ(p.scriptName, "ai_wait");
    EXPECT_EQ(p.posX, 3.0f);
    EXPECT_EQ(p.rotationY, 0.0f);
    EXPECT_EQ(p.eCallTag, 7);
    EXPECT_EQ(p.exceptWeather, 6);
    // The placement row has no event column, and a missing event reads as -1, not 0.
    EXPECT_EQ(p.startEv, -1);
    EXPECT_EQ(p.message.mesTag, 3);
    EXPECT_EQ(p.message.firstMessage, "hello");
    // The second placement has only the emptied marker and person, so its tags stay at -1.
    const FieldNpcData& q = data.vecNpcData[1];
    EXPECT_EQ(q.timeZone, -1);
    EXPECT_EQ(q.charaTag, -1);
    EXPECT_EQ(q.message.mesTag, -1);  // the message of key -1
    EXPECT_EQ(q.message.firstVoiceNo, 2);
    // Every weekday holds its own copy of the map's markers.
    EXPECT_EQ(store->maps.at(0).at(4).mapMarkerData.size(), 1u);
    // Weekday 4 has an empty table. M_NEW was added only for weekday 1, so it is not among this
    // day's markers.
    EXPECT_TRUE(store->maps.at(0).at(4).vecNpcData.empty());
}

TEST_F(NpcSourcesTest, ReadersEmptyTheirTargetFirst) {
    writeSources();
    // The reference is held across the four reads below, so the readers must refill this same
    // record for the checks to see their work.
    FIELDMAP_NPC_XML_DATA& data = store->dataOf(0, 0);
    // operator[] adds an empty entry under a key that no table holds, as message 9 does further
    // down. Any that is left shows a reader that added to old data.
    data.mapMarkerData["STALE"];
    data.mapPeopleData["STALE"];
    data.mapMessageData[9];
    data.vecNpcData.resize(3);
    ASSERT_TRUE(store->readMarkerXml(0, 0, "T01_TOWN_01", "sprout"));
    ASSERT_TRUE(store->readPeopleXml(0, 0, "T01_TOWN_01", "sprout"));
    ASSERT_TRUE(store->readMessageXml(0, 0, "T01_TOWN_01", "sprout"));
    // Placements come last because they join the markers, people and messages read before them.
    // Weekday 0 has an empty table, so the three records from resize must go.
    ASSERT_TRUE(store->readPlacementXml(0, 0, "T01_TOWN_01", "sprout"));
    EXPECT_EQ(data.mapMarkerData.count("STALE"), 0u);
    EXPECT_EQ(data.mapPeopleData.count("STALE"), 0u);
    EXPECT_EQ(data.mapMessageData.count(9), 0u);
    EXPECT_TRUE(data.vecNpcData.empty());
    EXPECT_FALSE(store->readMarkerXml(1, 0, "T01_TOWN_02", "sprout"));
}

// The quit check is a plain function without an argument, so its count has to be a global.
int g_tablesBeforeQuit = 0;
// The value is compared before it is lowered: a count of 2 answers false, false, then true.
bool quitAfterCount() { return g_tablesBeforeQuit-- <= 0; }

TEST_F(NpcSourcesTest, AMissingTableOrTheQuitFlagStopsThePassesAndWritesNothing) {
    writeSources();
    std::filesystem::remove(
        folder / "Saves/FieldMap/npc/L08_SEALEDTEMPLE_04/L08_SEALEDTEMPLE_04_marker.xml.e");
    EXPECT_FALSE(store->rebuild());
    EXPECT_FALSE(std::filesystem::exists(cacheFile()));
    EXPECT_TRUE(store->maps.at(0).at(1).mapPeopleData.empty());  // the first pass stopped
    // Map 0 was read before the missing file was reached, and what was read stays in the store.
    // The count is 1 because M_NEW would only come with the placement pass.
    EXPECT_EQ(store->maps.at(0).at(1).mapMarkerData.size(), 1u);

    // This puts the removed table back, so only the quit flag can stop the second rebuild.
    writeSources();
    // Three passes of 16 maps x 5 weekdays, then the quit flag: markers, people and messages
    // are in, no placement is.
    g_tablesBeforeQuit = 3 * 16 * 5;
    // The count is 240. It lands between the third and fourth pass only if rebuild asks once for
    // each map and weekday in a pass.
    FMDataNpcXml::setQuitCheck(&quitAfterCount);
    EXPECT_FALSE(store->rebuild());
    EXPECT_FALSE(std::filesystem::exists(cacheFile()));
    const FIELDMAP_NPC_XML_DATA& data = store->maps.at(0).at(1);
    EXPECT_EQ(data.mapMessageData.size(), 2u);
    // Only P1 is there: P_NEW would be added by the placements, which were not reached.
    EXPECT_EQ(data.mapPeopleData.size(), 1u);
    EXPECT_TRUE(data.vecNpcData.empty());
}

}  // namespace fm_data_npc_xml_sources_test
