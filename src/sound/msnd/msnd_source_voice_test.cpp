// The source-voice wrappers on the manual audio stand-in: speaker layouts, sends, pans, filters
// and meters read back from the stand-in's voices, and a panned tone read from the capture.
#include "sound/msnd/msnd_source_voice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/win32/com.h"
#include "platform/xaudio2/builtin_effects.h"
#include "platform/xaudio2/xaudio2.h"
#include "sound/msnd/msnd_device_core.h"
#include "sound/msnd/msnd_filter.h"
#include "sound/msnd/msnd_se_source_voice.h"
#include "testing/audio_rig.h"

namespace msnd_source_voice_test {

using namespace msnd;
using xaudio2::hooks::voiceState;
using xaudio2::hooks::VoiceState;

constexpr float kHalf = 0.70710678f;  // equal power: cos and sin of pi/4
// This rounded value differs from kHalf by about 6.8e-6, which is more than the 1e-6 tolerance of
// expectMainMix. The two are therefore not interchangeable: speaker folds are expected at kFold,
// pans at kHalf.
constexpr float kFold = 0.7071f;
constexpr std::uint32_t kRows = 8;

// Flags 0, the default stereo device: only the stereo fold-down lies between voice and capture.
SDeviceCoreParams plainParams(std::uint8_t sendCount = 0) {
    SDeviceCoreParams params{};
    params.speakerChannels = 2;
    params.sendCount = sendCount;
    return params;
}

// The byte counts follow from 4-byte samples: 6 channels give a block of 24 bytes and 1,152,000
// bytes per second. cbSize stays 0, so no extension follows the structure.
xaudio2::WAVEFORMATEX floatFormat(std::uint16_t channels) {
    xaudio2::WAVEFORMATEX f{};
    f.wFormatTag = xaudio2::WAVE_FORMAT_IEEE_FLOAT;
    f.nChannels = channels;
    f.nSamplesPerSec = 48000;
    f.wBitsPerSample = 32;
    f.nBlockAlign = static_cast<std::uint16_t>(channels * 4);
    f.nAvgBytesPerSec = 48000u * f.nBlockAlign;
    return f;
}

// The 22 bytes in cbSize are what follows the plain format: 2 for the valid bits, 4 for the mask
// and 16 for the subformat. Callers pass a reference or pointer to the embedded Format; a copy of
// that member alone would lose the mask behind it.
xaudio2::WAVEFORMATEXTENSIBLE extensibleFormat(std::uint16_t channels, std::uint32_t mask) {
    xaudio2::WAVEFORMATEXTENSIBLE f{};
    f.Format = floatFormat(channels);
    f.Format.wFormatTag = xaudio2::WAVE_FORMAT_EXTENSIBLE;
    f.Format.cbSize = 22;
    f.Samples.wValidBitsPerSample = 32;
    f.dwChannelMask = mask;
    f.SubFormat = xaudio2::KSDATAFORMAT_SUBTYPE_IEEE_FLOAT;
    return f;
}

// COM on the test thread (the level meter comes through it) and a device core.
class SourceVoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // S_FALSE, returned when COM is already initialised on this thread, counts as success and
        // also needs its own CoUninitialize. The result is stored before the assertion because
        // gtest runs TearDown even after a fatal failure in SetUp.
        m_com = win32::SUCCEEDED(win32::CoInitializeEx(nullptr, win32::COINIT_MULTITHREADED));
        ASSERT_TRUE(m_com);
    }
    void TearDown() override {
        if (m_com) win32::CoUninitialize();
    }

private:
    bool m_com = false;
};

// A streaming wrapper with the common arguments.
win32::HRESULT createStream(CMsndSourceVoice& v, CMsndDeviceCore* core,
                            const xaudio2::WAVEFORMATEX& format, std::uint32_t mask = 0,
                            bool vorbis = false, std::uint32_t tracks = 1,
                            std::uint8_t selector = 0, std::uint32_t filters = 2,
                            std::uint32_t flags = 0, bool meter = false) {
    // The fixed arguments are base volume 1, a highest frequency ratio of 2 and no callback. A
    // ratio of 2 is one octave up, so a pitch test through this helper has no room above 1.0.
    return v.create(core, &format, mask, vorbis, tracks, 1.0f, filters, flags, 2.0f, nullptr,
                    selector, meter, 0);
}

// Rows (and gains) each source channel of one track is expected on.
using Column = std::vector<std::pair<std::uint32_t, float>>;

// Compares send 0 with a matrix built from the columns of one track, which repeat for the further
// tracks. With 12 channels and a six-column track, channel 7 takes column 1, so its gain is
// expected at index 1 * 12 + 7 = 19. The track must hold at least one column, because its size is
// a divisor. A fatal assertion here leaves this helper only, and the calling test goes on.
void expectMainMix(const VoiceState& state, std::uint32_t channels,
                   const std::vector<Column>& track, const char* label) {
    ASSERT_FALSE(state.sends.empty()) << label;
    const std::vector<float>& m = state.sends[0].matrix;
    ASSERT_EQ(m.size(), kRows * channels) << label;
    std::vector<float> want(kRows * channels, 0.0f);
    for (std::uint32_t c = 0; c < channels; ++c) {
        // Gains are assigned, not summed, so a column must name a row once. Cells that no column
        // names stay 0, which makes a stray gain on another row fail as well.
        for (const auto& [row, gain] : track[c % track.size()]) want[row * channels + c] = gain;
    }
    for (std::uint32_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(m[i], want[i], 1e-6f)
            << label << ": row " << i / channels << " channel " << i % channels;
    }
}

