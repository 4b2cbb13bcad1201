// Presented frames and snapshots: the settings, the kept frame, PNG files and failed writes.
#include "platform/d3d9/snapshots.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/d3d9/png_image.h"

namespace d3d9 {
namespace {

namespace fs = std::filesystem;

// Checks the settings parser, the kept frame and the written PNG files against pixels worked out
// here. The fixture gives each test that uses it an empty folder of its own and removes it
// afterwards. snapTestFrame builds padded input, snapTestPacked and snapTestSolid build the bytes
// that lastFrame must answer, and snapTestRead loads a written file back. Files are compared with
// the opaque form even for A8R8G8B8 frames, because save drops the alpha.
class SnapshotsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name keep tests that run at the same time out of each
        // other's folders.
        dir_ = fs::temp_directory_path() /
               ("z64-snap-" + std::to_string(::getpid()) + "-" + info->name());
        // Clears what an earlier run with the same process id may have left. create_directories
        // answers true only when it makes something, so the assertion below would fail on a
        // leftover folder.
        fs::remove_all(dir_);
        ASSERT_TRUE(fs::create_directories(dir_));
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload does not throw on a failed removal, so cleaning up cannot fail a
        // test that passed.
        fs::remove_all(dir_, ec);
    }
    SnapshotPolicy policyFor(const fs::path& folder, unsigned every) const {
        SnapshotPolicy p;
        p.folder = folder.string().c_str();
        p.every = every;
        return p;
    }
    std::vector<std::string> names(const fs::path& folder) const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename());
        // A directory iterator has no fixed order; sorting lets the result be compared with a
        // literal list.
        std::sort(out.begin(), out.end());
        return out;
    }
    fs::path dir_;
};

// A width x height A8R8G8B8 frame, rows pitch bytes apart, each pixel distinct and tagged with
// the seed; padding bytes are 0xEE.
std::vector<std::uint8_t> snapTestFrame(UINT width, UINT height, UINT pitch, unsigned seed) {
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(pitch) * height, 0xEE);
    for (UINT y = 0; y < height; ++y) {
        for (UINT x = 0; x < width; ++x) {
            std::uint8_t* p = bits.data() + static_cast<std::size_t>(pitch) * y + x * 4;
            // The seed separates frames of the same size, and x and y separate the pixels within
            // one. With seed 1, pixel (1, 1) is 8, 14, 39, 17.
            p[0] = static_cast<std::uint8_t>(seed * 7 + x);
            p[1] = static_cast<std::uint8_t>(seed * 13 + y);
            p[2] = static_cast<std::uint8_t>(seed * 31 + x * 3 + y * 5);
            p[3] = static_cast<std::uint8_t>(0x10 * x + y);  // not 255
        }
    }
    return bits;
}

// The frame packed tightly, with alpha forced to 255 when opaque.
std::vector<std::uint8_t> snapTestPacked(const std::vector<std::uint8_t>& bits, UINT width,
                                         UINT height, UINT pitch, bool opaque) {
    std::vector<std::uint8_t> out;
    for (UINT y = 0; y < height; ++y) {
        const std::uint8_t* row = bits.data() + static_cast<std::size_t>(pitch) * y;
        // Takes width * 4 bytes of each row, so a 0xEE padding byte that reached the kept frame
        // would show up as a difference.
        out.insert(out.end(), row, row + width * 4);
    }
    if (opaque) {
        for (std::size_t i = 3; i < out.size(); i += 4) out[i] = 0xFF;
    }
    return out;
}

// Spells out the byte order again with its own shifts, so a wrong order in the keeper's solid
// frames cannot cancel out in the comparison.
std::vector<std::uint8_t> snapTestSolid(UINT width, UINT height, D3DCOLOR color, bool opaque) {
    std::vector<std::uint8_t> out;
    for (UINT i = 0; i < width * height; ++i) {
        out.push_back(static_cast<std::uint8_t>(color));
        out.push_back(static_cast<std::uint8_t>(color >> 8));
        out.push_back(static_cast<std::uint8_t>(color >> 16));
        out.push_back(opaque ? 0xFF : static_cast<std::uint8_t>(color >> 24));
    }
    return out;
}

