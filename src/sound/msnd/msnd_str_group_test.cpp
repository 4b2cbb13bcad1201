// Stream groups on a device core rendered pass by pass: voice requests, the request-to-command
// mapping, commands that wait for the next pass unless forced, the group volume's clock, voice
// ids near the serial's wrap and the state refresh.
#include "sound/msnd/msnd_str_group.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "sound/msnd/msnd_str_file.h"
#include "testing/audio_rig.h"
#include "testing/platform_hooks.h"
#include "testing/wave_writer.h"

namespace msnd_str_group_test {

using namespace msnd;

// A memory stream file whose use count the test can read.
class CountedFile : public CMsndStrFile {
public:
    // The default 4800 mono frames at 48000 Hz make 100 ms of a constant sample value. The wave
    // bytes go into a member, so the memory handed to openFromMemory stays in place for as long as
    // the test uses the file.
    explicit CountedFile(std::uint32_t frames = 4800) {
        std::vector<std::int16_t> samples(frames, 8000);
        m_bytes = z64test::waveFile(z64test::pcm16Wave(1, 48000, samples));
        openFromMemory(m_bytes.data(), static_cast<std::uint32_t>(m_bytes.size()), nullptr);
    }
    // Reads the base class's own count, so a test can follow one use from the voice to the command
    // and on to its release.
    long uses() const { return m_useCount; }

private:
    std::vector<std::uint8_t> m_bytes;
};

// The fields get values that differ from one another, so a mapping that swaps two of them, such as
// volume and send level, shows up in the checks.
SStrPlayParams playParams(std::uint32_t options = 0, std::uint32_t cutoff = 0) {
    SStrPlayParams p{};
    p.options = options;
    p.outputSelector = 2;
    p.startPosition = 123;
    p.fadeInTime = 250;
    p.fadeInCurve = STR_CURVE_SINE;
    p.volume = 0.75f;
    p.pitch = -0.5f;
    p.sendLevel = 0.25f;
    p.cutoff = cutoff;
    return p;
}

// Zero state means neither playing nor pending, so a test that needs an active voice has to set
// the state or request a play first.
SStrVoice voiceAt(std::uint32_t index) {
    SStrVoice voice{};
    voice.index = index;
    return voice;
}

// A group in a heap block of exactly its memory size.
class GroupRig {
public:
    // The members are initialised in declaration order: the device core first, then m_size, which
    // the allocation reads. aligned_alloc wants a size that is a multiple of its alignment, hence
    // the rounding up to 16.
    explicit GroupRig(std::uint32_t count = 1, std::uint32_t bufferSize = 0)
        : m_size(CMsndStrGroup::getMemorySize(count, bufferSize)),
          m_memory(std::aligned_alloc(16, (m_size + 15) & ~std::size_t{15})) {
        if (m_rig.result() == MSND_OK)
            m_result = m_group.create(m_rig.core(), count, bufferSize, 0, m_memory);
    }
    // The streams lie inside m_memory, so the group has to be destroyed before the block is freed.
    // The group's own destructor runs after this body and must then find nothing left to tear
    // down. The device core is declared first and therefore goes last.
    ~GroupRig() {
        m_group.destroy();
        std::free(m_memory);
    }
    // The rig owns a raw block, and a copy would free it a second time.
    GroupRig(const GroupRig&) = delete;
    GroupRig& operator=(const GroupRig&) = delete;

