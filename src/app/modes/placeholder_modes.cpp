// The stand-ins' out-of-line parts: the requester link, the registrations in the live-object
// registry and the extras registration.
#include "app/modes/placeholder_modes.h"

#include <algorithm>
#include <iterator>

#include "app/framework/active_object_registry.h"
#include "app/framework/locks.h"
#include "app/input/input.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/game_mode_manager.h"
#include "save/state/game_clock.h"

namespace {
ExtraCore* g_extraCore = nullptr;
}  // namespace

// The serial is taken while the request runs: a requester already popped by then has none.
RequesterLink::RequesterLink(const GameModeManager* manager, GameModeBase* requester)
    : m_manager(manager),
      m_requester(requester),
      m_serial(manager != nullptr ? manager->serialOf(requester) : 0) {}

GameModeBase* RequesterLink::get() const {
    return m_manager != nullptr && m_manager->isLive(m_requester, m_serial) ? m_requester : nullptr;
}

WMGameMode::WMGameMode(GameModeManager* manager, std::int32_t pointFirst, std::int32_t pointSecond,
                       std::int32_t fourth, std::int32_t fifth)
    : PlainPlaceholder(manager, GAME_MODE_TYPE_INFO_WORLDMAP, 0),
      point{pointFirst, pointSecond},
      valueFourth(fourth),
      valueFifth(fifth) {
    activeObjectRegistry().push(kSlotWorldMap, this);
}

WMGameMode::~WMGameMode() { activeObjectRegistry().remove(kSlotWorldMap, this); }

ExtraCoreRegistration::ExtraCoreRegistration(ExtraCore* self) : m_self(self) { g_extraCore = self; }

ExtraCoreRegistration::~ExtraCoreRegistration() {
    if (g_extraCore == m_self) g_extraCore = nullptr;
}

ExtraCore* ExtraCoreRegistration::instance() { return g_extraCore; }

bool Option::update(float) {
    // Pad command 5 is cancel.
    if (!finished() && vantor::isPadCommand(5, vantor::PAD_QUERY_PRESSED, nullptr)) {
        requestFinish();
    }
    return true;
}

bool CancelPlaceholder::update(float) {
    // Pad command 5 is cancel. The group is the requester's too: only this type leaves it.
    if (!m_cancelled && layer >= 0 && vantor::isPadCommand(5, vantor::PAD_QUERY_PRESSED, nullptr)) {
        m_cancelled = true;
        requestRemoveType(layer, GAMEMODE_CREATE_DATA(type));
    }
    return true;
}

bool CalendarMenu::update(float dt) {
    const bool wasCancelled = cancelled();
    static_cast<void>(CancelPlaceholder::update(dt));
    if (!wasCancelled && cancelled() && mode == 0 && values[1] >= 0 && values[2] >= 0)
        advanceClock(0, values[1], values[2], kClockGeneral);
    return true;
}
