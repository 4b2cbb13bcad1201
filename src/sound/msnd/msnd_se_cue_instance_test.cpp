// Cue instances and their voices driven pass by pass on the manual audio stand-in: start
// offsets against delays and stop times, loops, random draws, fades with pause and stop, 3D
// values, send levels and creation failures, read back from the stand-in's voices.
#include "sound/msnd/msnd_se_cue_instance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/xaudio2/xaudio2.h"
#include "sound/msnd/msnd_device_core.h"
#include "sound/msnd/msnd_filter.h"
#include "sound/msnd/msnd_voice_routing.h"
#include "testing/audio_rig.h"
#include "testing/sound_bank_writer.h"

namespace msnd_se_cue_instance_test {

using namespace msnd;
using namespace msnd::impl::se;
using xaudio2::hooks::voiceState;

// Size of the fixture's voice array. start() takes one voice per entry straight from that array
// without a bounds check, so a test cue can have at most this many entries.
constexpr std::uint32_t kVoices = 4;

// Sample k holds the value k (wrapping), so a voice's output tells where it reads.
std::vector<std::int16_t> ramp(std::uint32_t frames) {
    // The mask keeps values within 0 to 32767, the positive half of a 16-bit sample: frame 32767
    // holds 32767 and frame 32768 holds 0 again. The ramps used below stay under that length, so a
    // value names exactly one frame.
    std::vector<std::int16_t> s(frames);
    for (std::uint32_t k = 0; k < frames; ++k) s[k] = static_cast<std::int16_t>(k & 0x7FFF);
    return s;
}

std::vector<std::int16_t> constant(std::uint32_t frames, std::int16_t value = 8192) {
    return std::vector<std::int16_t>(frames, value);
}

z64test::SoundBankEntry waveEntry(std::vector<std::int16_t> samples, std::uint32_t rate = 48000) {
    z64test::SoundBankEntry e;
    e.sampleRate = rate;
    e.samples = std::move(samples);
    return e;
}

// Note 60 is the one that leaves the pitch alone, so tests that pass another note get a
// transposition relative to it: 72 doubles the frequency ratio and 64 raises it by four semitones.
SSeRequest plainRequest(std::uint8_t note = 60) {
    SSeRequest r{};
    r.note = note;
    r.volume = 1.0f;
    r.outputKind = 1;
    return r;
}

class CueInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_rig = std::make_unique<z64test::AudioRig>(SDeviceCoreParams{0, 0, 2, 0, 0});
        ASSERT_EQ(m_rig->result(), MSND_OK);
        core = m_rig->core();
    }
    void TearDown() override {
        // Disarms the creation failure first, so that a test that ended early cannot leave it
        // armed for the next one.
        xaudio2::hooks::failCall(xaudio2::hooks::Call::CreateSourceVoice, win32::S_OK, 0);
        // Voices go before the rig because they hold source voices of its engine. Member
        // destruction would not give this order: m_rig is declared after voices and would be
        // destroyed first.
        instance.releaseVoices();
        m_rig.reset();
    }

    // One cue (index 0) in a bank of its own.
    void load(const z64test::SoundBankCue& cue, float bankVolume = 1.0f) {
        z64test::SoundBank bank;
        bank.volume = bankVolume;
        bank.cues.push_back(cue);
        m_payloads = z64test::soundBankPayloads(bank);
        // The pair only points into m_payloads, so a second load() pulls the memory from under
        // voices that still play the first bank. Tests that load in a loop call
        // instance.releaseVoices() before it.
        pair = SSeBankPair{m_payloads.header.data(), m_payloads.data.data(),
                           static_cast<std::uint32_t>(m_payloads.header.size()),
                           static_cast<std::uint32_t>(m_payloads.data.size())};
        ASSERT_EQ(validateBank(pair), 0);
        ASSERT_TRUE(getBankInfo(pair, &info));
        ASSERT_TRUE(getBankCue(pair, 0, &bankCue));
    }

    // Chains a voice per entry (as the engine does) and starts every entry of cue 0.
    std::int32_t start(const SSeRequest& request, bool is3D = false, std::uint32_t seed = 1) {
        // The request is copied into the fixture because SStart carries only its address; the
        // member stays valid after the caller's temporary is gone.
        m_request = request;
        CSeVoice* chain = nullptr;
        SSeEntryMask entries;
        // Runs from the last entry down to 0 and puts each voice in front of the chain, which
        // leaves the chain in entry order with voices[i] playing entry i. The tests rely on that
        // match when they index voices.
        for (std::uint32_t i = bankCue.entryCount; i-- > 0;) {
            entries.set(i);
            voices[i].nextInInstance = chain;
            chain = &voices[i];
        }
        instance.voices = chain;
        random.seed = seed;
        CSeCueInstance::SStart s{pair,       info, bankCue, entries,         1.0f,
                                 &m_request, is3D, 1,       std::uint16_t{0}};
        const std::int32_t result = instance.start(random, s);
        // The instance's own start() is followed by this flag in CSeEngine::start() as well; the
        // first update after it is what gets the voices going.
        instance.pending |= INST_START;
        return result;
    }

    // Same clock as CSeEngine::now(): 10 ms for each rendered pass. It moves only when the rig
    // renders, so times in these tests are exact.
    std::uint64_t now() const { return std::uint64_t{core->engineCallback().passCount()} * 10; }

    // One pass: the instance's update in a fresh operation set, the commit, one rendered pass.
    void pass() {
        // The update runs at the time before the render, and the render then moves the clock on.
        // After a pass at 40 ms, now() reads 50, so a check placed after pass() sees the state
        // computed for the previous value of now().
        const std::uint32_t set = core->newOperationSet();
        instance.update(*core, now(), set);
        m_rig->engine()->CommitChanges(set);
        m_rig->render(1);
    }
    // The update and commit only (the platform state as the pass will render it).
    void updateOnly() {
        const std::uint32_t set = core->newOperationSet();
        instance.update(*core, now(), set);
        m_rig->engine()->CommitChanges(set);
    }

    xaudio2::hooks::VoiceState state(std::uint32_t i) const {
        return voiceState(voices[i].platformVoice());
    }

    CMsndDeviceCore* core = nullptr;
    SSeBankPair pair{};
    SSeBankInfo info{};
    SSeBankCue bankCue{};
    CSeRandom random;
    CSeVoice voices[kVoices];
    CSeCueInstance instance;

