// The player brain's jump and fall: the start with its voice and sound, the five phases, the air
// time that ends steering, and the landing sound of the ground.
#include <cstdint>

#include "app/input/input.h"
#include "app/memory/random.h"
#include "event/services/event_area_services.h"
#include "field/chara/fm_player.h"
#include "field/script/fm_brain_user.h"
#include "field/script/fm_brain_user_detail.h"
#include "save/achievement/achievement_event.h"
#include "save/achievement/achievement_manager.h"
#include "sound/calls/sound_calls.h"

namespace ubd = fm_brain_user_detail;

namespace {

void land(FMBrainUser& brain, FMICharacter& chara, bool& canAct) {
    canAct = false;
    brain.jumpPhase = 4;
    static_cast<void>(chara.setMotion(ubd::kMotionJump, 4, 0.0f, false, false));
    brain.jumpTween = UtilMove<float>(0.0f, 1.0f, 0.0f, ubd::kLandingTweenSeconds);
}

}  // namespace

void FMBrainUser::jumpStep(float dt, Vector4& m, bool grounded, bool& canAct) {
    // 1. The start, on the ground or in the first frame in the air.
    if (!jumpTween.isRunning() && jumping == 0 && (grounded || jumpTime == 0.0f) &&
        vantor::isPadButton(ubd::kJumpButton, vantor::PAD_QUERY_PRESSED, "Jump")) {
        jumping = 1;
        jumpTime = 0.0f;
        chara->brainBusy = 1;
        chara->setBrainHint(false);
        if (vantor::chancePercent(jumpVoiceChance)) {
            const bool plain = eventDollMakeServices().isWearingDefaultCostume(chara->charaId);
            const std::int32_t voice =
                plain ? vantor::randomIntRange(ubd::kJumpVoiceFirst, ubd::kJumpVoiceLast)
                      : vantor::randomIntRange(ubd::kCostumeJumpVoiceFirst,
                                               ubd::kCostumeJumpVoiceLast);
            playVoice(voice, 0);
            jumpVoiceChance = ubd::kFirstVoiceChance;
        } else {
            jumpVoiceChance += ubd::kVoiceChanceStep;
        }
        jumpPhase = 0;
        setMotionTag(ubd::kMotionJump, 0, 0.0f, ubd::kJumpMotionSpeed, false, true);
        setNextSeVolume(ubd::kJumpSoundVolume);
        playSe(ubd::kJumpSound);
        jumpTween = UtilMove<float>(0.0f, 1.0f, 0.0f, ubd::kJumpTweenSeconds);
        canAct = false;
        landing = 0;
        AchievementEvent event;
        event.setJump();
        AchievementManager::instance().dispatchEvent(event);
    }

    // 2. The phases of a jump, one step a frame.
    if (jumping != 0 && canAct) {
        if (grounded && jumpPhase != 0) {
            jumping = 0;
            chara->velocity = ubd::kZero;
            land(*this, *chara, canAct);
            playLandingSound();
        } else if (jumpPhase == 0 && chara->isMotionEnd()) {
            static_cast<void>(chara->setMotion(ubd::kMotionJump, 1, 0.0f, false, false));
            jumpPhase = 1;
            const float rise = chara->brainHint != 0 ? ubd::kHintedRiseSpeed : ubd::kRiseSpeed;
            chara->velocity = {0.0f, rise, 0.0f, 0.0f};
            landing = 1;
        } else if (!grounded && jumpPhase == 1 && chara->isMotionEnd()) {
            static_cast<void>(chara->setMotion(ubd::kMotionJump, 2, 0.0f, false, false));
            jumpPhase = 2;
        } else if (!grounded && jumpPhase == 2 && chara->isMotionEnd()) {
            static_cast<void>(chara->setMotion(ubd::kMotionJump, 3, 0.0f, true, false));
            jumpPhase = 3;
        }
    }

    // 3. Ground and air time; a fall that did not start with a jump lands here.
    if (grounded) {
        if (jumping == 0 && jumpPhase == 3) {
            land(*this, *chara, canAct);
            playLandingSound();
        }
        jumpTime = 0.0f;
    } else {
        jumpTime += dt;
        if (jumping != 0 && jumpTime >= ubd::kSteerSeconds) m = ubd::kZero;
        if (jumping == 0 && jumpTime >= ubd::kFallAfter) {
            static_cast<void>(chara->setMotion(ubd::kMotionJump, 3, ubd::kFallBlend, true, false));
            jumpPhase = 3;
        }
        buttonHelpHideTime = 1.0f;
    }

    // 4. Half speed while the start or the landing runs.
    if (jumpTween.isRunning()) m = {m.x * 0.5f, m.y * 0.5f, m.z * 0.5f, m.w * 0.5f};
}

// The ground's first sound (a footstep area's, else the map set's run foot 0), then the splash.
void FMBrainUser::playLandingSound() {
    if (!chara->isPlayer()) return;
    FMPlayer& player = *static_cast<FMPlayer*>(chara);
    const std::int32_t id = player.footstepSe(0, 0);
    if (id == -1) return;
    setNextSeVolume(ubd::kLandingSoundVolume);
    playSe(id);
    player.playRainSplash(player.getPosition());
}
