// The talk state's six steps, the turn and its command lists.
#include "field/state/fm_state_talk.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/memory/memory_allocator.h"
#include "app/modes/core/object_heap.h"
#include "event/chara/chara.h"
#include "event/trigger/event_trigger_groups.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_npc.h"
#include "field/chara/fm_player.h"
#include "field/data/fm_data_npc_manager.h"
#include "field/element/fm_element_core.h"
#include "field/hud/fm_advertise_core.h"
#include "field/script/fm_brain.h"
#include "field/state/fm_state_handover.h"
#include "field/state/fm_state_steps.h"
#include "field/world/current_field_map.h"
#include "field/world/field_mode_link.h"
#include "field/world/field_trace.h"
#include "field/world/fm_world.h"
#include "mix/recipeidea/recipe_idea_state.h"
#include "save/state/event_state.h"
#include "widgets/balloon/balloon.h"
#include "widgets/balloon/balloon_message.h"

namespace fm_state_talk {
// The head anchor both pitch ends are read at.
constexpr std::int32_t kHeadAnchor = 3;
// Command words of the lists built below. In each command the second word is the id of the
// character it is for, its operands follow, and kEctEnd closes the list.
constexpr std::int32_t kEctEnd = 0x7f000000;
constexpr std::int32_t kEctMacroTimeWait = 0x70000001;
constexpr std::int32_t kEctMacroCharaWait = 0x70000003;
constexpr std::int32_t kEctSetBrainMode = 0x71000009;
constexpr std::int32_t kEctCharaTimeWait = 0x73000003;
constexpr std::int32_t kEctCharaMotionSet = 0x73000005;
constexpr std::int32_t kEctCharaMotionSetAutoLoop = 0x7300000b;
constexpr std::int32_t kEctCharaRotMoveSetTarget = 0x7300001b;
constexpr std::int32_t kEctCharaLookMoveSet = 0x73000035;
constexpr std::int32_t kEctCharaLookMoveWait = 0x73000037;

FMCharacterCore* characters() { return FMCharacterCore::instance(); }

FMPlayer* talkPlayer() {
    const FMCharacterCore* core = characters();
    return core != nullptr ? core->getPlayer() : nullptr;
}

// The cast cuts toward zero, so commands carry whole degrees: 26.57 becomes 26 and -26.57 becomes
// -26.
std::int32_t degreesOf(float radians) {
    return static_cast<std::int32_t>(radians * FMStateTalk::kRadiansToDegrees);
}

// The person's event-command queue has nothing left.
bool commandsDone(const FMNpc& person) { return person.event.queue.isEmpty(); }
}  // namespace fm_state_talk

FMStateTalk::FMStateTalk(std::int32_t npcId) : FMStateTalk("FMStateTalk", npcId) {}

// Only the sequencer is built here. begin picks the first step and makes the balloon.
FMStateTalk::FMStateTalk(const char* className, std::int32_t npcId)
    : FMIState(className), m_npcId(npcId) {
    m_mode = vantor::defaultHeapNew<UtilMode<FMStateTalk>>(m_modeHeap, this);
    if (m_mode == nullptr) return;
    // The step operations are virtual: the counters' overrides run through these.
    m_mode->addStep(&FMStateTalk::enterTalkBefore, &FMStateTalk::updateTalkBefore, nullptr);
    // The order of these calls gives the step ids, so a step put in between would shift the values
    // of Step behind it.
    m_mode->addStep(&FMStateTalk::enterFacing, &FMStateTalk::updateFacing, nullptr);
    m_mode->addStep(&FMStateTalk::enterSmallTurn, &FMStateTalk::updateSmallTurn, nullptr);
    m_mode->addStep(&FMStateTalk::enterLargeTurn, &FMStateTalk::updateLargeTurn, nullptr);
    m_mode->addStep(&FMStateTalk::enterSpeech, &FMStateTalk::updateSpeech, nullptr);
    m_mode->addStep(&FMStateTalk::enterAfter, &FMStateTalk::updateAfter, nullptr);
    m_mode->drawHook = &FMStateTalk::drawStep;
}

