// A full-screen colour overlay that blends from a start colour to an end colour over a time:
// white-outs, black-outs, half-dark event fades and tinted flashes. A screen constructs one with
// its overlay id, calls update and draw every frame and starts modes by number; event scripts
// reach it through commands that carry the same id. Game thread only.
//
// The blend factor (rate) runs from 0 to 1 with update, linearly, landing on 1 exactly at the end
// of the time. The draw is one clip-space quad through engine shader 54 ("rate", "sColor",
// "eColor"); without that shader or a device nothing is drawn.
#pragma once

#include <cstdint>

#include "app/modes/core/event_exec.h"
#include "camera/camera/util_move.h"

namespace mgfx {
class CDX9VertexDeclaration;
class CDX9VertexStream;
}  // namespace mgfx

enum ContrastMode : std::int32_t {
    CONTRAST_MODE_WHITE_OUT = 0,
    CONTRAST_MODE_WHITE_IN = 1,
    CONTRAST_MODE_BLACK_OUT = 2,
    CONTRAST_MODE_BLACK_IN = 3,
    CONTRAST_MODE_GRAY_OUT = 4,
    CONTRAST_MODE_GRAY_IN = 5,
    CONTRAST_MODE_EV_BO_0_50 = 6,
    CONTRAST_MODE_EV_BO_50_100 = 7,
    CONTRAST_MODE_EV_BO_50_80 = 8,
    CONTRAST_MODE_EV_BO_80_100 = 9,
    CONTRAST_MODE_EV_BI_50_0 = 10,
    CONTRAST_MODE_EV_BI_80_0 = 11,
    CONTRAST_MODE_EV_TEST_B = 12,
    CONTRAST_MODE_EV_TEST_R = 13,
    CONTRAST_MODE_SIREN_IN = 14,
    CONTRAST_MODE_SIREN_OUT = 15,
    // 16 has no script name.
    CONTRAST_MODE_EV_BI_100_50 = 17,
    CONTRAST_MODE_EV_BI_100_80 = 18,
    // 19 and 20 have no script names.
};
inline constexpr std::int32_t kContrastModeCount = 21;

enum ContrastType : std::int32_t {
    CONTRAST_TYPE_FIELDMAP = 0,
    CONTRAST_TYPE_BALLOON_BUC = 1,
    CONTRAST_TYPE_BATTLE = 2,
    CONTRAST_TYPE_WORLDMAP = 3,
};

// Each mode's start and end colour (red, green, blue, alpha).
struct ContrastColours {
    float start[4];
    float end[4];
};
extern const ContrastColours kContrastColours[kContrastModeCount];

// Event commands and the query of the overlay (word 1 is the overlay id).
inline constexpr std::int32_t ECT_CONTRAST_SET = 0x75200001;
inline constexpr std::int32_t ECT_CONTRAST_UNSET = 0x75200002;
inline constexpr std::int32_t ECT_CONTRAST_WAIT = 0x75200003;
inline constexpr std::int32_t ECT_CONTRAST_SET_MIX = 0x75200004;
inline constexpr std::int32_t ECT_EVENT_CONTRAST_WAIT = 0x75000015;
inline constexpr std::int32_t ECT_EVENT_CONTRAST_SET_MIX = 0x75000016;
inline constexpr std::int32_t kContrastQueryExists = 0x7600001a;
// The engine shader the overlay draws with.
inline constexpr std::int32_t kContrastShaderNumber = 54;

class Contrast : public EventExec {
public:
    explicit Contrast(std::int32_t id);
    ~Contrast() override;

    // Starts mode 0..20 over the seconds (at once when not positive): rate 0, active, one settle
    // poll. Other modes are ignored.
    void start(std::int32_t mode, float seconds);
    // Advances the blend, after the frame delay has run out; nothing while inactive.
    void update(float dt);
    // The quad through shader 54 inside a scene; nothing before the first start, while inactive
    // or once a blend to a transparent colour has finished. True when the quad was drawn.
    bool draw();
    // True while the blend runs; after it, true once more per settle poll left (consuming it).
    bool isRunning();
    void setFrameDelay(std::int32_t frames) { m_frameDelay = frames; }
    void setSettleFrames(std::int32_t polls) { m_settle = polls; }
    // Writes rate, start and end colour into shader 54's parameters (nothing without it).
    void applyShaderParameters();

    std::int32_t typeId() const { return m_id; }
    // -1 before the first start.
    std::int32_t mode() const { return m_mode; }
    bool active() const { return m_active; }
    // The blend factor 0..1 (1 before the first start).
    float rate() const { return m_rate; }
    std::int32_t frameDelay() const { return m_frameDelay; }
    std::int32_t settleFrames() const { return m_settle; }
    // The colour shown: the start colour blended towards the end colour by rate (RGBA 0..1).
    const float* colour() const { return m_colour; }

    bool acceptsCommand(const EventCommand& cmd) override;
    bool waitsOnCommand(const EventCommand& cmd) override;
    bool answersQuery(const EventCommand& cmd) override;
    bool answerQuery(const EventCommand& cmd, EventQueryResult* result) override;
    bool execute(const EventCommand& cmd) override;
    bool isFinished(float dt, const EventCommand& cmd) override;

private:
    bool namesThisOverlay(const EventCommand& cmd) const;
    void refreshColour();

    std::int32_t m_mode = -1;
    std::int32_t m_id;
    float m_rate = 1.0f;
    bool m_active = false;
    std::int32_t m_frameDelay = 0;
    std::int32_t m_settle = 1;
    // The tween from 0 to 1 whose current value is the rate.
    UtilMove<float> m_tween{0.0f};
    float m_colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    mgfx::CDX9VertexDeclaration* m_declaration = nullptr;
    mgfx::CDX9VertexStream* m_quad = nullptr;
};

// The word at index divided by 100; false (out unchanged) when the command has no such word.
bool readArgFloat(const EventCommand& cmd, int index, float& out);

// While set, the event balloon mode does not draw its contrast layer. Game thread only.
extern std::uint8_t balloonContrastHidden;
