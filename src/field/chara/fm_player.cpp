// The least player singleton.
#include "field/chara/fm_player.h"

namespace {
FMPlayer* g_fieldPlayer = nullptr;
}  // namespace

FMPlayer::FMPlayer() : FMICharacter(-1, -1, -1, kBrainKindUser) { g_fieldPlayer = this; }

FMPlayer::~FMPlayer() {
    if (g_fieldPlayer == this) g_fieldPlayer = nullptr;
}

FMPlayer* FMPlayer::instance() { return g_fieldPlayer; }
