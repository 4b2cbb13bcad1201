// A sound-effect voice: its drawn values, start position, platform voice, buffer, delay, fades,
// pause and stop.
#include "sound/msnd/msnd_se_voice.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "sound/msnd/msnd_device_core.h"
#include "sound/msnd/msnd_voice_routing.h"

namespace msnd::impl::se {

namespace se_voice {

// About -100 dB as a linear gain. timeStep stops a voice whose level lies below this once no fade
// is running; a fade-in still standing at 0 is spared because its duration is not 0 yet.
constexpr float kSilence = 0.00001f;
// Two octaves up, exp2(2) = 4, which is the top of the range prepare clamps the pitch to.
constexpr float kMaxFrequencyRatio = 4.0f;

}  // namespace se_voice

void CSeVoice::SVoiceContext::OnVoiceProcessingPassStart(std::uint32_t) {}
void CSeVoice::SVoiceContext::OnVoiceProcessingPassEnd() {}
// Leaves m_state alone: a wave that ends by itself keeps its state, and isLive turns false through
// this word.
void CSeVoice::SVoiceContext::OnStreamEnd() { bufferSubmitted.store(0); }
void CSeVoice::SVoiceContext::OnBufferStart(void*) {}
void CSeVoice::SVoiceContext::OnBufferEnd(void*) {}
void CSeVoice::SVoiceContext::OnLoopEnd(void*) {}
void CSeVoice::SVoiceContext::OnVoiceError(void*, win32::HRESULT) {}

CSeVoice::CSeVoice() = default;
// The platform voice is given a pointer to m_context, so it has to go while that member still
// exists.
CSeVoice::~CSeVoice() { reset(); }

// PLAYING and FADING_OUT lie outside the range, so in those states the submitted word alone
// decides.
bool CSeVoice::isLive() const {
    return (m_state >= PREPARED && m_state <= DELAYED) || m_context.bufferSubmitted.load() != 0;
}

// The fade, the delay and the other drawn values keep their old contents until the next prepare,
// and the list links are not touched.
void CSeVoice::reset() {
    m_state = IDLE;
    entry = SSeBankEntry{};
    data = nullptr;
    paused = false;
    m_context.bufferSubmitted.store(0);
    m_source.destroy();
}

std::int32_t CSeVoice::prepare(CSeRandom& random, const SPrepare& p) {
    const SSeBankEntry& e = *p.entry;
    m_context.bufferSubmitted.store(0);
    paused = false;
    fade = SFade{};
    fadeStartPending = true;
    fixedPan = !p.is3D && (e.flags & SE_ENTRY_FIXED_PAN) != 0;
    entry = e;
    data = p.data;

    // The draws share one generator, so their order (delay, level, pitch, cut-off) decides which
    // number each value gets.
    std::uint32_t d = random.add(e.delay, e.delayRange);

    float level = e.volume;
    float octaves = e.pitch;
    // One fraction moves both values together: with f = 0.5, a volume range of 0.2 and a pitch
    // range of 1, the level rises by 0.1 and the pitch by half an octave. The other branch draws
    // separately, and skips the draw for a range that is not positive.
    if ((e.flags & SE_ENTRY_SHARED_RANDOM) != 0) {
        const float f = random.fraction();
        if (e.volumeRange > 0.0f) level += f * e.volumeRange;
        if (e.pitchRange > 0.0f) octaves += f * e.pitchRange;
    } else {
        if (e.volumeRange > 0.0f) level += random.real(0.0f, e.volumeRange);
        if (e.pitchRange > 0.0f) octaves += random.real(0.0f, e.pitchRange);
    }
    volume = level * p.bankVolume;
    // The clamp covers the sum: pitch 1.5 plus transposition 1 gives 2.5, cut to 2, a ratio of 4.
    octaves = std::clamp(octaves + p.transposition, -2.0f, 2.0f);
    frequencyRatio = std::exp2(octaves);

    panX = e.panX;
    panY = e.panY;
    sendShare = static_cast<float>(e.sendShare) * 0.01f;
    cutoff = random.add(e.cutoff, e.cutoffRange);
    const bool centreBit =
        p.is3D ? (p.cueFlags & SE_CUE_CENTER) != 0 : (e.flags & SE_ENTRY_CENTER) != 0;
    centre = centreBit ? 1 : 0;

    // The start offset counts from the cue's start, so it first uses up the delay.
    std::uint32_t s = p.startOffset;
    // With a delay of 300 ms, an offset of 100 leaves 200 ms of delay and starts at the wave's
    // beginning; an offset of 500 leaves no delay and starts 200 ms into the wave.
    if (d != 0 && d >= s) {
        d -= s;
        s = 0;
    } else {
        s -= d;
        d = 0;
    }
    std::uint32_t t = p.stopTime;
    // Time skipped inside the wave counts as already played: a stop time of 1000 with 200 ms
    // skipped leaves 800. Zero has to be kept apart because it means no stop time.
    if (t != 0) {
        if (s >= t) {
            m_state = IDLE;
            return 1;
        }
        t -= s;
    }
    delay = d;
    stopTime = t;
    // Milliseconds to samples at the wave's own rate: 200 ms at 48000 Hz is sample 9600. submit
    // scales this by the playback speed.
    startSample = s == 0 ? 0.0f : static_cast<float>(e.sampleRate) * static_cast<float>(s) * 0.001f;
    timeMark = 0;
    m_state = PREPARED;
    return 0;
}

bool CSeVoice::create(CMsndDeviceCore& device, std::uint8_t outputKind, bool autoPan3D,
                      float instanceSendLevel, std::uint32_t operationSet) {
    SSeWaveFormat format{};
    if (!buildWaveFormat(entry, &format)) {
        stopNow(operationSet);
        return false;
    }
    std::uint32_t speaker = entry.channelMask;
    // A mono wave loses its speaker mask under autoPan3D, except for mask 8, the low-frequency
    // speaker. The mask in the format is cleared as well, and that field exists only in the
    // extensible form.
    if (autoPan3D && entry.channels == 1 && speaker != 8) {
        speaker = 0;
        if (format.ex.wFormatTag == xaudio2::WAVE_FORMAT_EXTENSIBLE)
            format.extensible.dwChannelMask = 0;
    }
    const win32::HRESULT hr = m_source.prepare(
        &device, &format.ex, speaker, static_cast<float>(entry.lfeLevel) * 0.01f, outputKind,
        &m_context, XAUDIO2_VOICE_USEFILTER, se_voice::kMaxFrequencyRatio, operationSet);
    if (win32::FAILED(hr)) {
        stopNow(operationSet);
        return false;
    }
    // The share can exceed 1, so the product is clamped: a share of 2 with an instance level of
    // 0.8 gives 1.6, sent as 1.
    setSendLevel(std::clamp(sendShare * instanceSendLevel, 0.0f, 1.0f), operationSet);
    setCutoff(cutoff, operationSet);
    m_state = CREATED;
    return true;
}

void CSeVoice::submit(std::uint64_t now, std::uint32_t fadeIn, float pitchRatio,
                      std::uint32_t operationSet) {
    xaudio2::IXAudio2SourceVoice* voice = m_source.voice();
    if (m_state != CREATED || voice == nullptr) return;

    const bool loops = (entry.flags & SE_ENTRY_LOOP) != 0;
    // A faster voice covers more samples in the same time: sample 9600 at ratio 2 becomes 19200.
    const double position = static_cast<double>(frequencyRatio * startSample * pitchRatio);
    std::uint64_t p = 0;
    // Capped to fit the 32-bit PlayBegin. A position that is negative or not a number fails both
    // tests and starts at 0.
    if (position >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())) {
        p = std::numeric_limits<std::uint32_t>::max();
    } else if (position > 0.0) {
        p = static_cast<std::uint64_t>(position);
    }
    if (p >= entry.length) {
        // A loop start at or past the end is refused first, since the wrap below would divide by
        // zero or underflow. With length 1000, loop start 200 and position 2500, the wrap gives
        // 200 + 2300 % 800 = 900.
        if (!loops || entry.loopStart >= entry.length) {
            stopNow(operationSet);
            return;
        }
        p = entry.loopStart + (p - entry.loopStart) % (entry.length - entry.loopStart);
    }

