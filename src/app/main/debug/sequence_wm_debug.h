// Development sequence: the world map started at its first point, with the point fully known
// and party member 0 in the party when no member is active. The frame is the game-mode
// sequence's: it ends when the map's layer empties. Nothing in the game makes it. Game thread
// only.
#pragma once

#include <cstdint>

#include "app/main/sequence_game_mode.h"

class SequenceWMDebug : public SequenceGameMode {
public:
    static constexpr std::int32_t kStartPoint = 0;
    static constexpr std::int32_t kPointKnowledge = 15;
    static constexpr std::uint32_t kBackgroundAfter = 0xFFA05000u;

    SequenceWMDebug();
    // The clear colour becomes kBackgroundAfter.
    ~SequenceWMDebug() override;
};
