// The weather table: rows keyed by their map with every column, missing chances unset, event
// names turned into indices, later rows replacing earlier ones, rows of no map dropped, and a
// file that cannot be read leaving the table empty.
#include "field/env/weather_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/tables/tag_converters.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/coded_file_writer.h"

namespace weather_table_test {
namespace {

// The largest float, which marks a chance missing from the file. It is stored without arithmetic,
// so the test can compare it exactly.
constexpr float kUnset = 3.4028235e38f;

class WeatherTableTest : public z64test::RootFolderTest {
protected:
    // The table is global and would otherwise carry its rows and loaded flag into the next test.
    void TearDown() override {
        WeatherTable::destroy();
        z64test::RootFolderTest::TearDown();
    }
    void writeRows(const std::vector<z64test::XmlRow>& rows) {
        // Takes the path from the table itself, so the file lands where load() looks for it.
        z64test::writeCodedFile(folder, WeatherTable::kFiles[0],
                                z64test::xmlTableText(rows, "sky_weather", "Data"));
    }
};

// Six rows leave three records: D01_01, T01_TOWN_01 and the second D01_02. The unknown tag and the
// row without a tag are dropped.
TEST_F(WeatherTableTest, RowsAreKeyedByTheirMapWithEveryColumn) {
    writeRows({
        {{"tag", "D01_01"},
         {"ratio_cloudy", "0.2"},
         {"ratio_rain", "0.3"},
         {"ratio_thunder", "0.1"},
         {"ratio_clear", "0.4"},
         {"begin_event", "MM01_010"},
         {"end_event", ""},
         {"ratio_cloudy2", "0.5"},
         {"ratio_rain2", "0.25"},
         {"ratio_thunder2", "x"},
         {"ratio_clear2", "0"}},
        {{"tag", "T01_TOWN_01"}, {"ratio_rain", "0.5"}, {"end_event", "NOT_AN_EVENT"}},
        {{"tag", "NOT_A_MAP"}, {"ratio_cloudy", "1"}},
        {{"ratio_cloudy", "1"}},
        // A later row of map 21 replaces its first.
        {{"tag", "D01_02"}, {"ratio_cloudy", "0.9"}},
        {{"tag", "D01_02"}, {"ratio_cloudy", "0.1"}},
    });
    // Fetched before the load on purpose: loadWeatherTable() must fill this same object, so the
    // pointer sees the new rows.
    WeatherTable* table = WeatherTable::instance();
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(loadWeatherTable());
    EXPECT_TRUE(table->isLoaded());
    EXPECT_EQ(table->records().size(), 3u);

    // The map tags of the enumeration: map 20's is "FIELDMAP_D01_01".
    const std::int32_t plain = vantor::fieldMapTagToIndex("FIELDMAP_D01_01");
    // Fatal, because the checks further down use bare map numbers such as 21 that rest on the same
    // numbering.
    ASSERT_EQ(plain, 20);
    const WeatherRecord* r = table->find(plain);
    ASSERT_NE(r, nullptr);
    EXPECT_FLOAT_EQ(r->cloud, 0.2f);
    EXPECT_FLOAT_EQ(r->rain, 0.3f);
    EXPECT_FLOAT_EQ(r->thunder, 0.1f);
    EXPECT_FLOAT_EQ(r->clear, 0.4f);
    EXPECT_EQ(r->beginEvent, vantor::eventTagToIndex("EVENT_MM01_010"));
    // Without this the line above would also pass if both lookups had failed with -1.
    EXPECT_NE(r->beginEvent, -1);
    EXPECT_EQ(r->endEvent, -1) << "an empty name";
    EXPECT_FLOAT_EQ(r->cloud2, 0.5f);
    EXPECT_FLOAT_EQ(r->rain2, 0.25f);
    EXPECT_EQ(r->thunder2, 0.0f) << "a present non-number";
    EXPECT_EQ(r->clear2, 0.0f);

    // Map 0 is T01_TOWN_01, the row that leaves most columns out.
    const WeatherRecord* town = table->find(0);
    ASSERT_NE(town, nullptr);
    EXPECT_EQ(town->cloud, kUnset) << "a missing chance";
    EXPECT_FLOAT_EQ(town->rain, 0.5f);
    EXPECT_EQ(town->endEvent, -1) << "an unknown name";

    ASSERT_NE(table->find(21), nullptr);
    EXPECT_FLOAT_EQ(table->find(21)->cloud, 0.1f);
    // Three ways to get null: 22 is a valid map without a row, 336 is the first number past the
    // end, and -1 lies below the range.
    EXPECT_EQ(table->find(22), nullptr);
    EXPECT_EQ(table->find(336), nullptr);
    EXPECT_EQ(table->find(-1), nullptr);
}

TEST_F(WeatherTableTest, AFileThatCannotBeReadLeavesTheTableEmpty) {
    writeRows({{{"tag", "D01_01"}, {"ratio_cloudy", "1"}}});
    WeatherTable* table = WeatherTable::instance();
    ASSERT_TRUE(table->load());
    ASSERT_NE(table->find(20), nullptr);

    // The first text breaks off inside a tag. The second is well formed as far as it goes but has
    // no root element, which load() must treat as a failure and not as a table of no rows.
    for (const char* text : {"<sky_weather><Data", "<?xml version=\"1.0\"?>\n"}) {
        // The previous pass left a broken file behind. Writing and loading a good one again makes
        // each failure start from a filled table, so the empty result shows that the old rows were
        // removed.
        writeRows({{{"tag", "D01_01"}, {"ratio_cloudy", "1"}}});
        ASSERT_TRUE(table->load());
        z64test::writeCodedFile(folder, WeatherTable::kFiles[0], std::string(text));
        EXPECT_FALSE(table->load()) << text;
        // The flag was true after the load just above, so it has to be taken back and not merely
        // left unset.
        EXPECT_FALSE(table->isLoaded());
        EXPECT_EQ(table->find(20), nullptr);
        EXPECT_TRUE(table->records().empty());
    }
}

}  // namespace
}  // namespace weather_table_test
