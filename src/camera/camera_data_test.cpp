// The camera area's boot-time data: the camera-quake table read from its file, and the sample
// effect-base table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/framework/active_object_registry.h"
#include "camera/camera/camera_quake_data.h"
#include "camera/effect/effect_base.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/camera_quake_writer.h"
#include "testing/coded_file_writer.h"
#include "testing/known_answer.h"

namespace {

// Writes quake files into the fixture's root folder, loads them and checks the resulting table
// through its public getters. The table is shared by the whole program, and each load replaces the
// one before, even when the new file cannot be read. The count in the file sets the table's size,
// ids choose the record, and positions choose the envelope and key. Whatever a file does not fill
// must still hold the defaults, so most tests check the untouched records as closely as the
// written ones.
class CameraDataFileTest : public z64test::RootFolderTest {
protected:
    void TearDown() override {
        // Releases the table so that it does not reach the next test; the first test below expects
        // to start with nothing loaded.
        releaseCameraQuakeData();
        z64test::RootFolderTest::TearDown();
    }
    void writeRoot(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        z64test::writeHostFile(folder, name, bytes);
    }
    void writeQuakes(const std::string& text) {
        // The text goes out as raw bytes bounded by its size, so no terminator ends up in the
        // file.
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        writeRoot("Saves/cameraQuake/camera_quake_data.xml",
                  std::vector<std::uint8_t>(bytes, bytes + text.size()));
    }
    void writeQuakeFile(const z64test::QuakeWriterFile& file) {
        writeQuakes(z64test::cameraQuakeXml(file));
    }
};

// A default envelope is a single key of value 0 at frame 0. Frame -1 marks the slots after it as
// unused, which tells them apart from a key really written at frame 0. initData and offset are not
// compared.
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
    // Elements with other names are mixed in at each level to show that they take up a position
    // without being read. In record 1, not_an_envelope uses position 1, so the envelope after it
    // becomes number 2.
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
    // The 4 comes from the record whose id is "bad". The 5 written under id 7 has no slot to go
    // to.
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
    // This key was written without a liner attribute and reads 0, while an untouched key has 1. A
    // key that is present does not fall back to the defaults for what it leaves out.
    EXPECT_EQ(first.keys[2].liner, 0);
    expectDefaultEnvelope(one->envelopes[1]);
    EXPECT_EQ(one->envelopes[2].num, 1);
    // The envelope gave a count but no key elements, so key 0 is still the default one.
    EXPECT_EQ(one->envelopes[2].keys[0].frame, 0);
    for (int k = 3; k < kCameraQuakeEnvelopes; ++k) expectDefaultEnvelope(one->envelopes[k]);
    expectDefaultEnvelope(getCameraQuakeData(2)->envelopes[0]);

    releaseCameraQuakeData();
    EXPECT_FALSE(isCameraQuakeDataLoaded());
    EXPECT_EQ(getCameraQuakeData(0), nullptr);
    // Releasing with no table present is allowed, and TearDown depends on it, since it releases
    // once more after this.
    releaseCameraQuakeData();
}

TEST_F(CameraDataFileTest, QuakeTableWithoutFileOrWithAHugeCountStaysBounded) {
    // A missing file: a table with no records, reported.
    EXPECT_FALSE(loadCameraQuakeData());
    // Loaded means that a table exists, even an empty one. Only the return value of the load tells
    // that the file was missing.
    EXPECT_TRUE(isCameraQuakeDataLoaded());
    EXPECT_EQ(cameraQuakeDataCount(), 0);
    EXPECT_EQ(getCameraQuakeData(0), nullptr);

    // The count is limited before it sizes the table, so a huge number in the file cannot ask for
    // as much memory.
    writeQuakes("<doc><body><info typeCount=\"2000000000\"/><LIBRARY/></body></doc>");
    ASSERT_TRUE(loadCameraQuakeData());
    EXPECT_EQ(cameraQuakeDataCount(), kCameraQuakeMaxRecords);
    // A negative count becomes 0 and is not an error: the file itself was read.
    writeQuakes("<doc><body><info typeCount=\"-5\"/></body></doc>");
    ASSERT_TRUE(loadCameraQuakeData());
    EXPECT_EQ(cameraQuakeDataCount(), 0);
}

using z64test::QuakeWriterFile;
using z64test::QuakeWriterKey;
using z64test::QuakeWriterRecord;

// Builds a quake that starts at full strength and fades to 0 at frame 60, equally on three axes.
// The writer turns each amplitude into a lower and an upper bound, so 0.04 gives first keys of
// -0.04 and 0.04.
QuakeWriterRecord quakeDataRecord(std::int32_t id, float amplitude) {
    return z64test::quakeRecord(id, {{1.0f, 0, 1}, {0.0f, 60, 1}}, amplitude, amplitude, amplitude);
}

