// The user data's doll-making values.
#include "save/state/user_data_dollmake.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

DollmakeRecord g_dollmake{};

// One past the last form 19, so it never collides with a real form id.
constexpr std::int32_t kDollFormKeep = 20;
constexpr std::int32_t kDollModeKeep = 7;
constexpr std::int32_t kDollModeNewGame = 4;

bool dollIndexValid(std::int32_t i, std::int32_t count) { return i >= 0 && i < count; }

}  // namespace

DollmakeRecord& userDataDollmake() { return g_dollmake; }

std::int32_t dollParameter(std::int32_t i) {
    // A result of 0 can mean a stored 0 or an index outside 0..3.
    return dollIndexValid(i, kDollParameters) ? g_dollmake.parameters[i] : 0;
}

void setDollParameter(std::int32_t i, std::int32_t value) {
    if (dollIndexValid(i, kDollParameters)) g_dollmake.parameters[i] = value;
}

bool isDollFormFlagSet(std::int32_t id) {
    return dollIndexValid(id, kDollForms) && g_dollmake.formFlags[id] != 0;
}

void setDollFormFlag(std::int32_t id, std::uint8_t value) {
    if (dollIndexValid(id, kDollForms)) g_dollmake.formFlags[id] = value;
}

std::int32_t countDollFormFlags() {
    // Any non-zero flag counts once, whatever its value.
    return static_cast<std::int32_t>(std::count_if(std::begin(g_dollmake.formFlags),
                                                   std::end(g_dollmake.formFlags),
                                                   [](std::uint8_t flag) { return flag != 0; }));
}

void setDollForm(std::int32_t id) {
    if (id == -1 || id == kDollFormKeep) return;
    // Ids are not checked against the form range, so dollForm() can return one for which
    // isDollFormFlagSet() reads false. The form's flag is not set here either.
    g_dollmake.form = id;
}

std::int32_t dollForm() { return g_dollmake.form; }

void setDollmakeMode(std::int32_t value) {
    if (value == -1 || value == kDollModeKeep) return;
    g_dollmake.mode = value;
}

std::int32_t dollmakeMode() { return g_dollmake.mode; }

void setDollmakeSelection(std::int32_t i, std::int32_t value) {
    // Written to the party values and not to g_dollmake, so the party rules see the change at
    // once.
    if (dollIndexValid(i, kDollmakeValues)) userDataPartyValues().dollmake[i] = value;
}

bool isDollTutorialDone(std::int32_t i) {
    return dollIndexValid(i, kDollTutorialMarks) && g_dollmake.tutorial[i] != 0;
}

void setDollTutorialDone(std::int32_t i, std::uint8_t value) {
    if (dollIndexValid(i, kDollTutorialMarks)) g_dollmake.tutorial[i] = value;
}

void resetDollmake() {
    // Clearing comes first, since form 0's flag and the mode are non-zero starting values that it
    // would wipe.
    std::memset(&g_dollmake, 0, sizeof g_dollmake);
    g_dollmake.formFlags[0] = 1;
    g_dollmake.mode = kDollModeNewGame;
    // The selections live outside the record and need their own clearing; the other party values
    // are left alone.
    std::memset(userDataPartyValues().dollmake, 0, sizeof userDataPartyValues().dollmake);
}
