// Effect-base curves: the table's load and its checks, and the row player's timing, keys,
// easing and channel conversions, on tables written by the test writer.
#include "camera/effect/effect_base.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/framework/active_object_registry.h"
#include "app/framework/framework.h"
#include "scene/curve/curve_file.h"
#include "scene/curve/easing.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/coded_file_writer.h"
#include "testing/curve_file_writer.h"
#include "testing/effect_base_writer.h"

namespace effect_base_test {
namespace {

using z64test::EffectBaseWriterFile;
using z64test::EffectBaseWriterRow;
using z64test::effectBaseKey;

// Radians in one degree, as a float. Rotations are written to the table in degrees but evaluated
// in radians, so an expected 45 becomes about 0.7854.
constexpr float kDegree = 0.017453292f;

class EffectBaseTest : public z64test::RootFolderTest {
protected:
    void SetUp() override {
        z64test::RootFolderTest::SetUp();
        // A table that already holds rows is not read again, so rows left by an earlier test would
        // make the next load answer true without looking at its file.
        activeObjectRegistry().effectBaseStorage().clear();
    }
    void TearDown() override {
        activeObjectRegistry().effectBaseStorage().clear();
        // An ASSERT that fails ends the test body early, but TearDown still runs, so the curve
        // file is released here and not at the end of the easing test.
        vantor::releaseCurveFile();
        z64test::RootFolderTest::TearDown();
    }
    // Writes the file without loading it, so that a test can check the load's own answer or set up
    // state before it.
    void writeTable(const EffectBaseWriterFile& file) {
        z64test::writeHostFile(folder, kEffectBaseFile, z64test::effectBaseFile(file));
    }
    // Writes the rows as a table and loads it.
    void loadRows(const std::vector<EffectBaseWriterRow>& rows) {
        // Call this on an empty table, so at most once per test; a second load would keep the
        // first rows and the count check would fail. A failed ASSERT in here returns from this
        // helper only, and the calling test goes on.
        EffectBaseWriterFile file;
        file.rows = rows;
        writeTable(file);
        ASSERT_TRUE(loadEffectBaseTable());
        ASSERT_EQ(effectBaseRowCount(), static_cast<std::int32_t>(rows.size()));
    }
    // Sets only the length and the keys. The base vectors keep the writer's defaults, which the
    // expected values below rely on: position and rotation 0, scale 100 and colour 255.
    static EffectBaseWriterRow row(std::int16_t frames,
                                   std::vector<z64test::EffectBaseWriterKey> keys = {}) {
        EffectBaseWriterRow r;
        r.frameCount = frames;
        r.keys = std::move(keys);
        return r;
    }
    static std::vector<float> value(const EffectBase& e, int channel) {
        // Filled with 9 so that a component evaluate leaves unwritten shows up, where a start of 0
        // would pass for the zeros expected of a missing row or channel.
        float out[4] = {9, 9, 9, 9};
        e.evaluate(out, channel);
        return {out[0], out[1], out[2], out[3]};
    }
};

// Two rows, written with wide rows and keys so the skips are exercised.
EffectBaseWriterFile twoRowTable() {
    EffectBaseWriterFile file;
    file.rowBytes = 40;
    file.keyBytes = 20;
    EffectBaseWriterRow first;
    first.frameCount = 30;
    first.reserved[0] = 5;
    first.reserved[1] = -6;
    first.position[0] = 1;
    first.position[1] = 2;
    first.position[2] = 3;
    first.rotation[1] = 45;
    first.scale[2] = 50;
    first.colour[0] = 10;
    first.colour[3] = 128;
    // The arguments are channel, start frame, end frame and then up to four targets. A target left
    // out is stored as the keep marker, so the first key moves x alone to 7 and its y reads back
    // as kEffectBaseKeep.
    first.keys = {effectBaseKey(0, 0, 10, 7), effectBaseKey(3, 5, 6, 1, 2, 3, 4)};
    // Non-zero values in fields that would otherwise be easy to miss: reading ease or reserved
    // from a wrong offset then gives a wrong number in the load test.
    first.keys[1].ease = 9;
    first.keys[1].reserved = 77;
    EffectBaseWriterRow second;
    second.frameCount = 12;
    // -32768 written out as a target means keep, so this key leaves the x scale at its base and
    // sets only y, to 300.
    second.keys = {effectBaseKey(2, 1, 2, -32768, 300)};
    file.rows = {first, second};
    return file;
}

TEST_F(EffectBaseTest, RowsAndKeysLoadInFileOrder) {
    writeTable(twoRowTable());
    ASSERT_TRUE(loadEffectBaseTable());
    ASSERT_EQ(effectBaseRowCount(), 2);
    EffectBaseRow r;
    ASSERT_TRUE(getEffectBaseRow(0, r));
    EXPECT_EQ(r.frameCount, 30);
    EXPECT_EQ(r.keyCount, 2);
    EXPECT_EQ(r.reserved[0], 5);
    EXPECT_EQ(r.reserved[1], -6);
    // One line per channel: position, rotation, scale, colour. Components the table writer was not
    // given show its defaults, such as 100 for two of the scales, and the fourth component of the
    // first three channels reads 0.
    const std::int16_t base[4][4] = {{1, 2, 3, 0}, {0, 45, 0, 0}, {100, 100, 50, 0},
                                     {10, 255, 255, 128}};
    for (int v = 0; v < 4; ++v)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(r.base[v][c], base[v][c]) << v << " " << c;
    ASSERT_EQ(r.keys.size(), 2u);
    EXPECT_EQ(r.keys[0].targets[0], 7);
    EXPECT_EQ(r.keys[0].targets[1], kEffectBaseKeep);
    EXPECT_EQ(r.keys[0].endFrame, 10);
    EXPECT_EQ(r.keys[1].channel, 3);
    EXPECT_EQ(r.keys[1].ease, 9);
    EXPECT_EQ(r.keys[1].startFrame, 5);
    EXPECT_EQ(r.keys[1].targets[3], 4);
    EXPECT_EQ(r.keys[1].reserved, 77);
    // The same r is filled again, so this also checks that the second row's single key replaces
    // the first row's two instead of joining them.
    ASSERT_TRUE(getEffectBaseRow(1, r));
    EXPECT_EQ(r.frameCount, 12);
    ASSERT_EQ(r.keys.size(), 1u);
    EXPECT_EQ(r.keys[0].channel, 2);
    EXPECT_EQ(r.keys[0].targets[1], 300);
    // Index 2 equals the row count and is the first one outside the table.
    EXPECT_FALSE(getEffectBaseRow(2, r));
    EXPECT_FALSE(getEffectBaseRow(-1, r));
}

TEST_F(EffectBaseTest, AMalformedHeaderOrShortFileLeavesTheTableEmpty) {
    EXPECT_FALSE(loadEffectBaseTable());  // no file
    EXPECT_EQ(effectBaseRowCount(), 0);
    struct Case {
        const char* what;
        // Edits a fresh copy of the two-row table before it is written. The lambdas capture
        // nothing, which lets them convert to plain function pointers.
        void (*change)(EffectBaseWriterFile&);
        bool read;
        std::int32_t rows;
    };
    // The sound file has a 20-byte header, two rows of 40 bytes and three keys of 20, so the keys
    // begin at 100 and the file ends at 160. "Keys cut" stops at 159, one byte short of the last
    // key. "Rows past the end" claims rows up to 340. "End between rows" leaves 79 bytes for rows,
    // and 79 / 40 gives one whole row.
    const Case cases[] = {
        {"sound", [](EffectBaseWriterFile&) {}, true, 2},
        {"no rows", [](EffectBaseWriterFile& f) { f.rows.clear(); }, true, 0},
        {"tag", [](EffectBaseWriterFile& f) { f.tag += 1; }, false, 0},
        {"rows not after the header", [](EffectBaseWriterFile& f) { f.firstRow = 24; }, false, 0},
        {"row size 33", [](EffectBaseWriterFile& f) { f.headerRowBytes = 33; }, false, 0},
        {"row size 0", [](EffectBaseWriterFile& f) { f.headerRowBytes = 0; }, false, 0},
        {"key size 15", [](EffectBaseWriterFile& f) { f.headerKeyBytes = 15; }, false, 0},
        {"key size 0", [](EffectBaseWriterFile& f) { f.headerKeyBytes = 0; }, false, 0},
        {"rows past the end", [](EffectBaseWriterFile& f) { f.rowsEnd = 20 + 8 * 40; }, false, 0},
        {"end before the rows", [](EffectBaseWriterFile& f) { f.rowsEnd = 10; }, false, 0},
        {"short header", [](EffectBaseWriterFile& f) { f.cutTo = 19; }, false, 0},
        {"keys cut", [](EffectBaseWriterFile& f) { f.cutTo = 20 + 2 * 40 + 2 * 20 + 19; }, false,
         0},
        {"key count past the file",
         [](EffectBaseWriterFile& f) { f.rows[1].keyCount = 32767; }, false, 0},
        // A negative count reads no keys: the following row's keys come earlier.
        {"negative key count", [](EffectBaseWriterFile& f) { f.rows[1].keyCount = -1; }, true, 2},
        // A row stride the header understates: fewer, misread rows whose keys still fit.
        {"end between rows", [](EffectBaseWriterFile& f) { f.rowsEnd = 20 + 40 + 39; }, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Needed for each case: after one that loads, the filled table would make the following
        // load answer true without reading its file.
        activeObjectRegistry().effectBaseStorage().clear();
        EffectBaseWriterFile file = twoRowTable();
        c.change(file);
        writeTable(file);
        EXPECT_EQ(loadEffectBaseTable(), c.read);
        // The count is checked besides the answer because a table without rows is a successful
        // load with a count of 0, the same count as a failure.
        EXPECT_EQ(effectBaseRowCount(), c.rows);
        if (!c.read) {
            // A failure can come late, as when only the last key is cut, and even then no row read
            // before it may stay behind.
            EXPECT_TRUE(activeObjectRegistry().effectBaseStorage().empty());
        }
    }
}

TEST_F(EffectBaseTest, ASecondLoadKeepsTheTableAndTheQuitFlagDropsTheKeys) {
    writeTable(twoRowTable());
    {
        vantor::VNFramework framework;
        // The flag is up only while the table is read. The load still succeeds and keeps the rows;
        // what it leaves out is their keys.
        framework.exitRequested = 1;
        ASSERT_TRUE(loadEffectBaseTable());
        framework.exitRequested = 0;
    }
    ASSERT_EQ(effectBaseRowCount(), 2);
    EffectBaseRow r;
    ASSERT_TRUE(getEffectBaseRow(0, r));
    EXPECT_EQ(r.frameCount, 30);
    EXPECT_EQ(r.keyCount, 2);
    // keyCount still says 2 while the vector is empty, so code that walks the keys has to go by
    // keys.size().
    EXPECT_TRUE(r.keys.empty());

    // The table holds rows: another file is not read.
    EffectBaseWriterFile other;
    // Three rows against the two already loaded, so that a second read would change the count.
    other.rows = {row(5), row(6), row(7)};
    writeTable(other);
    EXPECT_TRUE(loadEffectBaseTable());
    EXPECT_EQ(effectBaseRowCount(), 2);
}

TEST_F(EffectBaseTest, ARowIsAnsweredUntilAnUpdateBeginsAtItsEnd) {
    loadRows({row(60)});
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop);
        EffectBase e(0, 0);
        ASSERT_TRUE(e.hasRow());
        EXPECT_EQ(e.rowIndex(), 0);
        e.setLoop(loop);
        // Sixty frames last 1.0 second. An update judges the time at which it begins and only then
        // adds its step, so the fourth still answers true although it reaches the end. Steps of
        // 0.25 are exact in binary, which puts the time at exactly 1.0.
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(e.update(0.25f)) << i;  // begins at 0, 0.25, 0.5, 0.75
            EXPECT_TRUE(e.isPlaying());
        }
        EXPECT_FLOAT_EQ(e.time(), 1.0f);
        EXPECT_EQ(e.update(0.25f), loop);  // begins at 1.0
        EXPECT_EQ(e.isPlaying(), loop);
        if (loop) {
            // The looping update restarts at 0 and does not add its own 0.25.
            EXPECT_EQ(e.time(), 0.0f);
        } else {
            EXPECT_FALSE(e.update(0.25f));
        }
    }
    // Just below the end still answers.
    EffectBase late(0, 0);
    // Frame 59.5 is about 0.992 seconds, just inside the row. The step of 0.5 goes well past the
    // end, yet only the next update answers false, even with a step of 0.
    late.setTime(59.5f / 60.0f);
    EXPECT_TRUE(late.update(0.5f));
    EXPECT_FALSE(late.update(0.0f));
}

