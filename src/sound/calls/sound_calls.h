// The game's sound calls: sound effects by id 0..820, music by number 0..212 on channels 0 and 1,
// voices by number 0..15999 on slots 0..2, the voice language, and the once-only start of the
// game's sound. Each call goes to one of the engine's sound objects (music channels, sound-effect
// player, voice player); the tables that turn numbers into banks, lists and paths live here.
//
// Without a device the objects play nothing; the music channels and the voice slots then keep
// what was asked for, which tests script (setVoiceSlotPlaying, setVoiceSlotLevel). Every call
// that makes or stops sound is also handed to the call hook as one line ("playBgm 150 0",
// "fadeInBgm 1 0", "stopBgm 1 0", "stopBgmNow 0", "playVoice 12366 1", "stopVoice 0",
// "playSe 271", "playSeAt 261 10 0 5 far 50000 near 1000", "stop3dSeById 261",
// "setNextSeVolume 0.5", "setSePitch 0.5"), and so are the one-shot settings of
// the next sound effect and of a channel's next start and its volume fades ("setNextSePan 64",
// "setNextSeDelay 0", "setBgmStartInFrames 1 0", "setBgmStartVolume 0.5 1", "fadeBgmVolume 2 0.5
// 0", and the environment loop's "setEnvStartVolume 0.3" and "setEnvVolume 0 1"), out-of-range
// calls included; queries are not reported. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sound/msnd/msnd_listener.h"

namespace vantor {
class VNSoundBuffer3D;
}

constexpr std::int32_t kSeIdCount = 821;
constexpr std::int32_t kSeKinds = 5;
constexpr std::int32_t kBgmLast = 212;
constexpr std::int32_t kVoiceNumberLast = 15999;
constexpr std::int32_t kVoiceSlotCount = 3;
constexpr std::int32_t kVoiceSeriesRows = 16;

// --- Sound effects ---------------------------------------------------------------------------
// Kind 0..2 plays the id's index from that bank, kind 3 the stream sound effect, kind 4 the
// environment loop on music channel 2. Answers the id.
std::int32_t playSe(std::int32_t id);
// A bank sound effect on a positioned voice: the voice 0..31, or -1.
std::int32_t playSeAt(std::int32_t id, const msnd::SVector4& position, float farDistance,
                      float nearDistance);
void stopSe(std::int32_t id);
// One-shot settings of the next bank sound effect.
void setNextSeVolume(float factor);
void setNextSeDelay(float seconds);
void setNextSePan(float value128);
// Clamped to -1..1; also channel 2's next pitch.
void setSePitch(float pitch);
void setSeVolumeAll(float factor);
void setEnvStartVolume(float factor);
void setEnvVolume(float level, float seconds);
void setPlayingSePitch(std::int32_t id, float pitch);
// Positioned voices 0..31 (the handles playSeAt answers); other values are ignored.
void stop3dSeVoice(std::int32_t index);
// The voice's record (position and changed flag); null outside 0..31.
vantor::VNSoundBuffer3D* getSe3DVoice(std::int32_t index);
// The voice's position, marked changed: the player's next update sends it. Not reported (a line
// voice moves every frame).
void setSe3DVoicePosition(std::int32_t index, const msnd::SVector4& position);
// The sound device applies the pending voice changes at once; nothing without a device.
void soundDeviceUpdate();
void stop3dSeById(std::int32_t id);
void setStreamSePan(float value128);
void setStreamSePitch(float pitch);
std::int32_t countFreeSeVoices();
std::int32_t countFree3dSeVoices();
// The kind 0..4 of the id; -1 outside 0..820.
std::int32_t seKind(std::int32_t id);
// The id's index within its kind (the id itself while the kind's first id is unknown).
std::int32_t toKindIndex(std::int32_t id);
// The first id of kind 0..4, -1 until the tables are loaded.
std::int32_t seKindFirstId(std::int32_t kind);
// The handle registration gave bank-list row 0..4 (-1 none).
std::int32_t seBankHandle(std::int32_t row);

// --- Music -----------------------------------------------------------------------------------
// Marks the number heard and plays the row's path (or a downloadable replacement) on the
// channel, looping; the music already playing there goes on unless forced. Answers the number.
std::int32_t playBgm(std::int32_t number, std::int32_t channel, std::int32_t pack = -1,
                     std::int32_t track = -1, bool force = false, bool noDownloadable = false);
