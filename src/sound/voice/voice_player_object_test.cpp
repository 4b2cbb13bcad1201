// The voice player on the manual audio stand-in with series written to a mounted folder: which
// entry a number reads, refused numbers and failed reads, the two open series files, starts and
// cancellations by the update, the same-frame rule, pause and resume, levels and volumes.
#include "sound/voice/voice_player_object.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/win32.h"
#include "sound/mgfx/sound_device.h"
#include "sound/mgfx/sound_forwarding.h"
#include "sound/mgfx/sound_stream_players.h"
#include "sound/msnd/msnd_in_memory_stream_player.h"
#include "system/fs/file_system.h"
#include "testing/audio_rig.h"
#include "testing/failing_allocator.h"
#include "testing/mounted_folder.h"
#include "testing/packed_list_writer.h"
#include "testing/platform_hooks.h"
#include "testing/wave_writer.h"

namespace voice_player_object_test {

using Bytes = std::vector<std::uint8_t>;

// A mono tone of constant amplitude.
Bytes tone(std::int16_t amplitude, std::uint32_t frames) {
    // Parentheses pick the count-and-value constructor, giving frames samples of one amplitude.
    // Mono 16-bit takes 2 bytes per frame, so the longest tone used here, 48000 frames, holds
    // 96000 bytes of samples and fits a block of 358400.
    std::vector<std::int16_t> samples(frames, amplitude);
    return z64test::waveFile(z64test::pcm16Wave(1, 48000, samples));
}

// Global because the debug hook is a plain function pointer with no room for a context. While it
// is null, lines are dropped.
std::vector<std::string>* g_debugLines = nullptr;
void keepDebugLine(const char* text) {
    // emplace_back copies the text into a string, so the kept line does not depend on the caller's
    // buffer.
    if (g_debugLines != nullptr) g_debugLines->emplace_back(text);
}

class VoicePlayerSlots : public ::testing::Test {
protected:
    // A failed ASSERT leaves SetUp at that point. The test body is then skipped but TearDown still
    // runs, which is why device and memory start as null and are checked there.
    void SetUp() override {
        ASSERT_TRUE(folder.ok());
        ASSERT_EQ(rig.result(), 0);
        mgfx::SSoundDeviceDesc desc;
        desc.externalCore = rig.core();
        device = mgfx::createSoundDevice(0, &desc, &heap);
        ASSERT_NE(device, nullptr);
        memory = device->createInMemoryStreamPlayer(4, &heap);
        ASSERT_NE(memory, nullptr);
        ASSERT_TRUE(voices.initialize(device, memory));
    }
    // The order matters: the voice player holds plain pointers to the device and the in-memory
    // player, so it must let go while both still exist. The heap count comes last, when each owner
    // has given its memory back. EXPECT rather than ASSERT lets the remaining releases run after a
    // failure.
    void TearDown() override {
        voices.release();
        EXPECT_EQ(voices.cachedFileCount(), 0);
        if (memory != nullptr) memory->release();
        if (device != nullptr) device->release();
        EXPECT_EQ(heap.live(), 0);
    }

    // Writes "Voice/Series<n>.fp" / ".fpl" and registers them as the series.
    void writeSeries(std::int32_t series, const std::vector<z64test::PackedListItem>& items) {
        const z64test::PackedListFiles files = z64test::packedList(items);
        // The file name carries the first number of the series, so series 15 gives
        // Voice/Series15000. The same stem serves for the folder on disk and, behind RES:, for the
        // mounted path.
        const std::string stem = "Voice/Series" + std::to_string(series * 1000);
        // An ASSERT here returns from this helper and not from the calling test, which goes on
        // with the series unregistered.
        ASSERT_TRUE(z64test::savePackedList(files, folder.folder() / stem));
        // Both strings are temporaries that die at the end of this statement; the player keeps the
        // data path in its own array.
        voices.registerSeries(series, ("RES:" + stem + ".fp").c_str(),
                              ("RES:" + stem + ".fpl").c_str());
    }
    // A series whose entries are tones of the given amplitudes (0.1 s each).
    void writeTones(std::int32_t series, const std::vector<std::int16_t>& amplitudes) {
        std::vector<z64test::PackedListItem> items;
        for (std::int16_t a : amplitudes) items.push_back({tone(a, 4800)});
        writeSeries(series, items);
    }