TEST_F(EffectBaseTest, TheDelayHoldsTheTimeThenPassesItsOvershoot) {
    loadRows({row(60)});
    EffectBase e(0, 30);
    EXPECT_FLOAT_EQ(e.getRemainingTime(), 1.5f);
    // The 30-frame delay is 0.5 seconds. Steps of 0.2 leave 0.3, then 0.1; the third goes 0.1 past
    // the delay, and that excess becomes the row's first time.
    const float times[] = {0.0f, 0.0f, 0.1f, 0.3f, 0.5f};
    for (float t : times) {
        EXPECT_TRUE(e.update(0.2f));
        EXPECT_NEAR(e.time(), t, 1e-5f);
    }
    EXPECT_NEAR(e.getRemainingTime(), 1.0f + e.delay() - 0.5f, 1e-6f);
}

TEST_F(EffectBaseTest, KeysFollowEachOtherAndHoldTheirTargets) {
    loadRows({row(90, {effectBaseKey(1, 0, 30, -32768, 90), effectBaseKey(1, 30, 60, -32768, 180)})});
    EffectBase e(0, 0);
    struct Case {
        int frame;
        float degrees;
    };
    // The second key starts from the target of the first, not from the base: frame 45 is halfway
    // from 90 to 180, so 135. Starting from the base of 0 it would be 90. After frame 60 the last
    // target holds.
    for (const Case& c : {Case{0, 0.0f}, Case{15, 45.0f}, Case{30, 90.0f}, Case{45, 135.0f},
                          Case{60, 180.0f}, Case{89, 180.0f}}) {
        e.setTime(static_cast<float>(c.frame) / 60.0f);
        const std::vector<float> v = value(e, 1);
        EXPECT_NEAR(v[1], c.degrees * kDegree, 1e-5f) << c.frame;
        EXPECT_EQ(v[0], 0.0f);
        EXPECT_EQ(v[2], 0.0f);
    }
    // The end is the last frame, 89 of 90, so the time stays one frame short of the row's length.
    EXPECT_EQ(e.jumpToEnd(), 89);
    EXPECT_FLOAT_EQ(e.time(), 89.0f / 60.0f);
}

