// The field map change (type 1): the party moves to another field map, or onto the first map of
// a visit. Steps: the before-change event check, the fade-out, the load (the clock advanced by
// the travel time), the fade-in, the arrival events (the workshop's returns, the map-change-after
// trigger), the return after a collapse, and the party's remark on the place.
//
// The calls of the load and of the world-map leave go through a link (FMMapChangeLink): the
// default one reaches the save data, the field world and the field mode; tests install one that
// records the calls. Game thread only.
#pragma once

#include <cstdint>

#include "field/state/fm_state_core.h"
#include "field/world/fm_entry_record.h"

namespace mgfx {
class IMemoryAllocator;
}
template <class T>
class UtilMode;

struct EventStartParam;

// The event triggers the map changes run.
enum class FMMapTrigger : std::int32_t {
    kMapChangeBefore,     // group 0, (from kind, from id, to kind, to id)
    kMapChangeAfter,      // group 1, the same words
    kCorvellItemReturn,   // group 27
    kCorvellReturn,       // group 26
    kCorvellSleepMix,     // group 28
    kAnnihilationReturn,  // group 21
    kAnnihilation,        // group 20 (the collapse)
};
// The trigger's name ("MAP_CHANGE_BEFORE").
const char* fmMapTriggerName(FMMapTrigger trigger);

class FMMapChangeLink {
public:
    virtual ~FMMapChangeLink() = default;
    // The trigger's chosen event (not started; eventIndex -1 for none); the words are read by
    // the map-change triggers only.
    virtual EventStartParam checkTrigger(FMMapTrigger trigger, std::int32_t fromKind,
                                         std::int32_t fromId, std::int32_t toKind,
                                         std::int32_t toId);
    // The map's knowledge level (10: visited).
    virtual std::int32_t visitLevel(std::int32_t map);
    virtual void setEntryParam(std::int32_t value);
    // The clock by (0 days, hours, minutes) for the cause (2 field map, 3 world map).
    virtual void advanceClock(std::int32_t hours, std::int32_t minutes, std::int32_t cause);
    // The field world enters the entry's map (-1 keeps the map and only moves the player).
    virtual void changeMap(const FMEntryRecord& entry);
    virtual void evaluateRecipeIdeas();
    virtual void kickLoading();
    virtual void storeDepartureDay(std::int32_t day);
    // The field mode's group replaced by the destination's mode; its type (-1: nothing asked).
    virtual std::int32_t leaveForDestination(std::int32_t kind, std::int32_t id,
                                             std::int32_t value);
    virtual void clearEventFlag(std::int32_t flag);
};

// The installed link, else the default one; never null.
FMMapChangeLink& fmMapChangeLink();
// The link must outlive its install; null installs the default one.
void setFMMapChangeLink(FMMapChangeLink* link);

// The before-change check of the map changes, towards (toKind, toId): MAP_CHANGE_BEFORE from the
// last location, its event requested as the state's trigger step; then, with an event, the
// screen set to black-in at once without `fade`, else `fade` cleared; and another update pass.
void runMapChangeBeforeCheck(FMIState& state, bool& fade, std::int32_t toKind, std::int32_t toId);

// The ratio of the first party member's current LP to its maximum for the health remark; 1
// without the member or with a maximum of 0 or below.
float partyHealthRatio();

class FMStateChangeFieldMap : public FMIState {
public:
    enum Step : std::int32_t {
        kCheck = 0,
        kFadeOut = 1,
        kLoad = 2,
        kFadeIn = 3,
        kArrival = 4,
        kCollapseReturn = 5,
    };
    static constexpr float kFadeSeconds = 0.3f;

    explicit FMStateChangeFieldMap(const FMEntryRecord& entry);
    ~FMStateChangeFieldMap() override;

    // Step 0 with a map change, else 1 with a fade, else 2; the player's standing motion.
    void begin() override;
    // The field world, then the steps.
    bool update(float dt) override;
    bool draw() override;

    const FMEntryRecord& entry() const { return m_entry; }
    // The current step; -1 before begin.
    std::int32_t step() const;

    // From the requests.
    std::int32_t fourthWord = -1;
    std::int32_t previousVisitLevel = -1;
    bool fade = true;
    std::int32_t firstWord = -1;
    // Cleared for the first map of a visit: no before-change check.
    bool mapChange = true;
    bool arrivalEvents = true;
    bool afterCollapse = false;
    bool itemReturnCheck = false;
    bool spareFlag = false;
    std::int32_t travelHours = 0;
    std::int32_t travelMinutes = 0;

private:
    void enterCheck();
    std::int32_t updateCheck(float dt);
    void enterFadeOut();
    std::int32_t updateFadeOut(float dt);
    void enterLoad();
    std::int32_t updateLoad(float dt);
    void enterFadeIn();
    std::int32_t updateFadeIn(float dt);
    void enterArrival();
    std::int32_t updateArrival(float dt);
    void enterCollapseReturn();
    std::int32_t updateCollapseReturn(float dt);
    void finishWithRemarks();
    void drawWorld();

    mgfx::IMemoryAllocator* m_heap = nullptr;
    UtilMode<FMStateChangeFieldMap>* m_mode = nullptr;  // owned; default heap, object tag
    FMEntryRecord m_entry;
};
