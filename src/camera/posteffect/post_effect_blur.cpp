// Radial blur with presets, a width curve and a followed target.
#include "camera/posteffect/post_effect_blur.h"

#include <algorithm>

#include "camera/camera/camera.h"
#include "camera/camera_event_services.h"
#include "camera/posteffect/post_effect_params.h"
#include "save/state/event_bridges.h"

namespace {

// Sets up a radial blur from a preset row or from command words, then keeps its shader parameters
// current. Each update advances the width curve first, then moves the centre to the followed
// target, then runs the fade clock. The set-target command only stores what to follow, so the
// centre moves at the next update. Width and centre live in members and are written to the shader
// whenever they change there.
struct BlurPreset {
    float blurStart, cy, blurRate, cx;
    std::int32_t curve;
    float startWidth, endWidth, timeFactor;
};

// The type is the row index, so the row order is fixed and the constructor's upper clamp of 22
// must change with the row count. The columns put cy before cx: row 5 centres at x 0.6, y 0.35.
// With curve -1 the width stays at startWidth.
constexpr BlurPreset kBlurPresets[23] = {
    {1, 0.5f, 0.94f, 0.5f, -1, -0.2f, -0.2f, 1},   // Normal
    {1, 0.5f, 0.94f, 0.5f, 0, 0, -1, 1},           // Out
    {1, 0.5f, 0.94f, 0.5f, 0, -1, 0, 1},           // In
    {1, 0.5f, 0.94f, 0.5f, -1, -0.2f, -0.2f, 1},   // Left
    {1, 0.5f, 0.94f, 0.5f, -1, -0.2f, -0.2f, 1},   // Right
    {1, 0.35f, 0.94f, 0.6f, 0, -0.15f, 0, 1},      // Right_Out
    {1, 0.85f, 0.94f, 0.9f, 0, -0.01f, -0.2f, 1},  // UR_085_09
    {1, 0.5f, 0.94f, 0.5f, 0, -0.5f, 0, 1},        // DR_04_06
    {1, 0.6f, 0.94f, 0.55f, 0, -0.05f, 0, 1},      // UR_06_055
    {1, 0.73f, 0.94f, 0.6f, 0, -0.08f, 0, 1},      // UR_073_06
    {1, 0.6f, 0.94f, 0.5f, -1, -0.1f, 0, 1},       // U_06
    {1, 0.6f, 0.94f, 0.5f, -1, -0.02f, 0, 1},      // U_06_Weak
    {1, 0.5f, 0.94f, 0.5f, -1, -0.1f, 0, 1},       // Normal_Weak
    {1, 0.5f, 0.94f, 0.5f, -1, -0.2f, 0, 1},       // Normal_Smooth
    {1, 0.5f, 0.94f, 0.5f, -1, -0.015f, 0, 1},     // U_05_Weak
    {1, 0.5f, 0.94f, 0.5f, -1, -0.05f, 0, 1},      // Normal_Weak_02
    {1, 0.75f, 0.94f, 0.5f, -1, -0.08f, 0, 1},     // U_075_Smooth
    {1, 0.5f, 0.94f, 0.5f, -1, -0.08f, 0, 1},      // Normal_Weak_Smooth
    {1, 0.4f, 0.94f, 0.4f, -1, -0.08f, 0, 1},      // DL_04_04_Smooth
    {1, 0.5f, 0.94f, 0.4f, -1, -0.08f, 0, 1},      // L_04_Smooth
    {1, 0.6f, 0.94f, 0.4f, -1, -0.08f, 0, 1},      // UL_06_04_Smooth
    {1, 0.3f, 0.94f, 0.5f, -1, -0.08f, 0, 1},      // D_03_Smooth
    {1, 0.4f, 0.94f, 0.5f, -1, -0.08f, 0, 1},      // D_04_Smooth
};

}  // namespace

// Only the command branch moves the cursor; a preset leaves it where the caller had it.
PostEffectBlur::PostEffectBlur(std::int32_t type, float time, const EventCommand* cmd,
                               std::size_t& cursor, bool oldFile)
    : PostEffectBase(type, time), m_oldFile(oldFile) {
    std::int32_t curve = -1;
    float startWidth = -0.2f;
    float endWidth = 0.2f;
    float duration = time;
    if (type < 0 && cmd != nullptr) {
        readNextArg(cmd, cursor, curve);
        readNextArgHundredths(cmd, cursor, startWidth);
        readNextArgHundredths(cmd, cursor, endWidth);
        readNextArgHundredths(cmd, cursor, m_blurRate);
    } else {
        // A negative type without a command also lands here and becomes preset 0; a type of 30
        // becomes 22.
        m_type = std::clamp<std::int32_t>(type, 0, 22);
        const BlurPreset& row = kBlurPresets[m_type];
        m_cx = row.cx;
        m_cy = row.cy;
        m_blurStart = row.blurStart;
        m_blurRate = row.blurRate;
        m_blurWidth = row.startWidth;
        curve = row.curve;
        startWidth = row.startWidth;
        endWidth = row.endWidth;
        // Each row's factor is 1, so a preset's curve lasts as long as the effect's own time.
        duration = row.timeFactor * time;
    }
    // A curve needs a run time: with no fade clock (or none left) the width stays.
    if (curve != -1 && duration > 0.0f) m_widthCurve.start(curve, startWidth, endWidth, duration);
}

