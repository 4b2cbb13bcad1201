// The models behind doll making's answers to the character tables (provisional, until the doll
// bodies and costumes carry models of their own): which models are doll bodies and which body is
// in use, the model of each costume-change entry's character, and the model of each costume.
// Every value starts unset (-1, no doll body) and tests set them. Game thread only.
#pragma once

#include <cstdint>

// The three costume-change entries, keyed 0..2 (the costume slots of their characters).
constexpr std::int32_t kCostumeChangeEntryCount = 3;
constexpr std::int32_t kCostumeModelCount = 16;
constexpr std::int32_t kDollBodyModelCount = 4;

// Doll body n's model (n in 0..3; -1 none) and the body in use (-1 none).
void setDollBodyModel(std::int32_t body, std::int32_t model);
void setCurrentDollBody(std::int32_t body);
bool isDollBodyCharaBase(std::int32_t model);
// The model of the doll body in use; -1 when none is in use or it has no model.
std::int32_t currentDollBodyModel();

// The model of a costume-change entry's character; the entry whose character has the model.
void setCostumeEntryModel(std::int32_t entry, std::int32_t model);
std::int32_t costumeEntryOfCharaBase(std::int32_t model);

// The model of a costume (-1 for a costume without one or outside the table).
void setCostumeModel(std::int32_t costume, std::int32_t model);
std::int32_t costumeModel(std::int32_t costume);

// Every value back to unset.
void clearCostumeModels();