    // Covers both stages: a device core that did not start leaves m_result at its initial error,
    // since create is then not called.
    bool ok() const { return m_rig.result() == MSND_OK && m_result == MSND_OK; }
    CMsndStrGroup& group() { return m_group; }
    z64test::AudioRig& rig() { return m_rig; }
    // The group answers null for an index at or above its count, and this dereferences it
    // unchecked, so callers must stay below the count given to the constructor.
    SStrGroupStream& stream(std::uint32_t i) { return *m_group.stream(i); }

private:
    // Has to stay ahead of m_group: the group is created on this core, so the core must be built
    // earlier and destroyed later.
    z64test::AudioRig m_rig{msnd::SDeviceCoreParams{0, 0, 2, 0, 0}};
    std::size_t m_size;
    void* m_memory;
    CMsndStrGroup m_group;
    std::int32_t m_result = MSND_E_NOT_INITIALIZED;
};

// ---------------------------------------------------------------------------------------------
// Request builders and the state refresh (no group needed)

TEST(StrGroupVoice, PlayBuildsItsRequestAndTakesTheFileOverFromTheLastPlay) {
    CountedFile first, second;
    SStrVoice voice = voiceAt(2);
    // The change is recorded even on an inactive voice. The stop that follows then clears the
    // whole record, so neither the volume flag nor a stop flag is left.
    requestVolume(voice, 0.5f, 100);
    requestStop(voice, 10, 1);  // inactive: cleared at once
    EXPECT_EQ(voice.request.flags, 0u);

    // The pending play gives state 0x3, and the start-paused option adds 0x8, which makes 0xB. The
    // cut-off of 30000 is clamped to 20000 Hz.
    requestPlay(voice, &first, 44, playParams(STR_OPT_START_PAUSED, 30000), -0.25f);
    EXPECT_EQ(first.uses(), 1);
    EXPECT_EQ(voice.state, 0xBu);
    EXPECT_EQ(voice.request.flags, STR_REQ_PLAY | STR_REQ_PAN | STR_REQ_FILTERS);
    // A play marks both filters, not just the low-pass: filter 1 goes out as type 0, so a
    // high-pass left by an earlier sound on the stream does not carry over.
    EXPECT_EQ(voice.request.filterMask, 0x3u);
    EXPECT_EQ(voice.request.filters[0].type, 1u);
    EXPECT_EQ(voice.request.filters[0].frequency, 20000.0f);
    EXPECT_EQ(voice.request.filters[0].q, 0.7071f);
    EXPECT_EQ(voice.request.filters[1].type, 0u);
    EXPECT_EQ(voice.positional, 0);

    // A second play drops the earlier play's changes and its file.
    requestVolume(voice, 0.5f, 100);
    // These four changes were meant for the first sound. None of their flags is in the set
    // expected after the second play, which starts from its own parameters.
    requestPause(voice, true, 0);
    requestSendLevel(voice, 0.5f);
    requestPitch(voice, 0.5f, 0);
    const SStrEmitter emitter{{1, 2, 3, 0}, {4, 5, 6, 0}, 1.0f, 50.0f};
    requestPlay3D(voice, &second, 8, playParams(0, 10), emitter);
    // The use moves with the request: the first file drops from 1 to 0 while the second rises from
    // 0 to 1. A missed release here would keep the replaced file in use.
    EXPECT_EQ(first.uses(), 0);
    EXPECT_EQ(second.uses(), 1);
    EXPECT_EQ(voice.state, 0x3u);
    EXPECT_EQ(voice.positional, 1);
    // The pan flag is present although requestPlay3D takes no pan. It does no harm, because the
    // group maps no pan command for a positional stream.
    EXPECT_EQ(voice.request.flags,
              STR_REQ_PLAY | STR_REQ_POSITIONAL | STR_REQ_EMITTER | STR_REQ_PAN | STR_REQ_FILTERS);
    // All four mask bits, 0x1 + 0x2 + 0x4 + 0x8: a positional play sets position, velocity and
    // both distances.
    EXPECT_EQ(voice.request.emitterMask, 0xFu);
    // The cut-off of 10 is raised to the lower limit of 20 Hz.
    EXPECT_EQ(voice.request.filters[0].frequency, 20.0f);

    // A plain play clears the positional and emitter flags again.
    requestPlay(voice, &second, 8, playParams(), 0.0f);
    // Playing the same file again releases one use and takes one, so the count stays at 1 and does
    // not grow with each replay.
    EXPECT_EQ(second.uses(), 1);
    EXPECT_EQ(voice.request.flags & (STR_REQ_POSITIONAL | STR_REQ_EMITTER), 0u);
    EXPECT_EQ(voice.request.filters[0].type, 0u);  // a cut-off of 0 is no filter

    // Stop releases the file and cancels the play; the stop still goes to what may play.
    requestStop(voice, 300, 2);
    // Unlike the stop at the top of the test, this one meets a voice with a play pending. The
    // record is therefore kept with its stop flag, and only the play and its file are dropped.
    EXPECT_EQ(second.uses(), 0);
    EXPECT_EQ(voice.request.file, nullptr);
    EXPECT_EQ(voice.request.flags & (STR_REQ_PLAY | STR_REQ_STOP), STR_REQ_STOP);
    EXPECT_EQ(voice.request.stopFade, 300u);
    EXPECT_EQ(voice.request.stopCurve, 2u);
}

// Each case starts from a zeroed voice and compares the whole descriptor, so a builder that
// touches the wrong filter or leaves a value unset fails.
TEST(StrGroupVoice, FilterBuildersClampAndMarkTheirFilter) {
    struct Case {
        const char* name;
        std::function<void(SStrVoice&)> build;
        std::uint32_t mask;
        std::uint32_t index;
        SFilterDesc expected;
    };
    // Low-pass writes filter 0 as type 1 and high-pass writes filter 1 as type 2, both clamped to
    // 20..20000 Hz. With a low-pass of 0 the type becomes 0, yet the frequency is still clamped to
    // 20. requestFilter stores what it is given unchanged.
    const Case cases[] = {
        {"low-pass", [](SStrVoice& v) { requestLowPass(v, 1000); }, 0x1, 0, {1, 1000, 0.7071f, 1}},
        {"low-pass below", [](SStrVoice& v) { requestLowPass(v, 5); }, 0x1, 0, {1, 20, 0.7071f, 1}},
        {"low-pass off", [](SStrVoice& v) { requestLowPass(v, 0); }, 0x1, 0, {0, 20, 0.7071f, 1}},
        {"high-pass",
         [](SStrVoice& v) { requestHighPass(v, 24000); },
         0x2,
         1,
         {2, 20000, 0.7071f, 1}},
        {"given",
         [](SStrVoice& v) {
             requestFilter(v, 1, {5, 300, 2, 3});
         },
         0x2,
         1,
         {5, 300, 2, 3}},
        {"index 2 ignored",
         [](SStrVoice& v) {
             // The record has two filters, so index 2 would write past the array. The request is
             // dropped whole: no mask bit, no flag, and filter 0 stays zero.
             requestFilter(v, 2, {5, 300, 2, 3});
         },
         0x0,
         0,
         {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SStrVoice voice = voiceAt(0);
        c.build(voice);
        EXPECT_EQ(voice.request.filterMask, c.mask);
        EXPECT_EQ(voice.request.flags, c.mask != 0 ? STR_REQ_FILTERS : 0u);
        EXPECT_EQ(std::memcmp(&voice.request.filters[c.index], &c.expected, sizeof(SFilterDesc)),
                  0);
    }
}

// An id is serial x 256 + index in 32 bits, so only the serial's low 24 bits survive. A serial
// whose low 24 bits are zero has to be skipped, or the id would be the bare index, which is 0 for
// voice 0.
TEST(StrGroupVoice, IdsNeverHaveAZeroSerialAndChangeWithEveryPlay) {
    CountedFile file;
    // The starts after 0 sit just below a multiple of 0x1000000, the last one just below the
    // 32-bit wrap, so the four plays of each round cross the point where a serial must be skipped.
    const std::uint32_t starts[] = {0u, 0xFFFFFDu, 0xFFFFFEu, 0x1FFFFFEu, 0xFFFFFFFEu};
    for (const std::uint32_t start : starts) {
        SCOPED_TRACE(start);
        setVoiceSerial(start);
        SStrVoice voice = voiceAt(3);
        std::vector<std::uint32_t> ids;
        for (int i = 0; i < 4; ++i) {
            // Alternates the two kinds of play, since both have to draw from the same serial and
            // skip the same values.
            const std::uint32_t id = i % 2 == 0 ? requestPlay(voice, &file, 0, playParams(), 0.0f)
                                                : requestPlay3D(voice, &file, 0, playParams(), {});
            EXPECT_EQ(id, voice.id);
            EXPECT_EQ(id & 0xFFu, 3u);
            EXPECT_NE(id >> 8, 0u) << std::hex << id;
            for (std::uint32_t earlier : ids) EXPECT_NE(id, earlier);
            ids.push_back(id);
        }
        // Gives back the use held by the last pending play. Without this the count could not be 0
        // at the end of the test.
        clearVoice(voice);
    }
    setVoiceSerial(0xFFFFFEu);
    SStrVoice voice = voiceAt(1);
    // The serial is advanced before it is used: 0xFFFFFE becomes 0xFFFFFF, which shifted by 8 bits
    // plus index 1 gives 0xFFFFFF01. The next usable serial is 0x1000001, whose low 24 bits give
    // 0x101.
    EXPECT_EQ(requestPlay(voice, &file, 0, playParams(), 0.0f), 0xFFFFFF01u);
    EXPECT_EQ(requestPlay(voice, &file, 0, playParams(), 0.0f), 0x00000101u);  // 0x1000000 skipped
    clearVoice(voice);
    EXPECT_EQ(file.uses(), 0);
}

TEST(StrGroupVoice, RefreshKeepsPendingPlaysAndClearsVoicesWhoseStreamStopped) {
    struct Case {
        const char* name;
        bool playPending;
        std::uint32_t options;
        std::uint32_t streamState;
        std::uint32_t expected;  // 0: cleared
    };
    // A pending play adds its bits to the stream's state, as in 0x101 | 0x3 = 0x103, and so keeps
    // the voice alive over an idle stream. Without one the stream's state decides, and 0x8 or
    // 0x8000 alone does not count as active.
    const Case cases[] = {
        {"pending play, idle stream", true, 0, 0x0, 0x3},
        {"pending paused play", true, STR_OPT_START_PAUSED, 0x0, 0xB},
        {"pending play over a playing stream", true, 0, 0x101, 0x103},
        {"playing", false, 0, 0x5, 0x5},
        {"posted, not yet carried out", false, 0, 0x3, 0x3},
        {"stopped", false, 0, 0x0, 0x0},
        {"failed", false, 0, 0x8000, 0x0},
        {"paused, not playing", false, 0, 0x8, 0x0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountedFile file;
        SStrVoice voice = voiceAt(0);
        requestPlay(voice, &file, 0, playParams(c.options), 0.0f);
        if (!c.playPending) {
            // As the group's update leaves it: the request went to the stream.
            voice.request.flags = STR_REQ_VOLUME;
            // The update hands the voice's use on to the command. There is no command here, so the
            // use is released by hand, and the leftover volume flag shows whether clearing also
            // wipes requests that were not applied.
            voice.request.file = nullptr;
            file.releaseUse();
        }
        refreshVoiceState(voice, c.streamState);
        EXPECT_EQ(voice.state, c.expected);
        EXPECT_EQ(isVoiceActive(voice), c.expected != 0);
        if (c.expected == 0) {
            EXPECT_EQ(voice.request.flags, 0u);
            EXPECT_EQ(voice.request.file, nullptr);
        }
        // Refreshing must not touch the use of a play that is still pending; clearVoice below
        // releases it.
        EXPECT_EQ(file.uses(), c.playPending ? 1 : 0);
        clearVoice(voice);
        EXPECT_EQ(file.uses(), 0);
    }
}

// ---------------------------------------------------------------------------------------------
// The group

TEST(StrGroup, MemoryIsTheStreamsThenPaddedBuffers) {
    // The stream array is rounded up to 16 as a whole and each buffer separately: 1001 becomes
    // 1008, so three take 3024 bytes. A size of 0 selects the default of 131072.
    const std::size_t stream = sizeof(SStrGroupStream);
    EXPECT_EQ(CMsndStrGroup::getMemorySize(1, 0), ((stream + 15) & ~std::size_t{15}) + 131072);
    EXPECT_EQ(CMsndStrGroup::getMemorySize(3, 1001),
              ((3 * stream + 15) & ~std::size_t{15}) + 3 * 1008);

    // A failed create leaves the group without device or streams, and later calls answer with an
    // error code.
    CMsndStrGroup group;
    EXPECT_EQ(group.create(nullptr, 1, 0, 0, nullptr), MSND_E_INVALID_ARG);
    EXPECT_EQ(group.setVolume(0.5f, 0), MSND_E_ABSENT);
    EXPECT_EQ(group.update(nullptr, false), MSND_E_ABSENT);
    EXPECT_EQ(group.setMute(true), MSND_E_ABSENT);

    GroupRig rig(4, 1001);
    ASSERT_TRUE(rig.ok());
    EXPECT_EQ(rig.group().count(), 4u);
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(rig.stream(i).index, i);
    SStreamVoiceInfo info;
    // Filled with nonzero bytes, and the level set to 5, so that zeroing by getStatus is visible.
    // Index 4 is the first invalid one in a group of four.
    std::memset(&info, 0xFF, sizeof(info));
    float level = 5.0f;
    EXPECT_EQ(rig.group().getStatus(4, &info, &level), 0u);
    EXPECT_EQ(level, 0.0f);
    const SStreamVoiceInfo zero{};
    // Compares raw bytes, including any padding ahead of the 64-bit samplesPlayed, so the record
    // has to be cleared as a block.
    EXPECT_EQ(std::memcmp(&info, &zero, sizeof(info)), 0);
}

// The mapping of one request into an empty pending command.
TEST(StrGroup, RequestsMapIntoTheirStreamsCommand) {
    // Each field differs between the two emitters, so the checks can tell which parts of a request
    // were taken over and which kept their old value.
    const SStrEmitter emitter{{1, 2, 3, 0}, {4, 5, 6, 0}, 2.0f, 40.0f};
    const SStrEmitter moved{{7, 8, 9, 0}, {10, 11, 12, 0}, 3.0f, 30.0f};
    struct Case {
        const char* name;
        bool positionalStream;
        std::function<void(SStrVoice&, CMsndStrFile*)> build;
        std::uint32_t flags;
        std::function<void(const SStrGroupStream&)> check;
    };
    // Expected flags of 0 mean that nothing goes into the command: emitter changes land in the
    // stream's own emitter and set emitterChanged instead. Pause and resume share one request flag
    // but map to separate commands with separate fades.
    const Case cases[] = {
        {"play", false,
         [](SStrVoice& v, CMsndStrFile* f) {
             requestPlay(v, f, 64, playParams(0x4000 | STR_OPT_CUTOFF | STR_OPT_START_PAUSED, 500),
                         0.5f);
         },
         STR_CMD_PLAY | STR_CMD_PAN | STR_CMD_FILTERS,
         [](const SStrGroupStream& s) {
             const SStrCommand& c = s.pending;
             // The cut-off option is taken out, because the cut-off travels as filter 0. The
             // volume, pitch and send level options are added so that the play's own values apply,
             // and 0x4000 passes through unchanged.
             EXPECT_EQ(c.options, 0x4000u | STR_OPT_START_PAUSED | STR_OPT_VOLUME | STR_OPT_PITCH |
                                      STR_OPT_SEND_LEVEL);
             EXPECT_EQ(c.offset, 64u);
             EXPECT_EQ(c.outputSelector, 2);
             EXPECT_EQ(c.position, 123u);
             EXPECT_EQ(c.fadeInTime, 250u);
             EXPECT_EQ(c.fadeInCurve, STR_CURVE_SINE);
             EXPECT_EQ(c.initialVolume, 0.75f);
             EXPECT_EQ(c.initialPitch, -0.5f);
             EXPECT_EQ(c.initialSendLevel, 0.25f);
             EXPECT_EQ(c.playLoopCount, 0u);
             EXPECT_EQ(c.trackCount, 0u);
             EXPECT_EQ(c.pan, 0.5f);
             EXPECT_EQ(c.filterMask, 0x3u);
             EXPECT_EQ(c.filters[0].type, 1u);
             EXPECT_EQ(c.filters[0].frequency, 500.0f);
             EXPECT_EQ(c.filters[1].type, 0u);
             EXPECT_EQ(s.positional, 0);
         }},
        {"positional play", false,
         [&](SStrVoice& v, CMsndStrFile* f) { requestPlay3D(v, f, 0, playParams(), emitter); },
         STR_CMD_PLAY | STR_CMD_FILTERS,
         [&](const SStrGroupStream& s) {
             EXPECT_EQ(s.positional, 1);
             EXPECT_EQ(s.emitterChanged, 0);  // the play carries the emitter
             EXPECT_EQ(std::memcmp(&s.emitter, &emitter, sizeof(emitter)), 0);
         }},
        {"plain play on a positional stream", true,
         [](SStrVoice& v, CMsndStrFile* f) { requestPlay(v, f, 0, playParams(), -1.0f); },
         STR_CMD_PLAY | STR_CMD_PAN | STR_CMD_FILTERS,
         [](const SStrGroupStream& s) {
             // The stream was positional before this play. The pan flag among the expected ones
             // shows that the play's mode is taken over before the pan is looked at; in the other
             // order the pan would be dropped.
             EXPECT_EQ(s.positional, 0);
             EXPECT_EQ(s.pending.pan, -1.0f);
         }},
        {"stop", false, [](SStrVoice& v, CMsndStrFile*) { requestStop(v, 700, 3); }, STR_CMD_STOP,
         [](const SStrGroupStream& s) {
             EXPECT_EQ(s.pending.stopFade, 700u);
             EXPECT_EQ(s.pending.stopCurve, 3u);
         }},
        {"pause", false, [](SStrVoice& v, CMsndStrFile*) { requestPause(v, true, 90); },
         STR_CMD_PAUSE, [](const SStrGroupStream& s) { EXPECT_EQ(s.pending.pauseFade, 90u); }},
        {"resume", false, [](SStrVoice& v, CMsndStrFile*) { requestPause(v, false, 80); },
         STR_CMD_RESUME, [](const SStrGroupStream& s) { EXPECT_EQ(s.pending.resumeFade, 80u); }},
        {"volume", false, [](SStrVoice& v, CMsndStrFile*) { requestVolume(v, 0.25f, 60); },
         STR_CMD_VOLUME,
         [](const SStrGroupStream& s) {
             EXPECT_EQ(s.pending.volume, 0.25f);
             EXPECT_EQ(s.pending.volumeFade, 60u);
         }},
        {"pitch", false, [](SStrVoice& v, CMsndStrFile*) { requestPitch(v, -1.5f, 50); },
         STR_CMD_PITCH,
         [](const SStrGroupStream& s) {
             EXPECT_EQ(s.pending.pitch, -1.5f);
             EXPECT_EQ(s.pending.pitchFade, 50u);
         }},
        {"pan", false, [](SStrVoice& v, CMsndStrFile*) { requestPan(v, 0.3f); }, STR_CMD_PAN,
         [](const SStrGroupStream& s) { EXPECT_EQ(s.pending.pan, 0.3f); }},
        {"pan on a positional stream", true,
         [](SStrVoice& v, CMsndStrFile*) { requestPan(v, 0.3f); }, 0,
         [](const SStrGroupStream& s) { EXPECT_EQ(s.emitterChanged, 0); }},
        {"emitter position and one distance", true,
         [&](SStrVoice& v, CMsndStrFile*) {
             // Only one of the two distance bits is set, so both distances stay at 2 and 40 while
             // the position moves.
             requestEmitter(v, moved, STR_EMITTER_POSITION | STR_EMITTER_MIN_DISTANCE);
         },
         0,
         [&](const SStrGroupStream& s) {
             EXPECT_EQ(s.emitterChanged, 1);
             EXPECT_EQ(s.emitter.position.x, 7.0f);
             EXPECT_EQ(s.emitter.velocity.x, 4.0f);
             EXPECT_EQ(s.emitter.minDistance, 2.0f);  // the distances change only together
             EXPECT_EQ(s.emitter.maxDistance, 40.0f);
         }},
        {"emitter velocity and distances", true,
         [&](SStrVoice& v, CMsndStrFile*) {
             requestEmitter(
                 v, moved,
                 STR_EMITTER_VELOCITY | STR_EMITTER_MIN_DISTANCE | STR_EMITTER_MAX_DISTANCE);
         },
         0,
         [&](const SStrGroupStream& s) {
             EXPECT_EQ(s.emitterChanged, 1);
             EXPECT_EQ(s.emitter.position.x, 1.0f);
             EXPECT_EQ(s.emitter.velocity.z, 12.0f);
             EXPECT_EQ(s.emitter.minDistance, 3.0f);
             EXPECT_EQ(s.emitter.maxDistance, 30.0f);
         }},
        {"emitter on a plain stream", false,
         [&](SStrVoice& v, CMsndStrFile*) { requestEmitter(v, moved, 0xF); }, 0,
         [&](const SStrGroupStream& s) {
             // The request is dropped rather than kept for later: the loop below expects the
             // voice's flags to be 0 in this case too.
             EXPECT_EQ(s.emitterChanged, 0);
             EXPECT_EQ(s.emitter.position.x, 1.0f);
         }},
        {"send level", false, [](SStrVoice& v, CMsndStrFile*) { requestSendLevel(v, 0.6f); },
         STR_CMD_SEND_LEVEL,
         [](const SStrGroupStream& s) { EXPECT_EQ(s.pending.sendLevel, 0.6f); }},
        {"high-pass only", false, [](SStrVoice& v, CMsndStrFile*) { requestHighPass(v, 900); },
         STR_CMD_FILTERS,
         [](const SStrGroupStream& s) {
             EXPECT_EQ(s.pending.filterMask, 0x2u);
             EXPECT_EQ(s.pending.filters[1].type, 2u);
             EXPECT_EQ(s.pending.filters[1].frequency, 900.0f);
             EXPECT_EQ(s.pending.filters[0].type, 9u);  // untouched
         }},
    };
    GroupRig rig(2);
    ASSERT_TRUE(rig.ok());
    // All cases share one rig, so each has to set up the command, emitter and mode of stream 1
    // afresh.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountedFile file;
        SStrGroupStream& stream = rig.stream(1);
        std::memset(&stream.pending, 0, sizeof(stream.pending));
        // A marker that no builder here produces: a play must overwrite it, a high-pass request
        // must leave it.
        stream.pending.filters[0].type = 9;
        stream.emitter = emitter;
        stream.emitterChanged = 0;
        stream.positional = c.positionalStream ? 1 : 0;

        SStrVoice voice = voiceAt(1);
        voice.state = STR_STATE_PLAYING;  // a stream that plays: nothing is cleared at once
        c.build(voice, &file);
        // Taken before the update: 1 for the plays, 0 for the rest. An equal count afterwards
        // means the update neither took a second use nor released the first.
        const long uses = file.uses();
        ASSERT_EQ(rig.group().update(&voice, false), MSND_OK);
        EXPECT_EQ(stream.pending.flags, c.flags);
        EXPECT_EQ(stream.pending.file, (c.flags & STR_CMD_PLAY) != 0 ? &file : nullptr);
        EXPECT_EQ(file.uses(), uses);  // the voice's use went to the command
        // The masks are reset along with the flags; otherwise a later request would send old
        // filter or emitter parts again.
        EXPECT_EQ(voice.request.flags, 0u);
        EXPECT_EQ(voice.request.file, nullptr);
        EXPECT_EQ(voice.request.play.options, 0u);
        EXPECT_EQ(voice.request.emitterMask, 0u);
        EXPECT_EQ(voice.request.filterMask, 0u);
        EXPECT_EQ(rig.stream(0).pending.flags, 0u);  // only the voice's own stream
        c.check(stream);
        // This command is never posted, so the test has to release its use before wiping the
        // pointer and before the file goes out of scope.
        if (stream.pending.file != nullptr) stream.pending.file->releaseUse();
        std::memset(&stream.pending, 0, sizeof(stream.pending));
    }
}

TEST(StrGroup, ASecondRequestWaitsForThePostUnlessForced) {
    GroupRig rig(2);
    ASSERT_TRUE(rig.ok());
    CMsndStrGroup& group = rig.group();
    SStrVoice voices[2] = {voiceAt(0), voiceAt(1)};
    // The update walks the voices through next, starting from the one it is given.
    voices[0].next = &voices[1];
    voices[0].state = voices[1].state = STR_STATE_PLAYING;

    requestVolume(voices[0], 0.5f, 0);
    ASSERT_EQ(group.update(voices, false), MSND_OK);
    requestPitch(voices[0], 0.5f, 0);
    requestSendLevel(voices[1], 0.5f);
    // 1 reports that some request is still waiting. The walk does not stop at the blocked voice,
    // so voice 1 is served in the same call.
    EXPECT_EQ(group.update(voices, false), 1);
    // The stream with an unposted command keeps the voice's request; the other stream takes its
    // own.
    EXPECT_EQ(voices[0].request.flags, STR_REQ_PITCH);
    EXPECT_EQ(rig.stream(0).pending.flags, STR_CMD_VOLUME);
    EXPECT_EQ(voices[1].request.flags, 0u);
    EXPECT_EQ(rig.stream(1).pending.flags, STR_CMD_SEND_LEVEL);
    // Nothing was posted in between, so repeating the update changes nothing and still answers 1.
    EXPECT_EQ(group.update(voices, false), 1);

    // The update pass posts; the request follows on the next.
    EXPECT_EQ(group.postAll(false), MSND_OK);
    EXPECT_EQ(rig.stream(0).pending.flags, 0u);
    EXPECT_EQ(rig.stream(1).pending.flags, 0u);
    EXPECT_EQ(group.update(voices, false), MSND_OK);
    EXPECT_EQ(rig.stream(0).pending.flags, STR_CMD_PITCH);

    // Forced, the pending command is posted first (waiting for the player to take it).
    requestVolume(voices[0], 0.25f, 0);
    // Stream 0 holds the pitch command here. It goes to the player first, which frees the pending
    // slot for the volume.
    EXPECT_EQ(group.update(voices, true), MSND_OK);
    EXPECT_EQ(rig.stream(0).pending.flags, STR_CMD_VOLUME);
    EXPECT_EQ(voices[0].request.flags, 0u);
    // The player may still hold the pitch command. A post that does not wait would then answer 1
    // and leave the volume pending, so the test lets the player take it first.
    EXPECT_TRUE(z64test::eventually([&] { return !rig.stream(0).player.commandPending(); }));
    EXPECT_EQ(group.postAll(false), MSND_OK);
    EXPECT_EQ(rig.stream(0).pending.flags, 0u);
}

TEST(StrGroup, AGroupFadeStartsAtTheNextUpdatePass) {
    GroupRig rig(2);
    ASSERT_TRUE(rig.ok());
    CMsndStrGroup& group = rig.group();
    // Moves the pass count off zero, so a start time that was never set cannot match by chance.
    rig.rig().render(3);
    // Null voices are allowed: the update then works on the group volume alone.
    ASSERT_EQ(group.update(nullptr, false), MSND_OK);

    ASSERT_EQ(group.setVolume(0.0f, 1000), MSND_OK);
    for (std::uint32_t i = 0; i < 2; ++i) {
        // The current value goes out at once, without fade.
        EXPECT_EQ(rig.stream(i).pending.flags, STR_CMD_OUTER_VOLUME);
        EXPECT_EQ(rig.stream(i).pending.outerVolume, 1.0f);
        EXPECT_EQ(rig.stream(i).pending.outerVolumeFade, 0u);
        // Emptied by hand instead of posted, so that whatever the next update writes can be seen.
        rig.stream(i).pending.flags = 0;
    }
    EXPECT_EQ(group.volume().waiting, 1);
    // 20 passes of 10 ms are 200 ms. A fade running since setVolume would already be down to 0.8.
    rig.rig().render(20);  // idle: the fade does not run
    const std::uint32_t start = rig.rig().core()->engineCallback().passCount() * 10;
    ASSERT_EQ(group.update(nullptr, false), MSND_OK);
    EXPECT_EQ(group.volume().waiting, 0);
    EXPECT_EQ(group.volume().start, start);
    EXPECT_EQ(group.volume().current, 1.0f);
    EXPECT_EQ(rig.stream(0).pending.flags, 0u);  // unchanged: nothing written

    // 25 passes are 250 of the 1000 ms, a quarter of the way from 1 to 0, which gives 0.75.
    rig.rig().render(25);
    ASSERT_EQ(group.update(nullptr, false), MSND_OK);
    EXPECT_FLOAT_EQ(group.volume().current, 0.75f);
    for (std::uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(rig.stream(i).pending.flags, STR_CMD_OUTER_VOLUME);
        EXPECT_FLOAT_EQ(rig.stream(i).pending.outerVolume, 0.75f);
    }
    // 1250 ms have now passed since the start, beyond the fade's length, so the value has to stop
    // at exactly 0 and not go below it.
    rig.rig().render(100);
    ASSERT_EQ(group.update(nullptr, false), MSND_OK);
    EXPECT_EQ(group.volume().current, 0.0f);
    EXPECT_FALSE(group.volume().fading());
    // The command with 0.75 was not posted. The group volume is written over it rather than
    // waiting, as a voice request would, so the newest value is the one that goes out.
    EXPECT_EQ(rig.stream(1).pending.outerVolume, 0.0f);
    EXPECT_EQ(group.postAll(false), MSND_OK);

    // Fade 0: the value at once.
    ASSERT_EQ(group.setVolume(0.5f, 0), MSND_OK);
    // Already in the command without an update in between, since there is no fade that would have
    // to wait for one.
    EXPECT_EQ(rig.stream(0).pending.outerVolume, 0.5f);
}

// The file is declared outside the inner scope because it has to outlive the group that releases
// it.
TEST(StrGroup, DestroyReleasesTheFilesOfUnpostedPlays) {
    CountedFile file;
    {
        GroupRig rig(2);
        ASSERT_TRUE(rig.ok());
        SStrVoice voice = voiceAt(1);
        requestPlay(voice, &file, 0, playParams(), 0.0f);
        ASSERT_EQ(rig.group().update(&voice, false), MSND_OK);
        // The voice has given its use to the pending command, so the one left belongs to the
        // group. A voice has no destructor that would release anything, which leaves that to the
        // group's destroy.
        EXPECT_EQ(file.uses(), 1);
    }
    EXPECT_EQ(file.uses(), 0);
}

}  // namespace msnd_str_group_test
