// The travel gate: the workshop destination, the travel-gate scene and the departure.
#include "field/state/fm_state_travel_gate.h"

#include <string>

#include "app/memory/memory_allocator.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/core/util_mode.h"
#include "data/items/item_instance.h"
#include "event/services/event_area_services.h"
#include "field/data/fm_data_infomation.h"
#include "field/script/script_core.h"
#include "field/state/fm_state_gimmick_idioms.h"
#include "field/state/fm_state_steps.h"
#include "field/world/field_mode_link.h"
#include "field/world/field_trace.h"
#include "field/world/fm_world.h"
#include "save/state/event_state.h"
#include "save/state/global_state.h"
#include "save/state/user_data_item.h"
#include "save/state/user_data_knowledge.h"
#include "save/state/world_state.h"
#include "sound/calls/sound_calls.h"
#include "ui/menu/simple_menu.h"
#include "ui/pointer/ui_screen_pointer.h"

namespace fm_travel_gate {
constexpr std::int32_t kTownAreaKind = 19;
constexpr std::int32_t kVoiceSlot = 0;
}  // namespace fm_travel_gate

// The addStep calls must stay in the order of the Step enum, because changeStep and step() work
// with those numbers: menu 0, depart 1, scene 2. A step inserted between them would shift the
// later ids.
FMStateShortcut::FMStateShortcut(std::int32_t originMap, bool direct)
    : FMIState("FMStateShortcut"), m_origin(originMap), m_direct(direct) {
    m_destinations.reserve(16);
    m_mode = vantor::defaultHeapNew<UtilMode<FMStateShortcut>>(m_heap, this);
    if (m_mode == nullptr) return;
    m_mode->drawHook = &FMStateShortcut::drawWorld;
    m_mode->addStep(&FMStateShortcut::enterMenu, &FMStateShortcut::updateMenu, nullptr);
    m_mode->addStep(&FMStateShortcut::enterDepart, &FMStateShortcut::updateDepart, nullptr);
    m_mode->addStep(&FMStateShortcut::enterScene, &FMStateShortcut::updateScene, nullptr);
}

// Resumes the characters that begin paused. Doing it here covers each way the state can end: a
// departure, a cancel or an early finish in begin.
FMStateShortcut::~FMStateShortcut() {
    gimmickPauseCharacters(false);
    vantor::deleteObject(m_menu);
    m_menu = nullptr;
    vantor::defaultHeapDestroy(m_mode, m_heap);
    m_mode = nullptr;
}

void FMStateShortcut::begin() {
    static_cast<void>(playSe(kStartSound));
    gimmickPlayerAtRest();
    gimmickPauseCharacters(true);
    // Decides which of the two lists collectDestinations builds, so it has to be set before that
    // call.
    m_outsideTown = !FMDataInfomation::isFieldMapKind19to21(m_origin);
    stateType = FMStateCore::kTypeShortcut;
    if (!m_direct) {
        std::vector<vantor::ItemInstance*> units;
        collectExploreEquipment(units);
        for (vantor::ItemInstance* unit : units) {
            // The first carried unit of item 358 with a use left opens the workshop entry. The
            // unit is only remembered here; enterScene takes the use, so choosing another
            // destination or cancelling costs nothing. The search must come before
            // collectDestinations, which reads m_workshopAllowed.
            if (unit != nullptr && unit->itemId == kTravelItem && unit->uses > 0) {
                m_travelItem = unit;
                m_workshopAllowed = true;
                break;
            }
        }
        // Collected here so that the menu can be loaded with the number of rows. enterMenu
        // collects again when it fills them in.
        collectDestinations();
        m_menu = vantor::newObject<vantor::SimpleMenu>();
        if (m_menu != nullptr) {
            m_menu->load(static_cast<std::int32_t>(m_destinations.size()), kMenuWidth, false,
                         "common_menu_balloon_select");
            m_menu->setPosition(kMenuX, kMenuY, 0.0f, 0.0f);
            m_menu->playFadeIn();
        }
        if (m_mode == nullptr) {
            finished = true;
            return;
        }
        m_mode->changeStep(kMenu);
        return;
    }
    // Direct mode needs no carried travel item. m_travelItem stays null, so enterScene consumes
    // nothing on this path.
    m_workshopAllowed = true;
    if (getFieldMapKnowledge(kWorkshopMap) >= kVisitedKnowledge) addWorkshopDestination();
    // Without the workshop there is nowhere to go.
    if (m_destinations.empty() || m_mode == nullptr) {
        fieldTrace("field shortcut: no workshop destination, ended");
        finished = true;
        return;
    }
    // The menu is skipped, so m_selected keeps its initial 0, which is the index of the workshop,
    // the only entry in the list.
    m_mode->changeStep(kScene);
}

