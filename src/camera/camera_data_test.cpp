// The camera area's boot-time data: the time-scale channels' set-up and release, the camera-quake
// table read from its file, and the effect-base table's header check.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/framework/active_object_registry.h"
#include "camera/camera/camera_quake_data.h"
#include "camera/effect_base_table.h"
#include "camera/time/time_effect.h"
#include "system/data/coded_file_test_support.h"
#include "testing/coded_file_writer.h"
#include "testing/known_answer.h"

namespace {

TEST(TimeEffectChannelsTest, CreateOnceAndDestroy) {
    TimeEffect::destroyChannels();
    TimeEffect* channels = TimeEffect::createChannels();
    ASSERT_NE(channels, nullptr);
    EXPECT_EQ(TimeEffect::createChannels(), channels);
    EXPECT_EQ(TimeEffect::get(), channels);
    TimeEffect::destroyChannels();
    EXPECT_EQ(TimeEffect::get(), nullptr);
    TimeEffect::destroyChannels();
    EXPECT_EQ(TimeEffect::get(), nullptr);
}

class CameraDataFileTest : public z64test::RootFolderTest {
protected:
    void TearDown() override {
        releaseCameraQuakeData();
        z64test::RootFolderTest::TearDown();
    }
    void writeRoot(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        z64test::writeHostFile(folder, name, bytes);
    }
    void writeQuakes(const std::string& text) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        writeRoot("Saves/cameraQuake/camera_quake_data.xml",
                  std::vector<std::uint8_t>(bytes, bytes + text.size()));
    }
};

void expectDefaultEnvelope(const CameraQuakeEnvelope& envelope) {
    EXPECT_EQ(envelope.num, 1);
    EXPECT_EQ(envelope.keys[0].frame, 0);
    EXPECT_EQ(envelope.keys[0].liner, 1);
    EXPECT_FLOAT_EQ(envelope.keys[0].point, 0.0f);
    for (int k = 1; k < kCameraQuakeKeys; ++k) {
        EXPECT_EQ(envelope.keys[k].frame, -1);
        EXPECT_EQ(envelope.keys[k].liner, 1);
    }
    EXPECT_EQ(envelope.bLoop, 0);
}

TEST_F(CameraDataFileTest, QuakeRecordsFillByIdAndPosition) {
    writeQuakes(
        "<doc><body><info typeCount=\"3\"/><other/><LIBRARY>"
        "<CameraQuakeData id=\"cq_obj_1\">"
        "<CQ_ENVELOPE_LINKER_DATA initData=\"0.5\" num=\"2\" bLoop=\"1\" offset=\"4\">"
        "<CQ_ENVELOPE_DATA point=\"-3\" frame=\"0\" liner=\"1\"/>"
        "<skipped point=\"9\"/>"
        "<CQ_ENVELOPE_DATA point=\"3\" frame=\"60\"/>"
        "</CQ_ENVELOPE_LINKER_DATA>"
        "<not_an_envelope num=\"9\"/>"
        "<CQ_ENVELOPE_LINKER_DATA num=\"1\"/>"
        "</CameraQuakeData>"
        "<CameraQuakeData id=\"cq_obj_7\"><CQ_ENVELOPE_LINKER_DATA num=\"5\"/></CameraQuakeData>"
        "<CameraQuakeData id=\"bad\"><CQ_ENVELOPE_LINKER_DATA num=\"4\"/></CameraQuakeData>"
        "</LIBRARY></body></doc>");
    EXPECT_FALSE(isCameraQuakeDataLoaded());
    ASSERT_TRUE(loadCameraQuakeData());
    EXPECT_TRUE(isCameraQuakeDataLoaded());
    ASSERT_EQ(cameraQuakeDataCount(), 3);
    EXPECT_EQ(getCameraQuakeData(3), nullptr);
    EXPECT_EQ(getCameraQuakeData(-1), nullptr);

    // An id that does not read as "cq_obj_%d" is record 0; id 7 is past the table.
    const CameraQuakeData* zero = getCameraQuakeData(0);
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->envelopes[0].num, 4);
    expectDefaultEnvelope(zero->envelopes[1]);

    const CameraQuakeData* one = getCameraQuakeData(1);
    ASSERT_NE(one, nullptr);
    const CameraQuakeEnvelope& first = one->envelopes[0];
    EXPECT_FLOAT_EQ(first.initData, 0.5f);
    EXPECT_EQ(first.num, 2);
    EXPECT_EQ(first.bLoop, 1);
    EXPECT_EQ(first.offset, 4);
    EXPECT_FLOAT_EQ(first.keys[0].point, -3.0f);
    EXPECT_EQ(first.keys[0].liner, 1);
    // Keys count by position: the skipped element keeps key 1 as it was.
    EXPECT_EQ(first.keys[1].frame, -1);
    EXPECT_FLOAT_EQ(first.keys[2].point, 3.0f);
    EXPECT_EQ(first.keys[2].frame, 60);
    EXPECT_EQ(first.keys[2].liner, 0);
    expectDefaultEnvelope(one->envelopes[1]);
    EXPECT_EQ(one->envelopes[2].num, 1);
    EXPECT_EQ(one->envelopes[2].keys[0].frame, 0);
    for (int k = 3; k < kCameraQuakeEnvelopes; ++k) expectDefaultEnvelope(one->envelopes[k]);
    expectDefaultEnvelope(getCameraQuakeData(2)->envelopes[0]);

    releaseCameraQuakeData();
    EXPECT_FALSE(isCameraQuakeDataLoaded());
    EXPECT_EQ(getCameraQuakeData(0), nullptr);
    releaseCameraQuakeData();
}

