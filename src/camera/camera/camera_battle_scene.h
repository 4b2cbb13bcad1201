// The battle scene as the battle camera kinds see it (the battle implements it and hands it to
// its camera's controllers): two sides with a first actor each, actor groups by number (5, 6, 7
// and 20) and the scene-info record. Pointers answered are good for the frame. Game thread only.
#pragma once

#include <cstdint>

#include "gfx/model/gfx_math.h"

class CameraChara;

struct CameraBattleSceneInfo {
    Vector4 viewOffset{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 rotation{0.0f, 0.0f, 0.0f, 0.0f};
    std::uint8_t lock = 0;
};

class CameraBattleScene {
public:
    virtual ~CameraBattleScene() = default;
    // The first actor of side 0 or 1; null when the side has none.
    virtual CameraChara* firstActor(std::int32_t side) const = 0;
    // The actors of group 5, 6, 7 or 20 (0 for another group).
    virtual std::int32_t groupSize(std::int32_t group) const = 0;
    virtual CameraChara* groupActor(std::int32_t group, std::int32_t index) const = 0;
    // The group (6 or 7) the side chose; the other of the two is the side's opposite group.
    virtual std::int32_t sideGroup(std::int32_t side) const = 0;
    // Null when the scene has none.
    virtual const CameraBattleSceneInfo* sceneInfo() const = 0;
};