    // Returns a reference to the library's own record, so a test that holds it sees later requests
    // on that voice. Slot n plays on voice n, so a slot index can be passed straight in.
    const msnd::SStrVoice& libraryVoice(std::uint32_t index) {
        return *memory->getPlayer()->voice(index);
    }
    std::uint32_t libraryState(std::uint32_t index) {
        // Zeroed first, so a call that fills nothing in reads as state 0.
        msnd::SStreamVoiceInfo info{};
        memory->getPlayer()->getVoiceInfo(index, &info, nullptr);
        return info.state;
    }
    // One frame: the voice player's update, the device's update and a rendered pass.
    void frame() {
        // The voice player goes first so that a start, pause or resume it issues is already with
        // the library when the device updates and the pass is rendered in this same frame.
        voices.update(1.0f / 60.0f);
        device->update(0);
        rig.render(1);
    }

    // Members are destroyed in reverse order, so sleep, folder, rig and heap outlive the voice
    // player declared last.
    z64test::InstantSleep sleep{std::chrono::microseconds(50)};
    z64test::MountedFolder folder{"RES:", 4};
    z64test::AudioRig rig;
    z64test::FailingAllocator heap;
    mgfx::CSoundDevice* device = nullptr;
    mgfx::CSoundInMemoryStreamPlayer* memory = nullptr;
    VoicePlayer voices;
};

TEST_F(VoicePlayerSlots, ANumberReadsItsEntryOfItsSeriesIntoTheSlotsBlock) {
    // Series 15: entry 999 has data of its own, the others share entry 0's.
    std::vector<z64test::PackedListItem> items(1000);
    // Entry 0 has 480 frames and entry 999 has 960, so a read of the wrong entry shows in both the
    // size and the bytes.
    items[0].bytes = tone(1000, 480);
    for (int k = 1; k < 999; ++k) items[k].sameAs = 0;
    const Bytes last = tone(3000, 960);
    items[999].bytes = last;
    writeSeries(15, items);
    ASSERT_EQ(voices.seriesIndex(15).size(), 1000u);

    // 15999 / 1000 gives series 15, and the remainder 999 is the entry within it, the last of the
    // thousand.
    ASSERT_TRUE(voices.play(0, 15999));
    const VoicePlayer::VoiceSlot* slot = voices.slot(0);
    EXPECT_EQ(slot->number, 15999);
    EXPECT_EQ(slot->size, static_cast<std::int32_t>(last.size()));
    EXPECT_EQ(std::memcmp(slot->block, last.data(), last.size()), 0);
    EXPECT_EQ(slot->flags, VoicePlayer::FLAG_START_REQUESTED);
    // Read now, started by the update.
    EXPECT_FALSE(voices.isSlotPlaying(0));
    // No device update or rendered pass follows, yet the slot already counts as playing, because a
    // voice about to start is included.
    voices.update(0.0f);
    EXPECT_TRUE(voices.isSlotPlaying(0));
    EXPECT_TRUE(voices.isPlaying2d(0));
    EXPECT_FALSE(voices.isPlaying3d(0));
    EXPECT_EQ(voices.slot(0)->flags, VoicePlayer::FLAG_PLAYING);
    EXPECT_EQ(voices.findFreeSlot(), 1);
}

TEST_F(VoicePlayerSlots, AFailedAllocationStopsTheBuildAndReleaseGivesEverythingBack) {
    // The device, the in-memory player and the fixture's own voice player are alive on this heap,
    // so leaks are measured against this count and not against zero.
    const long baseline = heap.live();
    VoicePlayer counting;
    // The difference in requests around one successful initialize tells how many allocations it
    // makes, so the loop below need not know the number.
    const long first = heap.requests();
    ASSERT_TRUE(counting.initialize(device, memory));
    const long needed = heap.requests() - first;
    counting.release();
    EXPECT_EQ(heap.live(), baseline);
    EXPECT_GE(needed, 3 * 3) << "a header, a block and a stream set per slot";

    for (long n = 0; n < needed; ++n) {
        SCOPED_TRACE(n);
        VoicePlayer other;
        // The index is absolute and counted from zero: with 40 requests made so far, n = 2 fails
        // number 42, the third one of this initialize. Over the loop each allocation fails once.
        heap.failAt(heap.requests() + n);
        EXPECT_FALSE(other.initialize(device, memory));
        EXPECT_EQ(other.slot(2)->number, -1) << "every slot reset";
        EXPECT_FALSE(other.play(0, 0));
        // release must also work after a failed initialize, handing back the part that was built
        // before the failure.
        other.release();
        EXPECT_EQ(heap.live(), baseline);
    }
    // Request numbers start at zero, so -1 matches none and the heap stops failing.
    heap.failAt(-1);
}

TEST_F(VoicePlayerSlots, RegisteringASeriesKeepsItsPathAndReplacesItsIndex) {
    writeTones(3, {1000, 2000});
    ASSERT_EQ(voices.seriesIndex(3).size(), 2u);
    EXPECT_STREQ(voices.seriesPath(3), "RES:Voice/Series3000.fp");

    // Without an index file the entries stay; the path changes.
    voices.registerSeries(3, "RES:Other/Series3000.fp", "RES:Other/Series3000.fpl");
    // Path and index are replaced independently. After this call the two old entries apply to the
    // new data path.
    EXPECT_EQ(voices.seriesIndex(3).size(), 2u);
    EXPECT_STREQ(voices.seriesPath(3), "RES:Other/Series3000.fp");

    // An index whose count its bytes cannot back empties the series.
    const std::filesystem::path bad = folder.folder() / "Bad.fpl";
    {
        // The inner scope closes the stream, so the bytes are on disk before registerSeries reads
        // the file.
        std::ofstream out(bad, std::ios::binary);
        // One entry of 4 bytes at offset 0 is written under a count of 2.
        const Bytes index = z64test::packedListIndex({{4, 0}}, 2);
        out.write(reinterpret_cast<const char*>(index.data()),
                  static_cast<std::streamsize>(index.size()));
    }
    // The index file exists this time, so the old entries are dropped even though it is malformed;
    // a missing file would have kept them. The data path is valid again, which leaves the empty
    // list as the reason number 3000 is refused.
    voices.registerSeries(3, "RES:Voice/Series3000.fp", "RES:Bad.fpl");
    EXPECT_TRUE(voices.seriesIndex(3).empty());
    EXPECT_FALSE(voices.play(2, 3000));

    // Long paths are cut; series outside 0..39 are ignored.
    const std::string longPath(300, 'x');
    // The path array has 128 characters, so 127 remain beside the terminating zero.
    voices.registerSeries(39, longPath.c_str(), "RES:none.fpl");
    EXPECT_EQ(std::string(voices.seriesPath(39)), longPath.substr(0, 127));
    voices.registerSeries(40, "RES:Voice/Series3000.fp", "RES:Voice/Series3000.fpl");
    voices.registerSeries(-1, "RES:Voice/Series3000.fp", "RES:Voice/Series3000.fpl");
    // An index out of range answers an empty string, not null.
    EXPECT_STREQ(voices.seriesPath(40), "");
}

TEST_F(VoicePlayerSlots, RefusedNumbersLeaveTheSlotAndFailedReadsFreeIt) {
    // Number 1 is the pending voice each case starts from, and number 2 is the first one past the
    // end of this list.
    writeTones(0, {1000, 2000});
    // Series 1: a good entry, one as large as the block, one reaching past the data file's end,
    // one starting past it, an empty one.
    const Bytes small = tone(500, 480);
    const auto size = static_cast<std::uint32_t>(small.size());
    z64test::PackedListFiles files = z64test::packedList({{small}});
    // Each pair is size, then offset, and they become numbers 1000 to 1004. The second equals
    // kBlockBytes exactly, since a voice must be smaller than the block. The third ends 64 bytes
    // beyond the good voice, and the fourth starts at 1048576.
    files.index = z64test::packedListIndex(
        {{size, 0}, {VoicePlayer::kBlockBytes, 0}, {size, 64}, {16, 1u << 20}, {0, 0}});
    ASSERT_TRUE(z64test::savePackedList(files, folder.folder() / "Voice/Series1000"));
    voices.registerSeries(1, "RES:Voice/Series1000.fp", "RES:Voice/Series1000.fpl");
    ASSERT_EQ(voices.seriesIndex(1).size(), 5u);
    // Series 2 lists an entry but its data file is missing.
    ASSERT_TRUE(z64test::savePackedList(z64test::packedList({{small}}),
                                        folder.folder() / "Voice/Series2000"));
    // The index is found but the data path names no file, so number 2000 passes the list check and
    // fails at the read.
    voices.registerSeries(2, "RES:Voice/Missing2000.fp", "RES:Voice/Series2000.fpl");

    struct Case {
        const char* what;
        std::int32_t slot;
        std::int32_t number;
        // Separates the two kinds of failure: a number refused by the checks leaves the slot's
        // pending voice alone, while a failed read has already displaced it.
        bool readFails;  // the pending voice on slot 2 is given up
    };
    const Case cases[] = {
        {"slot past the three", 3, 0, false},
        {"negative slot", -1, 0, false},
        {"negative number", 2, -1, false},
        {"entry at the end of the list", 2, 2, false},
        {"series never registered", 2, 5000, false},
        {"series past the forty", 2, 40000, false},
        {"voice as large as the block", 2, 1001, false},
        {"empty voice", 2, 1004, false},
        {"voice reaching past the data file's end", 2, 1002, true},
        {"voice starting past the data file's end", 2, 1003, true},
        {"data file missing", 2, 2000, true},
    };
    // Slot 2 carries the pending voice because a start waiting there holds nothing back. On slot 0
    // or 1 the hold would refuse each case whatever its number.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(voices.play(2, 1));
        EXPECT_FALSE(voices.play(c.slot, c.number));
        EXPECT_EQ(voices.getSlotNumber(2), c.readFails ? -1 : 1);
        // Cancels number 1 where it is still pending, and the frame then frees the slot. Where the
        // read failed, the slot is already free and this does nothing.
        voices.stop(2, 0);
        frame();
        EXPECT_EQ(voices.getSlotNumber(2), -1);
        EXPECT_FALSE(voices.isSlotPlaying(2));
        EXPECT_EQ(libraryVoice(2).id, 0u) << "nothing ever started";
    }
    // The good entry of series 1 still plays.
    ASSERT_TRUE(voices.play(2, 1000));
    // The failures above leave the slot usable, and the new voice is read to the start of its
    // block.
    EXPECT_EQ(std::memcmp(voices.slot(2)->block, small.data(), small.size()), 0);
}

