// The full-screen picture layer through which event scripts show pictures: show one at once,
// cross-fade to another, wait for the fade, pan the newest and shake them all. The owner
// updates it every frame, draws it in its draw pass and passes it the event commands
// 0x75300001..0x75300009 (and the general wait 0x75000017). It holds at most two pictures during
// a cross-fade, one otherwise; the oldest is at the front and drawn first. Game thread only.
#pragma once

#include <cstdint>
#include <deque>

#include "app/modes/core/event_exec.h"

class Ipu;

inline constexpr std::int32_t ECT_IPU_SHOW = 0x75300001;
inline constexpr std::int32_t ECT_IPU_CROSS_FADE = 0x75300002;
inline constexpr std::int32_t ECT_IPU_WAIT_FADE = 0x75300003;
inline constexpr std::int32_t ECT_IPU_SHADER = 0x75300004;
inline constexpr std::int32_t ECT_IPU_SHAKE = 0x75300005;
inline constexpr std::int32_t ECT_IPU_WAIT_SHAKE = 0x75300006;
inline constexpr std::int32_t ECT_IPU_MOVE = 0x75300007;
inline constexpr std::int32_t ECT_IPU_WAIT_MOVE = 0x75300008;
inline constexpr std::int32_t ECT_IPU_MAP_DEFAULT = 0x75300009;
// The script's general wait.
inline constexpr std::int32_t ECT_IPU_GENERAL_WAIT = 0x75000017;

// The layer's shake: an amplitude and a time; a time of -1 or less is endless, 0 no shake.
class PictureShake {
public:
    void start(float amplitude, float seconds);
    // The time runs down by dt and stops at 0; endless and stopped shakes do not change.
    void update(float dt);
    // 0 without a shake; else a uniform integer in -a..a (a = |int(amplitude x 100)|) / 100,
    // drawn anew on every call.
    float offset() const;
    bool isActive() const { return m_seconds != 0.0f; }
    bool isEndless() const { return m_seconds <= -1.0f; }
    float amplitude() const { return m_amplitude; }
    float seconds() const { return m_seconds; }

private:
    float m_amplitude = 0.0f;
    float m_seconds = 0.0f;
};

class IpuManager : public EventExec {
public:
    IpuManager();
    ~IpuManager() override;
    IpuManager(const IpuManager&) = delete;
    IpuManager& operator=(const IpuManager&) = delete;

    // Shake, then every picture (scroll, update), then at most one picture removed: the oldest
    // of two once the newest has stopped fading, or a lone picture whose index is -1.
    void update(float dt);
    // The same, except that a lone picture whose index is -1 goes only once it has stopped
    // fading.
    void updateWaitingForFades(float dt);
    // Every picture from the front to the back; true when one drew.
    bool draw();
    // Creates a picture when the layer is empty and shows n on the newest; a number without a
    // picture (outside 0..196, or 1) removes the newest.
    void showPicture(std::int32_t number, bool force = false);
    // Keeps only the newest picture, adds one showing n and fades it in over the seconds over
    // the old one (held fully opaque).
    void crossFade(std::int32_t number, float seconds);
    // Shader kind (52 or 53) of the pictures created later.
    void setShaderKind(std::int32_t kind) { m_shaderKind = kind; }
    void startShake(float amplitude, float seconds) { m_shake.start(amplitude, seconds); }
    // Oldest and newest picture; null when the layer is empty.
    Ipu* front() const;
    Ipu* back() const;
    bool isAnyFading() const;
    // Hides the oldest picture (the next update removes it).
    void hideFront();

    std::int32_t shaderKind() const { return m_shaderKind; }
    std::size_t pictureCount() const { return m_pictures.size(); }
    const PictureShake& shake() const { return m_shake; }

    bool acceptsCommand(const EventCommand& cmd) override;
    bool waitsOnCommand(const EventCommand& cmd) override;
    bool execute(const EventCommand& cmd) override;
    bool isFinished(float dt, const EventCommand& cmd) override;

private:
    void updatePictures(float dt, bool waitForFades);
    Ipu* newPicture();

    std::deque<Ipu*> m_pictures;  // owned
    std::int32_t m_shaderKind = 52;
    PictureShake m_shake;
};
