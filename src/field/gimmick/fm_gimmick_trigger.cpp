// The gimmick's trigger test, its activation (one state request per action type) and its
// contact handlers.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "app/input/input.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_enemy.h"
#include "field/chara/fm_npc.h"
#include "field/chara/fm_player.h"
#include "field/data/fm_data_gimmick.h"
#include "field/gimmick/fm_gimmick.h"
#include "field/gimmick/fm_gimmick_detail.h"
#include "field/gimmick/gimmick_core.h"
#include "field/hud/fm_advertise_core.h"
#include "field/script/fm_brain.h"
#include "field/state/fm_state_core.h"
#include "field/world/current_field_map.h"
#include "field/world/fm_entry_record.h"
#include "field/world/fm_world.h"
#include "save/achievement/achievement_bridge.h"
#include "save/state/event_state.h"
#include "sound/calls/sound_calls.h"

namespace fgd = fm_gimmick_detail;

namespace fm_gimmick_trigger_detail {

// A message gimmick shows at most this many pages.
constexpr std::size_t kMaxPages = 127;
// The achievement the barrels ask for.
constexpr std::int32_t kBarrelAchievement = 20;
// The message a barrel shows without parameters.
constexpr std::int32_t kBarrelDefaultMessage = 31;
// The pad command of the action button and the second button of the special gathering.
constexpr std::uint32_t kActionCommand = 4;
// This goes to isPadButton, which counts buttons, while kActionCommand goes to isPadCommand, which
// counts commands. The two numbers must not be swapped, and 0 here is a real button, not "none".
constexpr std::uint32_t kSpecialGatherButton = 0;

// Gives the label shown beside the action button. Kinds without a case of their own fall to
// "Check", so a new kind gets a label even if nobody lists it here. The results are string
// literals, so the caller owns nothing and may keep the pointer.
const char* captionOf(std::int32_t kind) {
    switch (kind) {
        case 3:
        case 4:
        case 28:
        case 29:
        case 30:
        case 50:
        case 51:
            return "Change Map";
        case fgd::kKindMix:
            return "Synthesis";
        case fgd::kKindShop:
        case fgd::kKindCall:
            return "Talk";
        case fgd::kKindSave:
            return "Save";
        default:
            return "Check";
    }
}

// Copies the target field by field, without converting units or checking ranges. It takes a
// reference, so callers must have ruled out a null target first, as the field map change and the
// warp do in activate().
FMEntryRecord entryOf(const FMMapChangeTarget& target) {
    FMEntryRecord entry;
    entry.mapIndex = target.map;
    entry.facing = target.rotation;
    entry.x = target.position[0];
    entry.y = target.position[1];
    entry.z = target.position[2];
    entry.word5 = target.reserved;
    entry.word6 = target.worldMapLocation;
    return entry;
}

// The entry and the two bytes of a map change: action 2 and 4 take the low bytes of P0 and P1,
// action 5 and 7 the entry P0.
struct MapChangeWords {
    // -1 means that no entry is given. It stays so for the actions that send the two bytes, just
    // as a and b stay 0 for those that send an entry.
    std::int32_t entry = -1;
    std::int32_t a = 0;
    std::int32_t b = 0;
};

// Null parameters give the defaults (-1, 0, 0), so callers can pass the result of getParameters()
// unchecked.
MapChangeWords mapChangeWords(std::int32_t action, const std::int32_t* p) {
    MapChangeWords w;
    if (p == nullptr) return w;
    if (action == fgd::kActionFieldMapChangeAnim || action == fgd::kActionWorldMapChangeAnim) {
        w.entry = p[0];
    } else {
        // Masking keeps just the low byte and drops the sign: parameters {300, -1} give a = 44 and
        // b = 255.
        w.a = p[0] & 0xff;
        w.b = p[1] & 0xff;
    }
    return w;
}

// flag1 is set on all pickups made here, while flag2 is the caller's choice: the rare-item result
// for a multi pickup, true for a breakable object, false for the rest.
TreasureItem pickupOf(const vantor::ItemInstance& item, std::int32_t count, bool flag2) {
    TreasureItem pickup;
    pickup.item = item;
    pickup.count = count;
    pickup.spare = 0;
    pickup.flag1 = 1;
    pickup.flag2 = flag2 ? 1 : 0;
    return pickup;
}

}  // namespace fm_gimmick_trigger_detail

