// The full-screen picture layer.
//
// Provisional: an inert object that keeps the shader kind, the picture shown, how long it has
// been shown and the front fade it was asked for, and draws nothing; the real picture layer
// replaces it. Game thread only.
#pragma once

#include <cstdint>

// The front picture of the layer.
class Ipu {
public:
    // Hides the picture: its index becomes -1 and the layer drops it on its next update.
    void hide() { index = -1; }
    std::int32_t index = -1;
};

class IpuManager {
public:
    IpuManager() = default;
    virtual ~IpuManager() = default;
    IpuManager(const IpuManager&) = delete;
    IpuManager& operator=(const IpuManager&) = delete;

    // Runs the fades down, counts the time the picture is shown and drops a hidden front
    // picture (picture() becomes -1).
    void update(float dt);
    // Tells whether anything was drawn: never, here.
    bool draw() { return false; }
    // Shows the picture at once (no cross fade) as the front picture.
    void showPicture(std::int32_t picture, bool forced = false);
    void setShaderKind(std::int32_t kind) { m_shaderKind = kind; }
    // Starts the front picture's fade over the given seconds.
    void front(float fadeSeconds);
    // Keeps only the front picture and fades to a new picture showing the number over the
    // given seconds; 0 shows it at once.
    void crossFade(std::int32_t picture, float fadeSeconds);
    // True while a cross fade or the front fade runs.
    bool isAnyFading() const;
    // The front picture (its index is the picture shown, -1 when none or hidden).
    Ipu* frontPicture() { return &m_front; }

    std::int32_t shaderKind() const { return m_shaderKind; }
    // -1 before any picture is shown.
    std::int32_t picture() const { return m_picture; }
    // Seconds of update since the picture was shown (0 right after showPicture).
    float shownSeconds() const { return m_shownSeconds; }
    bool isFading() const { return m_fadeLeft > 0.0f; }
    bool frontStarted() const { return m_frontStarted; }

private:
    std::int32_t m_shaderKind = 0;
    std::int32_t m_picture = -1;
    float m_fadeLeft = 0.0f;
    float m_shownSeconds = 0.0f;
    bool m_frontStarted = false;
    Ipu m_front;
    float m_crossFadeLeft = 0.0f;
};
