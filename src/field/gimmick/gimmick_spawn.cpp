// The gimmicks the core makes at run time: drop treasure boxes, gathering points with their
// per-(map, point) states, and footstep areas with the player's footstep lookup.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "app/memory/random.h"
#include "event/chara/chara.h"
#include "field/chara/collect_level.h"
#include "field/chara/fm_character.h"
#include "field/data/fm_data_collect.h"
#include "field/data/fm_data_collect_services.h"
#include "field/data/fm_data_infomation.h"
#include "field/data/footstep_table.h"
#include "field/data/random_in_fifth.h"
#include "field/gimmick/fm_gimmick.h"
#include "field/gimmick/gimmick_core.h"
#include "field/gimmick/gimmick_core_lists.h"
#include "field/script/script_core.h"
#include "save/state/event_state.h"
#include "scene/collision/collision_scene.h"

namespace gimmick_spawn_detail {

// The action type a kind's row must have for a gathering point to receive its point and item count
// as parameters.
constexpr std::int32_t kMultiPickupAction = 21;
// The id step handed to nextId for drops and gathering points. Footstep areas use a step of 1.
constexpr std::int32_t kDropStep = 101;
constexpr float kDropLifetime = 90.0f;
// The ground under a drop: a ray from 500 above the point straight down over 1000.
constexpr float kGroundAbove = 500.0f;
// Starting 500 above the point, the ray ends 500 below it. Ground further down counts as a hole.
constexpr float kGroundLength = 1000.0f;
// Sets the three lowest bits of the ray's collision mask.
constexpr std::uint32_t kGroundMask = 7;
// Gathering points move by up to a centimetre on each axis, so that equal points never meet.
constexpr float kGatherJitter = 0.01f;
// A fourth active drop makes appearTreasure remove the oldest one.
constexpr std::int32_t kMaxDropsShown = 3;

// The three identities drop boxes take in turn, shared by every map for the whole run.
constexpr std::int32_t kDropIdentities[] = {663, 664, 665};
// Index of the identity the next drop takes, kept within 0 to 2 by the modulo in appearTreasure.
std::int32_t g_dropCounter = 0;

const char* appearScript(std::int32_t kind) {
    switch (kind) {
        case 48:
            return "appearRareTreasure";
        case 49:
            return "appearNobleTreasure";
        default:
            return "appearNormalTreasure";
    }
}

// Where the drop stands: the ground below the point, or the point over a hole.
Vector4 dropGround(const Vector4& at) {
    // Without a collision scene there is no ground to look for, and the drop stays at the given
    // point.
    vantor::VNCollisionScene* scene = FMICharacter::collisionScene();
    if (scene == nullptr) return at;
    const Vector4 start{at.x, at.y + kGroundAbove, at.z, 0.0f};
    const Vector4 end{at.x, at.y + kGroundAbove - kGroundLength, at.z, 0.0f};
    const vantor::VNCollisionHit hit = scene->castRay(start, end, 0.0f, kGroundMask);
    // Only the three coordinates come from the hit. The w of the given point is kept in both
    // outcomes.
    return hit.hit ? Vector4{hit.position.x, hit.position.y, hit.position.z, at.w} : at;
}

// The record every run-time gimmick starts from: no facing, always placed, no window, any
// leader, silent, keeping no state.
FMGimmickRecord runTimeRecord(std::int32_t kind) {
    // Position, size, rotation and parameters are not set here, so each caller fills in what its
    // kind needs.
    FMGimmickRecord record;
    record.kind = kind;
    record.facing = -1;
    record.chance = 100;
    record.windowStart = -1;
    record.windowEnd = -1;
    record.character = -1;
    record.sound = -1;
    record.keepState = 0;
    record.revive = 0;
    record.event = -1;
    record.shape = 0;
    return record;
}

// The area's shape test of a character of the radius at the point: a cylinder holds it while
// its horizontal distance is below the radii; a box when the character's point nearest the area
// lies in the turned footprint (bounds included); both within the height, bounds included.
bool areaHolds(const FMGimmick& area, const Vector4& point, float radius) {
    // The height is centred on the area's position, with a margin of 10 at both ends. A size.y of
    // 200 accepts points up to 110 above or below.
    const float halfHeight = area.size.y * 0.5f + 10.0f;
    if (point.y < area.position.y - halfHeight || point.y > area.position.y + halfHeight)
        return false;
    const float dx = area.position.x - point.x;
    const float dz = area.position.z - point.z;
    const float r = std::sqrt(dx * dx + dz * dz);
    // Shape 1 is the cylinder, with size.x as its diameter. For a size.x of 400 and a radius of 30
    // the distance must be below 230. Any other shape is tested as a box.
    if (area.placement->shape == 1) return r < area.size.x * 0.5f + radius;
    // The point is moved towards the centre by the radius, but never past it: at distance 20 with
    // radius 30 it moves 20 and lands on the centre.
    const float step = std::min(r, radius);
    // At distance 0 there is no direction to normalise. dx is then 0 as well, so using it directly
    // avoids a division by zero and leaves the point on the centre.
    const float nx = r != 0.0f ? dx / r : dx;
    const float nz = r != 0.0f ? dz / r : dz;
    const Vector4 offset{point.x + nx * step - area.position.x, 0.0f,
                         point.z + nz * step - area.position.z, 0.0f};
    // Turning back by the area's rotation brings the offset into the box's own axes, where half
    // the size is the limit. Unturned, with size.x 400 and radius 30, a point 220 away along x
    // moves to 190 and is inside the limit of 200.
    const Vector4 local = matrixRotationY(-area.rotation).rotateVector(offset);
    return std::fabs(local.x) <= area.size.x * 0.5f && std::fabs(local.z) <= area.size.z * 0.5f;
}

}  // namespace gimmick_spawn_detail

