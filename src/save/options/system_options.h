// The system-data option switch that the input envelope follows (1 by the options' defaults).
#pragma once

#include <cstdint>

std::uint8_t getSystemOptionSwitch();
void setSystemOptionSwitch(std::uint8_t value);
