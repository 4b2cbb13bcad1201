// The public stream player on a device core rendered pass by pass: creation in caller memory,
// the request block its operations fill (refusals that change nothing, a cancelled play and the
// values it leaves for the next, loops, filters), the lock counter, the state while a play waits
// for the device's update, file probing, and create/play/destroy cycles that leave nothing behind.
#include "sound/msnd/msnd_stream_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/com.h"
#include "platform/xaudio2/xaudio2.h"
#include "sound/msnd/msnd_filter.h"
#include "sound/msnd/msnd_str_file.h"
#include "testing/audio_rig.h"
#include "testing/platform_hooks.h"
#include "testing/process_threads.h"
#include "testing/tone_synth.h"
#include "testing/wave_writer.h"

namespace msnd {

// Reads the player's request block and lock counters.
struct CMsndStreamPlayerTestAccess {
    // The copy is made byte by byte so that padding comes along too and sameBytes can compare two
    // snapshots with memcmp. Pointers are copied as they are: the tracks pointer in the copy still
    // points into the player's own block, not into the copy's trackRoom.
    static SStrCommand request(const CMsndStreamPlayer& p) {
        SStrCommand copy;
        std::memcpy(&copy, &p.m_request, sizeof(copy));
        return copy;
    }
    // Gives the address inside the live player. A snapshot has a trackRoom of its own at another
    // address, so a check on where the tracks pointer leads must compare with this one.
    static const SStrTrackVolume* trackRoom(const CMsndStreamPlayer& p) {
        return p.m_request.trackRoom;
    }
    static std::uint32_t lockCount(const CMsndStreamPlayer& p) { return p.m_lockCount; }
    static std::uint32_t lockHooks(const CMsndStreamPlayer& p) { return p.m_lockHookCalls; }
    static std::uint32_t unlockHooks(const CMsndStreamPlayer& p) { return p.m_unlockHookCalls; }
};

}  // namespace msnd

namespace msnd_stream_player_test {

using namespace msnd;
using Access = CMsndStreamPlayerTestAccess;

constexpr std::uint32_t kDecodeBytes = 128 * 1024;
// A loop count of -1 in the play parameters, as it reads back from the block's unsigned
// playLoopCount.
constexpr std::uint32_t kEndless = 0xFFFFFFFFu;

SDeviceCoreParams stereoDevice() { return SDeviceCoreParams{0, 0, 2, 0, 0}; }

// Mono 16-bit noise without zero samples, so that silence stands out in the capture.
std::vector<std::int16_t> streamSamples(std::uint32_t frames, std::uint32_t seed = 77) {
    std::vector<std::int16_t> s = z64test::seededNoise(frames, seed, 20000);
    for (std::int16_t& v : s) {
        // The change is made in the vector that the caller keeps, so the expected samples and the
        // played ones stay the same. A sample of 1 is 1/32768 at full scale, small but still not
        // 0.0f in the float capture.
        if (v == 0) v = 1;
    }
    return s;
}

// The loop end is inclusive: 3600 frames looping from 1200 to the last frame take 1200 and 3599.
// An end of 0 means no loop, so a loop over frame 0 alone cannot be asked for here.
z64test::StreamBytes monoWave(const std::vector<std::int16_t>& samples, std::uint32_t loopStart = 0,
                              std::uint32_t loopEnd = 0) {
    z64test::WaveFile file = z64test::pcm16Wave(1, 48000, samples);
    if (loopEnd != 0) {
        z64test::WaveLoop loop;
        loop.start = loopStart;
        loop.end = loopEnd;
        file.loop = loop;
    }
    return z64test::waveFile(file);
}

// A memory stream file over bytes it keeps.
struct MemoryStream {
    // The parameter has been moved from by the time the body runs, so the file must be opened over
    // the member bytes. The file gets a raw pointer into them, so the vector must not be resized
    // or reassigned afterwards.
    explicit MemoryStream(z64test::StreamBytes data) : bytes(std::move(data)) {
        opened = file.openFromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()),
                                     nullptr) == MSND_STRFILE_OK;
    }
    // Takes a use and gives it back, because the count is known here only from what addUse
    // returns. With one holder addUse returns 2, and the result is 2 - 1 = 1. The count is briefly
    // one higher while this runs.
    std::int32_t uses() {
        const std::int32_t count = file.addUse();
        file.releaseUse();
        return count - 1;
    }
    // Declared before the file so that it is destroyed after it: the file never outlives the
    // memory it was opened over.
    z64test::StreamBytes bytes;
    CMsndStrFile file;
    bool opened = false;
};

using Block = z64test::ExactBlock;

// Stricter than comparing fields: padding, stale values behind cleared flags and pointers count as
// well. This is what lets a test say that a refused call wrote nothing at all.
bool sameBytes(const SStrCommand& a, const SStrCommand& b) {
    return std::memcmp(&a, &b, sizeof(SStrCommand)) == 0;
}

// Options, loop count and track count are zero, so the play carries no values of its own. The
// volume of 1 is not flagged either, and a play takes the setters' waiting volume in its place.
SStreamPlayParams plainPlay() {
    SStreamPlayParams p{};
    p.volume = 1.0f;
    return p;
}

// Runs a descriptor through the filter design and returns the raw parameter block, for comparison
// with the bytes a voice effect was last given. The check inside is an EXPECT because a gtest
// ASSERT cannot be used in a function that returns a value.
std::vector<std::uint8_t> biquadBytes(const SFilterDesc& desc) {
    SBiquadParams block{};
    EXPECT_TRUE(designFilter(block, desc));
    std::vector<std::uint8_t> out(sizeof(block));
    std::memcpy(out.data(), &block, sizeof(block));
    return out;
}

