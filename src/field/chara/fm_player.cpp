// The least player singleton.
#include "field/chara/fm_player.h"

namespace fm_player_detail {
FMPlayer* g_fieldPlayer = nullptr;
}  // namespace fm_player_detail

FMPlayer::FMPlayer() : FMICharacter(-1, -1, -1, kBrainKindUser) {
    fm_player_detail::g_fieldPlayer = this;
}

FMPlayer::~FMPlayer() {
    if (fm_player_detail::g_fieldPlayer == this) fm_player_detail::g_fieldPlayer = nullptr;
}

FMPlayer* FMPlayer::instance() { return fm_player_detail::g_fieldPlayer; }
