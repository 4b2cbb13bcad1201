// The visible frame of one balloon page: a layout chosen by the page's window kind (talk
// bubble, call-out, wide message box, cinema caption) with the message text, name plate, prompt
// and skip icons, the mouth animations and the open animation, played backwards to close. The
// balloon creates one per page, sets it up, places it, sizes its text panel and plays its
// animations; the window has no state of its own beyond what it shows. Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gfx/model/gfx_math.h"
#include "ui/database/ui_database.h"

namespace vantor {
class JText;
class UIAnimCtrl;
class UINode;
class UIText;
}  // namespace vantor

// What the balloon hands its frame window; all -1 until filled.
struct BalloonWindowSettings {
    std::int32_t windowKind = -1;
    std::int32_t alignment = -1;   // which point of the window lies at the position
    std::int32_t anchorMode = -1;  // 1: aligned by screen region inside the title-safe area
    std::int32_t reserved0 = -1;
    std::int32_t speakerNameId = -1;
    std::int32_t reserved1 = -1;
};

class BalloonFrameWindow {
public:
    static constexpr const char* kNpcTalk = "Saves/ui/z64_balloon_frame/uil_z64_balloon_frame_npc_talk.xml";
    static constexpr const char* kCallOut =
        "Saves/ui/z64_balloon_frame/uil_z64_balloon_frame_npc_compellation.xml";
    static constexpr const char* kBox20x03 = "Saves/ui/z64_balloon_frame/uil_z64_balloon_frame_20x03.xml";
    static constexpr const char* kBox25x02 = "Saves/ui/z64_balloon_frame/uil_z64_balloon_frame_25x02.xml";
    static constexpr const char* kCinema = "Saves/ui/z64_balloon_frame/uil_z64_balloon_frame_cinema.xml";
    static constexpr const char* kCinemaWithName =
        "Saves/ui/z64_balloon_frame/uil_z64_balloon_frame_cinema_with_name.xml";

    // The parent is kept, not otherwise used.
    explicit BalloonFrameWindow(vantor::UINode* parentNode);
    ~BalloonFrameWindow();
    BalloonFrameWindow(const BalloonFrameWindow&) = delete;
    BalloonFrameWindow& operator=(const BalloonFrameWindow&) = delete;

    // Settings copied; layout chosen and loaded (the same path is not reloaded); name plate;
    // panel sized; skip icon hidden; placed.
    void setup(const BalloonWindowSettings& settings, const Vector4& position,
               const Vector4& textSize);
    void loadLayout(const Vector4& position);
    void setNamePlate();
    void placePanel(const Vector4& textSize);
    // Nothing while the cinema letterbox is shown; else adjusted by the anchor mode and written
    // to the layout root.
    void place(const Vector4& position);

    const Vector4& getPanelSize() const { return m_panelSize; }
    // The laid-out text of "msg_text" (an empty text of the window's own when the layout has
    // none); "speaker_name" or null.
    vantor::JText& getText();
    vantor::UIText* getSpeakerName();
    void setPromptIcon(bool shown);
    void setSkipIcon(bool shown);
    bool isSkipIconShown() const { return m_skipIconShown != 0; }

    // "anim_enter" forward from its start / backward from its end; the durations are ignored.
    void playEnter(float duration);
    void playLeave(float duration);
    // Fully open at once.
    void finishEnter();
    // The playing flag of "anim_enter".
    bool isAnimating() const;

    void update(float dt);
    void draw();

    vantor::UIDataBase& layout() { return m_layout; }
    const std::string& layoutPath() const { return m_layoutPath; }
    const BalloonWindowSettings& settings() const { return m_settings; }
    const Vector4& position() const { return m_position; }
    vantor::UINode* parentNode() const { return m_parentNode; }

private:
    vantor::UIDataBase m_layout;
    std::string m_layoutPath;
    vantor::UINode* m_parentNode;
    BalloonWindowSettings m_settings;
    Vector4 m_position{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 m_panelSize{0.0f, 0.0f, 0.0f, 0.0f};
    float m_minPanelSize[2] = {0.0f, 0.0f};
    std::uint8_t m_skipIconShown = 0;
    // What getText answers for a layout without "msg_text".
    std::unique_ptr<vantor::JText> m_emptyText;

    vantor::UINode* findNode(const char* name) const;
    void showNode(const char* name, bool shown) const;
    vantor::UIAnimCtrl* enterAnim() const;
};

// The alignment code of a point of the 1280 x 720 layout space (nine screen regions).
std::int32_t balloonAlignmentFor(float x, float y);
// The point shifted by the alignment for a panel of w x h and kept in the title-safe area.
Vector4 balloonAnchoredPosition(const Vector4& position, std::int32_t alignment, float w, float h);
