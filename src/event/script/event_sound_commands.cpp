// The event's sound commands: voices, sound effects remembered in the event's ring so that the
// event can stop the most recent one of an id, and music on a channel.
#include <algorithm>
#include <cstdint>

#include "event/script/event.h"
#include "event/script/event_command_groups.h"
#include "platform/win32/win32.h"
#include "sound/calls/sound_calls.h"

namespace event_sound_commands {
namespace {

// Carries out one script command: executeSoundCommand switches on the command's first word, reads
// its operands from index 1 and passes them to the sound calls. It answers false for an empty or
// unknown command and true for the rest, whatever the sound call did. Playing and stopping effects
// share the ring and next-slot index in the event's data: a play writes at the index and advances
// it, a stop searches backwards from it.
constexpr std::int32_t kPlayVoice = 0x7500001F;
constexpr std::int32_t kPlayVoiceOfRange = 0x75000020;
constexpr std::int32_t kPlaySe = 0x75100001;
constexpr std::int32_t kStopSe = 0x75100002;
constexpr std::int32_t kPlayBgm = 0x75100003;
constexpr std::int32_t kStopBgmNow = 0x75100004;
constexpr std::int32_t kStopBgm = 0x75100005;
constexpr std::int32_t kFadeInBgm = 0x75100006;
constexpr std::int32_t kFadeBgmVolume = 0x75100007;
constexpr std::int32_t kPlaySe2 = 0x75100008;
constexpr std::int32_t kPlaySe3 = 0x75100009;
constexpr std::int32_t kPlaySe4 = 0x7510000A;

constexpr std::int32_t kVoiceSlot = 0;
constexpr auto kRingSlots = static_cast<std::int32_t>(EventData::kSoundEffectSlots);

// The value starts as the fallback, so a command too short to hold operand i yields the fallback.
std::int32_t operand(const EventCommand& cmd, int i, std::int32_t fallback) {
    std::int32_t value = fallback;
    readArgInt(cmd, i, value);
    return value;
}

// Operand i in hundredths.
float hundredths(const EventCommand& cmd, int i, std::int32_t fallback) {
    return static_cast<float>(operand(cmd, i, fallback)) / 100.0f;
}

// The ring's next-slot index, taken as 0 when it lies outside the ring.
std::int32_t nextSlot(const EventData& data) {
    const std::int32_t next = data.nextSoundEffectSlot();
    return next >= 0 && next < kRingSlots ? next : 0;
}

void playSoundEffect(EventData& data, const EventCommand& cmd) {
    const std::int32_t id = operand(cmd, 1, 0);
    // The settings apply to the next effect, so they come before playSe. Operands run id, delay,
    // volume, pan, pitch: {271, 50, 75, 3200, -25} gives delay 0.5, volume 0.75, pan 32 and pitch
    // -0.25.
    setNextSeVolume(hundredths(cmd, 3, 100));
    setSePitch(hundredths(cmd, 5, 0));
    setNextSePan(hundredths(cmd, 4, 6400));
    setNextSeDelay(hundredths(cmd, 2, 0));
    const std::int32_t played = playSe(id);
    const std::int32_t slot = nextSlot(data);
    // A negative answer from playSe still takes a slot, and the search in stopSoundEffect passes
    // over it.
    data.soundEffectRing()[static_cast<std::size_t>(slot)] = {played, id};
    data.setNextSoundEffectSlot((slot + 1) % kRingSlots);
}

// Stops the most recent remembered sound effect of the id and forgets it.
void stopSoundEffect(EventData& data, const EventCommand& cmd) {
    const std::int32_t id = operand(cmd, 1, 0);
    const std::int32_t next = nextSlot(data);
    // Begins at the slot written last; the final step reaches the next slot itself, the oldest
    // entry. Adding kRingSlots keeps the remainder from going negative: with ten slots, next 2 and
    // back 3 give slot 9.
    for (std::int32_t back = 1; back <= kRingSlots; ++back) {
        EventData::SoundEffectSlot& slot = data.soundEffectRing()[static_cast<std::size_t>(
            (next - back + kRingSlots) % kRingSlots)];
        if (slot.playedId < 0 || slot.requestedId != id) continue;
        stopSe(slot.playedId);
        // Without this, a second stop of the same id would find this slot again instead of the
        // earlier play.
        slot.playedId = -1;
        return;
    }
}

// A voice number plus a script-given offset: wraps instead of overflowing.
std::int32_t voicePlus(std::int32_t voice, std::int32_t offset) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(voice) +
                                     static_cast<std::uint32_t>(offset));
}

}  // namespace
}  // namespace event_sound_commands

bool executeSoundCommand(Event& event, const EventCommand& cmd) {
    using namespace event_sound_commands;
    if (cmd.empty()) return false;
    switch (cmd[0]) {
        case kPlayVoice:
            playVoice(operand(cmd, 1, -1), kVoiceSlot);
            return true;
        case kPlayVoiceOfRange: {
            const std::int32_t voice = operand(cmd, 1, -1);
            // At least 1, so the remainder never divides by zero. Voice 100 with count 3 picks 100
            // to 102; a count of 0 or -4 plays the voice itself.
            const std::int32_t count = std::max(operand(cmd, 2, 1), 1);
            playVoice(voicePlus(voice, win32::rand() % count), kVoiceSlot);
            return true;
        }
        case kPlaySe:
        case kPlaySe2:
        case kPlaySe3:
        case kPlaySe4:
            playSoundEffect(event.data(), cmd);
            return true;
        case kStopSe:
            stopSoundEffect(event.data(), cmd);
            return true;
        case kPlayBgm: {
            const std::int32_t channel = operand(cmd, 4, 0);
            // Both start settings are kept on the channel and must be in place before playBgm. A
            // missing volume means 0, not full.
            setBgmStartInFrames(operand(cmd, 3, 0) != 0, channel);
            setBgmStartVolume(hundredths(cmd, 2, 0), channel);
            playBgm(operand(cmd, 1, 0), channel, -1, -1, true);
            return true;
        }
        case kStopBgmNow:
            stopBgmNow(operand(cmd, 1, 0));
            return true;
        case kStopBgm:
            stopBgm(hundredths(cmd, 1, 0), operand(cmd, 2, 0));
            return true;
        case kFadeInBgm:
            fadeInBgm(hundredths(cmd, 1, 0), operand(cmd, 2, 0));
            return true;
        case kFadeBgmVolume:
            // The script gives volume before seconds, the call takes seconds first: {50, 200, 1}
            // fades to 0.5 over 2 seconds on channel 1.
            fadeBgmVolume(hundredths(cmd, 2, 0), hundredths(cmd, 1, 0), operand(cmd, 3, 0));
            return true;
        default:
            return false;
    }
}
