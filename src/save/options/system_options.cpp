// The system-data option switch.
#include "save/options/system_options.h"

namespace {
std::uint8_t g_optionSwitch = 1;
}

std::uint8_t getSystemOptionSwitch() { return g_optionSwitch; }
void setSystemOptionSwitch(std::uint8_t value) { g_optionSwitch = value; }