private:
    std::unique_ptr<z64test::AudioRig> m_rig;
    z64test::SoundBankPayloads m_payloads;
    SSeRequest m_request{};

protected:
    z64test::AudioRig& rig() { return *m_rig; }
};

// Covers how a start offset is used up: first against the entry's delay, and what remains as a
// position in the wave. The two entries differ only in their delay, so one gets the position and
// the other a shorter wait.
TEST_F(CueInstanceTest, StartOffsetUsesUpDelaysAndScalesWithTheFrequencyRatio) {
    z64test::SoundBankCue cue;
    cue.entries.push_back(waveEntry(ramp(30000), 24000));
    cue.entries.push_back(waveEntry(ramp(30000), 24000));
    cue.entries[1].delay = 500;
    load(cue);
    SSeRequest request = plainRequest(72);  // an octave up: frequency ratio 2
    request.startOffset = 200;
    ASSERT_EQ(start(request), MSND_OK);

    EXPECT_FLOAT_EQ(voices[0].frequencyRatio, 2.0f);
    // 200 ms at 24000 Hz is 4800 frames, before the frequency ratio is applied. At ratio 2 the
    // same time covers twice as many source frames, hence the 9600 read back below.
    EXPECT_FLOAT_EQ(voices[0].startSample, 4800.0f);
    EXPECT_EQ(voices[0].delay, 0u);
    EXPECT_FLOAT_EQ(voices[1].startSample, 0.0f);
    // The 200 ms offset is smaller than the 500 ms delay, so it only shortens the wait to 300 ms
    // and the wave still begins at its first frame.
    EXPECT_EQ(voices[1].delay, 300u);

    updateOnly();
    ASSERT_NE(voices[0].platformVoice(), nullptr);
    ASSERT_NE(voices[1].platformVoice(), nullptr);
    EXPECT_TRUE(state(0).started);
    EXPECT_FLOAT_EQ(state(0).frequencyRatio, 2.0f);
    EXPECT_FALSE(state(1).started);
    xaudio2::hooks::tapVoice(voices[0].platformVoice());
    rig().render(1);
    // 24 kHz at ratio 2 reads one source frame per output frame, from 2 x 4800.
    const std::vector<float> out = xaudio2::hooks::tap(voices[0].platformVoice());
    ASSERT_GE(out.size(), 2u);
    EXPECT_FLOAT_EQ(out[0], 9600.0f / 32768.0f);
    EXPECT_FLOAT_EQ(out[1], 9601.0f / 32768.0f);

    // The second wave starts in the pass at 300 ms, not before.
    const std::uint64_t t0 = 0;
    // The clock already reads 10 here because of the single render above. The last round updates
    // at 290 ms and leaves the clock at 300, so the second voice must still be waiting when the
    // loop ends and start in the pass that follows.
    while (now() < t0 + 300) {
        pass();
        EXPECT_EQ(state(1).started, now() > t0 + 300) << now();
    }
    EXPECT_EQ(voices[1].state(), CSeVoice::DELAYED);
    xaudio2::hooks::tapVoice(voices[1].platformVoice());
    pass();
    EXPECT_EQ(voices[1].state(), CSeVoice::PLAYING);
    EXPECT_TRUE(state(1).started);
    const std::vector<float> second = xaudio2::hooks::tap(voices[1].platformVoice());
    ASSERT_GE(second.size(), 2u);
    // The first frames of the ramp are 0 and 1, which shows that the delayed wave lost nothing at
    // its start.
    EXPECT_FLOAT_EQ(second[0], 0.0f);
    EXPECT_FLOAT_EQ(second[1], 1.0f / 32768.0f);
}

