// The doll-making, summary, play-go and recipe-idea kinds.
#include <cstdint>
#include <cstring>

#include "save/image/user_data_kinds.h"
#include "save/state/event_state.h"
#include "save/state/play_go_flag.h"
#include "save/state/recipe_idea_copy.h"
#include "save/state/save_summary.h"
#include "save/state/user_data_dollmake.h"
#include "save/state/user_data_party.h"
#include "save/state/user_data_services.h"

// The first five arrays have no keys, so their order is the format: changing it here without
// changing read() would put values in the wrong fields.
void UserDataDollmake::write() {
    DollmakeRecord& record = userDataDollmake();
    writeArray(record.parameters, sizeof record.parameters, 4);
    writeArray(&record.form, sizeof record.form, 4);
    writeArray(record.formFlags, sizeof record.formFlags, 1);
    writeArray(&record.mode, sizeof record.mode, 4);
    PartyValuesBlock& values = userDataPartyValues();
    // These values live in the shared party block but are saved with this kind.
    writeArray(values.dollmake, sizeof values.dollmake, 4);
    writeNamedArray("dollmake_tutorial", record.tutorial, sizeof record.tutorial, 1);
}

// Reads in the order of write(). The results of the single reads are not used, so an array that
// cannot be read does not make the kind fail.
bool UserDataDollmake::read() {
    DollmakeRecord& record = userDataDollmake();
    readArray(record.parameters, sizeof record.parameters, 4);
    readArray(&record.form, sizeof record.form, 4);
    readArray(record.formFlags, sizeof record.formFlags, 1);
    readArray(&record.mode, sizeof record.mode, 4);
    PartyValuesBlock& values = userDataPartyValues();
    readArray(values.dollmake, sizeof values.dollmake, 4);
    readNamedArray("dollmake_tutorial", record.tutorial, sizeof record.tutorial, 1);
    return true;
}

void UserDataInfo::write() { writeRaw(&saveSummary(), sizeof(SaveSummary), 4); }

bool UserDataInfo::read() {
    // Reading goes to a zeroed local first, so the live summary never holds a text whose last byte
    // is not yet set to zero.
    SaveSummary scratch{};
    const bool complete = readRaw(&scratch, sizeof scratch, 4);
    // A crafted slot cannot leave a text without its end.
    scratch.place[kSummaryTextSize - 1] = '\0';
    scratch.playTime[kSummaryTextSize - 1] = '\0';
    scratch.saveDate[kSummaryTextSize - 1] = '\0';
    // Happens after a short read as well: the caller gets false, yet the summary has been
    // replaced.
    saveSummary() = scratch;
    return complete;
}

void UserDataPlayGo::write() {
    // The flag is derived from the event at each save, so a value set earlier is overwritten.
    setPlayGoFlag(isEventExecuted(kPlayGoEvent) ? 1 : 0);
    const std::uint8_t flag = playGoFlag();
    writeRaw(&flag, 1, 4);
}

bool UserDataPlayGo::read() {
    std::uint8_t flag = 0;
    // Without the byte the current flag stays as it is.
    if (!readRaw(&flag, 1, 4)) return false;
    setPlayGoFlag(flag);
    return true;
}

void UserDataRecipeIdea::write() {
    // Must run before the copy is written, so that the arrays below hold the present state.
    userDataWorldServices().storeRecipeIdeaState();
    RecipeIdeaCopy& copy = userDataRecipeIdea();
    writeNamedArray("RecipeState", copy.ideaStates, sizeof copy.ideaStates, 2);
    writeNamedArray("BonusState", copy.bonusStates, sizeof copy.bonusStates, 2);
    writeNamedArray("BonusParam", copy.bonusParam, sizeof copy.bonusParam, 2);
    writeNamedArray("Progress", copy.progress, sizeof copy.progress, 2);
}

bool UserDataRecipeIdea::read() {
    RecipeIdeaCopy& copy = userDataRecipeIdea();
    readNamedArray("RecipeState", copy.ideaStates, sizeof copy.ideaStates, 2);
    readNamedArray("BonusState", copy.bonusStates, sizeof copy.bonusStates, 2);
    readNamedArray("BonusParam", copy.bonusParam, sizeof copy.bonusParam, 2);
    readNamedArray("Progress", copy.progress, sizeof copy.progress, 2);
    // Must follow the reads, since it hands on what they put in the copy.
    userDataWorldServices().loadRecipeIdeaState();
    return true;
}