TEST_F(VoicePlayerSlots, PlayingOnABusySlotStopsTheOldVoiceFirst) {
    // One second each, so the first voice is still sounding when the second play arrives.
    std::vector<z64test::PackedListItem> items = {{tone(1000, 48000)}, {tone(2000, 48000)}};
    writeSeries(0, items);
    ASSERT_TRUE(voices.play(1, 0));
    frame();
    ASSERT_TRUE(voices.isSlotPlaying(1));
    // Both voices run on library voice 1, so the id is what tells the new start from the old one.
    const std::uint32_t first = libraryVoice(1).id;

    // The old voice must end before the read, because it plays straight from the block that the
    // new voice is about to overwrite.
    ASSERT_TRUE(voices.play(1, 1));
    EXPECT_FALSE(voices.isSlotPlaying(1)) << "stopped before the new voice is read";
    EXPECT_EQ(voices.getSlotNumber(1), 1);
    frame();
    EXPECT_TRUE(voices.isSlotPlaying(1));
    EXPECT_NE(libraryVoice(1).id, first);
}

TEST_F(VoicePlayerSlots, AThirdSeriesFileClosesTheOldestOfTheTwoOpen) {
    writeTones(0, {1000});
    writeTones(1, {2000});
    writeTones(2, {3000});
    // Slot 2 may be played again in the same frame; each play replaces the pending one.
    ASSERT_TRUE(voices.play(2, 0));
    ASSERT_TRUE(voices.play(2, 1000));
    ASSERT_EQ(voices.cachedFileCount(), 2);
    // The handles show whether a file stayed open; equal paths would not reveal a close and
    // reopen.
    const mgfx::FileHandle oldest = voices.cachedFileHandle(0);
    const mgfx::FileHandle second = voices.cachedFileHandle(1);
    ASSERT_NE(oldest, 0u);
    ASSERT_NE(second, 0u);

    // Playing series 0 again does not make it the newest. Age goes by opening, so the next new
    // file still pushes it out.
    ASSERT_TRUE(voices.play(2, 0));  // already open: nothing changes
    EXPECT_EQ(voices.cachedFileHandle(0), oldest);
    EXPECT_EQ(voices.cachedFileCount(), 2);

    ASSERT_TRUE(voices.play(2, 2000));
    ASSERT_EQ(voices.cachedFileCount(), 2);
    EXPECT_STREQ(voices.cachedFilePath(0), "RES:Voice/Series1000.fp");
    EXPECT_STREQ(voices.cachedFilePath(1), "RES:Voice/Series2000.fp");
    // The surviving record moves from index 1 to index 0 with its handle, without being opened
    // again.
    EXPECT_EQ(voices.cachedFileHandle(0), second);
    EXPECT_LE(folder.fileSystem()->getState(oldest, nullptr), mgfx::FS_STATE_CLOSED)
        << "the oldest was closed";
    EXPECT_EQ(folder.fileSystem()->getState(second, nullptr), mgfx::FS_STATE_IDLE);
}

