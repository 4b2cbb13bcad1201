// The least element core: the managers it owns, the command fan-out and its record.
#include "field/element/fm_element_core.h"

#include <string>

#include "app/modes/core/object_heap.h"
#include "field/chara/fm_character_core.h"
#include "field/gimmick/gimmick_core.h"
#include "field/hud/fm_advertise_core.h"

namespace {

// The element core's own command adapter: it takes no command yet.
class FMElementEvent final : public EventExec {};

}  // namespace

FMElementCore::FMElementCore() : VNSingleton(this) {
    m_adapter = vantor::newObject<FMElementEvent>();
    m_advertise = vantor::newObject<FMAdvertiseCore>();
    m_characters = vantor::newObject<FMCharacterCore>();
    FMGimmickCore::create();
    m_gimmicks = FMGimmickCore::instance();
}

FMElementCore::~FMElementCore() {
    if (m_gimmicks != nullptr && FMGimmickCore::instance() == m_gimmicks) FMGimmickCore::destroy();
    m_gimmicks = nullptr;
    vantor::deleteObject(m_characters);
    m_characters = nullptr;
    vantor::deleteObject(m_advertise);
    m_advertise = nullptr;
    vantor::deleteObject(m_adapter);
    m_adapter = nullptr;
}

void FMElementCore::prepare() {
    calls.add("prepare");
    if (m_advertise != nullptr) m_advertise->load();
}

void FMElementCore::releaseElements() {
    calls.add("releaseElements");
    if (m_advertise != nullptr) m_advertise->release();
}

void FMElementCore::onSuspend() {
    calls.add("onSuspend");
    if (m_characters != nullptr) m_characters->setEnemiesWaiting(true);
}

void FMElementCore::onResume() {
    calls.add("onResume");
    if (m_characters != nullptr) m_characters->setEnemiesWaiting(false);
}

void FMElementCore::onEventStart() {
    calls.add("onEventStart");
    if (m_adapter != nullptr) m_adapter->onReset();
    if (m_characters != nullptr) m_characters->setEnemiesWaiting(true);
}

void FMElementCore::onEventEnd() {
    calls.add("onEventEnd");
    if (m_adapter != nullptr) m_adapter->onDetach();
    if (m_characters != nullptr) m_characters->setEnemiesWaiting(false);
}

void FMElementCore::placePeople(std::int32_t map) {
    calls.add("placePeople " + std::to_string(map));
}

bool FMElementCore::acceptsCommand(const EventCommand& cmd) {
    return m_adapter != nullptr && m_adapter->accepts(cmd);
}

bool FMElementCore::dispatchStart(const EventCommand& cmd) {
    return m_adapter != nullptr && m_adapter->dispatchStart(cmd);
}

bool FMElementCore::dispatchContinue(float dt, const EventCommand& cmd) {
    return m_adapter != nullptr && m_adapter->dispatchContinue(dt, cmd);
}

void FMElementCore::runQueue(float dt) {
    if (m_adapter != nullptr) m_adapter->runQueue(dt);
}

bool FMElementCore::queryWait(const EventCommand& cmd, bool& done) {
    return m_adapter != nullptr && m_adapter->queryWait(cmd, done);
}

bool FMElementCore::queryValue(const EventCommand& cmd, EventQueryResult* result) {
    return m_adapter != nullptr && m_adapter->queryValue(cmd, result);
}
