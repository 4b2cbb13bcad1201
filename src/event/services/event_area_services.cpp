// The installed services of the areas above the event area, and the running modes.
#include "event/services/event_area_services.h"

#include "app/framework/active_object_registry.h"
#include "save/state/event_state.h"

namespace {

// One installed pointer per interface, falling back to the neutral object.
template <typename Services>
struct Installed {
    Services neutral;
    // Points into its own object, so a copied Installed would still refer to the source's neutral
    // member.
    Services* current = &neutral;
    // Null selects neutral, so current is never null and the getters can dereference it unchecked.
    // The pointer is stored, not owned.
    void set(Services* services) { current = services != nullptr ? services : &neutral; }
};

Installed<EventFieldServices> g_field;
Installed<EventWorldMapServices> g_worldMap;
Installed<EventBattleServices> g_battle;
Installed<EventQuestServices> g_quest;
Installed<EventShopServices> g_shop;
Installed<EventMenuServices> g_menu;
Installed<EventDollMakeServices> g_dollMake;
Installed<EventLibraryServices> g_library;

// The clip list opens once this event has run.
constexpr std::int32_t kClipListEvent = 192;

}  // namespace

// Resolves the pointer on each call; a reference kept across a later install still names the
// earlier object.
EventFieldServices& eventFieldServices() { return *g_field.current; }
void setEventFieldServices(EventFieldServices* services) { g_field.set(services); }
EventWorldMapServices& eventWorldMapServices() { return *g_worldMap.current; }
void setEventWorldMapServices(EventWorldMapServices* services) { g_worldMap.set(services); }
EventBattleServices& eventBattleServices() { return *g_battle.current; }
void setEventBattleServices(EventBattleServices* services) { g_battle.set(services); }
EventQuestServices& eventQuestServices() { return *g_quest.current; }
void setEventQuestServices(EventQuestServices* services) { g_quest.set(services); }
EventShopServices& eventShopServices() { return *g_shop.current; }
void setEventShopServices(EventShopServices* services) { g_shop.set(services); }
EventMenuServices& eventMenuServices() { return *g_menu.current; }
void setEventMenuServices(EventMenuServices* services) { g_menu.set(services); }
EventDollMakeServices& eventDollMakeServices() { return *g_dollMake.current; }
void setEventDollMakeServices(EventDollMakeServices* services) { g_dollMake.set(services); }
EventLibraryServices& eventLibraryServices() { return *g_library.current; }
void setEventLibraryServices(EventLibraryServices* services) { g_library.set(services); }

// Unlike the other defaults, this one consults saved event state, so even the neutral object can
// answer true.
bool EventLibraryServices::isLibraryClipAvailable() { return isEventExecuted(kClipListEvent); }

void* getRunningFieldMode() { return activeObjectRegistry().top(kSlotFieldMode); }
void* getRunningWorldMapMode() { return activeObjectRegistry().top(kSlotWorldMap); }

bool isFieldMapKind19to21(std::int32_t mapIndex) {
    if (mapIndex < 0) return false;
    const std::int32_t kind = eventFieldServices().areaKindOfMap(mapIndex);
    // An unknown map yields kind -1, which fails the lower bound, so it needs no test of its own.
    return kind >= 19 && kind <= 21;
}

// Presets 2, 8 and 14 all give weather 2. Negatives are caught first because % keeps the
// dividend's sign: -6 % 6 is 0, which would pass for a real weather, and -8 % 6 is -2.
std::int32_t skyIndexToWeather(std::int32_t preset) { return preset < 0 ? -1 : preset % 6; }
