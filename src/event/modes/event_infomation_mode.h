// The event flag overlay (game mode 41): while an event runs, one line over the screen with the
// running event's "EVENT_" name and the condition list it started with. Pad button 4 shows and
// hides it (hidden at start). The layout is built in code: a root with one node "parent", under
// which the line's text node is made again whenever the running event's index changes. The
// factory builds no such mode. Game thread only.
#pragma once

#include <cstdint>
#include <string>

#include "app/modes/game_mode.h"

namespace vantor {
class UIDataBase;
class UIText;
}  // namespace vantor

class EventInfomationMode : public GameModeBase {
public:
    static constexpr std::uint32_t kToggleButton = 4;
    static constexpr std::int32_t kDrawPriority = 32766;
    // Colour word of the line (alpha, red, green, blue from the top byte down) and its place.
    static constexpr std::uint32_t kTextColor = 0xFF80F0FFu;
    static constexpr float kTextX = 20.0f;
    static constexpr float kTextY = 50.0f;
    static constexpr const char* kParentNode = "parent";

    explicit EventInfomationMode(GameModeManager* manager);
    ~EventInfomationMode() override;

    bool preUpdate(float dt) override;
    // Button 4 flips the visible flag; then the line follows the running event and the layout
    // animates.
    bool update(float dt) override;
    bool postUpdate(float dt) override;
    // The layout, while visible.
    bool draw() override;
    std::int32_t drawPriority() override { return kDrawPriority; }

    bool isVisible() const { return m_visible; }
    // The event index shown last; -1 before the first.
    std::int32_t shownIndex() const { return m_shownIndex; }
    const std::string& shownText() const { return m_text; }
    vantor::UIDataBase* layout() const { return m_layout; }
    // Null until the first event is shown.
    vantor::UIText* textNode() const { return m_textNode; }

private:
    void showEvent(std::int32_t index, std::int32_t variant);

    vantor::UIDataBase* m_layout = nullptr;
    vantor::UIText* m_textNode = nullptr;
    std::string m_text;
    std::int32_t m_shownIndex = -1;
    bool m_visible = false;
};
