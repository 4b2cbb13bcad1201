// The sample data's curve file is what saveCurveFile writes for the sample table, and it loads
// as the game loads it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scene/curve/curve_file.h"
#include "scene/curve/curve_test_support.h"
#include "system/files/data/xml_document.h"
#include "testing/curve_file_writer.h"
#include "testing/known_answer.h"

namespace vantor {
namespace {

// Builds a small table as XML, loads it, saves it and compares the saved text with the sample file
// byte for byte. The second half puts the sample's own bytes into the mounted folder and loads
// them by path, so both directions of the format are checked. Both loads pass 72 as the easing
// base, which is also the entry count.
constexpr const char kCurveSamplePath[] = "Saves/curve/curve_data.xml";
constexpr const char kCurveSampleSource[] = "sample-data/Saves/curve/curve_data.xml";

// A few authored curves; the rest of the 72 entries stay empty.
std::vector<z64test::CurveWriterEntry> curveSampleTable() {
    // Each row gives id, initData, num, bLoop, offset and then the keys as point, frame, liner;
    // num has to agree with the keys listed.
    return {
        {0, 0.0f, 2, 0, 0, {{0.0f, 0, 1}, {1.0f, 60, 1}}},
        {1, 0.0f, 4, 0, 0, {{0.0f, 0, 0}, {0.75f, 20, 0}, {1.25f, 40, 0}, {1.0f, 60, 0}}},
        {2, 0.0f, 3, 1, 0, {{0.0f, 0, 1}, {1.0f, 15, 1}, {0.0f, 30, 1}}},
        {3, 0.0f, 2, 0, 0, {{0.5f, 0, 2}, {1.0f, 30, 2}}},
        {71, 0.0f, 2, 0, 0, {{1.0f, 0, 1}, {0.0f, 45, 1}}},
    };
}

using CurveFileSample = testing::CurveFolderTest;

TEST_F(CurveFileSample, IsWhatSaveWritesAndLoadsSeventyTwoEntries) {
    const std::string text = z64test::curveFileXml(curveSampleTable());
    VNXMLDocument document;
    ASSERT_EQ(document.parse(text.data(), text.size()), 0);
    ASSERT_TRUE(loadCurveDocument(&document, 72));
    std::filesystem::create_directories(folder / "Saves" / "curve");
    ASSERT_TRUE(saveCurveFile(kCurveSamplePath));
    const std::string written = hostText(kCurveSamplePath);

    const std::vector<std::uint8_t> sample = z64test::readKnownAnswer(kCurveSampleSource);
    EXPECT_EQ(std::string(sample.begin(), sample.end()), written);
    // A mismatch leaves the saved text in the temp folder, in binary so that its line ends stay
    // comparable with the sample.
    if (HasFailure()) {
        std::ofstream(::testing::TempDir() + "curve_data.xml", std::ios::binary) << written;
        ADD_FAILURE() << "regenerate " << kCurveSampleSource << " from " << ::testing::TempDir()
                      << "curve_data.xml";
    }

    // Drops the table built from the parsed document, so the values checked below come from the
    // sample's bytes.
    releaseCurveFile();
    writeText(kCurveSamplePath, std::string(sample.begin(), sample.end()));
    ASSERT_TRUE(loadCurveFile(kCurveSamplePath, 72));
    EXPECT_EQ(getCurveFileEntryCount(), 72u);
    const CurveFileEntry* spline = getCurveFileEntry(1);
    ASSERT_NE(spline, nullptr);
    EXPECT_EQ(spline->num, 4);
    EXPECT_EQ(spline->keys[2].frame, 40);
    EXPECT_EQ(getCurveFileEntry(2)->bLoop, 1);
    EXPECT_EQ(getCurveFileEntry(70)->num, 0);
}

}  // namespace
}  // namespace vantor