    xaudio2::XAUDIO2_BUFFER buffer{};
    // This flag is what makes the platform call OnStreamEnd, which ends the voice's live time.
    buffer.Flags = xaudio2::XAUDIO2_END_OF_STREAM;
    buffer.AudioBytes = entry.dataSize;
    buffer.pAudioData = data;
    buffer.PlayBegin = static_cast<std::uint32_t>(p);
    buffer.PlayLength = 0;
    if (loops) {
        buffer.LoopBegin = entry.loopStart;
        buffer.LoopLength = entry.length - entry.loopStart;
        buffer.LoopCount = xaudio2::XAUDIO2_LOOP_INFINITE;
    }
    // A refused buffer would leave the voice waiting for ever.
    if (win32::FAILED(voice->SubmitSourceBuffer(&buffer))) {
        stopNow(operationSet);
        return;
    }
    // Set before the source is started below; otherwise the stream end of a very short wave could
    // come first and its 0 be overwritten.
    m_context.bufferSubmitted.store(1);
    // A paused voice keeps the elapsed time in its mark until it resumes.
    timeMark = paused ? 0 : now;
    fadeStartPending = true;
    fade.to = 1.0f;
    if (fadeIn != 0) {
        fade.from = 0.0f;
        fade.current = 0.0f;
        fade.duration = fadeIn;
        // Silences the source before it starts, so that no sound gets out at full level ahead of
        // the first timeStep.
        setVolume(0.0f, operationSet);
    } else {
        fade.from = 1.0f;
        fade.current = 1.0f;
        fade.duration = 0;
    }
    // The fade stays pending, so the delay uses up none of the fade-in; timeStep starts both the
    // source and the fade.
    if (delay != 0) {
        m_state = DELAYED;
        return;
    }
    m_state = PLAYING;
    if (!paused) {
        fade.startTime = now;
        fadeStartPending = false;
        startSource(operationSet);
    }
}