TEST_F(EffectBaseTest, ChannelsConvertAndKeptComponentsStay) {
    // Keys from frame 0 to frame 0 apply at once, so time 0 already shows targets next to kept
    // base values.
    EffectBaseWriterRow r = row(60, {effectBaseKey(0, 0, 0, -32768, 40, -32768, 9),
                                     effectBaseKey(2, 0, 0, 200, -32768, 50),
                                     effectBaseKey(3, 0, 0, -32768, 0)});
    r.position[0] = 10;
    r.position[1] = 20;
    r.position[2] = -30;
    r.rotation[0] = 180;
    r.rotation[2] = -90;
    r.colour[0] = 51;
    r.colour[3] = 0;
    loadRows({r});
    EffectBase e(0, 0);
    struct Case {
        int channel;
        std::vector<float> expected;
    };
    // Position passes through with y negated, so the target 40 gives -40. Rotation turns degrees
    // into radians and has no key here. Scale is divided by 100, so 200 gives 2 and the kept 100
    // gives 1. Colour is divided by 255, so 51 gives 0.2.
    const Case cases[] = {
        {0, {10.0f, -40.0f, -30.0f, 9.0f}},
        {1, {180.0f * kDegree, 0.0f, -90.0f * kDegree, 0.0f}},
        {2, {2.0f, 1.0f, 0.5f, 0.0f}},
        {3, {0.2f, 0.0f, 1.0f, 0.0f}},
        {4, {0.0f, 0.0f, 0.0f, 0.0f}},  // no base vector: nothing
    };
    for (const Case& c : cases) {
        const std::vector<float> v = value(e, c.channel);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(v[i], c.expected[i], 1e-6f) << c.channel << " " << i;
    }
}

