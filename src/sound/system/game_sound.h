// The game's sound front: started once by the application's load step, after the game data.
//
// Its two set-ups (the sound-effect tables, then the voice language) have nothing to load yet:
// each succeeds unless a test hook says otherwise. The started flag is set only when both
// succeed, so a failed start may be tried again. Any thread; the flag is atomic.
#pragma once

namespace vantor {

// False when already started or when a set-up fails (the flag stays clear then).
bool startGameSound();
bool isGameSoundStarted();

// Tests: the answer of set-up 0 (sound-effect tables) and 1 (voice language); null: success.
using GameSoundSetupHook = bool (*)(int setup);
void setGameSoundSetupHook(GameSoundSetupHook hook);
// Tests: clears the started flag.
void resetGameSoundForTest();

}  // namespace vantor
