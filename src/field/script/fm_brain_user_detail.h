// The player brain's constants and small helpers, shared by its two sources.
#pragma once

#include <cstdint>

#include "gfx/model/gfx_math.h"

namespace fm_brain_user_detail {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;
constexpr Vector4 kZero{0.0f, 0.0f, 0.0f, 0.0f};

// Motion tags (the scripts' MOTION_ values; MOTION_F_WAIT is kMotionFWait).
constexpr std::int32_t kMotionWalk = 48;
constexpr std::int32_t kMotionRun = 49;
constexpr std::int32_t kMotionJump = 58;
constexpr std::int32_t kMotionWaitLong = 64;

// Pad buttons.
constexpr std::uint32_t kSwingButton = 0;
constexpr std::uint32_t kJumpButton = 1;

// The stick and the move.
constexpr float kStickDeadZone = 0.25f;
constexpr float kStickThreshold = 0.2f;
constexpr float kTopSpeed = 750.0f;
constexpr float kMinTopSpeed = 500.0f;
constexpr float kRunFraction = 0.6f;
constexpr float kRunSpeedFactor = 0.14f;
constexpr float kWalkSpeedFactor = 0.4f;
constexpr float kMoveBlend = 0.15f;
constexpr float kTurnRate = 12.0f;  // radians per second

// The jump.
constexpr float kJumpMotionSpeed = 1.5f;
constexpr float kJumpTweenSeconds = 0.1f;
constexpr float kLandingTweenSeconds = 0.05f;
constexpr float kSteerSeconds = 1.7f;
constexpr float kFallAfter = 0.1f;
constexpr float kFallBlend = 0.1f;
constexpr float kRiseSpeed = 5.0f;
constexpr float kHintedRiseSpeed = 25.0f;
constexpr std::int32_t kJumpSound = 287;  // SE_JUMP01
constexpr float kJumpSoundVolume = 0.55f;
constexpr float kLandingSoundVolume = 0.32f;
constexpr std::int32_t kFirstVoiceChance = 5;
constexpr std::int32_t kVoiceChanceStep = 10;
constexpr std::int32_t kJumpVoiceFirst = 11852;
constexpr std::int32_t kJumpVoiceLast = 11854;
constexpr std::int32_t kCostumeJumpVoiceFirst = 11855;
constexpr std::int32_t kCostumeJumpVoiceLast = 11857;

// The swing and the idle motions.
constexpr float kSwingSeconds = 1.0f;
constexpr std::int32_t kSwingVoiceFirst = 11846;
constexpr std::int32_t kSwingVoiceLast = 11847;
constexpr float kLongIdleAfter = 30.0f;
constexpr float kLongIdleRepeatSpread = 15.0f;
constexpr std::int32_t kIdleVoiceFirst = 11916;
constexpr std::int32_t kIdleVoiceLast = 11917;

float length3(const Vector4& v);
// Into [-pi, pi) by whole turns; a value that is not finite stays as it is.
float wrapPi(float angle);

}  // namespace fm_brain_user_detail
