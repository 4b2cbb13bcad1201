// The battle character's event-command receiver: acceptance, the command table, the completion
// tests and the marker wait.
#include "battle/damage/event_exec_btl_chara.h"

#include <cstddef>
#include <numbers>
#include <vector>

#include "battle/btl_context.h"
#include "battle/chara/btl_chara.h"
#include "battle/chara/btl_chara_mgr.h"
#include "event/chara/chara.h"
#include "event/chara/event_exec_chara.h"
#include "event/script/event_targets.h"

namespace btl_exec_detail {

// Turns a script command addressed to a battle character into calls on that character.
// acceptsCommand filters by code, active flag and character number; execute then either forwards
// the command to the scene character's receiver with its slot word moved, or switches over the
// battle's own codes. isFinished tells whether a command already run still holds its queue, while
// waitsOnCommand and isIdle answer the marker wait from a state byte that marker raises. Arguments
// are read through word, so a short command falls back to defaults instead of reading past its
// end.
constexpr float kDegToRad = 0.017453292f;
constexpr std::size_t kSlotWord = 2;
constexpr Vector4 kOrigin{0.0f, 0.0f, 0.0f, 0.0f};

// isModelCommand tests kEffAdd to kEffKill as one range, so a new code with a value between them
// is forwarded to the scene character without further listing. kEffFadeOut lies outside the range
// and is tested by itself.
enum : std::int32_t {
    kPosSet = 0x73000004,
    kRotSet = 0x73000017,
    kRotMove = 0x7300001a,
    kEffAdd = 0x73000026,
    kEffWait = 0x73000027,
    kEffAddWait = 0x73000028,
    kEffMoveSet = 0x73000029,
    kEffMoveWait = 0x7300002a,
    kEffMoveWaitStop = 0x7300002b,
    kEffPreWait = 0x7300002c,
    kEffStop = 0x7300002d,
    kEffKill = 0x7300002e,
    kStanceSet = 0x73000048,
    kCharaWait = 0x73000049,
    kEffectLaunch = 0x7300004a,
    kDetach = 0x7300004b,
    kRemove = 0x7300004c,
    kWeaponLaunch = 0x7300004d,
    kDisplayFlag = 0x73000050,
    kIdleMotion = 0x73000051,
    kProgramRot = 0x73000069,
    kEffFadeOut = 0x73000071,
    kSignal = 0x73000079,
};

// Sub-commands of the hit marker.
enum : std::int32_t {
    kMarkHit = 0,
    kMarkScriptFinished = 1,
    kMarkHitScriptDone = 2,
    kMarkNothing = 3,
    kMarkOwnerHit = 4,
};

std::int32_t word(const EventCommand& cmd, std::size_t index, std::int32_t fallback) {
    return index < cmd.size() ? cmd[index] : fallback;
}

// Three whole-degree words from index on, in radians.
Vector4 angles(const EventCommand& cmd, std::size_t index) {
    // With words {code, number, 0, 90} the result is y = 90 * 0.01745 = about 1.5708, and the
    // missing third angle counts as 0.
    return {static_cast<float>(word(cmd, index, 0)) * kDegToRad,
            static_cast<float>(word(cmd, index + 1, 0)) * kDegToRad,
            static_cast<float>(word(cmd, index + 2, 0)) * kDegToRad, 0.0f};
}

// The character's rotation (the launcher's at launch, or the program rotation) plus the angles.
Vector4 rotationPlus(const BtlChara& chara, const Vector4& add) {
    // The sum is per component, and the fourth component passes through unchanged, so
    // launchRotation must hold four floats.
    const float* r = chara.launchRotation;
    return {r[0] + add.x, r[1] + add.y, r[2] + add.z, r[3]};
}

// The result may be null, and both callers test it before use.
EventExec* modelExecutor(const BtlChara& chara) {
    return chara.sceneChara != nullptr ? chara.sceneChara->currentEventExec() : nullptr;
}

// A launched character into manager slot b; a slot outside the table is left alone.
void putInSlot(BtlChara& chara, std::int32_t id, std::int32_t slot) {
    BtlCharaMgr* charas = chara.manager();
    // A failed launch arrives here as a negative id, and a command without a slot word as slot -1;
    // both leave the slots as they were.
    if (charas == nullptr || id < 0 || slot < 0 || slot >= BtlCharaMgr::kEventSlotCount) return;
    // The slot takes whatever findById returns, replacing its earlier occupant.
    charas->slots[static_cast<std::size_t>(slot)] = charas->findById(id);
}

// The words are read for each sub-command, but only the two hit ones use them. A bare {0x73000001,
// number} therefore means sub 0: a hit with effect, value and share all 0.
void marker(BtlChara& chara, const EventCommand& cmd) {
    const std::int32_t sub = word(cmd, 2, 0);
    const std::int32_t effect = word(cmd, 3, 0);
    const std::int32_t value = word(cmd, 4, 0);
    const std::int32_t share = word(cmd, 5, 0);
    switch (sub) {
        case kMarkHit:
            chara.hitCommand(effect, value, share);
            break;
        case kMarkScriptFinished:
            chara.stateFlags[kBtlFlagScriptFinished] = 1;
            break;
        case kMarkHitScriptDone:
            chara.stateFlags[kBtlFlagHitScriptDone] = 1;
            break;
        // The hit is counted on the owner, so an effect can land the hits of the character that
        // launched it. Without an owner it counts on the character itself.
        case kMarkOwnerHit:
            (chara.owner != nullptr ? *chara.owner : chara).hit(effect, value, share);
            break;
        case kMarkNothing:
        default:
            break;
    }
}

// Starts a record of one declared hit with none landed. The attacker is the receiving character,
// not a word of the command, and fields not written here keep their earlier values.
void setHitRecord(BtlChara& chara, const EventCommand& cmd) {
    BtlHitRecord& record = chara.hitRecord;
    record.actionKind = word(cmd, 2, 0);
    record.actionId = word(cmd, 3, 0);
    record.attackerId = chara.id;
    record.targetId = word(cmd, 4, 0);
    record.hitsDeclared = 1;
    record.hitCount = 0;
}

Vector4 ownPosition(const BtlChara& chara) {
    // A copy is changed, so clearing w affects only the launch position.
    Vector4 at = chara.getReferencePoint(0);
    at.w = 0.0f;
    return at;
}

}  // namespace btl_exec_detail