TEST_F(SourceVoiceTest, SpeakerLayoutsPlaceEveryChannel) {
    z64test::AudioRig rig(plainParams());
    ASSERT_EQ(rig.result(), MSND_OK);
    const Column FL{{0, 1.0f}}, FR{{1, 1.0f}}, FC{{2, 1.0f}}, LF{{3, 1.0f}}, SL{{4, 1.0f}},
        SR{{5, 1.0f}}, BL{{6, 1.0f}}, BR{{7, 1.0f}};
    // These speakers have no row of their own among the eight. A centre-back channel goes to both
    // back rows, and a left-of-centre channel to front left and front centre, at kFold on both.
    const Column BC{{6, kFold}, {7, kFold}}, FLC{{0, kFold}, {2, kFold}},
        FRC{{1, kFold}, {2, kFold}};
    struct Case {
        const char* label;
        std::uint16_t channels;
        std::uint32_t mask;
        bool vorbis;
        std::uint32_t tracks;
        std::vector<Column> track;
    };
    // With mask 0 the channel count picks the speakers, per track: 4 channels in one track use the
    // sides, while the same 4 in two tracks are two front pairs. For 8 channels the back pair
    // comes before the side pair, so channel 4 lands on row 6 and channel 6 on row 4. Mask 0x1C0
    // is 0x40, 0x80 and 0x100, three speakers that share rows. The vorbis 8 case passes mask 0x3
    // and still expects its full order, so the mask must not limit it.
    const Case cases[] = {
        {"6 channels, back pair moved to the sides", 6, 0x3F, false, 1, {FL, FR, FC, LF, SL, SR}},
        {"vorbis 3", 3, 0, true, 1, {FL, FC, FR}},
        {"vorbis 5", 5, 0, true, 1, {FL, FC, FR, SL, SR}},
        {"vorbis 6", 6, 0, true, 1, {FL, FC, FR, SL, SR, LF}},
        {"vorbis 7", 7, 0, true, 1, {FL, FC, FR, SL, SR, BC, LF}},
        {"vorbis 8", 8, 0x3, true, 1, {FL, FC, FR, SL, SR, BL, BR, LF}},
        {"2 tracks of 6", 12, 0, false, 2, {FL, FR, FC, LF, SL, SR}},
        {"3 tracks of 4", 12, 0, false, 3, {FL, FR, SL, SR}},
        {"2 tracks of 2", 4, 0, false, 2, {FL, FR}},
        {"mask 0 by count: 3", 3, 0, false, 1, {FL, FR, LF}},
        {"mask 0 by count: 4", 4, 0, false, 1, {FL, FR, SL, SR}},
        {"mask 0 by count: 8", 8, 0, false, 1, {FL, FR, FC, LF, BL, BR, SL, SR}},
        {"shared speakers", 3, 0x1C0, false, 1, {FLC, FRC, BC}},
        {"vorbis flag dropped for 2", 2, 0, true, 1, {FL, FR}},
        {"fewer speakers than channels", 3, 0x3, false, 1, {FL, FR, Column{}}},
    };
    // The wrapper is local to the loop body, so a case's voice is gone before the next one is made
    // and no layout carries over.
    for (const Case& c : cases) {
        CMsndSourceVoice v;
        ASSERT_EQ(createStream(v, rig.core(), floatFormat(c.channels), c.mask, c.vorbis, c.tracks),
                  win32::S_OK)
            << c.label;
        expectMainMix(voiceState(v.voice()), c.channels, c.track, c.label);
    }

    // A one-track source without a mask takes the extensible format's.
    const auto ext = extensibleFormat(3, 0x13);
    // The mask argument stays 0 here. Mask 0x13 is 0x1, 0x2 and 0x10, which puts the third channel
    // on back left; the layout by count would have put it on low frequency, so the result shows
    // which mask was used.
    CMsndSourceVoice v;
    ASSERT_EQ(createStream(v, rig.core(), ext.Format), win32::S_OK);
    EXPECT_EQ(v.channelMask(), 0x13u);
    expectMainMix(voiceState(v.voice()), 3, {FL, FR, BL}, "extensible mask");
}

TEST_F(SourceVoiceTest, RefusesDivisionsItCannotPlace) {
    z64test::AudioRig rig(plainParams());
    ASSERT_EQ(rig.result(), MSND_OK);
    const long before = xaudio2::hooks::liveVoices();
    const long effects = xaudio2::hooks::liveEffects();
    struct Case {
        std::uint16_t channels;
        std::uint32_t tracks;
        bool vorbis;
    };
    // Nine and twelve channels are too many for one track, and 12 does not divide by 5. Twelve
    // channels in 4 tracks divide evenly into 3 and are refused all the same. The last case is
    // accepted without the vorbis flag, so the flag alone makes the difference.
    const Case refused[] = {{9, 1, false},  {12, 1, false}, {12, 5, false},
                            {12, 4, false}, {6, 0, false},  {12, 2, true}};
    for (const Case& c : refused) {
        CMsndSourceVoice v;
        EXPECT_EQ(createStream(v, rig.core(), floatFormat(c.channels), 0, c.vorbis, c.tracks),
                  win32::E_FAIL)
            << c.channels << " channels in " << c.tracks << " tracks";
        EXPECT_EQ(v.voice(), nullptr);
    }
    CMsndSourceVoice v;
    const auto mono = floatFormat(1);
    EXPECT_EQ(createStream(v, nullptr, mono), win32::E_INVALIDARG);
    EXPECT_EQ(v.create(rig.core(), nullptr, 0, false, 1, 1.0f, 0, 0, 2.0f, nullptr, 0, false, 0),
              win32::E_INVALIDARG);
    EXPECT_EQ(createStream(v, rig.core(), mono, 0, false, 1, 0, 3), win32::E_INVALIDARG);
    // None of the nine refusals above may leave a voice behind. The count is compared with a
    // starting value because the rig's own graph has voices too.
    EXPECT_EQ(xaudio2::hooks::liveVoices(), before);

    // Creating again replaces the voice; a failed creation keeps nothing alive.
    ASSERT_EQ(createStream(v, rig.core(), floatFormat(2)), win32::S_OK);
    // The wrapper still holds the stereo voice at this point. One voice and two filter effects
    // above the starting counts show that the old voice and its effects went away with the
    // replacement.
    ASSERT_EQ(createStream(v, rig.core(), floatFormat(4)), win32::S_OK);
    EXPECT_EQ(xaudio2::hooks::liveVoices(), before + 1);
    EXPECT_EQ(xaudio2::hooks::liveEffects(), effects + 2);
    xaudio2::hooks::failCall(xaudio2::hooks::Call::CreateSourceVoice, win32::E_OUTOFMEMORY);
    // The old voice is destroyed before the new one is requested, so a failure leaves no voice at
    // all and the count drops to its starting value. A caller cannot fall back on the earlier
    // voice. The armed failure is used up here, since the same creation succeeds further down.
    EXPECT_EQ(createStream(v, rig.core(), floatFormat(2)), win32::E_OUTOFMEMORY);
    EXPECT_EQ(xaudio2::hooks::liveVoices(), before);
    EXPECT_EQ(xaudio2::hooks::liveEffects(), effects);
    EXPECT_EQ(v.filterIndex(0), -1);
    EXPECT_EQ(createStream(v, rig.core(), floatFormat(2)), win32::S_OK);
    EXPECT_EQ(xaudio2::hooks::liveEffects(), effects + 2);
}

