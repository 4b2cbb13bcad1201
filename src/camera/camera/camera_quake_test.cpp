// Camera quakes run on records of writer-made quake tables: the quake's own clock, the bounds the
// offset is drawn between, looping, restarts and stops.
#include "camera/camera/camera_quake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "camera/camera/camera_quake_data.h"
#include "platform/win32/win32.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/camera_quake_writer.h"
#include "testing/coded_file_writer.h"

namespace camera_quake_test {
namespace {

using z64test::quakeConstant;
using z64test::quakeKeys;
using z64test::QuakeWriterEnvelope;
using z64test::QuakeWriterFile;
using z64test::QuakeWriterKey;
using z64test::QuakeWriterRecord;

// Records: both bounds of an axis the same envelope (a fixed offset), or a constant pair.
QuakeWriterRecord fixedX(std::int32_t id, const QuakeWriterEnvelope& x) {
    QuakeWriterRecord r;
    r.id = id;
    // The same envelope as lower and upper bound leaves the random draw one possible result, so
    // tests can expect an exact x offset.
    r.envelopes = {x, x};
    // Envelopes 2 to 5 bound y and z; held at 0, they keep both axes still.
    for (int k = 2; k < 6; ++k) r.envelopes.push_back(quakeConstant(0.0f));
    return r;
}

QuakeWriterRecord boundsX(std::int32_t id, float low, float high) {
    QuakeWriterRecord r = fixedX(id, quakeConstant(low));
    r.envelopes[1] = quakeConstant(high);
    return r;
}

// Gives each test its own quake table in the base fixture's folder. The base is set up first and
// torn down last, and the table is released in between, because it is shared by the whole process
// and would otherwise reach the next test.
class CameraQuakeRunTest : public z64test::RootFolderTest {
protected:
    void SetUp() override {
        z64test::RootFolderTest::SetUp();
        // The same seed before each test keeps its start independent of which tests ran earlier.
        win32::srand(20240611u);
    }
    void TearDown() override {
        releaseCameraQuakeData();
        z64test::RootFolderTest::TearDown();
    }
    // Writes and loads a table of 10 records.
    void load(const std::vector<QuakeWriterRecord>& records) {
        QuakeWriterFile file;
        // Ids 0 to 9 exist however few records are passed in; those not written hold the defaults,
        // and 10 is the first id without a record.
        file.typeCount = 10;
        file.records = records;
        const std::string text = z64test::cameraQuakeXml(file);
        z64test::writeHostFile(folder, kCameraQuakeFile,
                               std::vector<std::uint8_t>(text.begin(), text.end()));
        // A failed ASSERT leaves this helper only; the calling test is marked as failed but runs
        // on.
        ASSERT_TRUE(loadCameraQuakeData());
    }
};

// Exact comparison works because offsets are whole numbers stored as floats.
void expectOffset(const CameraQuake& quake, float x, float y, float z) {
    const Vector4 v = quake.getOffset();
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
    EXPECT_EQ(v.w, 0.0f);
}

TEST_F(CameraQuakeRunTest, DurationZeroShakesWithTheFirstKeysUntilStopped) {
    // x between -0.03 and 0.03 at frame 0, falling to 0 by frame 60.
    QuakeWriterRecord r = boundsX(0, 0.0f, 0.0f);
    // The bounds shrink toward frame 60, so any advance of the envelopes would show as a changed
    // value in the loop.
    r.envelopes[0] = quakeKeys({{-0.03f, 0, 1}, {0.0f, 60, 1}});
    r.envelopes[1] = quakeKeys({{0.03f, 0, 1}, {0.0f, 60, 1}});
    load({r});
    CameraQuake quake;
    quake.start(0, 0.0f);
    int lowest = 0;
    int highest = 0;
    // 20 s in all. The offset has seven possible values, -3 to 3, so 200 draws make missing either
    // end very unlikely.
    for (int frame = 0; frame < 200; ++frame) {
        quake.update(0.1f);
        ASSERT_TRUE(quake.isActive());
        EXPECT_FLOAT_EQ(quake.getEnvelope(0)->getValue(), -0.03f);
        EXPECT_FLOAT_EQ(quake.getEnvelope(1)->getValue(), 0.03f);
        const Vector4 v = quake.getOffset();
        ASSERT_GE(v.x, -3.0f);
        ASSERT_LE(v.x, 3.0f);
        ASSERT_EQ(v.x, std::trunc(v.x));
        EXPECT_EQ(v.y, 0.0f);
        EXPECT_EQ(v.z, 0.0f);
        lowest = std::min(lowest, static_cast<int>(v.x));
        highest = std::max(highest, static_cast<int>(v.x));
    }
    // update returns before counting time when the duration is 0.
    EXPECT_EQ(quake.getElapsed(), 0.0f);
    EXPECT_EQ(lowest, -3);
    EXPECT_EQ(highest, 3);
    quake.stop();
    EXPECT_FALSE(quake.isActive());
    EXPECT_EQ(quake.getDuration(), 0.0f);
    expectOffset(quake, 0.0f, 0.0f, 0.0f);
}

TEST_F(CameraQuakeRunTest, ANonLoopingRunReachesItsLastKeysAtItsDurationThenStops) {
    // A fixed x offset rising from 0 to 12.5 units over the run.
    load({fixedX(1, quakeKeys({{0.0f, 0, 1}, {0.125f, 60, 1}}))});
    CameraQuake quake;
    expectOffset(quake, 0.0f, 0.0f, 0.0f);
    quake.start(1, 1.5f);
    ASSERT_TRUE(quake.isActive());
    expectOffset(quake, 0.0f, 0.0f, 0.0f);
    // Frames of 0.375 s are quarters of the run.
    const float expected[] = {3.0f, 6.0f, 9.0f, 12.0f};
    // The envelope reaches 0.03125, 0.0625, 0.09375 and 0.125; times 100 and truncated, that is 3,
    // 6, 9 and 12. The steps are exact in binary, so the fourth lands on 1.5 s without passing it.
    for (float x : expected) {
        quake.update(0.375f);
        ASSERT_TRUE(quake.isActive());
        expectOffset(quake, x, 0.0f, 0.0f);
    }
    // Equal to the duration is not past it: the quake is still active and shows its last key.
    EXPECT_EQ(quake.getElapsed(), 1.5f);
    EXPECT_EQ(quake.getEnvelope(0)->getValue(), 0.125f);
    // The frame that passes 1.5 s ends the run.
    quake.update(0.01f);
    EXPECT_FALSE(quake.isActive());
    EXPECT_EQ(quake.getElapsed(), 0.0f);
    expectOffset(quake, 0.0f, 0.0f, 0.0f);
    // An ended quake ignores further updates; only a start revives it.
    quake.update(0.5f);
    expectOffset(quake, 0.0f, 0.0f, 0.0f);
}

TEST_F(CameraQuakeRunTest, OffsetsAreWholeUnitsBetweenTheBounds) {
    struct Case {
        float low, high;
        int least, most;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0, 0},  // a record the file never filled is still
        {-0.05f, 0.05f, -5, 5},     {0.05f, -0.05f, -5, 5},  // either bound may be the larger
        {0.029f, 0.071f, 2, 7},                              // each bound truncated toward zero
        {-0.071f, -0.029f, -7, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.low) + " " + std::to_string(c.high));
        load({boundsX(3, c.low, c.high)});
        CameraQuake quake;
        // The case with both bounds 0 runs record 4, which the file does not contain, and so
        // checks the defaults; the others run the written record 3.
        quake.start(c.low == 0.0f && c.high == 0.0f ? 4 : 3, 10.0f);
        // Started at the opposite ends, so that the first draw already pulls both into the range
        // seen.
        int lowest = c.most;
        int highest = c.least;
        // 400 frames of 1/60 s are about 6.7 s, within the 10 s run, so the quake must stay active
        // throughout. The widest case has 11 values to hit.
        for (int frame = 0; frame < 400; ++frame) {
            quake.update(1.0f / 60.0f);
            ASSERT_TRUE(quake.isActive());
            const Vector4 v = quake.getOffset();
            ASSERT_EQ(v.x, std::trunc(v.x));
            ASSERT_GE(v.x, static_cast<float>(c.least));
            ASSERT_LE(v.x, static_cast<float>(c.most));
            ASSERT_EQ(v.y, 0.0f);
            ASSERT_EQ(v.z, 0.0f);
            ASSERT_EQ(v.w, 0.0f);
            lowest = std::min(lowest, static_cast<int>(v.x));
            highest = std::max(highest, static_cast<int>(v.x));
        }
        EXPECT_EQ(lowest, c.least);
        EXPECT_EQ(highest, c.most);
        releaseCameraQuakeData();
    }
}