bool CSeVoice::timeStep(std::uint64_t now, std::uint32_t operationSet) {
    if (paused) return false;
    if (m_state == DELAYED && now - timeMark >= delay) {
        // From here the mark counts playing time instead of waiting time.
        timeMark = now;
        if (fadeStartPending) {
            fade.startTime = now;
            fadeStartPending = false;
        }
        m_state = PLAYING;
        startSource(operationSet);
    }
    bool changed = false;
    if (fade.duration != 0 && !fadeStartPending) {
        const std::uint64_t elapsed = now - fade.startTime;
        float level = fade.to;
        // For a fade from 0 to 1 over 500 ms, 125 ms gives 0.25. Past the end the level is exactly
        // the target, and a duration of 0 marks the fade as finished. The new level is only
        // recorded here, not sent to the platform voice.
        if (elapsed < fade.duration) {
            level = fade.from + (fade.to - fade.from) * static_cast<float>(elapsed) /
                                    static_cast<float>(fade.duration);
        } else {
            fade.duration = 0;
        }
        if (level != fade.current) {
            fade.current = level;
            changed = true;
        }
    }
    if (fade.duration == 0 && (fade.current < se_voice::kSilence || m_state == FADING_OUT))
        stopNow(operationSet);
    return changed;
}

void CSeVoice::beginStop(std::uint64_t now, std::uint32_t fadeOut, std::uint32_t operationSet) {
    // Nothing submitted yet: nothing to fade.
    if (m_state == PREPARED || m_state == CREATED || fadeOut == 0 || !(fade.current > 0.0f)) {
        stopNow(operationSet);
        return;
    }
    // Starts from the level reached so far, so a stop in the middle of a fade-in does not jump: a
    // voice at 0.4 falls from 0.4.
    fade.from = fade.current;
    fade.to = 0.0f;
    fade.duration = fadeOut;
    // A paused voice has no running clock; resume gives the fade its start time.
    if (paused) {
        fadeStartPending = true;
    } else {
        fade.startTime = now;
        fadeStartPending = false;
    }
    m_state = FADING_OUT;
}