// The person is looked up by id again, so one removed during the talk is skipped instead of being
// reached through m_npc. The restore commands depend on the same two flags that let begin install
// the event brain: a person that kept its own brain gets none, but is still marked as talked to.
FMStateTalk::~FMStateTalk() {
    namespace d = fm_state_talk;
    FMCharacterCore* core = d::characters();
    FMNpc* person = findNpc();
    if (person != nullptr && person->placement != nullptr && person->placement->isTalk != 0) {
        if (FMPlayer* player = d::talkPlayer())
            static_cast<void>(player->setBrain(kBrainKindDefault, false));
        if (!m_noTurn && m_turnAllowed) {
            trace("restore");
            for (const std::vector<std::int32_t>& list :
                 restoreCommands(m_npcId, person->placement->waitMotionTag))
                fieldModeLink().executeCommand(list);
        }
        person->talked = 1;
    }
    // Outside the check of the person, because begin pauses the brains whether or not it finds the
    // person.
    if (core != nullptr) core->setBrainsPaused(false);
    static_cast<void>(evaluateRecipeIdeas());
    vantor::deleteObject(m_balloon);
    vantor::defaultHeapDestroy(m_mode, m_modeHeap);
}

void FMStateTalk::trace(const std::string& what) const {
    fieldTrace("field talk " + std::to_string(m_npcId) + " " + what);
}

FMNpc* FMStateTalk::findNpc() const {
    const FMCharacterCore* core = fm_state_talk::characters();
    return core != nullptr ? core->findPerson(m_npcId) : nullptr;
}

// Reads the chosen step, while step() reads the one last run. The two differ from a changeStep
// until the sequencer's next run.
std::int32_t FMStateTalk::pendingStep() const {
    return m_mode != nullptr ? m_mode->currentStepId() : -1;
}

void FMStateTalk::changeStep(std::int32_t id) {
    if (m_mode != nullptr) m_mode->changeStep(id);
}

// A person that cannot be found does not stop the talk from beginning: the steps accept a null
// m_npc, and the facing step then goes straight to the after step.
void FMStateTalk::begin() {
    namespace d = fm_state_talk;
    trace("begin");
    m_balloon = vantor::newObject<Balloon>();
    changeStep(kStepTalkBefore);
    FMCharacterCore* core = d::characters();
    if (FMPlayer* player = d::talkPlayer())
        static_cast<void>(player->changeMotion(kMotionFWait, 0, 0.3f, true, false));
    // Comes before onTalkEnd below, so the person's old brain is already halted when its call-out
    // ends.
    if (core != nullptr) core->setBrainsPaused(true);
    m_npc = findNpc();
    if (core != nullptr) core->endAllTalks();
    if (m_npc != nullptr) {
        if (m_npc->chara != nullptr) m_npc->chara->resetLookAt();
        // On maps of the kinds 19 to 21 the person's fixed pose is ignored and m_noTurn stays as
        // it was, false by default.
        if (!isCurrentFieldMapKind19to21()) m_noTurn = m_npc->fixedPose != 0;
        if (m_npc->brain != nullptr) {
            // The person's call-out ends: its look and its chat balloon go.
            m_npc->brain->onTalkEnd();
            m_npc->brain->talking = 0;
            m_npc->brain->talkTime = 0.0f;
        }
        // Kept apart from m_noTurn: both prevent the turn and the event brain, but only m_noTurn
        // also makes enterSpeech pass the person's id as the page key.
        if (m_npc->modelNoTurn != 0) m_turnAllowed = false;
        // The event brain takes over the old brain's custom word (setBrain carries it).
        if (!m_noTurn && m_turnAllowed) static_cast<void>(m_npc->setBrain(kBrainKindEvent, false));
    }
    // Without an entry for today the person is not turned, and enterSpeech takes its placement
    // record instead.
    if (const FMElementCore* elements = FMElementCore::instance())
        m_peopleEntry = elements->findTodayPerson(m_npcId);
    if (FMAdvertiseCore* advertise = FMAdvertiseCore::instance()) {
        advertise->hidePromptIcon(true);
        advertise->resetGuide();
    }
    stateType = FMStateCore::kTypeTalk;
}

// The world goes first, so the steps see positions, curves and command queues as this frame's
// world update left them.
bool FMStateTalk::update(float dt) {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->update(dt));
    if (m_mode != nullptr) m_mode->run(dt);
    return true;
}

bool FMStateTalk::draw() { return drawSteps(m_mode); }

void FMStateTalk::drawStep() {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->draw());
    if (drawsBalloon()) static_cast<void>(m_balloon->draw());
}