TEST_F(CameraDataFileTest, WrittenQuakeFillsItsRecordAndTheRestKeepTheDefaults) {
    QuakeWriterFile file;
    // One record is written but eight are declared, so the count of 8 checked below can only come
    // from typeCount.
    file.typeCount = 8;
    file.records = {quakeDataRecord(5, 0.04f)};
    writeQuakeFile(file);
    ASSERT_TRUE(loadCameraQuakeData());
    ASSERT_EQ(cameraQuakeDataCount(), 8);
    EXPECT_EQ(getCameraQuakeData(8), nullptr);
    EXPECT_EQ(getCameraQuakeData(INT32_MAX), nullptr);
    const CameraQuakeData* five = getCameraQuakeData(5);
    ASSERT_NE(five, nullptr);
    for (int k = 0; k < kCameraQuakeEnvelopes; ++k) {
        const CameraQuakeEnvelope& e = five->envelopes[k];
        EXPECT_EQ(e.num, 2);
        // Envelopes come in pairs: the even one is the lower bound and the odd one the upper.
        EXPECT_FLOAT_EQ(e.keys[0].point, k % 2 == 0 ? -0.04f : 0.04f);
        EXPECT_EQ(e.keys[1].frame, 60);
        EXPECT_EQ(e.keys[2].frame, -1);  // past the keys written: the default
    }
    // Covers both ends of the table and the two neighbours of record 5, where a write that spilled
    // over would show.
    for (std::int32_t id : {0, 4, 6, 7})
        for (const CameraQuakeEnvelope& e : getCameraQuakeData(id)->envelopes)
            expectDefaultEnvelope(e);
}

TEST_F(CameraDataFileTest, OnlyTheFirstLibrarySixEnvelopesAndSixteenKeysCount) {
    QuakeWriterFile file;
    // The names of these three elements do not matter to the loader, which still finds the count
    // and the record. "LIBRARY" is matched by name, as the next test shows.
    file.root = "r";
    file.container = "c";
    file.countElement = "whatever";
    file.typeCount = 2;
    QuakeWriterRecord record = quakeDataRecord(0, 0.01f);
    // Envelope 0: a non-key element at position 1, then keys up to position 17.
    record.envelopes[0].keys = {{0.5f, 0, 1}, {9.0f, 9, 0, "note"}};
    // Each key holds its own position as point and frame, so a shifted key would be noticed.
    // Positions 16 and 17 lie beyond the last slot and must be dropped.
    for (std::int32_t j = 2; j < 18; ++j)
        record.envelopes[0].keys.push_back({static_cast<float>(j), j, 2});
    record.envelopes.push_back(z64test::quakeConstant(7.0f));  // a seventh: not read
    file.records = {record};
    file.secondLibrary = {quakeDataRecord(1, 0.09f)};
    writeQuakeFile(file);
    ASSERT_TRUE(loadCameraQuakeData());
    ASSERT_EQ(cameraQuakeDataCount(), 2);
    const CameraQuakeEnvelope& first = getCameraQuakeData(0)->envelopes[0];
    EXPECT_EQ(first.num, 18);  // as written; a quake holds it to 16 when it starts
    EXPECT_FLOAT_EQ(first.keys[0].point, 0.5f);
    // The gap keeps the default key.
    EXPECT_FLOAT_EQ(first.keys[1].point, 0.0f);
    EXPECT_EQ(first.keys[1].frame, -1);
    EXPECT_EQ(first.keys[1].liner, 1);
    EXPECT_FLOAT_EQ(first.keys[15].point, 15.0f);
    EXPECT_EQ(first.keys[15].frame, 15);
    EXPECT_EQ(first.keys[15].liner, 2);
    // This is the last envelope slot. Finding 0.01 here, not 7, shows that the seventh envelope
    // did not overwrite it.
    EXPECT_FLOAT_EQ(getCameraQuakeData(0)->envelopes[5].keys[0].point, 0.01f);
    // Record 1 sits in the second "LIBRARY" only.
    for (const CameraQuakeEnvelope& e : getCameraQuakeData(1)->envelopes) expectDefaultEnvelope(e);
}