TEST_F(EffectBaseTest, AnEaseKindRunsThroughTheCurveTable) {
    // Curve 5: 0 to 1 over the first half of its run, then held at 1.
    z64test::CurveWriterEntry curve;
    curve.number = 5;
    curve.num = 3;
    curve.keys = {{0.0f, 0, 1}, {1.0f, 30, 1}, {1.0f, 60, 1}};
    const std::string xml = z64test::curveFileXml({curve});
    z64test::writeHostFile(folder, "Saves/curve/curve_data.xml",
                           std::span(reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()));
    ASSERT_TRUE(vantor::loadCurveFile("Saves/curve/curve_data.xml", 72));

    // Each row runs red from 0 to 255 over 60 frames, so the evaluated value is itself the eased
    // fraction.
    auto eased = [](std::uint8_t ease) {
        z64test::EffectBaseWriterKey k = effectBaseKey(3, 0, 60, 255);
        k.ease = ease;
        return row(60, {k});
    };
    EffectBaseWriterRow a = eased(5);
    a.colour[0] = 0;
    EffectBaseWriterRow b = eased(255);
    b.colour[0] = 0;
    EffectBaseWriterRow c = eased(72 + 1);
    c.colour[0] = 0;
    loadRows({a, b, c});
    struct Case {
        int row;
        float expected;  // fraction of the way at frame 15
    };
    const float easing = vantor::evaluateEasing(1, 0.25f, 0.0f, 1.0f, 1.0f);
    // If this easing matched the linear value at this time, the third case could not show that the
    // easing was applied.
    ASSERT_NE(easing, 0.25f);
    // Time 0.25 is frame 15, a quarter of the run. Curve 5 is then halfway up its rising part and
    // gives 0.5; kind 255 is linear and gives 0.25; kind 73 selects easing 73 - 72 = 1.
    for (const Case& k : {Case{0, 0.5f}, Case{1, 0.25f}, Case{2, easing}}) {
        EffectBase e(k.row, 0);
        e.setTime(0.25f);
        EXPECT_NEAR(value(e, 3)[0], k.expected, 1e-5f) << k.row;
    }
}

