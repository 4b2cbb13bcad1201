// Tests of a source voice's data path: formats to float, buffer regions and loops, events,
// resampling, start/stop and flush, MS ADPCM and xWMA, and refused input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/xaudio2/decode.h"
#include "platform/xaudio2/source_queue.h"
#include "platform/xaudio2/xaudio2_test_support.h"

namespace xaudio2 {
namespace x2_source_test {

// Drives a SourceQueue directly, with no audio device: a test describes a format, submits byte
// buffers, starts the queue and pulls frames, then compares samples, events and voice state with
// values worked out by hand. The order of calls matters, because submit is refused before a
// successful init and a queue that has not been started renders silence. Position, pending events
// and the sample count live in the queue between pulls, so many tests split one rendering over
// several pulls to look at the state in between. Expected samples are compared exactly, which
// works because the chosen inputs, scales and half steps have exact float values. The ADPCM tests
// also call the block decoder on its own before sending the same kind of bytes through a queue.
constexpr std::uint32_t kPass = 480;

using xaudio2_test::waveFormat;

// Builds a well-formed extensible header that a test can then spoil in one field. The channel mask
// knows mono and stereo; any count other than 1 gets the stereo mask, so a caller wanting more
// channels has to set the mask itself.
WAVEFORMATEXTENSIBLE extensibleFormat(const GUID& subFormat, std::uint16_t channels,
                                      std::uint16_t bits) {
    WAVEFORMATEXTENSIBLE f{};
    f.Format = waveFormat(WAVE_FORMAT_EXTENSIBLE, channels, 48000, bits);
    // The extension after WAVEFORMATEX takes 22 bytes: 2 for the samples union, 4 for the channel
    // mask and 16 for the sub-format GUID.
    f.Format.cbSize = 22;
    f.Samples.wValidBitsPerSample = bits;
    f.dwChannelMask =
        channels == 1 ? SPEAKER_FRONT_CENTER : SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;
    f.SubFormat = subFormat;
    return f;
}

// Builds an MS ADPCM header with the seven standard coefficient pairs. Block size and frames per
// block are taken as given and not checked against each other, so that the refusal tests can pass
// pairs that do not fit.
ADPCMWAVEFORMAT adpcmFormat(std::uint16_t channels, std::uint16_t blockAlign,
                            std::uint16_t samplesPerBlock, std::uint32_t rate = 48000) {
    ADPCMWAVEFORMAT f{};
    f.wfx.wFormatTag = WAVE_FORMAT_ADPCM;
    f.wfx.nChannels = channels;
    f.wfx.nSamplesPerSec = rate;
    f.wfx.nBlockAlign = blockAlign;
    f.wfx.wBitsPerSample = 4;
    // The extra part is 32 bytes: two 16-bit counts and seven coefficient pairs of 4 bytes, 2 + 2
    // + 7 * 4.
    f.wfx.cbSize = 32;
    f.wSamplesPerBlock = samplesPerBlock;
    f.wNumCoef = 7;
    for (int i = 0; i < 7; ++i) f.aCoef[i] = kAdpcmStandardCoefficients[i];
    return f;
}

// Writes the low byte first, as PCM wave data needs. Negative values come out in two's complement:
// -7 is 0xFFF9 and gives F9 FF. Values outside 16 bits would lose their upper bits without notice.
std::vector<std::uint8_t> pcm16(const std::vector<int>& samples) {
    std::vector<std::uint8_t> bytes;
    for (int s : samples) {
        bytes.push_back(static_cast<std::uint8_t>(s & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
    }
    return bytes;
}

// Describes the whole vector as one buffer. The zeroed region fields mean play from frame 0 to the
// end with no loop. The result holds a pointer into the vector, so the vector must outlive its use
// and must not be resized meanwhile; a temporary passed here would leave the pointer dangling.
XAUDIO2_BUFFER bufferOver(const std::vector<std::uint8_t>& bytes, void* context,
                          std::uint32_t flags = 0) {
    XAUDIO2_BUFFER b{};
    b.Flags = flags;
    b.AudioBytes = static_cast<std::uint32_t>(bytes.size());
    b.pAudioData = bytes.data();
    b.pContext = context;
    return b;
}

// Renders n frames and hands back the output and the events.
struct Pulled {
    std::vector<float> samples;
    std::vector<SourceEvent> events;
};
Pulled pullFrames(SourceQueue& q, std::uint32_t frames) {
    Pulled p;
    // The fill value lies outside the range of the expected samples, so a frame that pull leaves
    // unwritten fails a comparison instead of passing for silence.
    p.samples.assign(static_cast<std::size_t>(frames) * q.channels(), -99.0f);
    SourceEventList events;
    q.pull(p.samples.data(), frames, events);
    p.events.assign(events.begin(), events.end());
    return p;
}

// Takes a snapshot; it does not follow later pulls, so tests call it again after each step they
// check.
XAUDIO2_VOICE_STATE stateOf(const SourceQueue& q) {
    XAUDIO2_VOICE_STATE s{};
    q.getState(&s);
    return s;
}

// Compares kind and context in order, so the same events in a different sequence count as
// different. Contexts are compared as pointers, which is why the tests use addresses of distinct
// locals.
bool sameEvents(const std::vector<SourceEvent>& got, const std::vector<SourceEvent>& want) {
    if (got.size() != want.size()) return false;
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i].kind != want[i].kind || got[i].context != want[i].context) return false;
    }
    return true;
}

// A mono 16-bit 48 kHz voice, started.
struct MonoVoice {
    // The member is public because tests call the queue directly, including for stop, flush and
    // ratio changes.
    SourceQueue q;
    explicit MonoVoice(std::uint32_t rate = 48000, float maxRatio = 2.0f) {
        const WAVEFORMATEX f = waveFormat(WAVE_FORMAT_PCM, 1, rate, 16);
        // A constructor cannot use the ASSERT macros, since they return from the function. A
        // failed init is therefore recorded and the test goes on with an unusable queue.
        EXPECT_EQ(q.init(&f, maxRatio), win32::S_OK);
        q.start();
    }
};

// --- formats ---------------------------------------------------------------------------

TEST(XAudio2SourceFormats, EveryWidthConvertsAsWorkedOut) {
    // Copies the bit pattern of the float, so the queue must give back the identical value.
    const auto f32 = [](float v) {
        std::uint8_t b[4];
        std::memcpy(b, &v, 4);
        return std::vector<std::uint8_t>(b, b + 4);
    };
    struct Case {
        const char* name;
        std::uint16_t bits;
        bool isFloat;
        bool extensible;
        std::vector<std::uint8_t> bytes;
        std::vector<float> want;
    };
    // Signed widths divide by half their range, so the lowest code is exactly -1 and the highest
    // falls one step short of 1. Unsigned 8-bit is centred on 0x80: 0x40 gives (64 - 128) / 128 =
    // -0.5. The 24-bit bytes 00 00 C0 are 0xC00000, or -4194304, and divided by 8388608 give -0.5;
    // this also checks sign extension from three bytes.
    std::vector<Case> cases = {
        {"u8", 8, false, false, {0x00, 0x80, 0xFF, 0x40}, {-1.0f, 0.0f, 127.0f / 128, -0.5f}},
        {"s16",
         16,
         false,
         false,
         {0x00, 0x80, 0xFF, 0x7F, 0x00, 0x40, 0xFF, 0xFF},
         {-1.0f, 32767.0f / 32768, 0.5f, -1.0f / 32768}},
        {"s24",
         24,
         false,
         false,
         {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0xFF},
         {-1.0f, 8388607.0f / 8388608, 1.0f / 8388608, -1.0f / 8388608}},
        {"s32",
         32,
         false,
         false,
         {0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0xFF,
          0xFF},
         {-1.0f, 0.5f, 1.0f / 32768, static_cast<float>(-1.0 / 2147483648.0)}},
        {"s24 extensible", 24, false, true, {0x00, 0x00, 0xC0}, {-0.5f}},
        {"s16 extensible", 16, false, true, {0x00, 0x20}, {0.25f}},
    };
    // The value -3.5 shows that float input is passed on without being clamped to -1..1.
    Case fl{"float", 32, true, false, {}, {0.25f, -3.5f, 1e-7f}};
    for (float v : fl.want) {
        const auto b = f32(v);
        fl.bytes.insert(fl.bytes.end(), b.begin(), b.end());
    }
    cases.push_back(fl);
    Case fle = fl;
    fle.name = "float extensible";
    fle.extensible = true;
    cases.push_back(fle);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SourceQueue q;
        if (c.extensible) {
            const WAVEFORMATEXTENSIBLE f = extensibleFormat(
                c.isFloat ? KSDATAFORMAT_SUBTYPE_IEEE_FLOAT : KSDATAFORMAT_SUBTYPE_PCM, 1, c.bits);
            ASSERT_EQ(q.init(&f.Format, 2.0f), win32::S_OK);
        } else {
            const WAVEFORMATEX f =
                waveFormat(c.isFloat ? WAVE_FORMAT_IEEE_FLOAT : WAVE_FORMAT_PCM, 1, 48000, c.bits);
            ASSERT_EQ(q.init(&f, 2.0f), win32::S_OK);
        }
        ASSERT_EQ(q.submit(bufferOver(c.bytes, nullptr), nullptr), win32::S_OK);
        q.start();
        const Pulled p = pullFrames(q, kPass);
        for (std::size_t i = 0; i < c.want.size(); ++i) EXPECT_EQ(p.samples[i], c.want[i]) << i;
        // The buffer has run out without an end-of-stream flag, and the rest of the pass must
        // still be written as zeros.
        for (std::size_t i = c.want.size(); i < kPass; ++i) ASSERT_EQ(p.samples[i], 0.0f) << i;
    }
}