// One player on a rig without a free-running clock of its own: a test posts requests with update
// and moves the audio on with render. What the player points to (the decode buffer, the streams)
// consists of fixture members that TearDown leaves alone, so it is freed after the player is
// destroyed.
class StreamPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // S_FALSE, for COM already initialized on this thread, also counts as success and needs
        // its own CoUninitialize. The flag records whether TearDown owes that call.
        m_com = win32::SUCCEEDED(win32::CoInitializeEx(nullptr, win32::COINIT_MULTITHREADED));
        ASSERT_TRUE(m_com);
        rig = std::make_unique<z64test::AudioRig>(stereoDevice());
        ASSERT_EQ(rig->result(), MSND_OK);
        // The player decodes into this vector through the raw pointer, so it must keep its size
        // and place as long as the player lives. The params stay a member because getCreateSize,
        // create and a later initialize take the same record.
        params = SStrPlayerParams{kDecodeBytes, decode.data(), 0};
        block = std::make_unique<Block>(CMsndStreamPlayer::getCreateSize(&params));
        ASSERT_EQ(
            CMsndStreamPlayer::create(&player, rig->core(), &params, block->bytes, block->size),
            MSND_OK);
    }
    // gtest runs this even when SetUp stopped at a failed assertion. The player may then still be
    // null, which destroy accepts, and the two resets do nothing on empty pointers.
    void TearDown() override {
        // The order matters. The player holds a slot in the rig's device core, so it goes first,
        // while the core still exists. Its memory goes next, since the object lives inside the
        // block, then the rig, and COM last.
        CMsndStreamPlayer::destroy(player);
        player = nullptr;
        block.reset();
        rig.reset();
        if (m_com) win32::CoUninitialize();
    }

    SStrCommand request() const { return Access::request(*player); }
    // The device's update, then one rendered pass.
    void step() {
        // The update comes first so that a request made just before step is posted ahead of the
        // rendered pass.
        rig->core()->update(0);
        rig->render(1);
    }
    // Posts the block and waits until the control thread has carried the play out.
    void startPlaying() {
        // Posting is immediate, but the play is carried out on another thread, hence the wait. The
        // end of the pending state does not tell success from failure, so the second check wants
        // the playing bit set and the failed bit clear. A failed ASSERT here leaves this helper,
        // not the calling test.
        rig->core()->update(0);
        ASSERT_TRUE(z64test::eventually([&] {
            const std::uint32_t s = player->getState();
            return (s & STR_STATE_PLAY_PENDING) == 0;
        }));
        ASSERT_EQ(player->getState() & (STR_STATE_PLAYING | STR_STATE_FAILED), STR_STATE_PLAYING);
    }
    // Skips voices of other kinds in the engine's graph and returns the first source voice, or
    // null when there is none. A null result is how a test shows that no stream was started.
    xaudio2::IXAudio2Voice* sourceVoice() {
        for (xaudio2::IXAudio2Voice* voice : xaudio2::hooks::voices(rig->engine())) {
            if (xaudio2::hooks::voiceState(voice).kind == xaudio2::hooks::VoiceKind::Source)
                return voice;
        }
        return nullptr;
    }
    // A memory stream that outlives the player (whose requests may still hold it).
    MemoryStream& stream(z64test::StreamBytes bytes) {
        // Streams are held through unique_ptr so that the returned reference, and the file address
        // a request keeps, stay valid when a later call makes the vector grow.
        streams.push_back(std::make_unique<MemoryStream>(std::move(bytes)));
        EXPECT_TRUE(streams.back()->opened);
        return *streams.back();
    }
    std::uint32_t queued() {
        // No voice reads as zero buffers, so a wait for a filled queue simply goes on until the
        // voice exists.
        xaudio2::IXAudio2Voice* voice = sourceVoice();
        return voice != nullptr ? xaudio2::hooks::voiceState(voice).buffersQueued : 0u;
    }

    bool m_com = false;
    std::unique_ptr<z64test::AudioRig> rig;
    std::vector<std::unique_ptr<MemoryStream>> streams;
    std::vector<std::uint8_t> decode = std::vector<std::uint8_t>(kDecodeBytes);
    SStrPlayerParams params{};
    std::unique_ptr<Block> block;
    CMsndStreamPlayer* player = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Creation in caller memory

TEST(StreamPlayerCreate, ExactBlockWorksAndOneByteLessBuildsNothing) {
    z64test::AudioRig rig(stereoDevice());
    ASSERT_EQ(rig.result(), MSND_OK);
    std::vector<std::uint8_t> decode(kDecodeBytes);
    const SStrPlayerParams params{kDecodeBytes, decode.data(), 0};
    EXPECT_EQ(CMsndStreamPlayer::getWorkSize(&params), 0u);
    const std::size_t size = CMsndStreamPlayer::getCreateSize(&params);
    EXPECT_GE(size, sizeof(CMsndStreamPlayer));

    // One byte short of the reported size, in a block of exactly that length: the refusal shows
    // that getCreateSize is the true lower limit for create.
    Block small(size - 1);
    // A pointer that is not null and is never followed. Only with such a start value does the null
    // check after the call prove that a refused create clears its output.
    CMsndStreamPlayer* player = reinterpret_cast<CMsndStreamPlayer*>(&small);
    EXPECT_EQ(CMsndStreamPlayer::create(&player, rig.core(), &params, small.bytes, small.size),
              MSND_E_INVALID_ARG);
    EXPECT_EQ(player, nullptr);
    // From here on the full size is passed, so the size check is met and the one null argument is
    // the sole reason left to refuse. The call has to refuse before it writes, since the block
    // behind the pointer is a byte shorter than claimed.
    EXPECT_EQ(CMsndStreamPlayer::create(nullptr, rig.core(), &params, small.bytes, size),
              MSND_E_INVALID_ARG);
    EXPECT_EQ(CMsndStreamPlayer::create(&player, nullptr, &params, small.bytes, size),
              MSND_E_INVALID_ARG);
    EXPECT_EQ(CMsndStreamPlayer::create(&player, rig.core(), &params, nullptr, size),
              MSND_E_INVALID_ARG);
    EXPECT_EQ(CMsndStreamPlayer::create(&player, rig.core(), nullptr, small.bytes, size),
              MSND_E_INVALID_ARG);

    // Nothing was registered: four players of exactly the size take the four slots, a fifth is
    // refused and leaves no slot taken.
    std::vector<std::unique_ptr<Block>> blocks;
    std::vector<CMsndStreamPlayer*> players;
    // Slots are handed out from 0 upwards. Had one of the refused calls above kept a slot, the
    // numbers would be shifted or the fourth create would fail. The address check confirms that
    // the player sits at the very start of the caller's block.
    for (std::int32_t i = 0; i < 4; ++i) {
        blocks.push_back(std::make_unique<Block>(size));
        ASSERT_EQ(
            CMsndStreamPlayer::create(&player, rig.core(), &params, blocks.back()->bytes, size),
            MSND_OK);
        EXPECT_EQ(static_cast<void*>(player), static_cast<void*>(blocks.back()->bytes));
        EXPECT_EQ(player->getDeviceSlot(), i);
        players.push_back(player);
    }
    // The full core refuses with another code than bad arguments do. The output still holds the
    // fourth player when the call is made, so the null afterwards shows it was cleared.
    Block fifth(size);
    EXPECT_EQ(CMsndStreamPlayer::create(&player, rig.core(), &params, fifth.bytes, size),
              MSND_E_ALREADY);
    EXPECT_EQ(player, nullptr);

    // A destroyed player frees its slot for the next.
    CMsndStreamPlayer::destroy(players[1]);
    // Uses the same memory that the refused create was given, which is therefore still free to
    // build in. The new player gets slot 1, the gap left in the middle, and replaces the dead
    // pointer in the list so that the loop below destroys four live players.
    ASSERT_EQ(CMsndStreamPlayer::create(&player, rig.core(), &params, fifth.bytes, size), MSND_OK);
    EXPECT_EQ(player->getDeviceSlot(), 1);
    players[1] = player;
    for (CMsndStreamPlayer* p : players) CMsndStreamPlayer::destroy(p);
    CMsndStreamPlayer::destroy(nullptr);
}

TEST_F(StreamPlayerTest, FinalizeCanKeepTheSlotForTheNextInitialize) {
    MemoryStream& a = stream(monoWave(streamSamples(4800)));
    const std::int32_t slot = player->getDeviceSlot();
    // create has already initialized the player, so a second initialize without a finalize between
    // them is refused and leaves it working.
    EXPECT_EQ(player->initialize(&params, nullptr), MSND_E_ALREADY);
    SStreamPlayParams p = plainPlay();
    ASSERT_EQ(player->play(&a.file, 0, &p), MSND_OK);
    // Passing true keeps the registration: the slot number stays valid and the device goes on
    // calling update. The request block is emptied all the same, and the waiting play's use of the
    // file is given back.
    ASSERT_EQ(player->finalize(true), MSND_OK);
    EXPECT_EQ(player->getDeviceSlot(), slot);
    EXPECT_EQ(a.uses(), 0) << "the waiting play went with the finalize";
    EXPECT_EQ(player->getState(), 0u);

    // Still updated by the device, with nothing behind it to post to.
    ASSERT_EQ(player->play(&a.file, 0, &p), MSND_OK);
    step();
    EXPECT_EQ(player->getState(), 3u);
    EXPECT_EQ(a.uses(), 1);

    // The play requested while the player was finalized survives the new initialize, so
    // startPlaying needs no further play call.
    ASSERT_EQ(player->initialize(&params, nullptr), MSND_OK);
    EXPECT_EQ(player->getDeviceSlot(), slot);
    startPlaying();
}