TEST_F(EffectBaseTest, AKeyEndingAtOrBeforeItsStartAppliesOnceReached) {
    // One key has no length and the other ends before it starts. Dividing by their lengths would
    // give 0 / 0 at frame 20 and a negative run for the second.
    loadRows({row(60, {effectBaseKey(2, 20, 20, 300), effectBaseKey(2, 30, 10, -32768, 400)})});
    EffectBase e(0, 0);
    struct Case {
        int frame;
        float x, y;
    };
    // The start frame alone decides: at frame 29 the second key's end, 10, is long past, but y
    // stays 1.0 until frame 30.
    for (const Case& c : {Case{19, 1.0f, 1.0f}, Case{20, 3.0f, 1.0f}, Case{29, 3.0f, 1.0f},
                          Case{30, 3.0f, 4.0f}}) {
        e.setTime(static_cast<float>(c.frame) / 60.0f);
        const std::vector<float> v = value(e, 2);
        EXPECT_FLOAT_EQ(v[0], c.x) << c.frame;
        EXPECT_FLOAT_EQ(v[1], c.y) << c.frame;
    }
}

TEST_F(EffectBaseTest, ARowOutsideTheTableLeavesNoRow) {
    {
        // Before the table loads.
        EffectBase e(0, 10);
        EXPECT_FALSE(e.hasRow());
        EXPECT_FALSE(e.isPlaying());
        EXPECT_FALSE(e.update(0.1f));
        EXPECT_EQ(value(e, 2), std::vector<float>(4, 0.0f));
        EXPECT_EQ(e.jumpToEnd(), -1);
    }
    loadRows({row(60)});
    // With one row loaded, 1 is the first index past the end.
    for (std::int32_t index : {1, -1, 1000000}) {
        EffectBase e(0, 0);
        ASSERT_TRUE(e.isPlaying());
        // The player is already running row 0, so a bad index has to drop that row and not let it
        // play on.
        e.setRow(index, 0);
        EXPECT_FALSE(e.hasRow()) << index;
        EXPECT_FALSE(e.isPlaying());
        EXPECT_EQ(e.rowIndex(), -1);
        EXPECT_FALSE(e.update(0.1f));
        EXPECT_EQ(value(e, 3), std::vector<float>(4, 0.0f));
    }
    // Started by a row of the caller's own.
    EffectBaseRow own;
    own.frameCount = 6;
    own.base[3][0] = 255;
    // Index 5 is outside the one-row table, so the player begins without a row and start supplies
    // one.
    EffectBase e(5, 0);
    e.start(&own, 0);
    EXPECT_TRUE(e.hasRow());
    // A row passed by pointer has no table index, so rowIndex answers -1 while a row is playing;
    // hasRow is the test for having one.
    EXPECT_EQ(e.rowIndex(), -1);
    EXPECT_FLOAT_EQ(value(e, 3)[0], 1.0f);
    e.start(nullptr, 0);
    EXPECT_FALSE(e.isPlaying());
}

TEST_F(EffectBaseTest, TheSampleTablePlaysEveryRow) {
    z64test::writeHostFile(folder, kEffectBaseFile, z64test::effectBaseSampleTable());
    ASSERT_TRUE(loadEffectBaseTable());
    ASSERT_EQ(effectBaseRowCount(), 4);
    for (std::int32_t r = 0; r < 4; ++r) {
        EffectBase e(r, 0);
        int updates = 0;
        // The cap ends the loop for a row that never finishes, which then fails the check below
        // instead of hanging the run.
        while (e.update(1.0f / 60.0f) && updates < 1000) {
            ++updates;
            for (int c = 0; c < 4; ++c)
                for (float v : value(e, c)) EXPECT_TRUE(std::isfinite(v)) << r;
        }
        EXPECT_GT(updates, 30) << r;
        EXPECT_LT(updates, 1000) << r;
    }
}

}  // namespace
}  // namespace effect_base_test