// Starts from well-formed records and spoils one property per case, so a refusal can be put down
// to that property. Limits are probed just beyond the edge where there is one, such as a rate of
// 999 or an extension of 21 bytes.
TEST(XAudio2SourceFormats, InconsistentFormatsAreRefused) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> record;
    };
    // Copies a record of any header type into a heap vector of exactly its size, which lets
    // differently sized headers share one table. Reading an extension that a plain WAVEFORMATEX
    // does not have would leave the allocation.
    const auto bytesOf = [](const auto& record) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&record);
        return std::vector<std::uint8_t>(p, p + sizeof(record));
    };
    WAVEFORMATEX zeroAlign = waveFormat(WAVE_FORMAT_PCM, 2, 48000, 16);
    zeroAlign.nBlockAlign = 0;
    WAVEFORMATEX oddBits = waveFormat(WAVE_FORMAT_PCM, 1, 48000, 12);
    WAVEFORMATEX float16 = waveFormat(WAVE_FORMAT_IEEE_FLOAT, 1, 48000, 16);
    WAVEFORMATEX noChannels = waveFormat(WAVE_FORMAT_PCM, 1, 48000, 16);
    noChannels.nChannels = 0;
    WAVEFORMATEX slowRate = waveFormat(WAVE_FORMAT_PCM, 1, 999, 16);
    WAVEFORMATEXTENSIBLE shortExt = extensibleFormat(KSDATAFORMAT_SUBTYPE_PCM, 2, 16);
    shortExt.Format.cbSize = 21;
    // The sub-format GUID is built from the ADPCM tag: a well-formed GUID, but neither PCM nor
    // float.
    WAVEFORMATEXTENSIBLE otherSub = extensibleFormat(subFormatOf(WAVE_FORMAT_ADPCM), 2, 16);
    WAVEFORMATEXTENSIBLE validAbove = extensibleFormat(KSDATAFORMAT_SUBTYPE_PCM, 2, 16);
    // 20 valid bits cannot fit in a 16-bit container.
    validAbove.Samples.wValidBitsPerSample = 20;
    ADPCMWAVEFORMAT adpcmZeroAlign = adpcmFormat(1, 0, 2);
    // A mono block starts with a 7-byte header that yields 2 frames; the 2 bytes left hold 4 codes
    // of one frame each.
    ADPCMWAVEFORMAT adpcmTooMany = adpcmFormat(1, 9, 7);  // 9 bytes hold 6 frames
    ADPCMWAVEFORMAT adpcmNoTable = adpcmFormat(1, 9, 6);
    // 4 extra bytes cover the two counts but none of the coefficient pairs that wNumCoef
    // announces.
    adpcmNoTable.wfx.cbSize = 4;
    // The block is large enough for the claimed frames, so the channel count is what has to be
    // refused: 3 headers take 21 bytes, and the other 43 bytes hold 86 codes, or 28 more frames
    // for each of 3 channels.
    ADPCMWAVEFORMAT adpcmThree = adpcmFormat(3, 64, 20);
    // The block align stays 0 from the initialisation while the other main fields are plausible.
    WAVEFORMATEX wmaZeroAlign{};
    wmaZeroAlign.wFormatTag = WAVE_FORMAT_WMAUDIO2;
    wmaZeroAlign.nChannels = 2;
    wmaZeroAlign.nSamplesPerSec = 44100;
    wmaZeroAlign.wBitsPerSample = 16;

    const std::vector<Case> cases = {
        {"zero block align", bytesOf(zeroAlign)},
        {"12 bits", bytesOf(oddBits)},
        {"16-bit float", bytesOf(float16)},
        {"no channels", bytesOf(noChannels)},
        {"rate below 1000", bytesOf(slowRate)},
        {"short extension", bytesOf(shortExt)},
        {"other sub-format", bytesOf(otherSub)},
        {"valid bits above", bytesOf(validAbove)},
        {"adpcm zero align", bytesOf(adpcmZeroAlign)},
        {"adpcm too many", bytesOf(adpcmTooMany)},
        {"adpcm no table", bytesOf(adpcmNoTable)},
        {"adpcm 3 channels", bytesOf(adpcmThree)},
        {"wma zero align", bytesOf(wmaZeroAlign)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SourceQueue q;
        EXPECT_EQ(q.init(reinterpret_cast<const WAVEFORMATEX*>(c.record.data()), 2.0f),
                  win32::E_INVALIDARG);
    }
    SourceQueue q;
    const WAVEFORMATEX ok = waveFormat(WAVE_FORMAT_PCM, 1, 48000, 16);
    EXPECT_EQ(q.init(nullptr, 2.0f), win32::E_INVALIDARG);
    EXPECT_EQ(q.init(&ok, std::numeric_limits<float>::quiet_NaN()), win32::E_INVALIDARG);
    // The maximum ratio must itself be in range: 2000 exceeds the 1024 that XAudio2 allows. Unlike
    // a ratio set later, it is refused and not clamped.
    EXPECT_EQ(q.init(&ok, 2000.0f), win32::E_INVALIDARG);
    // Nothing can be queued before a successful init.
    const auto bytes = pcm16({1, 2});
    // The three failed calls above must leave the queue uninitialised, even though two of them had
    // a valid format.
    EXPECT_EQ(q.submit(bufferOver(bytes, nullptr), nullptr), XAUDIO2_E_INVALID_CALL);
}

