// The facial expression tables: a character model id and an expression index give the name of the
// face motion to play on the brow, eye or mouth layer, and each expression index its enumeration
// name. Constant data; any thread.
#pragma once

#include <cstdint>

constexpr std::int32_t kFacialBrowCount = 7;
constexpr std::int32_t kFacialEyeCount = 7;
constexpr std::int32_t kFacialMouthCount = 14;

// Face-motion names. Null when the expression is outside its range (0..6 for brows and eyes, 0..13
// for the mouth), when no row has the model id, or when the row has no motion for the expression.
const char* getFacialBrowName(std::int32_t modelId, std::int32_t expression);
const char* getFacialEyeName(std::int32_t modelId, std::int32_t expression);
const char* getFacialPartName(std::int32_t modelId, std::int32_t expression);

// Whether the table has a row for the model id (model id -1 has one, without any motion).
bool hasFacialBrowRow(std::int32_t modelId);
bool hasFacialEyeRow(std::int32_t modelId);
bool hasFacialMouthRow(std::int32_t modelId);

// The enumeration name of an expression index ("FACIAL_BROW_FUN"); -1 gives the NONE name
// ("FACIAL_BROW_NONE"), any other index outside the enumeration null.
const char* facialBrowEnumName(std::int32_t index);
const char* facialEyeEnumName(std::int32_t index);
const char* facialMouthEnumName(std::int32_t index);