std::vector<std::uint8_t> snapTestRead(const fs::path& path, UINT& width, UINT& height) {
    std::vector<std::uint8_t> bgra;
    // ASSERT_TRUE cannot be used in a function that returns a value. After a failed read the test
    // goes on, with the failure already recorded.
    EXPECT_TRUE(readPng(path.c_str(), width, height, bgra)) << path;
    return bgra;
}

TEST(SnapshotSettings, ParsesFolderAndEvery) {
    // ok depends on the folder alone: a malformed every still gives true, with expectEvery 0.
    struct Case {
        const char* folder;
        const char* every;
        bool ok;
        unsigned expectEvery;
    };
    // The numbers sit on both sides of the limit: 1000000000 is accepted and 1000000001 gives 0.
    // The row of nines would overflow even 64 bits if the parser did not stop early.
    const Case cases[] = {
        {nullptr, nullptr, false, 0},
        {nullptr, "5", false, 0},
        {"", "5", false, 0},
        {"/shots", nullptr, true, 0},
        {"/shots", "", true, 0},
        {"/shots", "1", true, 1},
        {"/shots", "60", true, 60},
        {"/shots", "0060", true, 60},
        {"/shots", "1000000000", true, 1000000000u},
        {"/shots", "1000000001", true, 0},
        {"/shots", "4294967297", true, 0},  // wraps to 1 in 32 bits
        {"/shots", "99999999999999999999999999", true, 0},
        {"/shots", "0", true, 0},
        {"/shots", "-3", true, 0},
        {"/shots", "+3", true, 0},
        {"/shots", " 3", true, 0},
        {"/shots", "3 ", true, 0},
        {"/shots", "12a", true, 0},
        {"/shots", "1e3", true, 0},
        {"relative/shots", "2", true, 2},
    };
    for (const Case& c : cases) {
        // A std::string must not be built from a null pointer, so null settings are shown as text.
        SCOPED_TRACE(std::string(c.folder ? c.folder : "(null)") + " / " +
                     (c.every ? c.every : "(null)"));
        SnapshotPolicy out;
        // Stale values show that the function resets both fields, also when it returns false.
        out.folder = "stale";
        out.every = 77;
        EXPECT_EQ(snapshotPolicyFromSettings(c.folder, c.every, out), c.ok);
        EXPECT_EQ(std::string(out.folder.c_str()), c.ok ? c.folder : "");
        EXPECT_EQ(out.every, c.expectEvery);
    }
}

TEST(SnapshotSettings, ProcessPolicyIsSharedSafelyBetweenThreads) {
    // The policy belongs to the whole process, so it is put back at the end for the tests that
    // follow.
    const SnapshotPolicy saved = snapshotPolicy();
    SnapshotPolicy a;
    a.folder = "/a-rather-long-folder-name-that-does-not-fit-a-short-string/shots";
    a.every = 3;
    // a and b differ in both fields, so a copy with the folder of one and the number of the other
    // matches neither and is counted as mixed.
    SnapshotPolicy b;
    b.folder = "/b";
    b.every = 9;
    setSnapshotPolicy(a);
    EXPECT_EQ(snapshotPolicy().folder, a.folder);
    EXPECT_EQ(snapshotPolicy().every, 3u);

    // A reader never sees a mix of the two policies while a writer switches between them.
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i) setSnapshotPolicy(i % 2 == 0 ? b : a);
    });
    int mixed = 0;
    for (int i = 0; i < 2000; ++i) {
        const SnapshotPolicy seen = snapshotPolicy();
        const bool isA = seen.folder == a.folder && seen.every == a.every;
        const bool isB = seen.folder == b.folder && seen.every == b.every;
        if (!isA && !isB) ++mixed;
    }
    // The writer must be done before the saved policy is restored, or one of its later calls could
    // overwrite it. It also uses a and b by reference.
    writer.join();
    EXPECT_EQ(mixed, 0);
    setSnapshotPolicy(saved);
}

TEST_F(SnapshotsTest, NothingBeforeTheFirstPresent) {
    FrameKeeper keeper;
    // Recognisable start values show that a refused lastFrame leaves all three outputs untouched.
    UINT w = 5, h = 6;
    std::vector<std::uint8_t> bgra(3, 0x42);
    EXPECT_FALSE(keeper.lastFrame(w, h, bgra));
    EXPECT_EQ(w, 5u);
    EXPECT_EQ(h, 6u);
    EXPECT_EQ(bgra, std::vector<std::uint8_t>(3, 0x42));
    EXPECT_FALSE(keeper.save((dir_ / "none.png").c_str()));
    EXPECT_FALSE(fs::exists(dir_ / "none.png"));
    EXPECT_EQ(keeper.presents(), 0u);
}