// --- regions, loops and events ---------------------------------------------------------

TEST(XAudio2SourceQueue, PlayRegionLoopTwiceThenStreamEndInOrder) {
    MonoVoice v;
    std::vector<int> ramp(100);
    // Distinct values per frame make a wrong position visible as a wrong sample.
    for (int i = 0; i < 100; ++i) ramp[i] = (i + 1) * 100;
    const auto bytesA = pcm16(ramp);
    const auto bytesB = pcm16({-7, -8, -9});
    int ctxA = 0;
    int ctxB = 0;
    XAUDIO2_BUFFER a = bufferOver(bytesA, &ctxA);
    a.PlayBegin = 10;
    a.PlayLength = 50;  // frames 10..59
    a.LoopBegin = 20;
    a.LoopLength = 10;  // frames 20..29
    // The count gives the repeats after the first time through, so the region is heard three times
    // and raises two loop-end events.
    a.LoopCount = 2;
    ASSERT_EQ(v.q.submit(a, nullptr), win32::S_OK);
    ASSERT_EQ(v.q.submit(bufferOver(bytesB, &ctxB, XAUDIO2_END_OF_STREAM), nullptr), win32::S_OK);
    XAUDIO2_VOICE_STATE s = stateOf(v.q);
    // The first buffer is reported as current as soon as it is queued, before any frame has been
    // pulled.
    EXPECT_EQ(s.pCurrentBufferContext, &ctxA);
    EXPECT_EQ(s.BuffersQueued, 2u);

    // The first 25 frames: frames 10..29, then the loop's first seam and 20..24.
    Pulled first = pullFrames(v.q, 25);
    s = stateOf(v.q);
    // Repeated frames count as played: 20 up to the seam plus 5 of the repeat.
    EXPECT_EQ(s.SamplesPlayed, 25u);
    EXPECT_EQ(s.BuffersQueued, 2u);
    EXPECT_TRUE(sameEvents(
        first.events, {{SourceEventKind::BufferStart, &ctxA}, {SourceEventKind::LoopEnd, &ctxA}}));

    Pulled rest = pullFrames(v.q, kPass);
    std::vector<float> got = first.samples;
    got.insert(got.end(), rest.samples.begin(), rest.samples.end());
    std::vector<float> want;
    const auto framesOf = [&](int from, int to) {
        for (int i = from; i < to; ++i) want.push_back(static_cast<float>(ramp[i]) / 32768.0f);
    };
    framesOf(10, 30);
    framesOf(20, 30);
    framesOf(20, 30);
    framesOf(30, 60);
    for (int s2 : {-7, -8, -9}) want.push_back(static_cast<float>(s2) / 32768.0f);
    // The queue is empty after frame 73, so the remainder of both pulls must be silence.
    want.resize(got.size(), 0.0f);
    for (std::size_t i = 0; i < want.size(); ++i) ASSERT_EQ(got[i], want[i]) << "frame " << i;

    // The last pass through the loop region raises no loop end, because playback runs on past it.
    // The stream end follows the buffer end of the flagged buffer and carries no context.
    EXPECT_TRUE(sameEvents(rest.events, {{SourceEventKind::LoopEnd, &ctxA},
                                         {SourceEventKind::BufferEnd, &ctxA},
                                         {SourceEventKind::BufferStart, &ctxB},
                                         {SourceEventKind::BufferEnd, &ctxB},
                                         {SourceEventKind::StreamEnd, nullptr}}));
    // The stream ended: nothing queued and the sample count starts again.
    s = stateOf(v.q);
    EXPECT_EQ(s.pCurrentBufferContext, nullptr);
    EXPECT_EQ(s.BuffersQueued, 0u);
    EXPECT_EQ(s.SamplesPlayed, 0u);
    // Pulling an empty queue must not hand out the finished events a second time.
    EXPECT_TRUE(pullFrames(v.q, kPass).events.empty());
}

