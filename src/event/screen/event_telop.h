// The caption receiver of event scripts: one layout of full-screen captions, one of which is
// shown at a time, with a position tween and an alpha tween that follow it from caption to
// caption, and the fade animations of the caption's parts.
//
// Captions are addressed by an index into telopCaptionName (0..18 "name00".."name18", 19..24
// "telop00".."telop05"). A caption node's children are its parts; a part may own animation
// controllers named "fadeIn", "fadeOut", "a0" and "a255". A layout that is missing or cannot be
// read leaves the receiver without captions: every command still runs and finishes.
//
// The tweens reach the current caption while their dirty flag is set; a flag is cleared only
// while a caption is current and its tween has run out, so values set with no caption shown wait
// for the next one. Game thread only.
#pragma once

#include <cstdint>

#include "app/modes/core/event_exec.h"
#include "camera/camera/util_move.h"
#include "gfx/model/gfx_math.h"
#include "ui/database/ui_database.h"

namespace vantor {
class UIAnimCtrl;
class UINode;
}  // namespace vantor

// The node name of a caption index; null outside 0..24.
const char* telopCaptionName(std::int32_t index);

class EventTelop : public EventExec {
public:
    static constexpr const char* kLayoutPath = "Saves/ui/z64_telop/uil_z64_telop01.xml";
    static constexpr std::int32_t kCaptionCount = 25;

    static constexpr std::int32_t kCmdSetCaption = 0x75000037;   // index [-1]
    static constexpr std::int32_t kCmdAlphaFade = 0x75000038;    // from, to, time (hundredths)
    static constexpr std::int32_t kCmdMove = 0x75000039;         // from xyz, to xyz, time
    static constexpr std::int32_t kCmdWaitAlpha = 0x7500003A;    // until the alpha tween ends
    static constexpr std::int32_t kCmdWaitMove = 0x7500003B;     // until the move ends
    static constexpr std::int32_t kCmdWaitTime = 0x7500003C;     // seconds (hundredths)
    static constexpr std::int32_t kCmdWaitIdle = 0x7500003D;     // a wait: the queue is empty
    static constexpr std::int32_t kCmdCaptionFade = 0x75000061;  // part, fade in, time
    static constexpr std::int32_t kCmdWaitCaptionFade = 0x75000062;

    // Loads the layout.
    EventTelop();
    ~EventTelop() override;

    bool acceptsCommand(const EventCommand& cmd) override;
    bool waitsOnCommand(const EventCommand& cmd) override;
    bool answersQuery(const EventCommand& cmd) override;
    bool executeNow(const EventCommand& cmd) override;
    // True for every command of the receiver.
    bool execute(const EventCommand& cmd) override;
    bool isFinished(float dt, const EventCommand& cmd) override;
    bool answerQuery(const EventCommand& cmd, EventQueryResult* result) override;

    // Shows the caption of the index (hides the current one first); an index without a name
    // hides the current caption. The caption already shown is left as it is.
    void setCaption(std::int32_t index);
    // Time 0 leaves the tween and plays "a0" (to 0) or "a255" (any other to) on every part of
    // the current caption; a negative time puts the alpha on the target at once.
    void startAlphaFade(float from, float to, float time);
    // A time of 0 or less puts the position on the target at once.
    void startMove(const Vector4& from, const Vector4& to, float time);
    // Plays "fadeIn" (fadeIn nonzero) or "fadeOut" of the current caption's part number
    // child over the time; a time of 0 or less places it at its end. Nothing when the part or
    // its animation is missing.
    void playCaptionFade(std::int32_t child, std::int32_t fadeIn, float time);
    // Whether a "fadeIn" or "fadeOut" of a part of the current caption is playing.
    bool isCaptionFadePlaying() const;
    // Animates the layout, advances both tweens and hands their values to the current caption.
    void step(float dt);
    // Renders the layout while the draw flag is set.
    void draw();
    void hideCaption();
    void setAlphaNow(float alpha);
    void setPositionNow(const Vector4& position);
    void setDrawFlag(bool on) { m_drawFlag = on ? 1 : 0; }

    vantor::UIDataBase& layout() { return m_layout; }
    vantor::UINode* currentCaption() const { return m_caption; }
    bool drawFlag() const { return m_drawFlag != 0; }
    // Positions use x, y and z; w stays 0.
    const UtilMove<Vector4>& positionTween() const { return m_position; }
    const UtilMove<float>& alphaTween() const { return m_alpha; }
    bool positionDirty() const { return m_positionDirty != 0; }
    bool alphaDirty() const { return m_alphaDirty != 0; }

private:
    // The part's controller of that name, or null.
    static vantor::UIAnimCtrl* partAnim(vantor::UINode* part, const char* name);

    vantor::UIDataBase m_layout;
    vantor::UINode* m_caption = nullptr;  // a node of m_layout, or null
    std::uint8_t m_drawFlag = 1;
    UtilMove<Vector4> m_position{Vector4{0.0f, 0.0f, 0.0f, 0.0f}};
    UtilMove<float> m_alpha{1.0f};
    std::uint8_t m_positionDirty = 1;
    std::uint8_t m_alphaDirty = 1;
};
