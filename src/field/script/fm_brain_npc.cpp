// The person brain: its record, the frame (movers, the talk reaction, the behaviour script) and
// the reaction's start and end with their trace lines.
#include "field/script/fm_brain_npc.h"

#include <cmath>
#include <string>

#include "app/modes/core/object_heap.h"
#include "camera/effect/move_data.h"
#include "event/chara/chara.h"
#include "field/chara/fm_character.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_npc.h"
#include "field/chara/fm_player.h"
#include "field/data/fm_data_npc_xml.h"
#include "field/script/fm_brain_enemy.h"
#include "field/script/script_core.h"
#include "field/world/field_trace.h"
#include "save/state/event_bridges.h"
#include "widgets/balloon/balloon.h"

namespace fm_brain_npc_detail {

constexpr float kCentimetres = 100.0f;
constexpr std::int32_t kMotionCall = 67;  // MOTION_CALL
const char kWaitScript[] = "ai_wait_npc";

// Reaction targets of the record.
constexpr std::int32_t kTargetNone = -1;
constexpr std::int32_t kTargetPlayer = 0;
// A reaction with no one to look at: it sets noFacing, which skips the look and the call motion
// but still opens the balloon.
constexpr std::int32_t kTargetAnyDirection = 593;
// The player is seen within this angle of the facing, on this screen point.
constexpr float kReactionHalfAngle = 80.0f;
constexpr std::int32_t kScreenPoint = 4;
constexpr float kPageSeconds = 3.0f;

// The look at a target: mode 1 (a character), node kind 3, weights 1.0, 0.8 and 1.0.
constexpr std::int32_t kLookMode = 1;
constexpr std::int32_t kLookNode = 3;
constexpr float kLookGain = 1.0f;
constexpr float kLookDamping = 0.8f;
constexpr float kLookSnap = 1.0f;

// Null when there is no character core, so callers must check the result.
FMPlayer* fieldPlayer() {
    const FMCharacterCore* core = FMCharacterCore::instance();
    return core != nullptr ? core->getPlayer() : nullptr;
}

std::string personLine(std::int32_t charaId, const std::string& what) {
    return "field person " + std::to_string(charaId) + " " + what;
}

}  // namespace fm_brain_npc_detail

namespace bnd = fm_brain_npc_detail;

FMBrainNpc::FMBrainNpc() : FMIBrain(nullptr) {}

FMBrainNpc::FMBrainNpc(FMICharacter* person) : FMIBrain(person) {
    if (person == nullptr) return;
    // A character that is not an FMNpc gets no record here, and the talk reaction and the scripts
    // depend on one.
    if (const auto* npc = dynamic_cast<const FMNpc*>(person)) record = npc->placement;
    if (record != nullptr && !record->scriptName.empty()) {
        // Loaded once here because update runs the script by name on each frame. The result is
        // dropped, so a failed load does not stop the brain from being built.
        if (nspSQ::ScriptCore* core = nspSQ::ScriptCore::instance(); core != nullptr)
            static_cast<void>(core->loadScript(record->scriptName, 0));
    }
    // People stand where they are put: no walk through the collision scene.
    person->collisionActive = 0;
    if (record == nullptr || record->isTalk == 0) person->mapSymbolShown = 0;
}

// The sight helper comes from newObject in updateTalkReaction, so it is released through the
// matching deleteObject.
FMBrainNpc::~FMBrainNpc() { vantor::deleteObject(m_sight); }

// The order matters: the position moves first, the talk reaction then tests the view, the tweens
// step, and the behaviour script runs last, on this frame's results.
bool FMBrainNpc::update(float dt) {
    FMIBrain::update(dt);
    stepPositionMove(dt);
    updateTalkReaction(dt);
    if (rotationMover != nullptr) rotationMover->update(dt);
    if (scaleMover != nullptr) scaleMover->update(dt);
    nspSQ::ScriptCore* core = nspSQ::ScriptCore::instance();
    // Checked only after the movers, so moves and tweens go on without a record or a script core.
    if (record == nullptr || chara == nullptr || core == nullptr) return true;
    // While isRange is set the person's own script is held back; the shared wait script runs
    // instead, and only when the record's wait motion is kMotionFWait.
    if (isRange != 0) {
        if (record->waitMotionTag == kMotionFWait) core->runScript(bnd::kWaitScript);
    } else if (!record->scriptName.empty()) {
        core->runScript(record->scriptName);
    }
    return true;
}

// The record is in metres and the field in centimetres, so a posX of 1.5 becomes 150. Without a
// record the origin is the zero vector.
Vector4 FMBrainNpc::getOriginPosition() const {
    if (record == nullptr) return {0.0f, 0.0f, 0.0f, 0.0f};
    const float c = bnd::kCentimetres;
    return {record->posX * c, record->posY * c, record->posZ * c, 0.0f};
}