// Chooses the person's event from the before or the after triggers and hands it over. True means
// that an event has really started, and enterAfter then leaves out the delivery.
bool FMStateTalk::runTalkEvent(bool after) {
    const EventStartParam chosen = after ? checkEventTriggerCharaTalkAfter(m_npcId, false)
                                         : checkEventTriggerCharaTalkBefore(m_npcId, false);
    // An event that does not start is dropped: no event state would ever end.
    if (!runHandOverTrigger(*this, chosen, false)) return false;
    m_eventStarted = true;
    return true;
}

// ---- step 0: the talk-before event

void FMStateTalk::enterTalkBefore() { static_cast<void>(runTalkEvent(false)); }

// Moves on without asking whether an event runs. A started event lies above this state on the
// stack, so the facing step waits until that event has been removed.
std::int32_t FMStateTalk::updateTalkBefore(float) {
    changeStep(kStepFacing);
    return 0;
}

// ---- step 1: facing

void FMStateTalk::enterFacing() {
    if (FMPlayer* player = fm_state_talk::talkPlayer())
        static_cast<void>(player->changeMotion(kMotionTalk, 1, 0.25f, true, true));
    // A talk-before event can run between begin and this step, so the pointer found in begin is
    // not relied on.
    m_npc = findNpc();
}

// The arccosine gives the size of the angle between the two flat directions, and the cross product
// gives its side. With a facing of 0 forward is (0, 0, 1); a player at x = 100 gives toward (1, 0,
// 0), a dot product of 0 and so 90 degrees, and 1 * 1 - 0 * 0 is positive, so the sign stays. A
// player at x = -100 gives -90 degrees.
float FMStateTalk::yawToward(const Vector4& person, float personFacing, const Vector4& player) {
    const float dx = player.x - person.x;
    const float dz = player.z - person.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    // The negated test also catches a length that is not a number. A length of 0 would otherwise
    // divide by zero below.
    if (!(length > 0.0f)) return 0.0f;
    const Vector4 toward{dx / length, 0.0f, dz / length, 0.0f};
    const Vector4 forward = matrixRotationY(personFacing).rotateVector({0.0f, 0.0f, 1.0f, 0.0f});
    float yaw = std::acos(vector3DotClamped(forward, toward));
    if (toward.x * forward.z - toward.z * forward.x < 0.0f) yaw = -yaw;
    return yaw;
}

// Uses a fixed horizontal distance of 100, so only the difference in height counts, however far
// apart the two stand. A head 30 higher gives atan(0.3), about 16.7 degrees; one 200 higher would
// give about 63 and is cut to 35. The limit works on the unsigned angle, and the sign is put back
// after it.
float FMStateTalk::pitchToward(float personHeadY, float playerHeadY) {
    const float dy = personHeadY - playerHeadY;
    const float length = std::sqrt(dy * dy + 100.0f * 100.0f);
    const Vector4 v{0.0f, dy / length, 100.0f / length, 0.0f};
    float pitch = std::acos(vector3DotClamped({0.0f, 0.0f, 1.0f, 0.0f}, v));
    pitch = std::min(pitch, kPitchLimit);
    if (v.y < 0.0f) pitch = -pitch;
    return pitch;
}

// The limit itself still counts as small, and the flag is looked at only beyond it: 55 degrees
// with the flag set is a small turn, 90 degrees with it goes to the speech without a turn.
std::int32_t FMStateTalk::turnStepFor(float yaw, bool entryTurnFlag) {
    if (std::fabs(yaw) <= kSmallTurnLimit) return kStepSmallTurn;
    return entryTurnFlag ? kStepSpeech : kStepLargeTurn;
}

// The angles are cleared first, so the paths without a turn report 0. A missing player or person
// skips the pages and goes to the after step; a person without an entry for today, or one that may
// not turn, still speaks.
std::int32_t FMStateTalk::updateFacing(float) {
    m_turnYaw = 0.0f;
    m_turnPitch = 0.0f;
    const FMPlayer* player = fm_state_talk::talkPlayer();
    std::int32_t next = kStepSpeech;
    if (player == nullptr || m_npc == nullptr) {
        next = kStepAfter;
    } else if (m_peopleEntry != nullptr && !m_noTurn && m_turnAllowed) {
        m_turnYaw =
            yawToward(m_npc->getPosition(), m_npc->getModelVector().y, player->getPosition());
        m_turnPitch = pitchToward(m_npc->getAnchorPosition(fm_state_talk::kHeadAnchor).y,
                                  player->getAnchorPosition(fm_state_talk::kHeadAnchor).y);
        next = turnStepFor(m_turnYaw, m_peopleEntry->noLookFlag != 0);
    }
    // "turn none" stands for both the speech step and the after step.
    trace(next == kStepSmallTurn   ? "turn small"
          : next == kStepLargeTurn ? "turn large"
                                   : "turn none");
    changeStep(next);
    return 0;
}

