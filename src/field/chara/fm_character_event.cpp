// The field character's event-command receiver and the character's forwarders to it.
#include "field/chara/fm_character_event.h"

#include <cstddef>

#include "camera/effect/move_data.h"
#include "event/chara/chara.h"
#include "event/script/event_targets.h"
#include "field/chara/fm_character.h"
#include "field/script/fm_brain.h"

namespace fm_character_event_detail {

// Splits event commands between the field character and its engine character. acceptsCommand
// decides whether a command belongs here, execute starts it and isFinished is polled until it is
// done, while executeNow handles the few that act at once. Brain, position, timer and move
// commands are carried out on the owner; the rest go to the engine character's EventExec, when
// there is one. The FMICharacter methods at the end pass calls on to the receiver, several of them
// only while eventBlocked is 0.
constexpr std::int32_t kMotionWalk = 48;  // MOTION_WALK
constexpr std::int32_t kMotionRun = 49;   // MOTION_RUN

// Word 0 is the code and word 1 the character id, so a command of a single word is addressed to
// nobody.
bool addressedTo(const EventCommand& cmd, const FMICharacter* owner) {
    return owner != nullptr && cmd.size() > 1 && cmd[1] == owner->charaId;
}

// The character commands the engine character's receiver would take.
bool isCharaCommand(std::int32_t code) {
    // Only the top byte counts: 0x73000012 passes, 0x74000012 does not.
    return (static_cast<std::uint32_t>(code) & 0xff000000u) == 0x73000000u;
}

// The codes the receiver takes itself when addressed to its owner.
bool isOwnCommand(std::int32_t code) {
    switch (code) {
        case kEctFieldmapCharaSetEventMode:
        case kEctFieldmapCharaSetBrainMode:
        case kEctCharaTimeWait:
        case kEctCharaPosSet:
        case kEctCharaMoveSet:
        case kEctCharaMoveWait:
        case kEctCharaMoveSetWait:
        case kEctCharaMovePreWait:
        case kEctCharaChangeAddObj:
            return true;
        default:
            return false;
    }
}

// Lets a command leave out trailing words: with three words, index 2 is read and index 3 gives the
// fallback.
std::int32_t wordOr(const EventCommand& cmd, std::size_t index, std::int32_t fallback) {
    return index < cmd.size() ? cmd[index] : fallback;
}

// A move read from word 2 on, started on the brain from the character's position; walking and
// running motions take the move's speed (halved for running).
void startMove(FMICharacter& owner, const EventCommand& cmd) {
    const Vector4 start = owner.getPosition();
    std::size_t cursor = 2;
    MoveData* move = nullptr;
    if (!buildMoveDataFromEvent(cmd, cursor, start, move) || move == nullptr) return;
    const bool walking = owner.motionTag == kMotionWalk;
    const bool running = owner.motionTag == kMotionRun;
    // Read before the move is handed over or deleted, because it must not be touched after either.
    const float speed = move->getTravelSpeed(start, !running);
    if (owner.brain != nullptr) {
        // The brain keeps the move from here on; only the branch without a brain frees it.
        owner.brain->setMoveData(move);
    } else {
        delete move;  // curves are plain heap objects
    }
    // A move without time left has no speed to give.
    if ((walking || running) && speed > 0.0f) owner.setMotionSpeed(speed);
}

}  // namespace fm_character_event_detail

// Looked up afresh on each call and never stored, so a changed engine character is picked up. The
// result can be null, and callers have to check it.
EventExec* FMCharacterEvent::charaExec() const {
    if (owner == nullptr || owner->chara == nullptr) return nullptr;
    return owner->chara->currentEventExec();
}

bool FMCharacterEvent::acceptsCommand(const EventCommand& cmd) {
    namespace d = fm_character_event_detail;
    if (cmd.empty() || owner == nullptr) return false;
    // For its own codes the address is the whole answer: one meant for another character is
    // refused here and never offered to the engine character.
    if (d::isOwnCommand(cmd[0])) return d::addressedTo(cmd, owner);
    if (EventExec* exec = charaExec(); exec != nullptr) return exec->acceptsCommand(cmd);
    // Without an engine character, addressed character commands are still accepted. execute then
    // does nothing for those it does not handle itself and isFinished reports them done, so the
    // event does not stall.
    return d::isCharaCommand(cmd[0]) && d::addressedTo(cmd, owner);
}

