// Provisional: the least person. A field character of brain kind 2 that keeps its people record
// and is placed from it (metres and degrees), with its friendship index; no talk icon, remarks
// or battle reset yet. Game thread only.
#pragma once

#include <cstdint>

#include "field/chara/fm_character.h"

struct FieldNpcData;

class FMNpc : public FMICharacter {
public:
    // FMICharacter(charaId, -1, motionTag, brainKind); setupChara(charaId, placementA,
    // placementB, defer) with defer when no event with an id runs and the engine character is
    // not registered (never for id 0); friendIndex from charaToFriendIndex.
    FMNpc(std::int32_t charaId, std::int32_t motionTag, std::int32_t brainKind,
          std::int32_t placementA, std::int32_t placementB, const FieldNpcData* record);

    bool updateVisibility(float dt) override;
    // Once: attachments, the stage core's scene list 0, the brain of brainKind when
    // none, placement rotation and motion (MOTION_F_WAIT without a record), a random motion
    // frame, white; unless immediate a fade from grey over 0.2 s.
    void activate(bool immediate) override;
    // The engine character's resources are loaded (true without one).
    bool isReady() const override;
    // Position from the record (x 100, y on the ground below), rotation and motion; true.
    bool placeAtSpawn();

    const FieldNpcData* placement;  // not owned; may be null
    float tweetTimer = 0.0f;
    std::int32_t friendIndex = -1;
};