// Combines one 150 ms offset with a 100 ms stop time on three delays: 0, 200 and 80 ms. The stop
// time counts from the moment a wave starts, after its delay, so each entry ends up with a
// different share of it.
TEST_F(CueInstanceTest, OffsetPastTheStopTimeGivesUpTheWaveAndTheStopTimeEndsTheRest) {
    z64test::SoundBankCue cue;
    cue.stopTime = 100;
    cue.entries.push_back(waveEntry(constant(48000)));
    cue.entries.push_back(waveEntry(constant(48000)));
    cue.entries.push_back(waveEntry(constant(48000)));
    cue.entries[1].delay = 200;  // the offset only shortens its delay
    cue.entries[2].delay = 80;   // 70 ms of the offset left, 30 ms to play
    load(cue);
    SSeRequest request = plainRequest();
    request.startOffset = 150;
    ASSERT_EQ(start(request), MSND_OK);

    // With no delay, all 150 ms of the offset count against the 100 ms stop time. Nothing is left
    // to play, so the voice stays idle and gets no platform voice in the pass below.
    EXPECT_EQ(voices[0].state(), CSeVoice::IDLE);
    EXPECT_FALSE(voices[0].isLive());
    // 200 - 150 leaves a 50 ms wait, and the offset is used up before the wave begins, so its stop
    // time remains the full 100 ms.
    EXPECT_EQ(voices[1].delay, 50u);
    EXPECT_EQ(voices[1].stopTime, 100u);
    // The 80 ms delay takes part of the offset and 70 ms remain, which come off the stop time: 100
    // - 70 = 30 ms.
    EXPECT_EQ(voices[2].delay, 0u);
    EXPECT_EQ(voices[2].stopTime, 30u);

    pass();
    EXPECT_EQ(voices[0].platformVoice(), nullptr);
    ASSERT_NE(voices[2].platformVoice(), nullptr);
    EXPECT_TRUE(state(2).started);
    // The third plays 30 ms: stopped in the pass at 30 ms after its start.
    pass();
    // The first pass ran at 0 ms, so these two run at 10 and 20 ms and the voice is still live.
    // The next one runs at 30 ms and ends it.
    pass();
    EXPECT_TRUE(voices[2].isLive());
    pass();
    EXPECT_FALSE(voices[2].isLive());
    EXPECT_FALSE(state(2).started);
    // The second starts at 50 ms and stops 100 ms later.
    while (now() <= 50) pass();
    EXPECT_TRUE(state(1).started);
    // Started at 50 ms with 100 ms to play, the voice is live through the pass at 140 ms. The pass
    // at 150 ms ends it, and with it the last live voice of the instance.
    while (now() < 150) {
        pass();
        EXPECT_TRUE(voices[1].isLive()) << now();
    }
    pass();
    EXPECT_FALSE(voices[1].isLive());
    EXPECT_FALSE(instance.hasLiveVoice());
}