TEST_F(SnapshotsTest, LastFrameOfSolidAndDrawnPresents) {
    // kept is the answer expected from every lastFrame call for the format; opaque says whether
    // alpha must read back as 255.
    struct Case {
        D3DFORMAT format;
        bool kept;
        bool opaque;
    };
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, true, false},
        {D3DFMT_X8R8G8B8, true, true},
        {D3DFMT_R5G6B5, false, false},
        {D3DFMT_A16B16G16R16F, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        FrameKeeper keeper;
        UINT w = 0, h = 0;
        std::vector<std::uint8_t> bgra;

        // The alpha of 0x80 tells the two kept formats apart: A8R8G8B8 answers 0x80 and X8R8G8B8
        // answers 255.
        keeper.presentedClear(3, 2, c.format, 0x80112233u);
        ASSERT_EQ(keeper.lastFrame(w, h, bgra), c.kept);
        if (c.kept) {
            EXPECT_EQ(w, 3u);
            EXPECT_EQ(h, 2u);
            EXPECT_EQ(bgra, snapTestSolid(3, 2, 0x80112233u, c.opaque));
        }

        // A drawn frame with padded rows replaces the solid one; the padding is not kept.
        const auto drawn = snapTestFrame(3, 2, 20, 1);
        // Each row uses 12 of its 20 bytes, which leaves 8 bytes of padding to skip.
        keeper.presented(drawn.data(), 20, 3, 2, c.format);
        ASSERT_EQ(keeper.lastFrame(w, h, bgra), c.kept);
        if (c.kept) {
            EXPECT_EQ(bgra, snapTestPacked(drawn, 3, 2, 20, c.opaque));
        }

        // The kept buffer is reused for a frame of another size.
        const auto larger = snapTestFrame(5, 4, 20, 2);
        // Five pixels fill the 20-byte pitch exactly, the smallest pitch that is accepted for this
        // width.
        keeper.presented(larger.data(), 20, 5, 4, c.format);
        ASSERT_EQ(keeper.lastFrame(w, h, bgra), c.kept);
        if (c.kept) {
            EXPECT_EQ(w, 5u);
            EXPECT_EQ(h, 4u);
            EXPECT_EQ(bgra, snapTestPacked(larger, 5, 4, 20, c.opaque));
        }
        const auto smaller = snapTestFrame(2, 1, 8, 3);
        // The buffer shrinks from 80 bytes to 8; bytes left from the larger frame must not appear
        // in the answer.
        keeper.presented(smaller.data(), 8, 2, 1, c.format);
        ASSERT_EQ(keeper.lastFrame(w, h, bgra), c.kept);
        if (c.kept) {
            EXPECT_EQ(bgra, snapTestPacked(smaller, 2, 1, 8, c.opaque));
        }

        // A solid present after a drawn one answers the colour, not the old pixels.
        keeper.presentedClear(2, 2, c.format, 0x00FF8001u);
        ASSERT_EQ(keeper.lastFrame(w, h, bgra), c.kept);
        if (c.kept) {
            EXPECT_EQ(bgra, snapTestSolid(2, 2, 0x00FF8001u, c.opaque));
        }
        // Two solid and three drawn presents. They count for the formats that are not kept as
        // well.
        EXPECT_EQ(keeper.presents(), 5u);
    }
}

