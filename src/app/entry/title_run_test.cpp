// The golden key-log run of the title: the program's whole run on a copy of sample-data/, from the
// boot through the title and its menus into a new game's first mode, a collapse through the
// game-over screen to a new title, and the end-game confirmation that ends it, driven by a script
// (testdata/title_run.txt) on the shared harness (key_log_run_test_support.h). Its flow is
// compared with testdata/title_run.trace and the frames presented at the script's captures, and
// the first frame on which the boot shows its first logo fully opaque, with
// golden/title_<name>.png.
//
// Settings: Z64_UPDATE_GOLDEN=1 rewrites the images, Z64_UPDATE_TITLE_RUN=1 the trace (both by
// the playback case only).
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "app/entry/key_log_run_test_support.h"
#include "platform/dshow/movie_file.h"

namespace {

using vantor::key_log_run::Flow;
using vantor::key_log_run::Input;
using vantor::title_run::Script;
using z64test::GoldenFrame;

// The capture taken while the title's demo movie plays, and the sample movie it plays.
constexpr char kTitleRunMovieCapture[] = "demo_movie";
constexpr char kTitleRunMovie[] = "sample-data/Data/Win32/Movie/opening.wmv";

// What sets this run apart for the shared harness. The header's lines begin with '#', which
// traceLines skips, so they take no part in a comparison.
constexpr Flow kTitleFlow{
    .name = "title",
    .updateVariable = "Z64_UPDATE_TITLE_RUN",
    .traceHeader =
        "# The golden key-log run's flow (src/app/entry/title_run_test.cpp), compared line by\n"
        "# line; '#' lines are skipped. First the boot's states in order; then, with frames\n"
        "# counted from the first frame after the hand-over to the title (-1: the hand-over's own\n"
        "# frame), the group stacks of layers 0 and 1 as each frame ends (mode types, a group in\n"
        "# brackets), the title's step as each frame ends, every music, voice and sound-effect\n"
        "# call, the field's lines (state pushes and pops, map entries, event starts and ends)\n"
        "# and, every 30 frames while a player exists, its position in centimetres and motion\n"
        "# tag, and the exit code after the last frame. Rewrite with Z64_UPDATE_TITLE_RUN=1.\n",
    .bootLogo = true,
    .titleSteps = true,
    .fieldLines = true};

// The base class drives the run and compares its results; this class adds a check of the movie
// capture against the decoded movie itself, so that the expected colour does not rest on a stored
// image.
class TitleRun : public vantor::key_log_run::KeyLogRun {
protected:
    TitleRun() : KeyLogRun(kTitleFlow) {}

    // The whole picture is the colour of the sample movie's frame at the capture's time: the
    // movie starts on the hand-over's frame and runs one game frame of 1/60 s a frame.
    void checkMovieFrame(const GoldenFrame& frame) {
        SCOPED_TRACE(frame.name);
        const std::int32_t at = captureFrame(frame.name);
        const std::vector<std::uint8_t> bytes = z64test::readKnownAnswer(kTitleRunMovie);
        dshow::MovieFile movie;
        ASSERT_TRUE(dshow::parseMovie(bytes.data(), bytes.size(), &movie)) << kTitleRunMovie;
        // Times are in units of 100 ns, 10,000,000 a second. The hand-over's frame is -1, hence at
        // + 1: a capture at frame 29 is 30 frames in, or 5,000,000 units, which at a frame
        // duration of 400,000 gives index 12. The 64-bit cast is needed because 215 frames times
        // 10,000,000 already exceeds an int32. Dividing last avoids rounding the length of a
        // single frame.
        const std::uint64_t elapsed = static_cast<std::uint64_t>(at + 1) * 10'000'000 / 60;
        const std::uint32_t index = static_cast<std::uint32_t>(elapsed / movie.frameDuration);
        // A capture taken after the movie's last frame stops here, before the index is used to
        // fetch pixels.
        ASSERT_LT(index, movie.frames.size());
        // Four bytes a pixel and no padding between rows, matching the stride of width * 4 passed
        // below.
        std::vector<std::uint8_t> pixel(static_cast<std::size_t>(movie.width) * movie.height * 4);
        ASSERT_TRUE(dshow::framePixels(movie, bytes.data(), index, pixel.data(), movie.width * 4));
        // The loop below reads three bytes from each multiple of four, so the size has to be a
        // whole number of pixels.
        ASSERT_EQ(frame.bgra.size(), static_cast<std::size_t>(frame.width) * frame.height * 4);
        std::size_t off = 0;
        // The movie frame's first pixel stands for all of it, which suits a movie whose frames are
        // each one colour. The fourth byte of a pixel is not compared. Mismatches are counted, so
        // a wrong picture gives one failure and not one for each pixel.
        for (std::size_t i = 0; i < frame.bgra.size(); i += 4) {
            if (frame.bgra[i] != pixel[0] || frame.bgra[i + 1] != pixel[1] ||
                frame.bgra[i + 2] != pixel[2])
                ++off;
        }
        EXPECT_EQ(off, 0u) << "pixels not of movie frame " << index << "'s colour";
    }

