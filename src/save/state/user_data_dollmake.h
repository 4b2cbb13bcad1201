// The user data's doll-making values: four doll parameters, the current doll form (0..19) with a
// flag per form, the doll mode, the seven character selections and 51 tutorial marks. The
// selections are the doll-making values of the party values (user_data_party.h): one store, read
// and written by value index 0..6 here and by the party rules (7 and every other index read 0 and
// are not stored). What the values mean belongs to the doll-making code. Game thread only.
#pragma once

#include <cstdint>

#include "save/state/user_data_party.h"

constexpr std::int32_t kDollParameters = 4;
constexpr std::int32_t kDollForms = 20;
constexpr std::int32_t kDollTutorialMarks = 51;

struct DollmakeRecord {
    std::int32_t parameters[kDollParameters];
    std::int32_t form;
    std::uint8_t formFlags[kDollForms];
    std::int32_t mode;
    std::uint8_t tutorial[kDollTutorialMarks];
};

DollmakeRecord& userDataDollmake();

// Parameter 0..3; others read 0 and are ignored.
std::int32_t dollParameter(std::int32_t i);
void setDollParameter(std::int32_t i, std::int32_t value);
// Form 0..19; others read false and are ignored.
bool isDollFormFlagSet(std::int32_t id);
void setDollFormFlag(std::int32_t id, std::uint8_t value);
std::int32_t countDollFormFlags();
// -1 changes nothing, 20 keeps the current form, any other id becomes the current form.
void setDollForm(std::int32_t id);
std::int32_t dollForm();
// -1 changes nothing, 7 keeps the current mode, any other value is stored.
void setDollmakeMode(std::int32_t value);
std::int32_t dollmakeMode();
// The selection of value index 0..6 (getDollmakeSelection reads it).
void setDollmakeSelection(std::int32_t i, std::int32_t value);
// Tutorial mark 0..50; others read false and are ignored.
bool isDollTutorialDone(std::int32_t i);
void setDollTutorialDone(std::int32_t i, std::uint8_t value);

// New game: parameters, form and selections 0; only form 0 flagged; mode 4; tutorial marks 0.
void resetDollmake();
