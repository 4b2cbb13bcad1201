// The character's event receiver: acceptance, waits, queries and the character commands on
// time, motions, position, movement, rotation, scale, colour and look-at. The effect, sound,
// parts, face and other rows run in event_exec_chara_extra.cpp.
#include "event/chara/event_exec_chara.h"

#include <cstddef>

#include "app/modes/core/event_query_result.h"
#include "event/chara/chara.h"
#include "event/chara/chara_bones.h"
#include "event/chara/chara_data_table.h"
#include "event/chara/event_exec_chara_extra.h"
#include "event/script/event_targets.h"

namespace {

constexpr float kExecCharaDegToRad = 0.017453292f;
constexpr std::int32_t kExecCharaFirstCode = 0x73000003;
// One below the last code that execute() handles: 0x73000092 is refused by acceptsCommand() but
// still runs when handed to execute() directly.
constexpr std::int32_t kExecCharaLastAccepted = 0x73000091;
constexpr std::int32_t kExecCharaLastCode = 0x73000092;
constexpr std::int32_t kExecCharaClearQueue = 0x75f00007;
constexpr std::int32_t kExecCharaBattleNoop = 0x7800000a;
constexpr std::int32_t kExecCharaFieldAdd = 0x71000004;
constexpr std::int32_t kExecCharaFieldAdd2 = 0x71000028;
// In hundredths a speed word of 10 gives this value; it also replaces zero and negative speeds.
constexpr float kExecCharaMinSpeed = 0.1f;

// Codes in the receiver's range that it refuses to take.
bool execCharaRefused(std::int32_t code) {
    switch (code) {
        case 0x7300001f:
        case 0x73000020:
        case 0x73000032:
        case 0x73000050:
        case 0x73000051:
        case 0x73000062:
        case 0x73000069:
        case 0x73000079:
        case 0x7300007c:
        case 0x7300007f:
        case 0x73000084:
            return true;
        default:
            // The run 0x48 to 0x4d is refused as a block; the other refused codes are listed one
            // by one above.
            return code >= 0x73000048 && code <= 0x7300004d;
    }
}

// Reads operands from word 2 on; a missing word takes its default.
class ExecCharaArgs {
public:
    // Starts at word 2 by default because word 0 is the code and word 1 the character id.
    explicit ExecCharaArgs(const EventCommand& cmd, std::size_t first = 2)
        : m_cmd(cmd), m_cursor(first) {}
    // Reading moves the cursor on, so the order of calls is the order of the operands. A value
    // that is not needed still has to be read to reach the one behind it.
    std::int32_t word(std::int32_t fallback) { return readNextWord(m_cmd, m_cursor, fallback); }
    bool has() const { return m_cursor < m_cmd.size(); }
    // The fallback is already in the final unit and is not divided. It stands in for a missing
    // word only; a word that is present and zero gives 0.
    float hundredths(float fallback) {
        return has() ? static_cast<float>(word(0)) / 100.0f : fallback;
    }
    float degrees(float fallback = 0.0f) {
        return has() ? static_cast<float>(word(0)) * kExecCharaDegToRad : fallback;
    }
    // Motion frame hundredths at 30 frames a second, in seconds.
    float frames(float fallback) {
        // A word of 4500 is frame 45, which is 1.5 seconds.
        return has() ? static_cast<float>(word(0)) / 100.0f / 30.0f : fallback;
    }
    // 128 is full strength, 1.0, and 255 gives about 1.99. A missing word reads as 0.
    float colour() { return static_cast<float>(word(0)) / 128.0f; }
    Vector4 angles() {
        // Read into named locals so that x, y and z are taken from the command in that order.
        const float x = degrees();
        const float y = degrees();
        const float z = degrees();
        return {x, y, z, 0.0f};
    }
    Vector4 position() {
        // The shared reader moves an int cursor; copying it back lets the operands after the
        // position be read from the right word.
        int cursor = static_cast<int>(m_cursor);
        const Vector4 out = readEventPosition(m_cmd, cursor, nullptr);
        m_cursor = static_cast<std::size_t>(cursor);
        return out;
    }
    Vector4 rotation() {
        int cursor = static_cast<int>(m_cursor);
        const Vector4 out = readEventRotation(m_cmd, cursor);
        m_cursor = static_cast<std::size_t>(cursor);
        return out;
    }

private:
    // Held by reference, so a reader must not outlive its command.
    const EventCommand& m_cmd;
    std::size_t m_cursor;
};

bool execCharaAddressed(const Chara* chara, const EventCommand& cmd) {
    // The size test comes before word 1 is read, so a command of one word is not addressed to
    // anyone.
    return chara != nullptr && cmd.size() >= 2 && cmd[1] == chara->charaId;
}

// The current motion has ended: no motions, or a non-looping play reached its end.
bool execCharaMotionEnded(const Chara& chara) {
    return chara.motionController.motions().empty() || chara.motionController.current().finished;
}

// The flag belongs to the current play, so the command rows set it after they have started the
// motion or division.
void execCharaSetLoop(Chara& chara, bool loop) { chara.motionController.current().loop = loop; }

void execCharaSetRotation(Chara& chara, const Vector4& angles) {
    // Written straight to record 0, with w left as it is. A rotation curve still running on that
    // record overwrites it at the next Chara::advance().
    Vector4& rotation = chara.transforms[0].rotation;
    rotation.x = angles.x;
    rotation.y = angles.y;
    rotation.z = angles.z;
    chara.moved = true;
}

Vector4 execCharaRotationPlus(const Chara& chara, const Vector4& offset) {
    // The sum is not wrapped: an offset of a full turn stays a full turn in the target.
    const Vector4& r = chara.transforms[0].rotation;
    return {r.x + offset.x, r.y + offset.y, r.z + offset.z, r.w};
}

Vector4 execCharaRotationWithY(const Chara& chara, float y) {
    Vector4 out = chara.transforms[0].rotation;
    out.y = y;
    return out;
}

// ---- Row groups
// ----------------------------------------------------------------------------------

bool execCharaTimeMotion(EventExecChara& exec, Chara& chara, const EventCommand& cmd) {
    // As in the other row groups, true means the code belongs to this group, even when nothing had
    // to change, and false lets execute() try the next group.
    ExecCharaArgs args(cmd);
    switch (cmd[0]) {
        case 0x73000003: {  // time wait: armed once per head command
            const std::int32_t time = args.word(0);
            EventCommandQueue& queue = exec.rootQueue();
            // The queue's popped flag marks a command that has just become the head. Clearing it
            // keeps a repeated execute() from starting the timer again, which would make the wait
            // endless. A word of 150 waits 1.5 seconds.
            if (queue.popped != 0) {
                queue.waitTime = static_cast<float>(time) / 100.0f;
                queue.popped = 0;
            }
            return true;
        }
        case 0x73000005: {  // motion set
            const std::int32_t motion = args.word(0);
            const std::int32_t division = args.word(0);
            // The blend is given in hundredths of a frame: 600 is 6 frames, or 0.2 seconds.
            const float blend = args.frames(0.0f);
            chara.playMotion(motion, division, blend);
            chara.clearMotionQueue();
            return true;
        }
        case 0x73000006:  // motion wait
            // Queued motions are dropped so that none follows the current one; isFinished() then
            // holds the command until that motion has ended.
            chara.clearMotionQueue();
            return true;
        case 0x73000007:  // motion set direct
            vantor::playCharacterMotion(chara, args.word(0), 0.0f, -1.0f, -1.0f, true, 1.0f);
            chara.clearMotionQueue();
            return true;
        case 0x73000008: {  // motion set div
            // A missing bound becomes -1, the value the other rows use for a range that is not
            // limited.
            const float start = args.frames(-1.0f);
            const float end = args.frames(-1.0f);
            const bool loop = args.word(0) != 0;
            chara.setMotionRange(start, end);
            execCharaSetLoop(chara, loop);
            return true;
        }
        case 0x73000009: {  // motion set speed
            float speed = args.hundredths(kExecCharaMinSpeed);
            // Written as a negated test so that NaN is caught along with zero and negative values.
            if (!(speed > 0.0f)) speed = kExecCharaMinSpeed;
            chara.motionController.setSpeed(speed);
            vantor::MotionPlayState& state = chara.motionController.current();
            // Setting the speed also rewinds the play to the start of its range, or to 0 when the
            // start is negative and so unset.
            state.frame = state.start < 0.0f ? 0.0f : state.start;
            return true;
        }
        case 0x7300000a: {  // motion set loop: the blend in hundredths of a second
            const std::int32_t motion = args.word(0);
            const float blend = args.hundredths(0.0f);
            const bool loop = args.word(0) != 0;
            chara.playMotion(motion, 0, blend);
            vantor::MotionPlayState& state = chara.motionController.current();
            // Clears any earlier range, so the motion plays over its full length.
            state.start = -1.0f;
            state.end = -1.0f;
            execCharaSetLoop(chara, loop);
            chara.clearMotionQueue();
            return true;
        }
        case 0x7300000b: {  // motion set auto loop
            chara.clearMotionQueue();
            const std::int32_t motion = args.word(0);
            const std::int32_t first = args.word(0);
            const std::int32_t last = args.word(0);
            const float blend = args.frames(0.0f);
            chara.playMotion(motion, first, blend);
            // Loops at once only when there is a single division. With first 2 and last 4,
            // division 2 plays once and isFinished() later steps to 3 and then to a looping 4.
            execCharaSetLoop(chara, first == last);
            return true;
        }
        case 0x7300000c: {  // motion speed curve
            const float target = args.hundredths(1.0f);
            const float factor = args.hundredths(0.0f);
            const std::int32_t curve = args.word(0);
            chara.setMotionSpeedCurve(target, factor, curve);
            return true;
        }
        case 0x7300000d: {  // division only
            const std::int32_t division = args.word(0);
            const bool loop = args.word(0) != 0;
            chara.setMotionDiv(division);
            execCharaSetLoop(chara, loop);
            return true;
        }
        // Works like the auto loop above but stays on the motion already playing, so the command
        // carries no motion number.
        case 0x7300000e: {  // division auto loop
            const std::int32_t first = args.word(0);
            const std::int32_t last = args.word(0);
            chara.setMotionDiv(first);
            execCharaSetLoop(chara, first == last);
            return true;
        }
        case 0x73000052: {  // queue add
            const std::int32_t motion = args.word(0);
            const std::int32_t division = args.word(0);
            const float blend = args.hundredths(0.0f);
            // An inactive character drops the request, yet the command still counts as handled.
            if (chara.active) chara.queueMotion(motion, division, blend);
            return true;
        }
        case 0x73000053:
            chara.clearMotionQueue();
            return true;
        case 0x7300005f:
            chara.loadMotion(args.word(0), false);
            return true;
        case 0x73000060:
            chara.setMotionQueueMode(args.word(0));
            return true;
        case 0x73000074: {  // motion segment
            // A missing segment word means -1, which switches the overlay off. A number that
            // getMotionSegment() does not know leaves the overlay as it was.
            const std::int32_t segment = args.word(-1);
            const float speed = args.hundredths(1.0f);
            const float weight = args.hundredths(1.0f);
            float start = 0.0f;
            float end = 0.0f;
            if (segment == -1) {
                chara.motionController.overlay().active = false;
            } else if (getMotionSegment(segment, &start, &end)) {
                chara.playMotionSegment(start, end, speed, weight);
            }
            return true;
        }
        case 0x73000075:
            chara.motionController.overlay().active = false;
            return true;
        default:
            return false;
    }
}

bool execCharaPlacement(Chara& chara, const EventCommand& cmd) {
    ExecCharaArgs args(cmd);
    switch (cmd[0]) {
        case 0x73000004:
            chara.setPosition(args.position());
            return true;
        // Both codes start the move and differ only in isFinished(): 0x73000014 holds the queue
        // until the movement ends, 0x73000012 lets it go on at once.
        case 0x73000012:
        case 0x73000014:
            chara.startMove(cmd, 2);
            return true;
        // A pure wait with nothing to start; isFinished() tests the movement.
        case 0x73000013:
            return true;
        case 0x73000015:
            chara.setMoveNoticeTime(args.hundredths(0.0f));
            return true;
        case 0x73000016:
            // Without move data Chara::advance() stops updating the position, and commands waiting
            // for the movement count as finished.
            chara.move.setMoveData(nullptr);
            return true;
        case 0x7300004e:
            chara.backupPosition();
            return true;
        case 0x7300004f:
            chara.restorePosition();
            return true;
        default:
            return false;
    }
}

bool execCharaRotation(Chara& chara, const EventCommand& cmd) {
    ExecCharaArgs args(cmd);
    switch (cmd[0]) {
        case 0x73000017:
            execCharaSetRotation(chara, args.angles());
            return true;
        case 0x73000018:
            execCharaSetRotation(chara, chara.yawTo(args.position()));
            return true;
        case 0x73000019:
            execCharaSetRotation(chara, chara.directionTo(args.position()));
            return true;
        case 0x7300001a: {
            const Vector4 target = args.angles();
            const float factor = args.hundredths(0.0f);
            // At most one operand is read inside the call. C++ leaves the order of evaluating
            // arguments open, so the earlier ones are read into locals first.
            chara.setRotCurve(target, factor, args.word(0));
            return true;
        }
        case 0x7300001b:
        case 0x7300001c: {
            const Vector4 position = args.position();
            const Vector4 target =
                cmd[0] == 0x7300001b ? chara.yawTo(position) : chara.directionTo(position);
            const float factor = args.hundredths(0.0f);
            chara.setRotCurve(target, factor, args.word(0));
            return true;
        }
        case 0x7300001d:
            return true;
        case 0x7300001e:
            // Turns to zero on all three axes, with no target words in the command.
            chara.setRotCurve({0.0f, 0.0f, 0.0f, 0.0f}, args.hundredths(0.0f), 0);
            return true;
        case 0x73000021:
            chara.rotationCurve.clearKeys();
            return true;
        // The offset is added to the rotation held when the command runs, so running it twice
        // turns twice. The two codes differ only in the setter they call.
        case 0x73000022:
        case 0x73000073: {
            const Vector4 target = execCharaRotationPlus(chara, args.angles());
            const float factor = args.hundredths(0.0f);
            const std::int32_t curve = args.word(0);
            if (cmd[0] == 0x73000022) {
                chara.setRotCurve(target, factor, curve);
            } else {
                chara.setRotCurveWithoutSortRot(target, factor, curve);
            }
            return true;
        }
        case 0x73000054:
            // Only the yaw of the resolved rotation is used; pitch and roll stay as they are.
            execCharaSetRotation(chara, execCharaRotationWithY(chara, args.rotation().y));
            return true;
        case 0x73000055:
            execCharaSetRotation(chara, args.rotation());
            return true;
        case 0x73000056: {
            const Vector4 target = execCharaRotationWithY(chara, args.rotation().y);
            const float factor = args.hundredths(0.0f);
            chara.setRotCurve(target, factor, args.word(0));
            return true;
        }
        case 0x73000057: {  // toward its own rotation: reads no target
            const float factor = args.hundredths(0.0f);
            chara.setRotCurve(chara.transforms[0].rotation, factor, args.word(0));
            return true;
        }
        default:
            return false;
    }
}

bool execCharaScaleColour(Chara& chara, const EventCommand& cmd) {
    ExecCharaArgs args(cmd);
    switch (cmd[0]) {
        case 0x73000023: {
            vantor::VNCharacterMatrix& record = chara.transforms[0];
            // Missing words read as 0 here, while the scale curve below defaults to 1. A word of
            // 150 gives 1.5.
            for (int i = 0; i < 3; ++i) record.scale[i] = args.hundredths(0.0f);
            chara.moved = true;
            return true;
        }
        case 0x73000024: {
            const float x = args.hundredths(1.0f);
            const float y = args.hundredths(1.0f);
            const float z = args.hundredths(1.0f);
            const float factor = args.hundredths(0.0f);
            chara.setScaleCurve({x, y, z, 0.0f}, factor, args.word(0));
            return true;
        }
        case 0x7300000f:
        case 0x73000076: {
            const float r = args.colour();
            const float g = args.colour();
            const float b = args.colour();
            const float a = args.colour();
            if (cmd[0] == 0x7300000f) {
                // The running fade is dropped before the colour is set, or it could overwrite the
                // new colour. The second colour has its own curve and is handled the same way.
                chara.colorCurve.clearKeys();
                chara.setColor({r, g, b, a});
            } else {
                chara.colorCurve2.clearKeys();
                chara.setColor2({r, g, b, a});
            }
            return true;
        }
        case 0x73000010:
        case 0x73000077: {
            const float r = args.colour();
            const float g = args.colour();
            const float b = args.colour();
            const float a = args.colour();
            // The four colour words come first; without a time word the fade takes 1.0.
            const float time = args.hundredths(1.0f);
            const std::int32_t curve = args.word(0);
            if (cmd[0] == 0x73000010) {
                chara.fadeColor({r, g, b, a}, time, curve);
            } else {
                chara.fadeColor2({r, g, b, a}, time, curve);
            }
            return true;
        }
        // Waits for the two colour curves and the scale curve; the tests are in isFinished().
        case 0x73000011:
        case 0x73000025:
        case 0x73000078:
            return true;
        default:
            return false;
    }
}

bool execCharaLook(Chara& chara, const EventCommand& cmd) {
    ExecCharaArgs args(cmd);
    switch (cmd[0]) {
        case 0x73000033:
            chara.setLookAngles(args.angles());
            return true;
        case 0x73000034:
            // The position is resolved to angles once, when the command runs, so the look does not
            // follow a target that moves later. The follow command 0x73000038 takes a target's
            // kind and id instead.
            chara.setLookAngles(chara.lookAnglesTo(args.position()));
            return true;
        case 0x73000035: {
            const Vector4 target = args.angles();
            // A missing factor means 1.0 here, unlike the rotation rows, where it means 0.
            const float factor = args.hundredths(1.0f);
            chara.setLookTgtCurve(target, factor, args.word(0));
            return true;
        }
        case 0x73000036: {
            const Vector4 target = chara.lookAnglesTo(args.position());
            const float factor = args.hundredths(1.0f);
            chara.setLookTgtCurve(target, factor, args.word(0));
            return true;
        }
        case 0x73000037:
            return true;
        case 0x73000038: {
            // Nine operands in a fixed order, each read into a local before the call so that the
            // cursor passes them from left to right.
            const std::int32_t kind = args.word(0);
            const std::int32_t id = args.word(0);
            const std::int32_t point = args.word(0);
            const float ox = args.hundredths(0.0f);
            const float oy = args.hundredths(0.0f);
            const float oz = args.hundredths(0.0f);
            const float gain = args.hundredths(0.0f);
            const float damping = args.hundredths(0.0f);
            const float snap = args.hundredths(0.0f);
            chara.setLookFollowTarget(kind, id, point, {ox, oy, oz, 0.0f}, gain, damping, snap);
            return true;
        }
        case 0x73000039:
            chara.resetLookAt();
            return true;
        default:
            return false;
    }
}

// Finished once the last division is current; an ended division moves on to the next one.
bool execCharaDivisionLoopDone(Chara& chara, std::int32_t last, bool playNext,
                               std::int32_t motion) {
    // A character that plays nothing has no division to reach.
    if (chara.getCurrentMotion() < 0) return true;
    const std::int32_t current = chara.getMotionDiv();
    // Done as soon as the last division is reached, without waiting for its end, since it may be
    // looping and would then never end.
    if (current >= last) return true;
    if (!execCharaMotionEnded(chara)) return false;
    // Restarts the named motion at the next division, or just changes the division of whatever
    // motion is playing when the command named none.
    if (playNext) {
        chara.playMotion(motion, current + 1, 0.0f);
    } else {
        chara.setMotionDiv(current + 1);
    }
    // Only the last division loops. For a last of 4, an ended division 3 moves to 4 with the loop
    // on, and the next call returns true.
    execCharaSetLoop(chara, last == current + 1);
    return false;
}

}  // namespace

