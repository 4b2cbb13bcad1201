// The event balloon: talk acting per page, queued face changes, the mouth tracker, and the
// manager's three steps with the letterbox.
#include "widgets/balloon/b3_balloon.h"

#include <algorithm>

#include "widgets/balloon/balloon_acting.h"
#include "widgets/balloon/balloon_mouth_tracker.h"
#include "widgets/balloon/buc_frame.h"
#include "widgets/widget_event_services.h"

namespace {

// The fallback is loaded first and stands when the command has no word at that index:
// {CMD_QUEUE_FACE, 5} gives 5 for index 1 and the fallback -1 for indices 2 to 4.
std::int32_t b3ArgOr(const EventCommand& cmd, int index, std::int32_t fallback) {
    std::int32_t value = fallback;
    readArgInt(cmd, index, value);
    return value;
}

// Page kinds that carry no acting.
bool b3NarrationKind(std::int32_t kind) { return kind == 3 || kind == 4 || kind == 5 || kind == 9; }

// Pages of this kind are laid out and entered in the history like others; onPageShown() merely
// hides the balloon while one is current.
constexpr std::int32_t kB3HiddenKind = 7;

}  // namespace

// ---- B3Balloon ---------------------------------------------------------------------------------

B3Balloon::B3Balloon(EventRunner* runner, B3BalloonManager* manager)
    : m_runner(runner), m_manager(manager), m_tracker(std::make_unique<BalloonMouthTracker>()) {}

// Defined here, where BalloonMouthTracker is complete; the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
B3Balloon::~B3Balloon() = default;

// Looked up on each use: the manager constructs this balloon before its own m_acting, so the
// constructor would read that member too early.
BalloonActing* B3Balloon::acting() const {
    return m_manager != nullptr ? m_manager->acting() : nullptr;
}

void B3Balloon::onPageShown(std::int32_t page) {
    Balloon::onPageShown(page);
    m_tracker->setActing(acting());
    const BalloonMessage* shown = getPage(page);
    if (shown == nullptr) return;
    if (m_runner != nullptr) startPageActing(*shown);
    // Set on every page, so the page after a hidden one becomes visible again.
    setHidden(shown->kind == kB3HiddenKind);
}

void B3Balloon::startPageActing(const BalloonMessage& page) {
    // A page without an actor leaves the three ids alone, so a voice or mouth reset still
    // addresses the actor of the page before.
    if (page.characterId == -1) return;
    if (b3NarrationKind(page.kind)) {
        m_actingActor = m_actingMotion = m_actingExpression = -1;
        return;
    }
    if (BalloonActing* player = acting()) {
        // The speaker gets the motion alone, with -1 for the expression, which playVoice() sends
        // from m_actingExpression. Co-speakers get the expression alone, right here.
        player->play(page.characterId, page.talkMotion, -1, true);
        for (const std::int32_t co : widgetEventServices().balloonCoSpeakers())
            player->play(co, -1, page.talkExpression, true);
    }
    m_actingActor = page.characterId;
    m_actingMotion = page.talkMotion;
    m_actingExpression = page.talkExpression;
}

bool B3Balloon::playVoice() {
    // The base goes first because the channel below takes its number from voice(). A narration
    // page returns false after that, with no expression and no mouth channel.
    Balloon::playVoice();
    const BalloonMessage* page = getCurrentPage();
    if (page != nullptr && b3NarrationKind(page->kind)) return false;
    if (BalloonActing* player = acting())
        player->playExpression(m_actingActor, m_actingExpression, true);
    BalloonMouthTracker::Channel channel;
    // The speaker and the co-speakers share one channel, so a single voice drives all their
    // mouths.
    channel.entries.emplace_back(m_actingActor, BalloonMouthTracker::MOUTH_STARTED);
    for (const std::int32_t co : widgetEventServices().balloonCoSpeakers())
        channel.entries.emplace_back(co, BalloonMouthTracker::MOUTH_STARTED);
    channel.voice = voice();
    channel.expression = m_actingExpression;
    m_tracker->start(0, channel);
    return true;
}

