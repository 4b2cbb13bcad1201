// The shop and quest counters over the talk's steps.
#include "field/state/fm_state_shop.h"

#include "event/services/event_area_services.h"
#include "field/chara/fm_camera_npc_talk.h"
#include "field/chara/fm_npc.h"
#include "field/chara/fm_player.h"
#include "field/hud/fm_advertise_core.h"
#include "field/hud/fm_minimap.h"
#include "field/hud/fm_squad_status.h"
#include "field/state/fm_state_handover.h"
#include "field/world/field_mode_link.h"
#include "field/world/fm_world.h"
#include "mix/recipeidea/recipe_idea_state.h"
#include "sound/calls/sound_calls.h"

namespace fm_state_shop {
// Turns the talk's steps into a counter by overriding them: the camera moves in, the speech step
// opens a screen instead of a balloon, and polling that screen leads to the closing step. begin()
// hides the field HUD and the destructor brings it back, so the two must stay matched. The quest
// board changes only its type, the screen it opens and the wait for it.
constexpr std::int32_t kVoiceSlot = 1;

// The world may exist without a minimap, so the two are tested apart. talkHudHidden is the inverse
// of the argument.
void setCounterHudShown(bool on) {
    FMWorld* world = FMWorld::instance();
    if (world != nullptr && world->minimap() != nullptr) world->minimap()->setShown(on);
    if (world != nullptr) world->talkHudHidden = !on;
}
}  // namespace fm_state_shop

FMStateShop::FMStateShop(std::int32_t npcId) : FMStateShop("FMStateShop", npcId) {}

FMStateShop::FMStateShop(const char* className, std::int32_t npcId)
    : FMStateTalk(className, npcId) {}

FMStateShop::~FMStateShop() {
    FMWorld* world = FMWorld::instance();
    const bool worldQueued = world != nullptr && !world->programEvents().empty();
    // Any one of the three is enough to leave the camera alone, since an event is then about to
    // take over or already has. A single queued program event will do.
    if (!m_eventStarted && !worldQueued && !isFieldEventRunning()) {
        if (FMCameraNpcTalk* camera = FMCameraNpcTalk::instance()) camera->end();
    }
    if (world != nullptr) world->updateCalendarKind(world->getFieldMapId());
    fm_state_shop::setCounterHudShown(true);
    if (world != nullptr) world->refreshPartyPanel();
    static_cast<void>(eventMenuServices().setCalendarHudShown(true));
    static_cast<void>(evaluateRecipeIdeas());
}

void FMStateShop::begin() {
    FMStateTalk::begin();
    stateType = FMStateCore::kTypeShop;
    stopVoice(fm_state_shop::kVoiceSlot);
    fm_state_shop::setCounterHudShown(false);
    if (FMAdvertiseCore* advertise = FMAdvertiseCore::instance()) {
        if (FMSquadStatus* panel = advertise->squadStatus()) panel->setEnabled(false, false);
    }
    static_cast<void>(eventMenuServices().setCalendarHudShown(false));
    m_deliveryAllowed = false;
}

// Only the address is passed on, as an integer: nothing is copied and no ownership goes with it.
std::intptr_t FMStateShop::linkedRecordWord(const FMNpc* person) {
    return reinterpret_cast<std::intptr_t>(linkedRecordOf(person));
}

void FMStateShop::enterTalkBefore() {
    FMStateTalk::enterTalkBefore();
    // A talk event takes the place of the camera move here, matching the destructor, which then
    // does not end the camera either.
    if (m_eventStarted) return;
    if (FMCameraNpcTalk* camera = FMCameraNpcTalk::instance()) camera->begin(m_npc, 0);
}

std::int32_t FMStateShop::updateTalkBefore(float) {
    const FMCameraNpcTalk* camera = FMCameraNpcTalk::instance();
    // A missing camera counts as one that has arrived; otherwise the step would wait for ever.
    if (camera == nullptr || !camera->isMoving()) changeStep(kStepFacing);
    return 0;
}

void FMStateShop::enterSpeech() {
    FieldModeRequest request;
    request.type = kShopMode;
    request.layer = FieldModeRequest::kOwnLayer;
    request.form = FieldModeRequest::kSetShop;
    request.shopId = m_npcId;
    request.subject = linkedRecordWord(m_npc);
    openFieldScreen(request);
}

// With mode 18 closed and 21 still open the step stays, and it moves on in the first frame that
// finds neither.
std::int32_t FMStateShop::updateSpeech(float) {
    // The shop may open the synthesis screen: both must be gone.
    if (!isFieldScreenOpen(kShopMode) && !isFieldScreenOpen(kMixMode)) changeStep(kStepAfter);
    return 0;
}

void FMStateShop::enterAfter() {
    FMStateTalk::enterAfter();
    if (FMPlayer* player = FMPlayer::instance()) player->refreshCostume();
}

FMStateQuest::FMStateQuest(std::int32_t npcId) : FMStateShop("FMStateQuest", npcId) {}

void FMStateQuest::begin() {
    FMStateShop::begin();
    // Must follow the shop's begin(), which writes its own type.
    stateType = FMStateCore::kTypeQuest;
}

void FMStateQuest::enterSpeech() {
    FieldModeRequest request;
    request.type = kQuestMode;
    request.layer = 0;
    // Without a person the request keeps its default subject.
    if (m_npc != nullptr) request.subject = linkedRecordWord(m_npc);
    openFieldScreen(request);
}

// The shop's own test would pass at once here, because this state opens neither of the modes it
// watches.
std::int32_t FMStateQuest::updateSpeech(float) {
    if (!isFieldScreenOpen(kQuestMode)) changeStep(kStepAfter);
    return 0;
}