TEST(XAudio2SourceQueue, EndlessLoopStartingInsideTheLoopRegion) {
    MonoVoice v;
    const auto bytes = pcm16({1, 2, 3, 4, 5});
    int ctx = 0;
    XAUDIO2_BUFFER b = bufferOver(bytes, &ctx, XAUDIO2_END_OF_STREAM);
    b.PlayBegin = 3;  // begins inside the loop region 1..4, as a resumed looping wave does
    // With LoopLength left at 0, the region runs to the end of the play region, which here makes
    // it frames 1..4.
    b.LoopBegin = 1;
    b.LoopCount = XAUDIO2_LOOP_INFINITE;
    ASSERT_EQ(v.q.submit(b, nullptr), win32::S_OK);
    const Pulled p = pullFrames(v.q, 10);
    // Frames 3 and 4 come first, then 1..4 twice, which fills the ten frames exactly.
    const int want[] = {4, 5, 2, 3, 4, 5, 2, 3, 4, 5};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(p.samples[i], want[i] / 32768.0f) << i;
    // The start and a loop end at each seam, the last one as the tenth frame is consumed.
    EXPECT_EQ(p.events.size(), 4u);
    EXPECT_EQ(stateOf(v.q).SamplesPlayed, 10u);
}

TEST(XAudio2SourceQueue, StopKeepsThePositionAndStartResumes) {
    MonoVoice v;
    std::vector<int> ramp(1000);
    // The sample value equals its frame number, so the resumed output shows directly where
    // playback went on.
    for (int i = 0; i < 1000; ++i) ramp[i] = i;
    const auto bytes = pcm16(ramp);
    ASSERT_EQ(v.q.submit(bufferOver(bytes, nullptr), nullptr), win32::S_OK);
    pullFrames(v.q, 300);
    v.q.stop();
    EXPECT_FALSE(v.q.started());
    const Pulled stopped = pullFrames(v.q, kPass);
    for (float s : stopped.samples) ASSERT_EQ(s, 0.0f);
    // A stopped queue writes silence but consumes nothing, so the 480 frames pulled here do not
    // count.
    EXPECT_EQ(stateOf(v.q).SamplesPlayed, 300u);
    v.q.start();
    const Pulled resumed = pullFrames(v.q, 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(resumed.samples[i], (300 + i) / 32768.0f);
    EXPECT_EQ(stateOf(v.q).SamplesPlayed, 310u);
}

// Covers the two meanings of flush. While started, the buffer that is playing stays and those
// behind it go; while stopped, the playing one goes too. In both cases the removed buffers leave
// in two steps, since flush takes them out of playback and a later pull hands out their end
// events.
TEST(XAudio2SourceQueue, FlushKeepsThePlayingBufferOnlyWhileStarted) {
    const auto bytes = pcm16(std::vector<int>(1000, 5));
    int ctx[4] = {};
    {
        MonoVoice v;
        for (int& c : ctx) ASSERT_EQ(v.q.submit(bufferOver(bytes, &c), nullptr), win32::S_OK);
        // Gets the first buffer under way, so that it counts as playing and its start event is
        // already out.
        pullFrames(v.q, 10);
        ASSERT_EQ(v.q.flush(), win32::S_OK);
        // The removed buffers still count until their end events are handed out.
        EXPECT_EQ(stateOf(v.q).BuffersQueued, 4u);
        const Pulled p = pullFrames(v.q, 10);
        EXPECT_TRUE(sameEvents(p.events, {{SourceEventKind::BufferEnd, &ctx[1]},
                                          {SourceEventKind::BufferEnd, &ctx[2]},
                                          {SourceEventKind::BufferEnd, &ctx[3]}}));
        EXPECT_EQ(p.samples[9], 5 / 32768.0f);  // the head goes on playing
        const XAUDIO2_VOICE_STATE s = stateOf(v.q);
        EXPECT_EQ(s.BuffersQueued, 1u);
        EXPECT_EQ(s.pCurrentBufferContext, &ctx[0]);
    }
    {
        MonoVoice v;
        for (int& c : ctx) ASSERT_EQ(v.q.submit(bufferOver(bytes, &c), nullptr), win32::S_OK);
        pullFrames(v.q, 10);
        // Stopping before the flush is what lets the head be removed as well.
        v.q.stop();
        ASSERT_EQ(v.q.flush(), win32::S_OK);
        // The current buffer is gone at once, although the queued count falls to 0 only after the
        // pull below.
        EXPECT_EQ(stateOf(v.q).pCurrentBufferContext, nullptr);
        // Events come while stopped; buffers that never started get no start event.
        const Pulled p = pullFrames(v.q, kPass);
        EXPECT_TRUE(sameEvents(p.events, {{SourceEventKind::BufferEnd, &ctx[0]},
                                          {SourceEventKind::BufferEnd, &ctx[1]},
                                          {SourceEventKind::BufferEnd, &ctx[2]},
                                          {SourceEventKind::BufferEnd, &ctx[3]}}));
        EXPECT_EQ(stateOf(v.q).BuffersQueued, 0u);
        // Unlike a stream end, a flush does not set the sample count back to zero.
        EXPECT_EQ(stateOf(v.q).SamplesPlayed, 10u);
        // A new buffer plays from its own start.
        const auto fresh = pcm16({9});
        ASSERT_EQ(v.q.submit(bufferOver(fresh, &ctx[0]), nullptr), win32::S_OK);
        v.q.start();
        // The flushed head had reached frame 10. If that position carried over, this one-frame
        // buffer would not give its sample here.
        EXPECT_EQ(pullFrames(v.q, 1).samples[0], 9 / 32768.0f);
    }
}

// The limit counts buffers whose end events are still pending along with those still to play, so
// flushing alone frees no place; a pull has to deliver the events first.
TEST(XAudio2SourceQueue, SixtyFiveBuffersAreOneTooMany) {
    MonoVoice v;
    const auto bytes = pcm16({1});
    for (std::uint32_t i = 0; i < XAUDIO2_MAX_QUEUED_BUFFERS; ++i) {
        ASSERT_EQ(v.q.submit(bufferOver(bytes, nullptr), nullptr), win32::S_OK) << i;
    }
    EXPECT_EQ(v.q.submit(bufferOver(bytes, nullptr), nullptr), XAUDIO2_E_INVALID_CALL);
    EXPECT_EQ(stateOf(v.q).BuffersQueued, 64u);
    // Flushed buffers hold their places until their end events are out.
    v.q.stop();
    v.q.flush();
    EXPECT_EQ(v.q.submit(bufferOver(bytes, nullptr), nullptr), XAUDIO2_E_INVALID_CALL);
    // The 64 events are buffer ends alone, since none of these buffers was pulled while the queue
    // was started.
    EXPECT_EQ(pullFrames(v.q, kPass).events.size(), 64u);
    EXPECT_EQ(v.q.submit(bufferOver(bytes, nullptr), nullptr), win32::S_OK);
}

// --- resampling --------------------------------------------------------------------------

TEST(XAudio2SourceQueue, SamplesPlayedFollowsRateAndRatio) {
    struct Case {
        std::uint32_t rate;
        float ratio;
        std::uint64_t perPass;
    };
    // The last case asks for ratio 8 on a voice whose maximum is 2, so it is clamped and consumes
    // 960 frames, not 3840.
    const Case cases[] = {{48000, 1.0f, 480}, {48000, 2.0f, 960},  {24000, 1.0f, 240},
                          {24000, 0.5f, 120}, {96000, 0.75f, 720}, {48000, 8.0f, 960}};
    // The longest case uses 3 * 960 = 2880 frames, so the buffer cannot run dry and cap the count.
    const auto bytes = pcm16(std::vector<int>(20000, 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz at " << c.ratio);
        MonoVoice v(c.rate);
        ASSERT_EQ(v.q.setFrequencyRatio(c.ratio), win32::S_OK);
        ASSERT_EQ(v.q.submit(bufferOver(bytes, nullptr), nullptr), win32::S_OK);
        for (std::uint64_t pass = 1; pass <= 3; ++pass) {
            pullFrames(v.q, kPass);
            // Checks the running total, so a fraction lost at a pass boundary would show up in a
            // later pass.
            EXPECT_EQ(stateOf(v.q).SamplesPlayed, pass * c.perPass);
        }
    }
}

// At 24 kHz the source advances half a frame per output frame: even outputs are source frames, odd
// ones the midpoint of two neighbours.
TEST(XAudio2SourceQueue, HalfRateInterpolatesBetweenFrames) {
    MonoVoice v(24000);
    std::vector<int> ramp(200);
    // Alternating signs keep neighbours far apart, so repeating a frame cannot pass for
    // interpolation. Output 3 lies between -64 and 128 and must be 32.
    for (int i = 0; i < 200; ++i) ramp[i] = (i % 2 == 0) ? i * 64 : -i * 64;
    const auto bytes = pcm16(ramp);
    ASSERT_EQ(v.q.submit(bufferOver(bytes, nullptr, XAUDIO2_END_OF_STREAM), nullptr), win32::S_OK);
    const Pulled p = pullFrames(v.q, kPass);
    // Stops after output 397, whose right-hand neighbour is ramp[199]; going further would index
    // past the vector.
    for (int o = 0; o < 2 * 199; ++o) {
        const float a = ramp[o / 2] / 32768.0f;
        const float want = (o % 2 == 0) ? a : a + (ramp[o / 2 + 1] / 32768.0f - a) * 0.5f;
        ASSERT_EQ(p.samples[o], want) << o;
    }
    // The last frame leans towards the silence after it; then silence.
    EXPECT_EQ(p.samples[398], ramp[199] / 32768.0f);
    EXPECT_EQ(p.samples[399], ramp[199] / 32768.0f * 0.5f);
    for (std::uint32_t o = 400; o < kPass; ++o) ASSERT_EQ(p.samples[o], 0.0f);
}

// Plays 0, 100, 200, 300, 100, 200, 300, 1000. The right-hand neighbour must come from playback
// order and not from the next address: 300 to 100 gives 200 at the loop seam, 300 to 1000 gives
// 650 at the buffer seam, and 1000 to silence gives 500.
TEST(XAudio2SourceQueue, InterpolationCrossesLoopAndBufferSeams) {
    // At 24 kHz every second output frame lies halfway to the frame that plays next.
    MonoVoice v(24000);
    const auto looped = pcm16({0, 100, 200, 300});
    const auto second = pcm16({1000});
    XAUDIO2_BUFFER a = bufferOver(looped, nullptr);
    a.LoopBegin = 1;
    a.LoopCount = 1;
    ASSERT_EQ(v.q.submit(a, nullptr), win32::S_OK);
    ASSERT_EQ(v.q.submit(bufferOver(second, nullptr, XAUDIO2_END_OF_STREAM), nullptr), win32::S_OK);
    const Pulled p = pullFrames(v.q, 20);
    const float want[] = {0,   50,  100, 150, 200,  250, 300, 200, 100, 150,
                          200, 250, 300, 650, 1000, 500, 0,   0,   0,   0};
    // Scaling by 32768, a power of two, is exact in float, so whole numbers can be compared.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(p.samples[i] * 32768.0f, want[i]) << i;
}

TEST(XAudio2SourceQueue, FrequencyRatioIsClampedAndNonFiniteRefused) {
    MonoVoice v(48000, 4.0f);
    EXPECT_EQ(v.q.frequencyRatio(), 1.0f);
    // A finite ratio out of range succeeds and is brought to the nearest limit, the top one being
    // the maximum given to init.
    EXPECT_EQ(v.q.setFrequencyRatio(9.0f), win32::S_OK);
    EXPECT_EQ(v.q.frequencyRatio(), 4.0f);
    EXPECT_EQ(v.q.setFrequencyRatio(0.0f), win32::S_OK);
    EXPECT_EQ(v.q.frequencyRatio(), XAUDIO2_MIN_FREQ_RATIO);
    EXPECT_EQ(v.q.setFrequencyRatio(std::numeric_limits<float>::infinity()), win32::E_INVALIDARG);
    EXPECT_EQ(v.q.setFrequencyRatio(std::numeric_limits<float>::quiet_NaN()), win32::E_INVALIDARG);
    // The two refused calls must leave the ratio that was set before them.
    EXPECT_EQ(v.q.frequencyRatio(), XAUDIO2_MIN_FREQ_RATIO);
}

// --- MS ADPCM and xWMA ---------------------------------------------------------------------

TEST(XAudio2SourceAdpcm, MonoBlockDecodesAsWorkedByHand) {
    // Predictor 1 (512, -256), delta 16, sample 1 = 100, sample 2 = 50; codes 1, -1, 7, 2.
    //  f2: (100*512 - 50*256)/256 = 150, + 1*16 = 166; delta 230*16/256 = 14 -> 16
    //  f3: (166*512 - 100*256)/256 = 232, - 16 = 216; delta 16
    //  f4: (216*512 - 166*256)/256 = 266, + 7*16 = 378; delta 614*16/256 = 38
    //  f5: (378*512 - 216*256)/256 = 540, + 2*38 = 616
    const std::vector<std::uint8_t> block = {1, 16, 0, 100, 0, 50, 0, 0x1F, 0x72};
    const ADPCMWAVEFORMAT f = adpcmFormat(1, 9, 6);
    SourceFormat described;
    ASSERT_EQ(describeSourceFormat(&f.wfx, &described), win32::S_OK);
    std::int16_t out[6] = {};
    ASSERT_EQ(decodeAdpcmBlock(described, block.data(), block.size(), out), 6u);
    // Sample 2 is the older of the two header samples, so 50 comes out before 100.
    const std::int16_t want[6] = {50, 100, 166, 216, 378, 616};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], want[i]) << i;

    // The same block through a voice: two blocks, floats of value / 32768.
    std::vector<std::uint8_t> two = block;
    two.insert(two.end(), block.begin(), block.end());
    SourceQueue q;
    ASSERT_EQ(q.init(&f.wfx, 2.0f), win32::S_OK);
    ASSERT_EQ(q.submit(bufferOver(two, nullptr), nullptr), win32::S_OK);
    q.start();
    const Pulled p = pullFrames(q, kPass);
    // The second block starts again from its own header, so its output repeats the first and does
    // not continue from 616.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(p.samples[i], want[i % 6] / 32768.0f) << i;
    EXPECT_EQ(p.samples[12], 0.0f);
}

