// The field state stack: its frame, the states' comings and goings, the event requests and the
// requests whose states come with later work (recorded).
#include "field/state/fm_state_core.h"

#include <bit>
#include <cstddef>
#include <new>
#include <utility>

#include "app/framework/framework.h"
#include "app/framework/last_location.h"
#include "app/framework/now_loading.h"
#include "app/memory/memory_allocator.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "event/trigger/event_check_table.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_npc.h"
#include "field/data/fm_data_npc_xml.h"
#include "field/state/fm_state_clip.h"
#include "field/state/fm_state_collapse.h"
#include "field/state/fm_state_encount.h"
#include "field/state/fm_state_event.h"
#include "field/state/fm_state_force_encount.h"
#include "field/state/fm_state_get_item.h"
#include "field/state/fm_state_normal.h"
#include "field/state/fm_state_npc_delivery.h"
#include "field/state/fm_state_shop.h"
#include "field/state/fm_state_shop_auto_rep.h"
#include "field/state/fm_state_talk.h"
#include "field/state/fm_state_travel_gate.h"
#include "field/state/fm_state_use_item.h"
#include "field/world/current_field_map.h"
#include "field/world/field_mode_link.h"
#include "field/world/field_trace.h"
#include "field/world/fm_world.h"
#include "save/state/global_state.h"

namespace {

// Each state's block starts with the heap it came from (null: the C runtime), padded so the
// state keeps the strictest alignment.
constexpr std::size_t kStateHeader = alignof(std::max_align_t);
// The header must be wide enough to hold the heap pointer written at its start. With 16-byte
// strictest alignment and 8-byte pointers, the pointer fills the first half and the rest is
// padding.
static_assert(kStateHeader >= sizeof(mgfx::IMemoryAllocator*));

// The five words are in the order item id, count, user, flagA, flagB. Every use-item request
// records the same layout, so a reader of the request log can handle them alike.
std::vector<std::int32_t> stateRequestUseItemWords(const FMUseItemRecord& record) {
    return {record.itemId(), record.count, record.userCharaId, record.flagA, record.flagB};
}

// The talk kinds of a person's record.
constexpr std::int32_t kTalkKindFirstShop = 0;
// Inclusive bound: kind 6 still opens the shop, and 7 is the first kind that does not.
constexpr std::int32_t kTalkKindLastShop = 6;
constexpr std::int32_t kTalkKindQuest = 7;
constexpr std::int32_t kTalkKindDollmake = 8;

void activateStateLoadingIndicator() {
    if (vantor::VNNowLoading* indicator = vantor::getNowLoading()) indicator->setActive(true, true);
}

}  // namespace

// ---- FMIState ----------------------------------------------------------------------------------

void* FMIState::operator new(std::size_t size) noexcept {
    // Handed to the allocation call, then stored in the block, so operator delete can name the
    // same heap later.
    mgfx::IMemoryAllocator* heap = nullptr;
    // The header is added to the request. With a 16-byte header, a 100-byte state asks for 116
    // bytes and the object starts at byte 16 of the block.
    void* block = vantor::defaultHeapAllocate(size + kStateHeader, heap);
    // Because this operator is noexcept, a null result makes the whole new expression null and
    // skips the constructor. That is why the request operations can test the result of a plain
    // new.
    if (block == nullptr) return nullptr;
    *static_cast<mgfx::IMemoryAllocator**>(block) = heap;
    return static_cast<std::byte*>(block) + kStateHeader;
}

// Mirror of operator new: it steps back over the header to reach the real block. The pointer must
// therefore have come from the operator new above.
void FMIState::operator delete(void* memory) noexcept {
    if (memory == nullptr) return;
    void* block = static_cast<std::byte*>(memory) - kStateHeader;
    vantor::defaultHeapFree(block, *static_cast<mgfx::IMemoryAllocator**>(block));
}

// With -1 both eventId and abandoned keep their earlier values. Any other event overwrites both,
// so a second call can clear a mark left by the first: an event whose closeFlag is 1 sets
// abandoned, and a later one without a check record resets it.
void FMIState::setEvent(std::int32_t event, bool keepGoing) {
    if (event == -1) return;
    eventId = event;
    const EventCheckRecord* check = getEventCheckData(event);
    abandoned = check != nullptr && check->closeFlag != 0;
    // Applied last so that keepGoing wins over the check record. The event id stays stored either
    // way.
    if (keepGoing) abandoned = false;
}

// Reads the state's name and type, so it has to run before the state is deleted, and after begin
// if the type is to be the one begin wrote.
void fieldStateTrace(const char* what, const FMIState& state) {
    fieldTrace(std::string("field state ") + what + " " + state.className() + " " +
               std::to_string(state.stateType));
}

