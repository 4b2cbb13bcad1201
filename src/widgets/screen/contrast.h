// A full-screen colour filter that blends from a start colour to an end colour over a time:
// white-outs, black-outs and the like. A screen constructs one with its contrast type id, calls
// update and draw every frame and starts modes by number. Game thread only.
//
// The blend factor (rate) runs from 0 to 1 with update, linearly, landing on 1 exactly at the end
// of the time.
#pragma once

#include <cstdint>

enum ContrastMode : std::int32_t {
    CONTRAST_MODE_WHITE_OUT = 0,
    CONTRAST_MODE_WHITE_IN = 1,
    CONTRAST_MODE_BLACK_OUT = 2,
    CONTRAST_MODE_BLACK_IN = 3,
};

enum ContrastType : std::int32_t {
    CONTRAST_TYPE_FIELDMAP = 0,
    CONTRAST_TYPE_BALLOON_BUC = 1,
    CONTRAST_TYPE_BATTLE = 2,
    CONTRAST_TYPE_WORLDMAP = 3,
};

class Contrast {
public:
    explicit Contrast(std::int32_t typeId);
    ~Contrast();
    Contrast(const Contrast&) = delete;
    Contrast& operator=(const Contrast&) = delete;

    // Starts mode 0..3 over the seconds; at once (the end colour) when not positive. Other
    // modes are ignored.
    void start(std::int32_t mode, float seconds);
    // Advances the blend; nothing before the first start.
    void update(float dt);
    // True while a blend runs.
    bool isRunning() const;
    // One full-screen quad of the current colour through the immediate 2D batch (the process's
    // device), inside a scene; nothing before the first start or when a blend to a transparent
    // colour has finished. True when a quad was drawn.
    bool draw();

    std::int32_t typeId() const { return m_typeId; }
    // -1 before the first start.
    std::int32_t mode() const { return m_mode; }
    // The blend factor 0..1 (1 before the first start).
    float rate() const { return m_rate; }
    // The current colour, RGBA 0..1: the start colour blended towards the end colour by rate.
    const float* colour() const { return m_colour; }

private:
    void refreshColour();

    std::int32_t m_typeId;
    std::int32_t m_mode = -1;
    bool m_active = false;
    float m_rate = 1.0f;
    // The blend's tween from 0 to 1.
    float m_current = 0.0f;
    float m_remaining = 0.0f;
    float m_colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// While set, the event balloon mode does not draw its contrast layer. Game thread only.
extern std::uint8_t balloonContrastHidden;
