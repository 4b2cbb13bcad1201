// The mouth tracker: voice-level sampling per slot and the talk-expression switching.
#include "widgets/balloon/balloon_mouth_tracker.h"

#include "sound/calls/sound_calls.h"
#include "widgets/balloon/balloon_acting.h"

// Turns the levels of three voice slots into start and end commands for the talk expression of the
// speaking characters. A channel is filled by start; update then compares its voice with the one
// on the slot of the same index and drops the channel when they differ. Ending a channel sends
// commands through m_acting, here too, so an acting player that is set must outlive the tracker.
BalloonMouthTracker::~BalloonMouthTracker() {
    for (std::int32_t i = 0; i < kChannelCount; ++i) stop(i);
}

void BalloonMouthTracker::start(std::int32_t channel, const Channel& record) {
    if (channel < 0 || channel >= kChannelCount) return;
    // Comes before the record is checked, so a record without voice or entries still ends what the
    // channel was playing.
    stop(channel);
    if (record.voice < 0 || record.entries.empty()) return;
    Channel& ch = m_channels[static_cast<std::size_t>(channel)];
    ch = record;
    if (ch.sampleIndex < 0 || ch.sampleIndex >= static_cast<std::int32_t>(kSampleCount))
        ch.sampleIndex = 0;
}

void BalloonMouthTracker::stop(std::int32_t channel) {
    if (channel < 0 || channel >= kChannelCount) return;
    Channel& ch = m_channels[static_cast<std::size_t>(channel)];
    // Has to precede clear, which empties the entries the end commands are sent for.
    playAll(ch, false);
    clear(ch);
    ch.expression = -1;
    ch.voice = -1;
}

void BalloonMouthTracker::stopByVoice(std::int32_t voice) {
    for (std::int32_t i = 0; i < kChannelCount; ++i) {
        if (m_channels[static_cast<std::size_t>(i)].voice == voice) {
            stop(i);
            return;
        }
    }
}

void BalloonMouthTracker::reset() {
    for (Channel& ch : m_channels) {
        clear(ch);
        ch.expression = -1;
        ch.voice = -1;
    }
}

void BalloonMouthTracker::update() {
    for (std::int32_t i = 0; i < kChannelCount; ++i) {
        Channel& ch = m_channels[static_cast<std::size_t>(i)];
        const std::int32_t v = voiceNumberOnSlot(i);
        if (v != ch.voice) {
            // Leaves the channel's voice at -1, so a slot that reports -1 matches again on the
            // next frame.
            stop(i);
            if (v >= -1 && !isVoicePlaying(v)) {
                for (Channel& other : m_channels) {
                    if (other.voice == v) clear(other);
                }
            }
            continue;
        }
        const float level = voiceLevelOnSlot(i);
        // In a ring of zeros a first level of 0.02 averages 0.004 and stays silent; a second one
        // averages 0.008 and opens the mouth.
        ch.samples[static_cast<std::size_t>(ch.sampleIndex)] = level;
        ch.sampleIndex = (ch.sampleIndex + 1) % static_cast<std::int32_t>(kSampleCount);
        // Summed wide, so that five samples at a threshold average to the threshold exactly.
        double sum = 0.0;
        for (const float s : ch.samples) sum += s;
        const double mean = sum / static_cast<double>(kSampleCount);
        // An index loop: the commands never touch the entries, but stay clear of iterators.
        for (std::size_t e = 0; e < ch.entries.size(); ++e) {
            std::int32_t& state = ch.entries[e].second;
            const bool closed = state == MOUTH_CLOSED || state == MOUTH_STARTED;
            // A level of exactly zero closes at once, without waiting for the older samples to
            // leave the ring.
            if (level == 0.0f || mean <= kSilentLevel) {
                if (state <= MOUTH_LOUD) playAll(ch, false);
                state = MOUTH_CLOSED;
            } else {
                if (closed) playAll(ch, true);
                state = mean > kLoudLevel ? MOUTH_LOUD : MOUTH_TALKING;
            }
        }
    }
}

void BalloonMouthTracker::playAll(const Channel& ch, bool start) {
    if (m_acting == nullptr) return;
    for (const auto& entry : ch.entries) m_acting->play(entry.first, -1, ch.expression, start);
}

void BalloonMouthTracker::clear(Channel& ch) {
    ch.entries.clear();
    ch.samples.fill(0.0f);
    ch.sampleIndex = 0;
}