// Adds what mono cannot show: header fields and codes interleaved by channel, and rounding
// downwards. For the left f2, -3200 / 256 is -12.5; rounding towards zero would give -12 and a
// result of 48 instead of 47.
TEST(XAudio2SourceAdpcm, StereoBlockDecodesAsWorkedByHand) {
    // Left: predictor 3 (192, 64), delta 20, sample 1 = -10, sample 2 = -20; codes 3, -2.
    //  f2: (-10*192 - 20*64)/256 = -12.5 -> -13, + 3*20 = 47; delta 230*20/256 = 17
    //  f3: (47*192 - 10*64)/256 = 32.75 -> 32, - 2*17 = -2
    // Right: predictor 4 (240, 0), delta 32, sample 1 = 1000, sample 2 = 2000; codes -8, 1.
    //  f2: 1000*240/256 = 937.5 -> 937, - 8*32 = 681; delta 768*32/256 = 96
    //  f3: 681*240/256 = 638.4 -> 638, + 96 = 734
    const auto le = [](int v) {
        return std::vector<std::uint8_t>{static_cast<std::uint8_t>(v & 0xFF),
                                         static_cast<std::uint8_t>((v >> 8) & 0xFF)};
    };
    std::vector<std::uint8_t> block = {3, 4};
    // The order is both deltas, both first samples, then both second samples, left before right
    // within each pair.
    for (int v : {20, 32, -10, 1000, -20, 2000}) {
        const auto b = le(v);
        block.insert(block.end(), b.begin(), b.end());
    }
    // The high half of each byte belongs to the left channel and the low half to the right: 0x38
    // is left 3, right -8, and 0xE1 is left -2, right 1.
    block.push_back(0x38);
    block.push_back(0xE1);
    const ADPCMWAVEFORMAT f = adpcmFormat(2, 16, 4);
    SourceFormat described;
    ASSERT_EQ(describeSourceFormat(&f.wfx, &described), win32::S_OK);
    std::int16_t out[8] = {};
    ASSERT_EQ(decodeAdpcmBlock(described, block.data(), block.size(), out), 4u);
    // Output frames are interleaved left then right, beginning with the second header samples as
    // in mono.
    const std::int16_t want[8] = {-20, 2000, -10, 1000, 47, 681, -2, 734};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], want[i]) << i;
}