// ---- The stack
// -----------------------------------------------------------------------------------

FMStateCore* FMStateCore::create() {
    // A second call hands back the existing core with its stack untouched, so calling this
    // repeatedly does not lose states.
    if (FMStateCore* core = instance()) return core;
    return new (std::nothrow) FMStateCore();
}

void FMStateCore::destroy() { delete instance(); }

FMStateCore::~FMStateCore() {
    // A destructor that requests a state adds it to the front: it is deleted in turn.
    while (!m_states.empty()) removeTop("deleted");
}

// The stack must not be empty; the callers check that first.
void FMStateCore::removeTop(const char* how) {
    FMIState* leaving = m_states.front();
    // The state leaves the deque before it is deleted. Its destructor may push another state, and
    // popping afterwards would then drop that new state and leave the deleted one on the stack.
    m_states.pop_front();
    fieldStateTrace(how, *leaving);
    delete leaving;
}

// The result says whether there was a state to ask, not what the state answered; the top state's
// own return value is discarded.
bool FMStateCore::input(float dt) {
    if (m_states.empty()) return false;
    static_cast<void>(m_states.front()->input(dt));
    return true;
}

bool FMStateCore::update(float dt) {
    if (m_states.empty()) return false;
    // This looks at the real top state, not at getCurrentStateType, so an overridden type does not
    // switch the position events on or off.
    if (m_states.front()->stateType == kTypeNormal) {
        // May request an event: the top is read again below.
        if (FMWorld* world = FMWorld::instance()) world->checkPositionEvents();
    }
    bool removed = false;
    // Only the top is examined. If the position events have just pushed a state, an abandoned
    // state beneath it waits until it is on top again.
    if (m_states.front()->abandoned) {
        removeTop("abandoned");
        removed = true;
        // The stack held a state when the frame began, so the answer is still true. Going on would
        // read the front of an empty deque.
        if (m_states.empty()) return true;
    }
    // After an abandoned top was removed, this already runs the state below it in the same frame.
    // The return value plays no part in removal; the finished and abandoned flags decide that, and
    // an abandoned flag raised here takes effect at the next call.
    static_cast<void>(m_states.front()->update(dt));
    // The update may have pushed a state: only the state now on top is examined.
    if (!m_states.empty() && m_states.front()->finished) {
        // At most one finished state leaves per call. A state that finishes but also pushes
        // another in the same update stays beneath it; once uncovered, it gets one more update
        // before its flag is seen here.
        removeTop("finished");
        skipNormalInput = true;
        return true;
    }
    // Set after the update, so the skip is still pending when the frame ends, even though the
    // uncovered state has already been updated.
    if (removed) skipNormalInput = true;
    return true;
}

bool FMStateCore::draw() {
    if (m_states.empty()) return false;
    static_cast<void>(m_states.front()->draw());
    return true;
}

void FMStateCore::pushNormal() { push(new FMStateNormal()); }

// Removes the top whatever its flags say. An empty stack is left alone.
void FMStateCore::popTop() {
    if (!m_states.empty()) removeTop("popped");
}

// An override other than -1 wins even over an empty stack, and setting it back to -1 restores the
// real answer. Request checks built on this method see the override too.
std::int32_t FMStateCore::getCurrentStateType() const {
    if (m_typeOverride != -1) return m_typeOverride;
    return m_states.empty() ? -1 : m_states.front()->stateType;
}

// begin runs while the state is not yet on the stack, so top() still gives the previous state
// during it. Anything begin itself pushes ends up beneath this state.
void FMStateCore::push(FMIState* state) {
    if (state == nullptr) return;
    state->begin();
    pushBegun(state);
}

// From here on the core owns the state and deletes it through removeTop. The caller must have run
// begin already, since the trace prints the type.
void FMStateCore::pushBegun(FMIState* state) {
    if (state == nullptr) return;
    m_states.push_front(state);
    fieldStateTrace("push", *state);
}

// Searches the whole stack, covered states included, and ignores the type override.
bool FMStateCore::hasStateOfType(std::int32_t type) const {
    for (const FMIState* state : m_states) {
        if (state->stateType == type) return true;
    }
    return false;
}

// ---- Requests ----------------------------------------------------------------------------------

void FMStateCore::record(const std::string& kind, std::vector<std::int32_t> args) {
    // The first request of a kind creates its entry with a count of 0. Two talks with characters 5
    // and 9 leave a count of 2 and the arguments {9}.
    Request& request = m_requests[kind];
    ++request.count;
    request.args = std::move(args);
}

