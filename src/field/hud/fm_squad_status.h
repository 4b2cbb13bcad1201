// The party status panel: one small panel per member of the active formation with portrait and
// LP, yellow when low and red when critical, over a background that grows with the members.
// Made by the HUD manager on the root of the member-status layout (the world map makes its own
// on its copy). Its switch shows or hides the root and never changes the flag. Game thread only.
#pragma once

#include <array>
#include <cstdint>

#include "field/hud/fm_advertise.h"

namespace vantor {
class UIImage;
class UIText;
}  // namespace vantor
namespace mgfx {
class IMemoryAllocator;
}

class FMSquadStatus : public FMAdvertise {
public:
    static constexpr int kPanels = 4;

    explicit FMSquadStatus(vantor::UINode* root);
    ~FMSquadStatus() override;

    // The root's visible bit follows `on`; the flag stays (isEnabled keeps answering true).
    void setEnabled(bool on, bool force) override;
    using FMIElement::setEnabled;

    // Finds the background and the four panels under "top/lp_list", then refresh.
    void build();
    // Every panel from the active formation, and the background's height.
    void refresh();
    void setPanelMember(int panel, std::int32_t memberId);

    // The member a panel shows, -1 when hidden or out of range.
    std::int32_t panelMember(int panel) const;

private:
    struct Panel;
    void refreshPanel(Panel& panel);
    void releasePanels();

    vantor::UINode* m_root = nullptr;
    vantor::UIImage* m_background = nullptr;
    std::array<Panel*, kPanels> m_panels{};
};