TEST(XAudio2SourceAdpcm, ShortBlocksAndBadPredictorsStayInsideTheBytes) {
    const ADPCMWAVEFORMAT f = adpcmFormat(1, 9, 6);
    SourceFormat described;
    ASSERT_EQ(describeSourceFormat(&f.wfx, &described), win32::S_OK);
    // Each case lives in a heap block of exactly its size, so a read past it is caught.
    {
        const std::vector<std::uint8_t> cut = {1, 16, 0, 100, 0, 50, 0, 0x1F};
        std::int16_t out[6] = {};
        // One code byte is missing, which leaves 2 header frames and 2 decoded ones.
        EXPECT_EQ(decodeAdpcmBlock(described, cut.data(), cut.size(), out), 4u);
        EXPECT_EQ(out[3], 216);
    }
    {
        const std::vector<std::uint8_t> header = {1, 16, 0, 100, 0, 50};
        std::int16_t out[6] = {};
        // 6 bytes fall short of the 7-byte header, so not even the two header samples come out.
        EXPECT_EQ(decodeAdpcmBlock(described, header.data(), header.size(), out), 0u);
    }
    {
        // The format has seven coefficient pairs, so valid indices are 0..6 and index 7 would read
        // beyond the table.
        const std::vector<std::uint8_t> badPredictor = {7, 16, 0, 100, 0, 50, 0, 0x1F, 0x72};
        std::int16_t out[6] = {};
        EXPECT_EQ(decodeAdpcmBlock(described, badPredictor.data(), badPredictor.size(), out), 0u);
    }
    {
        // Predictor 0 from 32000 with delta 1000 and code 7 clamps at 32767.
        const std::vector<std::uint8_t> loud = {0, 0xE8, 0x03, 0x00, 0x7D, 0, 0, 0x77, 0x77};
        std::int16_t out[6] = {};
        EXPECT_EQ(decodeAdpcmBlock(described, loud.data(), loud.size(), out), 6u);
        // Predictor 0 repeats the previous sample, so the first code gives 32000 + 7 * 1000 =
        // 39000, which without clamping would wrap to a negative 16-bit value.
        EXPECT_EQ(out[2], 32767);
        EXPECT_EQ(out[5], 32767);
    }
    // A buffer whose last block is cut short plays the frames its bytes hold.
    std::vector<std::uint8_t> bytes = {1, 16, 0, 100, 0, 50, 0, 0x1F, 0x72,
                                       1, 16, 0, 100, 0, 50, 0, 0x1F};
    SourceQueue q;
    ASSERT_EQ(q.init(&f.wfx, 2.0f), win32::S_OK);
    ASSERT_EQ(q.submit(bufferOver(bytes, nullptr, XAUDIO2_END_OF_STREAM), nullptr), win32::S_OK);
    q.start();
    const Pulled p = pullFrames(q, kPass);
    const int want[] = {50, 100, 166, 216, 378, 616, 50, 100, 166, 216};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(p.samples[i], want[i] / 32768.0f) << i;
    EXPECT_EQ(p.samples[10], 0.0f);
    // Buffer start, buffer end and stream end; the assertion also guards the index used next.
    ASSERT_EQ(p.events.size(), 3u);
    EXPECT_EQ(p.events[2].kind, SourceEventKind::StreamEnd);
}