namespace fgt = fm_gimmick_trigger_detail;

// ---- trigger ----------------------------------------------------------------------------------

bool FMGimmick::canActivate() {
    // Cleared before the first early return, so a failed test leaves no prompt from the previous
    // one. inRange is different: this method sets it to true but does not clear it, so the caller
    // has to reset it before the call.
    prompt = 0;
    FMPlayer* p = fgd::player();
    if (p == nullptr) return false;
    // The value lives on the player, not on the gimmick, so the next gimmick tested against the
    // same player resets what this call sets.
    p->interactKind = 0;
    const FMDataGimmickKind* row = kindRow();
    if (row == nullptr || row->triggerKind == fgd::kTriggerNever || !active || removing)
        return false;

    // Distance and facing are measured from this point: the player's own position, or the tool's
    // for a breakable object.
    Vector4 from = p->getPosition();
    // A breakable object asks for the action window instead of canInteract(), so this path also
    // works for a player whose brain refuses interaction. It does not prove that the brain exists;
    // only the other path does.
    if (row->triggerKind == fgd::kTriggerBreak) {
        if (!p->isInActionWindow()) return false;
        from = p->getToolPosition();
    } else if (p->brain == nullptr || !p->brain->canInteract()) {
        return false;
    }

    // Points from the player or tool to the gimmick, flattened to the ground plane. Height is left
    // out here and has to be tested apart.
    const Vector4 d{position.x - from.x, 0.0f, position.z - from.z, 0.0f};
    const float r = fgd::lengthXZ(d);
    // The breakable object ignores its placement's shape and turn and is tested as an upright
    // cylinder around its larger side. With a size of 100 x 100 and a collision radius of 40 the
    // reach is 50 + 40 = 90, and exactly 90 still counts.
    if (row->triggerKind == fgd::kTriggerBreak) {
        if (r > std::max(size.x, size.z) * 0.5f + p->collisionRadius) return false;
        // position.y is the middle of the object, so half the height plus the margin is allowed
        // both above and below it, limits included.
        const float reach = size.y * 0.5f + fgd::kHeightMargin;
        if (from.y < position.y - reach || from.y > position.y + reach) return false;
    } else if (!isInShape(d, r, placement ? placement->shape : 0)) {
        return false;
    }

    // At this point -1 switches the facing test off, and other values all switch on the same test.
    // A gimmick without a placement has no facing requirement.
    if (placement && placement->facing != -1) {
        // Row 2 of the rotation is the forward direction of the player's brain on the ground: yaw
        // 0 looks along +z, a quarter turn along +x.
        const Matrix4 turn = matrixRotationY(p->getBrainRotation().y);
        const float fx = turn(2, 0);
        const float fz = turn(2, 2);
        // The cosine of the angle between the look direction and the gimmick. Zero passes, so a
        // gimmick exactly to the side is accepted. Standing on its centre (r = 0) also gives 0,
        // which avoids a division by zero and accepts the player.
        const float dot = r != 0.0f ? (fx * d.x + fz * d.z) / r : 0.0f;
        if (dot < 0.0f) return false;
    }

    // Contact and break kinds are finished here: they need no button, show no prompt and are not
    // held back by the overlay. Button kinds go on below.
    switch (row->triggerKind) {
        case fgd::kTriggerContact:
        case fgd::kTriggerBreak:
            inRange = true;
            return true;
        case fgd::kTriggerButton:
        case fgd::kTriggerButtonB:
        case fgd::kTriggerButtonC:
            break;
        default:
            return false;
    }
    // This has to come before inRange and prompt are set, so that under a running overlay a button
    // gimmick looks the same as one out of reach.
    if (FMWorld* world = FMWorld::instance(); world != nullptr && world->isContrastRunning())
        return false;
    // From here on the gimmick is offered, even if the call returns false in the end. A true
    // prompt with a false result means "reachable, but not taken now".
    inRange = true;
    prompt = 1;
    const char* caption = fgt::captionOf(kind);
    if (kind == fgd::kKindCall) {
        // The caption shows, but the person is reached through the hint.
        static_cast<void>(
            vantor::isPadCommand(fgt::kActionCommand, vantor::PAD_QUERY_PRESSED, caption));
        return false;
    }
    // Tested after the prompt is set but before the pad is asked, so in the air, while busy or
    // while jumping the prompt stays and no caption is passed on. The brain needs no null check,
    // since button kinds were refused above without one.
    if (!p->isGrounded() || p->brainBusy != 0 || p->brain->isJumping()) return false;
    // Marks that a special item can be gathered here, whether or not a button is pressed. An item
    // id of -1 means there is none, and the map kinds 19 to 21 rule it out whatever the point
    // holds.
    if (kind == fgd::kKindGatherProgram && !isCurrentFieldMapKind19to21() &&
        getSpecialGatherItem() != -1)
        p->interactKind = 1;
    // Asking also hands the caption to the pad, so the call matters even when the button is up.
    // Either button triggers a special gathering; the second is asked only if the first was not
    // newly pressed.
    if (vantor::isPadCommand(fgt::kActionCommand, vantor::PAD_QUERY_PRESSED, caption)) return true;
    return p->interactKind == 1 && vantor::isPadButton(fgt::kSpecialGatherButton,
                                                       vantor::PAD_QUERY_PRESSED, "Special Gather");
}