// Both waves are 100 ms long and the offset is 250 ms. The looping one wraps the position into its
// loop, while the other has nothing left and never starts.
TEST_F(CueInstanceTest, OffsetBeyondTheLengthStartsInsideTheLoopOnly) {
    z64test::SoundBankCue cue;
    cue.entries.push_back(waveEntry(ramp(4800)));  // 100 ms
    cue.entries[0].flags = SE_ENTRY_LOOP;
    cue.entries[0].loopStart = 1000;
    cue.entries.push_back(waveEntry(ramp(4800)));
    load(cue);
    SSeRequest request = plainRequest();
    request.startOffset = 250;  // sample 12000
    ASSERT_EQ(start(request), MSND_OK);
    updateOnly();

    // Given up already in start(): the voice is idle, and the update must neither start it nor
    // queue a buffer for it.
    EXPECT_EQ(voices[1].state(), CSeVoice::IDLE);
    EXPECT_FALSE(voices[1].isLive());
    EXPECT_FALSE(state(1).started);
    EXPECT_EQ(state(1).buffersQueued, 0u);

    ASSERT_TRUE(state(0).started);
    xaudio2::hooks::tapVoice(voices[0].platformVoice());
    rig().render(1);
    // 1000 + (12000 - 1000) mod 3800 = 4400; 400 frames on it loops back to 1000.
    const std::vector<float> out = xaudio2::hooks::tap(voices[0].platformVoice());
    ASSERT_EQ(out.size(), 480u);
    EXPECT_FLOAT_EQ(out[0], 4400.0f / 32768.0f);
    EXPECT_FLOAT_EQ(out[399], 4799.0f / 32768.0f);
    EXPECT_FLOAT_EQ(out[400], 1000.0f / 32768.0f);
    pass();
    EXPECT_TRUE(voices[0].isLive());
}