TEST_F(SourceVoiceTest, EffectSendFoldsDownAndThirdSendSumsIt) {
    // A send submix brings the detector submix: category 2 has three sends.
    z64test::AudioRig rig(plainParams(1));
    ASSERT_EQ(rig.result(), MSND_OK);
    CMsndSourceVoice v;
    ASSERT_EQ(createStream(v, rig.core(), floatFormat(6), 0x3F, false, 1, 2), win32::S_OK);
    VoiceState s = voiceState(v.voice());
    ASSERT_EQ(s.sends.size(), 3u);
    for (float g : s.sends[1].matrix) EXPECT_EQ(g, 0.0f);  // send level 0 until set

    // Channels on front left, front right, centre, low frequency, side left, side right.
    const float left[6] = {1.0f, 0.0f, kFold, 0.0f, kFold, 0.0f};
    const float right[6] = {0.0f, 1.0f, kFold, 0.0f, 0.0f, kFold};
    // Each gain is 0.7071 times the sum of the left and right folds: the centre gives 0.7071 *
    // 1.4142 = 0.99998 and a side 0.7071 * 0.7071 = 0.49999.
    const float third[6] = {0.7071f, 0.7071f, 0.99998f, 0.0f, 0.49999f, 0.49999f};
    ASSERT_EQ(v.setSendLevel(0.5f), win32::S_OK);
    s = voiceState(v.voice());
    ASSERT_EQ(s.sends[1].matrix.size(), 12u);
    ASSERT_EQ(s.sends[2].matrix.size(), 6u);
    // The effect send has two rows of six, so its right row starts at index 6. Only this send is
    // scaled by the level 0.5; the third send is expected at full gain.
    for (std::uint32_t c = 0; c < 6; ++c) {
        EXPECT_NEAR(s.sends[1].matrix[c], 0.5f * left[c], 1e-6f) << c;
        EXPECT_NEAR(s.sends[1].matrix[6 + c], 0.5f * right[c], 1e-6f) << c;
        EXPECT_NEAR(s.sends[2].matrix[c], third[c], 1e-4f) << c;
    }

    // A user matrix swapping the front pair and sending the centre to the back pair moves the
    // fold-down with it.
    float user[64] = {};
    // Starts from the identity and clears diagonal cells 0, 9 and 18, the first three speakers
    // onto themselves. The index is output speaker * 8 + layout speaker, so 6 * 8 + 2 and 7 * 8 +
    // 2 take the centre to both back rows.
    for (std::uint32_t i = 0; i < kRows; ++i) user[i * kRows + i] = 1.0f;
    user[0] = user[9] = user[18] = 0.0f;
    user[0 * kRows + 1] = user[1 * kRows + 0] = 1.0f;
    user[6 * kRows + 2] = user[7 * kRows + 2] = 1.0f;
    ASSERT_EQ(v.setMatrix(user), win32::S_OK);
    s = voiceState(v.voice());
    expectMainMix(
        s, 6,
        {{{1, 1.0f}}, {{0, 1.0f}}, {{6, 1.0f}, {7, 1.0f}}, {{3, 1.0f}}, {{4, 1.0f}}, {{5, 1.0f}}},
        "user matrix");
    // The first channel now plays front right, so its gain moves from index 0 to index 6. The
    // centre keeps 0.5 * kFold on both sides, but now reaches it through the back rows instead of
    // the centre row.
    EXPECT_NEAR(s.sends[1].matrix[0], 0.0f, 1e-6f);
    EXPECT_NEAR(s.sends[1].matrix[6], 0.5f, 1e-6f);
    EXPECT_NEAR(s.sends[1].matrix[1], 0.5f, 1e-6f);
    EXPECT_NEAR(s.sends[1].matrix[2], 0.5f * kFold, 1e-6f);
    EXPECT_NEAR(s.sends[1].matrix[8], 0.5f * kFold, 1e-6f);

    // Two tracks repeat the gains per track; a mono source sends 1.0 to the third send.
    CMsndSourceVoice tracks;
    ASSERT_EQ(createStream(tracks, rig.core(), floatFormat(4), 0, false, 2, 2), win32::S_OK);
    ASSERT_EQ(tracks.setSendLevel(1.0f), win32::S_OK);
    s = voiceState(tracks.voice());
    // The left row comes first, then the right row, over four channels. Channels 2 and 3 repeat
    // the gains of 0 and 1, so both tracks fold as front pairs.
    EXPECT_EQ(s.sends[1].matrix, (std::vector<float>{1, 0, 1, 0, 0, 1, 0, 1}));
    CMsndSourceVoice mono;
    ASSERT_EQ(createStream(mono, rig.core(), floatFormat(1), 0, false, 1, 2), win32::S_OK);
    // No send level was set on this voice, so its effect send is still at 0. The third send must
    // carry the source regardless.
    EXPECT_EQ(voiceState(mono.voice()).sends[2].matrix, std::vector<float>{1.0f});
}

