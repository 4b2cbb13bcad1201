// The least player singleton.
#include "field/world/fm_player.h"

namespace {
FMPlayer* g_fieldPlayer = nullptr;
}  // namespace

FMPlayer::FMPlayer() { g_fieldPlayer = this; }

FMPlayer::~FMPlayer() {
    // Destroying an older player after a newer one was constructed leaves the newer registered.
    if (g_fieldPlayer == this) g_fieldPlayer = nullptr;
}

FMPlayer* FMPlayer::instance() { return g_fieldPlayer; }
