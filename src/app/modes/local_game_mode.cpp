// Local game modes: the base, the stack manager and the common balloon and choice-list steps.
#include "app/modes/local_game_mode.h"

#include "app/modes/core/object_heap.h"
#include "data/tables/system_messages.h"

namespace {

// Frees a mode that never ran (an unclaimed successor) without telling anyone.
void deleteUnclaimed(LocalGameModeBase* mode) {
    if (!mode) return;
    // The destructor calls onChildClosed on the parent, so the parent is dropped first; a mode
    // that never ran must not report closing.
    mode->clearParent();
    vantor::deleteObject(mode);
}

}  // namespace

// --- LocalGameModeBase ---

LocalGameModeBase::~LocalGameModeBase() {
    // By now the derived parts of this mode are gone, and the parent must still be alive. It hears
    // of the closing before an unclaimed successor is deleted.
    if (m_parent) m_parent->onChildClosed();
    m_parent = nullptr;
    deleteUnclaimed(releaseSuccessor());
}

bool LocalGameModeBase::handleInput(float) { return true; }

bool LocalGameModeBase::update(float) { return true; }

bool LocalGameModeBase::draw() { return true; }

LocalGameModeBase* LocalGameModeBase::takeNext() { return nullptr; }

// Gives the successor up at the first request. A derived mode that must finish its own work first
// overrides this, as the balloon mode does.
LocalGameModeBase* LocalGameModeBase::takeSuccessor() { return releaseSuccessor(); }

bool LocalGameModeBase::isFinished() const { return m_finished; }

void LocalGameModeBase::finish() { m_finished = true; }

void LocalGameModeBase::setSuccessor(LocalGameModeBase* next) {
    // Setting the same successor again would otherwise delete it and then keep the dead pointer.
    if (next == m_successor) return;
    deleteUnclaimed(releaseSuccessor());
    // The successor reports to this mode's parent, whatever parent it was built with.
    if (next) next->m_parent = m_parent;
    m_successor = next;
}

void* LocalGameModeBase::getOwnerValue() { return m_parent ? m_parent->getOwnerValue() : nullptr; }

LocalGameModeBase* LocalGameModeBase::releaseSuccessor() {
    LocalGameModeBase* next = m_successor;
    m_successor = nullptr;
    return next;
}

// --- LocalGameModeManager ---

LocalGameModeManager::~LocalGameModeManager() { clear(); }

void LocalGameModeManager::clear() {
    // Going from the top down keeps a lower mode alive while one above it, which may have it as
    // parent, still reports to it. Each mode leaves the stack before its destructor runs.
    while (!m_stack.empty()) {
        LocalGameModeBase* mode = m_stack.back();
        m_stack.pop_back();
        vantor::deleteObject(mode);
    }
}

bool LocalGameModeManager::forwardTop(float dt) {
    return m_stack.empty() ? false : m_stack.back()->handleInput(dt);
}

// Runs the top mode and settles the stack in the same frame, until the top neither finishes nor
// offers another mode. False means the stack is empty and the manager itself is finished.
bool LocalGameModeManager::update(float dt) {
    if (m_stack.empty()) {
        m_finished = true;
        return false;
    }
    for (;;) {
        LocalGameModeBase* top = m_stack.back();
        top->update(dt);
        if (top->isFinished()) {
            m_stack.pop_back();
            vantor::deleteObject(top);
            if (m_stack.empty()) {
                m_finished = true;
                return false;
            }
            continue;
        }
        // A pushed mode goes before a successor, so the current top stays underneath. takeNext
        // must forget the pointer it returns: the manager deletes that mode when it is done and
        // then asks again.
        LocalGameModeBase* next = top->takeNext();
        if (!next) {
            next = top->takeSuccessor();
            if (!next) return true;
            // The successor has taken over the parent; the replaced mode tells nobody.
            top->clearParent();
            m_stack.pop_back();
            vantor::deleteObject(top);
        }
        m_stack.push_back(next);
    }
}

