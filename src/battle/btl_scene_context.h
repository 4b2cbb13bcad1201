// Provisional: the battle scene context as a record that tests fill, until the battle lands.
// It answers the camera's battle-scene questions: two sides with their first actors, actor groups
// 5, 6, 7 and 20 as lists of characters (not owned), the group each side chose, and the
// scene-info record. Game thread only.
#pragma once

#include <array>
#include <cstdint>

#include "app/memory/std_allocator.h"
#include "camera/camera/camera_battle_scene.h"

class BtlSceneContext : public CameraBattleScene {
public:
    CameraChara* firstActor(std::int32_t side) const override;
    std::int32_t groupSize(std::int32_t group) const override;
    CameraChara* groupActor(std::int32_t group, std::int32_t index) const override;
    std::int32_t sideGroup(std::int32_t side) const override;
    const CameraBattleSceneInfo* sceneInfo() const override { return hasInfo ? &info : nullptr; }

    // The list of group 5, 6, 7 or 20; null for another number.
    vantor::Vector<CameraChara*>* group(std::int32_t number);
    const vantor::Vector<CameraChara*>* group(std::int32_t number) const;

    std::array<CameraChara*, 2> firstActors{nullptr, nullptr};
    // The group (6 or 7) each side chose.
    std::array<std::int32_t, 2> chosenGroups{6, 7};
    vantor::Vector<CameraChara*> group5;
    vantor::Vector<CameraChara*> group6;
    vantor::Vector<CameraChara*> group7;
    vantor::Vector<CameraChara*> group20;
    CameraBattleSceneInfo info;
    bool hasInfo = false;
};
