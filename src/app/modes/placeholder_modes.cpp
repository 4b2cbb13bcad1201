// The stand-ins' out-of-line parts: the requester link, the registrations in the live-object
// registry, the extras registration and the end-game flag.
#include "app/modes/placeholder_modes.h"

#include "app/framework/active_object_registry.h"
#include "app/framework/game_data_loaders.h"
#include "app/framework/locks.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/game_mode_manager.h"
#include "app/modes/title_load_step.h"
#include "save/image/save_data_hooks.h"
#include "save/image/save_data_status.h"

namespace {
ExtraCore* g_extraCore = nullptr;
bool g_endGameOpen = false;
}  // namespace

// The serial is taken while the request runs: a requester already popped by then has none.
RequesterLink::RequesterLink(const GameModeManager* manager, GameModeBase* requester)
    : m_manager(manager),
      m_requester(requester),
      m_serial(manager != nullptr ? manager->serialOf(requester) : 0) {}

GameModeBase* RequesterLink::get() const {
    return m_manager != nullptr && m_manager->isLive(m_requester, m_serial) ? m_requester : nullptr;
}

FMCore::FMCore(GameModeManager* manager, GameModeFieldEntry entry)
    : PlainPlaceholder(manager, GAME_MODE_TYPE_INFO_FIELDMAP, 0), fieldEntry(entry) {
    activeObjectRegistry().push(kSlotFieldMode, this);
}

FMCore::~FMCore() { activeObjectRegistry().remove(kSlotFieldMode, this); }

GameModeBattle::GameModeBattle(GameModeManager* manager, void* data, std::int32_t id)
    : PlainPlaceholder(manager, GAME_MODE_TYPE_INFO_BATTLE, 0),
      encountData(data),
      encountId(id),
      storage(&activeObjectRegistry().battleStorage()) {
    activeObjectRegistry().push(kSlotBattle, this);
}

GameModeBattle::~GameModeBattle() { activeObjectRegistry().remove(kSlotBattle, this); }

EventTelopGameMode::EventTelopGameMode(GameModeManager* manager)
    : PlainPlaceholder(manager, GAME_MODE_TYPE_INFO_EVENT_TELOP, 1000) {
    activeObjectRegistry().push(kSlotEventTelop, this);
}

EventTelopGameMode::~EventTelopGameMode() { activeObjectRegistry().remove(kSlotEventTelop, this); }

WMGameMode::WMGameMode(GameModeManager* manager, std::int32_t pointFirst, std::int32_t pointSecond,
                       std::int32_t fourth, std::int32_t fifth)
    : PlainPlaceholder(manager, GAME_MODE_TYPE_INFO_WORLDMAP, 0),
      point{pointFirst, pointSecond},
      valueFourth(fourth),
      valueFifth(fifth) {
    activeObjectRegistry().push(kSlotWorldMap, this);
}

WMGameMode::~WMGameMode() { activeObjectRegistry().remove(kSlotWorldMap, this); }

MessageItemGpGameMode::MessageItemGpGameMode(GameModeManager* manager)
    : PlainPlaceholder(manager, GAME_MODE_TYPE_INFO_MESSAGE_ITEM_GP, 1000) {
    activeObjectRegistry().push(kSlotMessageItem, this);
}

MessageItemGpGameMode::~MessageItemGpGameMode() {
    activeObjectRegistry().remove(kSlotMessageItem, this);
}

EventItemSelectGameMode::EventItemSelectGameMode(GameModeManager* manager)
    : EventPlaceholder(manager, GAME_MODE_TYPE_INFO_EVENT_ITEM_SELECT, 200) {
    activeObjectRegistry().push(kSlotEventItemSelect, this);
}

EventItemSelectGameMode::~EventItemSelectGameMode() {
    activeObjectRegistry().remove(kSlotEventItemSelect, this);
}

Title::Title(GameModeManager* manager) : PlainPlaceholder(manager, GAME_MODE_TYPE_INFO_TITLE, 0) {
    if (!vantor::gameDataExitRequested()) initSaveDataStatus();
}

Title::~Title() { vantor::deleteObject(m_loadStep); }

void Title::chooseLoad() {
    if (m_loading) return;
    m_loading = true;
    m_loadTimer = 0.0f;
}

bool Title::update(float dt) {
    if (!m_started) {
        m_started = true;
        // Any load report still pending is dropped: the next poll answers the cancel.
        if (!vantor::gameDataExitRequested()) loadCancelledFlag = 1;
    }
    if (!m_loading) return true;
    if (m_loadStep == nullptr && m_loadTimer >= kLoadStepDelay)
        m_loadStep = vantor::newObject<TitleLoadStep>(getManager(), std::uint8_t{0});
    if (m_loadStep != nullptr && m_loadStep->update(dt)) {
        vantor::deleteObject(m_loadStep);
        m_loadStep = nullptr;
        m_loading = false;
    }
    m_loadTimer += dt;
    return true;
}

bool Title::draw() {
    if (m_loadStep != nullptr) m_loadStep->draw(vantor::getGraphicsDevice());
    return true;
}

ExtraCoreRegistration::ExtraCoreRegistration(ExtraCore* self) : m_self(self) { g_extraCore = self; }

ExtraCoreRegistration::~ExtraCoreRegistration() {
    if (g_extraCore == m_self) g_extraCore = nullptr;
}

ExtraCore* ExtraCoreRegistration::instance() { return g_extraCore; }

EndGame::EndGame(GameModeManager* manager)
    : PlainPlaceholder(manager, GAME_MODE_TYPE_INFO_EVENT_INFOMATION, 0) {
    g_endGameOpen = true;
}

EndGame::~EndGame() { g_endGameOpen = false; }

bool isEndGameOpen() { return g_endGameOpen; }
