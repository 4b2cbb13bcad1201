// The player's life, frame, blink, aura silhouette, weapon, tool position and action window.
#include "field/chara/fm_player.h"

#include "data/party/party_member.h"
#include "event/chara/chara.h"
#include "event/chara/chara_services.h"
#include "field/chara/fm_character_core.h"
#include "field/element/fm_effect_core.h"
#include "field/script/fm_brain.h"
#include "field/world/fm_portal_core.h"
#include "gfx/model/bone_names.h"
#include "gfx/model/gfx_math.h"
#include "save/state/event_bridges.h"
#include "save/state/event_state.h"
#include "save/state/party_accessors.h"
#include "scene/manager/scene_manager.h"

namespace fm_player_detail {

FMPlayer* g_fieldPlayer = nullptr;

constexpr std::int32_t kMotionEvAct20 = 104;  // MOTION_EV_ACT_20
constexpr const char* kHandBone = "H_4_R_HandAttach";
// The reach and the action window (fractions of the swing) of each action kind.
constexpr float kReach[2] = {150.0f, 180.0f};
// These tables and kReach share the index that actionIndex gives; a new action kind needs an entry
// in all three.
constexpr float kWindowStart[2] = {0.2f, 0.2f};
constexpr float kWindowEnd[2] = {0.4f, 0.5f};

// Kinds other than 1 fall back to entry 0, so no value of actionKind can read past the two-entry
// tables.
std::int32_t actionIndex(std::int32_t kind) { return kind == 1 ? 1 : 0; }

// The stage core's scene manager; null outside a field.
vantor::VNSceneManager* stageScene() {
    const FMPortalCore* stage = FMPortalCore::instance();
    return stage != nullptr ? stage->sceneManager() : nullptr;
}

}  // namespace fm_player_detail

FMPlayer::FMPlayer() : FMICharacter(-1, -1, -1, kBrainKindUser) {
    fm_player_detail::g_fieldPlayer = this;
}

FMPlayer::FMPlayer(std::int32_t charaId, std::int32_t motionTag, std::int32_t brainKind,
                   std::int32_t placementA, std::int32_t weaponNo)
    : FMICharacter(charaId, -1, motionTag, brainKind) {
    fm_player_detail::g_fieldPlayer = this;
    this->weaponNo = weaponNo;
    setupChara(charaId, placementA, weaponNo, false);
    setBrain(kBrainKindUser, true);
    // The wait motion is one that setMotion does not report to the brain, so this start leaves the
    // brain's state alone.
    if (motionTag == -1) static_cast<void>(setMotion(kMotionFWait, 0, 0.0f, true, false));
}

FMPlayer::~FMPlayer() {
    // The core may be gone before the player, for instance at shutdown, so it is asked for afresh
    // and may be null.
    if (FMCharacterCore* core = FMCharacterCore::instance(); core != nullptr && core->auraActive) {
        core->setPlayerAura(false, 0, 100);
    }
    // Done here and not left to the base: m_scene belongs to this class and is gone once the base
    // destructor runs.
    dropEngineChara();
    // When a newer player has taken over, the death of the older one must not clear it.
    if (fm_player_detail::g_fieldPlayer == this) fm_player_detail::g_fieldPlayer = nullptr;
}

FMPlayer* FMPlayer::instance() { return fm_player_detail::g_fieldPlayer; }

void FMPlayer::activate(bool /*immediate*/) {
    if (activated != 0) return;
    // Marked before the null check, so a player with no engine character also counts as activated
    // and repeated calls do nothing.
    activated = 1;
    if (chara == nullptr) return;
    // The stage's scene is the characters' root: the first update binds the character to it.
    vantor::VNSceneManager* scene = fm_player_detail::stageScene();
    if (scene != nullptr && scene->scene != nullptr && !chara->active) chara->update(scene->scene);
    chara->setupAttachments();
    if (scene != nullptr) {
        scene->addObject(chara, 0);
        // Kept so that dropEngineChara can take the character out of the very manager it was added
        // to.
        m_scene = scene;
    }
    resetColor();
}

bool FMPlayer::isReady() const { return chara == nullptr || chara->isLoaded(); }

bool FMPlayer::updateVisibility(float /*dt*/) {
    updateCameraFade();
    return true;
}

bool FMPlayer::setMotion(std::int32_t tag, std::int32_t variant, float blend, bool loop,
                         bool force) {
    // A motion the base refuses, such as the same walk asked again without force, is not reported
    // to the brain.
    if (!FMICharacter::setMotion(tag, variant, blend, loop, force)) return false;
    const std::int32_t kind = brainKind == kBrainKindDefault ? defaultBrainKind : brainKind;
    if (tag != kMotionFWait && tag != fm_player_detail::kMotionEvAct20 && kind == kBrainKindUser &&
        brain != nullptr) {
        brain->onMotionChanged();
    }
    return true;
}