// ---------------------------------------------------------------------------------------------
// Refusals

TEST_F(StreamPlayerTest, RefusedCallsChangeNothing) {
    MemoryStream& pending = stream(monoWave(streamSamples(4800)));
    MemoryStream& other = stream(monoWave(streamSamples(4800)));
    ASSERT_TRUE(pending.opened && other.opened);
    const SStrTrackVolume tracks[2] = {{0, 0.5f}, {3, 0.25f}};
    SStreamPlayParams first = plainPlay();
    // The waiting play fills many fields with values other than the defaults (flagged volume,
    // endless loop, two tracks), so that a refused call which overwrote even one of them would
    // show in the byte comparison.
    first.options = STR_OPT_VOLUME;
    first.volume = 0.5f;
    first.loopCount = -1;
    first.trackCount = 2;
    first.tracks = tracks;
    ASSERT_EQ(player->play(&pending.file, 0, &first), MSND_OK);
    const SStrCommand before = request();
    ASSERT_EQ(pending.uses(), 1);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The bad track lists. Valid tracks are 0 to 5 and a track may appear once: the first list
    // repeats track 2, the second uses the first number past the end, the third breaks the volume
    // limit, and the last has one pair more than there are tracks.
    const SStrTrackVolume twice[2] = {{2, 0.5f}, {2, 0.5f}};
    const SStrTrackVolume six[1] = {{6, 0.5f}};
    const SStrTrackVolume loud[1] = {{1, 1.5f}};
    const SStrTrackVolume seven[7] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {0, 0}};
    // Builds a deferred call from one change to an otherwise valid play, so each refusal has a
    // single cause. The change is captured by copy because the parameter is gone by the time the
    // call runs from the table; the locals it refers to live until the end of the test.
    auto withPlay = [&](std::function<void(SStreamPlayParams&)> change) {
        return [&, change] {
            SStreamPlayParams p = plainPlay();
            change(p);
            return player->play(&other.file, 0, &p);
        };
    };
    const float levels[64] = {};
    const float badLevels[4] = {0.5f, 1.5f, 0.0f, 0.0f};
    // A descriptor at 10 Hz is refused, whereas setLowPass and setHighPass lift small values to
    // 20. The limits of the descriptors are checked, those of the setters are clamped.
    const SFilterDesc badFilter{1, 10.0f, 0.7071f, 1.0f};
    const SFilterDesc goodFilter{1, 1000.0f, 0.7071f, 1.0f};
    // The good filter comes first on purpose: a setFilters that stored each descriptor as it
    // checked it would have changed filter 0 before refusing the second.
    const SFilterDesc twoFilters[2] = {goodFilter, badFilter};
    // The calls are stored rather than made, so the loop below can compare the block around each
    // one. Most numbers lie just outside their range, such as 30001 for a fade or 24001 for a
    // cut-off. The call with three filters has only two behind it, so the count must be refused
    // before the array is read.
    const std::vector<std::pair<const char*, std::function<std::int32_t()>>> calls = {
        {"play track twice", withPlay([&](auto& p) {
             p.trackCount = 2;
             p.tracks = twice;
         })},
        {"play track 6", withPlay([&](auto& p) {
             p.trackCount = 1;
             p.tracks = six;
         })},
        {"play track volume", withPlay([&](auto& p) {
             p.trackCount = 1;
             p.tracks = loud;
         })},
        {"play seven tracks", withPlay([&](auto& p) {
             p.trackCount = 7;
             p.tracks = seven;
         })},
        {"play null tracks", withPlay([&](auto& p) {
             p.trackCount = 1;
             p.tracks = nullptr;
         })},
        {"play volume", withPlay([&](auto& p) {
             p.options = STR_OPT_VOLUME;
             p.volume = 1.01f;
         })},
        {"play NaN volume", withPlay([&](auto& p) {
             p.options = STR_OPT_VOLUME;
             p.volume = nan;
         })},
        {"play pitch", withPlay([&](auto& p) {
             p.options = STR_OPT_PITCH;
             p.pitch = -2.1f;
         })},
        {"play send", withPlay([&](auto& p) {
             p.options = STR_OPT_SEND_LEVEL;
             p.sendLevel = 2;
         })},
        {"play cutoff", withPlay([&](auto& p) {
             p.options = STR_OPT_CUTOFF;
             p.cutoff = 24001;
         })},
        {"play fade-in", withPlay([&](auto& p) { p.fadeInTime = 30001; })},
        {"play null file", [&] { return player->play(nullptr, 0, &first); }},
        {"play null record", [&] { return player->play(&other.file, 0, nullptr); }},
        {"stop fade", [&] { return player->stop(30001, 1); }},
        {"pause fade", [&] { return player->pause(30001); }},
        {"resume fade", [&] { return player->resume(30001); }},
        {"volume", [&] { return player->setVolume(-0.1f, 0); }},
        {"volume fade", [&] { return player->setVolume(0.5f, 30001); }},
        {"pitch", [&] { return player->setPitch(1.5f, 0); }},
        {"pitch NaN", [&] { return player->setPitch(nan, 0); }},
        {"outer volume", [&] { return player->setOuterVolume(2.0f, 0); }},
        {"outer volume fade", [&] { return player->setOuterVolume(0.5f, 40000); }},
        {"send level", [&] { return player->setSendLevel(1.5f); }},
        {"track volumes track", [&] { return player->setTrackVolumes(1, six, 0); }},
        {"track volumes volume", [&] { return player->setTrackVolumes(1, loud, 0); }},
        {"track volumes fade", [&] { return player->setTrackVolumes(1, tracks, 30001); }},
        {"track volumes null", [&] { return player->setTrackVolumes(1, nullptr, 0); }},
        {"matrix columns", [&] { return player->setOutputMatrix(9, 2, levels); }},
        {"matrix rows", [&] { return player->setOutputMatrix(2, 1, levels); }},
        {"matrix level", [&] { return player->setOutputMatrix(2, 2, badLevels); }},
        {"matrix null", [&] { return player->setOutputMatrix(2, 2, nullptr); }},
        {"filter index", [&] { return player->setFilter(2, &goodFilter); }},
        {"filter desc", [&] { return player->setFilter(0, &badFilter); }},
        {"filter null", [&] { return player->setFilter(0, nullptr); }},
        {"filters count", [&] { return player->setFilters(3, twoFilters); }},
        {"filters second bad", [&] { return player->setFilters(2, twoFilters); }},
        {"low-pass", [&] { return player->setLowPass(24001); }},
        {"high-pass", [&] { return player->setHighPass(30000); }},
    };
    // Both use counts matter: 1 on the waiting file shows that its play was not dropped, 0 on the
    // other shows that a refused play did not keep a use of it.
    for (const auto& [what, call] : calls) {
        EXPECT_EQ(call(), MSND_E_INVALID_ARG) << what;
        EXPECT_TRUE(sameBytes(request(), before)) << what;
        EXPECT_EQ(pending.uses(), 1) << what;
        EXPECT_EQ(other.uses(), 0) << what;
    }
    // Values the options do not flag are not checked.
    SStreamPlayParams unflagged = plainPlay();
    unflagged.volume = 7.0f;
    unflagged.pitch = -9.0f;
    unflagged.cutoff = 99999;
    EXPECT_EQ(player->play(&other.file, 0, &unflagged), MSND_OK);
    EXPECT_EQ(pending.uses(), 0) << "the replaced play released its file";
    EXPECT_EQ(other.uses(), 1);
}

