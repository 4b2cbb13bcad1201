// The button-help bar: turns the help labels the screens give the input layer during a frame
// into at most 15 texts along the bottom right of the screen, each led by the pad icons of its
// buttons, slides them in and out over a shaded strip and draws them once per frame.
//
// One instance (vantor::VNSingleton), created and deleted by the application; users read
// instance() and do nothing while it is null. Game thread only, with two exceptions: loadShade
// runs on the loading thread during boot, before the bar is first updated, and parkTexts may be
// called from any thread (the now-loading icon's): it only leaves a request that the next update
// carries out.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "app/memory/singleton.h"

namespace vantor {
class UIDataBase;
class UINode;
class UIText;
}  // namespace vantor

class ButtonHelp : public vantor::VNSingleton<ButtonHelp> {
public:
    static constexpr int kTextCount = 15;
    // Where a text rests while it is not shown: the right edge of the screen.
    static constexpr float kRestX = 1280.0f;
    static constexpr float kRestY = 666.0f;
    static constexpr float kFontSize = 18.0f;
    static constexpr const char* kShadeLayout = "Saves/ui/z64_button_help/uil_z64_shade.xml";

    // The help text of each slot, left to right on the screen; empty slots show nothing.
    using HelpTexts = std::array<std::string, kTextCount>;

    // Registers the instance; the 15 text nodes wait hidden at the resting place.
    ButtonHelp();
    ~ButtonHelp() override;
    ButtonHelp(const ButtonHelp&) = delete;
    ButtonHelp& operator=(const ButtonHelp&) = delete;

    // Reads the shade layout ("shade", shown behind the texts, and "base", stretched under
    // them) and shows its root; false when the file cannot be read (the bar then has no shade).
    bool loadShade();

    // Once per frame after every screen has asked for its buttons: builds the texts, places
    // them right-aligned and slides them toward their places, then animates both layouts.
    // dt above 0.1 s counts as 0.1 s. Always true.
    bool update(float dt);
    // Draws the shade and the texts, at most once between two updates.
    void drawOnce();

    void setVisible(bool on);
    bool isVisible() const;

    // The per-frame hide request: raised during a frame (the field player while it moves), it
    // keeps the bar from drawing in that frame. The update takes the request and clears it, so
    // the bar stays hidden only while someone raises it every frame.
    void requestHide() { m_hideRequest = 1; }
    bool isHideRequested() const { return m_hideRequest != 0; }
    // The request the last update took.
    bool isHiddenThisFrame() const { return m_hiddenThisFrame; }

    // Asks the next update to put all 15 texts back at the resting place before it builds the
    // frame's texts, so that they slide in again from the right edge. Any thread.
    void parkTexts();

    // The label of a pad button 0..15 worth showing: its primary label when that is shown, else
    // the one it displaced, else null.
    static const char* pickLabel(int button);
    // The frame's help texts from the labels the input layer holds now.
    static void buildHelpText(HelpTexts& texts);

    vantor::UIDataBase* textLayout() const { return m_textLayout.get(); }
    vantor::UIDataBase* shadeLayout() const { return m_shadeLayout.get(); }
    // The text node of slot 0..14; null for any other slot.
    vantor::UIText* textNode(int slot) const;
    // How many frames the bar has drawn.
    std::uint32_t drawnFrames() const { return m_drawnFrames; }

private:
    void placeTextsAtRest();
    // Shows the shade and stretches "base" from left - 50 to the right edge, or hides the shade
    // when no text is drawn left of the edge.
    void placeShade(float left);

    std::unique_ptr<vantor::UIDataBase> m_textLayout;
    std::unique_ptr<vantor::UIDataBase> m_shadeLayout;
    std::array<vantor::UIText*, kTextCount> m_texts{};
    vantor::UINode* m_shade = nullptr;
    vantor::UINode* m_base = nullptr;
    std::string m_lastLine;
    bool m_drawn = false;
    std::uint8_t m_hideRequest = 0;
    bool m_hiddenThisFrame = false;
    std::uint32_t m_drawnFrames = 0;
    std::atomic<bool> m_parkRequested{false};
};
