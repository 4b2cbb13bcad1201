// The main menu over the field (type 32): the menu mode (16) opened on layer 0 with the menu
// parameter, the field kept visible below it; when it has closed, the player's attachments and
// costume and the calendar HUD are set again, and when the party's first four changed the
// characters are reloaded. Game thread only.
#pragma once

#include <cstdint>

#include "app/modes/core/util_mode.h"
#include "field/state/fm_state_core.h"

namespace mgfx {
class IMemoryAllocator;
}

class FMStateMenuMain : public FMIState {
public:
    static constexpr std::int32_t kRosterSlots = 12;

    explicit FMStateMenuMain(std::int32_t menuParameter);
    ~FMStateMenuMain() override;

    // Sound effect 260, the pending-new-items flag cleared, voice slot 1 stopped, the roster kept.
    void begin() override;
    // The sequencer, then the field world.
    bool update(float dt) override;
    bool draw() override;

    std::int32_t menuParameter() const { return m_menuParameter; }
    const std::int32_t* rosterBefore() const { return m_before; }
    const std::int32_t* rosterAfter() const { return m_after; }
    // Whether one of the first four after the menu was not among the first four before it.
    bool partyChanged() const;

private:
    void enterMenu();
    std::int32_t updateMenu(float dt);
    void drawWorld();
    void reloadParty();

    UtilMode<FMStateMenuMain>* m_mode = nullptr;
    mgfx::IMemoryAllocator* m_modeHeap = nullptr;
    std::int32_t m_menuParameter;
    std::int32_t m_before[kRosterSlots];
    std::int32_t m_after[kRosterSlots];
};