// Both acceptsCommand and execute go through this list, so a code added to the switch in execute
// has no effect until it is listed here too.
bool EventExecBtlChara::handles(std::int32_t code) {
    namespace d = btl_exec_detail;
    if (isModelCommand(code)) return true;
    switch (code) {
        case kMarkerCommand:
        case kMotionCommand:
        case d::kPosSet:
        case d::kRotSet:
        case d::kRotMove:
        case d::kStanceSet:
        case d::kCharaWait:
        case d::kEffectLaunch:
        case d::kDetach:
        case d::kRemove:
        case d::kWeaponLaunch:
        case d::kDisplayFlag:
        case d::kIdleMotion:
        case d::kProgramRot:
        case d::kSignal:
        case kHitRecordCommand:
            return true;
        default:
            return false;
    }
}

bool EventExecBtlChara::isModelCommand(std::int32_t code) {
    namespace d = btl_exec_detail;
    return (code >= d::kEffAdd && code <= d::kEffKill) || code == d::kEffFadeOut;
}

// With slotBase 7, slot word 5 becomes 12 and a missing one becomes 7. With character id 3, any
// negative slot word becomes 33.
EventCommand EventExecBtlChara::modelCommand(const EventCommand& cmd) const {
    EventCommand out = cmd;
    if (out.size() < btl_exec_detail::kSlotWord) return out;
    // The append comes before the reference is taken, because growing the command could move its
    // words.
    if (out.size() == btl_exec_detail::kSlotWord) out.push_back(0);
    std::int32_t& slot = out[btl_exec_detail::kSlotWord];
    // Script words: the sums wrap rather than overflow.
    const std::int32_t base = slot >= 0 ? slot : kOwnSlotOffset;
    const std::int32_t add = slot >= 0 ? slotBase : (chara != nullptr ? chara->id : -1);
    slot = static_cast<std::int32_t>(static_cast<std::uint32_t>(base) +
                                     static_cast<std::uint32_t>(add));
    return out;
}

bool EventExecBtlChara::acceptsCommand(const EventCommand& cmd) {
    if (chara == nullptr || cmd.size() < 2 || !handles(cmd[0])) return false;
    // An inactive character refuses even a command with its own number.
    if (!chara->getStateFlag(kBtlFlagActive)) return false;
    // The sign test keeps a character without a valid number from matching a command whose word 1
    // is negative too.
    return chara->charaNo() >= 0 && cmd[1] == chara->charaNo();
}

// Unlike acceptsCommand this does not test the active flag, so an inactive character still claims
// its marker wait.
bool EventExecBtlChara::waitsOnCommand(const EventCommand& cmd) {
    return chara != nullptr && cmd.size() >= 2 && cmd[0] == kMarkerWait && chara->charaNo() >= 0 &&
           cmd[1] == chara->charaNo();
}

// Word 1 is not compared here; that match is made by waitsOnCommand.
bool EventExecBtlChara::isIdle(const EventCommand& cmd) {
    if (chara == nullptr || cmd.empty() || cmd[0] != kMarkerWait) return true;
    return chara->stateFlags[kBtlFlagHitScriptDone] != 0;
}