TEST_F(CameraDataFileTest, QuakeRecordsTheTableCannotPlaceAreSkipped) {
    QuakeWriterRecord noId = quakeDataRecord(0, 0.5f);
    // A record with no id at all is skipped, unlike one whose id is present but unreadable, which
    // falls back to record 0. The amplitudes 0.5 and 0.03 tell the two outcomes apart.
    noId.withId = false;
    QuakeWriterRecord unreadable = quakeDataRecord(0, 0.03f);
    unreadable.idText = "cq_obj_x";
    struct Case {
        const char* what;
        std::vector<QuakeWriterRecord> records;
        const char* library;
        float recordZero;  // the first key of record 0's upper x bound
    };
    // Rows that expect 0 carry an amplitude of 0.5, so a record placed by mistake in slot 0 would
    // be seen. "Library" shows that the name is compared with its case.
    const Case cases[] = {
        {"no id", {noId}, "LIBRARY", 0.0f},
        {"id past typeCount", {quakeDataRecord(3, 0.5f)}, "LIBRARY", 0.0f},
        {"negative id", {quakeDataRecord(-1, 0.5f)}, "LIBRARY", 0.0f},
        {"huge id", {quakeDataRecord(INT32_MAX, 0.5f)}, "LIBRARY", 0.0f},
        {"unreadable number", {unreadable}, "LIBRARY", 0.03f},
        {"no LIBRARY", {quakeDataRecord(0, 0.5f)}, "Library", 0.0f},
        {"records in the container", {quakeDataRecord(0, 0.5f)}, "", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QuakeWriterFile file;
        file.typeCount = 3;
        file.library = c.library;
        file.records = c.records;
        writeQuakeFile(file);
        // Records that cannot be placed do not fail the load, and they do not change the size of
        // the table.
        ASSERT_TRUE(loadCameraQuakeData());
        ASSERT_EQ(cameraQuakeDataCount(), 3);
        EXPECT_FLOAT_EQ(getCameraQuakeData(0)->envelopes[1].keys[0].point, c.recordZero);
        // Ids outside the range must not be pulled into it: id 3, for example, may not end up in
        // record 2.
        for (std::int32_t id : {1, 2})
            for (const CameraQuakeEnvelope& e : getCameraQuakeData(id)->envelopes)
                expectDefaultEnvelope(e);
    }
}

TEST_F(CameraDataFileTest, AQuakeFileThatDoesNotReadLeavesAnEmptyTable) {
    QuakeWriterFile good;
    good.typeCount = 2;
    const std::string written = z64test::cameraQuakeXml(good);
    // The last text is the first half of a file that loads when whole, so it breaks off partway
    // through.
    for (const std::string& text :
         {std::string(), std::string("not xml <<"), written.substr(0, written.size() / 2)}) {
        SCOPED_TRACE(text);
        // A good table of two records is loaded before each bad text. Without it, the count of 0
        // below could be left over from the previous round and would not prove that the old table
        // was dropped.
        writeQuakes(written);
        ASSERT_TRUE(loadCameraQuakeData());
        ASSERT_EQ(cameraQuakeDataCount(), 2);
        writeQuakes(text);
        EXPECT_FALSE(loadCameraQuakeData());
        EXPECT_TRUE(isCameraQuakeDataLoaded());
        EXPECT_EQ(cameraQuakeDataCount(), 0);
        EXPECT_EQ(getCameraQuakeData(0), nullptr);
    }
    // Read but without the count element or its attribute: a table of no records.
    QuakeWriterFile uncounted;
    uncounted.withTypeCount = false;
    // The record has a valid id, but without a count there is no slot 0 to hold it.
    uncounted.records = {quakeDataRecord(0, 0.5f)};
    writeQuakeFile(uncounted);
    EXPECT_TRUE(loadCameraQuakeData());
    EXPECT_EQ(cameraQuakeDataCount(), 0);
}

TEST_F(CameraDataFileTest, TheSampleDataLoads) {
    for (const char* name : {"Saves/cameraQuake/camera_quake_data.xml", kEffectBaseFile}) {
        const std::vector<std::uint8_t> bytes =
            z64test::readKnownAnswer(std::string("sample-data/") + name);
        ASSERT_FALSE(bytes.empty()) << name;
        writeRoot(name, bytes);
    }
    EXPECT_TRUE(loadEffectBaseTable());
    EXPECT_GT(effectBaseRowCount(), 0);
    // The effect table lives in the registry, which TearDown does not touch, so it is emptied here
    // to keep the rows out of later tests.
    activeObjectRegistry().effectBaseStorage().clear();
    ASSERT_TRUE(loadCameraQuakeData());
    ASSERT_EQ(cameraQuakeDataCount(), 36);
    // The named quakes shake a little: each has a bound pair of opposite signs somewhere within
    // 0.2 (20 units); the other records are the table's constant 0.
    const std::vector<std::int32_t>& named = z64test::cameraQuakeNamedIds();
    for (std::int32_t id = 0; id < 36; ++id) {
        const CameraQuakeData* quake = getCameraQuakeData(id);
        ASSERT_NE(quake, nullptr);
        const bool isNamed = std::find(named.begin(), named.end(), id) != named.end();
        // Both limits start at 0, so the strict comparisons below pass only if some key is really
        // negative and another really positive.
        float low = 0.0f;
        float high = 0.0f;
        for (const CameraQuakeEnvelope& envelope : quake->envelopes) {
            ASSERT_GE(envelope.num, 1) << id;
            // The loader keeps num as written, even above the number of slots, so it must be
            // checked before the loop below uses it to index keys.
            ASSERT_LE(envelope.num, kCameraQuakeKeys) << id;
            for (int k = 0; k < envelope.num; ++k) {
                low = std::min(low, envelope.keys[k].point);
                high = std::max(high, envelope.keys[k].point);
            }
            // A record that is not named must look exactly like one that was never filled.
            if (!isNamed) expectDefaultEnvelope(envelope);
        }
        if (isNamed) {
            EXPECT_LT(low, 0.0f) << id;
            EXPECT_GT(high, 0.0f) << id;
            EXPECT_GE(low, -0.2f) << id;
            EXPECT_LE(high, 0.2f) << id;
        }
    }
}

}  // namespace