TEST_F(SourceVoiceTest, MonoStreamsRouteByMaskOrPan) {
    z64test::AudioRig rig(plainParams());
    ASSERT_EQ(rig.result(), MSND_OK);
    CMsndSourceVoice centre;
    // Mask 0x4 is the front centre bit, which makes this a fixed speaker on row 2 rather than a
    // panned source.
    ASSERT_EQ(createStream(centre, rig.core(), floatFormat(1), 0x4), win32::S_OK);
    expectMainMix(voiceState(centre.voice()), 1, {{{2, 1.0f}}}, "front centre");
    ASSERT_EQ(centre.setSendLevel(1.0f), win32::S_OK);
    EXPECT_EQ(voiceState(centre.voice()).sends[1].matrix, (std::vector<float>{kFold, kFold}));
    EXPECT_EQ(centre.setPan(-1.0f), win32::S_FALSE);  // a speaker mask does not pan
    EXPECT_EQ(centre.setPan3D(-1.0f, 0.0f, false), win32::S_FALSE);

    CMsndSourceVoice panned;
    ASSERT_EQ(createStream(panned, rig.core(), floatFormat(1)), win32::S_OK);
    expectMainMix(voiceState(panned.voice()), 1, {{{0, kHalf}, {1, kHalf}}}, "pan 0");
    ASSERT_EQ(panned.setSendLevel(1.0f), win32::S_OK);
    ASSERT_EQ(panned.setPan(-1.0f), win32::S_OK);
    VoiceState s = voiceState(panned.voice());
    expectMainMix(s, 1, {{{0, 1.0f}}}, "pan -1");
    // The pan alone has to refresh the effect send as well: the level was set while the source was
    // centred, and it is not set again after the move to the left.
    EXPECT_NEAR(s.sends[1].matrix[0], 1.0f, 1e-6f);
    EXPECT_NEAR(s.sends[1].matrix[1], 0.0f, 1e-6f);
    // With y at 1 the whole signal is behind the listener. A mono source uses the side rows 4 and
    // 5 for this, not the back rows 6 and 7.
    ASSERT_EQ(panned.setPan3D(0.0f, 1.0f, false), win32::S_OK);
    expectMainMix(voiceState(panned.voice()), 1, {{{4, kHalf}, {5, kHalf}}}, "pan 3D back");

    // Pans do not apply to several channels; nor does anything without a voice.
    CMsndSourceVoice stereo;
    // The wrapper has no voice yet, so this call and the next are refused for that reason. After
    // creation the pan is refused again, now because there are two channels.
    EXPECT_EQ(stereo.setPan(0.0f), win32::S_FALSE);
    EXPECT_EQ(stereo.setSendLevel(1.0f), win32::S_FALSE);
    ASSERT_EQ(createStream(stereo, rig.core(), floatFormat(2)), win32::S_OK);
    EXPECT_EQ(stereo.setPan(0.0f), win32::S_FALSE);
}

TEST_F(SourceVoiceTest, Pan3DWithAndWithoutCentreMode) {
    z64test::AudioRig rig(plainParams());
    ASSERT_EQ(rig.result(), MSND_OK);
    const auto mono = floatFormat(1);
    CMsndSeSourceVoice se;
    // The 0.25 is the low-frequency level. It is expected unchanged on row 3 for all the positions
    // below, as neither pan nor centre mode touches it.
    ASSERT_EQ(se.prepare(rig.core(), &mono, 0, 0.25f, 0, nullptr, 0, 2.0f, 0), win32::S_OK);
    struct Case {
        float x, y;
        bool centre;
        float rows[8];
    };
    // y = -1 is all front, y = 0 splits front and back at equal power.
    const Case cases[] = {
        {-1, -1, false, {1, 0, 0, 0.25f, 0, 0, 0, 0}},
        {0, -1, false, {kHalf, kHalf, 0, 0.25f, 0, 0, 0, 0}},
        {1, -1, false, {0, 1, 0, 0.25f, 0, 0, 0, 0}},
        {-1, -1, true, {1, 0, 0, 0.25f, 0, 0, 0, 0}},
        {0, -1, true, {0, 0, 1, 0.25f, 0, 0, 0, 0}},
        {1, -1, true, {0, 1, 0, 0.25f, 0, 0, 0, 0}},
        {-1, 0, true, {kHalf, 0, 0, 0.25f, kHalf, 0, 0, 0}},
        {0, 0, false, {0.5f, 0.5f, 0, 0.25f, 0.5f, 0.5f, 0, 0}},
        {1, 0, true, {0, kHalf, 0, 0.25f, 0, kHalf, 0, 0}},
    };
    // One voice goes through all the positions, so a pan has to rewrite the rows it no longer
    // uses. The case at x 0, y -1 in centre mode fills row 2, and the next case expects that row
    // at 0 again. At x 0, y 0 without centre mode, front and back split as well as left and right,
    // so four rows get kHalf * kHalf = 0.5.
    for (const Case& c : cases) {
        ASSERT_EQ(se.setPan3D(c.x, c.y, c.centre ? 1.0f : 0.0f), win32::S_OK);
        const VoiceState s = voiceState(se.voice());
        ASSERT_EQ(s.sends[0].matrix.size(), 8u);
        for (std::uint32_t r = 0; r < 8; ++r) {
            EXPECT_NEAR(s.sends[0].matrix[r], c.rows[r], 1e-6f)
                << "x " << c.x << " y " << c.y << " centre " << c.centre << " row " << r;
        }
    }

    // The streaming wrapper's centre mode, without a low-frequency level.
    CMsndSourceVoice v;
    ASSERT_EQ(createStream(v, rig.core(), mono), win32::S_OK);
    ASSERT_EQ(v.setPan3D(0.0f, -1.0f, true), win32::S_OK);
    expectMainMix(voiceState(v.voice()), 1, {{{2, 1.0f}}}, "stream centre");
}