TEST_F(VoicePlayerSlots, StopCancelsAPendingStartAndEndsAPlayingVoice) {
    writeTones(0, {1000, 2000});
    ASSERT_TRUE(voices.play(2, 1));
    voices.stop(2, 0);
    // The slot frees at the update, which starts nothing.
    EXPECT_EQ(voices.getSlotNumber(2), 1);
    frame();
    EXPECT_EQ(voices.getSlotNumber(2), -1);
    EXPECT_FALSE(voices.isSlotPlaying(2));
    EXPECT_EQ(libraryVoice(2).id, 0u) << "never played";

    // A voice that plays is stopped at once and waited for.
    ASSERT_TRUE(voices.play(0, 0));
    frame();
    ASSERT_TRUE(voices.isSlotPlaying(0));
    voices.stop(0, 0);
    // Freed inside stop itself, with no update in between, unlike the cancelled start above.
    EXPECT_EQ(voices.getSlotNumber(0), -1);
    EXPECT_FALSE(voices.isSlotPlaying(0));
    voices.stop(0, 0);  // nothing to stop
    voices.stop(3, 0);
}

TEST_F(VoicePlayerSlots, AStopThatDoesNotEndGivesUpAfterItsStepsAndSaysSo) {
    std::vector<z64test::PackedListItem> items = {{tone(1000, 48000)}};
    writeSeries(0, items);
    ASSERT_TRUE(voices.play(0, 0));
    frame();
    ASSERT_TRUE(voices.isSlotPlaying(0));

    std::vector<std::string> lines;
    // The list is set before the hook goes in and cleared after it comes out, so the hook does not
    // write to a local vector that is gone. With the hook around stop alone, the line count covers
    // just what stop writes.
    g_debugLines = &lines;
    win32::setDebugOutputHook(&keepDebugLine);
    // Earlier sleeps are in this total as well, so the wait is measured as a difference.
    const std::uint64_t before = sleep.totalMilliseconds();
    // A long fade keeps the voice playing well past the wait.
    voices.stop(0, 20000);
    win32::setDebugOutputHook(nullptr);
    g_debugLines = nullptr;

    // 500 steps of 1 ms each must add up to at least 500 ms on this count.
    EXPECT_GE(sleep.totalMilliseconds() - before,
              static_cast<std::uint64_t>(VoicePlayer::kStopWaitSteps));
    EXPECT_EQ(voices.getSlotNumber(0), -1) << "counted as stopped";
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("still playing"), std::string::npos) << lines[0];
}

