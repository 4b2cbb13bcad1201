// The least gimmick-use envelope: the access report, the gimmick's run and the wait above it.
#include "field/state/fm_state_gimmick_exec.h"

#include "field/gimmick/gimmick_core.h"
#include "field/world/fm_world.h"

FMStateGimmickExec::FMStateGimmickExec(std::int32_t gimmickId)
    : FMIState("FMStateGimmickExec"), m_gimmickId(gimmickId) {}

void FMStateGimmickExec::begin() {
    stateType = FMStateCore::kTypeGimmickExec;
    if (FMGimmickCore* gimmicks = FMGimmickCore::instance())
        gimmicks->reportAchievement(m_gimmickId);
}

bool FMStateGimmickExec::update(float dt) {
    if (m_executed) {
        // On top again: whatever the gimmick pushed has gone.
        finished = true;
        return true;
    }
    m_executed = true;
    if (FMGimmickCore* gimmicks = FMGimmickCore::instance()) {
        static_cast<void>(gimmicks->execute(m_gimmickId));
    }
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->update(dt));
    return true;
}

bool FMStateGimmickExec::draw() {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->draw());
    return true;
}
