// The travel gate (type 39): sends the party to a destination without walking. In direct mode
// (the return item) the destination is the workshop: the travel-gate scene plays ("travelGate",
// step 2), then the departure (step 1) hands over to the field map change with no fade, no
// travel time and the item-return check. Without a workshop destination (map 0 never visited)
// the state ends at once, with neither scene nor travel. The menu variant (step 0), which nothing
// in the game requests, lists destinations: outside a town the origin's gate link and the
// workshop (when a travel item with uses is carried and the workshop visited), inside a town the
// other visited towns; the choice departs (through the scene for the workshop), a cancel ends the
// state without travelling. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "event/services/event_area_services.h"
#include "field/state/fm_state_core.h"

namespace mgfx {
class IMemoryAllocator;
}
namespace vantor {
struct ItemInstance;
class SimpleMenu;
}  // namespace vantor
template <class T>
class UtilMode;

// A destination: a copy of a place record, with the three bytes the gate sets.
struct FMShortcutDestination {
    std::uint8_t kind = 0;                   // 0 field map, otherwise world-map point
    std::int32_t id = -1;                    // map index or world-map point id
    float facing = 0.0f;                     // degrees
    float position[3] = {0.0f, 0.0f, 0.0f};  // metres
    std::uint8_t gateFlag = 0;               // the workshop: the travel-gate scene plays first
    std::uint8_t keepMarker = 0;             // no world-map link update after a field map change
    std::uint8_t spare = 0;
};

class FMStateShortcut : public FMIState {
public:
    enum Step : std::int32_t { kMenu = 0, kDepart = 1, kScene = 2 };
    static constexpr std::int32_t kWorkshopMap = 0;
    static constexpr std::int32_t kFullReloadMap = 228;
    static constexpr std::int32_t kVisitedKnowledge = 10;
    static constexpr std::int32_t kStartSound = 260;
    static constexpr std::int32_t kSceneVoice = 11878;
    static constexpr std::int32_t kTravelItem = 358;
    static constexpr std::int32_t kTravelMinutes = 30;
    static constexpr std::int32_t kTownFlag = 4;  // event work flag: the destination is a town
    static constexpr float kMenuWidth = 400.0f;
    static constexpr float kMenuX = 80.0f;
    static constexpr float kMenuY = 360.0f;
    // The menu's answers (SimpleMenu::getInputResult).
    static constexpr std::int32_t kMenuDecided = 0;
    static constexpr std::int32_t kMenuCancelled = 1;

    FMStateShortcut(std::int32_t originMap, bool direct);
    ~FMStateShortcut() override;
    FMStateShortcut(const FMStateShortcut&) = delete;
    FMStateShortcut& operator=(const FMStateShortcut&) = delete;

    void begin() override;
    bool update(float dt) override;
    bool draw() override;

    std::int32_t step() const;
    std::int32_t originMap() const { return m_origin; }
    bool direct() const { return m_direct; }
    bool outsideTown() const { return m_outsideTown; }
    bool workshopAllowed() const { return m_workshopAllowed; }
    const std::vector<FMShortcutDestination>& destinations() const { return m_destinations; }
    std::int32_t selected() const { return m_selected; }
    bool workshopEntryAdded() const { return m_workshopEntryAdded; }
    const vantor::ItemInstance* travelItem() const { return m_travelItem; }

protected:
    // The menu's frame: the pad input and the frame time go to the menu; its answer (decided,
    // cancelled, -1 nothing) with the cursor row. Tests script it.
    virtual std::int32_t menuInput(float dt, std::int32_t& cursor);

private:
    // The menu variant's list (see the file comment).
    void collectDestinations();
    // A copy of the place record with the three gate bytes; false without a record.
    bool addPlace(const EventWorldMapServices::Place& place, std::uint8_t gateFlag);
    void enterMenu();
    std::int32_t updateMenu(float dt);
    void enterDepart();
    std::int32_t updateDepart(float dt);
    void enterScene();
    std::int32_t updateScene(float dt);
    void drawWorld();
    // The workshop's place record with the gate flag; false without a record.
    bool addWorkshopDestination();

    mgfx::IMemoryAllocator* m_heap = nullptr;
    UtilMode<FMStateShortcut>* m_mode = nullptr;  // owned; default heap, object tag
    vantor::SimpleMenu* m_menu = nullptr;         // owned; menu variant only
    std::int32_t m_origin = -1;
    std::vector<FMShortcutDestination> m_destinations;
    bool m_outsideTown = false;
    std::int32_t m_selected = 0;
    bool m_workshopEntryAdded = false;
    bool m_workshopAllowed = false;
    bool m_direct = false;
    vantor::ItemInstance* m_travelItem = nullptr;  // not owned: an explore-equipment unit
};