bool isCharaQueryKind(std::int32_t kind) { return kind == 1 || kind == 3 || kind == 5; }

bool EventExecChara::acceptsCommand(const EventCommand& cmd) {
    if (!execCharaAddressed(chara, cmd)) return false;
    const std::int32_t code = cmd[0];
    if (code == kExecCharaClearQueue) {
        // Acts right here and then returns false, so the clear command itself does not enter the
        // queue it has just emptied.
        rootQueue().clear();
        return false;
    }
    // Tested ahead of the range check, because this code lies outside the character range and
    // would be refused there.
    if (code == kExecCharaBattleNoop) return true;
    if (code < kExecCharaFirstCode || code > kExecCharaLastAccepted) return false;
    return !execCharaRefused(code);
}

bool EventExecChara::waitsOnCommand(const EventCommand& cmd) {
    return !cmd.empty() && cmd[0] == kCharaWaitCommand && execCharaAddressed(chara, cmd);
}

bool EventExecChara::answersQuery(const EventCommand& cmd) {
    if (chara == nullptr || cmd.empty() || cmd[0] != kCharaQuery) return false;
    // A query has its kind in word 1 and the character id in word 2, so the usual address check
    // does not fit. A missing kind reads as 0, which is not a query kind.
    const std::int32_t kind = cmd.size() > 1 ? cmd[1] : 0;
    return isCharaQueryKind(kind) && cmd.size() > 2 && cmd[2] == chara->charaId;
}

