// The field state stack's gimmick requests, each recorded and pushing its state: the envelope,
// the barrel, the storage container, the discard screen, the treasure chest, the item pick-ups,
// the well, water, item-use spot and breakable object, the message gimmicks and the warp.
#include <bit>
#include <new>
#include <utility>

#include "app/framework/last_location.h"
#include "field/data/fm_data_collect.h"
#include "field/state/fm_state_core.h"
#include "field/state/fm_state_gimmick_barrels.h"
#include "field/state/fm_state_gimmick_collect.h"
#include "field/state/fm_state_gimmick_container.h"
#include "field/state/fm_state_gimmick_exec.h"
#include "field/state/fm_state_gimmick_item_scene.h"
#include "field/state/fm_state_gimmick_message.h"
#include "field/state/fm_state_gimmick_treasure.h"
#include "field/state/fm_state_gimmick_warp.h"

namespace {

// Keeps the float's bit pattern instead of converting its value, so fractions survive in an
// integer list: 1.0f becomes 1065353216, and the reverse cast gives back the same float.
std::int32_t gimmickRequestBits(float value) { return std::bit_cast<std::int32_t>(value); }

// Appends seven words in a fixed order, with the second to fifth being float bits. Whoever reads
// the log must cast those four back.
void appendEntryWords(std::vector<std::int32_t>& args, const FMEntryRecord& entry) {
    args.insert(args.end(), {entry.mapIndex, gimmickRequestBits(entry.facing),
                             gimmickRequestBits(entry.x), gimmickRequestBits(entry.y),
                             gimmickRequestBits(entry.z), entry.word5, entry.word6});
}

// The count, then each item's id.
void appendItemWords(std::vector<std::int32_t>& args,
                     const std::vector<vantor::ItemInstance>& items) {
    // The count goes first so the ids can be told apart from the words before them. An empty list
    // still adds one word, 0.
    args.push_back(static_cast<std::int32_t>(items.size()));
    for (const vantor::ItemInstance& item : items) args.push_back(item.itemId);
}

// Same layout as the item list, so pick-ups with ids 7 and 9 add {2, 7, 9}. Only the ids are
// logged; each pick-up's count, spare and flags are left out.
void appendPickupWords(std::vector<std::int32_t>& args, const std::vector<TreasureItem>& pickups) {
    args.push_back(static_cast<std::int32_t>(pickups.size()));
    for (const TreasureItem& pickup : pickups) args.push_back(pickup.item.itemId);
}

}  // namespace

// The id goes in through the constructor, so it is already there when push runs begin.
void FMStateCore::requestGimmickExec(std::int32_t gimmickId) {
    record("requestGimmickExec", {gimmickId});
    push(new FMStateGimmickExec(gimmickId));
}

void FMStateCore::requestGimmickTreasure(std::int32_t gimmickId, std::int32_t word,
                                         const std::vector<vantor::ItemInstance>& items) {
    // Two fixed words come before the list: gimmick 4 with word 1 and items 30 and 31 is recorded
    // as {4, 1, 2, 30, 31}.
    std::vector<std::int32_t> args{gimmickId, word};
    appendItemWords(args, items);
    record("requestGimmickTreasure", std::move(args));
    push(new FMStateGimmickTreasure(gimmickId, word, items));
}

bool FMStateCore::requestGimmickTreasureFromCollect(std::int32_t gimmickId, std::int32_t word,
                                                    std::int32_t collectPoint, std::int32_t param) {
    // Logged before the table is consulted, so a roll that yields nothing is counted too. The
    // count gives the attempts, not the chests opened.
    record("requestGimmickTreasureFromCollect", {gimmickId, word, collectPoint, param});
    const FMDataCollect* table = FMDataCollect::instance();
    if (table == nullptr) return false;
    std::vector<TreasureItem> entries;
    std::vector<std::int32_t> values;
    // The point word names the treasure group and the parameter the number of draws.
    static_cast<void>(table->buildTreasure(collectPoint, entries, values, param));
    // Whether anything was drawn is judged by the list itself, since the call's own result is
    // discarded. Returning here means no state is built for an empty chest.
    if (entries.empty()) return false;
    // The plain item list is left empty and the drawn entries go in as the fourth argument. They
    // are moved, so the local list must not be read afterwards.
    auto* state = new FMStateGimmickTreasure(gimmickId, word, {}, std::move(entries));
    if (state == nullptr) return false;
    push(state);
    return true;
}

void FMStateCore::requestGimmickCollectItem(std::int32_t gimmickId, const TreasureItem& pickup) {
    // A single pick-up is logged in full, as six words, unlike the list requests, which keep only
    // ids.
    record("requestGimmickCollectItem",
           {gimmickId, pickup.item.itemId, pickup.count, pickup.spare, pickup.flag1, pickup.flag2});
    push(new FMStateGimmickCollectItem(gimmickId, pickup));
}

void FMStateCore::requestGimmickCollectMultiItem(std::int32_t gimmickId,
                                                 const std::vector<TreasureItem>& pickups,
                                                 std::int32_t collectPoint, std::int32_t kind,
                                                 std::int32_t* counter) {
    // The counter is logged as 1 or 0 for given or null, because the log holds 32-bit words and
    // not pointers. The pick-up count is therefore the fifth word.
    std::vector<std::int32_t> args{gimmickId, collectPoint, kind, counter != nullptr ? 1 : 0};
    appendPickupWords(args, pickups);
    record("requestGimmickCollectMultiItem", std::move(args));
    push(new FMStateGimmickCollectMultiItem(gimmickId, pickups, collectPoint, kind, counter));
}