// Uses find so that asking about a kind does not create an entry for it. The pointer survives
// later insertions into the map, but its contents change with the next request of that kind.
const FMStateCore::Request* FMStateCore::lastRequest(const std::string& kind) const {
    const auto found = m_requests.find(kind);
    return found != m_requests.end() ? &found->second : nullptr;
}

std::int32_t FMStateCore::requestCount(const std::string& kind) const {
    const Request* request = lastRequest(kind);
    return request != nullptr ? request->count : 0;
}

// The request is recorded before the state is made, so the log and the count are up to date by the
// time the state's begin runs.
void FMStateCore::requestEvent(std::int32_t eventId, std::int32_t startIt, std::int32_t parameter) {
    record("requestEvent", {eventId, startIt, parameter});
    push(new FMStateEvent(eventId, startIt != 0, parameter));
    activateStateLoadingIndicator();
}

void FMStateCore::requestPendingModeEvent() {
    const EventRunner* runner = fieldEventRunner();
    const Event* running = runner != nullptr ? runner->currentEvent() : nullptr;
    // Checked before recording, so a call that does nothing leaves no trace in the request count.
    // The type check also keeps repeated calls from stacking one event state on another.
    if (running == nullptr || getCurrentStateType() == kTypeEvent) return;
    const std::int32_t eventId = running->eventIndex();
    record("requestPendingModeEvent", {eventId});
    // The runner already has this event as its current one, so the state is told not to start it.
    push(new FMStateEvent(eventId, false, 0));
}

void FMStateCore::requestEncount(std::int32_t eventCharaId, std::int32_t charaId,
                                 std::int32_t symbolId, std::int32_t encounterRow,
                                 std::int32_t firstStrike, std::int32_t kind) {
    record("requestEncount", {eventCharaId, charaId, symbolId, encounterRow, firstStrike, kind});
    push(new FMStateEncount(eventCharaId, charaId, symbolId, encounterRow, firstStrike, kind));
}

void FMStateCore::requestTalk(std::int32_t charaId) {
    // Recorded before the checks below, so talks that are turned down count as well. A talk that
    // leads to a shop or quest counter leaves a second record under that request's own name.
    record("requestTalk", {charaId});
    const FMCharacterCore* characters = FMCharacterCore::instance();
    const FMNpc* person = characters != nullptr ? characters->findPerson(charaId) : nullptr;
    // Nobody to talk to: missing, not talkable, running its commands or without its record.
    if (person == nullptr || person->placement == nullptr || person->placement->isTalk == 0 ||
        person->event.queue.state == 1)
        return;
    // Kind 3 opens the shop, 7 the quest counter and 8 doll making, which takes no character id.
    // Values outside 0 to 8, such as -1 or 9, fall through to the ordinary talk.
    const std::int32_t kind = person->placement->eCallTag;
    if (kind >= kTalkKindFirstShop && kind <= kTalkKindLastShop) {
        requestShop(charaId);
    } else if (kind == kTalkKindQuest) {
        requestQuest(charaId);
    } else if (kind == kTalkKindDollmake) {
        requestDollmake();
    } else {
        push(new FMStateTalk(charaId));
    }
}

void FMStateCore::requestShop(std::int32_t charaId) {
    record("requestShop", {charaId});
    push(new FMStateShop(charaId));
}

void FMStateCore::requestQuest(std::int32_t charaId) {
    record("requestQuest", {charaId});
    push(new FMStateQuest(charaId));
}

// ---- Recorded until their states come (the shortcut and the use items have theirs)
// ------------------------------------------------------------

// The delivery, the clip list and the shop's replenishment have their states.
void FMStateCore::requestNpcDelivery(const FieldNpcMessage* deliveryEntry) {
    // A null entry is logged as -1 before the request gives up, so the attempt is still counted.
    record("requestNpcDelivery", {deliveryEntry != nullptr ? deliveryEntry->mesTag : -1});
    if (deliveryEntry == nullptr) return;
    // The entry is stored after begin.
    auto* delivery = new FMStateNpcDelivery();
    if (delivery == nullptr) return;
    // begin is called by hand because the entry has to be set between it and the push. Using push
    // here as well would run begin twice.
    delivery->begin();
    delivery->setDeliveryEntry(deliveryEntry);
    pushBegun(delivery);
}

void FMStateCore::requestClip() {
    record("requestClip", {});
    push(new FMStateClip());
}

void FMStateCore::requestShopAutoRep() {
    record("requestShopAutoRep", {});
    push(new FMStateShopAutoRep());
}

