// Provisional: least field characters, records tests fill and find by event id.
//
// A field character as the camera sees it: anchor points 1 (the ray start above the feet) and
// 2 (the tracked height), the rotation from its brain, whether it has a brain, and the brain's
// ground flag. The registry maps event ids to characters it does not own. Game thread only.
#pragma once

#include <cstdint>

#include "camera/camera/camera_chara.h"

class FMICharacter : public CameraFieldChara {
public:
    Vector4 getAnchorPosition(std::int32_t kind) const override {
        return kind == 1 ? anchor1 : (kind == 2 ? anchor2 : Vector4{0.0f, 0.0f, 0.0f, 1.0f});
    }
    Vector4 getModelVector() const override {
        return brain ? modelVector : Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    }
    bool hasBrain() const override { return brain; }
    bool brainGroundFlag() const override { return brain && groundFlag; }

    Vector4 anchor1{0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 anchor2{0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 modelVector{0.0f, 0.0f, 0.0f, 0.0f};
    bool brain = true;
    bool groundFlag = false;
};

// The character must outlive its registration; a second one with the id replaces the first.
void registerFieldCharacter(std::int32_t eventId, FMICharacter* character);
void unregisterFieldCharacter(std::int32_t eventId);
void clearFieldCharacters();
// The character with the event id; null for none (and for -1).
FMICharacter* findFieldCharacter(std::int32_t eventId);