    void runTitle(Input input, bool mayUpdate) {
        runAndCheck(input, mayUpdate);
        for (const GoldenFrame& frame : captures)
            if (frame.name == kTitleRunMovieCapture) checkMovieFrame(frame);
    }
};

// This case may rewrite the trace and the images; the other two pass false, so they are measured
// against what playback produced and can't replace it.
TEST_F(TitleRun, Playback) { runTitle(Input::playback, true); }

// The same pad lines on the pad itself, recorded from the hand-over: the key log written is the
// writer's (with the idle reads of the frame that ended the recording), and the run is the
// played one.
TEST_F(TitleRun, Recording) {
    runTitle(Input::recording, false);
    // Binary mode keeps Windows from translating line ends or stopping at a 0x1A byte, either of
    // which would alter the records read.
    std::ifstream file(game / "keylog.dat", std::ios::binary);
    const std::vector<std::uint8_t> recorded((std::istreambuf_iterator<char>(file)),
                                             std::istreambuf_iterator<char>());
    // A record is 16 bytes. The remainder is checked separately, as the division drops a partial
    // record: 1,608 bytes would give 100 records and a remainder of 8.
    const std::int32_t records = static_cast<std::int32_t>(recorded.size() / 16);
    const auto& pad = script.parts[0].pad;
    EXPECT_EQ(recorded.size() % 16, 0u);
    // More records than the pad lines need are accepted, because idle reads can follow the last of
    // them.
    EXPECT_GE(records, z64test::keyLogLength(pad));
    z64test::KeyLogOptions options;
    // The writer is given the recorded length, so the idle tail is compared as well and a
    // difference in length alone can't fail the test.
    options.frames = records;
    // The comparison is made inside EXPECT_TRUE so that a failure prints the message and not both
    // byte vectors.
    EXPECT_TRUE(recorded == z64test::writeKeyLog(pad, options))
        << "the recorded key log differs from the writer's";
}

// Each step of the data loaders held for many frames: the boot runs longer, the run is the same.
TEST_F(TitleRun, SlowedBoot) {
    // The hook has to be in place before the run starts, since the loading it slows happens during
    // the boot.
    vantor::setGameDataPause(&vantor::key_log_run::slowPause);
    runTitle(Input::playback, false);
    // If no step had been held, the run would match the trace without having tested a slow boot.
    EXPECT_GT(vantor::key_log_run::g_heldSteps.load(), 0);
    // Half the nominal delay is enough: 10 held steps with kHeldFrames at 100 would require a boot
    // of at least 500 frames.
    EXPECT_GE(bootFrames,
              vantor::key_log_run::g_heldSteps.load() * vantor::key_log_run::kHeldFrames / 2);
}

// The script's lines: what is read, and what is refused with its line number.
TEST(TitleRunScript, LinesAreReadOrRefusedWithTheirLineNumber) {
    // One Script serves all the calls in this test, as parseScript resets it before reading.
    Script script;
    ASSERT_EQ(vantor::title_run::parseScript("# comment\n"
                                             "pad 3 decide+down 2  # trailing\n"
                                             "pad 10 0+15 1\n"
                                             "escape 12\ncollapse 20\ncapture a_1 30\nend 40\n",
                                             script),
              "");
    ASSERT_EQ(script.parts.size(), 1u);
    const auto& part = script.parts[0];
    ASSERT_EQ(part.pad.size(), 2u);
    EXPECT_EQ(part.pad[0].frame, 3);
    // Names and numbers set the same bits: decide is button 2 and down is button 15, so
    // "decide+down" and "0+15" share the second bit.
    EXPECT_EQ(part.pad[0].buttons, (1u << 2) | (1u << 15));
    EXPECT_EQ(part.pad[0].framesHeld, 2);
    EXPECT_EQ(part.pad[1].buttons, (1u << 0) | (1u << 15));
    EXPECT_EQ(part.escapes, std::vector<std::int32_t>{12});
    EXPECT_EQ(part.collapses, std::vector<std::int32_t>{20});
    ASSERT_EQ(part.captures.size(), 1u);
    EXPECT_EQ(part.captures[0].name, "a_1");
    EXPECT_EQ(script.end, 40);

    // A field line starts the second part; its frames are the end's. Sticks are -1..1.
    ASSERT_EQ(
        vantor::title_run::parseScript("pad 3 decide 2\ncapture a 900\nfield\n"
                                       "stick 5 0 0 1 -0.5 60\ncapture b 9\n"
                                       "pending discard 4\npending shop-replenish 6\n"
                                       "lp 2 25 7\ngoal 20 45 8\npost 4 5 4 9\nfill-basket 1 3\n"
                                       "result 2 4\nlevel 20 5\nflag 8 1 6\nuse 358 7\n"
                                       "item container 338 2 40 8\nitem basket 12 1 8\n"
                                       "clock 3 21 5 9\nidea 4 3 9\n"
                                       "end 10\n",
                                       script),
        "");
    ASSERT_TRUE(script.hasFieldPart());
    ASSERT_EQ(script.parts[1].pad.size(), 1u);
    const auto& stick = script.parts[1].pad[0];
    // A stick line is stored among the pad lines, with no buttons pressed.
    EXPECT_EQ(stick.frame, 5);
    EXPECT_EQ(stick.buttons, 0u);
    EXPECT_EQ(stick.framesHeld, 60);
    EXPECT_EQ(stick.sticks[0], 0);
    // Stick values are scaled by 127 and rounded away from zero at the half: 1 becomes 127, and
    // -0.5 becomes -63.5, then -64.
    EXPECT_EQ(stick.sticks[2], 127);
    EXPECT_EQ(stick.sticks[3], -64);
    // Frame 900 is far past the end at 10 and still accepted, because the end is checked against
    // the events of the last part and this capture belongs to the first.
    EXPECT_EQ(script.parts[0].captures[0].frame, 900);
    EXPECT_EQ(script.parts[1].captures[0].frame, 9);
    ASSERT_EQ(script.parts[1].pendings.size(), 2u);
    EXPECT_EQ(script.parts[1].pendings[0].request, "discard");
    EXPECT_EQ(script.parts[1].pendings[0].frame, 4);
    EXPECT_EQ(script.parts[1].pendings[1].request, "shop-replenish");
    ASSERT_EQ(script.parts[1].lifePoints.size(), 1u);
    EXPECT_EQ(script.parts[1].lifePoints[0].member, 2);
    EXPECT_EQ(script.parts[1].lifePoints[0].percent, 25);
    EXPECT_EQ(script.parts[1].lifePoints[0].frame, 7);
    ASSERT_EQ(script.parts[1].goals.size(), 1u);
    EXPECT_EQ(script.parts[1].goals[0].from, 20);
    EXPECT_EQ(script.parts[1].goals[0].to, 45);
    EXPECT_EQ(script.parts[1].goals[0].frame, 8);
    ASSERT_EQ(script.parts[1].posts.size(), 1u);
    EXPECT_EQ(std::tuple(script.parts[1].posts[0].key, script.parts[1].posts[0].value,
                         script.parts[1].posts[0].kind, script.parts[1].posts[0].frame),
              std::tuple(4, 5, 4, 9));
    // Settings of every kind share one list in script order, so the indexes follow the order of
    // the lines above. The tuple leaves out box, c and d, which the item and clock lines are
    // checked for separately.
    const auto setting = [&](std::size_t i) {
        const auto& t = script.parts[1].settings[i];
        return std::tuple(t.kind, t.a, t.b, t.frame);
    };
    EXPECT_EQ(setting(0), std::tuple(std::string("result"), 2, 0, 4));
    EXPECT_EQ(setting(1), std::tuple(std::string("level"), 20, 0, 5));
    EXPECT_EQ(setting(2), std::tuple(std::string("flag"), 8, 1, 6));
    EXPECT_EQ(setting(3), std::tuple(std::string("use"), 358, 0, 7));
    ASSERT_EQ(script.parts[1].settings.size(), 8u);
    const auto& container = script.parts[1].settings[4];
    EXPECT_EQ(std::tuple(container.box, container.a, container.b, container.d, container.frame),
              std::tuple(std::string("container"), 338, 2, 40, 8));
    // The basket line has no quality, so d keeps its default of -1; the container line gives 40.
    const auto& basket = script.parts[1].settings[5];
    EXPECT_EQ(std::tuple(basket.box, basket.a, basket.b, basket.d),
              std::tuple(std::string("basket"), 12, 1, -1));
    // Day, hour and minute go to a, b and c in that order.
    const auto& clock = script.parts[1].settings[6];
    EXPECT_EQ(std::tuple(clock.kind, clock.a, clock.b, clock.c, clock.frame),
              std::tuple(std::string("clock"), 3, 21, 5, 9));
    EXPECT_EQ(setting(7), std::tuple(std::string("idea"), 4, 3, 9));
    ASSERT_EQ(script.parts[1].fills.size(), 1u);
    EXPECT_EQ(std::tuple(script.parts[1].fills[0].free, script.parts[1].fills[0].frame),
              std::tuple(1, 3));

    // The error is the start of the expected message, not its whole text.
    struct Bad {
        const char* text;
        const char* error;
    };
    // A line with the right word count but a bad value gets "expected"; a wrong count matches no
    // branch and gets "unknown", as "stick 1 0 0 1 1" does with six words in place of seven.
    // Capture names must differ across both parts, capture frames within one part. The end is
    // checked after all lines, so its errors carry no line number. An event needs an end at least
    // one later: a capture at 9 needs 10.
    const Bad bad[] = {
        {"end 9\npad 1 decide 0\n", "line 2: expected pad"},
        {"pad 1 16 1\nend 9\n", "line 1: expected pad"},
        {"pad 1 decide+ 1\nend 9\n", "line 1: expected pad"},
        {"pad -1 decide 1\nend 9\n", "line 1: expected pad"},
        {"stick 1 0 0 1.5 0 1\nend 9\n", "line 1: expected stick"},
        {"stick 1 0 0 x 0 1\nend 9\n", "line 1: expected stick"},
        {"stick 1 0 0 1 0 0\nend 9\n", "line 1: expected stick"},
        {"stick 1 0 0 1 1\nend 9\n", "line 1: unknown"},
        {"escape x\nend 9\n", "line 1: expected escape"},
        {"capture Big 1\nend 9\n", "line 1: expected capture"},
        {"capture a 1\ncapture a 2\nend 9\n", "line 2: a second capture named a"},
        {"capture a 1\nfield\ncapture a 2\nend 9\n", "line 3: a second capture named a"},
        {"capture a 1\ncapture b 1\nend 9\n", "line 2: a second capture at frame 1"},
        {"field\nfield\nend 9\n", "line 2: a second field line"},
        {"end 9\nfield\n", "line 2: a field line after the end"},
        {"jump 3\nend 9\n", "line 1: unknown"},
        {"end 9\nend 10\n", "line 2: a second end"},
        {"pad 1 decide 1\n", "no end line"},
        {"capture a 9\nend 9\n", "the end comes before"},
        {"escape 12\nend 9\n", "the end comes before"},
        {"pending shop 3\nend 9\n", "line 1: expected pending"},
        {"pending discard\nend 9\n", "line 1: unknown"},
        {"pending discard 12\nend 9\n", "the end comes before"},
        {"lp 9 50 3\nend 9\n", "line 1: expected lp"},
        {"lp 1 101 3\nend 9\n", "line 1: expected lp"},
        {"lp 1 50\nend 9\n", "line 1: unknown"},
        {"fill-basket x 3\nend 9\n", "line 1: expected fill-basket"},
        {"fill-basket 1\nend 9\n", "line 1: unknown"},
        {"fill-basket 1 12\nend 9\n", "the end comes before"},
        {"result 4 3\nend 9\n", "line 1: expected result"},
        {"level x 3\nend 9\n", "line 1: expected level"},
        {"use 358\nend 9\n", "line 1: unknown"},
        {"flag 8 1\nend 9\n", "line 1: unknown"},
        {"flag 8 -1 3\nend 9\n", "line 1: expected flag"},
        {"level 5 12\nend 9\n", "the end comes before"},
        {"lp 1 50 12\nend 9\n", "the end comes before"},
        {"goal 20 101 3\nend 9\n", "line 1: expected goal"},
        {"goal 20 45\nend 9\n", "line 1: unknown"},
        {"goal 20 45 12\nend 9\n", "the end comes before"},
        {"item box 338 1 3\nend 9\n", "line 1: expected item"},
        {"item basket 947 1 3\nend 9\n", "line 1: expected item"},
        {"item basket 338 0 3\nend 9\n", "line 1: expected item"},
        {"item basket 338 3\nend 9\n", "line 1: unknown"},
        {"item temporary 338 1 12\nend 9\n", "the end comes before"},
        {"clock 1 24 0 3\nend 9\n", "line 1: expected clock"},
        {"clock 1 23 60 3\nend 9\n", "line 1: expected clock"},
        {"idea 0 5 3\nend 9\n", "line 1: expected idea"},
        {"idea 0 3 12\nend 9\n", "the end comes before"},
        {"post 4 5 x 3\nend 9\n", "line 1: expected post"},
        {"post 4 5 4\nend 9\n", "line 1: unknown"},
        {"post 4 5 4 12\nend 9\n", "the end comes before"},
        {"escape 12\nfield\ncapture a 9\nend 9\n", "the end comes before"},
    };
    for (const Bad& b : bad) {
        const std::string error = vantor::title_run::parseScript(b.text, script);
        // rfind with position 0 looks for a match at the very start, so this is a prefix test; the
        // rest of the message can be reworded without touching the table.
        EXPECT_EQ(error.rfind(b.error, 0), 0u) << b.text << " gave '" << error << "'";
    }
}

TEST(TitleRunScript, TheFirstTraceDifferenceIsNamed) {
    using vantor::title_run::firstTraceDifference;
    using vantor::title_run::traceLines;
    // The comment, the blank line and the carriage return all go, leaving two lines that count.
    const std::vector<std::string> expected = traceLines("# head\nboot 0\n\n3 title 2\r\n");
    ASSERT_EQ(expected, (std::vector<std::string>{"boot 0", "3 title 2"}));
    EXPECT_EQ(firstTraceDifference(expected, {"boot 0", "3 title 2"}), "");
    EXPECT_EQ(firstTraceDifference(expected, {"boot 0", "4 title 2"}),
              "trace line 2: expected '3 title 2', got '4 title 2'");
    EXPECT_EQ(firstTraceDifference(expected, {"boot 0"}),
              "trace line 2: expected '3 title 2', the trace ended");
    EXPECT_EQ(firstTraceDifference(expected, {"boot 0", "3 title 2", "x"}),
              "trace line 3: expected the end, got 'x'");
}

}  // namespace
