// The game-mode sequences: a sequence that owns one game-mode manager and runs its frame, the
// title sequence (first mode the title) and the debug field sequence (first mode field map 228).
//
// The first mode exists when the constructor returns. When layer 0 of the manager is empty after
// an update the sequence sets its own pop request. Game thread only.
#pragma once

#include <cstdint>

#include "app/framework/sequence.h"

class GameModeManager;
struct GAMEMODE_CREATE_DATA;

class SequenceGameMode : public vantor::VNSequenceBase {
public:
    // Creates the manager only.
    SequenceGameMode();
    // Creates the manager and starts a request of that type.
    explicit SequenceGameMode(std::int32_t type);
    ~SequenceGameMode() override;

    // Replaces layer 0's group with the requested mode and carries the request out at once.
    void start(const GAMEMODE_CREATE_DATA& request);

    void preUpdate(float frameTime) override;
    void update(float frameTime) override;
    void draw() override;

    GameModeManager* getManager() const { return m_manager; }

private:
    GameModeManager* m_manager = nullptr;
};

// The game's own sequence after the boot: its first mode is the title.
class SequenceTitle : public SequenceGameMode {
public:
    SequenceTitle();
};

// Debug: a field start on map 228 with party member 0 in the party. Nothing in the game makes it.
class SequenceField : public SequenceGameMode {
public:
    static constexpr std::int32_t kFieldMap = 228;
    SequenceField();
};
