// The field state stack's map changes: the first map of a visit, a field map change and a
// world-map change.
#include <bit>
#include <utility>

#include "app/framework/last_location.h"
#include "field/state/fm_state_change_field_map.h"
#include "field/state/fm_state_change_world_map.h"
#include "field/state/fm_state_core.h"

namespace {

// Turns a map change into a recorded request and a new state on the stack. Both field-map requests
// flatten the entry record into seven integers, with the floats kept as raw bits, so the integer
// argument list loses no precision. The request is recorded before the state is created and
// pushed. The two change requests also store the last location between those steps, while entering
// a field leaves it alone.
std::int32_t mapRequestBits(float value) { return std::bit_cast<std::int32_t>(value); }

std::vector<std::int32_t> mapRequestEntryWords(const FMEntryRecord& entry) {
    return {entry.mapIndex,
            mapRequestBits(entry.facing),
            mapRequestBits(entry.x),
            mapRequestBits(entry.y),
            mapRequestBits(entry.z),
            entry.word5,
            entry.word6};
}

}  // namespace

void FMStateCore::requestEnterField(const FMEntryRecord& entry, bool entryFlag, bool battleKindOne,
                                    std::int32_t flag) {
    std::vector<std::int32_t> args = mapRequestEntryWords(entry);
    // Behind the seven entry words the three flags land at indices 7, 8 and 9.
    args.insert(args.end(), {entryFlag ? 1 : 0, battleKindOne ? 1 : 0, flag});
    record("requestEnterField", std::move(args));
    auto* state = new FMStateChangeFieldMap(entry);
    if (state == nullptr) return;
    // Filled in before push, because push calls the state's begin at once.
    state->mapChange = false;
    state->arrivalEvents = entryFlag;
    state->afterCollapse = battleKindOne;
    state->fade = flag != 0;
    push(state);
}

void FMStateCore::requestChangeFieldMap(std::int32_t gimmickId, std::int32_t location,
                                        const FMEntryRecord& target, std::int32_t entry,
                                        std::int32_t a, std::int32_t b, std::int32_t flag1,
                                        std::int32_t flag2, std::int32_t flag3) {
    std::vector<std::int32_t> args{gimmickId, location};
    const std::vector<std::int32_t> words = mapRequestEntryWords(target);
    args.insert(args.end(), words.begin(), words.end());
    // The list now has fifteen words: 0 and 1 the gimmick and location, 2 to 8 the entry record, 9
    // to 14 these six.
    args.insert(args.end(), {entry, a, b, flag1, flag2, flag3});
    record("requestChangeFieldMap", std::move(args));
    // The location goes second here; a world-map change passes its map there and the location
    // third.
    setLastLocation(0, location, 0);
    auto* state = new FMStateChangeFieldMap(target);
    if (state == nullptr) return;
    state->firstWord = gimmickId;
    state->fourthWord = entry;
    state->travelHours = a;
    state->travelMinutes = b;
    state->fade = flag1 != 0;
    state->itemReturnCheck = flag2 != 0;
    state->spareFlag = flag3 != 0;
    push(state);
}

void FMStateCore::requestChangeWorldMap(std::int32_t map, std::int32_t location, std::int32_t entry,
                                        std::int32_t a, std::int32_t b, std::int32_t flag) {
    record("requestChangeWorldMap", {map, location, entry, a, b, flag});
    setLastLocation(0, map, location);
    auto* state = new FMStateChangeWorldMap();
    if (state == nullptr) return;
    state->originMap = map;
    state->linkValue = location;
    state->thirdWord = entry;
    state->travelHours = a;
    state->travelMinutes = b;
    state->fade = flag != 0;
    push(state);
}