Vector4 FMBrainNpc::getOriginRotation() const {
    if (record == nullptr || chara == nullptr) return {0.0f, 0.0f, 0.0f, 0.0f};
    // Only y comes from the record; the other components keep the character's current brain
    // rotation.
    Vector4 rotation = chara->getBrainRotation();
    rotation.y = record->rotationY;
    return rotation;
}

void FMBrainNpc::onTalkStart(FMICharacter* target, bool noFacing) {
    FMCharacterCore* core = FMCharacterCore::instance();
    if (record == nullptr || core == nullptr) return;
    FMNpc* person = core->findPerson(record->charaTag);
    // Returning before talking is set leaves it 0, so updateTalkReaction tries again on the next
    // frame while the player stays in view.
    if (person == nullptr || core->isTalking(person)) return;
    talking = 1;
    if (!noFacing) {
        // A target id that names nobody leaves nothing to look at; the call goes on.
        if (target != nullptr && person->chara != nullptr) {
            static_cast<void>(person->chara->setLookFollowTarget(
                bnd::kLookMode, target->charaId, bnd::kLookNode, {0.0f, 0.0f, 0.0f, 0.0f},
                bnd::kLookGain, bnd::kLookDamping, bnd::kLookSnap));
        }
        static_cast<void>(person->setMotion(bnd::kMotionCall, 0, 1.0f, false, false));
    }
    // Reached with or without facing. The balloon is keyed by charaTag, the same key that advances
    // and closes it later.
    core->openTalkBalloon(record->charaTag);
    core->addTalkingCharacter(person);
    fieldTrace(bnd::personLine(record->charaTag, "call"));
}

void FMBrainNpc::onTalkEnd() {
    // Kept before the flag is cleared, so that "call end" is traced only when a call was open. The
    // look reset and the balloon close do not depend on it.
    const bool wasTalking = talking != 0;
    talking = 0;
    // Done before the record check, so the head is released even for a brain without a record.
    if (chara != nullptr && chara->chara != nullptr) chara->chara->resetLookAt();
    if (record == nullptr) return;
    if (FMCharacterCore* core = FMCharacterCore::instance(); core != nullptr)
        core->closeTalkBalloon(record->charaTag);
    if (wasTalking) fieldTrace(bnd::personLine(record->charaTag, "call end"));
}

void FMBrainNpc::updateTalkReaction(float dt) {
    if (record == nullptr || chara == nullptr || record->eTargetCharaTag == bnd::kTargetNone)
        return;
    FMCharacterCore* core = FMCharacterCore::instance();
    FMPlayer* player = bnd::fieldPlayer();
    FMICharacter* target = nullptr;
    bool noFacing = false;
    // The target only decides whom the person looks at; the view test below measures to the player
    // in each case. An id that finds no person leaves target null.
    if (record->eTargetCharaTag == bnd::kTargetPlayer) {
        target = player;
    } else if (record->eTargetCharaTag == bnd::kTargetAnyDirection) {
        noFacing = true;
    } else if (core != nullptr) {
        target = core->findPerson(record->eTargetCharaTag);
    }
    // The symbols' sight test, from this person toward the player.
    if (m_sight == nullptr) {
        // Made on first need and kept for later frames. It is an enemy brain used only for its
        // viewTest, and it borrows this person as the character that looks.
        m_sight = vantor::newObject<FMBrainEnemy>();
        if (m_sight != nullptr) m_sight->chara = chara;
    }
    // The range is the record's senseRange, and 80 degrees to each side of the facing makes a cone
    // of 160.
    const bool inView =
        player != nullptr && m_sight != nullptr &&
        m_sight->viewTest(player->getPosition(), static_cast<float>(record->senseRange),
                          bnd::kReactionHalfAngle, noFacing);
    // The screen is asked only once the view test has passed.
    const bool onScreen = inView && isActorOnScreen(record->charaTag, bnd::kScreenPoint);
    if (inView && onScreen) {
        if (talking == 0) onTalkStart(target, noFacing);
        // Time in view adds up over frames and restarts from zero at each page, dropping any
        // excess: with dt 0.7 the fifth frame reaches 3.5, turns the page and loses 0.5.
        talkTime += dt;
        if (talkTime >= bnd::kPageSeconds) {
            talkTime = 0.0f;
            if (core == nullptr) return;
            core->advanceTalkBalloon(record->charaTag);
            // Looked up after the advance so the trace names the page now showing; with no balloon
            // under this key, no line is written.
            const auto open = core->talkBalloons.find(record->charaTag);
            if (open != core->talkBalloons.end() && open->second != nullptr) {
                fieldTrace(bnd::personLine(
                    record->charaTag,
                    "balloon page " + std::to_string(open->second->getCurrentPageIndex())));
            }
        }
        return;
    }
    // Losing range, angle or screen ends the call in the same frame, with no delay. Clearing
    // talkTime keeps the next call from inheriting part of a page.
    if (talking != 0) {
        talkTime = 0.0f;
        onTalkEnd();
    }
}