bool FMCharacterEvent::waitsOnCommand(const EventCommand& cmd) {
    if (cmd.empty() || owner == nullptr) return false;
    if (cmd[0] == kEctMacroCharaWait && fm_character_event_detail::addressedTo(cmd, owner)) {
        return true;
    }
    EventExec* exec = charaExec();
    return exec != nullptr && exec->waitsOnCommand(cmd);
}

bool FMCharacterEvent::answersQuery(const EventCommand& cmd) {
    EventExec* exec = charaExec();
    return exec != nullptr && exec->answersQuery(cmd);
}

bool FMCharacterEvent::answerQuery(const EventCommand& cmd, EventQueryResult* result) {
    EventExec* exec = charaExec();
    return exec != nullptr && exec->answerQuery(cmd, result);
}

bool FMCharacterEvent::executeNow(const EventCommand& cmd) {
    if (cmd.empty() || owner == nullptr) return false;
    switch (cmd[0]) {
        case kEctCharaAddExtended:
        case kEctCharaAdd28: {
            // setBrain runs only on a change of kind, so a brain already in event mode is left as
            // it is.
            if (owner->brainKind != kBrainKindEvent) owner->setBrain(kBrainKindEvent, false);
            int cursor = 2;
            owner->setPosition(readEventPosition(cmd, cursor, nullptr));
            // The position is set first, so the engine character gets the command with the owner
            // already in place.
            if (EventExec* exec = charaExec(); exec != nullptr) exec->dispatchContinue(0.0f, cmd);
            // Not consumed: the command goes on along the normal path.
            return false;
        }
        case kEctPadBack:
            // The pad goes back only to the addressed character, and unlike the case above this
            // command is consumed.
            if (!fm_character_event_detail::addressedTo(cmd, owner)) return false;
            if (owner->brainKind != kBrainKindUser) owner->setBrain(kBrainKindUser, false);
            return true;
        default: {
            EventExec* exec = charaExec();
            return exec != nullptr && exec->executeNow(cmd);
        }
    }
}

// Answers true for any command that gets past the first check, even if nobody acted on it. Whether
// the work is over is for isFinished to say.
bool FMCharacterEvent::execute(const EventCommand& cmd) {
    namespace d = fm_character_event_detail;
    if (cmd.empty() || owner == nullptr) return false;
    EventExec* exec = charaExec();
    switch (cmd[0]) {
        case kEctFieldmapCharaSetEventMode:
            if (owner->brainKind != kBrainKindEvent) owner->setBrain(kBrainKindEvent, false);
            break;
        case kEctFieldmapCharaSetBrainMode:
            // setBrain leaves the current kind, and kind 5 over the default kind, alone.
            owner->setBrain(cmd.size() < 3 ? kBrainKindDefault : cmd[2], false);
            break;
        case kEctCharaTimeWait:
            // The word counts hundredths: 250 starts a timer of 2.5. A missing word gives 0.
            rootQueue().startTimer(static_cast<float>(d::wordOr(cmd, 2, 0)) / 100.0f);
            break;
        case kEctCharaPosSet: {
            int cursor = 2;
            owner->setPosition(readEventPosition(cmd, cursor, nullptr));
            break;
        }
        case kEctCharaMoveSet:
        case kEctCharaMoveSetWait:
            d::startMove(*owner, cmd);
            break;
        case kEctCharaMovePreWait:
            if (owner->brain != nullptr) {
                // Same hundredths as the time wait. Without a brain nothing is set, and isFinished
                // treats the wait as over.
                owner->brain->setMoveNoticeTime(static_cast<float>(d::wordOr(cmd, 2, 0)) / 100.0f);
            }
            break;
        case kEctCharaChangeAddObj:
            if (owner->chara != nullptr) {
                // The owner's attachments are reset first, then the same command also goes to the
                // engine character.
                owner->chara->resetAttachments(d::wordOr(cmd, 2, 0), d::wordOr(cmd, 3, 0),
                                               d::wordOr(cmd, 4, 0) != 0);
            }
            if (exec != nullptr) exec->execute(cmd);
            break;
        case kEctCharaMotionSet:
        case kEctCharaMotionSetLoop:
        case kEctCharaMotionSetAutoLoop:
            // The old tag has to be saved before it is overwritten. The new tag also matters
            // later: startMove compares it with walking and running to decide whether the move
            // sets the motion speed.
            owner->prevMotionTag = owner->motionTag;
            owner->motionTag = cmd.size() <= 2 ? kMotionFWait : cmd[2];
            if (exec != nullptr) exec->execute(cmd);
            break;
        default:
            // The move wait and every other command are the engine character's.
            if (exec != nullptr) exec->execute(cmd);
            break;
    }
    return true;
}

