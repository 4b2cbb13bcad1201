// The least talk state: the talk events around the person's pages in a balloon.
#include "field/state/fm_state_talk.h"

#include <string>
#include <vector>

#include "app/modes/core/object_heap.h"
#include "event/script/event.h"
#include "event/trigger/event_trigger_groups.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_npc.h"
#include "field/element/fm_element_core.h"
#include "field/script/fm_brain.h"
#include "field/world/field_trace.h"
#include "field/world/fm_world.h"
#include "save/state/event_bridges.h"
#include "widgets/balloon/balloon.h"
#include "widgets/balloon/balloon_message.h"

FMStateTalk::FMStateTalk(std::int32_t npcId) : FMIState("FMStateTalk"), m_npcId(npcId) {}

FMStateTalk::~FMStateTalk() { vantor::deleteObject(m_balloon); }

void FMStateTalk::begin() {
    stateType = FMStateCore::kTypeTalk;
    fieldTrace("field talk " + std::to_string(m_npcId) + " begin");
    m_balloon = vantor::newObject<Balloon>();
    m_step = Step::kTalkBefore;
    // The person's own call-out ends: its look and its balloon go.
    if (FMCharacterCore* characters = FMCharacterCore::instance()) {
        FMNpc* person = characters->findPerson(m_npcId);
        if (person != nullptr && person->brain != nullptr) person->brain->onTalkEnd();
    }
}

bool FMStateTalk::requestTalkEvent(const EventStartParam& chosen) {
    if (chosen.eventIndex == -1) return false;
    // Started here rather than by the check: an event that does not start would leave an event
    // state waiting for an end that never comes.
    if (!startEventViaGameMode(chosen)) return false;
    if (FMStateCore* states = FMStateCore::instance())
        states->requestEvent(chosen.eventIndex, 0, 0);
    m_eventStarted = true;
    return true;
}

bool FMStateTalk::showPages() {
    if (m_balloon == nullptr) return false;
    const FMCharacterCore* characters = FMCharacterCore::instance();
    const FMNpc* person = characters != nullptr ? characters->findPerson(m_npcId) : nullptr;
    FMElementCore* elements = FMElementCore::instance();
    if (person == nullptr || elements == nullptr) return false;
    const FieldNpcData* entry = elements->findTodayPerson(m_npcId);
    if (entry == nullptr) entry = person->placement;
    std::vector<BalloonMessage> pages;
    if (!elements->buildTalkPages(entry, m_npcId, pages, -1, false)) return false;
    m_balloon->setMessageList(pages);
    m_balloon->showPage(0, true);
    m_balloon->setVoiceBase(0);
    m_balloon->setPageRange(0, static_cast<std::int32_t>(pages.size()) - 1);
    tracePage();
    return true;
}

void FMStateTalk::tracePage() {
    const std::int32_t page = m_balloon->getCurrentPageIndex();
    if (page < 0 || page == m_tracedPage) return;
    m_tracedPage = page;
    fieldTrace("field talk " + std::to_string(m_npcId) + " page " + std::to_string(page));
}

void FMStateTalk::finishTalk() {
    fieldTrace("field talk " + std::to_string(m_npcId) + " end");
    m_step = Step::kDone;
    static_cast<void>(requestTalkEvent(checkEventTriggerCharaTalkAfter(m_npcId, false)));
    finished = true;
}

bool FMStateTalk::update(float dt) {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->update(dt));
    switch (m_step) {
        case Step::kTalkBefore:
            // A talk-before event takes the place of the pages; the talk goes on after it.
            if (requestTalkEvent(checkEventTriggerCharaTalkBefore(m_npcId, false))) {
                m_step = Step::kAfter;
            } else if (showPages()) {
                m_step = Step::kBalloon;
            } else {
                finishTalk();
            }
            break;
        case Step::kBalloon:
            static_cast<void>(m_balloon->updateInput());
            static_cast<void>(m_balloon->update(dt));
            tracePage();
            if (m_balloon->getState() == Balloon::STATE_CLOSING) finishTalk();
            break;
        case Step::kAfter:
            finishTalk();
            break;
        case Step::kDone:
            finished = true;
            break;
    }
    return true;
}

bool FMStateTalk::draw() {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->draw());
    if (m_step == Step::kBalloon && m_balloon != nullptr) static_cast<void>(m_balloon->draw());
    return true;
}