namespace sd = gimmick_spawn_detail;
namespace lists = gimmick_core_lists;

// Ranks below 3 give 47, including the -1 of a drop without items. Ranks 3 and 4 give 48, and 5
// and above give 49. The results must stay within the range isDropKind tests, or the limit on
// shown drops would miss them.
std::int32_t dropKindForRank(std::int32_t rank) {
    if (rank < 3) return 47;
    if (rank <= 4) return 48;
    return 49;
}

// ---- drop treasure -----------------------------------------------------------------------------

FMGimmick* FMGimmickCore::appearTreasure(std::int32_t map, const Vector4& position, float rotation,
                                         const std::vector<vantor::ItemRef>& items) {
    // The best rank among the items decides the box. References without an item are skipped here
    // and again when the contents are copied.
    std::int32_t rank = -1;
    for (const vantor::ItemRef& ref : items)
        if (ref.item != nullptr) rank = std::max(rank, ref.item->rank());
    const std::int32_t kind = dropKindForRank(rank);

    const Vector4 at = sd::dropGround(position);
    FMGimmickRecord record = sd::runTimeRecord(kind);
    record.rotation = rotation;
    // The record holds metres while the ray and the given position use centimetres, so 850 becomes
    // 8.5.
    record.position[0] = at.x * 0.01f;
    record.position[1] = at.y * 0.01f;
    record.position[2] = at.z * 0.01f;
    if (const FMDataGimmickKind* row = lists::kindRow(kind))
        std::copy(std::begin(row->defaultSize), std::end(row->defaultSize), record.size);
    // A drop is placed for any leader, so that a rebuild of its kind places it again.
    record.character = -1;
    record.hasParamsA = true;

    const std::int32_t id = nextId(map, sd::kDropStep);
    FMGimmick* box = vantor::newObject<FMGimmick>(id, 0, record);
    if (box == nullptr) return nullptr;
    // The box enters the map's list, from which removeOldestDrop later deletes it, as well as the
    // placed list below. Both must be updated when it goes.
    mapList(map).push_back(box);
    box->setup();
    box->refreshState();
    box->active = true;
    box->day = -1;
    // New drops go to the back, so the front-most active drop is the oldest. removeOldestDrop
    // relies on this order, and it must come before the count so that the new box is included.
    m_active.push_back(box);
    box->temporary = true;
    box->lifetime = sd::kDropLifetime;
    // The items are copied into the box, so it does not depend on the caller's references
    // afterwards.
    box->items.clear();
    for (const vantor::ItemRef& ref : items)
        if (ref.item != nullptr) box->items.push_back(*ref.item);

    // Read before the counter advances, since the script call at the end needs the same identity.
    // With four drops in a row from a counter of 0, the fourth takes 663 again, the identity of
    // the first.
    const std::int32_t identity = sd::kDropIdentities[sd::g_dropCounter];
    if (box->object != nullptr) {
        box->object->charaId = identity;
        if (box->object->chara != nullptr) box->object->chara->charaId = identity;
    }
    // Counts active drops across the whole placed list, whatever map they were made for.
    const auto shown = std::count_if(m_active.begin(), m_active.end(), [](const FMGimmick* g) {
        return g != nullptr && lists::isDropKind(g->kind) && g->isActive();
    });
    if (shown > sd::kMaxDropsShown) removeOldestDrop(map);
    // Advances once per created box and wraps from 2 to 0. The early return on a failed allocation
    // leaves it unchanged.
    sd::g_dropCounter =
        (sd::g_dropCounter + 1) % static_cast<std::int32_t>(std::size(sd::kDropIdentities));

    // The script function gets the player's character id and the box's identity. Its result is
    // ignored, and without a script core the box is still returned.
    if (nspSQ::ScriptCore* scripts = nspSQ::ScriptCore::instance())
        static_cast<void>(
            scripts->callFunction2(sd::appearScript(kind), getPlayerCharaId(), identity));
    return box;
}

