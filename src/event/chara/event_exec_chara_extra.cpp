// The character commands on effects, sound, parts, weapons, attached characters and the face,
// the global curve, bone offsets and the event word.
#include "event/chara/event_exec_chara_extra.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "app/memory/random.h"
#include "camera/effect/effect_manager.h"
#include "event/chara/chara.h"
#include "event/chara/chara_bones.h"
#include "event/script/event_targets.h"
#include "save/state/party_accessors.h"
#include "scene/curve/global_float_curve.h"
#include "sound/calls/sound_calls.h"

namespace {

// Word 0 of a command is compared with these codes. A new code also has to fall inside one of the
// ranges of isCharaExtraCommand, because executeCharaExtraCommand tests those before its switch.
// Codes that wait need a case in isCharaExtraCommandFinished as well, or they count as finished at
// once.
enum : std::int32_t {
    kExtraEffAdd = 0x73000026,
    kExtraEffWait = 0x73000027,
    kExtraEffAddWait = 0x73000028,
    kExtraEffMoveSet = 0x73000029,
    kExtraEffMoveWait = 0x7300002a,
    kExtraEffMoveWaitStop = 0x7300002b,
    kExtraEffPreWait = 0x7300002c,
    kExtraEffStop = 0x7300002d,
    kExtraEffKill = 0x7300002e,
    kExtraNodeEffAdd = 0x7300002f,
    kExtraNodeEffStop = 0x73000030,
    kExtraNodeEffKill = 0x73000031,
    kExtraEffFadeOut = 0x73000071,
    kExtraNodeEffFadeOut = 0x73000072,
    kExtraEffectBaseSet = 0x7300003a,
    kExtraEffectBaseWait = 0x7300003b,
    kExtraEffectBaseSetWait = 0x7300003c,
    kExtraEffectBaseUnset = 0x7300003d,
    kExtraSePlay = 0x7300003e,
    kExtraSeStop = 0x7300003f,
    kExtraChangeParts = 0x73000040,
    kExtraChangeModel = 0x73000041,
    kExtraChangeAddObj = 0x73000042,
    kExtraSetAddObjDisp = 0x73000043,
    kExtraNodeCharaAdd = 0x73000044,
    kExtraNodeCharaDetachChild = 0x73000045,
    kExtraNodeCharaDetach = 0x73000046,
    kExtraSetDisp = 0x73000047,
    kExtraFacialSet = 0x73000058,
    kExtraFacialBrowSpeed = 0x73000059,
    kExtraFacialEyeSpeed = 0x7300005a,
    kExtraFacialMouthSpeed = 0x7300005b,
    kExtraFacialBrowLoop = 0x7300005c,
    kExtraFacialEyeLoop = 0x7300005d,
    kExtraFacialMouthLoop = 0x7300005e,
    kExtraNodeFollowAdd = 0x73000061,
    kExtraSeNonStreamPlay = 0x73000063,
    kExtraSePlay2 = 0x73000064,
    kExtraSePlay3 = 0x73000065,
    kExtraVoicePlay = 0x73000066,
    kExtraVoiceStop = 0x73000067,
    kExtraNodeFollowDel = 0x73000068,
    kExtraRebuildAttachments = 0x7300006a,
    kExtraEyeReset = 0x7300006b,
    kExtraMouthReset = 0x7300006c,
    kExtraEyeMouthReset = 0x7300006d,
    kExtraEyeReset2 = 0x7300006e,
    kExtraMouthReset2 = 0x7300006f,
    kExtraEyeMouthReset2 = 0x73000070,
    kExtraWeaponDisp = 0x7300007a,
    kExtraWeaponNodeDisp = 0x7300007b,
    kExtraWeaponNoSet = 0x7300007d,
    kExtraSe3dPlay = 0x7300007e,
    kExtraSe3dStop = 0x7300007f,
    kExtraVoicePlayRand = 0x73000089,
    kExtraGlobalCurveSet = 0x7300008c,
    kExtraBoneTransMove = 0x7300008d,
    kExtraBoneRotMove = 0x7300008e,
    kExtraBoneScaleMove = 0x7300008f,
    kExtraBoneOffsetRemove = 0x73000090,
    kExtraBoneOffsetClear = 0x73000091,
    kExtraEventWordSet = 0x73000092,
};

constexpr float kExtraDegToRad = 0.017453292f;
constexpr float kExtraRadToDeg = 57.29578f;
constexpr float kExtraPi = 3.1415927f;
// The word of an effect add command that holds the effect's y rotation (hundredths of a degree).
constexpr std::size_t kExtraEffectYawWord = 14;
constexpr std::size_t kExtraFirstOperand = 2;
// These tags pick the face layer, both for the speed commands and for the face resets, so the two
// must keep using the same strings.
constexpr const char* kExtraBrowTag = "_Brw_";
constexpr const char* kExtraEyeTag = "_Eye_";
constexpr const char* kExtraMouthTag = "_Mth_";

// Operands from word 2 on; a word the command does not hold reads the fallback.
struct ExtraOperands {
    // Held by reference, so the operands must not outlive the command they read.
    const EventCommand& cmd;
    // Shared by all the readers below: each read takes the word after the last one. The order of
    // the calls is therefore the command's layout, and an unused word still has to be read to get
    // past it.
    std::size_t cursor = kExtraFirstOperand;