TEST_F(CameraQuakeRunTest, TheSameRecordOverALongerRunHasTheSameShapeStretched) {
    QuakeWriterRecord r = fixedX(
        2, quakeKeys({{0.0f, 0, 0}, {0.08f, 15, 0}, {0.02f, 30, 0}, {0.1f, 45, 1}, {0.0f, 60, 2}}));
    // Envelope 3 stays at 0 while this one is negative, so y has a real range. The keys of both
    // shapes mix the liner values 0, 1 and 2.
    r.envelopes[2] = quakeKeys({{-0.04f, 0, 2}, {-0.01f, 40, 1}, {0.0f, 60, 1}});
    load({r});
    CameraQuake shortRun;
    CameraQuake longRun;
    shortRun.start(2, 1.0f);
    longRun.start(2, 3.0f);
    std::vector<float> shortValues;
    // 0.125 s of 1 s and 0.375 s of 3 s are the same eighth of a run, exact in binary, which is
    // why the values can be compared for equality.
    for (int frame = 1; frame <= 9; ++frame) {
        shortRun.update(0.125f);
        longRun.update(0.375f);
        EXPECT_EQ(shortRun.isActive(), longRun.isActive()) << frame;
        // The eighth step lands exactly on both durations and keeps the quakes running; the ninth
        // ends them.
        EXPECT_EQ(shortRun.isActive(), frame <= 8) << frame;
        // Also compared on the ninth step, since the update that ends a run still advances the
        // envelopes.
        for (int k = 0; k < CameraQuake::kEnvelopeCount; ++k)
            EXPECT_EQ(shortRun.getEnvelope(k)->getValue(), longRun.getEnvelope(k)->getValue())
                << frame << " " << k;
        shortValues.push_back(shortRun.getEnvelope(0)->getValue());
        if (frame <= 8) {
            // Only x is compared: its two bounds are equal, while y is drawn separately for each
            // quake and may differ.
            EXPECT_EQ(shortRun.getOffset().x, longRun.getOffset().x) << frame;
        }
    }
    // The shape is not flat: frame 15 peaks above frame 30.
    EXPECT_GT(shortValues[1], shortValues[3]);
}