// ---------------------------------------------------------------------------------------------
// The request block

TEST_F(StreamPlayerTest, PlayFillsTheBlockAndSettersFillInWhatTheRecordLeavesOut) {
    MemoryStream& a = stream(monoWave(streamSamples(4800)));
    MemoryStream& b = stream(monoWave(streamSamples(4800)));
    ASSERT_TRUE(a.opened && b.opened);

    // Requests that a play drops, and setter values for the next play.
    const float levels[6] = {1.0f, 0.0f, 0.5f, 0.0f, 1.0f, 0.25f};
    ASSERT_EQ(player->setOutputMatrix(2, 3, levels), MSND_OK);
    const SStrCommand matrixed = request();
    // The caller's levels are packed by its own column count, while the block has a fixed width of
    // 8. Row 2, column 1 is levels[5] = 0.25 and lands in matrix[17]. The cells outside the 3 x 2
    // corner must be zero.
    for (std::uint32_t row = 0; row < 8; ++row) {
        for (std::uint32_t column = 0; column < 8; ++column) {
            const float want = row < 3 && column < 2 ? levels[row * 2 + column] : 0.0f;
            EXPECT_EQ(matrixed.matrix[row * 8 + column], want) << row << "," << column;
        }
    }
    ASSERT_EQ(player->pause(10), MSND_OK);
    ASSERT_EQ(player->stop(100, 2), MSND_OK);
    ASSERT_EQ(player->setVolume(0.25f, 0), MSND_OK);
    ASSERT_EQ(player->setPitch(0.5f, 500), MSND_OK) << "a faded pitch is no value for a play";
    ASSERT_EQ(player->setSendLevel(0.75f), MSND_OK);
    // Track 1 is also given by the play below and track 4 is not, so that both outcomes of the
    // merge show: the play's own value wins, and the setter's value fills the gap.
    const SStrTrackVolume setTracks[2] = {{4, 0.125f}, {1, 0.5f}};
    ASSERT_EQ(player->setTrackVolumes(2, setTracks, 0), MSND_OK);

    const SStrTrackVolume own[1] = {{1, 0.875f}};
    SStreamPlayParams p{};
    p.options = STR_OPT_PITCH | STR_OPT_FRONT_CENTRE | STR_OPT_POSITION_MILLISECONDS;
    p.outputSelector = 3;
    p.startPosition = 1234;
    p.fadeInTime = 200;
    p.fadeInCurve = STR_CURVE_SINE;
    p.volume = 0.9f;  // not flagged: the setter's value goes in
    p.pitch = -1.0f;
    p.loopCount = -1;
    p.trackCount = 1;
    p.tracks = own;
    ASSERT_EQ(player->play(&a.file, 44, &p), MSND_OK);
    EXPECT_EQ(a.uses(), 1);
    SStrCommand r = request();
    // A play drops the stop, pause and matrix requested before it, because they were meant for the
    // earlier stream. The value setters of the next check stay in the block.
    EXPECT_EQ(r.flags & (STR_CMD_STOP | STR_CMD_PAUSE | STR_CMD_RESUME | STR_CMD_MATRIX), 0u);
    EXPECT_EQ(
        r.flags & (STR_CMD_PLAY | STR_CMD_VOLUME | STR_CMD_PITCH | STR_CMD_SEND_LEVEL |
                   STR_CMD_TRACK_VOLUMES),
        STR_CMD_PLAY | STR_CMD_VOLUME | STR_CMD_PITCH | STR_CMD_SEND_LEVEL | STR_CMD_TRACK_VOLUMES);
    EXPECT_EQ(r.file, &a.file);
    EXPECT_EQ(r.offset, 44u);
    // Volume and send level were not flagged by the caller. The setters' waiting values add these
    // two options, since without them the filled-in values would count as not given. The pitch
    // option is the caller's own.
    EXPECT_EQ(r.options, STR_OPT_PITCH | STR_OPT_FRONT_CENTRE | STR_OPT_POSITION_MILLISECONDS |
                             STR_OPT_VOLUME | STR_OPT_SEND_LEVEL);
    EXPECT_EQ(r.outputSelector, 3);
    EXPECT_EQ(r.position, 1234u);
    EXPECT_EQ(r.fadeInTime, 200u);
    EXPECT_EQ(r.fadeInCurve, STR_CURVE_SINE);
    EXPECT_EQ(r.initialVolume, 0.25f);
    EXPECT_EQ(r.initialPitch, -1.0f) << "the record's own pitch";
    EXPECT_EQ(r.initialSendLevel, 0.75f);
    EXPECT_EQ(r.playLoopCount, kEndless);
    ASSERT_EQ(r.trackCount, 2u);
    // The block must not keep the caller's array, which may be gone before the update posts the
    // command. The comparison uses the live player's room because the snapshot still carries the
    // original pointer.
    EXPECT_EQ(r.tracks, Access::trackRoom(*player)) << "the pairs live in the block";
    EXPECT_EQ(r.trackRoom[0].track, 1u);
    EXPECT_EQ(r.trackRoom[0].volume, 0.875f) << "the record's own track 1";
    EXPECT_EQ(r.trackRoom[1].track, 4u);
    EXPECT_EQ(r.trackRoom[1].volume, 0.125f);
    EXPECT_EQ(r.flags & STR_CMD_FILTERS, 0u) << "no cut-off flagged";

    // Setters while the play waits: fade 0 goes into the record, a fade does not.
    ASSERT_EQ(player->setVolume(0.5f, 0), MSND_OK);
    ASSERT_EQ(player->setPitch(0.25f, 100), MSND_OK);
    const SStrTrackVolume more[2] = {{4, 1.0f}, {5, 0.0625f}};
    ASSERT_EQ(player->setTrackVolumes(2, more, 0), MSND_OK);
    const SStrTrackVolume faded[1] = {{0, 0.5f}};
    ASSERT_EQ(player->setTrackVolumes(1, faded, 300), MSND_OK);
    r = request();
    EXPECT_EQ(r.initialVolume, 0.5f);
    EXPECT_EQ(r.volume, 0.5f);
    EXPECT_EQ(r.initialPitch, -1.0f);
    EXPECT_EQ(r.pitch, 0.25f);
    EXPECT_EQ(r.pitchFade, 100u);
    // Three pairs are left: 1 from the play, 4 overwritten in its place and 5 added at the end.
    // Track 0 was set with a fade of 300, so it is a request of its own and no start value.
    ASSERT_EQ(r.trackCount, 3u);
    EXPECT_EQ(r.trackRoom[1].track, 4u);
    EXPECT_EQ(r.trackRoom[1].volume, 1.0f) << "replaced";
    EXPECT_EQ(r.trackRoom[2].track, 5u);
    EXPECT_EQ(r.trackRoom[2].volume, 0.0625f) << "appended";
    // One bit per track: 0x33 is 1 + 2 + 16 + 32, for tracks 0, 1, 4 and 5. The mask goes on
    // collecting across the play, unlike the stop, pause and matrix requests.
    EXPECT_EQ(r.trackMask, 0x33u) << "tracks 1 and 4 from before the play, then 0, 4 and 5";
    EXPECT_EQ(r.trackFades[0], 300u);
    EXPECT_EQ(r.trackVolumes[5], 0.0625f);

    // A second play replaces the first and releases its file; the setters' values were taken
    // by the first play.
    SStreamPlayParams simple = plainPlay();
    // The first play used up the send level of 0.75 and the early values of tracks 1 and 4, so
    // they do not come back. What this play receives was set with fade 0 while the first one
    // waited: volume 0.5 and tracks 4 and 5.
    ASSERT_EQ(player->play(&b.file, 0, &simple), MSND_OK);
    EXPECT_EQ(a.uses(), 0);
    EXPECT_EQ(b.uses(), 1);
    r = request();
    EXPECT_EQ(r.file, &b.file);
    EXPECT_EQ(r.options & (STR_OPT_VOLUME | STR_OPT_PITCH | STR_OPT_SEND_LEVEL), STR_OPT_VOLUME)
        << "only the volume set while the first play waited";
    EXPECT_EQ(r.initialVolume, 0.5f);
    ASSERT_EQ(r.trackCount, 2u);
    EXPECT_EQ(r.trackRoom[0].track, 4u);
    EXPECT_EQ(r.trackRoom[1].track, 5u);

    // playSimple: from the start, send level and cut-off flagged at 0, endless or no loop.
    ASSERT_EQ(player->playSimple(&a.file, 8, true, 500, STR_CURVE_S), MSND_OK);
    EXPECT_EQ(b.uses(), 0);
    r = request();
    // The cut-off was flagged too, but it has already been turned into filter 0 and its option
    // taken out, which leaves the send level as the one option. The volume is back at 1 because
    // the play before took the last setter value.
    EXPECT_EQ(r.options, STR_OPT_SEND_LEVEL);
    EXPECT_EQ(r.initialSendLevel, 0.0f);
    EXPECT_EQ(r.initialVolume, 1.0f);
    EXPECT_EQ(r.initialPitch, 0.0f);
    EXPECT_EQ(r.position, 0u);
    EXPECT_EQ(r.playLoopCount, kEndless);
    EXPECT_EQ(r.fadeInTime, 500u);
    EXPECT_EQ(r.fadeInCurve, STR_CURVE_S);
    EXPECT_EQ(r.filters[0].type, 0u) << "cut-off 0: the low-pass is off";
    EXPECT_EQ(r.filterMask & 1u, 1u);
    ASSERT_EQ(player->playSimple(&a.file, 8, false, 0, 0), MSND_OK);
    EXPECT_EQ(a.uses(), 1) << "the same file again keeps one use";
    EXPECT_EQ(request().playLoopCount, 0u);
}

