// The player: the field character the pad steers through its user brain, and what belongs to
// the body: footsteps chosen by the ground and the weather, the light that follows it, the blink
// after certain screens, the aura silhouette, the weapon variant, the tool position and the
// action window gimmicks and enemies test.
//
// The player singleton: set while one lives (the newest), cleared when it dies. Its engine
// character comes from the character factory through setupChara (or holdEngineChara) and goes
// back to it at death, out of the stage core's scene manager first while that manager is still
// in use. Game thread only.
#pragma once

#include <cstdint>

#include "camera/camera/util_blink.h"
#include "field/chara/fm_character.h"

namespace vantor {
class VNSceneManager;
}

class FMPlayer : public FMICharacter {
public:
    // The least form for tests: no engine character and no brain.
    FMPlayer();
    // FMICharacter(charaId, -1, motionTag, brainKind), the singleton, setupChara(charaId,
    // placementA, weaponNo, at once), setBrain(0, force), MOTION_F_WAIT unless motionTag is given.
    FMPlayer(std::int32_t charaId, std::int32_t motionTag, std::int32_t brainKind,
             std::int32_t placementA, std::int32_t weaponNo);
    // The aura off when on; the singleton cleared.
    ~FMPlayer() override;
    FMPlayer(const FMPlayer&) = delete;
    FMPlayer& operator=(const FMPlayer&) = delete;

    static FMPlayer* instance();

    bool update(float dt) override;
    bool updateVisibility(float dt) override;
    void activate(bool immediate) override;
    bool isReady() const override;
    // The base's; then, unless the tag is MOTION_F_WAIT or MOTION_EV_ACT_20 and with the user
    // brain, its onMotionChanged.
    bool setMotion(std::int32_t tag, std::int32_t variant, float blend, bool loop,
                   bool force) override;
    bool updateFootsteps(float dt) override;
    bool isPlayer() const override { return true; }

    float yaw() const { return getBrainRotation().y; }
    // Needs a brain; nothing without one.
    void setYaw(float radians) { setRotationY(radians); }

    void startBlink();
    bool isBlinking() const { return blinkTimer.remaining > 0.0f; }
    // Whether the player may take a pad command (provisional: a flag that nothing refreshes yet).
    bool canAct() const { return canActFlag != 0; }
    // Provisional: the after-battle grace in seconds (kept; nothing counts it down yet).
    void startBattleGrace(float seconds) { battleGrace = seconds; }
    float battleGrace = 0.0f;
    // Provisional: the action-state word (1 while the wand swings), set by the player's brain.
    std::int32_t actionState = 0;
    void refreshWeapon();
    // Provisional: counts the calls (the costume a screen may have changed is not applied yet).
    void refreshCostume() { ++costumeRefreshes; }
    // The hand bone "H_4_R_HandAttach"'s world position (w 0), else anchor 2 moved forward by
    // the reach of actionKind.
    Vector4 getToolPosition() const;
    bool isInActionWindow() const;
    // Footstep sound id (kind 0 run, 2 walk; foot 0 or 1): a type-17 gimmick area's first
    // value, else the map's footstep set, else -1.
    std::int32_t footstepSe(std::int32_t kind, std::int32_t foot) const;
    // The footstep (id -1 plays nothing) at the player, then the rain splash.
    void playFootstep(std::int32_t id);
    // Sound 378 at the position on an outdoor map in rain or storm.
    void playRainSplash(const Vector4& position);
    // The brain's action state back (the swing starts from rest): actionKind 0, actionRange 180.
    void resetAction();

    // Takes a factory character (released at death) and, with a scene manager, puts it into
    // its render list 0; a previous one is dropped first. Null drops only.
    void holdEngineChara(Chara* held, vantor::VNSceneManager* scene);
    void dropEngineChara();
    Chara* engineChara() const { return chara; }

    UtilMove<float> blinkTimer{0.0f, 0.0f, 0.0f, 0.0f};
    // Both pulses ping-pong, at 1 and falling until started.
    UtilBlink<float> blink{1.0f, 1.0f, 0.0f, 1.0f, UtilBlink<float>::kDown};
    std::int32_t weaponNo = -1;
    float actionTime = 100.0f;
    std::uint8_t actionActive = 0;
    std::int32_t interactKind = 0;
    std::int32_t actionKind = 0;
    float actionRange = 180.0f;
    std::uint8_t effectChecked = 0;
    UtilBlink<float> silhouetteBlink{0.05f, 0.1f, 1.0f, 1.0f, UtilBlink<float>::kDown};
    std::int32_t costumeRefreshes = 0;
    std::uint8_t canActFlag = 1;
    // The default state checks contact with enemy symbols only while this is on.
    std::uint8_t enemyContactEnabled = 1;

private:
    vantor::VNSceneManager* m_scene = nullptr;  // not owned
};