TEST_F(SourceVoiceTest, SoundEffectFixedSpeakerRouting) {
    z64test::AudioRig rig(plainParams(1));
    ASSERT_EQ(rig.result(), MSND_OK);
    const auto mono = floatFormat(1);
    const long graphVoices = xaudio2::hooks::liveVoices();
    struct Case {
        std::uint32_t flag;
        std::uint32_t row;
        float left, right;
    };
    // The flags are speaker mask bits, but their order is not the row order: 0x10 and 0x20 map to
    // rows 6 and 7, and 0x200 and 0x400 to rows 4 and 5. The back pair stays on the back rows
    // here, unlike the six-channel streaming layout. Low frequency has no part in the effect send,
    // hence 0 on both sides.
    const Case cases[] = {{0x1, 0, 1, 0},   {0x2, 1, 0, 1},  {0x4, 2, kFold, kFold},
                          {0x8, 3, 0, 0},   {0x10, 6, 1, 0}, {0x20, 7, 0, 1},
                          {0x200, 4, 1, 0}, {0x400, 5, 0, 1}};
    CMsndSeSourceVoice se;
    for (const Case& c : cases) {
        ASSERT_EQ(se.prepare(rig.core(), &mono, c.flag, 0.3f, 2, nullptr, 0, 4.0f, 0), win32::S_OK);
        VoiceState s = voiceState(se.voice());
        ASSERT_EQ(s.sends.size(), 3u);
        std::vector<float> rows(8, 0.0f);
        // The low-frequency speaker plays at the level given to prepare; the other speakers play
        // at full gain.
        rows[c.row] = c.flag == 0x8 ? 0.3f : 1.0f;
        EXPECT_EQ(s.sends[0].matrix, rows) << c.flag;
        EXPECT_EQ(s.sends[1].matrix, (std::vector<float>{0, 0})) << c.flag;  // send level 0
        EXPECT_EQ(s.sends[2].matrix, std::vector<float>{1.0f}) << c.flag;
        // A fixed speaker refuses a pan, but the send level must still work afterwards and fold
        // that same speaker into left and right.
        EXPECT_EQ(se.setPan(0.5f), win32::S_FALSE) << c.flag;
        ASSERT_EQ(se.setSendLevel(0.5f), win32::S_OK);
        s = voiceState(se.voice());
        EXPECT_EQ(s.sends[1].matrix, (std::vector<float>{0.5f * c.left, 0.5f * c.right})) << c.flag;
    }
    EXPECT_EQ(xaudio2::hooks::liveVoices(), graphVoices + 1);  // each prepare replaced the last

    // Flag 0 pans at the centre; a flag outside the table leaves the platform's default.
    ASSERT_EQ(se.prepare(rig.core(), &mono, 0, 0.0f, 0, nullptr, 0, 4.0f, 0), win32::S_OK);
    expectMainMix(voiceState(se.voice()), 1, {{{0, kHalf}, {1, kHalf}}}, "flag 0");
    // 0x3 joins two bits that are valid one at a time. The preparation still succeeds, and no
    // matrix is sent for it.
    ASSERT_EQ(se.prepare(rig.core(), &mono, 0x3, 0.0f, 0, nullptr, 0, 4.0f, 0), win32::S_OK);
    expectMainMix(voiceState(se.voice()), 1, {{{0, 1.0f}, {1, 1.0f}}}, "flag 0x3");

    // The routing waits for the caller's operation set.
    const std::uint32_t set = rig.core()->newOperationSet();
    // A set other than 0 makes the output matrix wait for CommitChanges with the same number. The
    // voice itself exists at once, with the default gains, so a caller that starts it before the
    // commit would hear the wrong routing.
    ASSERT_EQ(se.prepare(rig.core(), &mono, 0x2, 0.0f, 0, nullptr, 0, 4.0f, set), win32::S_OK);
    expectMainMix(voiceState(se.voice()), 1, {{{0, 1.0f}, {1, 1.0f}}}, "before the commit");
    ASSERT_EQ(rig.engine()->CommitChanges(set), win32::S_OK);
    expectMainMix(voiceState(se.voice()), 1, {{{1, 1.0f}}}, "after the commit");

    // Mono only; the speaker flag of create comes from an extensible format.
    const auto stereo = floatFormat(2);
    EXPECT_EQ(se.prepare(rig.core(), &stereo, 0, 0.0f, 0, nullptr, 0, 4.0f, 0), win32::E_FAIL);
    // The wrapper held a working voice until this failed preparation, so a failure also costs the
    // earlier voice.
    EXPECT_EQ(se.voice(), nullptr);
    EXPECT_EQ(se.prepare(nullptr, &mono, 0, 0.0f, 0, nullptr, 0, 4.0f, 0), win32::E_INVALIDARG);
    const auto ext = extensibleFormat(1, 0x400);
    xaudio2::XAUDIO2_SEND_DESCRIPTOR sends[3] = {};
    const std::uint32_t n = rig.core()->getOutputRouting(sends, 0);
    // The list points into the local sends array and does not copy it, so the array must stay in
    // place through the create call below.
    const xaudio2::XAUDIO2_VOICE_SENDS list{n, sends};
    ASSERT_EQ(se.create(rig.core(), &ext.Format, 0, 0.5f, nullptr, &list), win32::S_OK);
    EXPECT_EQ(se.speakerFlag(), 0x400u);
    EXPECT_FLOAT_EQ(se.pitchBase(), -1.0f);
}

