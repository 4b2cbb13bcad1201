// The public multi-voice stream player on a device core rendered pass by pass: creation in caller
// memory, voice choice and takeover, stale handles against mask forms, what play leaves in its
// out handle, voice information, the voice state through a play, and repeated life cycles that
// leave nothing behind.
#include "sound/msnd/msnd_in_memory_stream_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "platform/xaudio2/xaudio2.h"
#include "sound/msnd/msnd_str_file.h"
#include "testing/audio_rig.h"
#include "testing/memory_disc_file.h"
#include "testing/platform_hooks.h"
#include "testing/process_threads.h"
#include "testing/wave_writer.h"

namespace msnd_in_memory_stream_player_test {

using namespace msnd;

// A simple range test written as two comparisons lets NaN through, so the cases below feed both
// values in to see that the player refuses them.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A memory stream file of a constant tone whose use count the test can read.
class CountedFile : public CMsndStrFile {
public:
    // Every sample is 8000 at 48 kHz, so the default 2400 frames last 50 ms. A test that needs a
    // voice to stay busy through many steps has to ask for more frames.
    explicit CountedFile(std::uint32_t frames = 2400) {
        std::vector<std::int16_t> samples(frames, 8000);
        // The file image is kept as a member because openFromMemory is handed a pointer into it; a
        // local vector would be gone once the constructor returned.
        m_bytes = z64test::waveFile(z64test::pcm16Wave(1, 48000, samples));
        openFromMemory(m_bytes.data(), static_cast<std::uint32_t>(m_bytes.size()), nullptr);
    }
    // Each voice that holds the file adds one use, so two voices playing it read as 2, and 0 after
    // a player is destroyed means no stream still holds it.
    long uses() const { return m_useCount; }

private:
    std::vector<std::uint8_t> m_bytes;
};

// The block is sized from this record, so the same values have to go to getCreateSize and to
// create.
SInMemoryStreamPlayerParams params(std::uint32_t voices, std::uint32_t bufferSize = 0) {
    return SInMemoryStreamPlayerParams{0, voices, bufferSize, 0};
}

// Value initialisation leaves pitch, fade-in, send level and cut-off at 0, which the play checks
// accept. The volume must be raised by hand, or the play would be silent.
SStrPlayParams basePlay(std::uint32_t options = 0) {
    SStrPlayParams p{};
    p.options = options;
    p.volume = 1.0f;
    return p;
}

SInMemoryStreamPlayParams play2D(std::uint32_t options = 0) {
    return SInMemoryStreamPlayParams{basePlay(options), 0.0f};
}

// The emitter sits 2 units along z with distances 1 and 100. The minimum stays below the maximum,
// as the distance check in play3D demands.
SInMemoryStreamPlayParams3D play3D() {
    return SInMemoryStreamPlayParams3D{basePlay(), {0, 0, 2, 0}, {0, 0, 0, 0}, 1.0f, 100.0f};
}

using Block = z64test::ExactBlock;

// A stereo device core and a player in its own block.
class PlayerRig {
public:
    // The block is sized from m_params, so this relies on m_params being declared before m_block:
    // members are built in the order of declaration, whatever the initialiser list says.
    explicit PlayerRig(std::uint32_t voices = 2)
        : m_params(params(voices)), m_block(CMsndInMemoryStreamPlayer::getCreateSize(&m_params)) {
        // When the device core failed, m_result keeps its initial error and m_player stays null,
        // so ok() is false and a test stops before it touches player().
        if (m_rig.result() != MSND_OK) return;
        m_result = CMsndInMemoryStreamPlayer::create(&m_player, m_rig.core(), &m_params,
                                                     m_block.bytes, m_block.size);
    }
    ~PlayerRig() { destroyPlayer(); }
    // Can be called early by a test. Clearing the pointer makes the later call from the destructor
    // pass null instead of a player that is already destroyed.
    void destroyPlayer() {
        CMsndInMemoryStreamPlayer::destroy(m_player);
        m_player = nullptr;
    }
    PlayerRig(const PlayerRig&) = delete;
    PlayerRig& operator=(const PlayerRig&) = delete;