void FMStateCore::requestGimmickBarrels(std::int32_t gimmickId, std::int32_t messageId) {
    record("requestGimmickBarrels", {gimmickId, messageId});
    auto* state = new FMStateGimmickBarrels();
    if (state == nullptr) return;
    // The ids are set before push because push runs begin at once. Setting them later would let
    // begin see the fields' initial values.
    state->gimmickId = gimmickId;
    state->messageId = messageId;
    push(state);
}

void FMStateCore::requestGimmickContainer(std::int32_t gimmickId) {
    record("requestGimmickContainer", {gimmickId});
    auto* state = new FMStateGimmickContainer();
    if (state == nullptr) return;
    state->gimmickId = gimmickId;
    push(state);
}

void FMStateCore::requestGimmickWarp(std::int32_t gimmickId, std::int32_t location,
                                     const FMEntryRecord& target) {
    // Makes nine words in all: the gimmick, the location and the seven of the entry record.
    std::vector<std::int32_t> args{gimmickId, location};
    appendEntryWords(args, target);
    record("requestGimmickWarp", std::move(args));
    // The location goes only to the log and to the last location; the state itself receives the
    // gimmick id and the target. It is stored before the push, so it is in place when the state
    // begins.
    setLastLocation(0, location, 0);
    push(new FMStateGimmickWarp(gimmickId, target));
}

void FMStateCore::requestGimmickWell(std::int32_t gimmickId,
                                     const std::vector<TreasureItem>& pickups, bool flag) {
    // The flag is written as 1 or 0 ahead of the list, so the pick-up count is the third word here
    // but the second in the water, item-use and breakable object requests.
    std::vector<std::int32_t> args{gimmickId, flag ? 1 : 0};
    appendPickupWords(args, pickups);
    record("requestGimmickWell", std::move(args));
    auto* state = new FMStateGimmickWell();
    if (state == nullptr) return;
    state->gimmickId = gimmickId;
    // The entries and the variant have to be in place before push, which calls begin straight
    // away.
    state->entries = pickups;
    state->pickVariant = flag;
    push(state);
}

void FMStateCore::requestGimmickWater(std::int32_t gimmickId,
                                      const std::vector<TreasureItem>& pickups) {
    std::vector<std::int32_t> args{gimmickId};
    appendPickupWords(args, pickups);
    record("requestGimmickWater", std::move(args));
    auto* state = new FMStateGimmickWater();
    if (state == nullptr) return;
    state->gimmickId = gimmickId;
    // The state gets the full pick-ups, including the counts and flags that the log leaves out.
    state->entries = pickups;
    push(state);
}

void FMStateCore::requestGimmickUni(std::int32_t gimmickId,
                                    const std::vector<TreasureItem>& pickups) {
    std::vector<std::int32_t> args{gimmickId};
    appendPickupWords(args, pickups);
    record("requestGimmickUni", std::move(args));
    auto* state = new FMStateGimmickUni();
    if (state == nullptr) return;
    state->gimmickId = gimmickId;
    state->entries = pickups;
    push(state);
}

void FMStateCore::requestGimmickBreakObj(std::int32_t gimmickId,
                                         const std::vector<TreasureItem>& pickups) {
    std::vector<std::int32_t> args{gimmickId};
    appendPickupWords(args, pickups);
    record("requestGimmickBreakObj", std::move(args));
    auto* state = new FMStateGimmickBreakObj();
    if (state == nullptr) return;
    state->gimmickId = gimmickId;
    state->entries = pickups;
    push(state);
}

bool FMStateCore::requestGimmickMessageItem(std::int32_t gimmickId, std::int32_t messageId,
                                            std::int32_t itemTemplate) {
    record("requestGimmickMessageItem", {gimmickId, messageId, itemTemplate});
    // The state is made before the roll because rollItem is its own method. It belongs to this
    // function until push takes it over.
    auto* state = new FMStateGimmickMessageItem();
    if (state == nullptr) return false;
    // A group without a usable row shows nothing: the envelope goes on.
    if (!state->rollItem(itemTemplate)) {
        // The core does not own the state yet and begin has not run, so a plain delete is enough
        // and nothing on the stack changes.
        delete state;
        return false;
    }
    state->gimmickId = gimmickId;
    state->messageId = messageId;
    push(state);
    // True means a state was handed to the stack. Both a failed allocation and a roll without an
    // item give false, and the caller cannot tell them apart.
    return true;
}

void FMStateCore::requestGimmickMessageFlag(std::int32_t gimmickId, std::int32_t messageId,
                                            std::int32_t eventIndex) {
    record("requestGimmickMessageFlag", {gimmickId, messageId, eventIndex});
    auto* state = new FMStateGimmickMessageFlag();
    if (state == nullptr) return;
    state->gimmickId = gimmickId;
    state->messageId = messageId;
    // Stored with the other two ids before the push, so begin can use all three.
    state->eventIndex = eventIndex;
    push(state);
}

void FMStateCore::requestThrowContainer() {
    // There is nothing to log but the call itself: the count goes up and the argument list stays
    // empty.
    record("requestThrowContainer", {});
    push(new FMStateThrowContainer());
}