void CSeVoice::stopNow(std::uint32_t operationSet) {
    paused = false;
    // The platform voice is kept; reset is what destroys it. The check lets a voice be stopped
    // before it has one.
    if (xaudio2::IXAudio2SourceVoice* voice = m_source.voice(); voice != nullptr) {
        voice->Stop(0, operationSet);
        voice->FlushSourceBuffers();
    }
    m_state = IDLE;
    m_context.bufferSubmitted.store(0);
}

void CSeVoice::pause(std::uint64_t now, std::uint32_t operationSet) {
    if (paused) return;
    paused = true;
    // The rest of the fade is stored as a new one from the current level: 200 ms into a 500 ms
    // fade leaves 300 ms.
    if (fade.duration != 0 && !fadeStartPending) {
        const std::uint64_t elapsed = now - fade.startTime;
        fade.from = fade.current;
        fade.duration =
            elapsed < fade.duration ? static_cast<std::uint32_t>(fade.duration - elapsed) : 0;
        fadeStartPending = true;
    }
    // The mark turns from a point in time into elapsed time, and resume turns it back. Paused at
    // 1000 with mark 400 it holds 600; resumed at 5000 it becomes 4400, again 600 ago.
    timeMark = now - timeMark;
    if (m_state == PLAYING || m_state == FADING_OUT) stopSource(operationSet);
}

void CSeVoice::resume(std::uint64_t now, std::uint32_t operationSet) {
    if (!paused) return;
    // A voice still waiting for its delay starts its fade when it starts playing.
    if (fadeStartPending && m_state != DELAYED) {
        fade.startTime = now;
        fadeStartPending = false;
    }
    timeMark = now - timeMark;
    if (m_state == PLAYING || m_state == FADING_OUT) startSource(operationSet);
    paused = false;
}

void CSeVoice::setVolume(float level, std::uint32_t operationSet) {
    if (xaudio2::IXAudio2SourceVoice* voice = m_source.voice(); voice != nullptr)
        voice->SetVolume(level, operationSet);
}

void CSeVoice::setFrequencyRatio(float ratio, std::uint32_t operationSet) {
    if (xaudio2::IXAudio2SourceVoice* voice = m_source.voice(); voice != nullptr)
        voice->SetFrequencyRatio(ratio, operationSet);
}

void CSeVoice::setPan(float x, float y, std::uint32_t operationSet) {
    m_source.setPan3D(x, y, static_cast<float>(centre), operationSet);
}

void CSeVoice::setCutoff(std::uint32_t hertz, std::uint32_t operationSet) {
    m_source.setLowPass(static_cast<float>(hertz), operationSet);
}

void CSeVoice::setSendLevel(float level, std::uint32_t operationSet) {
    m_source.setSendLevel(level, operationSet);
}

void CSeVoice::startSource(std::uint32_t operationSet) {
    if (xaudio2::IXAudio2SourceVoice* voice = m_source.voice(); voice != nullptr)
        voice->Start(0, operationSet);
}

// Unlike stopNow this keeps the buffer queued, so startSource carries on from where the source
// stopped.
void CSeVoice::stopSource(std::uint32_t operationSet) {
    if (xaudio2::IXAudio2SourceVoice* voice = m_source.voice(); voice != nullptr)
        voice->Stop(0, operationSet);
}

}  // namespace msnd::impl::se
