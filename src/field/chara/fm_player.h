// Provisional: least player, a field character with a yaw, holding the party leader's engine
// character while it stands on the field.
//
// The player singleton: set while one lives (the newest), cleared when it dies. Its yaw is the
// y of its brain's rotation. The engine character it holds (holdEngineChara) is given back to
// the character factory when the player dies, and taken out of its scene manager first while
// that manager is still the stage core's (a manager that went with its stage is not touched).
// Game thread only.
#pragma once

#include <cstdint>

#include "field/chara/fm_character.h"

class Chara;
namespace vantor {
class VNSceneManager;
}

class FMPlayer : public FMICharacter {
public:
    FMPlayer();
    explicit FMPlayer(std::int32_t charaId);
    ~FMPlayer() override;
    FMPlayer(const FMPlayer&) = delete;
    FMPlayer& operator=(const FMPlayer&) = delete;

    // The live player, or null.
    static FMPlayer* instance();
    bool isPlayer() const override { return true; }
    float yaw() const { return getModelVector().y; }
    // Needs a brain; nothing without one.
    void setYaw(float radians) { setRotationY(radians); }

    // Takes the factory's character (released at death) and, with a scene manager, puts it into
    // its render list 0; a previous one is dropped first. Null drops only.
    void holdEngineChara(Chara* held, vantor::VNSceneManager* scene);
    void dropEngineChara();
    Chara* engineChara() const { return m_held; }

private:
    Chara* m_held = nullptr;
    vantor::VNSceneManager* m_scene = nullptr;  // not owned
};
