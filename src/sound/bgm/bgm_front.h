// The game's sound front: music on the channels of the global BgmChannelSet, voices and rows of
// the sound table. A music channel plays only when its music's stream file exists; it stops at
// the end of a fade-out (advanced by updateBgm) or at once. Every call is handed to the call hook
// as one line ("playBgm 150 0", "fadeInBgm 1 0", "stopBgm 1 0", "stopBgmNow 0",
// "playVoice 12366 1", "playSe 271"), so tests and headless runs can follow the sound without
// audio; queries are not reported. Calls that do nothing (a number or channel out of range)
// are reported as they were made. Game thread only.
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
// Plays a voice on a voice slot (the title uses slot 1).
void playVoice(std::int32_t number, std::int32_t slot);
// Plays one row 0..820 of the sound table; others do nothing. Answers the row given.
std::int32_t playSe(std::int32_t row);

// Receives every call of the front as one line; null (the default) reports nothing.
using SoundCallHook = void (*)(const char* line);
void setSoundCallHook(SoundCallHook hook);