// ---- activation -------------------------------------------------------------------------------

bool FMGimmick::activate() {
    // The result is true for refused, empty and most successful activations alike. It is false
    // only when one of the two pickup actions has really sent its request, so true does not prove
    // that anything was requested.
    const FMDataGimmickKind* row = kindRow();
    if (row == nullptr || row->triggerKind == fgd::kTriggerNever || !active) return true;
    // Played before the action is looked at, so the sound is heard even if missing parameters,
    // items or a target then stop the request. A negative sound means silence.
    if (placement && placement->sound >= 0) playSe(placement->sound);
    FMStateCore* states = FMStateCore::instance();
    if (states == nullptr) return true;

    // Both pointers may be null. The cases below differ in what they do then: some skip the
    // request, others send it with a default.
    const std::int32_t* p = getParameters();
    const FMMapChangeTarget* target = getTarget();
    const std::int32_t map = getCurrentFieldMapId();
    const std::int32_t action = row->actionType;
    std::vector<TreasureItem> pickups;
    switch (action) {
        case fgd::kActionItemBox:
        case fgd::kActionBoxWithObject:
            if (p != nullptr) states->requestGimmickTreasureFromCollect(id, p[0], p[1], p[2]);
            break;
        case fgd::kActionDropBox:
            // Unlike the boxes above, this one sends its request without parameters too, with 0 in
            // their place, because its contents come from items.
            states->requestGimmickTreasure(id, p != nullptr ? p[0] : 0, items);
            break;
        case fgd::kActionFieldMapChange:
        case fgd::kActionFieldMapChangeAnim: {
            if (target == nullptr) {
                active = false;  // never offered again
                break;
            }
            const fgt::MapChangeWords w = fgt::mapChangeWords(action, p);
            states->requestChangeFieldMap(id, map, fgt::entryOf(*target), w.entry, w.a, w.b, 1, 0,
                                          0);
            break;
        }
        case fgd::kActionWarp:
            if (target == nullptr) {
                active = false;
                break;
            }
            states->requestGimmickWarp(id, map, fgt::entryOf(*target));
            break;
        case fgd::kActionWorldMapChange:
        case fgd::kActionWorldMapChangeAnim: {
            // Here a missing target does not stop the change or switch the gimmick off: location 0
            // is sent instead.
            const fgt::MapChangeWords w = fgt::mapChangeWords(action, p);
            states->requestChangeWorldMap(map, target != nullptr ? target->worldMapLocation : 0,
                                          w.entry, w.a, w.b, 1);
            break;
        }
        case fgd::kActionMessage: {
            if (!placement || placement->texts == nullptr) break;
            std::vector<BalloonMessage> pages;
            // The list of texts ends with a null pointer, which must be there: the page limit
            // bounds the number of pages, not the length of the list. With 130 texts the first 127
            // are shown.
            for (const char* const* text = placement->texts;
                 *text != nullptr && pages.size() < fgt::kMaxPages; ++text) {
                BalloonMessage page;
                page.kind = 3;
                page.characterId = -1;
                page.reserved = 0;
                page.speakerNameId = -1;
                page.talkMotion = -1;
                page.talkExpression = -1;
                page.voice = -1;
                page.windowKind = 3;
                page.text = *text;
                pages.push_back(page);
            }
            states->requestMessage(pages, 1);
            break;
        }
        case fgd::kActionEvent:
        case fgd::kActionExecEvent:
            if (p != nullptr) states->requestEvent(p[0], 1, 0);
            break;
        case fgd::kActionMix:
            states->requestMix();
            break;
        case fgd::kActionShop: {
            if (p == nullptr) break;
            const FMCharacterCore* characters = FMCharacterCore::instance();
            // The shop opens only through a person who is present, active, not fading (fadeState
            // at most 0) and not under an event brain. Otherwise nothing is requested.
            const FMNpc* person = characters != nullptr ? characters->findPerson(p[0]) : nullptr;
            if (person != nullptr && person->active != 0 && person->fadeState <= 0 &&
                person->brainKind != kBrainKindEvent)
                states->requestShop(p[0]);
            break;
        }
        case fgd::kActionSave:
            states->requestSaveLoad();
            break;
        case fgd::kActionPickup:
            // Takes the last item alone, with the count from P1. Without items the case ends in
            // the common true result.
            if (p == nullptr || items.empty()) break;
            states->requestGimmickCollectItem(id, fgt::pickupOf(items.back(), p[1], false));
            return false;
        case fgd::kActionMultiPickup: {
            if (p == nullptr || items.empty()) break;
            const bool rare = hasRareItem();
            const bool markItems = !isCurrentFieldMapKind19to21();
            // Iterates by reference on purpose: the mark is set on the gimmick's own item, and the
            // pickup is copied after that so that it carries the mark too. A copy in the loop
            // would leave items unmarked.
            for (vantor::ItemInstance& item : items) {
                if (markItems) item.setMark(1, false);
                pickups.push_back(fgt::pickupOf(item, 1, rare));
            }
            states->requestGimmickCollectMultiItem(id, pickups, p[0], 0, &pickupRecord);
            return false;
        }
        case fgd::kActionCalendar:
            states->requestCalendar(id);
            break;
        case fgd::kActionBarrels:
            states->requestGimmickBarrels(id, p != nullptr ? p[0] : fgt::kBarrelDefaultMessage);
            // Asked for on each activation of a barrel, without checking whether it was unlocked
            // before. Other kinds that share this action ask for nothing.
            if (kind == fgd::kKindBarrel) AchievementBridge::unlock(fgt::kBarrelAchievement);
            break;
        case fgd::kActionWell:
        case fgd::kActionWater:
        case fgd::kActionUni:
            // These three send nothing when there are no items, while the breakable object further
            // down sends its request even with an empty list.
            if (items.empty()) break;
            for (const vantor::ItemInstance& item : items)
                pickups.push_back(fgt::pickupOf(item, 1, false));
            if (action == fgd::kActionWell) {
                states->requestGimmickWell(id, pickups, kind == fgd::kKindCollect);
            } else if (action == fgd::kActionWater) {
                states->requestGimmickWater(id, pickups);
            } else {
                states->requestGimmickUni(id, pickups);
            }
            break;
        case fgd::kActionForceEncount: {
            if (p == nullptr) break;
            const FMCharacterCore* characters = FMCharacterCore::instance();
            const FMEnemy* symbol =
                characters != nullptr ? characters->findEnemyBySymbolId(p[0]) : nullptr;
            if (symbol == nullptr) break;
            // An enemy without a brain still starts the request, with -1 as its encounter; only a
            // missing enemy stops it.
            const std::int32_t encounter =
                symbol->brain != nullptr ? symbol->brain->getEncounterId() : -1;
            states->requestGimmickForceEncount(id, symbol->charaId, symbol->getSymbolId(),
                                               encounter, 0);
            break;
        }
        case fgd::kActionMessageItem:
            if (p != nullptr) states->requestGimmickMessageItem(id, p[0], p[1]);
            break;
        case fgd::kActionContainer:
            states->requestGimmickContainer(id);
            break;
        case fgd::kActionBreakable:
            for (const vantor::ItemInstance& item : items)
                pickups.push_back(fgt::pickupOf(item, 1, true));
            states->requestGimmickBreakObj(id, pickups);
            break;
        case fgd::kActionTrain:
            states->requestTrain();
            break;
        case fgd::kActionMenuEquip:
            states->requestMenuMain(1);
            break;
        case fgd::kActionMessageFlag:
            if (p != nullptr) states->requestGimmickMessageFlag(id, p[0], p[1]);
            break;
        default:
            break;
    }
    return true;
}