// Replays the draws on a second generator with the same seed. The order is part of the behaviour:
// stop time, fade in and fade out once for the cue, then delay, volume, pitch and cut-off for each
// entry. Moving, adding or dropping a draw shifts all the values after it.
TEST_F(CueInstanceTest, RandomDrawsFollowTheirOrder) {
    z64test::SoundBankCue cue;
    cue.stopTime = 1000;
    cue.stopRange = 500;
    cue.fadeInTime = 10;
    cue.fadeInRange = 90;
    cue.fadeOutTime = 20;
    cue.fadeOutRange = 200;
    for (int i = 0; i < 3; ++i) {
        z64test::SoundBankEntry e = waveEntry(constant(4800));
        e.delay = 5;
        e.delayRange = 40;
        e.volume = 0.5f;
        e.volumeRange = 0.25f;
        e.pitch = -0.5f;
        e.pitchRange = 0.75f;
        e.cutoff = 1000;
        e.cutoffRange = 3000;
        cue.entries.push_back(e);
    }
    cue.entries[1].flags = SE_ENTRY_SHARED_RANDOM;
    cue.entries[2].volumeRange = 0.0f;  // no draw for a range of 0
    cue.entries[2].delayRange = 0;
    load(cue, 0.8f);
    const SSeRequest request = plainRequest(64);
    ASSERT_EQ(start(request, false, 1234), MSND_OK);

    CSeRandom g;
    g.seed = 1234;
    const auto draw = [&g](std::uint32_t base, std::uint32_t range) {
        return range == 0 ? base : static_cast<std::uint32_t>(base + g.integer(0, range));
    };
    // Drawn once and shared: all three voices are expected to have this same stop time.
    const std::uint32_t stop = draw(1000, 500);
    EXPECT_EQ(instance.fadeIn, draw(10, 90));
    EXPECT_EQ(instance.fadeOut, draw(20, 200));
    // Note 64 is four semitones above 60, which is 400 cents. Times 1/1200 that gives a third of
    // an octave, the unit the entry's pitch is in before exp2 turns the sum into a ratio.
    const float transposition = static_cast<float>(400) * 0.00083333335f;
    for (std::uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::uint32_t delay = draw(5, i == 2 ? 0 : 40);
        float volume = 0.5f;
        float pitch = -0.5f;
        if (i == 1) {
            // An entry with SE_ENTRY_SHARED_RANDOM draws one fraction and scales both ranges with
            // it, so volume and pitch move together. With a fraction of 0.5 they become 0.5 +
            // 0.125 and -0.5 + 0.375. The other entries draw twice.
            const float f = g.fraction();
            volume += f * 0.25f;
            pitch += f * 0.75f;
        } else {
            // Entry 2 has a volume range of 0 and must leave the generator untouched here; a draw
            // whose result is multiplied away would still move the pitch and cut-off that follow.
            if (i == 0) volume += g.real(0.0f, 0.25f);
            pitch += g.real(0.0f, 0.75f);
        }
        const std::uint32_t cutoff = draw(1000, 3000);
        EXPECT_EQ(voices[i].delay, delay);
        EXPECT_EQ(voices[i].stopTime, stop);
        // The bank's volume of 0.8 is multiplied in after the random part has been added.
        EXPECT_FLOAT_EQ(voices[i].volume, volume * 0.8f);
        EXPECT_FLOAT_EQ(voices[i].frequencyRatio, std::exp2(pitch + transposition));
        EXPECT_EQ(voices[i].cutoff, cutoff);
    }
    EXPECT_EQ(random.seed, g.seed);  // no draw more or less
}