// Stopping a voice this way also sends the queued faces and empties the co-speakers, both through
// resetSpeakerMouth().
bool B3Balloon::stopVoice() {
    Balloon::stopVoice();
    m_tracker->stop(0);
    resetSpeakerMouth();
    return true;
}

// The order shows in the pushed events: the speaker's acting ends, then the queued faces go out,
// then the co-speakers end. Their list is emptied last because the loop still reads it, and it is
// emptied even without a player.
void B3Balloon::resetSpeakerMouth() {
    BalloonActing* player = acting();
    if (player != nullptr) player->play(m_actingActor, m_actingMotion, m_actingExpression, false);
    flushPendingFaces();
    WidgetEventServices& services = widgetEventServices();
    if (player != nullptr) {
        for (const std::int32_t co : services.balloonCoSpeakers())
            player->play(co, -1, m_actingExpression, false);
    }
    services.clearBalloonCoSpeakers();
}

void B3Balloon::flushPendingFaces() {
    // Without a runner the queue is kept, not discarded.
    if (m_runner == nullptr || m_pendingFaces.empty()) return;
    std::vector<std::int32_t> words;
    // Five words per change and one end marker: 3 changes make 16 words, and a full queue of 199
    // makes 996.
    words.reserve(m_pendingFaces.size() * 5 + 1);
    for (const FaceChange& face : m_pendingFaces)
        words.insert(words.end(),
                     {BalloonActing::CMD_FACE, face.actor, face.brow, face.eye, face.blend});
    words.push_back(BalloonActing::CMD_END);
    widgetEventServices().pushEvent(m_runner, words);
    m_pendingFaces.clear();
}

bool B3Balloon::acceptsExtraCommand(const EventCommand& cmd) {
    if (cmd.empty()) return false;
    return cmd[0] == CMD_SUPPRESS_MOTIONS || cmd[0] == CMD_SUPPRESS_ACTING ||
           cmd[0] == CMD_QUEUE_FACE;
}

bool B3Balloon::executeExtraCommand(const EventCommand& cmd) {
    if (!acceptsExtraCommand(cmd)) return false;
    BalloonActing* player = acting();
    switch (cmd[0]) {
        case CMD_SUPPRESS_MOTIONS:
            if (player != nullptr) player->setSuppressMotions(b3ArgOr(cmd, 1, 0) != 0);
            break;
        case CMD_SUPPRESS_ACTING: {
            // A missing flag reads as 0, so the bare command lifts both suppressions, including
            // one set by CMD_SUPPRESS_MOTIONS.
            const bool on = b3ArgOr(cmd, 1, 0) != 0;
            if (player != nullptr) {
                player->setSuppressMotions(on);
                player->setSuppressExpressions(on);
            }
            break;
        }
        // Only CMD_QUEUE_FACE gets here, since acceptsExtraCommand() has turned away everything
        // but the three codes. A code added there needs its own case, or it would be queued as a
        // face.
        default:
            // One pushed event holds 199 changes; more in one page are dropped.
            if (m_pendingFaces.size() < kMaxPendingFaces) {
                m_pendingFaces.push_back(FaceChange{b3ArgOr(cmd, 1, -1), b3ArgOr(cmd, 2, -1),
                                                    b3ArgOr(cmd, 3, -1), b3ArgOr(cmd, 4, -1)});
            }
            break;
    }
    return true;
}

void B3Balloon::updateMouthTracker() { m_tracker->update(); }

// ---- B3BalloonManager --------------------------------------------------------------------------

B3BalloonManager::B3BalloonManager(EventRunner* runner)
    : m_balloon(std::make_unique<B3Balloon>(runner, this)),
      m_frame(std::make_unique<BucFrameGp>()),
      m_acting(std::make_unique<BalloonActing>(runner)) {
    m_frame->setVisible(true);
    // A leave of zero length starts the letterbox closed, though it is visible and drawn from the
    // first frame.
    m_frame->playLeave(0.0f);
    m_steps = std::make_unique<UtilMode<B3BalloonManager>>(this);
    m_steps->drawHook = &B3BalloonManager::drawSteps;
    // Steps are added without an id, so their order has to match STEP_START, STEP_SHOW and
    // STEP_ADVANCE.
    m_steps->addStep(nullptr, &B3BalloonManager::stepStart, nullptr);
    m_steps->addStep(nullptr, &B3BalloonManager::stepShow, nullptr);
    m_steps->addStep(nullptr, &B3BalloonManager::stepAdvance, nullptr);
    m_steps->changeStep(STEP_START);
}

