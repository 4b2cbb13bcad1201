// What the friendship, rumor, event-management, recipe-idea and new-game code of the user data
// asks of the areas above the save data: whether the application's loading step has finished,
// the rumor table's rows, the event-management table, the encyclopedia's recipe-idea rows, and
// synthesis's live recipe-idea state (copied into the user data before a save, restored from it
// after a load, rebuilt for a new game). The program's entry installs the areas' implementation;
// tests install their own. The neutral services know no rows, have loading unfinished and do
// nothing. Game thread only.
#pragma once

#include <cstdint>

// One row of the rumor table.
struct RumorTableRow {
    std::int32_t count = 0;     // the counter a new offer starts with
    std::int32_t deadline = 0;  // days an offer stays
    std::int32_t interval = 0;  // days before a removed rumor may come back
    bool redo = false;          // comes back after it was removed
    bool registered = false;    // listed among the registered rumors
};

// One entry of the event-management table: its start event and three end events (-1 none).
struct EventManagementEvents {
    std::int32_t startEvent = -1;
    std::int32_t endEvents[3] = {-1, -1, -1};
};

// One recipe-idea row of the encyclopedia.
struct LibraryRecipeRow {
    std::int32_t item = -1;
    bool startFlag1 = false;
    bool startFlag2 = false;
    std::int32_t group = 0;  // 0..4
};

class UserDataWorldServices {
public:
    virtual ~UserDataWorldServices() = default;

    // The application's loaded flag: false until its loading step has finished.
    virtual bool isLoadingFinished() { return false; }

    // The row of rumor id 0..493; false when the table has none.
    virtual bool rumorRow(std::int32_t, RumorTableRow&) { return false; }
    // Entry 0..136 of the event-management table; false when there is none.
    virtual bool eventManagementEntry(std::int32_t, EventManagementEvents&) { return false; }
    // The recipe-idea rows, in table order.
    virtual std::int32_t libraryRecipeRowCount() { return 0; }
    virtual bool libraryRecipeRow(std::int32_t, LibraryRecipeRow&) { return false; }

    // Synthesis's live recipe-idea state: copied into the user data's copy; restored from it;
    // rebuilt for a new game (ending with the restore).
    virtual void storeRecipeIdeaState() {}
    virtual void loadRecipeIdeaState() {}
    virtual void resetRecipeIdeaState() {}
};

// The installed services (the neutral ones when none is installed).
UserDataWorldServices& userDataWorldServices();
// Installs services that outlive their use; null restores the neutral ones.
void setUserDataWorldServices(UserDataWorldServices* services);
