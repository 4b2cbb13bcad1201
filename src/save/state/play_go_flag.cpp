// The user data's play-go flag.
#include "save/state/play_go_flag.h"

namespace {
std::uint8_t g_playGoFlag = 0;
}  // namespace

std::uint8_t playGoFlag() { return g_playGoFlag; }

void setPlayGoFlag(std::uint8_t value) { g_playGoFlag = value; }
