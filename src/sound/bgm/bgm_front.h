// The game's sound front: music on the channels of the global BgmChannelSet, voices and rows of
// the sound table. With the channels' device the music plays through their stream players (a
// missing file stays silent); without it a channel only records that it plays when its music's
// stream file exists, and stops at the end of a fade-out (advanced by updateBgm) or at once. Every
// call is handed to the call hook as one line ("playBgm 150 0", "fadeInBgm 1 0", "stopBgm 1 0",
// "stopBgmNow 0", "playVoice 12366 1", "stopVoice 0", "playSe 271", "setSePitch 0.5"), so tests and
// headless runs can follow the sound without audio; queries and the test setters are not reported.
// Calls that do nothing (a number or channel out of range) are reported as they were made. Game
// thread only.
#pragma once

#include <cstdint>
#include <string>

// Starts music number 0..212 on channel 0..2; a number already playing there is not restarted.
// The further options are passed as the title passes them (-1, -1, 0, 0); they steer the
// downloadable-music choice, which is not built, and are unused so far.
void playBgm(std::int32_t number, std::int32_t channel, std::int32_t option1 = -1,
             std::int32_t option2 = -1, std::int32_t option3 = 0, std::int32_t option4 = 0);
// The stream file of music 0..212: "DISC:Sound/BGM/bgm" + three digits + ".zvs"; empty for
// any other number.
std::string bgmStreamPath(std::int32_t number);

// Fades the channel's music in from 0 to volume 1 over the seconds.
void fadeInBgm(float seconds, std::int32_t channel);
// Stops the channel's stream at once.
void stopBgmNow(std::int32_t channel);
// True while the channel's stream plays (stopBgm's fade-out included).
bool isBgmPlaying(std::int32_t channel);
// Advances the fades of every channel; a channel whose fade-out ends stops.
void updateBgm(float dt);
// Voices play on three slots 0..2 (the title uses slot 1). There is no audio device yet: a
// started voice is held by its slot but reports playing, with an output level, only once a
// test scripts it (setVoiceSlotPlaying, setVoiceSlotLevel).
// Starts voice 0..15999 on slot 0..2 in place of the slot's voice; other numbers and slots
// change nothing (the call is still reported). Answers the number.
std::int32_t playVoice(std::int32_t number, std::int32_t slot);
// Stops the slot's voice at once; the slot then holds none.
void stopVoice(std::int32_t slot);
// True while one of the three slots plays that voice number.
bool isVoicePlaying(std::int32_t number);
// The voice number slot 0..2 holds; -1 when it holds none and for any other slot.
std::int32_t voiceNumberOnSlot(std::int32_t slot);
// The output level of the slot's voice; 0 when the slot holds no voice or it does not play.
float voiceLevelOnSlot(std::int32_t slot);
// For tests: whether the slot's voice plays (a slot holding no voice never plays), and the
// level it reports while it does.
void setVoiceSlotPlaying(std::int32_t slot, bool playing);
void setVoiceSlotLevel(std::int32_t slot, float level);
// Plays one row 0..820 of the sound table; others do nothing. Answers the row given. The
// request carries the pending volume factor and the pitch offset; the factor then returns to 1.
std::int32_t playSe(std::int32_t row);
// Volume factor for the next sound effect played ("setNextSeVolume 0.5").
void setNextSeVolume(float factor);
// Pitch offset of the sound effects, clamped to -1..1 ("setSePitch 0.25", the value asked).
void setSePitch(float offset);
// The pending volume factor and the pitch offset.
float nextSeVolume();
float sePitch();

// Receives every call of the front as one line; null (the default) reports nothing.
using SoundCallHook = void (*)(const char* line);
void setSoundCallHook(SoundCallHook hook);
