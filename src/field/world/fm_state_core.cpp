// The least field state core singleton.
#include "field/world/fm_state_core.h"

#include <new>

namespace {
FMStateCore* g_fieldStateCore = nullptr;
}  // namespace

FMStateCore* FMStateCore::instance() { return g_fieldStateCore; }

FMStateCore* FMStateCore::create() {
    // An existing core is handed back with its state type kept.
    if (g_fieldStateCore == nullptr) g_fieldStateCore = new (std::nothrow) FMStateCore();
    return g_fieldStateCore;
}

void FMStateCore::destroy() {
    delete g_fieldStateCore;
    // Nulled so that create can make a fresh core afterwards.
    g_fieldStateCore = nullptr;
}