void FMGimmickCore::removeOldestDrop(std::int32_t map) {
    const auto oldest = std::find_if(m_active.begin(), m_active.end(), [](const FMGimmick* g) {
        return g != nullptr && lists::isDropKind(g->kind) && g->isActive();
    });
    if (oldest == m_active.end()) return;
    // The id is copied before the erase, which invalidates the iterator.
    const std::int32_t id = (*oldest)->id;
    m_active.erase(oldest);
    if (id < 0) return;
    const auto found = m_maps.find(map);
    if (found == m_maps.end()) return;
    lists::deleteById(found->second, m_active, id);
}

// ---- gathering points --------------------------------------------------------------------------

FMGimmick* FMGimmickCore::createGatherGimmick(std::int32_t map, std::int32_t point, bool setUpNow) {
    const FMDataCollect* collect = FMDataCollect::instance();
    const GatherPoint* row = collect != nullptr ? collect->getPoint(point) : nullptr;
    if (row == nullptr) return nullptr;
    // The number of items is drawn between the row's two bounds, with the collect level as an
    // input. It is drawn even if the kind's action type then leaves it unused.
    const std::int32_t count = randomInFifth(row->gatherMin, row->gatherMax, getCollectLevel());
    FMGimmickRecord record = sd::runTimeRecord(lists::kGatherKind);
    for (std::size_t axis = 0; axis < 3; ++axis) {
        record.position[axis] =
            row->position[axis] + vantor::randomFloatRange(-sd::kGatherJitter, sd::kGatherJitter);
        record.size[axis] = row->extent[axis];
    }
    record.windowStart = row->startEvent;
    record.windowEnd = row->endEvent;
    record.revive = row->noRespawn;
    const FMDataGimmickKind* kindRow = lists::kindRow(lists::kGatherKind);
    // The first parameter is the point and the second the number of items drawn. Other action
    // types get no parameters at all.
    if (kindRow != nullptr && kindRow->actionType == sd::kMultiPickupAction) {
        record.hasParamsA = true;
        record.paramsA[0] = point;
        record.paramsA[1] = count;
    }

    const std::int32_t id = nextId(map, sd::kDropStep);
    FMGimmick* gimmick = vantor::newObject<FMGimmick>(id, 0, record);
    if (gimmick == nullptr) return nullptr;
    mapList(map).push_back(gimmick);
    // A state is recorded only for maps registered through addGatherMap. The point is then marked
    // 1.
    if (m_gatherStates.count(map) != 0) setGatherPointState(map, point, 1);
    gimmick->pending = true;
    gimmick->temporary = true;
    gimmick->lifetime = row->spareFloat;
    // Callers that pass false must add the gimmick to the placed list and run setup and
    // refreshState themselves, as both callers below do.
    if (setUpNow) gimmick->setup();
    return gimmick;
}

void FMGimmickCore::addGatherPoint(std::int32_t map) {
    const FMDataInfomation* information = FMDataInfomation::instance();
    // A missing table or row counts as zero points of the map's own, leaving only the active
    // arrangements in the limit.
    const FMMapInfoRow* info = information != nullptr ? information->getMapInfo(map) : nullptr;
    const std::int32_t count = info != nullptr ? info->gatherCount : 0;
    // Taken as a byte: the sum wraps at 256.
    const std::int32_t limit =
        static_cast<std::uint8_t>(count + fmDataCollectServices().sumActiveArrangement(map));
    if (countGatherPoints() >= limit) return;
    const FMDataCollect* collect = FMDataCollect::instance();
    if (collect == nullptr) return;
    std::vector<std::int32_t> points;
    collect->selectActivePoints(map, points, 1, true);
    if (points.empty() || collect->getPoint(points.front()) == nullptr) return;
    if (createGatherGimmick(map, points.front(), false) == nullptr) return;
    // createGatherGimmick appends to the map's list, so the new gimmick is the last entry. Nothing
    // may be added to the list between the two calls.
    FMGimmick* gimmick = mapList(map).back();
    m_active.push_back(gimmick);
    gimmick->setup();
    gimmick->refreshState();
}