TEST_F(CameraQuakeRunTest, AnyNonZeroLoopLoopsTheQuakeAndOnlyOneLoopsTheEnvelope) {
    for (const std::int32_t bLoop : {0, 1, 2, -1}) {
        SCOPED_TRACE(bLoop);
        QuakeWriterRecord r = fixedX(0, quakeKeys({{0.0f, 0, 1}, {0.1f, 60, 1}}));
        // The flag sits on a z envelope that is constantly 0, showing that any of the six can make
        // the whole quake loop, not just the one that moves it.
        r.envelopes[4].bLoop = bLoop;
        load({r});
        CameraQuake quake;
        quake.start(0, 1.0f);
        EXPECT_EQ(quake.isLooping(), bLoop != 0);
        EXPECT_EQ(quake.getEnvelope(4)->isLooping(), bLoop == 1);
        EXPECT_FALSE(quake.getEnvelope(0)->isLooping());
        // 1.25 s of a 1 s run: a looping quake wraps to 0.25 s, another ends and clears its
        // elapsed time.
        for (int frame = 0; frame < 5; ++frame) quake.update(0.25f);
        EXPECT_EQ(quake.isActive(), bLoop != 0);
        EXPECT_EQ(quake.getElapsed(), bLoop != 0 ? 0.25f : 0.0f);
        releaseCameraQuakeData();
    }
}

