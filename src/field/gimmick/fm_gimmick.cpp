// The gimmick object: its owned placement, construction and set-up, teardown, the kind row's
// queries and the shape tests of the trigger.
#include "field/gimmick/fm_gimmick.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "field/chara/fm_character_core.h"
#include "field/chara/fm_object.h"
#include "field/chara/fm_player.h"
#include "field/data/fm_data_collect.h"
#include "field/data/fm_data_gimmick.h"
#include "field/element/fm_effect_core.h"
#include "field/gimmick/fm_gimmick_detail.h"
#include "field/hud/fm_advertise_core.h"
#include "field/hud/fm_minimap.h"
#include "field/world/fm_world.h"
#include "gfx/collision/shape/collision_shape.h"
#include "scene/collision/collision_scene.h"

namespace fgd = fm_gimmick_detail;

// ---- helpers shared by the aspect files ------------------------------------------------------

FMPlayer* fm_gimmick_detail::player() { return FMPlayer::instance(); }

// The result is null when the effect core does not exist, so callers must test it before they use
// it.
EffectManager* fm_gimmick_detail::effectManager() {
    const FMEffectCore* core = FMEffectCore::instance();
    return core != nullptr ? core->effectManager() : nullptr;
}

// ---- the owned placement ---------------------------------------------------------------------

FMGimmickRecord FMGimmickRecord::fromPlacement(const FMGimmickPlacement& placement) {
    // Values are copied in the map data's own units, and a negative size is copied as it stands,
    // because the FMGimmick constructor does the conversion and picks the default size.
    FMGimmickRecord r;
    r.kind = placement.kind;
    r.facing = placement.facing;
    r.rotation = placement.rotation;
    r.chance = placement.chance;
    for (int i = 0; i < 3; ++i) {
        r.position[i] = placement.position[i];
        r.size[i] = placement.size[i];
    }
    r.windowStart = placement.windowStart;
    r.windowEnd = placement.windowEnd;
    r.character = placement.character;
    r.sound = placement.sound;
    r.keepState = placement.keepState;
    r.revive = placement.revive;
    // The two flags are set before the loop because an absent block is a null pointer there and
    // must not be indexed. Its five values then stay 0, and params() answers null for it, so those
    // zeros are not taken for real parameters.
    r.hasParamsA = placement.paramsA != nullptr;
    r.hasParamsB = placement.paramsB != nullptr;
    for (int i = 0; i < 5; ++i) {
        if (r.hasParamsA) r.paramsA[i] = placement.paramsA[i];
        if (r.hasParamsB) r.paramsB[i] = placement.paramsB[i];
    }
    r.target = placement.target;
    r.texts = placement.texts;
    r.event = placement.event;
    r.shape = placement.shape;
    return r;
}

// There is no falling back from one block to the other: with only block A present, selector 0
// gives A and selector 1 gives null.
const std::int32_t* FMGimmickRecord::params(std::int32_t selector) const {
    if (selector % 2 == 0) return hasParamsA ? paramsA : nullptr;
    return hasParamsB ? paramsB : nullptr;
}

// ---- construction and set-up -----------------------------------------------------------------

FMGimmick::FMGimmick(std::int32_t gimmickId, std::int32_t initialState,
                     const FMGimmickRecord& record)
    : placement(std::make_unique<FMGimmickRecord>(record)),
      id(gimmickId),
      state(initialState),
      kind(record.kind) {
    // The member placement already holds its own copy of the record, so the caller's record may go
    // once construction is over.
    position = {record.position[0] * fgd::kMetres, record.position[1] * fgd::kMetres,
                record.position[2] * fgd::kMetres, 0.0f};
    rotation = record.rotation * fgd::kDegreesToRadians;
    // One negative component discards all three: a record size of {2, -1, 3} takes the whole
    // default size of the kind, not just its middle value. Without a kind row the size becomes 0.
    const bool fallback = record.size[0] < 0.0f || record.size[1] < 0.0f || record.size[2] < 0.0f;
    const FMDataGimmickKind* row = kindRow();
    float metres[3] = {record.size[0], record.size[1], record.size[2]};
    if (fallback) {
        for (int i = 0; i < 3; ++i) metres[i] = row != nullptr ? row->defaultSize[i] : 0.0f;
    }
    size = {metres[0] * fgd::kMetres, metres[1] * fgd::kMetres, metres[2] * fgd::kMetres, 0.0f};

    // These corrections apply to the initial state only. The lookup works here because kind was
    // set in the initialiser list.
    switch (getActionType()) {
        case fgd::kActionItemBox:
        case fgd::kActionBoxWithObject:
        case fgd::kActionDropBox:
            // A box remembered as opening is open.
            if (state == 1) state = 2;
            break;
        case fgd::kActionWarp:
            if (state == 4) state = 0;
            break;
        case fgd::kActionWeatherObject:
            state = 0;
            break;
        default:
            break;
    }
}

// setEnabled is virtual, but inside the destructor the call made by teardown reaches this class's
// version, never one of a derived class.
FMGimmick::~FMGimmick() { teardown(true); }