// A pause in the middle of a fade holds the level reached, and resuming spreads the rest of the
// fade over the time that was left, however long the pause lasted.
TEST_F(CueInstanceTest, PauseFreezesAFadeInAndResumeFinishesItOverTheTimeLeft) {
    z64test::SoundBankCue cue;
    cue.fadeInTime = 300;
    cue.entries.push_back(waveEntry(constant(4800)));
    cue.entries[0].flags = SE_ENTRY_LOOP;
    load(cue);
    ASSERT_EQ(start(plainRequest()), MSND_OK);
    pass();  // at 0: submitted at level 0
    EXPECT_FLOAT_EQ(state(0).volume, 0.0f);
    while (now() < 100) pass();
    instance.pending |= INST_PAUSE;
    pass();  // at 100: level 1/3, then frozen
    const float reached = 100.0f / 300.0f;
    // The pausing pass still moves the fade to its own time before it stops the voice, so the
    // frozen level is that of 100 ms and not of 90 ms.
    EXPECT_FLOAT_EQ(state(0).volume, reached);
    EXPECT_FALSE(state(0).started);
    EXPECT_TRUE(voices[0].isLive());
    while (now() < 250) {
        pass();
        EXPECT_FLOAT_EQ(state(0).volume, reached);
        EXPECT_FALSE(state(0).started);
    }
    instance.pending |= INST_RESUME;
    pass();  // at 250: the last 200 ms of the fade start now
    EXPECT_TRUE(state(0).started);
    while (now() < 450) {
        // Read before pass(), since pass() moves the clock on after updating. The level runs from
        // 1/3 to 1 over the remaining 200 ms: 100 ms after the resume it is 1/3 + 2/3 x 0.5 = 2/3.
        const float elapsed = static_cast<float>(now() - 250);
        pass();
        EXPECT_FLOAT_EQ(state(0).volume, reached + (1.0f - reached) * elapsed / 200.0f) << now();
    }
    pass();
    EXPECT_FLOAT_EQ(state(0).volume, 1.0f);
    EXPECT_TRUE(voices[0].isLive());
}

TEST_F(CueInstanceTest, StopWithoutFadeEndsEveryVoiceInThePassAndAFadeOutEndsSilent) {
    for (const std::uint32_t fadeOut : {0u, 100u}) {
        SCOPED_TRACE(fadeOut);
        // The voices of the round before still read the payloads that load() is about to replace,
        // so they are released first.
        instance.releaseVoices();
        z64test::SoundBankCue cue;
        cue.fadeOutTime = fadeOut;
        for (int i = 0; i < 3; ++i) {
            cue.entries.push_back(waveEntry(constant(4800)));
            cue.entries.back().flags = SE_ENTRY_LOOP;
        }
        // Longer than the test runs, so the third voice is still in its delay when the stop
        // arrives and has to end without having started.
        cue.entries[2].delay = 1000;  // still waiting when stopped
        load(cue);
        ASSERT_EQ(start(plainRequest()), MSND_OK);
        for (int i = 0; i < 5; ++i) pass();
        instance.pending |= INST_STOP;
        const std::uint64_t stopAt = now();
        pass();
        if (fadeOut == 0) {
            for (std::uint32_t i = 0; i < 3; ++i) {
                EXPECT_FALSE(voices[i].isLive()) << i;
                EXPECT_FALSE(state(i).started) << i;
            }
            EXPECT_FALSE(instance.hasLiveVoice());
            continue;
        }
        // The level falls linearly and the voices end in the pass it reaches 0.
        while (now() < stopAt + 100) {
            // The stop comes at 50 ms. The pass at that time still gives level 1, the one 50 ms
            // later 0.5, and the one 100 ms later reaches 0 and ends the voices.
            const float expected = 1.0f - static_cast<float>(now() - stopAt) / 100.0f;
            EXPECT_EQ(voices[0].state(), CSeVoice::FADING_OUT);
            pass();
            EXPECT_FLOAT_EQ(state(0).volume, expected) << now();
            EXPECT_FLOAT_EQ(state(1).volume, expected) << now();
            EXPECT_TRUE(voices[0].isLive() && voices[1].isLive());
        }
        pass();
        // Includes the voice that was waiting out its delay: its fade ran down along with the
        // others and it ended in the same pass.
        for (std::uint32_t i = 0; i < 3; ++i) {
            EXPECT_FALSE(voices[i].isLive()) << i;
            EXPECT_FALSE(state(i).started) << i;
            EXPECT_LT(voices[i].fade.current, 0.00001f) << i;
        }
    }
}