bool LocalGameModeManager::drawAll() {
    for (LocalGameModeBase* mode : m_stack) mode->draw();
    return true;
}

void LocalGameModeManager::push(LocalGameModeBase* mode) {
    if (mode) m_stack.push_back(mode);
}

// --- LocalGameModeCommonBalloon ---

LocalGameModeCommonBalloon::~LocalGameModeCommonBalloon() { deleteBalloon(); }

// close is virtual, and the yes/no mode's version deletes just its list. The fresh balloon is
// idle, so a mode opened and never given a message ends after its first update.
void LocalGameModeCommonBalloon::open() {
    close();
    // A derived close may keep the balloon; a new one must not leak the old.
    deleteBalloon();
    m_balloon = vantor::newObject<Balloon>();
    if (m_balloon) m_balloon->reset();
}

void LocalGameModeCommonBalloon::deleteBalloon() {
    vantor::deleteObject(m_balloon);
    m_balloon = nullptr;
}

bool LocalGameModeCommonBalloon::handleInput(float) {
    if (m_balloon) m_balloon->updateInput();
    return true;
}

bool LocalGameModeCommonBalloon::update(float dt) {
    if (m_balloon) m_balloon->update(dt);
    return true;
}

bool LocalGameModeCommonBalloon::draw() {
    if (m_balloon) m_balloon->draw();
    return true;
}

LocalGameModeBase* LocalGameModeCommonBalloon::takeSuccessor() {
    // A busy balloon keeps the successor here. Once it is idle or absent the mode finishes even
    // with no successor, and the manager removes it on the next update.
    if (m_balloon && m_balloon->getState() != Balloon::STATE_IDLE) return nullptr;
    m_finished = true;
    return releaseSuccessor();
}

void LocalGameModeCommonBalloon::showText(const char* text) {
    BalloonMessage page;
    page.kind = 3;
    page.characterId = -1;
    page.speakerNameId = 0;
    page.voice = -1;
    page.windowKind = 3;
    page.text = text ? text : "";
    showMessage(page);
}

void LocalGameModeCommonBalloon::showMessages(const std::vector<BalloonMessage>& pages) {
    if (!m_balloon) return;
    m_balloon->setMessageList(pages);
    m_balloon->setPageRange(0, static_cast<std::int32_t>(pages.size()) - 1);
    m_balloon->showPage(0, true);
    m_balloon->setVoiceBase(0);
}

void LocalGameModeCommonBalloon::showMessage(const BalloonMessage& page) {
    if (!m_balloon) return;
    m_balloon->setMessages(page, true);
    m_balloon->setPageRange(0, 0);
    m_balloon->showPage(0, true);
    m_balloon->setVoiceBase(0);
}

void LocalGameModeCommonBalloon::openSystemMessage(std::int32_t index) {
    // Opening comes before the lookup, so an unknown index leaves an empty, idle balloon and the
    // mode ends by itself.
    open();
    const vantor::SystemMessage* message = vantor::getSystemMessage(index);
    if (message == nullptr) return;
    BalloonMessage page;
    // chara 3 with voice 12 gives kind 8 in window kind 4; chara -1 gives 3 and 3.
    const bool speaker = message->chara != -1;
    page.kind = speaker ? 8 : 3;
    page.windowKind = speaker ? 4 : 3;
    page.characterId = message->chara;
    page.speakerNameId = 0;
    page.voice = message->voiceNo;
    page.text = message->text;
    showMessage(page);
}

// --- LocalGameModeCommonBalloonSelect ---

LocalGameModeCommonBalloonSelect::~LocalGameModeCommonBalloonSelect() {
    LocalGameModeCommonBalloonSelect::close();
}

void LocalGameModeCommonBalloonSelect::open() {
    close();
    m_select = vantor::newObject<BalloonSelect>(0);
    if (m_select) m_select->resetState();
}

void LocalGameModeCommonBalloonSelect::close() {
    vantor::deleteObject(m_select);
    m_select = nullptr;
}

