// Radial blur whose centre can follow a target: a preset (type clamped to 0..22) or, for a
// negative type with a command, a curve number, start and end width and rate from its words.
// With a target the centre follows the target's world position projected by the current
// camera (the answer to query 0x76000003, a Camera); without an answer the centre stays.
// Game thread only.
#pragma once

#include "camera/posteffect/post_effect_base.h"
#include "scene/curve/envelope.h"

class PostEffectBlur : public PostEffectBase {
public:
    static constexpr std::int32_t kSetTargetCommand = 0x75000067;
    static constexpr std::int32_t kCameraQuery = 0x76000003;
    static constexpr std::int32_t kTargetQuery = 0x76000007;

    // oldFile: load "PostEffectBlurOld.zps" instead of "PostEffectBlur.zps".
    PostEffectBlur(std::int32_t type, float time, const EventCommand* cmd, std::size_t& cursor,
                   bool oldFile = false);
    void initialize() override;
    void update(float dt) override;
    // Takes the set-target command: kind, target number (turned into a target by query
    // 0x76000007), reference point, then the offset (all three words or none).
    bool executeCommand(float dt, const EventCommand& cmd) override;
    void setTarget(std::int32_t kind, std::int32_t target, std::int32_t point,
                   const Vector4& offset);

    float centerX() const { return m_cx; }
    float centerY() const { return m_cy; }
    float blurStart() const { return m_blurStart; }
    float blurWidth() const { return m_blurWidth; }
    float blurRate() const { return m_blurRate; }
    const vantor::VNCurve<float>& widthCurve() const { return m_widthCurve; }
    std::int32_t targetKind() const { return m_targetKind; }
    std::int32_t target() const { return m_target; }
    std::int32_t referencePoint() const { return m_point; }
    const Vector4& offset() const { return m_offset; }

private:
    void followTarget();

    bool m_oldFile;
    float m_cx = 0.5f;
    float m_cy = 0.5f;
    float m_blurStart = 1.0f;
    float m_blurWidth = -0.2f;
    float m_blurRate = 0.5f;
    vantor::VNCurve<float> m_widthCurve;
    std::int32_t m_targetKind = 1;
    std::int32_t m_target = -1;
    std::int32_t m_point = 0;
    Vector4 m_offset{0.0f, 0.0f, 0.0f, 0.0f};
};
