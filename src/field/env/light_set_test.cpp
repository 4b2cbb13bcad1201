// Light sets and sky presets: the preset names and index functions, the blend of one value, the
// sky files read column by column with unset and non-number values, a map's file overlaying only
// what it sets, and the files that cannot be read.
#include "field/env/light_set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "field/data/fm_data_infomation.h"
#include "system/files/data/coded_file_test_support.h"
#include "system/files/file_faults.h"
#include "testing/coded_file_writer.h"

namespace light_set_test {
namespace {

using z64test::XmlRow;

constexpr float kUnset = LightSet::kUnset;
constexpr std::int32_t kPlainMap = 20;
constexpr const char* kPlainFile = "Saves/FieldMap/sky/S01_PLAIN_01.xml";

TEST(SkyPresetIndex, NamesAndIndexFunctionsKeepMinusOneAsNone) {
    EXPECT_STREQ(skyPresetName(0), "FM_SKY_MORNING_CLEAR");
    EXPECT_STREQ(skyPresetName(6), "FM_SKY_DAY_CLEAR");
    EXPECT_STREQ(skyPresetName(16), "FM_SKY_EVENING_THUNDER_STORM");
    EXPECT_STREQ(skyPresetName(23), "FM_SKY_NIGHT_AFTER_RAIN");
    EXPECT_STREQ(skyPresetName(24), "FM_SKY_NONE");
    EXPECT_STREQ(skyPresetName(-1), "FM_SKY_NONE");

    struct Case {
        std::int32_t a, b, make, withWeather;
    };
    // (period, weather) for makeSkyIndex; (preset, weather) for skyIndexWithWeather.
    const Case cases[] = {{0, 0, 0, 0},    {3, 5, 23, 5},   {1, 2, 8, 2},
                          {-1, 2, -1, -1}, {2, -1, -1, -1}, {13, 4, 82, 16}};
    for (const Case& c : cases) {
        EXPECT_EQ(makeSkyIndex(c.a, c.b), c.make) << c.a << " " << c.b;
        EXPECT_EQ(skyIndexWithWeather(c.a, c.b), c.withWeather) << c.a << " " << c.b;
    }
    EXPECT_EQ(skyIndexToTimeZone(17), 2);
    EXPECT_EQ(skyIndexToTimeZone(-1), -1);
}

TEST(LightSetBlend, AnUnsetSideGivesTheOtherAndTheFractionIsLimited) {
    struct Case {
        float start, target, f, expected;
    };
    const Case cases[] = {
        {kUnset, 2.0f, 0.0f, 2.0f},      // an unset start jumps to the target at once
        {kUnset, kUnset, 0.5f, kUnset},  // both unset stay unset
        {1.0f, kUnset, 1.0f, 1.0f},      // an unset target keeps the start
        {1.0f, 3.0f, 0.25f, 1.5f},      {1.0f, 3.0f, -2.0f, 1.0f}, {1.0f, 3.0f, 4.0f, 3.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(blendLightValue(c.start, c.target, c.f), c.expected)
            << c.start << " " << c.target << " " << c.f;

    LightSet start;
    LightSet target;
    start[LightSet::kFogEnd] = kUnset;
    target[LightSet::kFogEnd] = 40.0f;
    start[LightSet::kAmbientR] = 0.2f;
    target[LightSet::kAmbientR] = kUnset;
    target[LightSet::kParallelR] = 1.0f;
    const LightSet half = LightSet::blend(start, target, 0.5f);
    EXPECT_FLOAT_EQ(half[LightSet::kFogEnd], 40.0f);
    EXPECT_FLOAT_EQ(half[LightSet::kAmbientR], 0.2f);
    EXPECT_FLOAT_EQ(half[LightSet::kParallelR], 0.5f);
    EXPECT_FALSE(half.isZero());
    LightSet zero;
    EXPECT_TRUE(zero.isZero());
    zero.overlay(half);
    EXPECT_FLOAT_EQ(zero[LightSet::kFogEnd], 40.0f);
    LightSet unset;
    unset.values.fill(kUnset);
    zero.overlay(unset);
    EXPECT_FLOAT_EQ(zero[LightSet::kFogEnd], 40.0f) << "unset values overlay nothing";
}

class SkyPresetFileTest : public z64test::RootFolderTest {
protected:
    void SetUp() override {
        z64test::RootFolderTest::SetUp();
        info.load();
        vantor::resetFileReports();
    }

    void writeSky(const char* name, const std::vector<XmlRow>& rows) {
        z64test::writeCodedFile(folder, name, z64test::xmlTableText(rows, "sky", "preset"));
    }
    // 24 presets: every value of preset n is n + value / 100.
    static std::vector<XmlRow> defaultRows() {
        std::vector<XmlRow> rows;
        for (int n = 0; n < SkyPresetTable::kPresets; ++n) {
            XmlRow row;
            for (int v = 0; v < LightSet::kCount; ++v)
                row.emplace_back(LightSet::kColumns[v], std::to_string(n + v / 100.0));
            rows.push_back(row);
        }
        return rows;
    }
    static float defaultValue(int n, int v) { return static_cast<float>(n + v / 100.0); }

    FMDataInfomation info;
};

TEST_F(SkyPresetFileTest, EveryColumnReadsIntoItsValueAbsentOnesUnsetNonNumbersZero) {
    XmlRow full;
    for (int v = 0; v < LightSet::kCount; ++v)
        full.emplace_back(LightSet::kColumns[v], std::to_string(v + 1));
    writeSky(SkyPresetTable::kDefaultFile,
             {full, {{"fog_end", "abc"}, {"sphere_night", "0.5"}, {"unknown", "7"}}});
    std::vector<LightSet> rows;
    ASSERT_TRUE(readLightSetTable(SkyPresetTable::kDefaultFile, rows));
    ASSERT_EQ(rows.size(), 2u);
    for (int v = 0; v < LightSet::kCount; ++v)
        EXPECT_FLOAT_EQ(rows[0].values[static_cast<std::size_t>(v)], static_cast<float>(v + 1))
            << LightSet::kColumns[v];
    for (int v = 0; v < LightSet::kCount; ++v) {
        const float value = rows[1].values[static_cast<std::size_t>(v)];
        if (v == LightSet::kFogEnd) {
            EXPECT_EQ(value, 0.0f) << "a present non-number";
        } else if (v == LightSet::kSphereNight) {
            EXPECT_FLOAT_EQ(value, 0.5f);
        } else {
            EXPECT_EQ(value, kUnset) << LightSet::kColumns[v];
        }
    }
}

TEST_F(SkyPresetFileTest, AMapFileChangesOnlyTheValuesItSets) {
    writeSky(SkyPresetTable::kDefaultFile, defaultRows());
    // Rows 0..2 set nothing; row 3 only its fog end.
    writeSky(kPlainFile, {{}, {}, {}, {{"fog_end", "55.5"}}});
    EXPECT_EQ(SkyPresetTable::mapFile(kPlainMap), kPlainFile);

    SkyPresetTable table;
    ASSERT_TRUE(table.load(kPlainMap));
    ASSERT_EQ(table.rows().size(), 24u);
    for (int n = 0; n < SkyPresetTable::kPresets; ++n) {
        const LightSet* preset = table.get(n);
        ASSERT_NE(preset, nullptr) << n;
        for (int v = 0; v < LightSet::kCount; ++v) {
            const float expected = n == 3 && v == LightSet::kFogEnd ? 55.5f : defaultValue(n, v);
            EXPECT_FLOAT_EQ(preset->values[static_cast<std::size_t>(v)], expected)
                << "preset " << n << " " << LightSet::kColumns[v];
        }
    }
    EXPECT_EQ(table.get(24), nullptr);
    EXPECT_EQ(table.get(-1), nullptr);

    // Another map without a file of its own keeps the defaults, and is not reported.
    vantor::clearLastFileFault();
    ASSERT_TRUE(table.load(21));
    EXPECT_FLOAT_EQ(table.get(3)->values[LightSet::kFogEnd], defaultValue(3, LightSet::kFogEnd));
    EXPECT_STREQ(vantor::lastFileFault().path, "");
}

TEST_F(SkyPresetFileTest, WhatCannotBeReadLeavesTheTableEmptyOrTheDefaults) {
    SkyPresetTable table;
    // No default file: false and empty, whatever the map has.
    writeSky(kPlainFile, {{{"fog_end", "1"}}});
    EXPECT_FALSE(table.load(kPlainMap));
    EXPECT_TRUE(table.rows().empty());
    EXPECT_EQ(table.get(0), nullptr);

    // A damaged default file: the same, and it is named.
    z64test::writeCodedFile(folder, SkyPresetTable::kDefaultFile, std::string("<sky><preset a="));
    vantor::clearLastFileFault();
    EXPECT_FALSE(table.load(kPlainMap));
    EXPECT_TRUE(table.rows().empty());
    EXPECT_NE(std::string(vantor::lastFileFault().path).find("sky_default.xml.e"),
              std::string::npos);

    // A damaged map file, a map outside the table and a map file longer than 24 rows: the
    // defaults, 24 rows.
    writeSky(SkyPresetTable::kDefaultFile, defaultRows());
    z64test::writeCodedFile(folder, kPlainFile, std::string("not xml <<"));
    EXPECT_TRUE(table.load(kPlainMap));
    ASSERT_EQ(table.rows().size(), 24u);
    EXPECT_FLOAT_EQ(table.get(0)->values[LightSet::kFogEnd], defaultValue(0, LightSet::kFogEnd));
    EXPECT_TRUE(table.load(336));
    EXPECT_EQ(table.rows().size(), 24u);
    writeSky(kPlainFile, std::vector<XmlRow>(30, XmlRow{{"fog_end", "9"}}));
    EXPECT_TRUE(table.load(kPlainMap));
    EXPECT_EQ(table.rows().size(), 24u);
    EXPECT_FLOAT_EQ(table.get(23)->values[LightSet::kFogEnd], 9.0f);
}

}  // namespace
}  // namespace light_set_test