TEST_F(SourceVoiceTest, SetMatrixInPlaceSendsNothing) {
    z64test::AudioRig rig(plainParams());
    ASSERT_EQ(rig.result(), MSND_OK);
    CMsndSourceVoice v;
    ASSERT_EQ(createStream(v, rig.core(), floatFormat(6), 0x3F), win32::S_OK);
    const std::vector<float> before = voiceState(v.voice()).sends[0].matrix;

    float identity[64] = {};
    for (std::uint32_t i = 0; i < kRows; ++i) identity[i * kRows + i] = 1.0f;
    // An armed failure shows whether anything reaches the platform.
    xaudio2::hooks::failCall(xaudio2::hooks::Call::SetOutputMatrix, win32::E_FAIL);
    // The identity is what the wrapper holds after create, and null stands for the same matrix.
    // Both calls must see that nothing changes; if either reached the platform, it would use up
    // the armed failure and return E_FAIL.
    EXPECT_EQ(v.setMatrix(identity), win32::S_FALSE);
    EXPECT_EQ(v.setMatrix(nullptr), win32::S_FALSE);
    float muted[64] = {};
    EXPECT_EQ(v.setMatrix(muted), win32::E_FAIL);  // the armed failure is still there
    EXPECT_EQ(voiceState(v.voice()).sends[0].matrix, before);
    // Had the wrapper stored the matrix in the failed call, this one would compare equal and
    // return S_FALSE, leaving the voice audible. The new matrix may be kept only once the main mix
    // has taken it.
    ASSERT_EQ(v.setMatrix(muted), win32::S_OK);  // the refused matrix was not kept
    const std::vector<float> silent = voiceState(v.voice()).sends[0].matrix;
    for (float g : silent) EXPECT_EQ(g, 0.0f);
    ASSERT_EQ(v.setMatrix(nullptr), win32::S_OK);
    EXPECT_EQ(voiceState(v.voice()).sends[0].matrix, before);
}

TEST_F(SourceVoiceTest, UseFilterFlagNeverReachesThePlatform) {
    z64test::AudioRig rig(plainParams());
    ASSERT_EQ(rig.result(), MSND_OK);
    struct Case {
        std::uint32_t filters;
        std::uint32_t flags;
        std::size_t effects;
        std::uint32_t platformFlags;
    };
    // The flag asks for a filter effect when the caller requested none, so 0 filters become 1. It
    // adds nothing to a request for 2, and the other bit, 0x2, must pass through unchanged.
    const Case cases[] = {{0, XAUDIO2_VOICE_USEFILTER, 1, 0},
                          {2, XAUDIO2_VOICE_USEFILTER | 0x2, 2, 0x2},
                          {1, 0, 1, 0},
                          {0, 0x2, 0, 0x2}};
    for (const Case& c : cases) {
        CMsndSourceVoice v;
        ASSERT_EQ(createStream(v, rig.core(), floatFormat(2), 0, false, 1, 0, c.filters, c.flags),
                  win32::S_OK);
        xaudio2::XAUDIO2_VOICE_DETAILS details{};
        v.voice()->GetVoiceDetails(&details);
        EXPECT_EQ(details.CreationFlags, c.platformFlags) << c.filters << " " << c.flags;
        const VoiceState s = voiceState(v.voice());
        ASSERT_EQ(s.effects.size(), c.effects);
        for (const auto& e : s.effects) EXPECT_TRUE(e.enabled);
    }
    const auto mono = floatFormat(1);
    CMsndSeSourceVoice se;
    ASSERT_EQ(se.prepare(rig.core(), &mono, 0, 0.0f, 0, nullptr, XAUDIO2_VOICE_USEFILTER, 4.0f, 0),
              win32::S_OK);
    xaudio2::XAUDIO2_VOICE_DETAILS details{};
    se.voice()->GetVoiceDetails(&details);
    EXPECT_EQ(details.CreationFlags, 0u);
    // A sound effect has its one filter with or without the flag, so here the flag is only
    // stripped.
    EXPECT_EQ(voiceState(se.voice()).effects.size(), 1u);
}

// Reads back the last parameter block sent to one effect of the chain. gtest's fatal assertions
// cannot be used in a function that returns a value, so a missing block is recorded as a failure
// and a zeroed block is returned.
SBiquadParams lastBlock(xaudio2::IXAudio2Voice* voice, std::uint32_t effect) {
    const VoiceState s = voiceState(voice);
    SBiquadParams block{};
    if (effect < s.effects.size() && s.effects[effect].lastParameters.size() == sizeof(block))
        std::memcpy(&block, s.effects[effect].lastParameters.data(), sizeof(block));
    else
        ADD_FAILURE() << "no parameters on effect " << effect;
    return block;
}