TEST_F(StreamPlayerTest, StopAndPauseRequests) {
    MemoryStream& a = stream(monoWave(streamSamples(4800)));
    ASSERT_TRUE(a.opened);
    // Without a play: the fade and curve are recorded; a faded stop cannot undo an immediate one.
    ASSERT_EQ(player->stop(300, 2), MSND_OK);
    EXPECT_EQ(request().stopFade, 300u);
    ASSERT_EQ(player->stop(0, 3), MSND_OK);
    const SStrCommand immediate = request();
    // The whole flags word is compared: the two stops are one request, and the second replaced the
    // fade of the first.
    EXPECT_EQ(immediate.flags, STR_CMD_STOP);
    EXPECT_EQ(immediate.stopFade, 0u);
    EXPECT_EQ(immediate.stopCurve, 3u);
    ASSERT_EQ(player->stop(500, 1), MSND_OK);
    EXPECT_TRUE(sameBytes(request(), immediate));

    // Pause and resume replace each other; with fade 0 they set and clear the start-paused
    // option of a waiting play, which getState reports as 11 and 3.
    ASSERT_EQ(player->pause(0), MSND_OK);
    EXPECT_EQ(request().flags & (STR_CMD_PAUSE | STR_CMD_RESUME), STR_CMD_PAUSE);
    EXPECT_EQ(player->getState(), 0u) << "no play waits";
    SStreamPlayParams p = plainPlay();
    ASSERT_EQ(player->play(&a.file, 0, &p), MSND_OK);
    EXPECT_EQ(request().flags & (STR_CMD_PAUSE | STR_CMD_STOP), 0u) << "dropped by the play";
    EXPECT_EQ(player->getState(), 3u);
    ASSERT_EQ(player->pause(250), MSND_OK);
    EXPECT_EQ(player->getState(), 3u) << "a faded pause leaves the start alone";
    EXPECT_EQ(request().pauseFade, 250u);
    ASSERT_EQ(player->pause(0), MSND_OK);
    EXPECT_EQ(player->getState(), 11u);
    SStrPlayerStatus status{};
    ASSERT_EQ(player->getStatus(&status), MSND_OK);
    EXPECT_EQ(status.state, 11u);
    EXPECT_EQ(status.startFrame, 0xFFFFFFFFu);
    EXPECT_EQ(player->getStatus(nullptr), MSND_E_INVALID_ARG);
    // The resume replaces the pause request, but with a fade it leaves the start-paused option
    // alone. The block therefore holds a resume while the state still reads 11, until the resume
    // with fade 0 clears the option.
    ASSERT_EQ(player->resume(40), MSND_OK);
    EXPECT_EQ(player->getState(), 11u);
    EXPECT_EQ(request().flags & (STR_CMD_PAUSE | STR_CMD_RESUME), STR_CMD_RESUME);
    ASSERT_EQ(player->resume(0), MSND_OK);
    EXPECT_EQ(player->getState(), 3u);

    // The state stays 3 until the update posts the block; then the stream player's own word
    // answers, and the block is empty.
    rig->render(3);
    EXPECT_EQ(player->getState(), 3u);
    startPlaying();
    const SStrCommand after = request();
    EXPECT_EQ(after.flags, 0u);
    EXPECT_EQ(after.file, nullptr);
    ASSERT_EQ(player->getStatus(&status), MSND_OK);
    EXPECT_EQ(status.state & (STR_STATE_PLAYING | STR_STATE_PLAY_PENDING), STR_STATE_PLAYING);
    EXPECT_EQ(status.startFrame, 0xFFFFFFFFu);
    EXPECT_EQ(status.info.sampleRate, 48000u);
    EXPECT_EQ(a.uses(), 1) << "the reader's use alone: the play's passed and was released";

    // A play that starts paused: 11 while it waits, then the stream player's paused state.
    ASSERT_EQ(player->play(&a.file, 0, &p), MSND_OK);
    ASSERT_EQ(player->pause(0), MSND_OK);
    // The first stream is still there while this second play waits. The check keeps the low four
    // bits of the word and looks for 11 in them.
    EXPECT_EQ(player->getState() & 0xFu, 11u);
    rig->core()->update(0);
    ASSERT_TRUE(
        z64test::eventually([&] { return (player->getState() & STR_STATE_PLAY_PENDING) == 0; }));
    EXPECT_EQ(player->getState() & 0xFu, STR_STATE_PLAYING | STR_STATE_PAUSED);
}