bool FMPlayer::update(float dt) {
    if (brain != nullptr && brain->isSwinging()) {
        // Only the step from inactive to active resets the time; a swing already under way keeps
        // the value it has.
        if (actionActive == 0) actionTime = 0.0f;
        actionActive = 1;
    } else {
        actionActive = 0;
    }
    // The light that follows the player waits for the element core's attached light.
    FMICharacter::update(dt);

    // The timer decides how long the blink lasts and the pulse how bright it is; both advance
    // before either is read.
    blinkTimer.update(dt);
    blink.update(dt);
    if (isEventRunningViaGameMode()) {
        // An event ends the blink at once but leaves the last colour, say 1.125, in place. The
        // first frame after the event resets it below.
        blinkTimer = UtilMove<float>(0.0f, 0.0f, 0.0f, 0.0f);
        return true;
    }
    // While the blink runs, the early return holds back the aura colour and the respawn check,
    // which would otherwise overwrite the pulse.
    if (blinkTimer.remaining > 0.0f) {
        const float v = blink.getValue();
        setColor({v, v, v, 1.0f});
        return true;
    }
    const Vector4 colour = getColor();
    // Values above 1 come from the blink's pulse of 1 to 1.25, so this clears what a finished or
    // cancelled blink left behind.
    if (colour.x > 1.0f && colour.y > 1.0f) resetColor();

    FMCharacterCore* core = FMCharacterCore::instance();
    const bool aura = core != nullptr && core->auraActive != 0;
    if (effectChecked == 0) {
        // Used up by the first frame that gets here, with or without an aura; startBlink clears it
        // to have the check made once more.
        effectChecked = 1;
        FMEffectCore* effects = FMEffectCore::instance();
        if (aura && effects != nullptr && effects->auraRespawnPending) {
            effects->respawnPlayerAura();
            silhouetteBlink.start(UtilBlink<float>::kPingPong, 0.05f, 0.1f, 1.0f);
        }
    }
    if (aura) {
        silhouetteBlink.update(dt);
        // Black with a pulsing alpha between 0.05 and 0.1. The branch below takes an alpha under 1
        // as the sign that the aura has just ended.
        setColor({0.0f, 0.0f, 0.0f, silhouetteBlink.getValue()});
    } else if (getColor().w < 1.0f) {
        resetColor();
    }
    return true;
}

void FMPlayer::startBlink() {
    // update uses only the time remaining in this timer, three seconds; the brightness comes from
    // the pulse started next.
    blinkTimer = UtilMove<float>(0.0f, 1.0f, 0.0f, 3.0f);
    blink.start(UtilBlink<float>::kPingPong, 1.0f, 1.25f, 0.5f);
    effectChecked = 0;
}

void FMPlayer::refreshWeapon() {
    const std::int32_t weaponClass = getWeaponClass(vantor::partyIndexOrNone(getPlayerCharaId()));
    // An unchanged class returns early, or each call would restart the wait motion.
    if (weaponClass == weaponNo) return;
    weaponNo = weaponClass;
    if (chara != nullptr) chara->setWeaponNo(weaponClass);
    // Forced, because the player is often in the wait motion already and an unforced repeat would
    // be refused.
    static_cast<void>(setMotion(kMotionFWait, 0, 0.0f, true, true));
}

Vector4 FMPlayer::getToolPosition() const {
    if (chara != nullptr) {
        const std::int32_t bone = findBoneIndex(chara->extraData, fm_player_detail::kHandBone);
        // Index 0 counts as not found, just as a negative one does, and leads to the reach from
        // the anchor.
        if (bone > 0) {
            const Matrix4* m = chara->getBoneMatrix(bone);
            return {(*m)(3, 0), (*m)(3, 1), (*m)(3, 2), 0.0f};
        }
    }
    const Vector4 anchor = getAnchorPosition(2);
    const Vector4 rotation = getBrainRotation();
    const Matrix4 turn = matrixRotationXYZ(rotation.x, rotation.y, rotation.z);
    const float reach = fm_player_detail::kReach[fm_player_detail::actionIndex(actionKind)];
    // Row 2 of the turn is the forward direction. At yaw 0 it is (0, 0, 1), so kind 1 with the
    // anchor at z 50 gives z 230. The anchor's w is kept.
    return {anchor.x + turn(2, 0) * reach, anchor.y + turn(2, 1) * reach,
            anchor.z + turn(2, 2) * reach, anchor.w};
}

bool FMPlayer::isInActionWindow() const {
    if (brain == nullptr || !brain->isSwinging()) return false;
    const float progress = brain->getSwingProgress();
    const std::int32_t k = fm_player_detail::actionIndex(actionKind);
    // Both bounds count: kind 0 is open from 0.2 to 0.4 of the swing and kind 1 from 0.2 to 0.5.
    return progress >= fm_player_detail::kWindowStart[k] &&
           progress <= fm_player_detail::kWindowEnd[k];
}

void FMPlayer::resetAction() {
    actionKind = 0;
    actionRange = 180.0f;
}

void FMPlayer::holdEngineChara(Chara* held, vantor::VNSceneManager* scene) {
    // The old character has to go first, while chara and m_scene still describe it; both are
    // overwritten below.
    dropEngineChara();
    if (held == nullptr) return;
    chara = held;
    m_scene = scene;
    if (m_scene != nullptr) m_scene->addObject(held, 0);
}

void FMPlayer::dropEngineChara() {
    if (chara == nullptr) return;
    // The stage core's scene may have gone first: only a manager still in use is touched.
    if (m_scene != nullptr && m_scene == fm_player_detail::stageScene())
        m_scene->removeObject(chara);
    // Released only after it has left the render list, so the list does not keep a released
    // character. chara is null afterwards, which makes a second drop harmless.
    releaseChara(chara);
    m_scene = nullptr;
}
