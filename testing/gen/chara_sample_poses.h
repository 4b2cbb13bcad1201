// The pose functions of the sample characters' procedural motions: a bone's pose at a time as
// Euler angles and an offset from its rest place, the small curves the motions are built of, and
// the writers of a model's motion and bone names.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "testing/gen/sample_model_builder.h"

namespace z64test::chara_sample_detail {

constexpr float kPi = 3.14159265358979f;

// A bone's pose at a time: Euler angles and an offset from its rest place.
struct BonePose {
    float angle[3] = {0, 0, 0};
    float offset[3] = {0, 0, 0};
};
using PoseFn = std::function<void(float t, const std::string& bone, BonePose& pose)>;

inline bool is(const std::string& bone, const char* name) { return bone == name; }

// +1 for a left bone, -1 for a right one, 0 otherwise.
inline float sideOf(const std::string& bone) {
    if (bone.size() > 2 && bone.compare(bone.size() - 2, 2, "_L") == 0) return 1.0f;
    if (bone.size() > 2 && bone.compare(bone.size() - 2, 2, "_R") == 0) return -1.0f;
    return 0.0f;
}

inline float smoothStep(float a, float b, float t) {
    const float x = std::clamp((t - a) / (b - a), 0.0f, 1.0f);
    return x * x * (3 - 2 * x);
}

// Up and back down over [a, b].
inline float bump(float a, float b, float t) {
    if (t <= a || t >= b) return 0.0f;
    return std::sin(kPi * (t - a) / (b - a));
}

// Arms rest a little away from the body.
inline void restArms(const std::string& bone, BonePose& p) {
    if (bone.rfind("upperarm_", 0) == 0) p.angle[2] = 0.12f * sideOf(bone);
}

// A motion file of the model's bones posed by the function at keys 0.1 s apart over the length,
// through smooth curves (a loop's wrapping round).
std::vector<std::uint8_t> motionOf(const SampleModelSpec& spec, float length, bool loop,
                                   const PoseFn& pose);
// The model's bone names in bone order, each a length byte and its characters, then the end mark.
std::vector<std::uint8_t> boneNames(const SampleModelSpec& spec);

// The leader's field motions beyond the common ones (kLeaderFieldMotions): each starts and ends
// in the rest pose the idle breathes around.
PoseFn leaderFieldMotion(const char* motion, float length);

}  // namespace z64test::chara_sample_detail
