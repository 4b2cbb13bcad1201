// A gimmick: one placed point of a field map that the player uses or that reacts to the player
// (treasure boxes, map exits, signs, event triggers, gathering points, wells, barrels, breakable
// objects, barricades, weather objects ...). It reads its behaviour from its kind's row of the
// gimmick kind table, tests every frame whether the player may trigger it (distance, shape,
// height, facing, button), hands its action to a field state through one request of the state
// core, reacts to contact, and shows its visual: a marker effect, a HUD icon or an object
// character, with a collision box for solid kinds.
//
// Positions are centimetres and angles radians in the gimmick; its placement keeps the map
// data's metres and degrees. A kind outside 0..68 has no row: action type -1, never triggers.
// The gimmick core owns every gimmick; game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/modes/core/event_exec.h"
#include "data/items/item_instance.h"
#include "field/chara/fm_element.h"
#include "field/data/fm_data_collect.h"
#include "field/data/fm_data_infomation.h"
#include "gfx/model/gfx_math.h"

class FMGimmick;
class FMICharacter;
struct FMDataGimmickKind;
namespace mgfx {
struct SCollisionBox;
}
namespace vantor {
class VNCollisionObject;
}

// The item lists handed to the gimmick states hold TreasureItem: the item, a count, a word and two
// flags. No FMCollectEntry alias here: the item templates' struct of that name must be able to
// meet this header in one translation unit.

// A placement the gimmick owns: the map data's record with its two parameter blocks copied
// whole (target and texts still point into the compiled-in map data, which lives for the run).
struct FMGimmickRecord {
    std::int32_t kind = -1;
    std::int32_t facing = -1;
    float rotation = 0.0f;  // degrees
    std::int32_t chance = 100;
    float position[3] = {0.0f, 0.0f, 0.0f};  // metres
    float size[3] = {-1.0f, -1.0f, -1.0f};   // metres; any negative: the kind's default
    std::int32_t windowStart = -1;
    std::int32_t windowEnd = -1;
    std::int32_t character = -1;
    std::int32_t sound = -1;
    std::uint8_t keepState = 0;
    std::uint8_t revive = 0;
    bool hasParamsA = false;
    bool hasParamsB = false;
    std::int32_t paramsA[5] = {0, 0, 0, 0, 0};
    std::int32_t paramsB[5] = {0, 0, 0, 0, 0};
    const FMMapChangeTarget* target = nullptr;
    const char* const* texts = nullptr;  // null-terminated
    std::int32_t event = -1;
    std::int32_t shape = 0;  // 1: vertical cylinder, else box

    static FMGimmickRecord fromPlacement(const FMGimmickPlacement& placement);
    // Block A (even selector) or B (odd); null when that block is absent.
    const std::int32_t* params(std::int32_t selector) const;
};

// The gimmick's event-command receiver: it takes no command and never blocks an event.
class FMGimmickEvent : public EventExec {
public:
    explicit FMGimmickEvent(FMGimmick* owner) : gimmick(owner) {}
    bool acceptsCommand(const EventCommand&) override { return false; }
    bool waitsOnCommand(const EventCommand&) override { return false; }
    bool answersQuery(const EventCommand&) override { return false; }
    bool executeNow(const EventCommand&) override { return false; }
    bool execute(const EventCommand&) override { return false; }
    bool isFinished(float, const EventCommand&) override { return false; }
    bool answerQuery(const EventCommand&, EventQueryResult*) override { return false; }

    FMGimmick* gimmick;  // not owned
};

class FMGimmick : public FMIElement {
public:
    // Kind from the record; position and size to centimetres (the kind's default size when any
    // record component is negative), rotation to radians. Action 1, 39 or 40 turn state 1 into
    // 2; action 16 with state 4, and action 46, start at 0.
    FMGimmick(std::int32_t id, std::int32_t state, const FMGimmickRecord& record);
    // teardown(true), then the items and the receiver.
    ~FMGimmick() override;
    FMGimmick(const FMGimmick&) = delete;
    FMGimmick& operator=(const FMGimmick&) = delete;