    // Tests assert this before they call player(), which dereferences the pointer without a check.
    bool ok() const { return m_rig.result() == MSND_OK && m_result == MSND_OK; }
    CMsndInMemoryStreamPlayer& player() { return *m_player; }
    z64test::AudioRig& rig() { return m_rig; }
    // One device update and one rendered pass.
    void step() {
        // The update comes before the pass, so requests filled since the last step reach the
        // streams in time for the sound rendered here.
        m_rig.core()->update(0);
        m_rig.render(1);
    }
    std::uint32_t state(std::uint32_t voice) {
        // Starts zeroed, so a voice that is not known reads as state 0, the same as an idle one.
        SStreamVoiceInfo info{};
        m_player->getVoiceInfo(voice, &info, nullptr);
        return info.state;
    }
    // Steps until the voice's state satisfies the condition.
    bool stepUntil(std::uint32_t voice, const std::function<bool(std::uint32_t)>& condition) {
        // The step is taken before the condition is tried, so at least one update and pass go by
        // even when the condition already holds.
        return z64test::eventually([&] {
            step();
            return condition(state(voice));
        });
    }

private:
    // The order of these members matters twice: m_params has to exist before m_block, and the core
    // has to outlive the player. The destructor body destroys the player first, then the block and
    // the core go in reverse order.
    z64test::AudioRig m_rig{msnd::SDeviceCoreParams{0, 0, 2, 0, 0}};
    SInMemoryStreamPlayerParams m_params;
    Block m_block;
    CMsndInMemoryStreamPlayer* m_player = nullptr;
    std::int32_t m_result = MSND_E_NOT_INITIALIZED;
};

TEST(InMemoryStreamPlayer, IsBuiltInABlockOfExactlyItsCreateSize) {
    z64test::AudioRig rig(msnd::SDeviceCoreParams{0, 0, 2, 0, 0});
    ASSERT_EQ(rig.result(), MSND_OK);
    struct Case {
        std::uint32_t voices;
        std::uint32_t bufferSize;
    };
    // Voice counts run from 1 to 4, the accepted range. A buffer size of 1001 is odd, so whatever
    // follows such a buffer in the block is not aligned by luck.
    const Case cases[] = {{1, 0}, {2, 1001}, {3, 4096}, {4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.voices);
        const SInMemoryStreamPlayerParams p = params(c.voices, c.bufferSize);
        const std::size_t size = CMsndInMemoryStreamPlayer::getCreateSize(&p);
        // Only a lower bound is checked: the voice records plus the stream group's memory must
        // fit, and padding may add to that.
        EXPECT_GE(
            CMsndInMemoryStreamPlayer::getWorkSize(&p),
            c.voices * sizeof(SStrVoice) + CMsndStrGroup::getMemorySize(c.voices, c.bufferSize));
        // A junk pointer that is not null, so the check after the failed create proves that create
        // itself wrote null.
        CMsndInMemoryStreamPlayer* player = reinterpret_cast<CMsndInMemoryStreamPlayer*>(1);
        {
            // One byte short is the closest failing size. Together with the exact size succeeding
            // below, it pins the limit to getCreateSize.
            Block small(size - 1);
            EXPECT_EQ(
                CMsndInMemoryStreamPlayer::create(&player, rig.core(), &p, small.bytes, small.size),
                MSND_E_INVALID_ARG);
            EXPECT_EQ(player, nullptr);
        }
        Block block(size);
        ASSERT_EQ(
            CMsndInMemoryStreamPlayer::create(&player, rig.core(), &p, block.bytes, block.size),
            MSND_OK);
        // The player object stands at the very start of the caller's memory, with its voices and
        // streams behind it.
        EXPECT_EQ(static_cast<void*>(player), static_cast<void*>(block.bytes));
        EXPECT_GE(player->getDeviceSlot(), 0);
        EXPECT_EQ(player->group().count(), c.voices);
        // Every voice and stream in the block is written and read (the sanitiser checks).
        CountedFile file;
        const SInMemoryStreamPlayParams record = play2D();
        std::uint32_t handle = 0;
        // No update runs between these plays, yet mask 0 gives voices 0, 1, 2 and so on. A voice
        // therefore counts as busy from the moment its play is requested, and the handle's low
        // byte is its index.
        for (std::uint32_t i = 0; i < c.voices; ++i) {
            ASSERT_EQ(player->play(0, &file, 0, &record, &handle), MSND_OK);
            EXPECT_EQ(handle & 0xFFu, i);
        }
        // The first update passes the plays on, and the second carries a volume change to voices
        // that have already been started, so both kinds of request go through the block's memory.
        rig.core()->update(0);
        player->setVolumeMask(0, 0.5f, 0);
        rig.core()->update(0);
        // Has to come before the block leaves scope, since the player lives inside it. The file is
        // declared after the block and would otherwise go first, with its uses still held.
        CMsndInMemoryStreamPlayer::destroy(player);
        EXPECT_EQ(file.uses(), 0);
    }
    // The counts just outside 1 to 4. The block has the size asked for, so it is the voice count
    // that gets create refused.
    for (const std::uint32_t voices : {0u, 5u}) {
        const SInMemoryStreamPlayerParams p = params(voices);
        Block block(CMsndInMemoryStreamPlayer::getCreateSize(&p));
        CMsndInMemoryStreamPlayer* player = nullptr;
        EXPECT_EQ(
            CMsndInMemoryStreamPlayer::create(&player, rig.core(), &p, block.bytes, block.size),
            MSND_E_INVALID_ARG);
        EXPECT_EQ(player, nullptr);
    }
}

TEST(InMemoryStreamPlayer, GroupVolumeAndMuteNeedInitialisation) {
    z64test::AudioRig rig(msnd::SDeviceCoreParams{0, 0, 2, 0, 0});
    ASSERT_EQ(rig.result(), MSND_OK);
    {
        // Built directly with the constructor and not initialised, so it has no group to pass
        // volume or mute on to.
        CMsndInMemoryStreamPlayer player(rig.core());
        EXPECT_EQ(player.setMasterVolume(0.5f, 0), MSND_E_ABSENT);
        EXPECT_EQ(player.setMute(true), MSND_E_ABSENT);
        // The ranges are checked before the missing group is noticed: a volume of 1.5 gives the
        // argument error even here, not the absent one. The same holds for a fade of 30001.
        EXPECT_EQ(player.setMasterVolume(1.5f, 0), MSND_E_INVALID_ARG);
        EXPECT_EQ(player.setMasterVolume(0.5f, 30001), MSND_E_INVALID_ARG);
        EXPECT_EQ(player.getDeviceSlot(), -1);
    }
    const SInMemoryStreamPlayerParams p = params(1);
    Block block(CMsndInMemoryStreamPlayer::getCreateSize(&p));
    CMsndInMemoryStreamPlayer* player = nullptr;
    ASSERT_EQ(CMsndInMemoryStreamPlayer::create(&player, rig.core(), &p, block.bytes, block.size),
              MSND_OK);
    EXPECT_EQ(player->setMasterVolume(0.5f, 100), MSND_OK);
    EXPECT_EQ(player->setMute(true), MSND_OK);
    EXPECT_EQ(player->setMute(false), MSND_OK);
    // After finalize the player answers like one that was not initialised, although the object
    // still exists. It has to be destroyed all the same.
    EXPECT_EQ(player->finalize(false), MSND_OK);
    EXPECT_EQ(player->setMasterVolume(0.5f, 0), MSND_E_ABSENT);
    EXPECT_EQ(player->setMute(true), MSND_E_ABSENT);
    CMsndInMemoryStreamPlayer::destroy(player);
}

TEST(InMemoryStreamPlayer, PlayTakesTheLowestIdleVoiceElseTheOneStartedFirst) {
    CountedFile file;  // outlives the player
    PlayerRig rig(3);
    ASSERT_TRUE(rig.ok());
    CMsndInMemoryStreamPlayer& player = rig.player();
    const SInMemoryStreamPlayParams record = play2D();
    // Each call uses the same file and record and differs only in the mask, so the voice index in
    // the returned handle depends on the mask and the earlier calls alone.
    auto play = [&](std::uint32_t mask) {
        std::uint32_t handle = 0;
        EXPECT_EQ(player.play(mask, &file, 0, &record, &handle), MSND_OK);
        return handle;
    };
    // Mask 0x6 is binary 110, which allows voices 1 and 2. Voice 0 is left idle for the mask 0
    // case further down.
    const std::uint32_t a = play(0x6);
    const std::uint32_t b = play(0x6);
    EXPECT_EQ(a & 0xFFu, 1u);
    EXPECT_EQ(b & 0xFFu, 2u);
    rig.step();  // both start

    const std::uint32_t c = play(0x6);  // both allowed voices busy: voice 1 started first
    EXPECT_EQ(c & 0xFFu, 1u);
    // Taking voice 1 over moved it from the front of the start order to the end, so the order went
    // from 1, 2 to 2, 1. This play turns it back into 1, 2.
    const std::uint32_t d = play(0x6);  // now voice 2 is the one started first
    EXPECT_EQ(d & 0xFFu, 2u);
    EXPECT_EQ(play(0) & 0xFFu, 0u);  // voice 0 is idle
    // The start order is now 1, 2, 0, so voice 1 is taken over again and the order becomes 2, 0,
    // 1. The next play then takes voice 2.
    EXPECT_EQ(play(0x6) & 0xFFu, 1u);
    EXPECT_EQ(play(0xF0 | 0x4) & 0xFFu, 2u);  // bits beyond the voices count for nothing

    // The earlier handles of a voice are refused; the mask forms still reach the voice.
    EXPECT_EQ(player.setVolume(a, 0.5f, 0), MSND_E_INVALID_ARG);
    // Even c is out of date here, because voice 1 was taken over once more after c was handed out.
    EXPECT_EQ(player.setVolume(c, 0.5f, 0), MSND_E_INVALID_ARG);
    EXPECT_EQ(player.setVolumeMask(0x2, 0.5f, 0), MSND_OK);
    // Mask 0x2 names voice 1 alone. The next check on voice 2 shows that the request did not
    // spread to the other busy voice.
    EXPECT_NE(player.voice(1)->request.flags & STR_REQ_VOLUME, 0u);
    EXPECT_EQ(player.voice(2)->request.flags & STR_REQ_VOLUME, 0u);
}

TEST(InMemoryStreamPlayer, StaleHandlesAreRefusedWhileMaskFormsAnswer0) {
    CountedFile file(48000 * 5);  // plays through the whole test
    PlayerRig rig(2);
    ASSERT_TRUE(rig.ok());
    CMsndInMemoryStreamPlayer& player = rig.player();
    const SInMemoryStreamPlayParams record2D = play2D();
    const SInMemoryStreamPlayParams3D record3D = play3D();
    std::uint32_t stale = 0, plain = 0, positional = 0;
    // Two plays on voice 0 in a row: the second gives the voice a new id, which turns the first
    // handle into a stale one with the same index byte.
    ASSERT_EQ(player.play(0x1, &file, 0, &record2D, &stale), MSND_OK);
    ASSERT_EQ(player.play(0x1, &file, 0, &record2D, &plain), MSND_OK);
    ASSERT_EQ(player.play3D(0x2, &file, 0, &record3D, &positional), MSND_OK);
    ASSERT_NE(stale, plain);
    rig.step();  // the plays' requests go to the streams (voices stay active while they play)

    const SStrEmitter emitter{{1, 0, 0, 0}, {0, 0, 0, 0}, 1.0f, 10.0f};
    const SFilterDesc filter{1, 1000.0f, 0.7071f, 1.0f};
    // Pairs the handle form of an operation with its mask form, so that one loop can put both
    // through the same checks.
    struct Op {
        const char* name;
        std::function<std::int32_t(std::uint32_t)> perVoice;
        std::function<std::int32_t(std::uint32_t)> mask;
        // Several operations may share a flag; the filter, low-pass and high-pass ones all show as
        // STR_REQ_FILTERS.
        std::uint32_t flag;  // what the request of a current handle shows
        // At most one of these two is set in a row. Such an operation must be refused by the
        // handle of the other kind of voice, and must leave that voice's request alone.
        bool positionalOnly;
        bool plainOnly;
    };
    auto& p = player;
    // Stop stands last on purpose: it ends both voices, and an idle voice takes no request, so the
    // flag checks of a row after it would fail. Pausing leaves a voice active and can stand before
    // it.
    const Op ops[] = {
        {"send level", [&](std::uint32_t h) { return p.setSendLevel(h, 0.5f); },
         [&](std::uint32_t m) { return p.setSendLevelMask(m, 0.5f); }, STR_REQ_SEND_LEVEL, false,
         false},
        {"3D", [&](std::uint32_t h) { return p.set3DParams(h, &emitter, STREAM_3D_POSITION); },
         [&](std::uint32_t m) { return p.set3DParamsMask(m, &emitter, STREAM_3D_POSITION); },
         STR_REQ_EMITTER, true, false},
        {"filter", [&](std::uint32_t h) { return p.setFilter(h, 1, &filter); },
         [&](std::uint32_t m) { return p.setFilterMask(m, 1, &filter); }, STR_REQ_FILTERS, false,
         false},
        {"filters", [&](std::uint32_t h) { return p.setFilters(h, 1, &filter); },
         [&](std::uint32_t m) { return p.setFiltersMask(m, 1, &filter); }, STR_REQ_FILTERS, false,
         false},
        {"low-pass", [&](std::uint32_t h) { return p.setLowPass(h, 500); },
         [&](std::uint32_t m) { return p.setLowPassMask(m, 500); }, STR_REQ_FILTERS, false, false},
        {"high-pass", [&](std::uint32_t h) { return p.setHighPass(h, 500); },
         [&](std::uint32_t m) { return p.setHighPassMask(m, 500); }, STR_REQ_FILTERS, false, false},
        {"pan", [&](std::uint32_t h) { return p.setPan(h, 0.5f); },
         [&](std::uint32_t m) { return p.setPanMask(m, 0.5f); }, STR_REQ_PAN, false, true},
        {"pitch", [&](std::uint32_t h) { return p.setPitch(h, 0.5f, 10); },
         [&](std::uint32_t m) { return p.setPitchMask(m, 0.5f, 10); }, STR_REQ_PITCH, false, false},
        {"volume", [&](std::uint32_t h) { return p.setVolume(h, 0.5f, 10); },
         [&](std::uint32_t m) { return p.setVolumeMask(m, 0.5f, 10); }, STR_REQ_VOLUME, false,
         false},
        {"paused", [&](std::uint32_t h) { return p.setPaused(h, true, 10); },
         [&](std::uint32_t m) { return p.setPausedMask(m, true, 10); }, STR_REQ_PAUSE, false,
         false},
        {"stop", [&](std::uint32_t h) { return p.stop(h, 10, 1); },
         [&](std::uint32_t m) { return p.stopMask(m, 10, 1); }, STR_REQ_STOP, false, false},
    };
    const std::uint32_t neverPlayed = 0x00000000u;  // voice 0's id before any play would be 0
    // Keeps the upper bits of a good handle but names voice 7 of a player with two, so the index
    // check has to refuse it before the voice array is read.
    const std::uint32_t noVoice = (plain & ~0xFFu) | 7u;
    for (const Op& op : ops) {
        SCOPED_TRACE(op.name);
        // The flags are taken before the refused calls and compared afterwards, because a refusal
        // must leave no trace in a request, whichever bits were already pending.
        const std::uint32_t before0 = player.voice(0)->request.flags;
        const std::uint32_t before1 = player.voice(1)->request.flags;
        EXPECT_EQ(op.perVoice(stale), MSND_E_INVALID_ARG);
        EXPECT_EQ(op.perVoice(neverPlayed), MSND_E_INVALID_ARG);
        EXPECT_EQ(op.perVoice(noVoice), MSND_E_INVALID_ARG);
        // Bit 2 lies beyond the two voices, so nothing is left after masking. The mask form still
        // answers success, where a bad handle is an error.
        EXPECT_EQ(op.mask(0x4), MSND_OK);  // a mask naming no voice
        EXPECT_EQ(player.voice(0)->request.flags, before0);
        EXPECT_EQ(player.voice(1)->request.flags, before1);
        // The current handles: each voice of its kind takes the request.
        EXPECT_EQ(op.perVoice(plain), op.positionalOnly ? MSND_E_INVALID_ARG : MSND_OK);
        EXPECT_EQ(op.perVoice(positional), op.plainOnly ? MSND_E_INVALID_ARG : MSND_OK);
        // Voice 0 was started by play and voice 1 by play3D. For the pan row voice 0 shows the
        // flag and voice 1 does not; for the 3D row it is the other way round.
        EXPECT_EQ((player.voice(0)->request.flags & op.flag) != 0, !op.positionalOnly);
        EXPECT_EQ((player.voice(1)->request.flags & op.flag) != 0, !op.plainOnly);
        // Mask 0 stands for every voice. Voices of the wrong kind are passed over without an
        // error, so even the pan and 3D rows answer success.
        EXPECT_EQ(op.mask(0), MSND_OK);
        // The requests go to the streams before the next operation.
        ASSERT_TRUE(z64test::eventually([&] {
            // Both requests must be empty before the next row. A flag left over from the filter
            // row would let the low-pass row pass without having done anything.
            rig.step();
            return player.voice(0)->request.flags == 0 && player.voice(1)->request.flags == 0;
        }));
    }
    // Range errors stay -5 in both forms.
    EXPECT_EQ(player.setVolume(plain, 1.5f, 0), MSND_E_INVALID_ARG);
    // Mask 0 would succeed with good values, so the error comes from the fade alone.
    EXPECT_EQ(player.setVolumeMask(0, 0.5f, 30001), MSND_E_INVALID_ARG);
    // Three filters are more than the two a voice takes; the count is refused before the null
    // pointer matters.
    EXPECT_EQ(player.setFilters(plain, 3, nullptr), MSND_E_INVALID_ARG);
    // Both vectors are bad, so the flags given with it decide which of them is looked at.
    const SStrEmitter bad{{kNaN, 0, 0, 0}, {0, kInf, 0, 0}, 1.0f, 10.0f};
    EXPECT_EQ(player.set3DParams(positional, &bad, STREAM_3D_POSITION), MSND_E_INVALID_ARG);
    EXPECT_EQ(player.set3DParamsMask(0, &bad, STREAM_3D_VELOCITY), MSND_E_INVALID_ARG);
    // This flag selects neither vector, so the NaN and the infinity are not examined and the call
    // succeeds.
    EXPECT_EQ(player.set3DParams(positional, &bad, STREAM_3D_MIN_DISTANCE), MSND_OK);
}

TEST(InMemoryStreamPlayer, PlayLeaves0InTheHandleOnlyOnceTheValuesHavePassed) {
    CountedFile memory;
    z64test::MemoryDiscFile disc;
    PlayerRig rig(2);
    ASSERT_TRUE(rig.ok());
    CMsndInMemoryStreamPlayer& player = rig.player();
    ASSERT_EQ(disc.open(std::vector<std::uint8_t>(z64test::waveFile(
                  z64test::pcm16Wave(1, 48000, std::vector<std::int16_t>(480, 100))))),
              MSND_STRFILE_OK);
    // Left unopened, which makes it fail the open check inside the lock instead of the null check
    // before it.
    CMsndStrFile closed;
    // A value that differs from 0, so an out handle that was not written can be told from one that
    // was cleared.
    constexpr std::uint32_t kUntouched = 0xDEADBEEFu;
    struct Case {
        const char* name;
        // Changes both records, since each case is run through play and through play3D. It may be
        // empty, in which case the records stay good.
        std::function<void(SInMemoryStreamPlayParams&, SInMemoryStreamPlayParams3D&)> edit;
        CMsndStrFile* file;
        std::uint32_t mask;
        std::uint32_t handle;  // what the out handle holds afterwards
    };
    // The first three cases have good values and fail later, on the file or the voice, so the
    // handle is cleared. The other rows fail in the checks made before the lock, so the handle
    // keeps its old value.
    const Case cases[] = {
        {"file on disc", nullptr, &disc, 0, 0},
        {"closed file", nullptr, &closed, 0, 0},
        {"mask naming no voice", nullptr, &memory, 0x4, 0},
        {"null file", nullptr, nullptr, 0, kUntouched},
        {"volume", [](auto& a, auto& b) { a.play.volume = b.play.volume = 1.01f; }, &memory, 0,
         kUntouched},
        {"pitch", [](auto& a, auto& b) { a.play.pitch = b.play.pitch = -2.5f; }, &memory, 0,
         kUntouched},
        {"send level", [](auto& a, auto& b) { a.play.sendLevel = b.play.sendLevel = kNaN; },
         &memory, 0, kUntouched},
        {"fade-in", [](auto& a, auto& b) { a.play.fadeInTime = b.play.fadeInTime = 30001; },
         &memory, 0, kUntouched},
        {"cut-off", [](auto& a, auto& b) { a.play.cutoff = b.play.cutoff = 24001; }, &memory, 0,
         kUntouched},
        {"pan and position",
         [](auto& a, auto& b) {
             // The two kinds of play have no common field here, so the pan spoils the 2D record
             // and the position spoils the 3D one.
             a.pan = -1.5f;
             b.position.y = kInf;
         },
         &memory, 0, kUntouched},
        {"velocity and distances",
         [](auto& a, auto& b) {
             a.pan = kNaN;
             b.velocity.x = kNaN;
         },
         &memory, 0, kUntouched},
        {"distances",
         [](auto& a, auto& b) {
             a.pan = 2.0f;
             // Each distance would do by itself; the pair is refused because the minimum of 20
             // lies above the maximum of 10.
             b.minDistance = 20.0f;
             b.maxDistance = 10.0f;
         },
         &memory, 0, kUntouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SInMemoryStreamPlayParams record = play2D();
        SInMemoryStreamPlayParams3D record3D = play3D();
        if (c.edit) c.edit(record, record3D);
        std::uint32_t handle = kUntouched;
        EXPECT_EQ(player.play(c.mask, c.file, 0, &record, &handle), MSND_E_INVALID_ARG);
        EXPECT_EQ(handle, c.handle);
        handle = kUntouched;
        EXPECT_EQ(player.play3D(c.mask, c.file, 0, &record3D, &handle), MSND_E_INVALID_ARG);
        EXPECT_EQ(handle, c.handle);
        // A refused play must not have started or taken over a voice on its way out.
        EXPECT_FALSE(isVoiceActive(*player.voice(0)));
        EXPECT_FALSE(isVoiceActive(*player.voice(1)));
    }
    // None of the refused plays took a use of the file, so nothing has to be given back.
    EXPECT_EQ(memory.uses(), 0);
    EXPECT_FALSE(disc.isInUse());

    std::uint32_t handle = 0;
    const SInMemoryStreamPlayParams record = play2D();
    // The out handle is optional; without it the voice can still be reached through its mask bit.
    EXPECT_EQ(player.play(0x2, &memory, 0, &record, nullptr), MSND_OK);
    EXPECT_EQ(player.play(0x1, &memory, 0, &record, &handle), MSND_OK);
    EXPECT_EQ(handle, player.voice(0)->id);
    EXPECT_EQ(memory.uses(), 2);
}

TEST(InMemoryStreamPlayer, VoiceInfoOfAnUnknownVoiceIsZeroed) {
    PlayerRig rig(2);
    ASSERT_TRUE(rig.ok());
    CMsndInMemoryStreamPlayer& player = rig.player();
    const SStreamVoiceInfo zero{};
    for (const std::uint32_t voice : {2u, 255u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(voice);
        SStreamVoiceInfo info;
        // Filling the record with a non-zero pattern first shows that the failing call clears all
        // of it, since memcmp compares every byte.
        std::memset(&info, 0xA5, sizeof(info));
        float level = 3.0f;
        EXPECT_EQ(player.getVoiceInfo(voice, &info, &level), MSND_E_INVALID_ARG);
        EXPECT_EQ(std::memcmp(&info, &zero, sizeof(info)), 0);
        EXPECT_EQ(level, 0.0f);
        std::memset(&info, 0xA5, sizeof(info));
        level = 3.0f;
        // For voice 2 this gives 0x102, a handle whose upper bits are not 0, so it is the index
        // that is unknown.
        EXPECT_EQ(player.getVoiceInfoByHandle(0x100u | voice, &info, &level), MSND_E_INVALID_ARG);
        EXPECT_EQ(std::memcmp(&info, &zero, sizeof(info)), 0);
        EXPECT_EQ(level, 0.0f);
    }
    EXPECT_EQ(player.getVoiceInfo(0, nullptr, nullptr), MSND_E_INVALID_ARG);
    SStreamVoiceInfo info;
    std::memset(&info, 0xA5, sizeof(info));
    EXPECT_EQ(player.getVoiceInfo(1, &info, nullptr), MSND_OK);  // idle: known, state 0
    EXPECT_EQ(info.state, 0u);
}

TEST(InMemoryStreamPlayer, TheVoiceStateFollowsAPlayUntilTheStreamEnds) {
    CountedFile file(4800);  // 100 ms
    PlayerRig rig(2);
    ASSERT_TRUE(rig.ok());
    CMsndInMemoryStreamPlayer& player = rig.player();
    const SInMemoryStreamPlayParams plain = play2D();
    const SInMemoryStreamPlayParams paused = play2D(STR_OPT_START_PAUSED);
    std::uint32_t first = 0, second = 0;
    ASSERT_EQ(player.play(0x1, &file, 0, &plain, &first), MSND_OK);
    ASSERT_EQ(player.play(0x2, &file, 0, &paused, &second), MSND_OK);
    // Before any update, 0x3 marks a play that is requested but not carried out. The paused one
    // adds 0x8 and reads 0xB.
    EXPECT_EQ(rig.state(0), 0x3u);
    EXPECT_EQ(rig.state(1), 0xBu);

    // Carried out: playing, and playing paused.
    EXPECT_TRUE(rig.stepUntil(1, [](std::uint32_t s) { return (s & 0x3) == 0x1; }));
    // Bit 0x2 has gone now that the request is carried out, while the paused bit stays.
    EXPECT_EQ(rig.state(1), STR_STATE_PLAYING | STR_STATE_PAUSED);
    SStreamVoiceInfo info{};
    ASSERT_EQ(player.getVoiceInfoByHandle(second, &info, nullptr), MSND_OK);
    EXPECT_EQ(info.state, STR_STATE_PLAYING | STR_STATE_PAUSED);
    EXPECT_EQ(info.info[2], 1);    // one channel
    EXPECT_EQ(info.info[3], 255);  // the information record's marker
    // Frames count from 0, so the last of 4800 is 4799.
    EXPECT_EQ(info.lastFrame, 4799u);
    EXPECT_EQ(info.volume, 1.0f);

    // The unpaused stream plays to its end; the next refresh clears its voice.
    EXPECT_TRUE(rig.stepUntil(0, [](std::uint32_t s) { return s == 0; }));
    EXPECT_EQ(player.voice(0)->request.flags, 0u);
    EXPECT_EQ(player.voice(0)->id, first);  // the handle stays known, the voice idle
    // The id still matches, so the call succeeds, but an idle voice takes no request and the flags
    // stay 0.
    EXPECT_EQ(player.setVolume(first, 0.5f, 0), MSND_OK);
    EXPECT_EQ(player.voice(0)->request.flags, 0u);
    EXPECT_EQ(rig.state(1), STR_STATE_PLAYING | STR_STATE_PAUSED);
    // The stream that ended has given its use back; the one left belongs to the paused voice.
    EXPECT_EQ(file.uses(), 1);

    // A stop of the paused one clears its voice at the next refresh as well.
    ASSERT_EQ(player.stop(second, 0, 0), MSND_OK);
    EXPECT_TRUE(rig.stepUntil(1, [](std::uint32_t s) { return s == 0; }));
    // Polled instead of read once, since the file may be released a little after the voice already
    // reads as idle.
    EXPECT_TRUE(z64test::eventually([&] { return file.uses() == 0; }));
}

TEST(InMemoryStreamPlayer, LifeCyclesLeaveNoThreadVoiceOrFileUseBehind) {
    // Taken before any rig exists, so threads started by the device core count as left over too.
    const int threads = z64test::processThreads();
    // One file serves all rounds, so a use that leaked in one round would still show in the next.
    CountedFile file(48000);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        PlayerRig rig(3);
        ASSERT_TRUE(rig.ok());
        // The baseline is taken with the player already created, so the later comparison covers
        // just the voices that the plays add.
        const long voices = xaudio2::hooks::liveVoices();
        CMsndInMemoryStreamPlayer& player = rig.player();
        const SInMemoryStreamPlayParams record = play2D();
        const SInMemoryStreamPlayParams3D record3D = play3D();
        std::uint32_t handle = 0;
        ASSERT_EQ(player.play(0, &file, 0, &record, &handle), MSND_OK);
        // With voice 0 busy, mask 0 gives voice 1, which is why the wait below looks at voice 1.
        ASSERT_EQ(player.play3D(0, &file, 0, &record3D, nullptr), MSND_OK);
        EXPECT_TRUE(rig.stepUntil(1, [](std::uint32_t s) { return s == STR_STATE_PLAYING; }));
        EXPECT_GT(xaudio2::hooks::liveVoices(), voices);
        ASSERT_EQ(player.stop(handle, 0, 0), MSND_OK);
        // One play left unposted, one playing, one stopped as the player goes.
        ASSERT_EQ(player.play(0x4, &file, 0, &record, nullptr), MSND_OK);
        rig.step();
        // Takes voice 2 over from the play just stepped, and no update follows, so this request is
        // still waiting when the player is destroyed.
        ASSERT_EQ(player.play(0x4, &file, 0, &record, nullptr), MSND_OK);
        rig.destroyPlayer();
        // Read at once, without polling: by the time destroy returns, the streams' voices and file
        // uses must be gone.
        EXPECT_EQ(xaudio2::hooks::liveVoices(), voices);
        EXPECT_EQ(file.uses(), 0);
    }
    // Threads may take a moment to end after the last rig is gone, hence the polling. Fewer
    // threads than at the start is fine, as others in the process may have ended.
    EXPECT_TRUE(z64test::eventually([&] { return z64test::processThreads() <= threads; }))
        << z64test::processThreads() << " threads, " << threads << " before";
}

}  // namespace msnd_in_memory_stream_player_test