// The acting player goes last because the balloon reaches it through this manager. Left to the
// member order, m_acting would be destroyed before m_balloon.
B3BalloonManager::~B3BalloonManager() {
    m_steps.reset();
    m_frame.reset();
    m_balloon.reset();
    m_acting.reset();
}

bool B3BalloonManager::acceptsCommand(const EventCommand& cmd) {
    const bool balloon = m_balloon->acceptsCommand(cmd);
    const bool frame = m_frame->acceptsCommand(cmd);
    return balloon || frame;
}

bool B3BalloonManager::waitsOnCommand(const EventCommand& cmd) {
    const bool balloon = m_balloon->waitsOnCommand(cmd);
    const bool frame = m_frame->waitsOnCommand(cmd);
    return balloon || frame;
}

bool B3BalloonManager::executeNow(const EventCommand& cmd) { return m_balloon->executeNow(cmd); }

// Both calls are made before their results are joined; inside a single || the letterbox would miss
// each command the balloon takes.
bool B3BalloonManager::execute(const EventCommand& cmd) {
    const bool balloon = m_balloon->execute(cmd);
    const bool frame = m_frame->execute(cmd);
    return balloon || frame;
}

bool B3BalloonManager::isFinished(float dt, const EventCommand& cmd) {
    const bool balloon = m_balloon->isFinished(dt, cmd);
    const bool frame = m_frame->isFinished(dt, cmd);
    return balloon && frame;
}

bool B3BalloonManager::update(float dt) {
    // Only the steps depend on a current page. The mouth and the letterbox below run regardless,
    // so the letterbox can open before any message is shown.
    if (m_balloon->pageCount() >= 1 && m_balloon->getCurrentPageIndex() >= 0) m_steps->run(dt);
    m_balloon->updateMouthTracker();
    m_frame->update(dt);
    return true;
}

bool B3BalloonManager::draw() {
    m_steps->draw();
    return true;
}

std::int32_t B3BalloonManager::currentStep() const {
    return m_steps->pending.empty() ? -1 : m_steps->pending.back().id;
}

std::int32_t B3BalloonManager::lastStep() const { return m_steps->currentId; }

std::int32_t B3BalloonManager::stepStart(float dt) {
    m_balloon->update(dt);
    m_steps->changeStep(STEP_SHOW);
    return 0;
}

std::int32_t B3BalloonManager::stepShow(float dt) {
    m_balloon->updateInput();
    // A requested turn is looked at before the result flag, which then stays set for a later show
    // frame. In a frame that requests another step the balloon is not updated here; the next step
    // does it.
    if (m_balloon->isNextPageRequested()) {
        m_steps->changeStep(STEP_ADVANCE);
    } else if (m_balloon->takeResultFlag()) {
        // Taking the flag clears it, so a new range restarts the steps once: after a first show
        // they run 0, 1, 0, 1.
        m_steps->changeStep(STEP_START);
    } else {
        m_balloon->update(dt);
    }
    return 0;
}

std::int32_t B3BalloonManager::stepAdvance(float dt) {
    // Turning never waits here: the advance is always ready.
    if (!m_advanceReady) return 0;
    m_balloon->update(dt);
    m_steps->changeStep(STEP_SHOW);
    return 0;
}

void B3BalloonManager::drawSteps() {
    // Both tests are needed. When show has just requested a restart, currentStep() is already 0;
    // one frame later start has run and only lastStep() is 0. The balloon thus stays hidden for
    // both frames.
    m_drewBalloon =
        lastStep() != STEP_START && currentStep() != STEP_START && m_balloon->pageCount() >= 1;
    m_frame->draw();
    if (m_drewBalloon) m_balloon->draw();
}