// Neither the number nor the active flag is checked, so the caller has to go through acceptance
// first if they matter.
bool EventExecBtlChara::execute(const EventCommand& cmd) {
    namespace d = btl_exec_detail;
    if (chara == nullptr || cmd.empty() || !handles(cmd[0])) return false;
    BtlChara& c = *chara;
    const std::int32_t code = cmd[0];
    // Without a scene receiver the effect is dropped, yet the command still counts as handled.
    if (isModelCommand(code)) {
        // The add commands' anchor position has no reader here: only the effect runs.
        if (EventExec* model = d::modelExecutor(c)) model->execute(modelCommand(cmd));
        return true;
    }
    switch (code) {
        case kMarkerCommand:
            d::marker(c, cmd);
            break;
        case kMotionCommand:
            c.playMotionCommand(std::vector<std::int32_t>(cmd.begin(), cmd.end()));
            break;
        case d::kPosSet: {
            // The position starts at word 2, after the code and the character number.
            int cursor = 2;
            c.setNodePosition(0, readEventPosition(cmd, cursor, nullptr));
            break;
        }
        case d::kRotSet:
            c.setNodeRotation(0, d::rotationPlus(c, d::angles(cmd, 2)));
            break;
        case d::kRotMove:
            if (c.sceneChara != nullptr) {
                const Vector4 target = d::rotationPlus(c, d::angles(cmd, 2));
                // The time word is in hundredths: 50 gives 0.5.
                const float time = static_cast<float>(d::word(cmd, 5, 0)) / 100.0f;
                c.sceneChara->setRotCurve(target, time, d::word(cmd, 6, 0));
            }
            break;
        case d::kStanceSet:
            c.stance = d::word(cmd, 2, 0);
            break;
        // Nothing to run; isFinished does the holding.
        case d::kCharaWait:
            break;
        case d::kEffectLaunch: {
            // A missing or zero word 3 launches at the character's own position; non-zero launches
            // at the origin and passes false as the last argument.
            const bool keep = d::word(cmd, 3, 0) != 0;
            const std::int32_t id =
                c.launchEffect(d::word(cmd, 2, -1), keep ? d::kOrigin : d::ownPosition(c), !keep);
            d::putInSlot(c, id, d::word(cmd, 4, -1));
            break;
        }
        case d::kDetach:
            c.detachFromOwner();
            break;
        case d::kRemove:
            c.requestRemove();
            break;
        case d::kWeaponLaunch: {
            const bool keep = d::word(cmd, 3, 0) != 0;
            const std::int32_t id = c.launchRemoteWeapon(
                d::word(cmd, 2, -1), keep ? d::kOrigin : d::ownPosition(c), !keep);
            d::putInSlot(c, id, d::word(cmd, 4, -1));
            break;
        }
        case d::kDisplayFlag: {
            const std::int32_t index = d::word(cmd, 2, 0);
            // The range test also keeps the shift below 32, beyond which it would be undefined.
            // Index 3 gives bit 0x8.
            if (index >= 0 && index < kDisplayFlagCount) {
                const std::uint32_t bit = 1u << static_cast<std::uint32_t>(index);
                c.displayFlags =
                    d::word(cmd, 3, 0) != 0 ? (c.displayFlags | bit) : (c.displayFlags & ~bit);
            }
            break;
        }
        case d::kIdleMotion:
            c.playIdleMotion();
            break;
        case d::kProgramRot:
            c.launchRotation[0] = 0.0f;
            // Party members get a half turn about y, others 0. This only changes the base that
            // later rotation commands add their angles to.
            c.launchRotation[1] = c.getKind() == kBtlCharaParty ? std::numbers::pi_v<float> : 0.0f;
            c.launchRotation[2] = 0.0f;
            break;
        case d::kSignal:
            c.battle()->characterSignal(c, d::word(cmd, 2, 0), d::word(cmd, 3, 0));
            break;
        case kHitRecordCommand:
            d::setHitRecord(c, cmd);
            break;
        default:
            break;
    }
    return true;
}

bool EventExecBtlChara::isFinished(float dt, const EventCommand& cmd) {
    namespace d = btl_exec_detail;
    if (chara == nullptr || cmd.empty()) return true;
    switch (cmd[0]) {
        case d::kEffWait:
        case d::kEffAddWait:
        case d::kEffMoveWait:
        case d::kEffMoveWaitStop:
        case d::kEffPreWait: {
            // With no receiver to ask, the wait ends at once instead of holding the queue for
            // good.
            EventExec* model = d::modelExecutor(*chara);
            // The slot word is moved just as in execute, so the question concerns the slot the
            // command ran in.
            return model == nullptr || model->isFinished(dt, modelCommand(cmd));
        }
        case d::kCharaWait:
            return chara->isWaitOver(d::word(cmd, 2, -1), d::word(cmd, 3, 0));
        default:
            return true;
    }
}