TEST_F(StreamPlayerTest, StopCancelsAWaitingPlayAndKeepsItsValuesForTheNext) {
    MemoryStream& a = stream(monoWave(streamSamples(48000)));
    MemoryStream& b = stream(monoWave(streamSamples(4800, 5)));
    ASSERT_TRUE(a.opened && b.opened);
    const SStrTrackVolume tracks[2] = {{2, 0.5f}, {3, 0.75f}};
    SStreamPlayParams p = plainPlay();
    p.options = STR_OPT_VOLUME | STR_OPT_PITCH | STR_OPT_SEND_LEVEL;
    p.volume = 0.25f;
    p.pitch = -0.5f;
    p.sendLevel = 0.5f;
    p.trackCount = 2;
    p.tracks = tracks;
    ASSERT_EQ(player->play(&a.file, 0, &p), MSND_OK);
    // Setters after the play: their values win over the cancelled record's.
    ASSERT_EQ(player->setSendLevel(0.125f), MSND_OK);
    const SStrTrackVolume three[1] = {{3, 0.0f}};
    ASSERT_EQ(player->setTrackVolumes(1, three, 0), MSND_OK);
    // With a play waiting there is no sound to fade out, so the request for a fade of 1000 is
    // stored as 0. The file's use is released at once, and the start values of the cancelled play
    // are kept for the next one.
    ASSERT_EQ(player->stop(1000, 2), MSND_OK);
    EXPECT_EQ(a.uses(), 0);
    SStrCommand r = request();
    EXPECT_EQ(r.flags & STR_CMD_PLAY, 0u);
    EXPECT_EQ(r.flags & STR_CMD_STOP, STR_CMD_STOP);
    EXPECT_EQ(r.stopFade, 0u) << "the stop became immediate";
    EXPECT_EQ(player->getState(), 0u);

    // Nothing plays.
    xaudio2::hooks::setCapturePasses(rig->engine(), 20);
    rig->clearCapture();
    step();
    // The stop is carried out on another thread. Without this wait the passes below could be
    // rendered, and the state read, before the command was handled.
    ASSERT_TRUE(z64test::eventually([&] { return !player->streamPlayer().commandPending(); }));
    rig->render(10);
    EXPECT_EQ(player->getState(), 0u);
    const std::vector<float> out = rig->capture();
    // The source has no zero samples, so a single frame of the cancelled play in the mix would
    // break this check.
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; }));
    EXPECT_EQ(sourceVoice(), nullptr);

    // The next play takes the cancelled values, the setter's send level and track 3 value, and
    // keeps a value it gives itself.
    const SStrTrackVolume own[1] = {{2, 1.0f}};
    SStreamPlayParams next = plainPlay();
    next.options = STR_OPT_PITCH;
    next.pitch = 0.0f;
    next.trackCount = 1;
    next.tracks = own;
    ASSERT_EQ(player->play(&b.file, 0, &next), MSND_OK);
    r = request();
    // The merge has three ranks: the new play's own values, then the setters', then those of the
    // cancelled play. Volume 0.25 comes from the cancelled play, send level 0.125 from the setter
    // over the cancelled 0.5, and pitch 0 from the new play over -0.5.
    EXPECT_EQ(r.options & (STR_OPT_VOLUME | STR_OPT_PITCH | STR_OPT_SEND_LEVEL),
              STR_OPT_VOLUME | STR_OPT_PITCH | STR_OPT_SEND_LEVEL);
    EXPECT_EQ(r.initialVolume, 0.25f);
    EXPECT_EQ(r.initialPitch, 0.0f);
    EXPECT_EQ(r.initialSendLevel, 0.125f);
    ASSERT_EQ(r.trackCount, 2u);
    EXPECT_EQ(r.trackRoom[0].track, 2u);
    // Track 2 is the new play's 1.0 over the cancelled 0.5. Track 3 is the setter's 0.0 over the
    // cancelled 0.75: a zero counts as a given value, not as a missing one.
    EXPECT_EQ(r.trackRoom[0].volume, 1.0f);
    EXPECT_EQ(r.trackRoom[1].track, 3u);
    EXPECT_EQ(r.trackRoom[1].volume, 0.0f);

    // It reaches the stream player with those values.
    startPlaying();
    SStrPlayerStatus status{};
    ASSERT_EQ(player->getStatus(&status), MSND_OK);
    EXPECT_EQ(status.volume, 0.25f);
    EXPECT_EQ(status.pitch, 0.0f);
    EXPECT_EQ(b.uses(), 1) << "the reader's";
}

TEST_F(StreamPlayerTest, FlaggedCutOffBecomesTheLowPassOfFilterZero) {
    MemoryStream& a = stream(monoWave(streamSamples(48000)));
    ASSERT_TRUE(a.opened);
    struct Case {
        std::uint32_t cutoff;
        SFilterDesc want;
    };
    // The off case follows a low-pass, so that the flat filter shows on the voice.
    const Case cases[] = {
        {1000, {1, 1000.0f, 0.7071f, 1.0f}},   {5, {1, 20.0f, 0.7071f, 1.0f}},
        {24000, {1, 20000.0f, 0.7071f, 1.0f}}, {20000, {1, 20000.0f, 0.7071f, 1.0f}},
        {0, {0, 0.0f, 0.7071f, 1.0f}},
    };
    // Each round replaces the stream of the round before on the same player. The update inside
    // startPlaying empties the block, which is why the filter mask can be compared with exactly 1
    // in the next round.
    for (const Case& c : cases) {
        SStreamPlayParams p = plainPlay();
        p.options = STR_OPT_CUTOFF;
        p.cutoff = c.cutoff;
        p.loopCount = 0;
        ASSERT_EQ(player->play(&a.file, 0, &p), MSND_OK);
        const SStrCommand r = request();
        EXPECT_EQ(r.options & STR_OPT_CUTOFF, 0u) << "consumed";
        EXPECT_EQ(r.flags & STR_CMD_FILTERS, STR_CMD_FILTERS);
        EXPECT_EQ(r.filterMask, 1u);
        EXPECT_EQ(r.filters[0].type, c.want.type) << c.cutoff;
        // Type 0 means that the filter is off, so the frequency is not compared in that case.
        // Cut-offs of 5 and 24000 arrive as 20 and 20000.
        if (c.want.type != 0) {
            EXPECT_EQ(r.filters[0].frequency, c.want.frequency) << c.cutoff;
            EXPECT_EQ(r.filters[0].q, 0.7071f);
        }

        // On the voice: one of its filter effects runs the design of that descriptor.
        startPlaying();
        // The expected bytes are designed from the snapshot taken before the update, since the
        // block is empty once startPlaying has posted it. The voice's effects are all searched, so
        // the test does not depend on their order.
        const std::vector<std::uint8_t> want = biquadBytes(r.filters[0]);
        bool found = false;
        for (const auto& effect : xaudio2::hooks::voiceState(sourceVoice()).effects)
            found = found || effect.lastParameters == want;
        EXPECT_TRUE(found) << c.cutoff;
    }

    // The setters clamp the same way; high-pass on filter 1.
    struct SetterCase {
        bool low;
        std::uint32_t hertz;
        SFilterDesc want;
    };
    const SetterCase setters[] = {
        {true, 19, {1, 20.0f, 0.7071f, 1.0f}},        {true, 0, {0, 0.0f, 0.7071f, 1.0f}},
        {false, 20001, {2, 20000.0f, 0.7071f, 1.0f}}, {false, 440, {2, 440.0f, 0.7071f, 1.0f}},
        {false, 0, {0, 0.0f, 0.7071f, 1.0f}},
    };
    // Nothing is posted between these calls, so the requests pile up in one block. For that reason
    // only the bit of the filter just set is tested: bit 0 for the low-pass, bit 1 for the
    // high-pass.
    for (const SetterCase& c : setters) {
        ASSERT_EQ(c.low ? player->setLowPass(c.hertz) : player->setHighPass(c.hertz), MSND_OK);
        const SStrCommand r = request();
        const SFilterDesc& got = r.filters[c.low ? 0 : 1];
        EXPECT_EQ(r.filterMask & (c.low ? 1u : 2u), c.low ? 1u : 2u);
        EXPECT_EQ(got.type, c.want.type) << c.hertz;
        if (c.want.type != 0) {
            EXPECT_EQ(got.frequency, c.want.frequency) << c.hertz;
            EXPECT_EQ(got.q, 0.7071f);
        }
    }
    // Descriptors of every valid kind pass; the set pair lands in order.
    const SFilterDesc pair[2] = {{8, 500.0f, 2.0f, 3.0f}, {10, 300.0f, 0.0f, 0.0f}};
    ASSERT_EQ(player->setFilters(2, pair), MSND_OK);
    SStrCommand r = request();
    EXPECT_EQ(r.filters[0].type, 8u);
    EXPECT_EQ(r.filters[1].type, 10u);
    EXPECT_EQ(r.filterMask, 3u);
    // Replaces one filter of the pair; index 1 now holds the descriptor that index 0 was given
    // before.
    ASSERT_EQ(player->setFilter(1, &pair[0]), MSND_OK);
    EXPECT_EQ(request().filters[1].type, 8u);
}

