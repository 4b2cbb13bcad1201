// The game-mode sequences: the manager's frame inside a sequence, the title and the debug field.
#include "app/main/sequence_game_mode.h"

#include "app/main/game_mode_factory.h"
#include "app/modes/create_data.h"
#include "app/modes/game_mode.h"
#include "app/modes/game_mode_manager.h"
#include "event/chara/player_chara_list.h"
#include "save/state/party_accessors.h"

// Runs a game-mode manager as one sequence. Constructors that name a first mode pass it to start,
// which builds it at once. When layer 0 is empty after an update, the sequence asks for its pop.
SequenceGameMode::SequenceGameMode() : m_manager(new GameModeManager()) {
    GameModeManager::setFactory(createGameMode);
}

SequenceGameMode::SequenceGameMode(std::int32_t type) : SequenceGameMode() {
    start(GAMEMODE_CREATE_DATA(type));
}

SequenceGameMode::~SequenceGameMode() { delete m_manager; }

void SequenceGameMode::start(const GAMEMODE_CREATE_DATA& request) {
    m_manager->requestReplaceGroup(0, request);
    m_manager->processRequests();
}

// The manager's own pre-update runs at the head of update instead.
void SequenceGameMode::preUpdate(float) {}

void SequenceGameMode::update(float frameTime) {
    m_manager->preUpdate(frameTime);
    m_manager->update(frameTime);
    if (m_manager->isLayerEmpty(0)) setRequest(REQUEST_POP, nullptr);
}

void SequenceGameMode::draw() { m_manager->draw(); }

SequenceTitle::SequenceTitle() { start(GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_INFO_TITLE)); }

SequenceField::SequenceField() {
    // start creates the field mode before it returns, so the registry and the party are set up
    // ahead of it.
    prepareCharaRegistry(1, 0);
    GAMEMODE_CREATE_DATA request;
    request.setFieldMap(kFieldMap);
    joinParty(0);
    start(request);
}