bool EventExecChara::executeNow(const EventCommand& cmd) {
    if (!execCharaAddressed(chara, cmd)) return false;
    if (cmd[0] == kExecCharaBattleNoop) return true;
    if (cmd[0] != kExecCharaFieldAdd && cmd[0] != kExecCharaFieldAdd2) return false;
    // Rotation words 8..10; the motion words follow the last one present.
    ExecCharaArgs rotation(cmd, 8);
    execCharaSetRotation(*chara, rotation.angles());
    // Motion words start at 11 when all three angles are present, or right after the last one when
    // they are not. With 14 words the motion, blend and loop are words 11 to 13; with 10 words
    // only two angles are given and the motion words are missing.
    const std::size_t motionWord = cmd.size() > 8 ? (cmd.size() < 11 ? cmd.size() : 11) : 8;
    ExecCharaArgs args(cmd, motionWord);
    const std::int32_t motion = args.word(0);
    const float blend = args.hundredths(0.0f);
    const bool loop = args.word(0) != 0;
    // A missing motion word reads as 0 and so plays motion 0. To keep the current motion the
    // command has to carry a number out of range, such as -1; the rotation is applied either way.
    if (motion >= 0 && motion < kCharaMotionCount) {
        chara->playMotion(motion, 0, blend);
        chara->setMotionRange(-1.0f, -1.0f);
        execCharaSetLoop(*chara, loop);
    }
    return true;
}