// ---- steps 2 and 3: the turns

std::vector<std::int32_t> FMStateTalk::smallTurnCommands(std::int32_t npc, std::int32_t motion,
                                                         std::int32_t f, std::int32_t pitchDegrees,
                                                         std::int32_t yawDegrees) {
    namespace d = fm_state_talk;
    // One command a line.
    // clang-format off
    return {d::kEctCharaMotionSetAutoLoop, npc, motion, f, f, 30,
            d::kEctCharaLookMoveSet, npc, pitchDegrees, yawDegrees, 0, 40, 1,
            d::kEctCharaLookMoveWait, npc,
            d::kEctMacroCharaWait, npc,
            d::kEctEnd};
    // clang-format on
}

// The list opens with kMotionTalk whatever motion is asked for; motion and f go only into the
// looping motion behind the turn toward the player. A seated person therefore gets motion 52 first
// and 51 after it.
std::vector<std::int32_t> FMStateTalk::largeTurnCommands(std::int32_t npc, std::int32_t player,
                                                         std::int32_t motion, std::int32_t f) {
    namespace d = fm_state_talk;
    // clang-format off
    return {d::kEctCharaMotionSet, npc, kMotionTalk, 0, 10,
            d::kEctCharaRotMoveSetTarget, npc, 3, player, 1, 0, 0, 0, 30, 1,
            d::kEctCharaMotionSetAutoLoop, npc, motion, f, f, 20,
            d::kEctCharaTimeWait, npc, 15,
            d::kEctMacroCharaWait, npc,
            d::kEctMacroTimeWait, npc, 15,
            d::kEctEnd};
    // clang-format on
}

// Five lists, each closed by its own end word, which the destructor sends one by one in this
// order. The change back to the default brain stands last, behind the look, the idle motion and
// the waits.
std::vector<std::vector<std::int32_t>> FMStateTalk::restoreCommands(std::int32_t npc,
                                                                    std::int32_t idleMotion) {
    namespace d = fm_state_talk;
    return {{d::kEctCharaLookMoveSet, npc, 0, 0, 0, 40, 1, d::kEctEnd},
            {d::kEctCharaLookMoveWait, npc, d::kEctEnd},
            {d::kEctCharaMotionSetAutoLoop, npc, idleMotion, 0, 0, 30, d::kEctEnd},
            {d::kEctCharaTimeWait, npc, 30, d::kEctEnd},
            {d::kEctSetBrainMode, npc, kBrainKindDefault, d::kEctEnd}};
}

// A talkMotionTag of -1 in the entry means kMotionTalk. With a tag of 60 a standing person gets
// motion 60, while a seated one keeps 51.
void FMStateTalk::enterSmallTurn() {
    if (m_npc == nullptr) return;
    std::int32_t motion = m_peopleEntry != nullptr && m_peopleEntry->talkMotionTag != -1
                              ? m_peopleEntry->talkMotionTag
                              : kMotionTalk;
    std::int32_t f = 1;
    float pitch = m_turnPitch;
    // The head is pitched only for a person in kMotionFWait. A seated person or one in another
    // motion turns its look sideways only.
    if (m_npc->motionTag == kMotionSitDown) {
        motion = kMotionSitDown;
        f = 0;
        pitch = 0.0f;
    } else if (m_npc->motionTag != kMotionFWait) {
        pitch = 0.0f;
    }
    fieldModeLink().executeCommand(smallTurnCommands(
        m_npcId, motion, f, fm_state_talk::degreesOf(pitch), fm_state_talk::degreesOf(m_turnYaw)));
}

// The look curve must be at rest and the command queue empty before the speech begins. A missing
// person or model counts as done, so the talk cannot hang on it.
std::int32_t FMStateTalk::updateSmallTurn(float) {
    const bool lookDone =
        m_npc == nullptr || m_npc->chara == nullptr || !m_npc->chara->isLookCurveRunning();
    if (lookDone && (m_npc == nullptr || fm_state_talk::commandsDone(*m_npc)))
        changeStep(kStepSpeech);
    return 0;
}