void PostEffectBlur::initialize() {
    // The file is loaded before the writes because the parameters belong to it.
    loadPostEffect(m_oldFile ? "PostEffectBlurOld.zps" : "PostEffectBlur.zps");
    setPostEffectFloat(*this, "CX", m_cx);
    setPostEffectFloat(*this, "CY", m_cy);
    setPostEffectFloat(*this, "BlurWidth", m_blurWidth);
    setPostEffectFloat(*this, "BlurStart", m_blurStart);
    setPostEffectFloat(*this, "BlurRate", m_blurRate);
}

void PostEffectBlur::update(float dt) {
    if (isDone()) return;
    m_widthCurve.advance(dt);
    // Once the curve no longer runs, the last width written stays in force.
    if (m_widthCurve.isRunning()) {
        m_blurWidth = m_widthCurve.evaluate();
        setPostEffectFloat(*this, "BlurWidth", m_blurWidth);
    }
    // A negative target means none, which is also the initial state.
    if (m_target >= 0) followTarget();
    // The result is not needed here; the call is made to move the fade clock on.
    advanceFade(dt);
}

// Every early return leaves the centre at its last position, so a missing target or camera freezes
// the blur's centre instead of resetting it.
void PostEffectBlur::followTarget() {
    Vector4 world{0.0f, 0.0f, 0.0f, 0.0f};
    if (!cameraEventServices().blurTargetPosition(m_targetKind, m_target, m_point, m_offset, world))
        return;
    GameModeCommand query;
    query.push_back(kCameraQuery);
    const GameModeQueryAnswer answer = queryGameModeValue(query);
    if (!answer.found || answer.object == nullptr) return;
    // The cast relies on this query being answered with a Camera and nothing else.
    const Camera* camera = static_cast<const Camera*>(answer.object);
    const float in[4] = {world.x, world.y, world.z, 1.0f};
    float out[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Row vector times matrix: element i * 4 + j is row i, column j, so the translation sits in
    // elements 12 to 14.
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) out[j] += in[i] * camera->viewProjection[i * 4 + j];
    // A point on the camera plane has no screen position.
    if (out[3] == 0.0f) return;
    // After the divide by w, -1..1 is mapped to 0..1, and y is flipped because screen positions
    // grow downwards. With out x 2, y 1 and w 4, cx is (0.5 + 1) * 0.5 = 0.75 and cy is 1 - (0.25
    // + 1) * 0.5 = 0.375.
    m_cx = (out[0] / out[3] + 1.0f) * 0.5f;
    m_cy = 1.0f - (out[1] / out[3] + 1.0f) * 0.5f;
    setPostEffectFloat(*this, "CX", m_cx);
    setPostEffectFloat(*this, "CY", m_cy);
}

bool PostEffectBlur::executeCommand(float /*dt*/, const EventCommand& cmd) {
    if (cmd.empty() || cmd[0] != kSetTargetCommand) return false;
    // Word 0 is the command code, so the arguments start at 1.
    std::size_t cursor = 1;
    std::int32_t kind = 0;
    std::int32_t number = -1;
    std::int32_t point = 0;
    readNextArg(&cmd, cursor, kind);
    readNextArg(&cmd, cursor, number);
    readNextArg(&cmd, cursor, point);
    Vector4 offset{0.0f, 0.0f, 0.0f, 0.0f};
    // With the cursor at 4 after the three words above, the offset is read only from a command of
    // at least 7 words; a shorter one keeps the zero offset.
    if (cursor + 3 <= cmd.size()) {
        // Hundredths multiplied back by 100: the words are world units.
        float v[3] = {0.0f, 0.0f, 0.0f};
        for (float& value : v) {
            readNextArgHundredths(&cmd, cursor, value);
            value *= 100.0f;
        }
        offset = {v[0], v[1], v[2], 0.0f};
    }
    GameModeCommand query;
    query.push_back(kTargetQuery);
    query.push_back(number);
    const GameModeQueryAnswer answer = queryGameModeValue(query);
    // An unanswered query stores -1, which stops the following and leaves the centre where it is.
    // The command still counts as taken.
    setTarget(kind, answer.found ? answer.value : -1, point, offset);
    return true;
}

void PostEffectBlur::setTarget(std::int32_t kind, std::int32_t target, std::int32_t point,
                               const Vector4& offset) {
    m_targetKind = kind;
    m_target = target;
    m_point = point;
    m_offset = offset;
}