TEST_F(CueInstanceTest, ThreeDimensionalValuesReachTheVoice) {
    struct Case {
        const char* name;
        float factor3D;      // 0: no distance cut-off
        std::uint32_t wave;  // the wave's cut-off
        std::uint32_t request;
        bool noPan;
    };
    // The lowest non-zero cut-off of wave, distance and request wins, and each case lets a
    // different one win. The last case also turns off 3D panning, which brings back the entry's
    // own pan.
    const Case cases[] = {{"wave cut-off kept", 0.0f, 2000, 0, false},
                          {"distance cut-off lowest", 1.0f, 20000, 0, false},
                          {"request cut-off lowest", 1.0f, 20000, 300, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        instance.releaseVoices();
        z64test::SoundBankCue cue;
        cue.minDistance = 1.0f;
        cue.maxDistance = 1000.0f;
        cue.factor3D = c.factor3D;
        cue.entries.push_back(waveEntry(constant(4800)));
        cue.entries[0].flags = SE_ENTRY_LOOP;
        cue.entries[0].cutoff = c.wave;
        cue.entries[0].volume = 0.5f;
        cue.entries[0].panX = 0.25f;
        load(cue);
        SSeRequest request = plainRequest();
        request.lowPass = c.request;
        if (c.noPan) request.flags = SE_PLAY_NO_3D_PAN;
        ASSERT_EQ(start(request, true), MSND_OK);
        // Ahead and to the right, coming closer.
        instance.emitter.position = {6.0f, 0.0f, -8.0f, 1.0f};
        // The velocity is -5 times the position, so the emitter heads straight for the origin from
        // 10 units away at speed 50. That makes the Doppler ratio greater than 1.
        instance.emitter.velocity = {-30.0f, 0.0f, 40.0f, 0.0f};
        pass();
        const SEmitter3D& e = instance.emitter;
        ASSERT_LT(e.attenuatedVolume, 1.0f);
        ASSERT_GT(e.doppler, 1.0f);
        const xaudio2::hooks::VoiceState s = state(0);
        EXPECT_FLOAT_EQ(s.volume, 0.5f * e.attenuatedVolume);
        EXPECT_FLOAT_EQ(s.frequencyRatio, e.doppler);

        // With SE_PLAY_NO_3D_PAN the entry's panX of 0.25 is used with no vertical part; otherwise
        // both values come from the emitter.
        const float panX = c.noPan ? 0.25f : e.panX;
        const float panY = c.noPan ? 0.0f : e.panY;
        if (!c.noPan) {
            EXPECT_GT(e.panX, 0.0f);
        }
        const voice_routing::SMonoRoute route = voice_routing::pan3DRoute(panX, panY, false, 0.0f);
        ASSERT_FALSE(s.sends.empty());
        for (std::uint32_t row = 0; row < voice_routing::kMainRows; ++row)
            EXPECT_FLOAT_EQ(s.sends[0].matrix[row], route.rows[row]) << row;

        std::uint32_t expected = c.wave;
        if (c.factor3D > 0.0f) {
            ASSERT_GT(e.lowPassCutoff, 0);
            ASSERT_LT(static_cast<std::uint32_t>(e.lowPassCutoff), expected);
            expected = static_cast<std::uint32_t>(e.lowPassCutoff);
        }
        if (c.request != 0 && c.request < expected) expected = c.request;
        SBiquadParams block{};
        // The filter is designed from the cut-off as a fraction of the wave's 48000 Hz rate; 2000
        // Hz gives about 0.0417.
        ASSERT_TRUE(designLowPass(block, static_cast<float>(expected) / 48000.0f, 0.7071f));
        const SBiquadParams& applied = voices[0].source().filterParams();
        EXPECT_FLOAT_EQ(applied.b0, block.b0);
        EXPECT_FLOAT_EQ(applied.a1n, block.a1n);
        ASSERT_EQ(s.effects.size(), 1u);
        ASSERT_EQ(s.effects[0].lastParameters.size(), sizeof(SBiquadParams));
        // Compared byte for byte: the block the voice keeps must be the very one the platform
        // effect last received.
        EXPECT_EQ(std::memcmp(s.effects[0].lastParameters.data(), &applied, sizeof(applied)), 0);
    }
}

TEST_F(CueInstanceTest, SendLevelChangeReachesTheVoicesAtTheNextPass) {
    for (const bool is3D : {false, true}) {
        SCOPED_TRACE(is3D);
        instance.releaseVoices();
        z64test::SoundBankCue cue;
        cue.entries.push_back(waveEntry(constant(4800)));
        cue.entries[0].flags = SE_ENTRY_LOOP;
        cue.entries[0].sendShare = 50;
        load(cue);
        ASSERT_EQ(start(plainRequest(), is3D), MSND_OK);
        instance.emitter.position = {0.0f, 0.0f, -1.0f, 1.0f};
        pass();
        pass();
        // sends[0] is the main output and sends[1] the one scaled by the send level. Comparing
        // ratios with this first value keeps the test free of the routing's own factors, with and
        // without 3D.
        const float before = state(0).sends.at(1).matrix.at(0);
        ASSERT_GT(before, 0.0f);
        instance.sendLevel = 1.6f;  // 0.5 x 1.6 = 0.8
        pass();
        // Writing the field alone has no effect; the instance looks at sendLevel only when
        // INST_SEND_LEVEL is pending, as CSeEngine::applyChanges() sets it.
        EXPECT_FLOAT_EQ(state(0).sends.at(1).matrix.at(0), before);  // not pending yet
        instance.pending |= INST_SEND_LEVEL;
        pass();
        EXPECT_FLOAT_EQ(state(0).sends.at(1).matrix.at(0), before * 1.6f);
        instance.sendLevel = 4.0f;  // clamped to 1
        instance.pending |= INST_SEND_LEVEL;
        pass();
        // 0.5 x 4 would be 2 and is limited to 1, twice the initial 0.5.
        EXPECT_FLOAT_EQ(state(0).sends.at(1).matrix.at(0), before * 2.0f);
    }
}

// Three looping voices, where the middle one cannot be created, either because its format is not
// accepted or because the platform call fails. The neighbours on both sides must play on.
TEST_F(CueInstanceTest, AFailedCreationEndsOnlyThatVoice) {
    struct Case {
        const char* name;
        std::uint8_t badKind;  // 0: the platform refuses instead
    };
    for (const Case c : {Case{"format kind 2", 2}, Case{"CreateSourceVoice fails", 0}}) {
        SCOPED_TRACE(c.name);
        instance.releaseVoices();
        z64test::SoundBankCue cue;
        for (int i = 0; i < 3; ++i) {
            cue.entries.push_back(waveEntry(constant(4800)));
            cue.entries.back().flags = SE_ENTRY_LOOP;
        }
        cue.entries[1].kind = c.badKind;
        load(cue);
        ASSERT_EQ(start(plainRequest()), MSND_OK);
        if (c.badKind == 0) {
            // Set up so that the creation for voices[1], the second in the chain, is refused while
            // the first and third succeed.
            xaudio2::hooks::failCall(xaudio2::hooks::Call::CreateSourceVoice, win32::E_FAIL, 1, 1);
        }
        pass();
        xaudio2::hooks::failCall(xaudio2::hooks::Call::CreateSourceVoice, win32::S_OK, 0);
        EXPECT_EQ(voices[1].state(), CSeVoice::IDLE);
        EXPECT_FALSE(voices[1].isLive());
        EXPECT_EQ(voices[1].platformVoice(), nullptr);
        for (const std::uint32_t i : {0u, 2u}) {
            EXPECT_EQ(voices[i].state(), CSeVoice::PLAYING) << i;
            EXPECT_TRUE(state(i).started) << i;
        }
        // One more pass with creation working again: the failed voice must not keep the instance
        // from being updated or count against its live voices.
        pass();
        EXPECT_TRUE(instance.hasLiveVoice());
    }
}

}  // namespace msnd_se_cue_instance_test
