// The forwarding layer on real players in exact blocks: the older play records and the loop and
// track-volume forms as the players record them, plain forwarders reaching their operation with
// its result, and the byte and file-seek companions.
#include "sound/mgfx/sound_forwarding.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/win32/com.h"
#include "sound/msnd/msnd_str_file.h"
#include "testing/audio_rig.h"
#include "testing/process_threads.h"
#include "testing/wave_writer.h"

namespace msnd {

// Reads the stream player's request block.
struct CMsndStreamPlayerTestAccess {
    // Returns a snapshot, not a view: later calls on the player do not change a copy already
    // taken. Copying raw bytes also lets two snapshots be compared whole with memcmp.
    static SStrCommand request(const CMsndStreamPlayer& p) {
        SStrCommand copy;
        std::memcpy(&copy, &p.m_request, sizeof(copy));
        return copy;
    }
};

}  // namespace msnd

namespace sound_forwarding_test {

using namespace msnd;
using namespace mgfx;
using Block = z64test::ExactBlock;

// 65536 bytes; it sizes the decode vector and is also the size told to the player, so the two
// cannot drift apart.
constexpr std::uint32_t kDecodeBytes = 64 * 1024;
// The loop count that the tests expect when looping is switched on.
constexpr std::uint32_t kEndless = 0xFFFFFFFFu;

// A stereo device core with a stream player, a two-voice in-memory player and a memory stream.
class ForwardingTest : public ::testing::Test {
protected:
    // Builds from the bottom up: COM, the stream file, the device core, then the two players that
    // need the core. The fatal assertions stop at the first failure, because the later steps would
    // use what the failed one should have made.
    void SetUp() override {
        // The result is remembered because only a successful CoInitializeEx, S_FALSE included, may
        // be balanced by CoUninitialize.
        m_com = win32::SUCCEEDED(win32::CoInitializeEx(nullptr, win32::COINIT_MULTITHREADED));
        ASSERT_TRUE(m_com);
        // 2400 samples at 48000 a second make 50 ms of a constant level.
        std::vector<std::int16_t> samples(2400, 6000);
        bytes = z64test::waveFile(z64test::pcm16Wave(1, 48000, samples));
        ASSERT_EQ(
            file.openFromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), nullptr),
            MSND_STRFILE_OK);
        rig = std::make_unique<z64test::AudioRig>(SDeviceCoreParams{0, 0, 2, 0, 0});
        ASSERT_EQ(rig->result(), MSND_OK);

        // Hands the player a raw pointer into decode, so that vector must not be resized while the
        // player lives.
        streamParams = SStrPlayerParams{kDecodeBytes, decode.data(), 0};
        // The block is sized from the same parameters that create receives next; changing them in
        // between would break the match.
        streamBlock = std::make_unique<Block>(streamPlayerGetCreateSize(&streamParams));
        ASSERT_EQ(streamPlayerCreate(&stream, rig->core(), &streamParams, streamBlock->bytes,
                                     streamBlock->size),
                  MSND_OK);
        memoryParams = SInMemoryStreamPlayerParams{0, 2, 0, 0};
        memoryBlock = std::make_unique<Block>(inMemoryStreamPlayerGetCreateSize(&memoryParams));
        ASSERT_EQ(inMemoryStreamPlayerCreate(&memory, rig->core(), &memoryParams,
                                             memoryBlock->bytes, memoryBlock->size),
                  MSND_OK);
    }
    // GoogleTest runs this even when SetUp stopped early, so either player pointer may still be
    // nullptr here. Order matters: players go first, then the blocks they live in, then the device
    // core they were created on, and COM last.
    void TearDown() override {
        inMemoryStreamPlayerDestroy(memory);
        streamPlayerDestroy(stream);
        memoryBlock.reset();
        streamBlock.reset();
        rig.reset();
        if (m_com) win32::CoUninitialize();
    }

    // Reads the stream player's request block afresh with each call, so call it again after an
    // operation or keep the copy to compare.
    SStrCommand request() const { return CMsndStreamPlayerTestAccess::request(*stream); }

    bool m_com = false;
    // Declared before file, so it is destroyed after it; the file was opened on these bytes.
    z64test::StreamBytes bytes;
    CMsndStrFile file;
    std::unique_ptr<z64test::AudioRig> rig;
    // Written with parentheses, since braces around the number would ask for a vector holding that
    // one value instead of that many bytes.
    std::vector<std::uint8_t> decode = std::vector<std::uint8_t>(kDecodeBytes);
    SStrPlayerParams streamParams{};
    std::unique_ptr<Block> streamBlock;
    // Not an owning pointer: the player sits in streamBlock and is ended by streamPlayerDestroy.
    CMsndStreamPlayer* stream = nullptr;
    SInMemoryStreamPlayerParams memoryParams{};
    std::unique_ptr<Block> memoryBlock;
    CMsndInMemoryStreamPlayer* memory = nullptr;
};

