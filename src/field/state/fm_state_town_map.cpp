// The town map over the field.
#include "field/state/fm_state_town_map.h"

#include "app/memory/memory_allocator.h"
#include "field/state/fm_state_handover.h"
#include "field/state/fm_state_steps.h"
#include "field/world/fm_world.h"
#include "sound/calls/sound_calls.h"

namespace fm_state_town_map {
constexpr std::int32_t kTownMapMode = 19;
constexpr std::int32_t kVoiceSlot = 1;
}  // namespace fm_state_town_map

FMStateTownMap::FMStateTownMap() : FMIState("FMStateTownMap") {
    // m_modeHeap is passed here and again in the destructor, so the sequencer is released through
    // the same heap pointer. On a failed allocation m_mode is null, which begin and update check
    // before they use it.
    m_mode = vantor::defaultHeapNew<UtilMode<FMStateTownMap>>(m_modeHeap, this);
    if (m_mode == nullptr) return;
    // The only step, so its id is the 0 that begin passes to changeStep.
    m_mode->addStep(&FMStateTownMap::enterTownMap, &FMStateTownMap::updateTownMap, nullptr);
    m_mode->drawHook = &FMStateTownMap::drawWorld;
}

FMStateTownMap::~FMStateTownMap() { vantor::defaultHeapDestroy(m_mode, m_modeHeap); }

void FMStateTownMap::begin() {
    stateType = FMStateCore::kTypeNormal;
    stopVoice(fm_state_town_map::kVoiceSlot);
    if (m_mode != nullptr) m_mode->changeStep(0);
}

bool FMStateTownMap::update(float dt) {
    if (m_mode != nullptr) m_mode->run(dt);
    // The world is updated on every frame of this state, so the field does not stand still under
    // the open map.
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->update(dt));
    return true;
}

bool FMStateTownMap::draw() { return drawSteps(m_mode); }

void FMStateTownMap::drawWorld() {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->draw());
}

void FMStateTownMap::enterTownMap() {
    FieldModeRequest request;
    request.type = fm_state_town_map::kTownMapMode;
    openFieldScreen(request);
}

// Polls the screen that enterTownMap opened: while mode 19 is open nothing changes, and the first
// update that finds it closed finishes the state.
std::int32_t FMStateTownMap::updateTownMap(float) {
    if (!isFieldScreenOpen(fm_state_town_map::kTownMapMode)) finished = true;
    return 0;
}