// ---------------------------------------------------------------------------------------------
// Loops

TEST_F(StreamPlayerTest, SetLoopChangesAWaitingPlayOrThePlayingStream) {
    // An intro, then a loop to the last frame.
    constexpr std::uint32_t kTotal = 3600;
    constexpr std::uint32_t kLoopStart = 1200;
    constexpr std::uint32_t kLoopEnd = kTotal - 1;  // inclusive
    const std::vector<std::int16_t> samples = streamSamples(kTotal);
    MemoryStream& a = stream(monoWave(samples, kLoopStart, kLoopEnd));
    ASSERT_TRUE(a.opened);

    SStreamPlayParams p = plainPlay();
    p.loopCount = -1;
    ASSERT_EQ(player->play(&a.file, 0, &p), MSND_OK);
    // While the play waits, setLoop rewrites the play's own loop count. It raises no separate loop
    // request, so the stream starts with the last choice made.
    ASSERT_EQ(player->setLoop(false), MSND_OK);
    EXPECT_EQ(request().playLoopCount, 0u);
    EXPECT_EQ(request().flags & STR_CMD_LOOP_COUNT, 0u);
    ASSERT_EQ(player->setLoop(true), MSND_OK);
    EXPECT_EQ(request().playLoopCount, kEndless);

    // The mix, pass by pass.
    std::vector<float> out;
    // Clears the capture before the pass so that it holds this pass alone, then appends it. The
    // test gets one unbroken record of the mix without depending on how much the capture can hold.
    auto renderPass = [&] {
        rig->clearCapture();
        rig->render(1);
        const std::vector<float> pass = rig->capture();
        out.insert(out.end(), pass.begin(), pass.end());
    };
    startPlaying();
    EXPECT_NE(player->getState() & STR_STATE_LOOPS, 0u);
    for (int i = 0; i < 12; ++i) {
        // Waiting for two queued buffers keeps the render from overtaking the thread that refills
        // the voice, which would put gaps into the looping part.
        ASSERT_TRUE(z64test::eventually([&] { return queued() >= 2; }));
        renderPass();
    }

    // Without a waiting play the change goes to the stream, which plays on to its end.
    ASSERT_EQ(player->setLoop(false), MSND_OK);
    // The update emptied the block, so the loop change is the one request in it. It must reach the
    // stream before the stream is rendered to its end, hence the wait for the status to report it.
    EXPECT_EQ(request().flags, STR_CMD_LOOP_COUNT);
    EXPECT_EQ(request().loopCount, 0u);
    rig->core()->update(0);
    ASSERT_TRUE(z64test::eventually([&] {
        SStrPlayerStatus status{};
        return player->getStatus(&status) == MSND_OK && status.loopCount == 0;
    }));
    // The voice may go away at the end at any time: no more questions to it. A pass the voice
    // thread has not refilled in time is silent, which the comparison below leaves out.
    int passes = 0;
    // The limit turns a stream that never ends into a failure instead of a hang. Yielding gives
    // the refilling thread a chance to run between passes.
    for (; passes < 20000 && (player->getState() & STR_STATE_PLAYING) != 0; ++passes) {
        std::this_thread::yield();
        renderPass();
    }
    ASSERT_LT(passes, 20000);
    EXPECT_EQ(player->getState(), 0u) << "ended, not failed";

    // The mix, silence apart, is the intro and whole loop passes, ending at the last frame.
    std::vector<std::size_t> frames;
    // The capture holds interleaved stereo, so the index moves by 2 and marks the left sample of a
    // frame. A frame counts as heard when either channel is not zero; this is sound because the
    // source has no zero samples.
    for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
        if (out[i] != 0.0f || out[i + 1] != 0.0f) frames.push_back(i);
    }
    ASSERT_FALSE(frames.empty());
    // The louder channel of the mono stream's route.
    const std::size_t channel = std::fabs(out[frames[0]]) >= std::fabs(out[frames[0] + 1]) ? 0 : 1;
    std::vector<float> heard;
    for (std::size_t i : frames) heard.push_back(out[i + channel]);
    // The end is inclusive, so one is added: 3599 + 1 - 1200 = 2400 frames in one loop pass.
    const std::size_t loopLength = kLoopEnd + 1 - kLoopStart;
    ASSERT_GE(heard.size(), kTotal + loopLength) << "it looped before the change";
    // Turning the loop off lets the current pass run to the last frame. The total must be 3600
    // plus whole passes of 2400, for example 8400 after two repeats; a remainder would mean a
    // stream cut short or frames lost.
    EXPECT_EQ((heard.size() - kTotal) % loopLength, 0u) << heard.size() << " frames heard";
    // The level of the route is measured from the first frame instead of assumed. The division is
    // possible because streamSamples leaves no zero. The minimum below keeps the gain large enough
    // for the fixed tolerance to mean something.
    const float gain = heard[0] / (static_cast<float>(samples[0]) / 32768.0f);
    ASSERT_GT(std::fabs(gain), 0.1f);
    std::size_t mismatches = 0;
    for (std::size_t i = 0; i < heard.size(); ++i) {
        // Maps a heard frame to its source frame. Frames 0 to 3599 are the first run; 3600 goes
        // back to 1200, 5999 is 3599 again, and 6000 is once more 1200.
        const std::size_t index = i < kTotal ? i : kLoopStart + (i - kTotal) % loopLength;
        const float want = static_cast<float>(samples[index]) / 32768.0f * gain;
        // The count goes up for each difference, since the increment runs whenever the first test
        // holds, but only the first three are reported one by one.
        if (std::fabs(heard[i] - want) > 1e-5f && ++mismatches <= 3)
            ADD_FAILURE() << "frame " << i << " (stream frame " << index << ")";
    }
    EXPECT_EQ(mismatches, 0u);
}

// ---------------------------------------------------------------------------------------------
// Locks