// Takes no account of the entry's talkMotionTag, unlike the small turn: a seated person ends in
// its sitting motion, any other in kMotionTalk.
void FMStateTalk::enterLargeTurn() {
    if (m_npc == nullptr) return;
    const bool seated = m_npc->motionTag == kMotionSitDown;
    const FMCharacterCore* core = fm_state_talk::characters();
    const std::int32_t player = core != nullptr ? core->getPlayerCharaId() : getPlayerCharaId();
    fieldModeLink().executeCommand(
        largeTurnCommands(m_npcId, player, seated ? kMotionSitDown : kMotionTalk, seated ? 0 : 1));
}

// The same rule as in the small turn, with the body's rotation curve in place of the look curve.
std::int32_t FMStateTalk::updateLargeTurn(float) {
    const bool turnDone =
        m_npc == nullptr || m_npc->chara == nullptr || !m_npc->chara->rotationCurve.isRunning();
    if (turnDone && (m_npc == nullptr || fm_state_talk::commandsDone(*m_npc)))
        changeStep(kStepSpeech);
    return 0;
}

// ---- step 4: the balloon

void FMStateTalk::enterSpeech() {
    const FMNpc* person = m_npc;
    FMElementCore* elements = FMElementCore::instance();
    const FieldNpcData* entry = m_peopleEntry;
    if (entry == nullptr && person != nullptr) entry = person->placement;
    m_pageKey = m_noTurn ? m_npcId : -1;
    std::vector<BalloonMessage> pages;
    // Without pages there is nothing to wait for: the talk goes on to its end.
    if (m_balloon == nullptr || elements == nullptr ||
        !elements->buildTalkPages(entry, m_npcId, pages, m_pageKey, false)) {
        changeStep(kStepAfter);
        return;
    }
    m_balloon->setMessageList(pages);
    m_balloon->showPage(0, true);
    m_balloon->setVoiceBase(0);
    // The range takes both ends: three pages give 0 to 2.
    m_balloon->setPageRange(0, static_cast<std::int32_t>(pages.size()) - 1);
    tracePage();
}

// The input is read before the balloon's update, so a press counts in the same frame.
std::int32_t FMStateTalk::updateSpeech(float dt) {
    if (m_balloon == nullptr) {
        changeStep(kStepAfter);
        return 0;
    }
    static_cast<void>(m_balloon->updateInput());
    static_cast<void>(m_balloon->update(dt));
    tracePage();
    // The talk moves on when the balloon starts to close, not when it has closed. Once the after
    // step has run, drawsBalloon is false and the balloon is no longer drawn.
    if (m_balloon->getState() == Balloon::STATE_CLOSING) changeStep(kStepAfter);
    return 0;
}

// Runs in each frame of the speech, so a page is traced only when its index differs from the last
// one traced. The callers have checked that m_balloon is not null.
void FMStateTalk::tracePage() {
    const std::int32_t page = m_balloon->getCurrentPageIndex();
    if (page < 0 || page == m_tracedPage) return;
    m_tracedPage = page;
    trace("page " + std::to_string(page));
}

// ---- step 5: after the talk

const FieldNpcMessage* FMStateTalk::linkedRecordOf(const FMNpc* person) {
    const FMDataNpcManager* people = FMDataNpcManager::existing();
    if (person == nullptr || person->placement == nullptr || people == nullptr) return nullptr;
    return people->findRecord(people->questMessageOf(*person->placement));
}

// A started after event takes the place of the delivery, so the two are not requested together.
// States that clear m_deliveryAllowed stop behind the event check.
void FMStateTalk::enterAfter() {
    trace("end");
    if (runTalkEvent(true)) return;
    if (!m_deliveryAllowed) return;
    const FieldNpcMessage* delivery = linkedRecordOf(m_npc);
    if (delivery == nullptr) return;
    if (FMStateCore* states = FMStateCore::instance()) states->requestNpcDelivery(delivery);
}

std::int32_t FMStateTalk::updateAfter(float) {
    // The after step's requests were made on entering it, so nothing is left to wait for. Below an
    // after event the flag takes effect only once that event is gone and this state is on top
    // again.
    finished = true;
    return 0;
}
