// The full-screen colour filter: the four blends and its quad.
#include "widgets/screen/contrast.h"

#include "app/framework/locks.h"
#include "widgets/screen_quad.h"

namespace {

struct ContrastBlend {
    float from[4];
    float to[4];
};
constexpr ContrastBlend kContrastBlends[4] = {
    {{1, 1, 1, 0}, {1, 1, 1, 1}},
    {{1, 1, 1, 1}, {1, 1, 1, 0}},
    {{0, 0, 0, 0}, {0, 0, 0, 1}},
    {{0, 0, 0, 1}, {0, 0, 0, 0}},
};

std::uint32_t contrastByte(float value) {
    value = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    return static_cast<std::uint32_t>(value * 255.0f + 0.5f);
}

}  // namespace

Contrast::Contrast(std::int32_t typeId) : m_typeId(typeId) {}
Contrast::~Contrast() = default;

void Contrast::start(std::int32_t mode, float seconds) {
    if (mode < 0 || mode > 3) return;
    m_mode = mode;
    m_active = true;
    m_remaining = seconds > 0.0f ? seconds : 0.0f;
    m_current = seconds > 0.0f ? 0.0f : 1.0f;
    m_rate = m_current;
    refreshColour();
}

void Contrast::update(float dt) {
    if (!m_active) return;
    if (m_remaining > 0.0f && m_remaining - dt > 0.0f) {
        m_current += (1.0f - m_current) * dt / m_remaining;
        m_remaining -= dt;
    } else {
        m_current = 1.0f;
        m_remaining = 0.0f;
    }
    m_rate = m_current;
    refreshColour();
}

bool Contrast::isRunning() const { return m_active && m_remaining > 0.0f; }

void Contrast::refreshColour() {
    const ContrastBlend& blend = kContrastBlends[m_mode];
    for (int i = 0; i < 4; ++i)
        m_colour[i] = blend.from[i] + (blend.to[i] - blend.from[i]) * m_rate;
}

bool Contrast::draw() {
    if (m_mode < 0 || !m_active) return false;
    // A finished blend to a transparent colour leaves nothing to draw.
    if (m_rate >= 1.0f && kContrastBlends[m_mode].to[3] <= 0.0f) return false;
    mgfx::CDX9GraphicsDevice* device = vantor::getGraphicsDevice();
    float width = 0.0f;
    float height = 0.0f;
    screenTargetSize(device, width, height);
    const float corners[8] = {0.0f, 0.0f, width, 0.0f, 0.0f, height, width, height};
    const float uvs[8] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    const std::uint32_t argb = contrastByte(m_colour[3]) << 24 | contrastByte(m_colour[0]) << 16 |
                               contrastByte(m_colour[1]) << 8 | contrastByte(m_colour[2]);
    return drawBlendedQuad2D(device, corners, uvs, argb, nullptr);
}

std::uint8_t balloonContrastHidden = 0;
