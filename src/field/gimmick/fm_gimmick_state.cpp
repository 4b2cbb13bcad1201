// The gimmick's per-frame update, its state changes, its enabled flag and its items.
#include <cstdint>

#include "app/memory/random.h"
#include "app/modes/core/object_heap.h"
#include "event/chara/chara.h"
#include "event/chara/chara_services.h"
#include "field/chara/fm_animation_core.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_object.h"
#include "field/chara/fm_player.h"
#include "field/data/fm_data_animation.h"
#include "field/data/fm_data_collect.h"
#include "field/data/fm_data_gimmick.h"
#include "field/gimmick/fm_gimmick.h"
#include "field/gimmick/fm_gimmick_detail.h"
#include "field/gimmick/gimmick_core.h"
#include "field/hud/fm_advertise_core.h"
#include "field/world/field_mode_link.h"

namespace fgd = fm_gimmick_detail;

namespace fm_gimmick_state_detail {

// False too when there is no character core, so without one update() turns shops and calls off.
bool personExists(std::int32_t charaId) {
    const FMCharacterCore* characters = FMCharacterCore::instance();
    return characters != nullptr && characters->findPerson(charaId) != nullptr;
}

// Looks among the enemies by symbol id, where personExists() looks among the people. False without
// a character core.
bool symbolExists(std::int32_t symbolId) {
    const FMCharacterCore* characters = FMCharacterCore::instance();
    return characters != nullptr && characters->findEnemyBySymbolId(symbolId) != nullptr;
}

// Without an animation core the request is dropped, and setState() still stores the new state.
void setAnimation(std::int32_t number, std::int32_t animationState) {
    if (FMAnimationCore* animations = FMAnimationCore::instance())
        animations->setAnimationState(number, animationState);
}

// Null without the animation table, so callers test the result before reading frames or speed.
const FieldMotionDefaults* motionRecord(std::int32_t index) {
    const FMDataAnimation* table = FMDataAnimation::instance();
    return table != nullptr ? table->getMotionDefaults(index) : nullptr;
}

}  // namespace fm_gimmick_state_detail

namespace fgs = fm_gimmick_state_detail;

// ---- per frame --------------------------------------------------------------------------------

bool FMGimmick::update(float dt) {
    const FMPlayer* p = fgd::player();
    // Without a player the distances below are measured from the map origin.
    const Vector4 at = p != nullptr ? p->getPosition() : Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    // Clamped at 0: 0.25 less 0.1 leaves 0.15, and a further 0.5 gives 0, not a negative rest.
    if (timer > 0.0f) {
        timer -= dt;
        if (timer < 0.0f) timer = 0.0f;
    }

    const std::int32_t* params = getParameters();
    switch (getActionType()) {
        case fgd::kActionShop:
        case fgd::kActionCall:
            // Recomputed on each update, so a value written to active elsewhere lasts only until
            // the next one. The first parameter is the person's id; without parameters the gimmick
            // is off.
            active = params != nullptr && fgs::personExists(params[0]);
            // Unforced, so the object's visibility, the markers and the effects are touched only
            // on the frame the character appears or leaves.
            setEnabled(active, false);
            break;
        case fgd::kActionForceEncount:
            // A forced encounter needs its target as well as the enemy: with the symbol on the map
            // but no target it stays inactive.
            active = params != nullptr && getTarget() != nullptr && fgs::symbolExists(params[0]);
            setEnabled(active, false);
            break;
        case fgd::kActionTimeZoneBarricade:
        case fgd::kActionWeatherBarricade:
            updateBarricade();
            break;
        case fgd::kActionWeatherObject:
            updateWeatherObject();
            break;
        default:
            break;
    }

    FMAdvertiseCore* hud = FMAdvertiseCore::instance();
    // Only an icon the HUD already holds for this id is switched; none is created here.
    if (hud != nullptr && hud->hasGimmickIcon(id)) {
        const FMDataGimmickKind* row = kindRow();
        bool shown = false;
        if (row != nullptr && row->visualKind == fgd::kVisualIcon) {
            // The table gives metres and positions are in centimetres: 25 becomes 2500. The test
            // is strict, so a player at exactly 2500 sees no icon, and height is left out. A
            // negative iconDistance means no limit.
            const float reach = row->iconDistance * fgd::kMetres;
            shown = (fgd::lengthXZ(fgd::sub(position, at)) < reach || row->iconDistance < 0.0f) &&
                    isEnabled();
        } else {
            shown = inRange && isEnabled();
        }
        // An event with an id overrules everything above, the enabled flag included: the icon then
        // follows the core's iconsDuringEvents alone.
        if (fieldHasCurrentEventId()) {
            const FMGimmickCore* core = FMGimmickCore::instance();
            shown = core != nullptr && core->iconsDuringEvents;
        }
        hud->setGimmickIconEnabled(id, shown, false);
    }
    return true;
}

// ---- state ------------------------------------------------------------------------------------