// The collision box is created before applyKind and setTransform so that both find one. Rotation
// and position are handed over last, so an object attached during applyKind receives them too.
void FMGimmick::setup() {
    collisionBox = std::make_unique<mgfx::SCollisionBox>();
    applyKind();
    pending = false;
    if (placement) rotation = placement->rotation * fgd::kDegreesToRadians;
    if (object != nullptr) object->setRotation({0.0f, rotation, 0.0f, 0.0f});
    setTransform(position);
}

// Both setup and changeKindAndState come through here, and the row is looked up by the current
// kind, so kind must be assigned before the call.
void FMGimmick::applyKind() {
    fillItems(false);
    createVisual();
    const FMDataGimmickKind* row = kindRow();
    // Set ahead of createCollision, so that the call finds the flag of the current kind and not
    // that of the previous one.
    solid = row != nullptr && (row->solid == 1 || row->solid == 2);
    createCollision();
    // The flag's own value is passed back with force set, which applies the present setting again
    // to the new visual and collision instead of changing it.
    setEnabled(enabled != 0, true);
    prompt = -1;
}

// The position is stored first because updateCollisionBox is handed only the size.
void FMGimmick::setTransform(const Vector4& at) {
    position = at;
    updateCollisionBox(size);
    if (object != nullptr) object->setPosition(at);
}

// An object that is already attached is kept, whatever charaId asks for; to replace it, teardown
// has to drop it first. Without a character core the gimmick simply stays without an object. Note
// that createObject takes the opposite of shown.
void FMGimmick::attachObject(std::int32_t charaId, bool shown) {
    if (object != nullptr) return;
    FMCharacterCore* characters = FMCharacterCore::instance();
    if (characters != nullptr) object = characters->createObject(charaId, !shown);
}

// Can run more than once, as it does when the destructor follows an earlier call: each pointer is
// tested before use and cleared afterwards.
void FMGimmick::teardown(bool freePlacement) {
    if (object != nullptr) {
        FMCharacterCore* characters = FMCharacterCore::instance();
        // removeObject takes an FMObject while the member is a plain character pointer, hence the
        // cast. The pointer is dropped even when nothing could be removed.
        auto* held = dynamic_cast<FMObject*>(object);
        if (characters != nullptr && held != nullptr) characters->removeObject(held);
        object = nullptr;
    }
    // The object pointer is null by now, so disabling cannot reach a character that was just
    // removed.
    setEnabled(false, false);
    active = false;
    if (const FMWorld* world = FMWorld::instance(); world != nullptr && world->minimap() != nullptr)
        world->minimap()->removeSymbolOf(this);
    // The HUD knows the icon by the gimmick's id, whereas the minimap symbol is found by the
    // gimmick's address and so has to go while the gimmick still exists.
    if (FMAdvertiseCore* hud = FMAdvertiseCore::instance()) hud->removeGimmickIcon(id);
    stopEffects(true);
    if (collisionObject != nullptr) {
        if (vantor::VNCollisionScene* scene = FMICharacter::collisionScene())
            scene->destroyObject(collisionObject);
        collisionObject = nullptr;
    }
    // A kind change keeps the record because the parameters, target and event are still read from
    // it. Once it is freed, getParameters and getTarget give null and getEvent gives -1.
    if (freePlacement) placement.reset();
    collisionBox.reset();
}

void FMGimmick::changeKindAndState(std::int32_t newKind, bool advance) {
    // The teardown disables the gimmick and makes it inactive; a kind change keeps both as they
    // were, so that the gimmick stays usable and an open box keeps showing its object.
    const bool wasEnabled = enabled != 0;
    const bool wasActive = active;
    teardown(false);
    // Restored before applyKind, which passes this value on to setEnabled; later would be too
    // late, and the gimmick would come back disabled.
    enabled = wasEnabled ? 1 : 0;
    active = wasActive;
    collisionBox = std::make_unique<mgfx::SCollisionBox>();
    kind = newKind;
    applyKind();
    // The state number is the same as before, so the call is forced to have it applied to the new
    // kind.
    setState(state, true);
    // Flipped last, so the steps above still see the old parameter block. From selector 0 the
    // first advance leads to block B and the second back to block A.
    if (advance) selector = (selector + 1) % 2;
}

// ---- queries ----------------------------------------------------------------------------------

const FMDataGimmickKind* FMGimmick::kindRow() const {
    // Looked up on each call and not cached, because changeKindAndState can change kind at any
    // time. A missing table and an unknown kind both give null.
    const FMDataGimmick* table = FMDataGimmick::instance();
    return table != nullptr ? table->getKind(kind) : nullptr;
}

bool FMGimmick::isActive() const {
    const FMDataGimmickKind* row = kindRow();
    return active && row != nullptr && row->triggerKind != fgd::kTriggerNever;
}

std::int32_t FMGimmick::getActionType() const {
    const FMDataGimmickKind* row = kindRow();
    return row != nullptr ? row->actionType : -1;
}