TEST_F(StreamPlayerTest, LockCounterReachesTheHooksAtItsEnds) {
    EXPECT_EQ(player->unlock(0), MSND_E_PLATFORM) << "not locked";
    ASSERT_EQ(player->lock(), MSND_OK);
    ASSERT_EQ(player->lock(), MSND_OK);
    // Two nested locks make one call: the hook runs when the counter leaves 0, and the unlock hook
    // when it comes back to 0.
    EXPECT_EQ(Access::lockHooks(*player), 1u);
    EXPECT_EQ(Access::lockCount(*player), 2u);
    ASSERT_EQ(player->unlock(0), MSND_OK);
    EXPECT_EQ(Access::unlockHooks(*player), 0u);
    ASSERT_EQ(player->unlock(0), MSND_OK);
    EXPECT_EQ(Access::unlockHooks(*player), 1u);
    EXPECT_EQ(player->unlock(0), MSND_E_PLATFORM);
    EXPECT_EQ(Access::unlockHooks(*player), 1u);

    // The reset flag ends any depth at once.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(player->lock(), MSND_OK);
    EXPECT_EQ(Access::lockHooks(*player), 2u);
    // Three levels drop to 0 in one call and the unlock hook runs once, so lock and unlock hook
    // calls stay paired.
    ASSERT_EQ(player->unlock(CMsndStreamPlayer::UNLOCK_RESET), MSND_OK);
    EXPECT_EQ(Access::lockCount(*player), 0u);
    EXPECT_EQ(Access::unlockHooks(*player), 2u);
    EXPECT_EQ(player->unlock(0), MSND_E_PLATFORM);

    // 255 nested locks; the next is refused and changes nothing.
    for (std::uint32_t i = 0; i < CMsndStreamPlayer::kMaxLocks; ++i)
        ASSERT_EQ(player->lock(), MSND_OK) << i;
    EXPECT_EQ(player->lock(), MSND_E_PLATFORM);
    EXPECT_EQ(Access::lockCount(*player), 255u);
    EXPECT_EQ(Access::lockHooks(*player), 3u);
    // Exactly 255 unlocks bring the counter back to 0 and reach the hook. Had the refused lock
    // been counted, one level would be left here and the hook would not have run.
    for (std::uint32_t i = 0; i < CMsndStreamPlayer::kMaxLocks; ++i)
        ASSERT_EQ(player->unlock(0), MSND_OK) << i;
    EXPECT_EQ(Access::unlockHooks(*player), 3u);
    EXPECT_EQ(player->unlock(0), MSND_E_PLATFORM);
}

// ---------------------------------------------------------------------------------------------
// File information

TEST_F(StreamPlayerTest, FileInfoProbesWithoutTouchingThePlayer) {
    MemoryStream& a = stream(monoWave(streamSamples(4800), 100, 4799));
    // Opening succeeds on bytes that are no wave file, because the contents are examined only when
    // a reader looks at them. The probe below is where this file fails.
    MemoryStream& garbage = stream(z64test::StreamBytes(256, 0x5A));
    ASSERT_TRUE(a.opened && garbage.opened);
    CMsndStrFile closed;
    SStreamPlayParams p = plainPlay();
    ASSERT_EQ(player->play(&a.file, 0, &p), MSND_OK);
    const SStrCommand before = request();

    SStrInfo info{};
    ASSERT_EQ(CMsndStreamPlayer::getFileInfo(&a.file, 0, &info), MSND_OK);
    EXPECT_EQ(info.channels, 1u);
    EXPECT_EQ(info.marker, 255u);
    EXPECT_EQ(info.sampleRate, 48000u);
    EXPECT_EQ(info.totalFrames, 4800u);
    // The last frame is an index, one less than the 4800 frames in total.
    EXPECT_EQ(info.lastFrame, 4799u);
    EXPECT_EQ(info.loopStart, 100u);
    EXPECT_TRUE(sameBytes(request(), before));
    EXPECT_EQ(a.uses(), 1) << "only the waiting play's use";
    EXPECT_EQ(player->getState(), 3u);

    SStrInfo untouched{};
    // A pattern that would show a write. The file that was never opened is refused before the
    // output is touched, while the probe of the unreadable file has already cleared the record
    // when it fails.
    std::memset(&untouched, 0x11, sizeof(untouched));
    info = untouched;
    EXPECT_EQ(CMsndStreamPlayer::getFileInfo(&closed, 0, &info), MSND_E_INVALID_ARG);
    EXPECT_EQ(std::memcmp(&info, &untouched, sizeof(info)), 0);
    EXPECT_EQ(CMsndStreamPlayer::getFileInfo(nullptr, 0, &info), MSND_E_INVALID_ARG);
    EXPECT_EQ(CMsndStreamPlayer::getFileInfo(&a.file, 0, nullptr), MSND_E_INVALID_ARG);
    EXPECT_EQ(CMsndStreamPlayer::getFileInfo(&garbage.file, 0, &info), MSND_E_PLATFORM);
    EXPECT_EQ(info.sampleRate, 0u) << "zeroed by the probe";
    EXPECT_EQ(CMsndStreamPlayer::getFileInfo(&a.file, 9, &info), MSND_E_PLATFORM)
        << "no stream at that offset";
}

// ---------------------------------------------------------------------------------------------
// Cycles

TEST(StreamPlayerCycles, CreatePlayDestroyLeavesNothingBehind) {
    ASSERT_TRUE(win32::SUCCEEDED(win32::CoInitializeEx(nullptr, win32::COINIT_MULTITHREADED)));
    {
        z64test::AudioRig rig(stereoDevice());
        ASSERT_EQ(rig.result(), MSND_OK);
        std::vector<std::uint8_t> decode(kDecodeBytes);
        const SStrPlayerParams params{kDecodeBytes, decode.data(), 0};
        MemoryStream a(monoWave(streamSamples(9600), 0, 9599));
        ASSERT_TRUE(a.opened);
        // Counted after the rig is up, so that its own threads and voices belong to the baseline
        // and anything above it comes from a player.
        const long threads = z64test::processThreads();
        const long voices = xaudio2::hooks::liveVoices();
        // The same memory serves all four rounds, so each create also has to cope with what the
        // player before it left in the block.
        Block block(CMsndStreamPlayer::getCreateSize(&params));

        // 0: destroyed with the play in the block; 1: right after the update posted it;
        // 2 and 3: while the stream plays.
        for (int round = 0; round < 4; ++round) {
            CMsndStreamPlayer* player = nullptr;
            ASSERT_EQ(
                CMsndStreamPlayer::create(&player, rig.core(), &params, block.bytes, block.size),
                MSND_OK);
            SStreamPlayParams p = plainPlay();
            p.loopCount = -1;
            ASSERT_EQ(player->play(&a.file, 0, &p), MSND_OK);
            if (round >= 1) rig.core()->update(0);
            if (round >= 2) {
                ASSERT_TRUE(z64test::eventually([&] {
                    return (player->getState() & (STR_STATE_PLAYING | STR_STATE_PLAY_PENDING)) ==
                           STR_STATE_PLAYING;
                })) << round;
                rig.render(3);
            }
            // destroy has to finish its work before it returns: the file's uses and the voices are
            // compared at once. The thread count is waited for, because the system may report an
            // ended thread a little later.
            CMsndStreamPlayer::destroy(player);
            EXPECT_EQ(a.uses(), 0) << round;
            EXPECT_EQ(xaudio2::hooks::liveVoices(), voices) << round;
            EXPECT_TRUE(z64test::eventually([&] { return z64test::processThreads() == threads; }))
                << round;
            rig.core()->update(0);  // no slot left pointing at the destroyed player
        }
    }
    win32::CoUninitialize();
}

}  // namespace msnd_stream_player_test
