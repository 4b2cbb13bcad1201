// The battle character manager's event waits and value queries (the 0x76 group).
#include <cmath>
#include <cstddef>
#include <memory>

#include "app/modes/core/event_query_result.h"
#include "battle/chara/btl_chara_mgr.h"
#include "battle/damage/event_exec_btl_chara.h"
#include "event/chara/chara.h"
#include "event/chara/event_exec_chara.h"

namespace btl_chara_query_detail {

// The fixed 32-bit type matches the words of a command, so a code can be compared with these
// values in the switch without a cast.
enum : std::int32_t {
    kQueryModel = 0x76000002,
    kQueryNumbers = 0x76000004,
    kQueryNumberOfId = 0x76000005,
    kQueryNumberOfSpecial = 0x76000006,
    kQueryIdOf = 0x76000007,
    kQueryTargetAngle = 0x76000008,
    kQueryFacing = 0x76000014,
};

// A kind no character of this battle has: its characters are not listed by 0x76000004.
constexpr std::int32_t kUnlistedKind = 4;

// The waits whose word 1 names a character by special id.
bool namesCharaInWord1(std::int32_t code) { return code == 0x70000003 || code == 0x70000004; }

// A command that is too short is answered as if the absent word held the fallback: a model query
// of two words asks for id 0.
std::int32_t word(const EventCommand& cmd, std::size_t index, std::int32_t fallback) {
    return index < cmd.size() ? cmd[index] : fallback;
}

EventExec* ownReceiver(const BtlChara& chara) {
    return chara.eventReceivers[chara.useSecondReceiver ? 1 : 0];
}

EventExec* sceneReceiver(const BtlChara& chara) {
    return chara.sceneChara != nullptr ? chara.sceneChara->currentEventExec() : nullptr;
}

// The character's own receiver is asked before that of its scene character. The answer in done
// counts only when the result is true; false means that neither knew the wait.
bool askWait(const BtlChara& chara, const EventCommand& cmd, bool& done) {
    EventExec* own = ownReceiver(chara);
    if (own != nullptr && own->queryWait(cmd, done)) return true;
    EventExec* scene = sceneReceiver(chara);
    return scene != nullptr && scene->queryWait(cmd, done);
}

bool askValue(const BtlChara& chara, const EventCommand& cmd, EventQueryResult* result) {
    EventExec* own = ownReceiver(chara);
    if (own != nullptr && own->queryValue(cmd, result)) return true;
    EventExec* scene = sceneReceiver(chara);
    return scene != nullptr && scene->queryValue(cmd, result);
}

// The angle in the ground plane from one point to another, from the +z axis, negative toward -x;
// the facing when they meet.
float angleTo(const Vector4& from, const Vector4& to, float facing) {
    const float dx = to.x - from.x;
    const float dz = to.z - from.z;
    const float distance = std::sqrt(dx * dx + dz * dz);
    // Written as a negation, the test also catches a distance that is not a number, and it keeps
    // the division below away from zero.
    if (!(distance > 0.0f)) return facing;
    // Rounding can push the quotient just past 1, where acos has no result, hence the clamp. From
    // the origin to x -3, z 3 the quotient is 0.707 and the angle 0.785, which the negative dx
    // turns into -0.785.
    const float c = std::fmax(-1.0f, std::fmin(1.0f, dz / distance));
    const float angle = std::acos(c);
    return dx < 0.0f ? -angle : angle;
}

}  // namespace btl_chara_query_detail

bool BtlCharaMgr::queryWait(const EventCommand& command, bool& done) {
    namespace d = btl_chara_query_detail;
    // The special id is replaced in a copy, so the caller's command stays as it was. If the named
    // character does not know the wait, the others are asked with the replaced number.
    EventCommand cmd = command;
    if (cmd.size() >= 2 && d::namesCharaInWord1(cmd[0])) {
        if (const BtlChara* named = resolveSpecialId(cmd[1])) {
            cmd[1] = named->charaNo();
            if (d::askWait(*named, cmd, done)) return true;
        }
    }
    for (const std::unique_ptr<BtlChara>& chara : m_charas) {
        if (d::askWait(*chara, cmd, done)) return true;
    }
    return false;
}

bool BtlCharaMgr::queryValue(const EventCommand& command, EventQueryResult* result) {
    namespace d = btl_chara_query_detail;
    // Without a result to write into, no query is answered, not even by the receivers.
    if (command.empty() || result == nullptr) return false;
    const std::int32_t argument = d::word(command, 1, 0);
    switch (command[0]) {
        case d::kQueryModel: {
            // Word 1 the target kind, word 2 the id.
            const BtlChara* chara = findById(d::word(command, 2, 0));
            if (chara == nullptr || chara->sceneChara == nullptr) return false;
            result->object = chara->sceneChara;
            return true;
        }
        case d::kQueryNumbers:
            // The ids are appended in list order, and what the result's list held before stays in
            // front of them.
            for (const std::unique_ptr<BtlChara>& chara : m_charas) {
                if (chara->getKind() != d::kUnlistedKind)
                    result->list.push_back(specialIdOf(chara.get()));
            }
            return true;
        case d::kQueryNumberOfId: {
            const BtlChara* chara = findById(argument);
            result->setValue(chara != nullptr ? chara->charaNo() : -1);
            return true;
        }
        case d::kQueryNumberOfSpecial: {
            const BtlChara* chara = resolveSpecialId(argument);
            // A number that names nobody comes back unchanged, whereas the query by battle id
            // above answers -1 in that case.
            result->setValue(chara != nullptr ? chara->charaNo() : argument);
            return true;
        }
        case d::kQueryIdOf:
            result->setValue(idOf(argument));
            return true;
        case d::kQueryTargetAngle: {
            if (!listed(actor)) return false;
            const float facing = actor->getHeading();
            // The actor's own heading serves twice as the fallback: when no target is listed, and
            // inside angleTo when both stand on the same spot in the ground plane.
            result->setPosition(0, listed(target) ? d::angleTo(actor->getReferencePoint(0),
                                                               target->getReferencePoint(0), facing)
                                                  : facing);
            return true;
        }
        case d::kQueryFacing: {
            if (!listed(actor)) return false;
            // An actor that has an owner, such as a launched weapon, answers with the owner's
            // heading rather than its own.
            const BtlChara* facing = actor->owner != nullptr ? actor->owner : actor;
            result->setPosition(0, facing->getHeading());
            return true;
        }
        default:
            break;
    }
    // Codes not handled above go to the receivers in list order, with their words unchanged; the
    // first that knows the query supplies the value.
    for (const std::unique_ptr<BtlChara>& chara : m_charas) {
        if (d::askValue(*chara, command, result)) return true;
    }
    return false;
}