TEST_F(CameraQuakeRunTest, AStartDuringARunKeepsTheElapsedTimeAndTheLoopFlag) {
    // The final argument sets the loop flag on the x envelopes of record 5; records 0 and 6 do not
    // loop.
    QuakeWriterRecord looping = fixedX(5, quakeKeys({{0.0f, 0, 1}, {0.1f, 60, 1}}, 1));
    load({fixedX(0, quakeKeys({{0.0f, 0, 1}, {0.1f, 60, 1}})), looping,
          fixedX(6, quakeConstant(0.02f))});
    CameraQuake quake;
    quake.start(0, 2.0f);
    for (int frame = 0; frame < 3; ++frame) quake.update(0.5f);
    // Three quarters of the run: 0.75 of the way from 0 to 0.1.
    EXPECT_EQ(quake.getEnvelope(0)->getValue(), 0.075f);
    quake.start(6, 2.0f);
    EXPECT_EQ(quake.getElapsed(), 1.5f);
    expectOffset(quake, 2.0f, 0.0f, 0.0f);  // the new record from its first key
    quake.update(0.5f);
    // Elapsed is exactly 2 s here, not yet past the duration.
    EXPECT_TRUE(quake.isActive());
    quake.update(0.5f);  // the rest of the old run: over at 2.5 s
    EXPECT_FALSE(quake.isActive());

    // The run before has ended, so elapsed is 0 again. No update comes between the two starts,
    // which leaves the loop flag as the only thing carried from record 5.
    quake.start(5, 1.0f);
    quake.start(0, 1.0f);  // does not loop itself, but the earlier start's flag stays
    EXPECT_TRUE(quake.isLooping());
    // 3 s of a 1 s run; without the kept flag the quake would have ended on the third update.
    for (int frame = 0; frame < 6; ++frame) quake.update(0.5f);
    EXPECT_TRUE(quake.isActive());
    quake.stop();
    EXPECT_FALSE(quake.isLooping());
    EXPECT_EQ(quake.getElapsed(), 0.0f);
}

TEST_F(CameraQuakeRunTest, AStartWithoutARecordChangesNothing) {
    load({fixedX(0, quakeKeys({{0.0f, 0, 1}, {0.1f, 60, 1}}))});
    CameraQuake quake;
    // The first id past the table, a negative one and the largest possible one.
    for (const std::int32_t id : {10, -1, INT32_MAX}) {
        quake.start(id, 1.0f);
        EXPECT_FALSE(quake.isActive()) << id;
        EXPECT_EQ(quake.getDuration(), 0.0f) << id;
        // The envelopes are still the empty ones from the constructor.
        EXPECT_EQ(quake.getEnvelope(0)->keyCount(), 0u) << id;
    }
    quake.start(0, 2.0f);
    quake.update(1.0f);
    const float value = quake.getEnvelope(0)->getValue();
    // start returns before it stores the duration, so the 5 s are dropped and the running quake
    // goes on untouched.
    quake.start(10, 5.0f);
    EXPECT_TRUE(quake.isActive());
    EXPECT_EQ(quake.getDuration(), 2.0f);
    EXPECT_EQ(quake.getElapsed(), 1.0f);
    EXPECT_EQ(quake.getEnvelope(0)->getValue(), value);
    // Without a table no id has a record.
    releaseCameraQuakeData();
    CameraQuake idle;
    idle.start(0, 1.0f);
    EXPECT_FALSE(idle.isActive());
}

TEST_F(CameraQuakeRunTest, AnEnvelopeTakesOneToSixteenKeysWhateverItsNum) {
    QuakeWriterRecord r = fixedX(0, quakeKeys({{0.02f, 0, 1}, {0.04f, 60, 1}}));
    r.envelopes[0].withNum = false;  // the file's default, 0
    r.envelopes[1].num = -3;
    std::vector<QuakeWriterKey> many;
    // Sixteen keys four frames apart, from 0 at frame 0 to 0.15 at frame 60.
    for (std::int32_t j = 0; j < 16; ++j) many.push_back({0.01f * static_cast<float>(j), j * 4, 1});
    r.envelopes[2] = quakeKeys(many);
    // More than the sixteen keys an envelope holds; start brings it down to 16.
    r.envelopes[2].num = 40;
    load({r});
    // The table keeps the number as read; it is corrected only in the copy that start makes.
    ASSERT_EQ(getCameraQuakeData(0)->envelopes[0].num, 0);
    CameraQuake quake;
    quake.start(0, 1.0f);
    for (int k : {0, 1}) {
        EXPECT_EQ(quake.getEnvelope(k)->keyCount(), 1u) << k;
        EXPECT_FLOAT_EQ(quake.getEnvelope(k)->getValue(), 0.02f) << k;
    }
    EXPECT_EQ(quake.getEnvelope(2)->keyCount(), 16u);
    // The end value is that of the sixteenth key, so none was cut off.
    EXPECT_FLOAT_EQ(quake.getEnvelope(2)->getEndValue(), 0.15f);
    quake.update(0.5f);
    // Had both keys been loaded, half the run would give 0.03 and an offset of 3.
    EXPECT_EQ(quake.getOffset().x, 2.0f);  // one key: a constant
}

}  // namespace
}  // namespace camera_quake_test