bool EventExecChara::execute(const EventCommand& cmd) {
    if (chara == nullptr || cmd.empty()) return false;
    const std::int32_t code = cmd[0];
    if (code < kExecCharaFirstCode || code > kExecCharaLastCode) return false;
    // The extra codes lie inside the same range, so they are routed out before the row groups see
    // them.
    if (isCharaExtraCommand(code)) return executeCharaExtraCommand(*chara, cmd);
    // The groups are tried in turn and the first that knows the code ends the chain; a code known
    // to none returns false.
    return execCharaTimeMotion(*this, *chara, cmd) || execCharaPlacement(*chara, cmd) ||
           execCharaRotation(*chara, cmd) || execCharaScaleColour(*chara, cmd) ||
           execCharaLook(*chara, cmd);
}

bool EventExecChara::isFinished(float dt, const EventCommand& cmd) {
    // With no character or an empty command there is nothing to wait for, so the command counts as
    // finished and does not hold up the queue.
    if (chara == nullptr || cmd.empty()) return true;
    const std::int32_t code = cmd[0];
    if (isCharaExtraCommand(code)) return isCharaExtraCommandFinished(*chara, dt, cmd);
    Chara& c = *chara;
    switch (code) {
        case 0x73000003:
            // Counts down the wait that execute() stored in the queue.
            return rootQueue().advanceTimer(dt);
        case 0x73000006:
            return execCharaMotionEnded(c);
        case 0x7300000b: {
            ExecCharaArgs args(cmd);
            const std::int32_t motion = args.word(0);
            // Skips the first division to reach the last one.
            args.word(0);
            return execCharaDivisionLoopDone(c, args.word(0), true, motion);
        }
        case 0x7300000e: {
            ExecCharaArgs args(cmd);
            args.word(0);
            // The motion number is not used when the division alone is changed, hence the -1.
            return execCharaDivisionLoopDone(c, args.word(0), false, -1);
        }
        case 0x73000013:
        case 0x73000014:
            // Having no move data counts as arrived, and the null test must come before
            // isMoving().
            return c.move.getMoveData() == nullptr || !c.move.getMoveData()->isMoving();
        case 0x73000015:
            return !c.isMoveNoticePending();
        case 0x7300001d:
            return !c.rotationCurve.isRunning();
        case 0x73000025:
            return !c.scaleCurve.isRunning();
        case 0x73000011:
            return !c.colorCurve.isRunning();
        case 0x73000078:
            return !c.colorCurve2.isRunning();
        case 0x73000037:
            return !c.isLookCurveRunning();
        // Commands without a wait of their own finish on the first check.
        default:
            return true;
    }
}

bool EventExecChara::answerQuery(const EventCommand& cmd, EventQueryResult* result) {
    if (chara == nullptr || cmd.empty() || cmd[0] != kCharaQuery) return false;
    // The id and kind are not checked again here; answersQuery() does that and should be asked
    // first. A null result still returns true.
    if (result != nullptr) result->object = chara;
    return true;
}

bool EventExecChara::isIdle(const EventCommand& cmd) {
    // Any command other than the wait command leaves the character idle as far as this check goes.
    if (chara == nullptr || cmd.empty() || cmd[0] != kCharaWaitCommand) return true;
    if (rootQueue().isEmpty()) return true;
    // Both wait entries are set only while commands remain in the queue; an empty queue has
    // already returned true above.
    chara->setEventWait(0, 1);
    chara->setEventWait(1, 1);
    return false;
}
