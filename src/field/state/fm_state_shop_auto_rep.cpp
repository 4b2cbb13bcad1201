// The shop's automatic replenishment over the field.
#include "field/state/fm_state_shop_auto_rep.h"

#include "app/memory/memory_allocator.h"
#include "field/state/fm_state_handover.h"
#include "field/state/fm_state_steps.h"
#include "field/world/field_mode_link.h"
#include "field/world/fm_sound_core.h"
#include "field/world/fm_world.h"

// Runs a single sequencer step whose enter function asks the field for the shop screen and whose
// update polls until that screen is gone, then marks the state finished. The step is chosen in the
// constructor, but the request goes out only once update runs the sequencer. Each frame moves the
// world before the sequencer, and the world is drawn through the sequencer's hook, so without a
// sequencer the state draws nothing and finishes in its first update.
FMStateShopAutoRep::FMStateShopAutoRep() : FMIState("FMStateShopAutoRep") {
    m_mode = vantor::defaultHeapNew<UtilMode<FMStateShopAutoRep>>(m_modeHeap, this);
    if (m_mode == nullptr) return;
    m_mode->addStep(&FMStateShopAutoRep::enterShop, &FMStateShopAutoRep::updateShop, nullptr);
    m_mode->drawHook = &FMStateShopAutoRep::drawWorld;
    m_mode->changeStep(0);
}

FMStateShopAutoRep::~FMStateShopAutoRep() { vantor::defaultHeapDestroy(m_mode, m_modeHeap); }

void FMStateShopAutoRep::begin() {
    stateType = FMStateCore::kTypeContainerOrIdea;
    playPlayerStandingMotion();
    if (FMWorld* world = FMWorld::instance()) world->flushPendingBgm();
    if (FMSoundCore* sound = FMSoundCore::instance()) sound->setEnabled(true);
}

bool FMStateShopAutoRep::update(float dt) {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->update(dt));
    if (m_mode != nullptr) m_mode->run(dt);
    // Without its sequencer the state cannot wait for the screen.
    if (m_mode == nullptr) finished = true;
    return true;
}

bool FMStateShopAutoRep::draw() { return drawSteps(m_mode); }

void FMStateShopAutoRep::drawWorld() {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->draw());
}

void FMStateShopAutoRep::enterShop() {
    // No shopkeeper: no shop id and no person's record; the sounds stay on.
    FieldModeRequest request;
    request.type = kShopMode;
    request.layer = 0;
    request.form = FieldModeRequest::kSetShop;
    request.shopId = -1;
    request.subject = 0;
    fieldModeLink().requestModeNow(request);
}

std::int32_t FMStateShopAutoRep::updateShop(float) {
    // The step's enter function has made its request before this is asked, so the time before the
    // screen exists is not taken for its closing.
    if (!isFieldScreenOpen(kShopMode)) finished = true;
    return 0;
}