bool LocalGameModeCommonBalloonSelect::handleInput(float dt) {
    if (m_select) m_select->updateInput(dt);
    return true;
}

bool LocalGameModeCommonBalloonSelect::update(float dt) {
    if (!m_select) return true;
    m_select->update(dt);
    // Nothing touches m_select after a hook returns, so a hook may close the list.
    switch (m_select->result) {
        case BalloonSelect::RESULT_DECIDED:
            onDecided(m_select->getSelectedValue());
            break;
        case BalloonSelect::RESULT_CANCELLED:
            onCancelled();
            break;
        case BalloonSelect::RESULT_MOVED:
            onOtherResult(m_select->getSelectedValue());
            break;
        default:
            break;
    }
    return true;
}

bool LocalGameModeCommonBalloonSelect::draw() {
    if (m_select) m_select->draw();
    return true;
}

void LocalGameModeCommonBalloonSelect::setOptions(const char* const* list, const char* title) {
    if (m_select) m_select->setOptionList(list, title, true);
}

// --- LocalGameModeCommonYesNoSelectMessage ---

namespace {

// The order counts: selectSecondOption moves to 1, which is No, and deciding there reports 1. The
// null ends the list.
const char* const kYesNo[] = {"Yes", "No", nullptr};

}  // namespace

LocalGameModeCommonYesNoSelectMessage::~LocalGameModeCommonYesNoSelectMessage() {
    vantor::deleteObject(m_select);
    m_select = nullptr;
    deleteBalloon();
}

void LocalGameModeCommonYesNoSelectMessage::open() {
    LocalGameModeCommonBalloon::open();
    setUpChoiceList();
}

void LocalGameModeCommonYesNoSelectMessage::openSystemMessageQuestion(std::int32_t index) {
    // openSystemMessage calls the virtual open, which builds a list already; setUpChoiceList then
    // replaces it.
    openSystemMessage(index);
    setUpChoiceList();
}

void LocalGameModeCommonYesNoSelectMessage::setUpChoiceList() {
    vantor::deleteObject(m_select);
    m_select = vantor::newObject<BalloonSelect>(2);
    if (!m_select) return;
    m_select->resetState();
    // handleInput passes input to both widgets, so the balloon's is turned off while the list
    // asks.
    if (m_balloon) m_balloon->setInputEnabled(false);
    m_select->setOptionList(kYesNo, "Select", true);
    m_select->setCancelButton(true, "Return");
}

// Leaves the balloon standing; open and the destructor delete that separately.
void LocalGameModeCommonYesNoSelectMessage::close() {
    vantor::deleteObject(m_select);
    m_select = nullptr;
}

bool LocalGameModeCommonYesNoSelectMessage::handleInput(float dt) {
    if (m_balloon) m_balloon->updateInput();
    if (m_select) m_select->updateInput(dt);
    return true;
}

bool LocalGameModeCommonYesNoSelectMessage::update(float dt) {
    if (m_balloon) m_balloon->update(dt);
    if (!m_select) return true;
    m_select->update(dt);
    // Copied before the hooks run, because they may delete the list. A moved cursor has no hook
    // here.
    const std::int32_t result = m_select->result;
    if (result == BalloonSelect::RESULT_DECIDED) {
        onDecided(m_select->getSelectedValue());
    } else if (result == BalloonSelect::RESULT_CANCELLED) {
        onCancelled();
    } else {
        return true;
    }
    // A hook may have closed the list.
    if (m_balloon) m_balloon->setState(Balloon::STATE_IDLE);
    if (m_select) m_select->fadeOut();
    return true;
}

bool LocalGameModeCommonYesNoSelectMessage::draw() {
    if (m_balloon) m_balloon->draw();
    if (m_select) m_select->draw();
    return true;
}

void LocalGameModeCommonYesNoSelectMessage::selectSecondOption() {
    if (m_select) m_select->setCursor(1);
}
