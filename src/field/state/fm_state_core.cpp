// The least field state stack: its frame, the states' comings and goings and the recorded
// requests.
#include "field/state/fm_state_core.h"

#include <bit>
#include <new>
#include <utility>

#include "app/framework/framework.h"
#include "app/framework/last_location.h"
#include "app/framework/now_loading.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "field/chara/fm_camera_npc_talk.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_npc.h"
#include "field/data/fm_data_npc_xml.h"
#include "field/state/fm_state_change_field_map.h"
#include "field/state/fm_state_encount.h"
#include "field/state/fm_state_event.h"
#include "field/state/fm_state_normal.h"
#include "field/state/fm_state_talk.h"
#include "field/world/field_mode_link.h"
#include "field/world/field_trace.h"
#include "field/world/fm_world.h"

namespace {

FMStateCore* g_fieldStateCore = nullptr;

std::int32_t requestBitsOf(float value) { return std::bit_cast<std::int32_t>(value); }

std::vector<std::int32_t> requestEntryWords(const FMEntryRecord& entry) {
    return {entry.mapIndex,
            requestBitsOf(entry.facing),
            requestBitsOf(entry.x),
            requestBitsOf(entry.y),
            requestBitsOf(entry.z),
            entry.word5,
            entry.word6};
}

std::vector<std::int32_t> requestUseItemWords(const FMUseItemRecord& record) {
    return {record.itemWords[0], record.itemWords[1], record.one,
            record.parameter,    record.flagA,        record.flagB};
}

// The talk kinds of a person's record.
constexpr std::int32_t kTalkKindFirstShop = 0;
constexpr std::int32_t kTalkKindLastShop = 6;
constexpr std::int32_t kTalkKindQuest = 7;
constexpr std::int32_t kTalkKindDollmake = 8;

void activateStateLoadingIndicator() {
    if (vantor::VNNowLoading* indicator = vantor::getNowLoading()) indicator->setActive(true, true);
}

}  // namespace

FMStateCore* FMStateCore::instance() { return g_fieldStateCore; }

FMStateCore* FMStateCore::create() {
    if (g_fieldStateCore == nullptr) g_fieldStateCore = new (std::nothrow) FMStateCore();
    return g_fieldStateCore;
}

void FMStateCore::destroy() {
    // Cleared first: a state's destructor must not reach a core that is going.
    FMStateCore* core = g_fieldStateCore;
    g_fieldStateCore = nullptr;
    delete core;
}

FMStateCore::~FMStateCore() {
    while (!m_stack.empty()) {
        fieldTrace("field state pop " + std::to_string(m_stack.back()->type()));
        m_stack.pop_back();
    }
}

void FMStateCore::initialize() { push(new (std::nothrow) FMStateNormal()); }

void FMStateCore::input(float dt) {
    if (m_stack.empty()) return;
    FMIState* top = startedTop();
    top->input(dt);
}

void FMStateCore::update(float dt) {
    if (m_stack.empty()) return;
    if (m_stack.back()->type() == kTypeNormal) {
        // The trigger check may push an event state: the top is read again below.
        if (FMWorld* world = FMWorld::instance()) world->checkFieldTriggers();
    }
    bool removed = false;
    if (m_stack.back()->abandoned) {
        popBack();
        removed = true;
        if (m_stack.empty()) return;
    }
    FMIState* top = startedTop();
    top->update(dt);
    // The update may have pushed a state: only the state now on top is examined.
    if (!m_stack.empty() && m_stack.back()->finished) {
        popBack();
        arrival = true;
        return;
    }
    if (removed) arrival = true;
}

void FMStateCore::draw() {
    if (m_stack.empty()) return;
    FMIState* top = startedTop();
    top->draw();
}

FMIState* FMStateCore::startedTop() {
    FMIState* top = m_stack.back().get();
    if (!top->started) {
        top->started = true;
        top->begin();
    }
    return top;
}

std::int32_t FMStateCore::getCurrentStateType() const {
    if (m_typeOverride != -1) return m_typeOverride;
    return m_stack.empty() ? -1 : m_stack.back()->type();
}

void FMStateCore::push(FMIState* state) {
    if (state == nullptr) return;
    fieldTrace("field state push " + std::to_string(state->type()));
    m_stack.emplace_back(state);
}

void FMStateCore::finishTop() {
    if (m_stack.empty()) return;
    m_stack.back()->finished = true;
    popBack();
}

bool FMStateCore::hasStateOfType(std::int32_t type) const {
    for (const std::unique_ptr<FMIState>& state : m_stack) {
        if (state->type() == type) return true;
    }
    return false;
}

void FMStateCore::popBack() {
    std::unique_ptr<FMIState> leaving = std::move(m_stack.back());
    m_stack.pop_back();
    fieldTrace("field state pop " + std::to_string(leaving->type()));
}

// ---- Requests --------------------------------------------------------------------------------

void FMStateCore::record(const std::string& kind, std::vector<std::int32_t> args) {
    Request& request = m_requests[kind];
    ++request.count;
    request.args = std::move(args);
}

const FMStateCore::Request* FMStateCore::lastRequest(const std::string& kind) const {
    const auto found = m_requests.find(kind);
    return found != m_requests.end() ? &found->second : nullptr;
}

std::int32_t FMStateCore::requestCount(const std::string& kind) const {
    const Request* request = lastRequest(kind);
    return request != nullptr ? request->count : 0;
}