// An older record in which every field but options and position has a fixed non-zero value, so a
// field lost in conversion shows up as 0. Volume and pitch are filled in even when the options do
// not announce them.
SStreamPlayParamsOld oldStream(std::uint32_t options, std::uint32_t position) {
    SStreamPlayParamsOld p{};
    p.options = options;
    p.volume = 0.75f;
    p.pitch = -0.5f;
    p.startPosition = position;
    p.loopCount = 2;
    p.fadeInTime = 250;
    p.fadeInCurve = 3;
    p.outputSelector = 1;
    return p;
}

// ---------------------------------------------------------------------------------------------
// Conversions

TEST_F(ForwardingTest, OlderStreamRecordPassesItsPositionWordAndAddsSendLevelAndCutOff) {
    struct Case {
        const char* name;
        std::uint32_t options;
        // A raw word: float bits for a fraction, an integer for frames or milliseconds.
        std::uint32_t position;
    };
    // Covers the position modes with and without other option bits. The last case gives 7 together
    // with "start at zero": the word must still arrive as 7, since the conversion does not
    // interpret it.
    const Case cases[] = {
        {"fraction", STR_OPT_POSITION_FRACTION, std::bit_cast<std::uint32_t>(0.25f)},
        {"fraction with volume and pitch", STR_OPT_POSITION_FRACTION | 0x18,
         std::bit_cast<std::uint32_t>(0.875f)},
        {"frames", STR_OPT_POSITION_FRAMES, 48000},
        {"milliseconds", STR_OPT_POSITION_MILLISECONDS | STR_OPT_START_PAUSED, 1500},
        {"start at zero", STR_OPT_POSITION_ZERO, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SStreamPlayParamsOld old = oldStream(c.options, c.position);
        ASSERT_EQ(streamPlayerPlay(stream, &file, 44, &old), MSND_OK);
        // Kept as a copy because the second play below overwrites the request, and the two are
        // compared at the end.
        const SStrCommand r = request();
        EXPECT_EQ(r.flags & STR_CMD_PLAY, STR_CMD_PLAY);
        EXPECT_EQ(r.offset, 44u);
        // The cut-off option is consumed into filter 0 (a cut-off of 0: off).
        EXPECT_EQ(r.options, c.options | STR_OPT_SEND_LEVEL);
        EXPECT_EQ(r.filterMask & 1u, 1u);
        EXPECT_EQ(r.cutoff, 0u);
        EXPECT_EQ(r.initialSendLevel, 0.0f);
        EXPECT_EQ(r.position, c.position);
        // The mode is a field of several bits, so it is masked out and compared whole instead of
        // being tested as one flag.
        if ((c.options & STR_OPT_POSITION_MASK) == STR_OPT_POSITION_FRACTION) {
            EXPECT_EQ(std::bit_cast<float>(r.position), std::bit_cast<float>(c.position));
        }
        EXPECT_EQ(r.trackCount, 0u);
        EXPECT_EQ(r.playLoopCount, 2u);
        EXPECT_EQ(r.fadeInTime, 250u);
        EXPECT_EQ(r.fadeInCurve, 3u);
        EXPECT_EQ(r.outputSelector, 1u);
        EXPECT_EQ(r.initialVolume, 0.75f);
        EXPECT_EQ(r.initialPitch, -0.5f);

        // The same block as the current record the table gives.
        SStreamPlayParams current{};
        // 0x60 is spelled out instead of using the conversion's constant, so a changed constant
        // makes the comparison below fail. The fields not set here (send level, cut-off, track
        // list) stay zero, just as the conversion leaves them.
        current.options = c.options | 0x60;
        current.outputSelector = 1;
        current.startPosition = c.position;
        current.fadeInTime = 250;
        current.fadeInCurve = 3;
        current.volume = 0.75f;
        current.pitch = -0.5f;
        current.loopCount = 2;
        ASSERT_EQ(streamPlayerPlay(stream, &file, 44, &current), MSND_OK);
        const SStrCommand direct = request();
        // Compares the whole block, which also catches differences in fields that have no
        // expectation of their own above.
        EXPECT_EQ(std::memcmp(&r, &direct, sizeof(SStrCommand)), 0);
    }
    // A record the player refuses is refused the same way.
    SStreamPlayParamsOld tooLong = oldStream(0, 0);
    // One past 30000. The conversion carries it over unchanged, so the refusal has to come from
    // the player.
    tooLong.fadeInTime = 30001;
    EXPECT_EQ(streamPlayerPlay(stream, &file, 0, &tooLong), MSND_E_INVALID_ARG);
    EXPECT_EQ(streamPlayerPlay(stream, nullptr, 0, &tooLong), MSND_E_INVALID_ARG);
}

// Checks the part both older in-memory records share. The fixed numbers repeat those in the
// records of the next test and have to be changed along with them; options and position differ
// between the two and are passed in.
void expectPlay(const SStrPlayParams& got, std::uint32_t options, std::uint32_t position) {
    // 0x78 is the full set of "value given" bits: 0x18 for volume and pitch plus 0x60 for send
    // level and cut-off.
    EXPECT_EQ(got.options, options | 0x78u);
    EXPECT_EQ(got.outputSelector, 1u);
    EXPECT_EQ(got.startPosition, position);
    EXPECT_EQ(got.fadeInTime, 120u);
    EXPECT_EQ(got.fadeInCurve, 0u);
    EXPECT_EQ(got.volume, 0.5f);
    EXPECT_EQ(got.pitch, 0.25f);
    EXPECT_EQ(got.sendLevel, 0.5f);
    EXPECT_EQ(got.cutoff, 8000u);
}

TEST_F(ForwardingTest, OlderInMemoryRecordsGiveEveryValueAndCurveZero) {
    const std::uint32_t fraction = std::bit_cast<std::uint32_t>(0.5f);
    // Filled by position: options, volume, pitch, start position, fade-in time, send level,
    // cut-off, output selector, pan. Reordering the struct's fields would silently shift these
    // values.
    const SInMemoryStreamPlayParamsOld flat{STR_OPT_LEVEL_METER | STR_OPT_POSITION_FRACTION,
                                            0.5f,
                                            0.25f,
                                            fraction,
                                            120,
                                            0.5f,
                                            8000,
                                            1,
                                            -0.5f};
    std::uint32_t handle = 0;
    // Mask 1 offers voice 0 alone, so the low byte of the handle must come out as 0.
    ASSERT_EQ(inMemoryStreamPlayerPlay(memory, 1, &file, 0, &flat, &handle), MSND_OK);
    EXPECT_EQ(handle & 0xFFu, 0u);
    const SStrVoice* v0 = memory->voice(0);
    expectPlay(v0->request.play, flat.options, fraction);
    EXPECT_EQ(v0->request.pan, -0.5f);
    EXPECT_EQ(v0->positional, 0u);

    const SInMemoryStreamPlayParams3DOld placed{
        STR_OPT_FRONT_CENTRE, 0.5f,         0.25f, 960,  120, 0.5f, 8000, 1,
        {1, 2, 3, 0},         {4, 5, 6, 0}, 2.0f,  50.0f};
    // Mask 2 is bit 1, hence voice 1; the flat play on voice 0 is left alone.
    ASSERT_EQ(inMemoryStreamPlayerPlay3D(memory, 2, &file, 0, &placed, &handle), MSND_OK);
    EXPECT_EQ(handle & 0xFFu, 1u);
    const SStrVoice* v1 = memory->voice(1);
    expectPlay(v1->request.play, placed.options, 960);
    EXPECT_EQ(v1->positional, 1u);
    // One component from each vector is enough to tell them apart, as all six values are
    // different: z of the position is 3, x of the velocity is 4.
    EXPECT_EQ(v1->request.emitter.position.z, 3.0f);
    EXPECT_EQ(v1->request.emitter.velocity.x, 4.0f);
    EXPECT_EQ(v1->request.emitter.minDistance, 2.0f);
    EXPECT_EQ(v1->request.emitter.maxDistance, 50.0f);

    // Values the player refuses still refuse: every value is given, so a volume of 2 counts.
    SInMemoryStreamPlayParamsOld loud = flat;
    loud.volume = 2.0f;
    // A marker value; finding it again after the refusal shows that the handle was not written.
    handle = 77;
    EXPECT_EQ(inMemoryStreamPlayerPlay(memory, 1, &file, 0, &loud, &handle), MSND_E_INVALID_ARG);
    EXPECT_EQ(handle, 77u);
}

TEST_F(ForwardingTest, SetLoopGivesEndlessOrNoneToThePendingPlayOrThePlayingStream) {
    struct Case {
        bool loop;
        std::uint32_t count;
    };
    // Each pass starts a new play with a count of 2, so neither expected count can be a leftover.
    for (const Case c : {Case{true, kEndless}, Case{false, 0u}}) {
        SCOPED_TRACE(c.loop);
        const SStreamPlayParamsOld old = oldStream(0, 0);
        ASSERT_EQ(streamPlayerPlay(stream, &file, 0, &old), MSND_OK);
        ASSERT_EQ(request().playLoopCount, 2u);
        EXPECT_EQ(streamPlayerSetLoop(stream, c.loop), MSND_OK);
        EXPECT_EQ(request().playLoopCount, c.count);
        // The pending play already carries the new count, so no separate loop-count request may be
        // raised beside it.
        EXPECT_EQ(request().flags & STR_CMD_LOOP_COUNT, 0u);
    }
    // Without a pending play the change goes to the stream.
    ASSERT_EQ(streamPlayerStop(stream, 0, 0), MSND_OK);
    // Lets the core process the stop, after which no play is pending and the next call takes the
    // other path.
    rig->core()->update(0);
    EXPECT_EQ(streamPlayerSetLoop(stream, true), MSND_OK);
    // Masks two flags at once: the loop-count request must be set and the play request must be
    // clear. The count then sits in loopCount, not in playLoopCount.
    EXPECT_EQ(request().flags & (STR_CMD_LOOP_COUNT | STR_CMD_PLAY), STR_CMD_LOOP_COUNT);
    EXPECT_EQ(request().loopCount, kEndless);
}

TEST_F(ForwardingTest, TrackVolumeFormsBuildOneEntryOrAllSix) {
    const SStreamPlayParamsOld old = oldStream(0, 0);
    ASSERT_EQ(streamPlayerPlay(stream, &file, 0, &old), MSND_OK);

    EXPECT_EQ(streamPlayerSetTrackVolume(stream, 4, 0.5f, 0), MSND_OK);
    SStrCommand r = request();
    // Track n is bit n, so track 4 gives 16.
    EXPECT_EQ(r.trackMask, 1u << 4);
    EXPECT_EQ(r.trackVolumes[4], 0.5f);
    // Fatal, because the next lines read entry 0 of the list.
    ASSERT_EQ(r.trackCount, 1u);
    EXPECT_EQ(r.trackRoom[0].track, 4u);
    EXPECT_EQ(r.trackRoom[0].volume, 0.5f);
    // The player's checks answer for the list.
    EXPECT_EQ(streamPlayerSetTrackVolume(stream, 6, 0.5f, 0), MSND_E_INVALID_ARG);
    // Neither refusal may touch the pending list, which the next line checks by its count of 1.
    EXPECT_EQ(streamPlayerSetTrackVolume(stream, 0, 1.5f, 0), MSND_E_INVALID_ARG);
    EXPECT_EQ(request().trackCount, 1u);

    // Six different volumes, so a value landing on the wrong track is noticed.
    const float six[kStrTracks] = {0.1f, 0.2f, 0.3f, 0.4f, 0.6f, 0.7f};
    EXPECT_EQ(streamPlayerSetAllTrackVolumes(stream, six, 0), MSND_OK);
    r = request();
    EXPECT_EQ(r.trackMask, 0x3Fu);
    // Six and not seven: track 4 was already in the list and is updated there instead of being
    // added again.
    ASSERT_EQ(r.trackCount, 6u);
    for (std::uint32_t track = 0; track < kStrTracks; ++track) {
        SCOPED_TRACE(track);
        EXPECT_EQ(r.trackVolumes[track], six[track]);
        bool found = false;
        // Searches by track number, because the list need not be in track order; track 4 was
        // entered first.
        for (std::uint32_t i = 0; i < r.trackCount; ++i) {
            if (r.trackRoom[i].track == track) {
                found = true;
                EXPECT_EQ(r.trackRoom[i].volume, six[track]);
            }
        }
        EXPECT_TRUE(found);
    }
    // A fade leaves the pending play's list alone; one bad volume refuses all six.
    const float faded[kStrTracks] = {1, 1, 1, 1, 1, 1};
    EXPECT_EQ(streamPlayerSetAllTrackVolumes(stream, faded, 300), MSND_OK);
    EXPECT_EQ(request().trackFades[5], 300u);
    // Track 5 keeps the 0.7 set before the fade; the fade request is recorded apart from the
    // play's own list.
    EXPECT_EQ(request().trackRoom[5].volume, 0.7f);
    const float bad[kStrTracks] = {0.5f, 0.5f, -0.1f, 0.5f, 0.5f, 0.5f};
    EXPECT_EQ(streamPlayerSetAllTrackVolumes(stream, bad, 0), MSND_E_INVALID_ARG);
    // Still 1.0 from the fade call. Had the list been applied up to the bad third entry, track 0
    // would now read 0.5.
    EXPECT_EQ(request().trackVolumes[0], 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Plain forwarders

TEST_F(ForwardingTest, StreamPlayerForwardersReachTheirOperation) {
    EXPECT_EQ(streamPlayerGetWorkSize(&streamParams), 0u);
    EXPECT_EQ(streamPlayerGetCreateSize(&streamParams),
              CMsndStreamPlayer::getCreateSize(&streamParams));
    EXPECT_EQ(streamPlayerGetDeviceSlot(stream), stream->getDeviceSlot());
    EXPECT_GE(streamPlayerGetDeviceSlot(stream), 0);

    EXPECT_EQ(streamPlayerSetVolume(stream, 0.25f, 100), MSND_OK);
    EXPECT_EQ(request().volume, 0.25f);
    EXPECT_EQ(request().volumeFade, 100u);
    EXPECT_EQ(streamPlayerSetVolume(stream, 1.5f, 0), MSND_E_INVALID_ARG);
    EXPECT_EQ(streamPlayerSetPitch(stream, -2.5f, 0), MSND_E_INVALID_ARG);
    // Here the volume is fine and the fade is what gets refused.
    EXPECT_EQ(streamPlayerSetOuterVolume(stream, 0.5f, 30001), MSND_E_INVALID_ARG);

    EXPECT_EQ(streamPlayerLock(stream), MSND_OK);
    EXPECT_EQ(streamPlayerUnlock(stream, 0), MSND_OK);
    // Both sides run without a lock held, so the forwarder and the direct call must give the same
    // error.
    EXPECT_EQ(streamPlayerUnlock(stream, 0), stream->unlock(0));
    EXPECT_NE(streamPlayerUnlock(stream, 0), MSND_OK);

    EXPECT_EQ(streamPlayerPlaySimple(stream, &file, 0, true, 0, 0), MSND_OK);
    EXPECT_EQ(request().playLoopCount, kEndless);
    // Both low state bits must be set once a play has been requested, even though the core has not
    // been updated yet.
    EXPECT_EQ(streamPlayerGetState(stream) & 0x3u, 0x3u);
    SStrInfo info{};
    EXPECT_EQ(streamPlayerGetFileInfo(&file, 0, &info),
              CMsndStreamPlayer::getFileInfo(&file, 0, &info));
    EXPECT_EQ(inMemoryStreamPlayerGetFileInfo(&file, 0, nullptr), MSND_E_INVALID_ARG);
}

TEST_F(ForwardingTest, InMemoryForwardersReachTheVoiceByHandleAndByMask) {
    EXPECT_EQ(inMemoryStreamPlayerGetCreateSize(&memoryParams),
              CMsndInMemoryStreamPlayer::getCreateSize(&memoryParams));
    EXPECT_GE(inMemoryStreamPlayerGetDeviceSlot(memory), 0);

    // Option bits stay 0 in this record, so it starts a plain play that the setters then change.
    SInMemoryStreamPlayParams params{};
    params.play.volume = 1.0f;
    std::uint32_t handle = 0;
    ASSERT_EQ(inMemoryStreamPlayerPlay(memory, 1, &file, 0, &params, &handle), MSND_OK);
    EXPECT_EQ(inMemoryStreamPlayerSetVolume(memory, handle, 0.5f, 10), MSND_OK);
    EXPECT_EQ(memory->voice(0)->request.volume, 0.5f);
    EXPECT_EQ(memory->voice(0)->request.volumeFade, 10u);
    // Adding 256 leaves the voice byte alone and alters the part above it, which is enough for the
    // player to reject the handle.
    EXPECT_EQ(inMemoryStreamPlayerSetVolume(memory, handle + 256, 0.5f, 0), MSND_E_INVALID_ARG);
    EXPECT_EQ(inMemoryStreamPlayerSetPitchMask(memory, 1, 0.125f, 20), MSND_OK);
    EXPECT_EQ(memory->voice(0)->request.pitch, 0.125f);
    EXPECT_EQ(memory->voice(0)->request.pitchFade, 20u);
    // A mask form answers 0 even where nothing plays.
    EXPECT_EQ(inMemoryStreamPlayerSetPanMask(memory, 2, 0.5f), MSND_OK);

    SStreamVoiceInfo info{};
    EXPECT_EQ(inMemoryStreamPlayerGetVoiceInfoByHandle(memory, handle, &info, nullptr), MSND_OK);
    EXPECT_EQ(info.state & 0x3u, 0x3u);
    // Starts at 1 so that the 0 written by the refused call can be seen; index 9 lies outside a
    // two-voice player.
    float level = 1.0f;
    EXPECT_EQ(inMemoryStreamPlayerGetVoiceInfo(memory, 9, &info, &level), MSND_E_INVALID_ARG);
    EXPECT_EQ(level, 0.0f);
    EXPECT_EQ(inMemoryStreamPlayerStop(memory, handle, 0, 0), MSND_OK);
}

TEST(SoundForwarding, SeManagerIsCreatedAndDrivenThroughItsForwarders) {
    z64test::AudioRig rig(SDeviceCoreParams{0, 0, 2, 0, 0});
    ASSERT_EQ(rig.result(), MSND_OK);
    const SSeManagerParams params{0, 2, 2, 8, 4, 4};
    EXPECT_EQ(seManagerGetCreateSize(&params), CMsndSeManager::getCreateSize(&params));
    EXPECT_EQ(seManagerGetWorkSize(&params), CMsndSeManager::getWorkSize(&params));
    // Declared after the rig, so it is released before the device core goes away.
    Block block(seManagerGetCreateSize(&params));
    CMsndSeManager* manager = nullptr;
    // One byte less than the reported size has to be refused, which ties the size query to the
    // check in create.
    EXPECT_EQ(seManagerCreate(&manager, rig.core(), &params, block.bytes, block.size - 1),
              MSND_E_INVALID_ARG);
    ASSERT_EQ(seManagerCreate(&manager, rig.core(), &params, block.bytes, block.size), MSND_OK);

    SSeManagerParams got{};
    EXPECT_EQ(seManagerGetParams(manager, &got), MSND_OK);
    EXPECT_EQ(got.voiceCount, 8u);
    EXPECT_EQ(got.handles3D, 4u);
    EXPECT_GE(seManagerGetDeviceSlot(manager), 0);
    EXPECT_EQ(seManagerSetMasterVolume(manager, 0.5f, 0), MSND_OK);
    // The getter delivers the float's bits in an integer, so they are reinterpreted, not
    // converted: 0.5 is 0x3F000000.
    std::uint32_t word = 0;
    EXPECT_EQ(seManagerGetMasterVolume(manager, &word), MSND_OK);
    EXPECT_EQ(std::bit_cast<float>(word), 0.5f);
    EXPECT_EQ(seManagerSetMasterVolume(manager, 1.5f, 0), MSND_E_INVALID_ARG);
    const SSeGroupParams group{40, 2, 0.75f};
    EXPECT_EQ(seManagerSetGroupParams(manager, 1, &group, 0x7), MSND_OK);
    SSeGroupParams groupBack{};
    EXPECT_EQ(seManagerGetGroupParams(manager, 1, &groupBack), MSND_OK);
    EXPECT_EQ(groupBack.priority, 40u);
    EXPECT_EQ(groupBack.volume, 0.75f);
    // An unknown handle: the manager's own refusal.
    EXPECT_EQ(seManagerSetVolume(manager, 0x00010000u, 0.5f), MSND_E_STALE_HANDLE);
    // Same unknown handle, but now a bad volume as well: the argument error wins over the stale
    // handle.
    EXPECT_EQ(seManagerSetVolume(manager, 0x00010000u, 1.5f), MSND_E_INVALID_ARG);
    EXPECT_FALSE(seManagerLockHandles(manager));
    // Must come before the block leaves scope, since the manager lives in it.
    seManagerDestroy(manager);
}

// ---------------------------------------------------------------------------------------------
// Companions

TEST(SoundForwarding, ByteHelpersKeepTheLowByte) {
    struct Case {
        std::uint32_t value;
        std::uint8_t byte;
    };
    // Sits on both sides of the byte boundary: 0xFF stays, 0x100 drops to 0, and 0x1234 keeps
    // 0x34. The last value reaches byteFromInt as -1.
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{0xFF, 0xFF}, Case{0x100, 0},
                         Case{0x1234, 0x34}, Case{0xFFFFFFFFu, 0xFF}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(byteFromWord(c.value), c.byte);
        EXPECT_EQ(byteFromInt(static_cast<std::int32_t>(c.value)), c.byte);
    }
}

TEST(SoundForwarding, FileSeekTakesSixtyFourBitOffsets) {
    EXPECT_EQ(fileSeek64(nullptr, 0, SEEK_SET), -1);
    // A temporary file that the C library removes when it is closed.
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    // Fifteen characters and the terminating zero make 16 bytes, so offset 10 is 'a' and four
    // before the end is 12.
    const char data[16] = "0123456789abcde";
    ASSERT_EQ(std::fwrite(data, 1, sizeof(data), f), sizeof(data));
    EXPECT_EQ(fileSeek64(f, 10, SEEK_SET), 0);
    EXPECT_EQ(std::fgetc(f), 'a');
    EXPECT_EQ(fileSeek64(f, -4, SEEK_END), 0);
    EXPECT_EQ(std::ftell(f), 12);
    // From 12 this would lead to -88, before the start of the file, so the seek fails.
    EXPECT_EQ(fileSeek64(f, -100, SEEK_CUR), -1);
    // 5368709120. Cut to 32 bits it would become 1073741824, so a truncated offset would be caught
    // by the position check.
    const std::int64_t far = std::int64_t{5} << 30;  // past 4 GiB
    // Seeking beyond the end is allowed and writes nothing, so the test does not create a 5 GiB
    // file.
    EXPECT_EQ(fileSeek64(f, far, SEEK_SET), 0);
    EXPECT_EQ(static_cast<std::int64_t>(ftello(f)), far);
    std::fclose(f);
}

}  // namespace sound_forwarding_test