    // ---- set-up
    // The collision box, applyKind, pending cleared, the rotation read again from the record
    // (and handed to the object), then setTransform at the position.
    void setup();
    // fillItems(false), createVisual, the solid flag, createCollision, setEnabled(enabled, true),
    // prompt -1.
    void applyKind();
    // Position, collision box and object.
    void setTransform(const Vector4& position);
    // The object character made by the character core when the gimmick has none.
    void attachObject(std::int32_t charaId, bool shown);
    // Object removed, disabled and inactive, minimap and HUD icon forgotten, effects killed,
    // collision object destroyed; with freePlacement the record goes too; the box last.
    void teardown(bool freePlacement);
    // teardown(false), the new kind, applyKind, refreshState; advance flips the selector.
    void changeKindAndState(std::int32_t kind, bool advance);

    // ---- per frame and trigger
    // Always true.
    bool update(float dt);
    // The trigger test; sets the in-range flag and the prompt (and the player's interactKind).
    bool canActivate();
    // False only after handing over a single or multi-item pickup.
    bool activate();
    bool onContact();
    void onNoContact();

    // ---- state and queries
    void setState(std::int32_t value, bool force);
    void refreshState() { setState(state, true); }
    using FMIElement::setEnabled;
    void setEnabled(bool on, bool force) override;
    // Forwards for kinds 3 and 4 only.
    void setExitEnabled(bool on, bool force);
    // Stores the flag while active, without side effects.
    void setEnabledIfActive(bool on);
    // The active flag; false for a kind that never triggers.
    bool isActive() const;
    std::int32_t getActionType() const;
    bool isContactKind() const;
    bool isHintKind() const;
    std::int32_t getIcon(bool alternative) const;
    // Block A or B by the selector's parity; null without one or without a record.
    const std::int32_t* getParameters() const;
    const FMMapChangeTarget* getTarget() const;
    std::int32_t getEvent() const;
    bool hasRareItem() const;
    // The gathering point's special-gather column for parameter 0; -1 without one.
    std::int32_t getSpecialGatherItem() const;
    bool isSpecialGatherPoint() const { return getSpecialGatherItem() != -1; }
    bool isUnusualGatherPoint() const;
    // The shape test of the player at horizontal offset d (player to gimmick) of length r.
    bool isInShape(const Vector4& offset, float distance, std::int32_t shape) const;
    // The point in the turned footprint, bounds included.
    bool isInFootprint(const Vector4& point) const;
    // The kind's row; null outside 0..68.
    const FMDataGimmickKind* kindRow() const;

    // ---- items
    void fillItems(bool clear);
    void refillPickupItems();

    // ---- visuals (markers, collision, barricades, weather objects)
    bool createVisual();
    void createMarkers();
    bool createCollision();
    void updateCollisionBox(const Vector4& sizeCm);
    void updateBarricade();
    void updateWeatherObject();
    void setWeatherObjectState(bool on);
    void reapplyWeatherObjectState() { setWeatherObjectState(weatherState); }
    bool isWeatherObjectOn() const;
    void stopWeatherEffects();
    // kill: the marker killed, else let run out (emission life 0); marker -1; the weather
    // effects killed.
    void stopEffects(bool kill);

    // ---- fields
    FMGimmickEvent event{this};
    std::unique_ptr<FMGimmickRecord> placement;  // null once freed
    std::int32_t id;
    std::int32_t state;
    std::int32_t kind;
    std::int32_t selector = 0;
    bool active = true;
    std::int32_t visible = 1;
    std::int32_t day = -1;
    Vector4 position{0.0f, 0.0f, 0.0f, 0.0f};
    float rotation = 0.0f;
    Vector4 size{0.0f, 0.0f, 0.0f, 0.0f};
    FMICharacter* object = nullptr;  // the character core's
    std::int32_t marker = -1;
    bool solid = false;
    bool inRange = false;
    bool temporary = false;
    float lifetime = 0.0f;
    std::int32_t prompt = -1;
    std::vector<vantor::ItemInstance> items;
    std::int32_t pickupRecord = 0;  // the multi-item pickup state's counter
    std::int32_t filled = 1;        // a chest: 1 until it is opened
    float timer = 0.0f;
    bool nearPlayer = false;
    std::unique_ptr<mgfx::SCollisionBox> collisionBox;
    vantor::VNCollisionObject* collisionObject = nullptr;  // the collision scene's
    bool removing = false;
    std::vector<std::int32_t> effectHandles;
    bool barricadeShown = false;
    bool firstUpdate = true;
    bool weatherState = false;
    bool pending = false;
};

// Whether the weather object kind 61..65 is on in the time zone and weather; false for any other
// kind.
bool isWeatherObjectKindOn(std::int32_t kind, std::int32_t timeZone, std::int32_t weather);