// The old music fades out over the seconds while the new one starts on the other physical
// channel at the old one's fraction and fades in.
std::int32_t crossFadeBgm(std::int32_t number, float seconds, std::int32_t channel);
void fadeInBgm(float seconds, std::int32_t channel);
void stopBgm(float seconds, std::int32_t channel);
void stopBgmNow(std::int32_t channel);
void fadeBgmVolume(float seconds, float level, std::int32_t channel);
void setBgmFadeLevel(float level, std::int32_t channel);
void setBgmPaused(bool paused, std::int32_t channel);
void setBgmStartInFrames(bool inFrames, std::int32_t channel);
void setBgmStartVolume(float factor, std::int32_t channel);
void setBgmPitch(float pitch, std::int32_t channel);
void setBgmPitchNow(float pitch, std::int32_t channel);
void setBgmStartPosition(float position, std::int32_t channel);
void setBgmLoop(bool loop, std::int32_t channel);
// Loads a path into channel 0 without starting it.
void loadBgm(const char* path);
// The music number, pack and track recorded for the physical channel 0..1 (-1 otherwise).
std::int32_t getBgmNumber(std::int32_t channel);
std::int32_t getBgmPack(std::int32_t channel);
std::int32_t getBgmPackTrack(std::int32_t channel);
bool isBgmPlaying(std::int32_t channel);
bool isBgmPaused(std::int32_t channel);
float getBgmProgress(std::int32_t channel);
bool isWorldMapBgm(std::int32_t number);
// The first row whose lookup path contains the text, else -1.
std::int32_t findBgmByName(const char* text);
void setBgmHeard(std::int32_t number, bool heard);
void setBgmDisabled(bool disabled);
void setDlcBgmDisabled(bool disabled);
// The play path of music 0..212 ("DISC:Sound/BGM/" + stem + ".zvs"); empty for others.
const char* bgmPlayPath(std::int32_t number);
// Its lookup path (stem + ".bgl").
const char* bgmLookupPath(std::int32_t number);

// --- Voices ----------------------------------------------------------------------------------
std::int32_t playVoice(std::int32_t number, std::int32_t slot);
std::int32_t playVoiceAnySlot(std::int32_t number);
std::int32_t playVoice3d(std::int32_t number, float farDistance, float nearDistance,
                         const msnd::SVector4& position);
std::int32_t playVoice3dOnSlot(std::int32_t number, float farDistance, float nearDistance,
                               const msnd::SVector4& position, std::int32_t slot);
void stopVoice(std::int32_t slot);
void stopVoiceNumber(std::int32_t number);
// The first slot holding the number decides.
bool isVoicePlaying(std::int32_t number);
bool isVoiceSlotPlaying(std::int32_t slot);
// -1 when the slot holds none and for a slot outside 0..2.
std::int32_t getVoiceSlotNumber(std::int32_t slot);
std::int32_t voiceNumberOnSlot(std::int32_t slot);
// The output level of the slot's voice; 0 when it holds none.
float voiceLevelOnSlot(std::int32_t slot);
std::int32_t findPlayingVoiceSlot(std::int32_t number);
bool isVoiceAssigned(std::int32_t number);
void setVoicePan(float value128);
void setVoicePitch(float pitch);
void setVoiceVolume(float factor);
void setVoiceSlotPan(float value128, std::int32_t slot);
void setVoiceSlotPitch(float pitch, std::int32_t slot);
void setVoiceSlotVolume(float factor, std::int32_t slot);
std::int32_t voiceSeriesOf(std::int32_t number);
// The voice-volume option x 0.01.
float getVoiceVolumeSetting();
// The voice-language option (may differ from the language last applied).
std::int32_t getVoiceLanguage();
// The language last applied; -1 before the first.
std::int32_t currentVoiceLanguage();
// The first "Sound/Voice" of the path replaced by "Sound/EnglishVoice".
void toEnglishVoicePath(const char* path, char* out, std::size_t outSize);
// Registers the 16 series in the language's folder; false when the application quits.
bool setVoiceLanguage(std::int32_t language);
bool applyVoiceLanguage();
// The data and index paths of voice series row 0..15 (empty outside).
const char* voiceSeriesDataPath(std::int32_t row);
const char* voiceSeriesIndexPath(std::int32_t row);
// Tests without a device: whether a slot's voice plays and the level it reports while it does.
void setVoiceSlotPlaying(std::int32_t slot, bool playing);
void setVoiceSlotLevel(std::int32_t slot, float level);

// --- Start ------------------------------------------------------------------------------------
// Loads the sound-effect tables, then applies the voice language; false when already ready or
// when either stops early (the ready flag stays clear).
bool initSound();
bool loadSeTables();
bool isSoundReady();

// Receives every call that makes or stops sound as one line; null (the default) none.
using SoundCallHook = void (*)(const char* line);
void setSoundCallHook(SoundCallHook hook);

// Tests: every table, record and flag back to its start (ready clear, language -1).
void resetSoundCallsForTest();