    std::int32_t next(std::int32_t fallback = 0) { return readNextWord(cmd, cursor, fallback); }
    // The fallback is in the word's own unit and is divided too: a fallback of 100 gives 1.0, 6400
    // gives 64.0 and -1 gives -0.01.
    float hundredths(std::int32_t fallback = 0) {
        return static_cast<float>(next(fallback)) / 100.0f;
    }
    // Reads three words as they stand, with w at 0. One statement per read fixes the order x, y,
    // z.
    Vector4 words3(std::int32_t fallback = 0) {
        const float x = static_cast<float>(next(fallback));
        const float y = static_cast<float>(next(fallback));
        const float z = static_cast<float>(next(fallback));
        return {x, y, z, 0.0f};
    }
    // As words3, but each word is divided by 100, and so is the fallback: hundredths3(100) gives
    // 1.0 on the axes whose words are missing.
    Vector4 hundredths3(std::int32_t fallback = 0) {
        const float x = hundredths(fallback);
        const float y = hundredths(fallback);
        const float z = hundredths(fallback);
        return {x, y, z, 0.0f};
    }
};

// Reads by absolute word index and moves no cursor, so a word can be looked at before the command
// is handed on whole.
std::int32_t extraWord(const EventCommand& cmd, std::size_t index, std::int32_t fallback) {
    return index < cmd.size() ? cmd[index] : fallback;
}

// (yaw in degrees + word / 100) x 100, truncated; the word as it stands when that is not a number
// and the int range at its ends.
std::int32_t extraFollowYaw(float yaw, std::int32_t word) {
    // With a yaw of 1.5708 radians and a word of 4500 this is (90 + 45) x 100, about 13500.
    const float degrees = (yaw * kExtraRadToDeg + static_cast<float>(word) / 100.0f) * 100.0f;
    // This has to come before the clamp, which lets a NaN through, and converting a NaN to an
    // integer is undefined. Infinities need no test of their own, as the clamp brings them to the
    // ends of the range.
    if (std::isnan(degrees)) return word;
    constexpr float kLow = -2147483648.0f;
    constexpr float kHigh = 2147483520.0f;  // the largest float below 2^31
    return static_cast<std::int32_t>(std::clamp(degrees, kLow, kHigh));
}

// Hands the whole command to the effect manager, which reads it from word 2 on. Without a manager
// the command is dropped, though the caller still reports it as handled. Reading word 0 relies on
// the caller having refused empty commands.
void extraEffectCommand(Chara& chara, const EventCommand& cmd) {
    EffectManager* manager = runEventCommandQuery();
    if (manager == nullptr) return;
    const std::int32_t code = cmd[0];
    std::size_t cursor = kExtraFirstOperand;
    // Only the two add codes are turned, and only when word 3 is 0. The command must hold at least
    // 15 words, so that word 14 exists; this also means that the 0 in word 3 was really given and
    // is not the fallback.
    if ((code == kExtraEffAdd || code == kExtraEffAddWait) && extraWord(cmd, 3, 0) == 0 &&
        cmd.size() > kExtraEffectYawWord) {
        // The effect's yaw follows the character's; a shorter command runs as given.
        EventCommand turned = cmd;
        // The yaw goes into a copy, so the caller's command keeps its own angle and running it
        // again does not add the character's yaw twice.
        turned[kExtraEffectYawWord] = extraFollowYaw(chara.yaw(), cmd[kExtraEffectYawWord]);
        manager->execEventCommand(turned, cursor);
        return;
    }
    manager->execEventCommand(cmd, cursor);
}

// Layout: index in word 2, a skipped word, type 4, number 5, position 6 to 8, rotation 9 to 11,
// scale 12 to 14, colour 15 to 18, flag word 19, time 20 and extra 21. The reads must stay in this
// order. Without an effect manager nothing is started.
void extraStartNodeEffect(Chara& chara, ExtraOperands& in) {
    const std::int32_t index = in.next(0);
    in.next(0);  // skipped
    CharaEffectParams block;
    block.type = in.next(-1);
    block.number = in.next(0);
    block.position = in.words3(0);
    block.rotation = in.hundredths3(0);
    Vector4 scale{};
    // A scale word that is present is divided by 10000 in all, by 100 in hundredths and then by
    // 0.01's inverse: 10000 gives 100.0 and then 1.0.
    scale.x = (in.cursor < in.cmd.size() ? in.hundredths() : 1.0f) * 0.01f;
    scale.y = (in.cursor < in.cmd.size() ? in.hundredths() : 1.0f) * 0.01f;
    scale.z = (in.cursor < in.cmd.size() ? in.hundredths() : 1.0f) * 0.01f;
    block.scale = scale;
    const float r = static_cast<float>(in.next(0));
    const float g = static_cast<float>(in.next(0));
    const float b = static_cast<float>(in.next(0));
    const float a = static_cast<float>(in.next(0));
    block.colour = {r, g, b, a};
    block.flagWord = in.next(-1);
    block.time = in.hundredths(0);
    block.extra = in.hundredths(0);
    EffectManager* manager = runEventCommandQuery();
    if (manager == nullptr) return;
    chara.startAttachedEffect(index, manager, &block);
}

// playSe takes nothing but the id, so volume, pan and pitch are set through their own calls first
// and the play call has to stay last.
void extraPlaySe(ExtraOperands& in) {
    const std::int32_t id = in.next(0);
    in.next(0);  // kept by the sound front, read by nothing
    const std::int32_t volume = in.next(0);
    // A missing word gives a pan of 64.0. Pan and pitch are set on every call, unlike the volume.
    const float pan = in.hundredths(6400);
    // Integer division drops the remainder towards zero: 250 gives 2 steps, and anything from -99
    // to 99 gives 0 and so a pitch of 0.
    const std::int32_t steps = in.next(0) / 100;
    // A volume of 0, a negative one or a missing word makes no volume call at all, so 0 does not
    // ask for silence here. A word of 80 sets 0.8.
    if (volume > 0) setNextSeVolume(static_cast<float>(volume) / 100.0f);
    setNextSePan(pan);
    // Thirds of the steps, away from zero, in twelfths.
    float pitch = 0.0f;
    // The 2 is added before the division because integer division cuts towards zero: 4 steps give
    // 6 / 3 = 2 and a pitch of 2/12, and 1 step gives 1/12. The negative side mirrors it, -4
    // giving -2/12.
    if (steps > 0) pitch = static_cast<float>((steps + 2) / 3) / 12.0f;
    if (steps < 0) pitch = static_cast<float>((steps - 2) / 3) / 12.0f;
    setSePitch(pitch);
    playSe(id);
}

// Plays a sound effect at the character's position, with the far distance read before the near
// one. The pitch here is simply the word over 100, without the thirds and twelfths of the plain
// sound effect.
void extraPlaySe3d(Chara& chara, ExtraOperands& in) {
    const std::int32_t id = in.next(0);
    in.next(0);  // as the plain sound effect's
    const std::int32_t volume = in.next(0);
    float farDistance = in.hundredths(-1);
    float nearDistance = in.hundredths(-1);
    const float pitch = in.hundredths(0);
    // A missing word reads as -0.01 and so takes the default, as does any negative one. A word of
    // 0 is kept as a distance of 0.
    if (farDistance < 0.0f) farDistance = 20000.0f;
    if (nearDistance < 0.0f) nearDistance = 1000.0f;
    if (volume > 0) setNextSeVolume(static_cast<float>(volume) / 100.0f);
    setSePitch(pitch);
    // The position is read once, when the command runs; nothing here moves the sound along with
    // the character afterwards.
    const Vector4& at = chara.position();
    playSeAt(id, msnd::SVector4{at.x, at.y, at.z, 1.0f}, farDistance, nearDistance);
}

// Picks one of up to five voice numbers. Negative and missing entries are left out and the rest
// packed to the front: 12, -1, 40, -1, -1 leaves {12, 40} with a count of 2. A number given twice
// takes two places and so gets two chances.
void extraPlayRandomVoice(ExtraOperands& in) {
    std::int32_t voices[5];
    std::int32_t count = 0;
    // All five words are read even when some are unused, because the slot stands in the word after
    // them.
    for (int i = 0; i < 5; ++i) {
        const std::int32_t number = in.next(-1);
        if (number >= 0) voices[count++] = number;
    }
    const std::int32_t slot = in.next(0);
    // With no usable number there is nothing to draw from, and entries of the array from count on
    // are never initialised.
    if (count == 0) return;
    const std::int32_t pick = voices[vantor::randomInt(count)];
    // A slot of 0 or more names the voice slot, and a missing word means slot 0. A negative slot
    // leaves the choice to playVoiceAnySlot.
    if (slot >= 0) {
        playVoice(pick, slot);
    } else {
        playVoiceAnySlot(pick);
    }
}

// Places another character by writing its first transform, then attaches it to this one under the
// given index. Position words are used as they stand, rotation is in hundredths of a degree and
// scale in hundredths, with 1.0 for a missing word.
void extraAddNodeChara(Chara& chara, ExtraOperands& in) {
    const std::int32_t index = in.next(0);
    const std::int32_t id = in.next(0);
    const Vector4 position = in.words3(0);
    const Vector4 rotation = in.hundredths3(0);
    const Vector4 scale = in.hundredths3(100);
    Chara* other = findEventCharacter(1, id);
    // An id that matches no character ends the command before anything is changed.
    if (other == nullptr) return;
    vantor::VNCharacterMatrix& record = other->transforms[0];
    // Only x, y and z come from the command; w keeps the value it had.
    record.translation = {position.x, position.y, position.z, record.translation.w};
    record.scale[0] = scale.x;
    record.scale[1] = scale.y;
    record.scale[2] = scale.z;
    // Hundredths of a degree end up as radians: a word of 9000 is 90 degrees and is stored as
    // about 1.5708.
    record.rotation = {rotation.x * kExtraPi / 180.0f, rotation.y * kExtraPi / 180.0f,
                       rotation.z * kExtraPi / 180.0f, 0.0f};
    // The transform was written directly, so the change is flagged by hand. Both this and the
    // placement come before attachChild, which thus receives a child already in place.
    other->moved = true;
    chara.attachChild(index, other);
}

// Removes the first child with this id and does nothing when there is none. Empty entries of the
// list are skipped.
void extraDetachChild(Chara& chara, std::int32_t id) {
    for (Chara* child : chara.children) {
        if (child != nullptr && child->charaId == id) {
            chara.removeChild(child);
            // Leaving at once matters: removeChild may alter the list this loop is walking.
            return;
        }
    }
}

// Makes another character this one's trail source. All operands are read first, then the source's
// third transform and colour are prepared, and setTrailSource comes last. An unknown id changes
// nothing.
void extraAddNodeFollow(Chara& chara, ExtraOperands& in) {
    const std::int32_t index = in.next(0);
    const std::int32_t id = in.next(0);
    // Ten-thousandths: a missing word reads 10 and gives 0.001.
    const float spacing = static_cast<float>(in.next(10)) / 10000.0f;
    const Vector4 position = in.words3(0);
    const Vector4 rotation = in.hundredths3(0);
    const Vector4 third = in.hundredths3(100);
    const Vector4 colour = in.words3(0);
    // A missing or negative alpha becomes 0, and one above 255 becomes 255.
    const std::int32_t alpha = std::clamp(in.next(-1), 0, 255);
    Chara* other = findEventCharacter(1, id);
    if (other == nullptr) return;
    vantor::VNCharacterMatrix& record = other->transforms[2];
    // Rotation and scale are put back to neutral, while the translation of this transform is left
    // as it is.
    record.rotation = {0.0f, 0.0f, 0.0f, 0.0f};
    record.scale[0] = record.scale[1] = record.scale[2] = 1.0f;
    other->moved = true;
    // A colour of 0, 0, 0 means no change, so this command cannot set black, and the alpha word is
    // ignored with it. Otherwise the parts are scaled from 0..255: a word of 255 gives 1.0 and 51
    // gives 0.2.
    if (colour.x != 0.0f || colour.y != 0.0f || colour.z != 0.0f) {
        other->setColor({colour.x / 255.0f, colour.y / 255.0f, colour.z / 255.0f,
                         static_cast<float>(alpha) / 255.0f});
    }
    // Only the rotation is converted, from degrees to radians; the position and the last vector
    // are passed on as read.
    chara.setTrailSource(index, other, spacing, position,
                         {rotation.x * kExtraDegToRad, rotation.y * kExtraDegToRad,
                          rotation.z * kExtraDegToRad, 0.0f},
                         third);
}

// Showing the weapons also sets the weapon number again from the weapon class, but only for
// character ids 0 to 8; getWeaponClass is not asked about others. Hiding leaves the number alone.
void extraShowWeapons(Chara& chara, std::int32_t flag) {
    chara.setWeaponNodesVisible(flag != 0);
    if (flag != 0 && chara.charaId >= 0 && chara.charaId <= 8)
        chara.setWeaponNo(getWeaponClass(chara.charaId));
}

// Moves one bone's offset along a curve from its present value to the target. Kind 2 is
// translation, 1 rotation and 0 scale, and the start must be read from the matching getter, or the
// bone would jump when the curve begins. A character without bone offsets ignores the command.
void extraBoneOffsetCurve(Chara& chara, std::int32_t kind, ExtraOperands& in) {
    const std::int32_t bone = in.next(-1);
    Vector4 target = in.hundredths3(0);
    const std::int32_t curve = in.next(-1);
    const float factor = in.hundredths(0);
    CharaBoneOffsets* offsets = chara.getBoneOffsets();
    if (offsets == nullptr) return;
    Vector4 start{};
    switch (kind) {
        case 2:
            // The target word is in world units (hundredths x 100); the current offset already
            // is, so the curve starts where the bone stands.
            start = offsets->getTranslation(bone);
            // This undoes the division made by hundredths3: a word of 250 was read as 2.5 and
            // becomes 250 again. Rotation and scale keep the divided value.
            target = {target.x * 100.0f, target.y * 100.0f, target.z * 100.0f, 0.0f};
            break;
        case 1:
            start = offsets->getRotation(bone);
            break;
        default:
            start = offsets->getScale(bone);
            break;
    }
    offsets->startCurve(kind, bone, start, target, factor, curve);
}

void extraFaceReset(Chara& chara, bool eye, bool mouth) {
    if (eye) chara.motionController.setFaceMotion(kExtraEyeTag);
    if (mouth) chara.motionController.setFaceMotion(kExtraMouthTag);
}

}  // namespace