TEST_F(VoicePlayerSlots, APlayOnSlotZeroOrOneHoldsBackEveryOtherPlayUntilTheUpdate) {
    writeTones(0, {1000, 2000, 3000});
    struct Case {
        std::int32_t first;
        std::int32_t second;
        bool secondPlays;
    };
    // The hold depends on where the first play waits, not on the slot asked for next: 0 then 2 is
    // refused, while 2 then 0 plays.
    const Case cases[] = {{0, 1, false}, {0, 2, false}, {1, 0, false},
                          {1, 2, false}, {2, 2, true},  {2, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
        // The frame after stopAll is needed because a cancelled start keeps its slot until an
        // update.
        voices.stopAll();
        frame();
        ASSERT_TRUE(voices.play(c.first, 0));
        EXPECT_EQ(voices.play(c.second, 1), c.secondPlays);
        voices.update(0.0f);
        EXPECT_TRUE(voices.play(c.second, 2)) << "the update ends the hold";
        // Starts the last play, so a hold it caused on slot 0 or 1 does not outlast the pass.
        voices.update(0.0f);
    }
}

TEST_F(VoicePlayerSlots, PauseAndResumeRequestsAreCarriedOutByTheUpdate) {
    std::vector<z64test::PackedListItem> items = {{tone(1000, 48000)}};
    writeSeries(0, items);
    voices.requestPause(0, true);  // a free slot takes no request
    EXPECT_EQ(voices.slot(0)->flags, 0u);
    ASSERT_TRUE(voices.play(0, 0));
    frame();

    voices.requestPause(0, true);
    EXPECT_EQ(voices.slot(0)->flags, VoicePlayer::FLAG_PLAYING | VoicePlayer::FLAG_PAUSE_REQUESTED);
    // Running the device without the voice player's update shows that the request is still just a
    // flag on the slot.
    device->update(0);
    EXPECT_EQ(libraryVoice(0).request.flags & msnd::STR_REQ_PAUSE, 0u) << "nothing sent yet";
    voices.update(0.0f);
    // The request flag gives way to the paused flag, and FLAG_PLAYING stays set throughout.
    EXPECT_EQ(voices.slot(0)->flags, VoicePlayer::FLAG_PLAYING | VoicePlayer::FLAG_PAUSED);
    EXPECT_NE(libraryVoice(0).request.flags & msnd::STR_REQ_PAUSE, 0u);
    EXPECT_NE(libraryVoice(0).request.pause, 0u);
    // The library's state follows the request with a delay, so it is polled over frames. Each of
    // them also runs the voice player's update, which must not take the paused voice for an ended
    // one.
    ASSERT_TRUE(z64test::eventually([&] {
        frame();
        return (libraryState(0) & msnd::STR_STATE_PAUSED) != 0;
    }));
    EXPECT_EQ(voices.getSlotNumber(0), 0) << "a paused voice keeps its slot";

    voices.requestPause(0, false);
    voices.update(0.0f);
    EXPECT_EQ(voices.slot(0)->flags, VoicePlayer::FLAG_PLAYING);
    EXPECT_EQ(libraryVoice(0).request.pause, 0u);
    EXPECT_TRUE(z64test::eventually([&] {
        frame();
        return (libraryState(0) & msnd::STR_STATE_PAUSED) == 0;
    }));
}

TEST_F(VoicePlayerSlots, TheStartRecordTakesTheOneShotSettingsOnce) {
    writeTones(0, {1000, 2000});
    voices.setNextVolume(0.5f);
    voices.setNextPitch(-3.0f);  // clamped
    voices.setNextPan(0.25f);
    ASSERT_TRUE(voices.play(0, 0));
    voices.update(0.0f);
    // A reference to voice 0's live record; the second start goes to voice 1 and is read through
    // its own reference.
    const msnd::SStrVoiceRequest& first = libraryVoice(0).request;
    EXPECT_EQ(first.play.options, 6u);
    EXPECT_EQ(first.play.outputSelector, 1);
    // Factor 0.5 x master 1.0 x 0.5 = 0.25.
    EXPECT_FLOAT_EQ(first.play.volume, 0.25f);
    EXPECT_FLOAT_EQ(first.play.pitch, -2.0f);
    EXPECT_FLOAT_EQ(first.pan, 0.25f);
    EXPECT_FLOAT_EQ(first.play.sendLevel, 0.5f);
    EXPECT_EQ(first.play.cutoff, 0u);

    // Slot 1 can be played because the update above started slot 0's voice and ended its hold.
    ASSERT_TRUE(voices.play(1, 1));
    voices.update(0.0f);
    const msnd::SStrVoiceRequest& second = libraryVoice(1).request;
    // The first start used up the settings, so the factor is 1 again: 1.0 x 1.0 x 0.5 = 0.5.
    EXPECT_FLOAT_EQ(second.play.volume, 0.5f);
    EXPECT_FLOAT_EQ(second.play.pitch, 0.0f);
    EXPECT_FLOAT_EQ(second.pan, 0.0f);
}

TEST_F(VoicePlayerSlots, TheMasterVolumeReachesPlayingTwoDimensionalSlotsAtOnce) {
    writeTones(0, {1000, 2000, 3000});
    voices.setNextVolume(0.8f);
    ASSERT_TRUE(voices.play(0, 0));
    frame();
    EXPECT_FLOAT_EQ(libraryVoice(0).request.play.volume, 0.8f * 0.5f);
    // The far distance comes before the near one. Both are floats, so swapping them would compile.
    ASSERT_TRUE(voices.play3d(1, 1000.0f, 10.0f, msnd::SVector4{0, 0, 5, 1}, 1));
    EXPECT_TRUE(voices.slot(1)->flags & VoicePlayer::FLAG_3D);
    frame();
    ASSERT_TRUE(voices.isPlaying2d(0));
    ASSERT_TRUE(voices.isPlaying3d(1));
    EXPECT_FLOAT_EQ(libraryVoice(1).request.emitter.maxDistance, 1000.0f);
    EXPECT_FLOAT_EQ(libraryVoice(1).request.emitter.minDistance, 10.0f);

    voices.setMasterVolume(0.6f);
    // Checked with no update in between, since the master volume goes straight to the voice.
    EXPECT_NE(libraryVoice(0).request.flags & msnd::STR_REQ_VOLUME, 0u);
    // The factor the voice started with, the master, and half: a start at this master gives
    // the same level.
    EXPECT_FLOAT_EQ(libraryVoice(0).request.volume, 0.8f * 0.6f * 0.5f);
    // Replaces the factor kept from the start. The next master change therefore gives 0.25 x 1.0 x
    // 0.5 = 0.125, where the old 0.8 would give 0.4.
    voices.setSlotVolume(0, 0.25f);
    voices.setMasterVolume(1.0f);
    EXPECT_FLOAT_EQ(libraryVoice(0).request.volume, 0.25f * 1.0f * 0.5f);
    voices.setMasterVolume(0.6f);
    EXPECT_EQ(libraryVoice(1).request.flags & msnd::STR_REQ_VOLUME, 0u) << "3D slot untouched";

    // Later starts take it too.
    ASSERT_TRUE(voices.play(2, 2));
    voices.update(0.0f);
    // The 0.8 was spent on the first start, so the factor here is 1: 1.0 x 0.6 x 0.5 = 0.3.
    EXPECT_FLOAT_EQ(libraryVoice(2).request.play.volume, 0.6f * 0.5f);
}

TEST_F(VoicePlayerSlots, TheVoiceLevelIsThePlayersOutputLevelOfTheSlotsVoice) {
    // The peaks should be about 0.488 and 0.244, far enough apart for a tolerance of 0.01 to catch
    // swapped voices.
    std::vector<z64test::PackedListItem> items = {{tone(16000, 48000)}, {tone(8000, 48000)}};
    writeSeries(0, items);
    EXPECT_EQ(voices.getVoiceLevel(0), 0.0f);
    ASSERT_TRUE(voices.play(0, 0));
    // Without this update the play on slot 1 would be refused, as slot 0's start would still be
    // waiting.
    voices.update(0.0f);
    ASSERT_TRUE(voices.play(1, 1));
    ASSERT_TRUE(z64test::eventually([&] {
        frame();
        return voices.getVoiceLevel(0) > 0.0f && voices.getVoiceLevel(1) > 0.0f;
    }));
    frame();
    // Each slot reports its own voice's peak.
    const float level = voices.getVoiceLevel(0);
    // Starts at a value no level takes, so a call that leaves it unset cannot match.
    float reported = -1.0f;
    msnd::SStreamVoiceInfo info{};
    memory->getPlayer()->getVoiceInfo(0, &info, &reported);
    EXPECT_FLOAT_EQ(level, reported);
    EXPECT_NEAR(level, 16000.0f / 32768.0f, 0.01f);
    EXPECT_NEAR(voices.getVoiceLevel(1), 8000.0f / 32768.0f, 0.01f);
    EXPECT_EQ(voices.getVoiceLevel(2), 0.0f) << "a free slot";
    voices.stop(0, 0);
    EXPECT_EQ(voices.getVoiceLevel(0), 0.0f);
}

TEST_F(VoicePlayerSlots, AVoiceThatEndsFreesItsSlot) {
    // 480 frames at 48000 Hz last 10 ms.
    std::vector<z64test::PackedListItem> items = {{tone(1000, 480)}};
    writeSeries(0, items);
    ASSERT_TRUE(voices.play(0, 0));
    // The voice player's update runs before the pass in a frame, so an end reached in this pass is
    // seen by the next update at the earliest and the slot still holds its number.
    frame();
    EXPECT_EQ(voices.getSlotNumber(0), 0);
    EXPECT_TRUE(z64test::eventually([&] {
        frame();
        return voices.getSlotNumber(0) == -1;
    }));
    EXPECT_EQ(voices.slot(0)->flags, 0u);
}

}  // namespace voice_player_object_test