void FMGimmick::setState(std::int32_t value, bool force) {
    // An unchanged value does no work: state 1 set to 1 leaves active as it is. Force repeats the
    // work for the current state.
    if (value == state && !force) return;
    const std::int32_t* params = getParameters();
    // What gets stored at the end. It differs from the argument only where a box case resets it to
    // 0.
    std::int32_t next = value;
    switch (getActionType()) {
        case fgd::kActionItemBox:
            if (value == 0) {
                active = true;
            } else if (value == 1 || value == 2) {
                active = false;
                // The first parameter is the animation's number. State 1 plays the opening, while
                // state 2 goes straight to its held end.
                if (params != nullptr)
                    fgs::setAnimation(
                        params[0], value == 1 ? FMAnimationCore::kPlay : FMAnimationCore::kHoldEnd);
            } else {
                // A value outside 0 to 2 is stored as 0 without the work of case 0, so active
                // keeps its value.
                next = 0;
            }
            break;
        case fgd::kActionBoxWithObject:
        case fgd::kActionDropBox:
            if (value == 0) {
                active = true;
                // Forced, so the object is shown and the markers are created even when the flag
                // already says enabled.
                setEnabled(true, true);
            } else if (value == 1) {
                active = false;
                // For these boxes the first parameter is an index into the motion table. The
                // object is checked here too, since the motion plays on its chara; if anything is
                // absent, the box opens without a motion.
                const FieldMotionDefaults* record =
                    params != nullptr && object != nullptr ? fgs::motionRecord(params[0]) : nullptr;
                if (record != nullptr)
                    playCharaMotionRaw(object->chara, 0, 0.0f, record->startFrame, record->endFrame,
                                       false, record->speed);
            } else if (value == 2) {
                active = false;
                // An open box loses its effects, but enabled is not cleared, so its object stays
                // visible.
                if (params != nullptr && object != nullptr) stopEffects(false);
            } else {
                next = 0;
            }
            break;
        case fgd::kActionMessageItem:
            // Any state but 0 means the item is taken: the gimmick is then both inactive and
            // hidden.
            active = value == 0;
            setEnabled(active, false);
            break;
        case fgd::kActionLandmark:
            if (value == 0 && object != nullptr) {
                const FieldMotionDefaults* record = fgs::motionRecord(0);
                // Allocated only once a record is found. After the push the motion belongs to the
                // object's queue and is not touched here again.
                auto* raw = record != nullptr ? vantor::newObject<FMRawMotion>() : nullptr;
                if (raw != nullptr) {
                    // The object shows the record's end frame at its next update.
                    raw->frame = record->endFrame;
                    raw->speed = record->speed;
                    raw->loop = record->loop;
                    object->pendingRawMotions.push_back(raw);
                }
            }
            break;
        case fgd::kActionBreakable:
            // The object goes only when active was cleared beforehand; this case does not clear
            // it. While still active, a new state is merely stored.
            if (!active && object != nullptr) {
                object->activate(true);
                auto* held = dynamic_cast<FMObject*>(object);
                FMCharacterCore* characters = FMCharacterCore::instance();
                if (characters != nullptr && held != nullptr) characters->removeObject(held);
                // Cleared so that a later state change finds no object and skips the removal.
                object = nullptr;
            }
            break;
        case fgd::kActionWell:
        case fgd::kActionWater:
            // A negative day means none is recorded, so the gimmick stays as it is. Day 0 already
            // counts and hides it, whatever the new state.
            if (day >= 0) setEnabled(false, false);
            break;
        default:
            break;
    }
    state = next;
}

// Repeating the current value does nothing unless forced, which keeps per-frame callers from
// creating markers again and again.
void FMGimmick::setEnabled(bool on, bool force) {
    if (on != isEnabled() || force) {
        if (object != nullptr && object->chara != nullptr)
            object->chara->setPartVisible(on, nullptr);
        if (on) {
            // Raised before createMarkers(), so the flag is already 1 while the markers are made.
            enabled = 1;
            createMarkers();
        } else {
            stopEffects(false);
        }
    }
    enabled = on ? 1 : 0;
}

// Applies to the two map-change kinds alone; for other kinds the call has no effect.
void FMGimmick::setExitEnabled(bool on, bool force) {
    if (kind == fgd::kKindFieldMapChange || kind == fgd::kKindWorldMapChange) setEnabled(on, force);
}

// Writes the bare flag: the object's visibility, markers and effects do not follow, unlike in
// setEnabled(). An inactive gimmick keeps its flag.
void FMGimmick::setEnabledIfActive(bool on) {
    if (active) enabled = on ? 1 : 0;
}

// ---- items ------------------------------------------------------------------------------------

void FMGimmick::fillItems(bool clear) {
    const std::int32_t action = getActionType();
    const std::int32_t* params = getParameters();
    const FMDataCollect* table = FMDataCollect::instance();
    // Other action types leave before the clear, so a box keeps its items even when clear is true.
    switch (action) {
        case fgd::kActionPickup:
        case fgd::kActionMultiPickup:
        case fgd::kActionWell:
        case fgd::kActionUni:
        case fgd::kActionWater:
        case fgd::kActionBreakable:
            break;
        default:
            return;
    }
    // Comes before the parameter check, so a clearing call without parameters or table leaves the
    // list empty.
    if (clear) items.clear();
    // Items already held are kept, which makes a repeated unclearing call harmless to them.
    if (!items.empty() || params == nullptr || table == nullptr) return;
    switch (action) {
        case fgd::kActionPickup:
        case fgd::kActionMultiPickup:
            // Parameters: the gathering point, then the count. Pickups alone pass true as the last
            // argument.
            table->rollAtPoint(params[0], items, params[1], true);
            break;
        case fgd::kActionWell:
            // A well's first parameter is an item group, not a gathering point.
            table->rollGatherItems(params[0], items, params[1], false, false);
            break;
        case fgd::kActionBreakable:
            // The third parameter is a percentage. A failed chance leaves the list empty, so the
            // next call takes the chance again.
            if (vantor::chancePercent(params[2]))
                table->rollAtPoint(params[0], items, params[1], false);
            break;
        default:  // uni and water
            table->rollAtPoint(params[0], items, params[1], false);
            break;
    }
}

void FMGimmick::refillPickupItems() {
    const std::int32_t action = getActionType();
    if (action != fgd::kActionPickup && action != fgd::kActionMultiPickup) return;
    // Checked before fillItems(true), which would otherwise empty the list and then find nothing
    // to roll from.
    if (getParameters() == nullptr) return;
    fillItems(true);
}
