// The main menu over the field and the party reload after it.
#include "field/state/fm_state_menu_main.h"

#include "app/framework/framework.h"
#include "app/framework/now_loading.h"
#include "app/memory/memory_allocator.h"
#include "data/party/party_roster.h"
#include "event/chara/chara.h"
#include "event/chara/chara_registry.h"
#include "field/chara/fm_player.h"
#include "field/hud/fm_advertise_core.h"
#include "field/state/fm_state_handover.h"
#include "field/state/fm_state_steps.h"
#include "field/world/current_field_map.h"
#include "field/world/fm_world.h"
#include "sound/calls/sound_calls.h"

namespace fm_state_menu_main {
// updateMenu polls the same mode that enterMenu opens. If the two differed, the wait would follow
// some other screen.
constexpr std::int32_t kMenuMode = 16;
constexpr std::int32_t kOpenSe = 260;
constexpr std::int32_t kVoiceSlot = 1;
constexpr std::int32_t kPartySlots = 4;
}  // namespace fm_state_menu_main

FMStateMenuMain::FMStateMenuMain(std::int32_t menuParameter)
    : FMIState("FMStateMenuMain"), m_menuParameter(menuParameter) {
    // The value -1 fills both lists, so rosterBefore and rosterAfter are readable before begin and
    // updateMenu fill them.
    for (std::int32_t i = 0; i < kRosterSlots; ++i) m_before[i] = m_after[i] = -1;
    m_mode = vantor::defaultHeapNew<UtilMode<FMStateMenuMain>>(m_modeHeap, this);
    if (m_mode == nullptr) return;
    m_mode->addStep(&FMStateMenuMain::enterMenu, &FMStateMenuMain::updateMenu, nullptr);
    m_mode->drawHook = &FMStateMenuMain::drawWorld;
}

FMStateMenuMain::~FMStateMenuMain() { vantor::defaultHeapDestroy(m_mode, m_modeHeap); }

void FMStateMenuMain::begin() {
    using namespace fm_state_menu_main;
    stateType = FMStateCore::kTypeMenuMain;
    playSe(kOpenSe);
    if (FMWorld* world = FMWorld::instance()) world->pendingNewItems = false;
    stopVoice(kVoiceSlot);
    // The roster must be read before changeStep starts the menu step, because partyChanged needs
    // the party as it was before the player could edit it.
    vantor::getRoster(m_before);
    if (m_mode != nullptr) m_mode->changeStep(0);
}

bool FMStateMenuMain::update(float dt) {
    // The sequencer runs ahead of the world, so a party reload made in updateMenu is done before
    // the world's update of the same frame.
    if (m_mode != nullptr) m_mode->run(dt);
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->update(dt));
    return true;
}

bool FMStateMenuMain::draw() { return drawSteps(m_mode); }

void FMStateMenuMain::drawWorld() {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->draw());
}

void FMStateMenuMain::enterMenu() {
    FieldModeRequest request;
    request.type = fm_state_menu_main::kMenuMode;
    request.fieldCaller = true;
    request.variant = m_menuParameter;
    openFieldScreen(request);
}

// Compares membership and ignores order: 1,2,3,4 becoming 2,1,3,4 gives false, while 1,2,3,5 gives
// true because 5 is not found in m_before. Slots 4 to 11 are fetched but do not count.
bool FMStateMenuMain::partyChanged() const {
    using fm_state_menu_main::kPartySlots;
    for (std::int32_t a = 0; a < kPartySlots; ++a) {
        bool found = false;
        for (std::int32_t b = 0; b < kPartySlots && !found; ++b) found = m_after[a] == m_before[b];
        if (!found) return true;
    }
    return false;
}

std::int32_t FMStateMenuMain::updateMenu(float) {
    // The return value is 0 both while waiting and at the end; the state ends through finished
    // alone.
    if (isFieldScreenOpen(fm_state_menu_main::kMenuMode)) return 0;
    // The player's model and costume are refreshed after every menu visit, whether or not the
    // party changed.
    if (FMPlayer* player = FMPlayer::instance()) {
        if (Chara* model = player->engineChara()) model->setupAttachments();
        player->refreshCostume();
    }
    FMWorld* world = FMWorld::instance();
    if (world != nullptr) world->updateCalendarKind(world->getFieldMapId());
    vantor::getRoster(m_after);
    if (partyChanged()) reloadParty();
    finished = true;
    return 0;
}

void FMStateMenuMain::reloadParty() {
    // On these map kinds only the registry is prepared, with 1 as its second argument instead of
    // 0, and the world's characters and people are left as they are.
    if (isCurrentFieldMapKind19to21()) {
        prepareCharaRegistry(1, 1, 0);
        return;
    }
    FMWorld* world = FMWorld::instance();
    if (world != nullptr) world->reloadCharacters();
    // The registry is prepared between reloading the characters and rebuilding the people, and
    // also when there is no world, hence the two separate null tests.
    prepareCharaRegistry(1, 0, 0);
    if (world != nullptr) world->rebuildPeople(world->getFieldMapId());
    if (FMAdvertiseCore* advertise = FMAdvertiseCore::instance()) advertise->hideTalkPromptIcon();
    if (vantor::VNNowLoading* indicator = vantor::getNowLoading()) indicator->setActive(true, true);
}
