// The stream player's control thread at work: carrying out a command (play, stop, pause,
// resume, fades and voice settings) and running the faders on the device's clock.
#include <algorithm>
#include <cmath>

#include "sound/msnd/msnd_str_file.h"
#include "sound/msnd/msnd_str_player.h"

namespace msnd {
namespace {

// Carries out commands on the control thread and moves the faders, with the player lock held on
// entry to each step. A play stops the old stream, opens the reader, starts the voice paused and
// then goes through resume, which sets the fader clocks going. Fades set up by commands advance in
// updateFaders, which also completes a fading stop or pause once its fader arrives. The volume,
// outer volume, curve and pause faders meet in one product, the voice's gain. stopNow and play
// release the lock partway, so state read before them may be stale afterwards.
constexpr std::uint32_t kPlayerVoiceFlags = 8;
constexpr std::uint32_t kPlayerFadeInOutBits = STR_STATE_FADING_IN | STR_STATE_FADING_OUT;
constexpr std::uint32_t kPlayerFadeBits =
    STR_STATE_FADING_IN | STR_STATE_FADING_OUT | STR_STATE_VOLUME_FADE | STR_STATE_PITCH_FADE;

void setPlayerStateBit(std::uint32_t& word, std::uint32_t bit, bool on) {
    word = on ? (word | bit) : (word & ~bit);
}

}  // namespace

// The playing bit stays set during a pause, so both bits are needed to know whether stream time
// advances.
bool CMsndStrPlayer::streamRuns() const {
    return (m_state & STR_STATE_PLAYING) != 0 && (m_state & STR_STATE_PAUSED) == 0;
}

// The factors multiply: volume 0.5 and outer volume 0.25 give 0.125 with the others at 1. Muting
// overrides the product but leaves the faders running, so unmuting lands on the level they have
// reached by then.
float CMsndStrPlayer::gain() const {
    if (m_muted) return 0.0f;
    float g = m_volume.current * m_outerVolume.current * m_curve.current * m_pause.current;
    if (m_positional) g *= m_emitter.attenuatedVolume;
    return g;
}

void CMsndStrPlayer::applyGain() { m_voice.setVolume(gain()); }

// Pitch is in octaves: 1.0 doubles the frequency and -1.0 halves it. A positional stream needs the
// ratio itself, to multiply the Doppler factor in.
void CMsndStrPlayer::applyPitch() {
    if (m_positional) {
        m_voice.setFrequencyRatio(std::exp2(m_pitch.current) * m_emitter.doppler);
    } else {
        m_voice.setPitch(m_pitch.current);
    }
}

void CMsndStrPlayer::applyAllTracks() {
    for (std::uint32_t i = 0; i < kStrTracks; ++i) m_voice.setTrackVolume(i, m_tracks[i].current);
}

// The order matters. Play goes first, as the other parts act on the new stream, and stop goes
// last. 'flags' is a copy from before the play; the tests on command.flags see what play has
// removed because it handles pan, filters and matrix itself.
void CMsndStrPlayer::applyCommand(SStrCommand& command, std::uint32_t t) {
    const std::uint32_t flags = command.flags;
    if ((flags & STR_CMD_PLAY) != 0) play(command, t);
    if ((flags & STR_CMD_PAUSE) != 0) pause(t, command.pauseFade);
    if ((flags & STR_CMD_RESUME) != 0) resume(t, command.resumeFade);
    if ((flags & STR_CMD_OUTER_VOLUME) != 0) {
        // The outer volume fades even while the stream is paused.
        m_outerVolume.setTarget(command.outerVolume, command.outerVolumeFade, t, true);
        applyGain();
    }
    if ((flags & STR_CMD_VOLUME) != 0) {
        // streamRuns() tells the fader whether its clock may run: a volume fade ordered during a
        // pause waits for the resume.
        m_volume.setTarget(command.volume, command.volumeFade, t, streamRuns());
        applyGain();
        setPlayerStateBit(m_state, STR_STATE_VOLUME_FADE, m_volume.fading());
    }
    if ((flags & STR_CMD_PITCH) != 0) {
        m_pitch.setTarget(command.pitch, command.pitchFade, t, streamRuns());
        applyPitch();
        setPlayerStateBit(m_state, STR_STATE_PITCH_FADE, m_pitch.fading());
    }
    // The post may have brought a new emitter, so gain, frequency and pan are sent even if the
    // command names none of them. A pan in the command itself is ignored here.
    if (m_positional) {
        if ((flags & STR_CMD_VOLUME) == 0) applyGain();
        if ((flags & STR_CMD_PITCH) == 0) {
            m_voice.setFrequencyRatio(std::exp2(m_pitch.current) * m_emitter.doppler);
        }
        m_voice.setPan3D(m_emitter.panX, m_emitter.panY);
    } else if ((command.flags & STR_CMD_PAN) != 0) {
        m_voice.setPan(command.pan);
    }
    if ((flags & STR_CMD_LOOP_COUNT) != 0) m_voice.setLoopCount(command.loopCount);
    if ((flags & STR_CMD_TRACK_VOLUMES) != 0) setTracks(command, t);
    if ((flags & STR_CMD_SEND_LEVEL) != 0) {
        m_sendLevel = command.sendLevel;
        m_voice.setSendLevel(m_sendLevel);
    }
    if ((command.flags & STR_CMD_FILTERS) != 0) {
        for (std::uint32_t i = 0; i < 2; ++i) {
            if ((command.filterMask & (1u << i)) == 0) continue;
            m_filters[i] = command.filters[i];
            m_voice.setFilterParams(i, m_filters[i]);
        }
    }
    if ((command.flags & STR_CMD_MATRIX) != 0) m_voice.setMatrix(command.matrix);
    if ((flags & STR_CMD_STOP) != 0) stop(t, command.stopFade, command.stopCurve);
}

void CMsndStrPlayer::setTracks(const SStrCommand& command, std::uint32_t t) {
    // Bit i of the mask selects track i: a mask of 5 changes tracks 0 and 2 and leaves the others,
    // with any fades they have, alone.
    for (std::uint32_t i = 0; i < kStrTracks; ++i) {
        if ((command.trackMask & (1u << i)) == 0) continue;
        m_tracks[i].setTarget(command.trackVolumes[i], command.trackFades[i], t, streamRuns());
        m_voice.setTrackVolume(i, m_tracks[i].current);
    }
}

// Once the old stream is stopped, play has two outcomes: playing with the voice set up, or the
// failed bit alone. The lock is released twice on the way, around opening the reader and around
// starting the voice.
void CMsndStrPlayer::play(SStrCommand& command, std::uint32_t t) {
    stopNow();
    // Whatever played is gone with its state.
    m_state &= STR_STATE_FAILED;

    // Pan, filters and matrix reach the voice once it exists.
    const bool hasPan = (command.flags & STR_CMD_PAN) != 0;
    const float pan = hasPan ? command.pan : 0.0f;
    command.flags &= ~STR_CMD_PAN;
    if ((command.flags & STR_CMD_FILTERS) != 0) {
        for (std::uint32_t i = 0; i < 2; ++i) {
            if ((command.filterMask & (1u << i)) != 0) m_filters[i] = command.filters[i];
        }
        command.flags &= ~STR_CMD_FILTERS;
    }
    const bool hasMatrix = (command.flags & STR_CMD_MATRIX) != 0;
    command.flags &= ~STR_CMD_MATRIX;

    const std::uint32_t options = command.options;
    m_volume.finish();
    m_pitch.finish();
    // Without its option bit a value carries over from the previous stream: a volume of 0.3 stays
    // 0.3 for the next play. The outer volume is not touched by a play at all.
    if ((options & STR_OPT_VOLUME) != 0) m_volume.reset(command.initialVolume);
    if ((options & STR_OPT_PITCH) != 0) m_pitch.reset(command.initialPitch);
    if ((options & STR_OPT_SEND_LEVEL) != 0) m_sendLevel = command.initialSendLevel;
    if (command.tracks != nullptr) {
        const std::uint32_t count = std::min(command.trackCount, kStrTracks);
        for (std::uint32_t i = 0; i < count; ++i) {
            const SStrTrackVolume& pair = command.tracks[i];
            // The callers check the index; one past the six faders is ignored here.
            if (pair.track < kStrTracks) m_tracks[pair.track].reset(pair.volume);
        }
    }

    // Frames are the default unit. The zero option overrides whatever position the command holds.
    std::uint32_t mode = STR_POSITION_FRAMES;
    std::uint32_t position = command.position;
    switch (options & STR_OPT_POSITION_MASK) {
        case STR_OPT_POSITION_MILLISECONDS:
            mode = STR_POSITION_MILLISECONDS;
            break;
        case STR_OPT_POSITION_FRACTION:
            mode = STR_POSITION_FRACTION;
            break;
        case STR_OPT_POSITION_ZERO:
            position = 0;
            break;
        default:
            break;
    }

    // The command's use of the file is taken over here and given back right after openReader,
    // whether that succeeded or not. Clearing the pointer keeps it from being released twice.
    CMsndStrFile* file = command.file;
    command.file = nullptr;
    win32::LeaveCriticalSection(&m_lock);
    win32::HRESULT hr = m_slot.openReader(file, command.offset);
    if (file != nullptr) file->releaseUse();
    if (win32::SUCCEEDED(hr)) hr = m_slot.startAt(mode, position);
    win32::EnterCriticalSection(&m_lock);

    if (win32::SUCCEEDED(hr)) {
        // The curve is only set up here. Its clock starts in resumeFaders, so a stream started
        // paused begins its fade-in with the later resume.
        if (command.fadeInTime != 0) {
            m_state |= STR_STATE_FADING_IN;
            m_curve.startFade(static_cast<float>(command.fadeInTime), 0.0f, 1.0f,
                              command.fadeInCurve);
        } else {
            m_curve.reset(1.0f);
        }
        if (command.playLoopCount != 0) m_state |= STR_STATE_LOOPS;
        const bool startPaused = (options & STR_OPT_START_PAUSED) != 0;
        if (startPaused) {
            m_state |= STR_STATE_PAUSED;
            // At 0, so that a later resume with a fade rises from silence.
            m_pause.reset(0.0f);
        } else {
            m_pause.reset(1.0f);
        }
        const std::uint32_t startFlags = STR_START_PAUSED |
                                         (options & (STR_OPT_FRONT_CENTRE | STR_OPT_LEVEL_METER)) |
                                         (m_positional ? STR_START_POSITIONAL : 0u);
        // Selector 0 in the command means the default given at create.
        const std::uint8_t selector =
            command.outputSelector != 0 ? command.outputSelector : m_outputSelector;
        const float startGain = gain();
        win32::LeaveCriticalSection(&m_lock);
        hr = m_voice.start(&m_slot, kPlayerVoiceFlags, startGain, 1.0f, command.playLoopCount,
                           startFlags, selector);
        win32::EnterCriticalSection(&m_lock);

        if (win32::SUCCEEDED(hr)) {
            m_state |= STR_STATE_PLAYING;
            m_voice.setSendLevel(m_sendLevel);
            m_voice.setFilterParams(0, m_filters[0]);
            m_voice.setFilterParams(1, m_filters[1]);
            m_voice.setMatrix(hasMatrix ? command.matrix : nullptr);
            // Marked paused first because resume would otherwise return before starting the fader
            // clocks and the voice.
            if (!startPaused) {
                // The voice waits paused: the resume starts it with every fader.
                m_state |= STR_STATE_PAUSED;
                resume(t, 0);
            }
            if (m_positional) {
                m_voice.setPan3D(m_emitter.panX, m_emitter.panY);
            } else {
                m_voice.setPan(pan);
            }
            playCarriedOut();
            return;
        }
    }
    // Reached when the reader could not be opened or positioned, or the voice did not start.
    // stopNow clears up whichever part was made.
    stopNow();
    m_state = STR_STATE_FAILED;
    playCarriedOut();
}

void CMsndStrPlayer::playCarriedOut() {
    // A play posted while this one ran with the lock released is still to come.
    if ((m_pending.flags & STR_CMD_PLAY) == 0) m_playPending = 0;
}

std::int32_t CMsndStrPlayer::stop(std::uint32_t t, std::uint32_t fade, std::uint32_t curve) {
    // The fade starts from the curve's present value, so a stop halfway through a fade-in does not
    // jump up first. Times above 30000 ms are cut to that. updateFaders does the actual stop when
    // the curve has reached its end.
    if (fade != 0) {
        if ((m_state & STR_STATE_PLAYING) == 0) return 1;
        m_curve.startFade(static_cast<float>(std::min(fade, kMaxStopFade)), m_curve.current, 0.0f,
                          curve);
        // In a pause the clock is left alone; resumeFaders starts it, and the fade-out is heard
        // after the resume.
        if ((m_state & STR_STATE_PAUSED) == 0) {
            m_curve.startClock(t);
            applyGain();
        }
        m_state = (m_state & ~kPlayerFadeInOutBits) | STR_STATE_FADING_OUT;
        return 0;
    }
    stopNow();
    return 0;
}

// The lock must be held once on entry and is held again on return, but callers may have posted in
// between. The voice stops before the reader that feeds it. Of the state only the fade bits are
// cleared here; the playing and paused bits are left to the caller.
void CMsndStrPlayer::stopNow() {
    win32::LeaveCriticalSection(&m_lock);
    m_voice.stop();
    m_slot.stopReader();
    win32::EnterCriticalSection(&m_lock);
    m_slot.releaseReader();
    finishFades();
    m_state &= ~kPlayerFadeBits;
}

// The pause and outer volume faders are left out: the outer volume runs on without a stream, and
// play resets the pause fader itself.
void CMsndStrPlayer::finishFades() {
    m_curve.finish();
    m_volume.finish();
    m_pitch.finish();
    for (SLinearFader& track : m_tracks) track.finish();
}

void CMsndStrPlayer::pause(std::uint32_t t, std::uint32_t fade) {
    if (!streamRuns()) return;
    if (fade == 0) {
        m_pause.setTarget(0.0f, 0, t, true);
        pauseProper(t);
        return;
    }
    // The stream plays on while this fades; updateFaders calls pauseProper when the fader arrives
    // at 0.
    m_pause.setTarget(0.0f, fade, t, true);
    m_state = (m_state | STR_STATE_PAUSING) & ~STR_STATE_RESUMING;
}

void CMsndStrPlayer::pauseProper(std::uint32_t t) {
    freezeFaders(t);
    m_voice.pause(1);
    m_state = (m_state | STR_STATE_PAUSED) & ~(STR_STATE_PAUSING | STR_STATE_RESUMING);
}

// Handles two situations: a stream still running, perhaps in the middle of a pausing fade, has its
// pause fader turned round; a paused one also needs its clocks and its voice started.
void CMsndStrPlayer::resume(std::uint32_t t, std::uint32_t fade) {
    if ((m_state & STR_STATE_PLAYING) == 0) return;
    bool gainDue = false;
    if (fade != 0) {
        m_pause.setTarget(1.0f, fade, t, true);
        m_state |= STR_STATE_RESUMING;
    } else {
        const float before = m_pause.current;
        m_pause.setTarget(1.0f, 0, t, true);
        // A pausing fade cut short leaves the gain behind as well as a resuming one.
        gainDue = (m_state & STR_STATE_RESUMING) != 0 || m_pause.current != before;
        m_state &= ~STR_STATE_RESUMING;
    }
    m_state &= ~STR_STATE_PAUSING;
    if ((m_state & STR_STATE_PAUSED) == 0) {
        if (gainDue) applyGain();
        return;
    }
    // Clocks first, then every level, and the voice last, so that the first sound after the pause
    // already has the right gain, track volumes and pitch.
    resumeFaders(t);
    applyGain();
    applyAllTracks();
    applyPitch();
    m_voice.pause(0);
    m_state &= ~STR_STATE_PAUSED;
}

void CMsndStrPlayer::freezeFaders(std::uint32_t t) {
    if (m_curve.waiting == 0) m_curve.waiting = 1;
    m_pause.freeze(t);
    m_volume.freeze(t);
    m_pitch.freeze(t);
    for (SLinearFader& track : m_tracks) track.freeze(t);
}

void CMsndStrPlayer::resumeFaders(std::uint32_t t) {
    m_curve.startClock(t);
    m_pause.resume(t);
    m_volume.resume(t);
    m_pitch.resume(t);
    for (SLinearFader& track : m_tracks) track.resume(t);
}

// streamRuns() is asked anew before each group, because the group before may have stopped or
// paused the stream. A pause completed here thus freezes the volume, pitch and track fades before
// they are updated for this time.
bool CMsndStrPlayer::updateFaders(std::uint32_t t) {
    bool changed = m_outerVolume.update(t);
    if (streamRuns()) {
        // The update stands left of the || so that it is carried out even when 'changed' is
        // already true.
        changed = m_curve.update(t) || changed;
        if ((m_state & kPlayerFadeInOutBits) != 0 && !m_curve.fading()) {
            // Tells the two finished fades apart by where they ended: a fade-out at 0 stops the
            // stream, a fade-in at 1 just loses its bit.
            if (m_curve.current < kStopLevel) {
                stopNow();
                m_state &= STR_STATE_FAILED;
            } else {
                m_state &= ~kPlayerFadeInOutBits;
            }
        }
    }
    if (streamRuns()) {
        changed = m_pause.update(t) || changed;
        if (!m_pause.fading()) {
            if ((m_state & STR_STATE_PAUSING) != 0) {
                pauseProper(t);
            } else {
                m_state &= ~STR_STATE_RESUMING;
            }
        }
    }
    if (streamRuns()) {
        changed = m_volume.update(t) || changed;
        if (m_pitch.update(t)) applyPitch();
        for (std::uint32_t i = 0; i < kStrTracks; ++i) {
            if (m_tracks[i].update(t)) m_voice.setTrackVolume(i, m_tracks[i].current);
        }
    } else if ((m_state & STR_STATE_PLAYING) == 0) {
        const float before = gain();
        finishFades();
        m_pause.finish();
        changed = changed || gain() != before;
    }
    if (changed) applyGain();
    if (!m_volume.fading()) m_state &= ~STR_STATE_VOLUME_FADE;
    if (!m_pitch.fading()) m_state &= ~STR_STATE_PITCH_FADE;

    // A waiting fader does not count, so a paused stream lets the control thread sleep until a
    // command or event, while an outer volume fade still keeps it waking.
    const auto runs = [](const SLinearFader& f) { return f.fading() && f.waiting == 0; };
    bool fading = runs(m_outerVolume) || runs(m_pause) || runs(m_volume) || runs(m_pitch) ||
                  (m_curve.fading() && m_curve.waiting == 0);
    for (const SLinearFader& track : m_tracks) fading = fading || runs(track);
    return fading;
}

}  // namespace msnd