bool FMGimmickCore::respawnGatherPoints(std::int32_t map, std::int32_t weatherBefore,
                                        std::int32_t weatherAfter) {
    const FMDataCollect* collect = FMDataCollect::instance();
    // Equal weathers skip this test, so passing the same value twice forces a respawn. A real
    // change returns early without the table or when it does not matter to this map, and the
    // existing points then stay.
    if (weatherBefore != weatherAfter &&
        (collect == nullptr || !collect->weatherChangeMatters(map, weatherBefore, weatherAfter)))
        return false;
    // The old points are deleted before new ones are chosen. Without the table the function still
    // returns true, with the old points gone and none created.
    removeKind(lists::kGatherKind, true);
    if (collect == nullptr) return true;
    std::vector<std::int32_t> points;
    collect->selectActivePoints(map, points, 2, false);
    for (const std::int32_t point : points) {
        // A point without a row, or one whose gimmick cannot be made, is skipped and the rest
        // still appear.
        if (collect->getPoint(point) == nullptr) continue;
        if (createGatherGimmick(map, point, false) == nullptr) continue;
        FMGimmick* gimmick = mapList(map).back();
        m_active.push_back(gimmick);
        gimmick->setup();
        gimmick->refreshState();
    }
    return true;
}

void FMGimmickCore::setGatherPointState(std::int32_t map, std::int32_t point, std::int32_t state) {
    const auto states = m_gatherStates.find(map);
    // States for an unregistered map are dropped silently; the map is not added here.
    if (states != m_gatherStates.end()) states->second[point] = state;
}

// -1 covers both an unregistered map and a point without a state. Using find keeps the lookup from
// adding entries.
std::int32_t FMGimmickCore::getGatherPointState(std::int32_t map, std::int32_t point) const {
    const auto states = m_gatherStates.find(map);
    if (states == m_gatherStates.end()) return -1;
    const auto state = states->second.find(point);
    return state != states->second.end() ? state->second : -1;
}

// Registering a map a second time keeps the states it already has.
void FMGimmickCore::addGatherMap(std::int32_t map) { m_gatherStates.try_emplace(map); }

// ---- footstep areas ----------------------------------------------------------------------------

void FMGimmickCore::createFootstepAreas(std::int32_t map,
                                        const std::vector<FieldFootstepArea>& rows) {
    for (const FieldFootstepArea& row : rows) {
        FMGimmickRecord record = sd::runTimeRecord(lists::kFootstepKind);
        record.rotation = row.odir;
        // The rows' positions and sizes go into the record unscaled, unlike a drop's position,
        // which is converted first.
        record.position[0] = row.posX;
        record.position[1] = row.posY;
        record.position[2] = row.posZ;
        record.size[0] = row.sizeX;
        record.size[1] = row.sizeY;
        record.size[2] = row.sizeZ;
        record.revive = 1;
        record.hasParamsA = true;
        record.paramsA[0] = row.se;
        // A form of 1 makes areaHolds treat the area as a cylinder, any other value as a turned
        // box.
        record.shape = row.form;
        FMGimmick* area = vantor::newObject<FMGimmick>(nextId(map, 1), 0, record);
        if (area == nullptr) continue;
        // The area joins only the map's list here. findFootstepArea searches the placed list, so
        // an area has no effect until it is placed.
        mapList(map).push_back(area);
        area->pending = false;
        area->lifetime = 0.0f;
    }
}

const FMGimmick* FMGimmickCore::findFootstepArea(const Vector4& point, float radius) const {
    // Where areas overlap, the one placed first wins, so the order of the placed list decides.
    for (const FMGimmick* gimmick : m_active) {
        // The kind is compared before the geometry, and the placement must be checked first
        // because areaHolds reads its shape without a test of its own.
        if (gimmick != nullptr && gimmick->kind == lists::kFootstepKind &&
            gimmick->placement != nullptr && sd::areaHolds(*gimmick, point, radius))
            return gimmick;
    }
    return nullptr;
}