TEST_F(SnapshotsTest, APresentThatCannotBeKeptDropsTheEarlierFrame) {
    FrameKeeper keeper;
    const auto drawn = snapTestFrame(2, 2, 8, 4);
    UINT w = 0, h = 0;
    std::vector<std::uint8_t> bgra;
    struct Case {
        const char* what;
        const std::uint8_t* bits;
        UINT pitch, width, height;
        D3DFORMAT format;
    };
    // Each row breaks one condition of presented and leaves the others met. In the short pitch
    // row, 7 / 4 is 1, less than the width of 2.
    const Case cases[] = {
        {"format", drawn.data(), 8, 2, 2, D3DFMT_R5G6B5},
        {"null bits", nullptr, 8, 2, 2, D3DFMT_A8R8G8B8},
        {"short pitch", drawn.data(), 7, 2, 2, D3DFMT_A8R8G8B8},
        {"empty", drawn.data(), 8, 0, 2, D3DFMT_A8R8G8B8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A good frame is presented again for each case, because the refused present of the case
        // before has dropped it.
        keeper.presented(drawn.data(), 8, 2, 2, D3DFMT_A8R8G8B8);
        ASSERT_TRUE(keeper.lastFrame(w, h, bgra));
        keeper.presented(c.bits, c.pitch, c.width, c.height, c.format);
        EXPECT_FALSE(keeper.lastFrame(w, h, bgra));
        EXPECT_FALSE(keeper.save((dir_ / "dropped.png").c_str()));
    }
    // presentedClear has its own size check, so an empty solid frame is tried separately.
    keeper.presentedClear(0, 4, D3DFMT_A8R8G8B8, 0xFF000000u);
    EXPECT_FALSE(keeper.lastFrame(w, h, bgra));
    // Four cases with two presents each, plus the empty solid one; refused presents count too.
    EXPECT_EQ(keeper.presents(), 9u);
}

TEST_F(SnapshotsTest, SaveWritesTheLastFrameAsAnOpaquePng) {
    FrameKeeper keeper;
    // Rows are 16 bytes of pixels in a pitch of 24, so save must work from the packed copy.
    const auto drawn = snapTestFrame(4, 3, 24, 5);
    keeper.presented(drawn.data(), 24, 4, 3, D3DFMT_A8R8G8B8);
    ASSERT_TRUE(keeper.save((dir_ / "drawn.png").c_str()));
    UINT w = 0, h = 0;
    // RGB only: the frame's alpha is not written, so the picture reads back opaque.
    EXPECT_EQ(snapTestRead(dir_ / "drawn.png", w, h), snapTestPacked(drawn, 4, 3, 24, true));
    EXPECT_EQ(w, 4u);
    EXPECT_EQ(h, 3u);

    // The alpha byte 0x12 must not reach the file; the picture is expected back with 255.
    keeper.presentedClear(7, 5, D3DFMT_X8R8G8B8, 0x12345678u);
    ASSERT_TRUE(keeper.save((dir_ / "solid.png").c_str()));
    EXPECT_EQ(snapTestRead(dir_ / "solid.png", w, h), snapTestSolid(7, 5, 0x12345678u, true));
    EXPECT_EQ(w, 7u);
    EXPECT_EQ(h, 5u);

    // save() itself neither makes folders nor answers true for a path it could not write.
    EXPECT_FALSE(keeper.save((dir_ / "missing" / "solid.png").c_str()));
    EXPECT_FALSE(keeper.save(nullptr));
    // Only writeSnapshot counts failures, so the two failed direct calls of save above leave the
    // number at 0.
    EXPECT_EQ(keeper.failedSnapshots(), 0u);
}

TEST_F(SnapshotsTest, EveryNthPresentAndTheLastFrameAreWritten) {
    struct Case {
        unsigned every;
        unsigned presents;
        // In the sorted order that names() gives. last.png sorts after every frame_ name, and the
        // pop_back below relies on that.
        std::vector<std::string> files;
    };
    // With every 3 and 7 presents, numbers 3 and 6 are written. With every 10 and 4 presents no
    // multiple is reached, so finish writes the only file.
    const std::vector<Case> cases = {
        {0, 3, {"last.png"}},
        {1, 3, {"frame_000001.png", "frame_000002.png", "frame_000003.png", "last.png"}},
        {2, 5, {"frame_000002.png", "frame_000004.png", "last.png"}},
        {3, 7, {"frame_000003.png", "frame_000006.png", "last.png"}},
        {10, 4, {"last.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.every);
        // Two levels that do not exist yet: the keeper makes them.
        const fs::path folder = dir_ / ("every" + std::to_string(c.every)) / "shots";
        FrameKeeper keeper(policyFor(folder, c.every));
        std::vector<std::vector<std::uint8_t>> frames;
        for (unsigned i = 1; i <= c.presents; ++i) {
            // Odd presents are drawn, even ones are solid, each different.
            if (i % 2 == 1) {
                const auto drawn = snapTestFrame(3, 3, 12, i);
                keeper.presented(drawn.data(), 12, 3, 3, D3DFMT_X8R8G8B8);
                frames.push_back(snapTestPacked(drawn, 3, 3, 12, true));
            } else {
                // Present 2 gives 0x02040608 and present 4 gives 0x04080C10, so a file holding the
                // wrong solid frame is noticed.
                const D3DCOLOR color = 0x01020304u * i;
                keeper.presentedClear(3, 3, D3DFMT_A8R8G8B8, color);
                frames.push_back(snapTestSolid(3, 3, color, true));
            }
        }
        std::vector<std::string> before = c.files;
        before.pop_back();  // last.png comes with finish()
        if (before.empty()) {
            // The folder is made only when a snapshot is written, so before finish() it may be
            // missing altogether.
            EXPECT_FALSE(fs::exists(folder) && !fs::is_empty(folder));
        } else {
            EXPECT_EQ(names(folder), before);
        }
        keeper.finish();
        EXPECT_EQ(names(folder), c.files);
        EXPECT_EQ(keeper.failedSnapshots(), 0u);

        UINT w = 0, h = 0;
        for (const std::string& name : before) {
            // Characters 6 to 11 hold the number: frame_000004.png gives 4, which is frames[3]
            // because presents count from 1.
            const unsigned n = static_cast<unsigned>(std::stoul(name.substr(6, 6)));
            EXPECT_EQ(snapTestRead(folder / name, w, h), frames[n - 1]) << name;
        }
        // last.png holds the final present, whether or not that present also got a numbered file.
        EXPECT_EQ(snapTestRead(folder / "last.png", w, h), frames.back());
    }
}

TEST_F(SnapshotsTest, WithoutAFolderOrAFrameNothingIsWritten) {
    {
        FrameKeeper keeper;  // no policy
        keeper.presentedClear(2, 2, D3DFMT_A8R8G8B8, 0xFF00FF00u);
        keeper.finish();
        EXPECT_TRUE(fs::is_empty(dir_));
    }
    {
        // A policy folder but no frame to write: no file, no complaint.
        FrameKeeper keeper(policyFor(dir_ / "unused", 1));
        // finish returns before writeSnapshot, the step that would make the folder.
        keeper.finish();
        EXPECT_FALSE(fs::exists(dir_ / "unused"));
        EXPECT_EQ(keeper.failedSnapshots(), 0u);
    }
}

TEST_F(SnapshotsTest, AnUnwritableFolderIsReportedAndTheKeeperGoesOn) {
    // A folder under a regular file can never be made.
    const fs::path blocker = dir_ / "blocker";
    {
        std::ofstream out(blocker);
        out << "not a folder";
    }
    const fs::path folder = blocker / "shots";
    FrameKeeper keeper(policyFor(folder, 2));
    const auto drawn = snapTestFrame(2, 2, 8, 6);

    ::testing::internal::CaptureStderr();
    // Presents 2 and 4 each try to write and fail; finish below adds the third failure.
    for (int i = 0; i < 4; ++i) keeper.presented(drawn.data(), 8, 2, 2, D3DFMT_A8R8G8B8);
    keeper.finish();
    const std::string err = ::testing::internal::GetCapturedStderr();

    const std::string expected =
        "z64: snapshot " + (folder / "frame_000002.png").string() + " could not be written\n" +
        "z64: snapshot " + (folder / "frame_000004.png").string() + " could not be written\n" +
        "z64: snapshot " + (folder / "last.png").string() + " could not be written\n";
    // Comparing the whole text also proves that each failure is reported exactly once and that
    // nothing else is printed.
    EXPECT_EQ(err, expected);
    EXPECT_EQ(keeper.failedSnapshots(), 3u);
    EXPECT_FALSE(keeper.save((blocker / "x.png").c_str()));

    // The keeper still has its frame, and the file in the way is untouched.
    UINT w = 0, h = 0;
    std::vector<std::uint8_t> bgra;
    EXPECT_TRUE(keeper.lastFrame(w, h, bgra));
    // The format is A8R8G8B8, so the alpha comes back as drawn.
    EXPECT_EQ(bgra, snapTestPacked(drawn, 2, 2, 8, false));
    EXPECT_TRUE(fs::is_regular_file(blocker));
    // The 12 characters of "not a folder", written above.
    EXPECT_EQ(fs::file_size(blocker), 12u);
    EXPECT_EQ(names(dir_), std::vector<std::string>{"blocker"});
}

}  // namespace
}  // namespace d3d9