// Compares bytes, not values, so 0.0 and -0.0 count as different. A rounding difference in the
// last bit fails too.
bool sameBlock(const SBiquadParams& a, const SBiquadParams& b) {
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

TEST_F(SourceVoiceTest, FiltersTakeTheirBlocks) {
    z64test::AudioRig rig(plainParams());
    ASSERT_EQ(rig.result(), MSND_OK);
    const auto mono = floatFormat(1);
    CMsndSeSourceVoice se;
    ASSERT_EQ(se.prepare(rig.core(), &mono, 0, 0.0f, 0, nullptr, 0, 4.0f, 0), win32::S_OK);
    // The neutral block. A new voice must already hold it, and setting the low pass to 0 must
    // bring it back, so 0 means off rather than a cutoff at 0 Hz.
    const SBiquadParams pass{0, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    EXPECT_TRUE(sameBlock(lastBlock(se.voice(), 0), pass));

    SBiquadParams lowPass{};
    // The cutoff is given as a fraction of the sample rate, here 1000 / 48000. Because the blocks
    // are compared bytewise, setLowPass has to arrive at exactly the same coefficients.
    ASSERT_TRUE(designLowPass(lowPass, 1000.0f / 48000.0f, 0.7071f));
    ASSERT_EQ(se.setLowPass(1000.0f), win32::S_OK);
    EXPECT_TRUE(sameBlock(lastBlock(se.voice(), 0), lowPass));
    EXPECT_EQ(se.setLowPass(30000.0f), win32::S_FALSE);  // above half the rate: refused
    EXPECT_TRUE(sameBlock(lastBlock(se.voice(), 0), lowPass));
    ASSERT_EQ(se.setLowPass(0.0f), win32::S_OK);
    EXPECT_TRUE(sameBlock(lastBlock(se.voice(), 0), pass));

    // Two filters after the meter: filter 1 is the chain's third effect.
    CMsndSourceVoice v;
    // The meter takes position 0, which moves the two filters to positions 1 and 2. Filter numbers
    // and chain positions differ by one here, and filterIndex translates between them.
    ASSERT_EQ(createStream(v, rig.core(), floatFormat(2), 0, false, 1, 0, 2, 0, true), win32::S_OK);
    EXPECT_EQ(v.meterIndex(), 0);
    ASSERT_EQ(v.filterIndex(1), 2);
    ASSERT_EQ(v.setFilterParams(1, lowPass), win32::S_OK);
    EXPECT_TRUE(sameBlock(lastBlock(v.voice(), 2), lowPass));
    EXPECT_EQ(v.setFilterParams(2, lowPass), win32::S_FALSE);
    // Without the meter class the voice is made without a meter.
    win32::com_hooks::failCreateInstance(xaudio2::CLSID_AudioVolumeMeter, win32::E_FAIL);
    // A failed meter is not an error for the voice. The filters move down to the front of the
    // chain, so a position learnt from a voice with a meter must not be reused for this one.
    CMsndSourceVoice noMeter;
    ASSERT_EQ(createStream(noMeter, rig.core(), floatFormat(2), 0, false, 1, 0, 2, 0, true),
              win32::S_OK);
    EXPECT_EQ(noMeter.meterIndex(), -1);
    EXPECT_EQ(noMeter.filterIndex(0), 0);
    EXPECT_EQ(voiceState(noMeter.voice()).effects.size(), 2u);
    CMsndSourceVoice one;
    ASSERT_EQ(createStream(one, rig.core(), floatFormat(2), 0, false, 1, 0, 1), win32::S_OK);
    // Filter 1 is within the limit of two but was not created on this voice, so it is refused like
    // a number that is out of range.
    EXPECT_EQ(one.setFilterParams(1, lowPass), win32::S_FALSE);
}

// A buffer of interleaved float frames, looping, started at once.
void play(xaudio2::IXAudio2SourceVoice* voice, const std::vector<float>& frames) {
    xaudio2::XAUDIO2_BUFFER buffer{};
    buffer.AudioBytes = static_cast<std::uint32_t>(frames.size() * sizeof(float));
    buffer.pAudioData = reinterpret_cast<const std::uint8_t*>(frames.data());
    buffer.LoopCount = xaudio2::XAUDIO2_LOOP_INFINITE;
    ASSERT_EQ(voice->SubmitSourceBuffer(&buffer), win32::S_OK);
    ASSERT_EQ(voice->Start(), win32::S_OK);
}

TEST_F(SourceVoiceTest, LevelIsThePeaksLength) {
    z64test::AudioRig rig(plainParams());
    ASSERT_EQ(rig.result(), MSND_OK);
    CMsndSourceVoice v;
    // Starting from -1 shows that getLevel writes 0 even when it returns S_FALSE.
    float level = -1.0f;
    EXPECT_EQ(v.getLevel(&level), win32::S_FALSE);
    EXPECT_EQ(level, 0.0f);
    ASSERT_EQ(createStream(v, rig.core(), floatFormat(2), 0, false, 1, 0, 2, 0, true), win32::S_OK);
    std::vector<float> frames;
    // The left peak is 0.3, from a negative sample, and the right one 0.4, so the level is the
    // root of 0.09 + 0.16, which is 0.5. Both peaks fall within the first 480 frames, the one
    // block that is rendered.
    for (int i = 0; i < 480; ++i) {
        frames.push_back(i == 7 ? -0.3f : 0.1f);
        frames.push_back(i == 100 ? 0.4f : -0.2f);
    }
    play(v.voice(), frames);
    ASSERT_EQ(rig.render(1), 1);
    ASSERT_EQ(v.getLevel(&level), win32::S_OK);
    EXPECT_NEAR(level, 0.5f, 1e-6f);

    CMsndSourceVoice plain;
    ASSERT_EQ(createStream(plain, rig.core(), floatFormat(2)), win32::S_OK);
    level = -1.0f;
    EXPECT_EQ(plain.getLevel(&level), win32::S_FALSE);
    EXPECT_EQ(level, 0.0f);
}

TEST_F(SourceVoiceTest, TrackVolumesAndPitch) {
    z64test::AudioRig rig(plainParams());
    ASSERT_EQ(rig.result(), MSND_OK);
    CMsndSourceVoice v;
    ASSERT_EQ(createStream(v, rig.core(), floatFormat(12), 0, false, 3), win32::S_OK);
    ASSERT_EQ(v.setTrackVolume(1, 0.5f), win32::S_OK);
    ASSERT_EQ(v.setTrackVolume(2, 0.25f), win32::S_OK);
    EXPECT_EQ(v.setTrackVolume(3, 0.0f), win32::S_FALSE);
    // Track 1 covers channels 4 to 7 and track 2 channels 8 to 11. The refused call for track 3
    // must leave these volumes as they are.
    EXPECT_EQ(voiceState(v.voice()).channelVolumes,
              (std::vector<float>{1, 1, 1, 1, 0.5f, 0.5f, 0.5f, 0.5f, 0.25f, 0.25f, 0.25f, 0.25f}));
    // Pitch counts in octaves, so 1.0 doubles the frequency ratio. That is exactly the highest
    // ratio createStream allows.
    ASSERT_EQ(v.setPitch(1.0f), win32::S_OK);
    EXPECT_FLOAT_EQ(voiceState(v.voice()).frequencyRatio, 2.0f);
    EXPECT_FLOAT_EQ(v.pitch(), 1.0f);

    CMsndSourceVoice single;
    ASSERT_EQ(createStream(single, rig.core(), floatFormat(3)), win32::S_OK);
    ASSERT_EQ(single.setTrackVolume(0, 0.75f), win32::S_OK);
    EXPECT_EQ(voiceState(single.voice()).channelVolumes, (std::vector<float>{0.75f, 0.75f, 0.75f}));
}

TEST_F(SourceVoiceTest, PannedToneReachesTheCaptureAtEqualPower) {
    z64test::AudioRig rig(plainParams());
    ASSERT_EQ(rig.result(), MSND_OK);
    // At 48 samples per period, 480 samples hold ten whole periods, so the loop has no jump at its
    // seam and frame f can be compared with sample f % 480.
    std::vector<float> tone(480);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] =
            0.5f * static_cast<float>(std::sin(6.283185307179586 * static_cast<double>(i) / 48.0));
    const auto mono = floatFormat(1);
    const float pans[] = {-1.0f, 0.0f, 1.0f};
    for (float x : pans) {
        CMsndSeSourceVoice se;
        ASSERT_EQ(se.prepare(rig.core(), &mono, 0, 0.0f, 0, nullptr, 0, 4.0f, 0), win32::S_OK);
        ASSERT_EQ(se.setPan(x), win32::S_OK);
        play(se.voice(), tone);
        // Dropping what was captured earlier makes the first captured frame line up with the first
        // sample of the tone. Two blocks of 480 stereo frames then give 1920 values.
        rig.clearCapture();
        ASSERT_EQ(rig.render(2), 2);
        const std::vector<float> out = rig.capture();
        ASSERT_EQ(out.size(), 2u * 960u);
        // The pan range from -1 to 1 maps to an angle from 0 to pi/2: x -1 gives 1 and 0, x 0
        // gives 0.7071 on both sides, and x 1 gives 0 and 1. The squares add up to 1 throughout.
        const float left = std::cos((x + 1.0f) * 0.785398163f);
        const float right = std::sin((x + 1.0f) * 0.785398163f);
        for (std::size_t f = 0; f < 960; ++f) {
            const float s = tone[f % 480];
            ASSERT_NEAR(out[2 * f], left * s, 1e-5f) << "x " << x << " frame " << f;
            ASSERT_NEAR(out[2 * f + 1], right * s, 1e-5f) << "x " << x << " frame " << f;
        }
    }
}

TEST_F(SourceVoiceTest, NothingOutlivesDestroy) {
    const long voicesBefore = xaudio2::hooks::liveVoices();
    const long effectsBefore = xaudio2::hooks::liveEffects();
    {
        z64test::AudioRig rig(plainParams());
        ASSERT_EQ(rig.result(), MSND_OK);
        const long graph = xaudio2::hooks::liveVoices();
        const long graphEffects = xaudio2::hooks::liveEffects();
        const auto mono = floatFormat(1);
        // Both wrappers are declared after the rig, so they are destroyed before it and their
        // voices are gone before the engine is.
        CMsndSourceVoice v;
        CMsndSeSourceVoice se;
        // Repeating the cycle on the same two wrappers shows that they can be used again after
        // destroy, and that no voice or effect is left over to add up.
        for (int round = 0; round < 3; ++round) {
            ASSERT_EQ(createStream(v, rig.core(), floatFormat(2), 0, false, 1, 0, 2, 0, true),
                      win32::S_OK);
            ASSERT_EQ(se.prepare(rig.core(), &mono, 0, 0.0f, 0, nullptr, 0, 4.0f, 0), win32::S_OK);
            EXPECT_EQ(xaudio2::hooks::liveVoices(), graph + 2);
            EXPECT_EQ(xaudio2::hooks::liveEffects(), graphEffects + 4);  // meter and 3 filters
            v.destroy();
            se.destroy();
            EXPECT_EQ(xaudio2::hooks::liveVoices(), graph);
            EXPECT_EQ(xaudio2::hooks::liveEffects(), graphEffects);
            EXPECT_EQ(v.setVolume(0.5f), win32::S_FALSE);
            EXPECT_EQ(se.setLowPass(0.0f), win32::S_FALSE);
        }
        // The wrappers' destructors destroy what they still hold.
        ASSERT_EQ(createStream(v, rig.core(), floatFormat(2)), win32::S_OK);
    }
    // Read after the inner block has closed, so the counts also cover the voice left in the
    // wrapper and the rig's own graph.
    EXPECT_EQ(xaudio2::hooks::liveVoices(), voicesBefore);
    EXPECT_EQ(xaudio2::hooks::liveEffects(), effectsBefore);
}

}  // namespace msnd_source_voice_test
