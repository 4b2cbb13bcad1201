// The battle as the parts below its game mode see it: the mode implements this, and the battle's
// tests implement it with a recording context. The states reach the mode only through it.
// Game thread only.
#pragma once

#include <cstdint>

struct BtlReturn;

class BtlContext {
public:
    virtual ~BtlContext() = default;

    // Asks the game-mode manager for another update pass in this frame.
    virtual void setRepeat(bool repeat) = 0;
    // 0 victory, 2 defeat, 3 escape, -1 the battle goes on.
    virtual std::int32_t getOutcome() = 0;
    // The requester's result record; may be null.
    virtual BtlReturn* battleReturn() = 0;

    // The opening: the field's set-up, whether the field, every character and the resources are
    // ready, the start proper and the music.
    virtual void setUpField() = 0;
    virtual bool sceneReady() = 0;
    virtual void startBattle() = 0;
    virtual void playBattleMusic() = 0;
    virtual void setSceneHidden(bool hidden) = 0;
    virtual void setSkipAllowed(bool allowed) = 0;
    // The field act whose action has not been waited for.
    virtual bool fieldActRunning() = 0;
    // The music to resume after the battle and whether a requested battle runs without its
    // opening and results.
    virtual std::int32_t fieldMusic() = 0;
    virtual bool noOpening() = 0;
    virtual void requestPopBattleGroup() = 0;
    // What a key-log run's outcome asks of the characters.
    virtual void knockOutParty() = 0;
    virtual void setEscapeFlag() = 0;
    // The framework's clamp of the frame time.
    virtual void setFrameTimeLimit(float seconds) = 0;
};

// Called by the opening while the scene is not ready yet, before it looks again; none by default.
// The key-log runs wait there for the loading thread, so that the frame the battle starts in does
// not depend on its speed.
using BattleLoadWait = void (*)(BtlContext& battle);
void setBattleLoadWait(BattleLoadWait wait);
BattleLoadWait battleLoadWait();