// Tells whether a code belongs to this set; both ends of each range count. The ranges leave gaps,
// such as 0x73000032 to 0x73000039 and 0x7300007c, and they take in some codes without a case in
// the switch, such as 0x73000080.
bool isCharaExtraCommand(std::int32_t code) {
    const auto in = [code](std::int32_t low, std::int32_t high) {
        return code >= low && code <= high;
    };
    return in(0x73000026, 0x73000031) || in(0x73000071, 0x73000072) || in(0x7300003a, 0x73000047) ||
           in(0x73000058, 0x7300005e) || code == 0x73000061 || in(0x73000063, 0x73000068) ||
           in(0x7300006a, 0x73000070) || in(0x7300007a, 0x7300007b) || in(0x7300007d, 0x73000092);
}

// True means that the code belongs here, not that something happened: an unknown character id or a
// missing effect manager still gives true. False comes only from an empty command or a code
// outside the ranges.
bool executeCharaExtraCommand(Chara& chara, const EventCommand& cmd) {
    if (cmd.empty() || !isCharaExtraCommand(cmd[0])) return false;
    ExtraOperands in{cmd};
    switch (cmd[0]) {
        // ---- Effects
        case kExtraEffAdd:
        // The add-and-wait code starts its effect exactly as the plain add does. The waiting is
        // left to isCharaExtraCommandFinished.
        case kExtraEffAddWait:
        case kExtraEffMoveSet:
        case kExtraEffPreWait:
        case kExtraEffStop:
        case kExtraEffKill:
        case kExtraEffFadeOut:
            extraEffectCommand(chara, cmd);
            return true;
        case kExtraNodeEffAdd:
            extraStartNodeEffect(chara, in);
            return true;
        case kExtraNodeEffStop:
            chara.stopAttachedEffect(in.next(0));
            return true;
        case kExtraNodeEffKill:
            chara.killAttachedEffect(in.next(0));
            return true;
        case kExtraNodeEffFadeOut:
            chara.fadeOutAttachedEffect(in.next(0));
            return true;
        case kExtraEffectBaseSet:
        // Both set codes do the same here; they differ only in the completion test, where this one
        // waits until the transform effect is gone.
        case kExtraEffectBaseSetWait:
            chara.setTransformEffect(in.next(0), 0);
            return true;
        case kExtraEffectBaseUnset:
            chara.clearTransformEffect();
            return true;

        // ---- Sound
        case kExtraSePlay:
        // The four play codes share one path and one operand layout.
        case kExtraSeNonStreamPlay:
        case kExtraSePlay2:
        case kExtraSePlay3:
            extraPlaySe(in);
            return true;
        case kExtraSeStop:
            stopSe(in.next(-1));
            return true;
        case kExtraSe3dPlay:
            extraPlaySe3d(chara, in);
            return true;
        case kExtraSe3dStop:
            stop3dSeById(in.next(0));
            return true;
        case kExtraVoicePlay:
            // Uses slot 0 throughout, while the random voice command can name another slot.
            playVoice(in.next(-1), 0);
            return true;
        case kExtraVoiceStop:
            stopVoice(0);
            return true;
        case kExtraVoicePlayRand:
            extraPlayRandomVoice(in);
            return true;

        // ---- Parts, weapons, visibility, attached characters
        case kExtraChangeParts: {
            // The group is read in a statement of its own because C++ does not fix the order in
            // which call arguments are evaluated. With both reads inside the call the two words
            // could be swapped. The other cases with several operands follow the same pattern.
            const std::int32_t group = in.next(0);
            chara.setPartGroupSelection(group, in.next(0));
            return true;
        }
        case kExtraChangeAddObj: {
            const std::int32_t a = in.next(0);
            const std::int32_t b = in.next(0);
            chara.resetAttachments(a, b, in.next(0) != 0);
            return true;
        }
        case kExtraSetDisp:
            chara.setPartVisible(in.next(0) != 0, nullptr);
            return true;
        case kExtraWeaponDisp:
            extraShowWeapons(chara, in.next(0));
            return true;
        case kExtraWeaponNodeDisp: {
            const std::int32_t node = in.next(0);
            chara.setWeaponNodeVisible(in.next(0) != 0, node);
            return true;
        }
        case kExtraWeaponNoSet:
            chara.setWeaponNo(in.next(0));
            return true;
        case kExtraNodeCharaAdd:
            extraAddNodeChara(chara, in);
            return true;
        case kExtraNodeCharaDetachChild:
            extraDetachChild(chara, in.next(0));
            return true;
        case kExtraNodeCharaDetach:
            chara.leaveParent();
            return true;
        case kExtraNodeFollowAdd:
            extraAddNodeFollow(chara, in);
            return true;
        case kExtraNodeFollowDel:
            chara.clearTrailSource(findEventCharacter(1, in.next(0)));
            return true;
        case kExtraRebuildAttachments: {
            const std::int32_t from = in.next(0);
            const std::int32_t to = in.next(0);
            chara.rebuildAttachments(from, to, in.next(0));
            return true;
        }

        // ---- Face
        case kExtraFacialSet: {
            const std::int32_t brow = in.next(0);
            const std::int32_t eye = in.next(0);
            const std::int32_t mouth = in.next(0);
            chara.setBrowExpression(brow);
            chara.setEyeExpression(eye);
            chara.setMouthExpression(mouth);
            return true;
        }
        // The three loop codes set the expression of one face part with the same setters as the
        // combined command, and read no further word.
        case kExtraFacialBrowLoop:
            chara.setBrowExpression(in.next(0));
            return true;
        case kExtraFacialEyeLoop:
            chara.setEyeExpression(in.next(0));
            return true;
        case kExtraFacialMouthLoop:
            chara.setMouthExpression(in.next(0));
            return true;
        // Speeds are in hundredths: 150 gives 1.5, and a missing word gives 0.
        case kExtraFacialBrowSpeed:
            chara.setFaceLayerSpeed(kExtraBrowTag, in.hundredths(0));
            return true;
        case kExtraFacialEyeSpeed:
            chara.setFaceLayerSpeed(kExtraEyeTag, in.hundredths(0));
            return true;
        case kExtraFacialMouthSpeed:
            chara.setFaceLayerSpeed(kExtraMouthTag, in.hundredths(0));
            return true;
        case kExtraEyeReset:
        case kExtraEyeReset2:
            extraFaceReset(chara, true, false);
            return true;
        case kExtraMouthReset:
        case kExtraMouthReset2:
            extraFaceReset(chara, false, true);
            return true;
        case kExtraEyeMouthReset:
        case kExtraEyeMouthReset2:
            extraFaceReset(chara, true, true);
            return true;

        // ---- Other
        case kExtraGlobalCurveSet: {
            // The curve is global, so the character the command is addressed to has no influence
            // on it. The end values are in hundredths: 250 gives 2.5.
            const float from = static_cast<float>(in.next(0)) * 0.01f;
            const float to = static_cast<float>(in.next(0)) * 0.01f;
            const std::int32_t curve = in.next(0);
            vantor::setGlobalFloatCurve(from, to, curve, in.hundredths(0));
            return true;
        }
        case kExtraBoneTransMove:
            extraBoneOffsetCurve(chara, 2, in);
            return true;
        case kExtraBoneRotMove:
            extraBoneOffsetCurve(chara, 1, in);
            return true;
        case kExtraBoneScaleMove:
            extraBoneOffsetCurve(chara, 0, in);
            return true;
        case kExtraBoneOffsetRemove:
            // A character without bone offsets has nothing to remove, and the command still counts
            // as handled.
            if (CharaBoneOffsets* offsets = chara.getBoneOffsets()) offsets->remove(in.next(-1));
            return true;
        case kExtraBoneOffsetClear:
            if (CharaBoneOffsets* offsets = chara.getBoneOffsets()) offsets->clear();
            return true;
        case kExtraEventWordSet:
            chara.eventWord = in.next(0);
            return true;

        default:
            // The model change and the added-object display read their words and do nothing;
            // the effect waits and 0x73000080..0x7300008b are handled without effect.
            return true;
    }
}

// Starts nothing itself, so it can be asked repeatedly about the same command. Codes without a
// case below are finished at once.
bool isCharaExtraCommandFinished(Chara& chara, float dt, const EventCommand& cmd) {
    (void)dt;
    if (cmd.empty()) return true;
    switch (cmd[0]) {
        case kExtraEffWait:
        case kExtraEffAddWait:
        case kExtraEffMoveWait:
        case kExtraEffMoveWaitStop:
        case kExtraEffPreWait: {
            EffectManager* manager = runEventCommandQuery();
            // Without a manager the wait ends, since nothing could ever report the effect as done.
            // The command goes in as it was given, not as the copy with the turned yaw, and is
            // read from word 2 as in the run.
            return manager == nullptr || manager->isEventCommandDone(cmd, kExtraFirstOperand);
        }
        case kExtraEffectBaseWait:
        case kExtraEffectBaseSetWait:
            // Asks about the character's present transform effect and not about the one this
            // command set, so setting another one in the meantime prolongs the wait.
            return !chara.hasTransformEffect();
        default:
            return true;
    }
}
