// The field's gimmick manager: its one instance and the refresh record.
#include "field/world/gimmick_core.h"

#include <memory>

namespace {
std::unique_ptr<FMGimmickCore> g_gimmickCore;
}  // namespace

FMGimmickCore* FMGimmickCore::instance() { return g_gimmickCore.get(); }

void FMGimmickCore::create() {
    if (!g_gimmickCore) g_gimmickCore = std::make_unique<FMGimmickCore>();
}

void FMGimmickCore::destroy() { g_gimmickCore.reset(); }

void FMGimmickCore::refresh(std::int32_t group) {
    ++m_refreshCount;
    m_lastGroup = group;
}