bool FMCharacterEvent::isFinished(float dt, const EventCommand& cmd) {
    if (cmd.empty() || owner == nullptr) return true;
    const FMIBrain* brain = owner->brain;
    switch (cmd[0]) {
        case kEctCharaTimeWait:
            // This both advances the timer by dt and reports its end, so it should be called once
            // per step.
            return rootQueue().advanceTimer(dt);
        case kEctCharaMoveWait:
        case kEctCharaMoveSetWait:
            // Moves run on the brain, so the brain is asked and not the engine character. With no
            // brain there is no move to wait for and the command ends at once.
            return brain == nullptr || !brain->isMovePosition();
        case kEctCharaMovePreWait:
            return brain == nullptr || !brain->isPreWaitRunning();
        default: {
            EventExec* exec = charaExec();
            // A plain move set also lands here: it was started on the brain, but its end is the
            // engine character's to report, so the script need not wait for the move.
            return exec == nullptr || exec->isFinished(dt, cmd);
        }
    }
}

void FMCharacterEvent::onReset() {
    if (EventExec* exec = charaExec(); exec != nullptr) exec->onReset();
}

void FMCharacterEvent::onDetach() {
    // Undoes a brain change made by the event, such as the switch to the event or user kind. It
    // comes before the engine character's own detach.
    if (owner != nullptr && owner->defaultBrainKind != owner->brainKind) {
        owner->setBrain(owner->defaultBrainKind, false);
    }
    if (EventExec* exec = charaExec(); exec != nullptr) exec->onDetach();
}

// ---- the character's forwarders

void FMICharacter::onEventEnd() {
    event.onDetach();
    // brain is read only after the detach, which may have swapped it, so the jump flag is cleared
    // on the brain that stays.
    if (brain != nullptr) brain->setJumping(false);
}

// Not held back by eventBlocked: a blocked character still recognises its commands but answers
// false when asked to start them.
bool FMICharacter::eventAcceptsCommand(const EventCommand& cmd) { return event.accepts(cmd); }

bool FMICharacter::eventDispatchStart(const EventCommand& cmd) {
    return eventBlocked == 0 && event.dispatchStart(cmd);
}

bool FMICharacter::eventDispatchContinue(float dt, const EventCommand& cmd) {
    return eventBlocked == 0 && event.dispatchContinue(dt, cmd);
}

// Runs even while blocked, so the block stops new dispatches and not the queue itself.
void FMICharacter::eventRunQueue(float dt) { event.runQueue(dt); }

bool FMICharacter::eventQueryWait(const EventCommand& cmd, bool& done) {
    return event.queryWait(cmd, done);
}

bool FMICharacter::eventQueryValue(const EventCommand& cmd, EventQueryResult* result) {
    // A blocked character answers false here without touching result, whereas the wait query above
    // is still passed on.
    return eventBlocked == 0 && event.queryValue(cmd, result);
}

bool FMICharacter::eventExecuteNow(const EventCommand& cmd) {
    return eventBlocked == 0 && event.executeNow(cmd);
}