// The packets are not turned into sound here; the queue plays silence whose length comes from the
// packet table, so events and sample counts still run to time.
TEST(XAudio2SourceWma, PlaysSilenceForThePacketTableLength) {
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_WMAUDIO2;
    f.nChannels = 2;
    f.nSamplesPerSec = 48000;
    f.nBlockAlign = 2230;
    f.wBitsPerSample = 16;
    SourceQueue q;
    ASSERT_EQ(q.init(&f, 2.0f), win32::S_OK);
    const std::vector<std::uint8_t> packets(2230 * 3, 0x5A);
    // The entries are running totals of decoded bytes, so the last one alone gives the length;
    // adding them up would give 6000 frames.
    const std::uint32_t table[3] = {4000, 8000, 12000};  // 12000 / (2 x 2) = 3000 frames
    const XAUDIO2_BUFFER_WMA wma{table, 3};
    int ctx = 0;
    // The refused submissions come before the good one: no table, a table of zero entries, and
    // totals that fall. None may leave anything queued, which the event counts below would reveal.
    EXPECT_EQ(q.submit(bufferOver(packets, &ctx, XAUDIO2_END_OF_STREAM), nullptr),
              win32::E_INVALIDARG);
    const XAUDIO2_BUFFER_WMA empty{table, 0};
    EXPECT_EQ(q.submit(bufferOver(packets, &ctx), &empty), win32::E_INVALIDARG);
    const std::uint32_t falling[2] = {8000, 4000};
    const XAUDIO2_BUFFER_WMA backwards{falling, 2};
    EXPECT_EQ(q.submit(bufferOver(packets, &ctx), &backwards), win32::E_INVALIDARG);
    ASSERT_EQ(q.submit(bufferOver(packets, &ctx, XAUDIO2_END_OF_STREAM), &wma), win32::S_OK);
    q.start();
    for (int pass = 1; pass <= 6; ++pass) {
        const Pulled p = pullFrames(q, kPass);
        for (float s : p.samples) ASSERT_EQ(s, 0.0f);
        // The buffer start arrives with the first pass; the passes after it lie wholly inside the
        // buffer and bring no events.
        EXPECT_EQ(p.events.size(), pass == 1 ? 1u : 0u) << pass;
        EXPECT_EQ(stateOf(q).SamplesPlayed, static_cast<std::uint64_t>(pass) * kPass);
    }
    // 3000 - 2880 = 120 frames into the seventh pass.
    const Pulled last = pullFrames(q, kPass);
    EXPECT_TRUE(sameEvents(
        last.events, {{SourceEventKind::BufferEnd, &ctx}, {SourceEventKind::StreamEnd, nullptr}}));
    EXPECT_EQ(stateOf(q).BuffersQueued, 0u);

    // PCM takes no packet part.
    MonoVoice v;
    const auto bytes = pcm16({1});
    EXPECT_EQ(v.q.submit(bufferOver(bytes, nullptr), &wma), win32::E_INVALIDARG);
}

// --- refused buffers -----------------------------------------------------------------------

