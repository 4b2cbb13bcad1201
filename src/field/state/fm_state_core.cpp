// The least field state core singleton and its recorded requests.
#include "field/state/fm_state_core.h"

#include <new>

namespace {
FMStateCore* g_fieldStateCore = nullptr;
}  // namespace

FMStateCore* FMStateCore::instance() { return g_fieldStateCore; }

FMStateCore* FMStateCore::create() {
    if (g_fieldStateCore == nullptr) g_fieldStateCore = new (std::nothrow) FMStateCore();
    return g_fieldStateCore;
}

void FMStateCore::destroy() {
    delete g_fieldStateCore;
    g_fieldStateCore = nullptr;
}

void FMStateCore::requestGimmickForceEncount(std::int32_t gimmickId, std::int32_t charaId,
                                             std::int32_t symbolId, std::int32_t encounter,
                                             std::int32_t flag) {
    m_lastForceEncount = ForceEncountRequest{gimmickId, charaId, symbolId, encounter, flag};
    ++m_forceEncountCount;
}