// Copies the place by value, so callers can reuse one Place for several entries. It returns true
// in every case; whether a place record exists is checked by the callers beforehand. keepMarker is
// always 0 here, so each field map destination gets the world-map update in enterDepart.
bool FMStateShortcut::addPlace(const EventWorldMapServices::Place& place, std::uint8_t gateFlag) {
    FMShortcutDestination destination;
    destination.kind = static_cast<std::uint8_t>(place.kind);
    destination.id = place.id;
    destination.facing = place.facing;
    for (int i = 0; i < 3; ++i) destination.position[i] = place.position[i];
    destination.gateFlag = gateFlag;
    destination.keepMarker = 0;
    destination.spare = 0;
    m_destinations.push_back(destination);
    return true;
}

bool FMStateShortcut::addWorkshopDestination() {
    EventWorldMapServices::Place place;
    if (!eventWorldMapServices().placeOfMap(kWorkshopMap, place)) return false;
    // Gate flag 1 is what makes updateMenu go through the scene instead of departing at once.
    return addPlace(place, 1);
}

void FMStateShortcut::collectDestinations() {
    // The menu variant runs this twice, from begin and from enterMenu. Without the clear each
    // destination would be listed double.
    m_destinations.clear();
    const FMDataInfomation* maps = FMDataInfomation::instance();
    EventWorldMapServices& world = eventWorldMapServices();
    EventWorldMapServices::Place place;
    if (m_outsideTown) {
        // The first gate record names the origin's link.
        if (maps != nullptr && !maps->shortcuts().empty()) {
            // Only the first gate row is looked at. It counts when its map is the origin and its
            // event has been executed, with -1 meaning that no event is required.
            const FMShortcutRow& gate = maps->shortcuts().front();
            if (gate.map == m_origin &&
                (gate.requiredEvent == -1 || isEventExecuted(gate.requiredEvent)) &&
                world.placeAt(gate.destination, place))
                addPlace(place, 0);
        }
        // The workshop needs a travel item with uses and a knowledge value of at least 10 for map
        // 0. m_workshopEntryAdded records that the entry was listed, and enterDepart passes it on
        // with the field map request.
        if (m_workshopAllowed && getFieldMapKnowledge(kWorkshopMap) >= kVisitedKnowledge &&
            addWorkshopDestination())
            m_workshopEntryAdded = true;
        return;
    }
    // From here on the origin counts as inside a town, but only area kind 19 has a list of towns.
    // Any other kind leaves the list empty.
    if (maps == nullptr || maps->getAreaKind(m_origin) != fm_travel_gate::kTownAreaKind) return;
    std::vector<std::int32_t> towns;
    maps->collectMapsOfArea(fm_travel_gate::kTownAreaKind, towns, true);
    for (const std::int32_t town : towns) {
        // Drops the town the party is already in and those with a knowledge value below 10: a town
        // at 9 is left out, one at 10 is listed.
        if (town == m_origin || getFieldMapKnowledge(town) < kVisitedKnowledge) continue;
        if (world.placeOfMap(town, place)) addPlace(place, 0);
    }
}

bool FMStateShortcut::update(float dt) { return updateWorldAndSteps(*this, m_mode, dt); }

bool FMStateShortcut::draw() {
    static_cast<void>(drawSteps(m_mode));
    // Drawn after the steps so that the menu lies over the field. It shows in steps 0 and 1 and
    // disappears in the scene, step 2, although the object lives on until the destructor.
    if (m_menu != nullptr && !finished && step() <= kDepart) m_menu->render();
    if (vantor::UIScreenPointer* pointer = vantor::UIScreenPointer::instance()) pointer->hide();
    return true;
}

std::int32_t FMStateShortcut::step() const {
    return m_mode != nullptr ? m_mode->currentStepId() : -1;
}

void FMStateShortcut::drawWorld() {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->draw());
}

void FMStateShortcut::enterMenu() {
    collectDestinations();
    if (m_menu == nullptr) return;
    m_menu->clearItems();
    const FMDataInfomation* maps = FMDataInfomation::instance();
    // Rows are added in the order of m_destinations without skipping any, because updateMenu uses
    // the cursor row directly as an index into that vector.
    for (const FMShortcutDestination& destination : m_destinations) {
        // Map names exist only for kind 0. A world-map point, or a map without a name, gets a
        // fallback: id 12 is shown as "Place 12".
        const FMMapInfoRow* info =
            destination.kind == 0 && maps != nullptr ? maps->getMapInfo(destination.id) : nullptr;
        const std::string text = info != nullptr && info->name != nullptr
                                     ? std::string(info->name)
                                     : "Place " + std::to_string(destination.id);
        static_cast<void>(m_menu->addItem(text.c_str()));
    }
    m_menu->syncItemCount();
    m_menu->setActive(true);
}

std::int32_t FMStateShortcut::menuInput(float dt, std::int32_t& cursor) {
    if (m_menu == nullptr) return -1;
    m_menu->handleInputs(dt);
    m_menu->animate(dt);
    cursor = m_menu->getCursorIndex();
    return m_menu->getInputResult();
}

