// The leader's field motions: the leap in five parts (the jump's divisions), the long idle, the
// call, the box opening, the pick-up in two parts, the gesture, the find held up and the draw at
// a well. Key poses eased one into the next; every motion starts and ends at rest, so that the
// blends into and out of it stay short.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>

#include "testing/gen/chara_sample_poses.h"

namespace z64test::chara_sample_detail {

namespace {

// The few joints the field motions move, as one pose of the whole figure.
struct FigurePose {
    float hips = 0;    // hips raised (cm)
    float thigh = 0;   // both thighs, negative: the knees come forward
    float shin = 0;    // both knees bend back
    float foot = 0;    // both ankles, positive: toes point down
    float arm = 0;     // both upper arms, negative: forward and up
    float spread = 0;  // both upper arms away from the body
    float fore = 0;    // both elbows
    float spine = 0;   // positive: the body leans forward
    float head = 0;    // negative: the head looks up
    float cape = 0;    // negative: the cape lifts behind
};

FigurePose blend(const FigurePose& a, const FigurePose& b, float w) {
    const auto mix = [w](float x, float y) { return x + (y - x) * w; };
    return {mix(a.hips, b.hips), mix(a.thigh, b.thigh), mix(a.shin, b.shin),
            mix(a.foot, b.foot), mix(a.arm, b.arm),     mix(a.spread, b.spread),
            mix(a.fore, b.fore), mix(a.spine, b.spine), mix(a.head, b.head),
            mix(a.cape, b.cape)};
}

struct PoseKey {
    float time;
    FigurePose pose;
};

// The keys' poses eased from one to the next; before the first and after the last, those.
template <std::size_t N>
FigurePose easedPose(const std::array<PoseKey, N>& keys, float t) {
    if (t <= keys.front().time) return keys.front().pose;
    for (std::size_t k = 1; k < N; ++k) {
        if (t <= keys[k].time)
            return blend(keys[k - 1].pose, keys[k].pose,
                         smoothStep(keys[k - 1].time, keys[k].time, t));
    }
    return keys.back().pose;
}

void applyFigurePose(const FigurePose& f, const std::string& bone, BonePose& p) {
    const float side = sideOf(bone);
    if (is(bone, "hips")) p.offset[1] = f.hips;
    if (bone.rfind("thigh_", 0) == 0) p.angle[0] = f.thigh;
    if (bone.rfind("shin_", 0) == 0) p.angle[0] = f.shin;
    if (bone.rfind("foot_", 0) == 0) p.angle[0] = f.foot;
    if (bone.rfind("upperarm_", 0) == 0) {
        p.angle[0] = f.arm;
        p.angle[2] += f.spread * side;
    }
    if (bone.rfind("lowerarm_", 0) == 0) p.angle[0] = f.fore;
    if (is(bone, "spine")) p.angle[0] = f.spine;
    if (is(bone, "head")) p.angle[0] = f.head;
    if (bone.rfind("cape_", 0) == 0 || bone.rfind("tail_", 0) == 0) p.angle[0] = f.cape;
}

// Crouched on the ground: the knees bent as far as keeps the feet under the lowered hips.
constexpr FigurePose kCrouch = {-22, -0.9f, 1.6f, -0.7f, 0.5f, 0.1f, -0.3f, 0.3f, -0.1f, 0.1f};
constexpr FigurePose kStretch = {0, 0.1f, 0.1f, 0.4f, -2.2f, 0, -0.2f, -0.1f, -0.1f, 0.3f};
constexpr FigurePose kTuck = {4, -1.0f, 1.3f, 0.1f, -1.6f, 0.2f, -0.5f, 0.15f, 0.05f, 0.4f};
constexpr FigurePose kFall = {0, -0.35f, 0.5f, 0.2f, -1.0f, 0.5f, -0.4f, 0.05f, 0.0f, -0.6f};

// The leap: crouch to 0.2 s, rise to 0.5, top to 0.8, fall loop to 1.2, landing to 1.6 (the
// divisions of kLeaderJumpDivisions).
void leapPose(float t, const std::string& bone, BonePose& p) {
    static const std::array<PoseKey, 5> kTakeOff = {
        {{0.0f, {}}, {0.2f, kCrouch}, {0.42f, kStretch}, {0.65f, kTuck}, {0.8f, kFall}}};
    static const std::array<PoseKey, 4> kLanding = {
        {{1.2f, kFall}, {1.3f, kCrouch}, {1.45f, kCrouch}, {1.6f, {}}}};
    FigurePose f;
    if (t < 0.8f) {
        f = easedPose(kTakeOff, t);
    } else if (t < 1.2f) {
        // The fall loop flutters round the falling pose, a whole period over the part.
        const float flutter = std::sin(2 * kPi * (t - 0.8f) / 0.4f);
        f = kFall;
        f.spread += 0.15f * flutter;
        f.cape += 0.12f * flutter;
        f.fore += 0.08f * flutter;
    } else {
        f = easedPose(kLanding, t);
    }
    applyFigurePose(f, bone, p);
}

// The long idle: a stretch with the arms overhead, then a look to the left and to the right.
void waitLongPose(float t, float length, const std::string& bone, BonePose& p) {
    const std::array<PoseKey, 5> keys = {
        {{0.0f, {}},
         {0.6f, {0, 0, 0, 0, -2.8f, 0.1f, -0.2f, -0.15f, -0.25f, 0}},
         {1.3f, {0, 0, 0, 0, -2.9f, 0.15f, -0.1f, -0.2f, -0.3f, 0}},
         {1.9f, {}},
         {length, {}}}};
    applyFigurePose(easedPose(keys, t), bone, p);
    const float u = std::clamp((t - 1.9f) / (length - 1.9f), 0.0f, 1.0f);
    const float look = std::sin(2 * kPi * u) * std::sin(kPi * u);
    if (is(bone, "head")) p.angle[1] = 0.6f * look;
    if (is(bone, "chest")) p.angle[1] = 0.15f * look;
}

// The call: the right hand raised to the mouth, the body leaning into a shout, and back.
void callPose(float t, float length, const std::string& bone, BonePose& p) {
    const float raise = smoothStep(0.0f, 0.35f, t) * (1 - smoothStep(1.05f, length, t));
    const float shout = bump(0.45f, 1.0f, t);
    if (is(bone, "upperarm_R")) {
        p.angle[0] = -1.2f * raise;
        p.angle[2] -= 0.35f * raise;
    }
    if (is(bone, "lowerarm_R")) p.angle[0] = -1.9f * raise;
    if (is(bone, "spine")) p.angle[0] = 0.12f * shout;
    if (is(bone, "chest")) p.angle[0] = -0.1f * shout;
    if (is(bone, "head")) p.angle[0] = -0.2f * raise;
}

// The box: a bend down to the lid, both hands lifting it, and upright again. The hips drop as far
// as the bent knees keep the feet on the ground.
void boxPose(float t, float length, const std::string& bone, BonePose& p) {
    const std::array<PoseKey, 5> keys = {
        {{0.0f, {}},
         {0.45f, {-9, -0.55f, 0.95f, -0.35f, -0.9f, 0, -0.4f, 0.55f, 0.1f, 0}},
         {0.85f, {-6.5f, -0.45f, 0.8f, -0.3f, -1.5f, 0.05f, -0.3f, 0.35f, -0.05f, 0}},
         {1.15f, {-0.5f, -0.1f, 0.2f, -0.05f, -0.4f, 0, -0.2f, 0.1f, 0, 0}},
         {length, {}}}};
    applyFigurePose(easedPose(keys, t), bone, p);
}

// The pick-up: a crouch with the body bent to the ground and the hands reaching down, the right
// further, by 0.6 s (division 0); then up again with the find held to the chest and back at rest
// by the end (division 1).
void pickPose(float t, float length, const std::string& bone, BonePose& p) {
    constexpr FigurePose kReach = {-22, -0.9f, 1.6f, -0.7f, -0.8f, 0.05f, -0.1f, 0.75f, 0.3f, 0.1f};
    const std::array<PoseKey, 5> keys = {
        {{0.0f, {}},
         {0.35f, {-14, -0.6f, 1.05f, -0.45f, -0.5f, 0, -0.2f, 0.55f, 0.25f, 0.05f}},
         {0.6f, kReach},
         {0.85f, {-7, -0.3f, 0.55f, -0.25f, -0.3f, 0, -1.2f, 0.2f, 0.1f, 0}},
         {length, {}}}};
    applyFigurePose(easedPose(keys, t), bone, p);
    const float reach = bump(0.2f, 0.8f, t);
    if (is(bone, "upperarm_R")) p.angle[0] -= 0.25f * reach;
    if (is(bone, "chest")) p.angle[1] = 0.15f * reach;
}

// The gesture: the right hand raised to the side of the head and a nod under it, and back.
void actPose(float t, float length, const std::string& bone, BonePose& p) {
    const float raise = smoothStep(0.0f, 0.3f, t) * (1 - smoothStep(0.7f, length, t));
    const float nod = bump(0.3f, 0.7f, t);
    if (is(bone, "upperarm_R")) {
        p.angle[0] = -1.5f * raise;
        p.angle[2] -= 0.5f * raise;
    }
    if (is(bone, "lowerarm_R")) p.angle[0] = -1.3f * raise;
    if (is(bone, "head")) p.angle[0] = 0.35f * nod;
    if (is(bone, "chest")) p.angle[0] = 0.06f * nod;
}

// The find held up: both arms raised over the head with the eyes on the hands, held a moment,
// and down again.
void itemUpPose(float t, float length, const std::string& bone, BonePose& p) {
    constexpr FigurePose kHeld = {1, 0, 0, 0.1f, -2.85f, 0.08f, -0.3f, -0.1f, -0.3f, 0.1f};
    const std::array<PoseKey, 5> keys = {
        {{0.0f, {}},
         {0.3f, {0, -0.05f, 0.1f, 0, -2.3f, 0.05f, -0.8f, 0.05f, -0.15f, 0}},
         {0.45f, kHeld},
         {0.85f, kHeld},
         {length, {}}}};
    applyFigurePose(easedPose(keys, t), bone, p);
}

// The well: a lean over the rim with both arms reaching down to the rope, a pull up with the
// elbows bent, a reach down again, a second pull, and upright again.
void wellPose(float t, float length, const std::string& bone, BonePose& p) {
    constexpr FigurePose kLean = {-4, -0.3f, 0.5f, -0.2f, -0.95f, 0, -0.15f, 0.5f, 0.15f, 0};
    constexpr FigurePose kPull = {-2, -0.15f, 0.3f, -0.1f, -0.35f, 0.1f, -1.9f, 0.25f, -0.05f, 0};
    const std::array<PoseKey, 7> keys = {
        {{0.0f, {}},
         {0.35f, kLean},
         {0.7f, kPull},
         {1.0f, kLean},
         {1.35f, kPull},
         {1.65f, {-1, -0.05f, 0.1f, 0, -0.2f, 0, -0.6f, 0.1f, 0, 0}},
         {length, {}}}};
    applyFigurePose(easedPose(keys, t), bone, p);
}

}  // namespace

PoseFn leaderFieldMotion(const char* motion, float length) {
    const std::string m = motion;
    return [m, length](float t, const std::string& bone, BonePose& p) {
        restArms(bone, p);
        if (m == "leap") leapPose(t, bone, p);
        if (m == "wait_long") waitLongPose(t, length, bone, p);
        if (m == "call") callPose(t, length, bone, p);
        if (m == "box") boxPose(t, length, bone, p);
        if (m == "pick") pickPose(t, length, bone, p);
        if (m == "act_00") actPose(t, length, bone, p);
        if (m == "f_item") itemUpPose(t, length, bone, p);
        if (m == "well") wellPose(t, length, bone, p);
    };
}

}  // namespace z64test::chara_sample_detail
