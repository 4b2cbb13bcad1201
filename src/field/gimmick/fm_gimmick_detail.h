// The gimmick's private helpers shared by its aspect files: the action types and kinds the
// rules name, the player and effect-manager lookups and small vector arithmetic.
#pragma once

#include <cmath>
#include <cstdint>

#include "gfx/model/gfx_math.h"

class EffectManager;
class FMPlayer;

namespace fm_gimmick_detail {

// Degrees to radians as the map data's angles are read.
constexpr float kDegreesToRadians = 0.017453292f;
// Metres to centimetres.
constexpr float kMetres = 100.0f;
// The height range of a gimmick reaches this far beyond half its height.
constexpr float kHeightMargin = 10.0f;
// A marker gimmick counts the player as near within this 3D distance.
constexpr float kNearDistance = 1500.0f;

// Kinds the rules name.
constexpr std::int32_t kKindFieldMapChange = 3;
constexpr std::int32_t kKindWorldMapChange = 4;
constexpr std::int32_t kKindMix = 9;
constexpr std::int32_t kKindShop = 10;
constexpr std::int32_t kKindSave = 11;
constexpr std::int32_t kKindBarrel = 22;
constexpr std::int32_t kKindCollect = 27;
constexpr std::int32_t kKindCall = 33;
constexpr std::int32_t kKindGatherProgram = 67;

// Action types the rules name.
enum : std::int32_t {
    kActionNone = 0,
    kActionItemBox = 1,
    kActionFieldMapChange = 2,
    kActionWorldMapChange = 4,
    kActionFieldMapChangeAnim = 5,
    kActionWorldMapChangeAnim = 7,
    kActionMessage = 8,
    kActionEvent = 9,
    kActionMix = 10,
    kActionShop = 11,
    kActionCall = 12,
    kActionSave = 13,
    kActionMapChangeInfo = 14,
    kActionInChange = 15,
    kActionWarp = 16,
    kActionFlagAdd = 18,
    kActionExecEvent = 19,
    kActionPickup = 20,
    kActionMultiPickup = 21,
    kActionCalendar = 22,
    kActionBarrels = 23,
    kActionWell = 26,
    kActionForceEncount = 27,
    kActionMessageItem = 28,
    kActionUni = 29,
    kActionContainer = 30,
    kActionBreakable = 32,
    kActionTrain = 33,
    kActionBudget = 34,
    kActionMenuEquip = 35,
    kActionWater = 36,
    kActionLandmark = 37,
    kActionMessageFlag = 38,
    kActionBoxWithObject = 39,
    kActionDropBox = 40,
    kActionMapChangeInfoWithFlag = 43,
    kActionTimeZoneBarricade = 44,
    kActionWeatherBarricade = 45,
    kActionWeatherObject = 46,
};

// Trigger kinds of the kind table.
constexpr std::int32_t kTriggerNever = -1;
constexpr std::int32_t kTriggerButton = 0;
constexpr std::int32_t kTriggerButtonB = 1;
constexpr std::int32_t kTriggerContact = 2;
constexpr std::int32_t kTriggerBreak = 3;
constexpr std::int32_t kTriggerButtonC = 5;

// Visual kinds of the kind table.
constexpr std::int32_t kVisualNone = 1;
constexpr std::int32_t kVisualMapEffect = 2;
constexpr std::int32_t kVisualIcon = 3;
constexpr std::int32_t kVisualObject = 4;

// The field's player; null without one.
FMPlayer* player();
// The field effect core's manager; null without one.
EffectManager* effectManager();

inline Vector4 add(const Vector4& a, const Vector4& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w};
}
inline Vector4 sub(const Vector4& a, const Vector4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f};
}
inline float length3(const Vector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
inline float lengthXZ(const Vector4& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

}  // namespace fm_gimmick_detail