void FMStateCore::requestCollapse() {
    record("requestCollapse", {});
    // Read once and used for both the last location and the state's destination, so the two hold
    // the same value.
    const std::int32_t entryParam = getFieldEntryParam();
    setLastLocation(0, getCurrentFieldMapId(), entryParam);
    auto* state = new FMStateCollapse();
    if (state == nullptr) return;
    // The destination is stored after begin.
    state->begin();
    state->destinationId = 0;
    state->destinationValue = entryParam;
    pushBegun(state);
}

void FMStateCore::requestShortcut(std::int32_t map, std::int32_t flag) {
    record("requestShortcut", {map, flag});
    push(new FMStateShortcut(map, flag != 0));
}

void FMStateCore::requestGetItem(const std::vector<vantor::ItemInstance>& items,
                                 std::vector<vantor::ItemInstance>* obtained, bool* anyObtained,
                                 bool* overflowShown) {
    // Which out-parameters were given, the item count and the item ids.
    std::vector<std::int32_t> args{obtained != nullptr, anyObtained != nullptr,
                                   overflowShown != nullptr,
                                   static_cast<std::int32_t>(items.size())};
    // With obtained given, the two flags null and items 10 and 12, the recorded words are {1, 0,
    // 0, 2, 10, 12}.
    for (const vantor::ItemInstance& item : items) args.push_back(item.itemId);
    record("requestGetItem", std::move(args));
    auto* state = new FMStateGetItem();
    if (state == nullptr) return;
    // begin runs before the item list and the out-parameters are stored, so it cannot rely on
    // them. The pushed state has them by its first update.
    state->begin();
    state->items = items;
    state->obtained = obtained;
    state->anyObtained = anyObtained;
    state->overflowShown = overflowShown;
    pushBegun(state);
}

void FMStateCore::requestUseItemUprate(const FMUseItemRecord& record) {
    // The parameter is also called record and hides the member function, hence the explicit this.
    this->record("requestUseItemUprate", stateRequestUseItemWords(record));
    auto* state = new FMStateUseItemUprate();
    if (state == nullptr) return;
    // The use is stored before push, so begin already finds it in the list. This is the opposite
    // order to the get-item request.
    state->uses.push_back(record);
    push(state);
}

void FMStateCore::requestUseItemTent(const FMUseItemRecord& record) {
    this->record("requestUseItemTent", stateRequestUseItemWords(record));
    auto* state = new FMStateUseItemTent();
    if (state == nullptr) return;
    state->uses.push_back(record);
    push(state);
}

void FMStateCore::requestUseItemReturn(const FMUseItemRecord& record) {
    this->record("requestUseItemReturn", stateRequestUseItemWords(record));
    // The map id is taken when the request is made and given to the constructor, so it is the map
    // in use at that moment.
    auto* state = new FMStateUseItemReturn(getCurrentFieldMapId());
    if (state == nullptr) return;
    state->uses.push_back(record);
    push(state);
}

void FMStateCore::requestUseItemAliveCart(const FMUseItemRecord& record) {
    this->record("requestUseItemAliveCart", stateRequestUseItemWords(record));
    auto* state = new FMStateUseItemAliveCart();
    if (state == nullptr) return;
    state->uses.push_back(record);
    push(state);
}

void FMStateCore::requestUseItemClearDrop(const FMUseItemRecord& record) {
    this->record("requestUseItemClearDrop", stateRequestUseItemWords(record));
    auto* state = new FMStateUseItemClearDrop();
    if (state == nullptr) return;
    state->uses.push_back(record);
    push(state);
}

void FMStateCore::requestGimmickForceEncount(std::int32_t gimmickId, std::int32_t charaId,
                                             std::int32_t symbolId, std::int32_t encounter,
                                             std::int32_t flag) {
    // The top's type honours the override, while the search for type 22 walks the real stack. A
    // top of type 21 with a type 22 state somewhere below is refused.
    const std::int32_t top = getCurrentStateType();
    if ((top != kTypeNormal && top != kTypeGimmickExec) || hasStateOfType(kTypeGimmickForceEncount))
        return;
    record("requestGimmickForceEncount", {gimmickId, charaId, symbolId, encounter, flag});
    // Kept as named fields next to the generic word list, and updated before the push so that it
    // already describes this encounter when the state begins.
    m_lastForceEncount = ForceEncountRequest{gimmickId, charaId, symbolId, encounter, flag};
    ++m_forceEncountCount;
    push(new FMStateGimmickForceEncount(gimmickId, charaId, symbolId, encounter, flag));
}