// ---- contact ----------------------------------------------------------------------------------

bool FMGimmick::onContact() {
    const FMDataGimmickKind* row = kindRow();
    if (row == nullptr || row->triggerKind == fgd::kTriggerNever || !active) return true;
    const std::int32_t* p = getParameters();
    switch (row->actionType) {
        case fgd::kActionMapChangeInfoWithFlag:
            // Goes on to the guide when flag P0 equals P1. Without parameters there is no
            // condition, and the guide shows as for the plain action.
            if (p != nullptr && getEventFlag(p[0]) != p[1]) break;
            [[fallthrough]];
        case fgd::kActionMapChangeInfo:
            if (placement && placement->texts != nullptr && placement->texts[0] != nullptr) {
                if (FMAdvertiseCore* hud = FMAdvertiseCore::instance())
                    hud->showGuide(id, placement->texts[0]);
            }
            break;
        case fgd::kActionInChange:
            if (p == nullptr) break;
            if (FMGimmickCore* core = FMGimmickCore::instance()) {
                FMGimmick* other = core->findGimmick(p[0]);
                // With parameters {12, 5, 8}, contact turns gimmick 12 into kind 5 and losing
                // contact turns it into kind 8. The comparison keeps repeated calls from changing
                // it again once it has the kind.
                if (other != nullptr && other->kind != p[1]) other->changeKindAndState(p[1], true);
            }
            break;
        case fgd::kActionFlagAdd:
            // Adds P1 on every call, with no memory of earlier contacts, and onNoContact() does
            // not take it back.
            if (p != nullptr) addEventFlag(p[0], p[1]);
            break;
        default:
            break;
    }
    return true;
}

void FMGimmick::onNoContact() {
    const FMDataGimmickKind* row = kindRow();
    if (row == nullptr || row->triggerKind == fgd::kTriggerNever || !active) return;
    const std::int32_t* p = getParameters();
    switch (row->actionType) {
        case fgd::kActionMapChangeInfo:
        case fgd::kActionMapChangeInfoWithFlag:
            // The flag is not asked again here, so a guide shown earlier is hidden even if the
            // flag has changed since. The id is the same one it was shown under.
            if (FMAdvertiseCore* hud = FMAdvertiseCore::instance()) hud->hideGuide(id);
            break;
        case fgd::kActionInChange:
            if (p == nullptr) break;
            if (FMGimmickCore* core = FMGimmickCore::instance()) {
                FMGimmick* other = core->findGimmick(p[0]);
                // The counterpart of the change in onContact(), with P2 as the kind to return to.
                if (other != nullptr && other->kind != p[2]) other->changeKindAndState(p[2], true);
            }
            break;
        default:
            break;
    }
}