void FMStateCore::requestEnterField(const FMEntryRecord& entry, bool entryFlag, bool battleKindOne,
                                    std::int32_t flag) {
    std::vector<std::int32_t> args = requestEntryWords(entry);
    args.insert(args.end(), {entryFlag ? 1 : 0, battleKindOne ? 1 : 0, flag});
    record("requestEnterField", std::move(args));
    auto* state = new (std::nothrow) FMStateChangeFieldMap(entry);
    if (state == nullptr) return;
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
    const std::vector<std::int32_t> words = requestEntryWords(target);
    args.insert(args.end(), words.begin(), words.end());
    args.insert(args.end(), {entry, a, b, flag1, flag2, flag3});
    record("requestChangeFieldMap", std::move(args));
    setLastLocation(0, location, 0);
    auto* state = new (std::nothrow) FMStateChangeFieldMap(target);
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

void FMStateCore::requestEvent(std::int32_t eventId, std::int32_t flag, std::int32_t parameter) {
    record("requestEvent", {eventId, flag, parameter});
    push(new (std::nothrow) FMStateEvent(eventId, flag != 0, parameter));
    activateStateLoadingIndicator();
}

void FMStateCore::requestPendingModeEvent() {
    const EventRunner* runner = fieldEventRunner();
    const Event* running = runner != nullptr ? runner->currentEvent() : nullptr;
    if (running == nullptr || getCurrentStateType() == kTypeEvent) return;
    const std::int32_t eventId = running->eventIndex();
    record("requestPendingModeEvent", {eventId});
    push(new (std::nothrow) FMStateEvent(eventId, false, 0));
}

void FMStateCore::requestEncount(std::int32_t eventCharaId, std::int32_t charaId,
                                 std::int32_t symbolId, std::int32_t encounterRow,
                                 std::int32_t firstStrike, std::int32_t kind) {
    record("requestEncount", {eventCharaId, charaId, symbolId, encounterRow, firstStrike, kind});
    push(new (std::nothrow)
             FMStateEncount(eventCharaId, charaId, symbolId, encounterRow, firstStrike, kind));
}

void FMStateCore::requestReadBook(std::int32_t value) { record("requestReadBook", {value}); }

void FMStateCore::requestUseItemUprate(const FMUseItemRecord& record) {
    this->record("requestUseItemUprate", requestUseItemWords(record));
}

void FMStateCore::requestUseItemTent(const FMUseItemRecord& record) {
    this->record("requestUseItemTent", requestUseItemWords(record));
}

void FMStateCore::requestUseItemReturn(const FMUseItemRecord& record) {
    this->record("requestUseItemReturn", requestUseItemWords(record));
}

void FMStateCore::requestUseItemAliveCart(const FMUseItemRecord& record) {
    this->record("requestUseItemAliveCart", requestUseItemWords(record));
}

void FMStateCore::requestUseItemClearDrop(const FMUseItemRecord& record) {
    this->record("requestUseItemClearDrop", requestUseItemWords(record));
}

void FMStateCore::requestPresentReturn(std::int32_t person, std::int32_t value) {
    record("requestPresentReturn", {person, value});
}

void FMStateCore::requestTalk(std::int32_t charaId) {
    record("requestTalk", {charaId});
    const FMCharacterCore* characters = FMCharacterCore::instance();
    FMNpc* person = characters != nullptr ? characters->findPerson(charaId) : nullptr;
    if (person == nullptr || person->placement == nullptr || person->placement->isTalk == 0) return;
    const std::int32_t kind = person->placement->eCallTag;
    if (kind >= kTalkKindFirstShop && kind <= kTalkKindLastShop) {
        FMCameraNpcTalk* camera = FMCameraNpcTalk::instance();
        if (camera != nullptr) camera->begin(person, 0);
        requestShop(charaId);
        if (camera != nullptr) camera->end();
    } else if (kind == kTalkKindQuest) {
        requestQuest(charaId);
    } else if (kind == kTalkKindDollmake) {
        requestDollmake();
    } else {
        push(new (std::nothrow) FMStateTalk(charaId));
    }
}

void FMStateCore::requestQuest(std::int32_t charaId) { record("requestQuest", {charaId}); }

void FMStateCore::requestDollmake() { record("requestDollmake", {}); }

void FMStateCore::requestPresent(std::int32_t charaId) { record("requestPresent", {charaId}); }

void FMStateCore::requestRecipeIdeaProcess() { record("requestRecipeIdeaProcess", {}); }

void FMStateCore::requestRecipeIdea() { record("requestRecipeIdea", {}); }

void FMStateCore::requestCalendarWithTime(std::int32_t kind, std::int32_t hours,
                                          std::int32_t minutes) {
    record("requestCalendarWithTime", {kind, hours, minutes});
}

void FMStateCore::requestShopAutoRep() { record("requestShopAutoRep", {}); }

void FMStateCore::requestThrowContainer() { record("requestThrowContainer", {}); }

void FMStateCore::requestMenuMain(std::int32_t value) { record("requestMenuMain", {value}); }

void FMStateCore::requestTownMap() { record("requestTownMap", {}); }

void FMStateCore::requestClipList() { record("requestClipList", {}); }

void FMStateCore::requestCollapse() { record("requestCollapse", {}); }

void FMStateCore::requestGimmickForceEncount(std::int32_t gimmickId, std::int32_t charaId,
                                             std::int32_t symbolId, std::int32_t encounter,
                                             std::int32_t flag) {
    record("requestGimmickForceEncount", {gimmickId, charaId, symbolId, encounter, flag});
    m_lastForceEncount = ForceEncountRequest{gimmickId, charaId, symbolId, encounter, flag};
    ++m_forceEncountCount;
}