std::int32_t FMStateShortcut::updateMenu(float dt) {
    std::int32_t cursor = 0;
    const std::int32_t result = menuInput(dt, cursor);
    // The range check also covers an empty list, where a decision is ignored and only a cancel
    // leads out. With three destinations, cursors 0 to 2 are accepted.
    if (result == kMenuDecided && cursor >= 0 &&
        cursor < static_cast<std::int32_t>(m_destinations.size())) {
        m_selected = cursor;
        if (m_menu != nullptr) m_menu->setActive(false);
        const bool gate = m_destinations[static_cast<std::size_t>(cursor)].gateFlag != 0;
        m_mode->changeStep(gate ? kScene : kDepart);
    } else if (result == kMenuCancelled) {
        if (m_menu != nullptr) m_menu->setActive(false);
        // A cancel makes no map change request, so the party stays where it is.
        fieldModeLink().setRepeatPass(true);
        finished = true;
    }
    return 0;
}

void FMStateShortcut::enterDepart() {
    // Without a valid selection nothing is requested, yet updateDepart still finishes the state.
    if (m_selected < 0 || m_selected >= static_cast<std::int32_t>(m_destinations.size())) return;
    const FMShortcutDestination& destination = m_destinations[static_cast<std::size_t>(m_selected)];
    FMStateCore* states = FMStateCore::instance();
    // enterScene sets m_direct, so a workshop chosen from the menu also travels with 0 minutes and
    // fade 0. Only menu choices without the scene take 30 minutes and fade 1.
    const std::int32_t minutes = m_direct ? 0 : kTravelMinutes;
    const std::int32_t fade = m_direct ? 0 : 1;
    if (destination.kind != 0) {
        if (states != nullptr)
            states->requestChangeWorldMap(destination.id, getFieldEntryParam(), -1, 0, minutes,
                                          fade);
    } else {
        FMEntryRecord entry;
        entry.mapIndex = destination.id;
        entry.facing = destination.facing;
        entry.x = destination.position[0];
        entry.y = destination.position[1];
        entry.z = destination.position[2];
        // Travelling from map 228 to itself marks the world for a rebuild, before the change is
        // requested.
        if (destination.id == kFullReloadMap && m_origin == kFullReloadMap) {
            if (FMWorld* world = FMWorld::instance()) world->rebuild = true;
        }
        if (states != nullptr)
            states->requestChangeFieldMap(-1, m_origin, entry, -1, 0, minutes, fade,
                                          m_direct ? 1 : 0, m_workshopEntryAdded ? 1 : 0);
        if (destination.keepMarker == 0) {
            const FMDataInfomation* maps = FMDataInfomation::instance();
            const std::int32_t kind = maps != nullptr ? maps->getAreaKind(destination.id) : -1;
            // Written for both outcomes, so a flag left at 1 by an earlier trip to a town is
            // cleared when the destination is not one.
            setEventFlag(kTownFlag, kind == fm_travel_gate::kTownAreaKind ? 1 : 0);
            const std::int32_t point = eventWorldMapServices().findMapLinkTarget(destination.id);
            // -1 means that the map has no link target; the party's world-map location is then
            // left as it was.
            if (point != -1) setWorldMapCharaLocation(WorldMapCharaLocation{point, -1});
        }
    }
    // Leaving the workshop, whose container the party may have rearranged.
    if (m_origin == kWorkshopMap) rebuildItemUnitIndex();
}

// The request was already made in enterDepart, so the first update of this step can finish the
// state.
std::int32_t FMStateShortcut::updateDepart(float) {
    finished = true;
    return 0;
}

void FMStateShortcut::enterScene() {
    // From here a menu choice is treated like direct mode. This must happen before the departure
    // step, which derives the travel time, the fade and the direct argument from it.
    m_direct = true;
    FMStateCore* states = FMStateCore::instance();
    if (states != nullptr) states->eventHandledByState = true;
    static_cast<void>(playVoice(kSceneVoice, fm_travel_gate::kVoiceSlot));
    const std::int32_t player = getPlayerCharaId();
    fieldTrace("field script travelGate " + std::to_string(player));
    if (nspSQ::ScriptCore* scripts = nspSQ::ScriptCore::instance())
        static_cast<void>(scripts->callFunction1("travelGate", player));
    if (states != nullptr) states->requestPendingModeEvent();
    // The one place where the travel item pays, reached only when the workshop was chosen from the
    // menu.
    if (m_travelItem != nullptr) m_travelItem->consumeUse();
}

std::int32_t FMStateShortcut::updateScene(float) {
    // Holds the departure back until the event started by "travelGate" is over. m_selected is
    // untouched, so enterDepart finds the same destination.
    if (!gimmickEventRunning()) m_mode->changeStep(kDepart);
    return 0;
}
