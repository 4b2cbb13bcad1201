// The character that shows a gimmick's model: an event brain it never steps, no collision move,
// no gravity; only the raw-motion stack, the alpha tween and curve, the engine advance and the
// camera fade, and nothing at all before its resources are loaded. Game thread only.
#pragma once

#include <cstdint>

#include "field/chara/fm_character.h"

class FMObject : public FMICharacter {
public:
    // setupChara(charaId, placementA, placementB, deferActivate), then setBrain(1, force).
    FMObject(std::int32_t charaId, std::int32_t placementA, std::int32_t placementB,
             bool deferActivate);

    bool update(float dt) override;
    bool updateVisibility(float dt) override;
    // Once: attachments, the stage core's scene list 0; unless immediate a fade from grey (0.3)
    // to white over 0.2 s.
    void activate(bool immediate) override;
    // The engine character's resources are loaded (true without one).
    bool isReady() const override;
};