TEST_F(CameraDataFileTest, QuakeTableWithoutFileOrWithAHugeCountStaysBounded) {
    // A missing file: a table with no records, and still success.
    ASSERT_TRUE(loadCameraQuakeData());
    EXPECT_TRUE(isCameraQuakeDataLoaded());
    EXPECT_EQ(cameraQuakeDataCount(), 0);
    EXPECT_EQ(getCameraQuakeData(0), nullptr);

    writeQuakes("<doc><body><info typeCount=\"2000000000\"/><LIBRARY/></body></doc>");
    ASSERT_TRUE(loadCameraQuakeData());
    EXPECT_EQ(cameraQuakeDataCount(), kCameraQuakeMaxRecords);
    writeQuakes("<doc><body><info typeCount=\"-5\"/></body></doc>");
    ASSERT_TRUE(loadCameraQuakeData());
    EXPECT_EQ(cameraQuakeDataCount(), 0);
}

std::vector<std::uint8_t> effectBaseHeader(std::uint32_t tag, std::uint32_t first,
                                           std::uint32_t rowBytes, std::uint32_t end,
                                           std::uint32_t keyBytes, std::size_t total) {
    std::vector<std::uint8_t> bytes(total, 0);
    const std::uint32_t words[5] = {tag, first, rowBytes, end, keyBytes};
    for (std::size_t w = 0; w < 5 && w * 4 + 4 <= total; ++w)
        for (std::size_t b = 0; b < 4; ++b)
            bytes[w * 4 + b] = static_cast<std::uint8_t>(words[w] >> (8 * b));
    return bytes;
}

TEST_F(CameraDataFileTest, EffectBaseHeaderIsChecked) {
    EXPECT_FALSE(loadEffectBaseTable());  // no file
    struct Case {
        std::vector<std::uint8_t> bytes;
        bool sound;
    };
    const Case cases[] = {
        {effectBaseHeader(kEffectBaseTag, 20, 34, 20, 16, 20), true},
        {effectBaseHeader(kEffectBaseTag, 20, 40, 100, 16, 100), true},
        {effectBaseHeader(kEffectBaseTag, 20, 40, 100, 16, 99), false},     // rows past the end
        {effectBaseHeader(kEffectBaseTag + 1, 20, 34, 20, 16, 20), false},  // tag
        {effectBaseHeader(kEffectBaseTag, 24, 34, 24, 16, 24), false},      // rows not after it
        {effectBaseHeader(kEffectBaseTag, 20, 33, 20, 16, 20), false},      // row size
        {effectBaseHeader(kEffectBaseTag, 20, 34, 20, 15, 20), false},      // key size
        {effectBaseHeader(kEffectBaseTag, 20, 34, 10, 16, 20), false},      // end before the rows
        {effectBaseHeader(kEffectBaseTag, 20, 34, 20, 16, 19), false},      // short header
    };
    for (const Case& c : cases) {
        writeRoot(kEffectBaseFile, c.bytes);
        EXPECT_EQ(loadEffectBaseTable(), c.sound) << c.bytes.size() << " bytes";
    }
    // No rows are kept yet.
    EXPECT_TRUE(activeObjectRegistry().effectBaseStorage().empty());
}

TEST_F(CameraDataFileTest, TheSampleDataLoads) {
    for (const char* name : {"Saves/cameraQuake/camera_quake_data.xml", kEffectBaseFile}) {
        const std::vector<std::uint8_t> bytes =
            z64test::readKnownAnswer(std::string("sample-data/") + name);
        ASSERT_FALSE(bytes.empty()) << name;
        writeRoot(name, bytes);
    }
    EXPECT_TRUE(loadEffectBaseTable());
    ASSERT_TRUE(loadCameraQuakeData());
    ASSERT_EQ(cameraQuakeDataCount(), 1);
    const CameraQuakeData* quake = getCameraQuakeData(0);
    ASSERT_NE(quake, nullptr);
    // The y bounds run from -2 and 2 to 0 over the run; x and z stay at 0.
    EXPECT_EQ(quake->envelopes[2].num, 2);
    EXPECT_FLOAT_EQ(quake->envelopes[2].keys[0].point, -2.0f);
    EXPECT_EQ(quake->envelopes[2].keys[1].frame, 60);
    EXPECT_FLOAT_EQ(quake->envelopes[3].keys[0].point, 2.0f);
    EXPECT_EQ(quake->envelopes[0].num, 1);
    EXPECT_FLOAT_EQ(quake->envelopes[5].keys[0].point, 0.0f);
}

}  // namespace