TEST(XAudio2SourceQueue, BuffersOutsideTheirBytesAreRefused) {
    const auto bytes = pcm16(std::vector<int>(100, 3));  // 100 frames
    struct Case {
        const char* name;
        std::uint32_t playBegin, playLength, loopBegin, loopLength, loopCount;
    };
    // A zero length means up to the end, so a begin of 100 in 100 frames leaves an empty region.
    // Ends are exclusive: a loop from 40 of length 11 ends at 51, beyond the play end of 50, and
    // one from 10 of length 40 ends at 50, just where play begins. Loop counts stop at 254, with
    // 255 reserved for endless loops, so 256 is out of range.
    const Case refused[] = {
        {"play region past the end", 50, 51, 0, 0, 0},
        {"play begin at the end", 100, 0, 0, 0, 0},
        {"loop end past the play end", 0, 50, 40, 11, 1},
        {"loop ends before the play begins", 50, 0, 10, 40, 1},
        {"loop region without a count", 0, 0, 10, 10, 0},
        {"loop count 256", 0, 0, 10, 10, 256},
        {"empty loop at the end", 0, 0, 100, 0, 1},
    };
    MonoVoice v;
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        XAUDIO2_BUFFER b = bufferOver(bytes, nullptr);
        b.PlayBegin = c.playBegin;
        b.PlayLength = c.playLength;
        b.LoopBegin = c.loopBegin;
        b.LoopLength = c.loopLength;
        b.LoopCount = c.loopCount;
        EXPECT_EQ(v.q.submit(b, nullptr), win32::E_INVALIDARG);
    }
    XAUDIO2_BUFFER nothing = bufferOver(bytes, nullptr);
    nothing.pAudioData = nullptr;
    EXPECT_EQ(v.q.submit(nothing, nullptr), win32::E_INVALIDARG);
    XAUDIO2_BUFFER noBytes = bufferOver(bytes, nullptr);
    noBytes.AudioBytes = 1;  // less than one 16-bit frame
    EXPECT_EQ(v.q.submit(noBytes, nullptr), win32::E_INVALIDARG);
    XAUDIO2_BUFFER oddFlag = bufferOver(bytes, nullptr, 0x1);
    EXPECT_EQ(v.q.submit(oddFlag, nullptr), win32::E_INVALIDARG);
    EXPECT_EQ(stateOf(v.q).BuffersQueued, 0u);

    // The region's last frame is the buffer's last; a trailing partial frame is not played.
    XAUDIO2_BUFFER exact = bufferOver(bytes, nullptr);
    // 199 bytes hold 99 whole 16-bit frames and one odd byte. 90 + 9 = 99 just fits; 90 + 10 needs
    // a frame that is half missing.
    exact.AudioBytes = 199;
    exact.PlayBegin = 90;
    exact.PlayLength = 9;
    EXPECT_EQ(v.q.submit(exact, nullptr), win32::S_OK);
    exact.PlayLength = 10;
    EXPECT_EQ(v.q.submit(exact, nullptr), win32::E_INVALIDARG);
}

// A started voice awaits data while its producer announced more (no end-of-stream flag) and the
// queued frames cannot fill a pass at the current ratio.
TEST(XAudio2SourceQueue, AwaitsDataOnlyWhenMoreIsAnnouncedAndAPassCannotBeFilled) {
    const std::vector<std::uint8_t> pass = pcm16(std::vector<int>(kPass, 100));
    const std::vector<std::uint8_t> short1 = pcm16(std::vector<int>(kPass - 1, 100));
    struct Case {
        const char* name;
        // Points at the vectors above, which have to outlive the table.
        const std::vector<std::uint8_t>* bytes;
        std::uint32_t flags;
        std::uint32_t loopCount;
        float ratio;
        bool start;
        bool awaits;
    };
    // The need is 480 frames times the ratio, so a full pass of data is too little at ratio 2,
    // which takes 960. With one loop, 479 frames play twice and give 958, enough for the pass.
    // Neither an ended stream nor a queue that is not started waits, however little is queued.
    const Case cases[] = {
        {"a whole pass queued", &pass, 0, 0, 1.0f, true, false},
        {"a frame short", &short1, 0, 0, 1.0f, true, true},
        {"a frame short, stream ended", &short1, XAUDIO2_END_OF_STREAM, 0, 1.0f, true, false},
        {"a frame short, looping", &short1, 0, 1, 1.0f, true, false},
        {"a pass at twice the rate", &pass, 0, 0, 2.0f, true, true},
        {"a frame short, not started", &short1, 0, 0, 1.0f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SourceQueue q;
        const WAVEFORMATEX f = waveFormat(WAVE_FORMAT_PCM, 1, 48000, 16);
        ASSERT_EQ(q.init(&f, 2.0f), win32::S_OK);
        EXPECT_FALSE(q.awaitsData(kPass));  // nothing announced yet
        XAUDIO2_BUFFER b = bufferOver(*c.bytes, nullptr, c.flags);
        b.LoopCount = c.loopCount;
        ASSERT_EQ(q.submit(b, nullptr), win32::S_OK);
        // The ratio changes after the buffer is queued, so the answer must be worked out from the
        // current ratio and not fixed at submit.
        ASSERT_EQ(q.setFrequencyRatio(c.ratio), win32::S_OK);
        if (c.start) q.start();
        EXPECT_EQ(q.awaitsData(kPass), c.awaits);
    }

    // Pulling a pass empties the queue: the next pass awaits until a buffer comes, a flush or a
    // waiver forgets the announcement.
    SourceQueue q;
    const WAVEFORMATEX f = waveFormat(WAVE_FORMAT_PCM, 1, 48000, 16);
    ASSERT_EQ(q.init(&f, 2.0f), win32::S_OK);
    ASSERT_EQ(q.submit(bufferOver(pass, nullptr), nullptr), win32::S_OK);
    q.start();
    EXPECT_FALSE(q.awaitsData(kPass));
    // Leaves 240 of 480 frames; the next buffer raises that to 720, which covers a pass again.
    pullFrames(q, kPass / 2);
    EXPECT_TRUE(q.awaitsData(kPass));
    ASSERT_EQ(q.submit(bufferOver(pass, nullptr), nullptr), win32::S_OK);
    EXPECT_FALSE(q.awaitsData(kPass));
    // Asks for more than the 720 frames left, so the queue runs dry. The announcement outlives the
    // buffers that made it.
    pullFrames(q, kPass * 2);
    EXPECT_TRUE(q.awaitsData(kPass));
    q.waiveWait();
    EXPECT_FALSE(q.awaitsData(kPass));
    // The waiver lasts until the next submit: a new unflagged buffer announces more data again,
    // and its 479 frames are one too few.
    ASSERT_EQ(q.submit(bufferOver(short1, nullptr), nullptr), win32::S_OK);
    EXPECT_TRUE(q.awaitsData(kPass));
    ASSERT_EQ(q.flush(), win32::S_OK);
    EXPECT_FALSE(q.awaitsData(kPass));
}

}  // namespace x2_source_test
}  // namespace xaudio2