bool FMGimmick::isContactKind() const {
    switch (getActionType()) {
        case fgd::kActionNone:
        case fgd::kActionMapChangeInfo:
        case fgd::kActionInChange:
        case fgd::kActionFlagAdd:
        case fgd::kActionMapChangeInfoWithFlag:
            return true;
        default:
            return false;
    }
}

bool FMGimmick::isHintKind() const {
    const FMDataGimmickKind* row = kindRow();
    return row != nullptr &&
           (row->triggerKind == fgd::kTriggerButton || row->triggerKind == fgd::kTriggerButtonC);
}

std::int32_t FMGimmick::getIcon(bool alternative) const {
    const FMDataGimmickKind* row = kindRow();
    if (row == nullptr) return -1;
    // Messages and events use the fixed icon 1 and ignore their row's icons.
    switch (row->actionType) {
        case fgd::kActionMessage:
        case fgd::kActionEvent:
        case fgd::kActionExecEvent:
            return alternative ? -1 : 1;
        case fgd::kActionMultiPickup: {
            if (!alternative) return row->icon;
            const FMPlayer* p = fgd::player();
            // A multi-item pickup offers its second icon only while the player's interactKind is
            // 1; otherwise the answer is -1, as it is for a missing row.
            return p != nullptr && p->interactKind == 1 ? row->altIcon : -1;
        }
        default:
            return alternative ? row->altIcon : row->icon;
    }
}

const std::int32_t* FMGimmick::getParameters() const {
    return placement ? placement->params(selector) : nullptr;
}

const FMMapChangeTarget* FMGimmick::getTarget() const {
    return placement ? placement->target : nullptr;
}

std::int32_t FMGimmick::getEvent() const { return placement ? placement->event : -1; }

// One item of rank 4 or higher is enough, and an empty list is never rare.
bool FMGimmick::hasRareItem() const {
    return std::any_of(items.begin(), items.end(),
                       [](const vantor::ItemInstance& item) { return item.rank() > 3; });
}

std::int32_t FMGimmick::getSpecialGatherItem() const {
    const std::int32_t* p = getParameters();
    // Parameter 0 is the gathering point's number, and -1 there means that no point is set, so the
    // table is not asked.
    if (p == nullptr || p[0] == -1) return -1;
    const FMDataCollect* table = FMDataCollect::instance();
    const GatherPoint* point = table != nullptr ? table->getPoint(p[0]) : nullptr;
    return point != nullptr ? point->linkedId : -1;
}

bool FMGimmick::isUnusualGatherPoint() const {
    const std::int32_t* p = getParameters();
    if (p == nullptr) return false;
    const FMDataCollect* table = FMDataCollect::instance();
    const GatherPoint* point = table != nullptr ? table->getPoint(p[0]) : nullptr;
    return point != nullptr && point->spare[0] != 0;
}

// ---- shape tests ------------------------------------------------------------------------------

bool FMGimmick::isInShape(const Vector4& offset, float distance, std::int32_t shape) const {
    // The caller supplies offset as gimmick position minus player position and distance as its
    // horizontal length; the two must belong together, since the offset is divided by the distance
    // below.
    const FMPlayer* p = fgd::player();
    if (p == nullptr) return false;
    const float radius = p->collisionRadius;
    const Vector4 at = p->getPosition();
    bool inside = false;
    if (shape == 1) {
        // size.x serves as the diameter: with size.x 200 and a player radius of 30, the player is
        // inside below a distance of 130.
        inside = distance < size.x * 0.5f + radius;
    } else {
        // The player's point nearest the gimmick, one radius at most towards it.
        const float step = std::min(distance, radius);
        // At distance 0 the offset is used undivided, which avoids a division by zero; the step is
        // 0 then as well.
        const float nx = distance != 0.0f ? offset.x / distance : offset.x;
        const float nz = distance != 0.0f ? offset.z / distance : offset.z;
        const Vector4 from{position.x - offset.x, at.y, position.z - offset.z, 0.0f};
        inside = isInFootprint({from.x + nx * step, from.y, from.z + nz * step, 0.0f});
    }
    if (!inside) return false;
    // position.y is the middle of the height range, so half the height plus the margin is allowed
    // both above and below it.
    const float reach = size.y * 0.5f + fgd::kHeightMargin;
    return at.y >= position.y - reach && at.y <= position.y + reach;
}

// Turning the point back by the gimmick's rotation lets the box be tested along its own axes. With
// a size of 400 by 100 turned 90 degrees, a point 150 along world x has a local z of 150 in
// magnitude and fails the limit of 50, while 150 along world z passes. Height is left out here;
// isInShape tests it.
bool FMGimmick::isInFootprint(const Vector4& point) const {
    const Vector4 relative = fgd::sub(point, position);
    const Vector4 local =
        matrixRotationY(-rotation).rotateVector({relative.x, 0.0f, relative.z, 0.0f});
    return std::fabs(local.x) <= size.x * 0.5f && std::fabs(local.z) <= size.z * 0.5f;
}
