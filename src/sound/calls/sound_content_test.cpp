// Checks of the content tables' form: what any replacement content set must keep.
#include "sound/calls/sound_content.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace {

// Walks both tables through the public lookups, so the range checks are tested along with the
// data. The music test checks each row's form, then the order of the stems; the environment test
// rebuilds each path from index and name and compares it with the stored one.
TEST(SoundContent, MusicRowsAreDistinctPlainStemsWithVolumesInRange) {
    std::set<std::string> stems;
    for (std::int32_t n = 0; n < vantor::kMusicCount; ++n) {
        SCOPED_TRACE(n);
        const vantor::MusicRow* row = vantor::musicRow(n);
        // ASSERT, not EXPECT: the lines below dereference the row, so the test has to stop here on
        // null.
        ASSERT_NE(row, nullptr);
        ASSERT_NE(row->stem, nullptr);
        const std::string stem = row->stem;
        EXPECT_FALSE(stem.empty());
        // A stem is pasted between a folder and an extension, so separators and dots would alter
        // the resulting path.
        EXPECT_EQ(stem.find_first_of("/\\:. "), std::string::npos);
        EXPECT_TRUE(stems.insert(stem).second);
        EXPECT_GE(row->volume, 0.3f);
        EXPECT_LE(row->volume, 1.0f);
    }
    EXPECT_EQ(vantor::musicRow(-1), nullptr);
    EXPECT_EQ(vantor::musicRow(vantor::kMusicCount), nullptr);
    // A search of the lookup paths by a row's stem finds that row first.
    for (std::int32_t n = 0; n < vantor::kMusicCount; ++n) {
        const std::string stem = vantor::musicRow(n)->stem;
        std::int32_t first = 0;
        // Row n contains its own stem, so the walk stops at n at the latest. An earlier stop means
        // an earlier stem contains this one, as would happen if race_result preceded race.
        while (first < vantor::kMusicCount &&
               (std::string(vantor::musicRow(first)->stem) + ".bgl").find(stem) ==
                   std::string::npos)
            ++first;
        EXPECT_EQ(first, n) << stem;
    }
}

TEST(SoundContent, EnvironmentPathsFollowTheirNamesAndRow32SharesRow14) {
    for (std::int32_t i = 0; i < vantor::kEnvironmentCount; ++i) {
        SCOPED_TRACE(i);
        const vantor::EnvironmentRow* row = vantor::environmentRow(i);
        ASSERT_NE(row, nullptr);
        // Compares the pointers, not the text.
        EXPECT_EQ(vantor::environmentName(i), row->name);
        for (const char* c = row->name; *c != 0; ++c) EXPECT_TRUE(*c >= 'A' && *c <= 'Z') << *c;
        char expected[64];
        std::snprintf(expected, sizeof expected, "RES:Sound/SE/env/%02d%s.zvs", i == 32 ? 14 : i,
                      row->name);
        EXPECT_STREQ(row->path, expected);
    }
    EXPECT_STREQ(vantor::environmentRow(32)->path, vantor::environmentRow(14)->path);
    std::set<std::string> paths;
    for (std::int32_t i = 0; i < vantor::kEnvironmentCount; ++i)
        paths.insert(vantor::environmentRow(i)->path);
    // 37 rows less the one shared path.
    EXPECT_EQ(paths.size(), 36u);
    EXPECT_EQ(vantor::environmentRow(37), nullptr);
    EXPECT_EQ(vantor::environmentName(-1), nullptr);
}

}  // namespace
