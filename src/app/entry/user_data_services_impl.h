// The user data's services answered by the areas above it: the framework's loaded flag, the
// field's rumor table, the event scripts' event-management table, the encyclopedia's recipe-idea
// rows and synthesis's live recipe-idea state. The program's entry installs them for the run.
// Game thread only.
#pragma once

#include <cstdint>

#include "save/state/user_data_services.h"

class UserDataWorldServicesImpl : public UserDataWorldServices {
public:
    bool isLoadingFinished() override;
    bool rumorRow(std::int32_t id, RumorTableRow& out) override;
    bool eventManagementEntry(std::int32_t i, EventManagementEvents& out) override;
    std::int32_t libraryRecipeRowCount() override;
    bool libraryRecipeRow(std::int32_t i, LibraryRecipeRow& out) override;
    void storeRecipeIdeaState() override;
    void loadRecipeIdeaState() override;
    void resetRecipeIdeaState() override;
};

// Installs the process's UserDataWorldServicesImpl; uninstall restores the neutral services.
void installUserDataWorldServices();
void uninstallUserDataWorldServices();
bool userDataWorldServicesInstalled();

class ScopedUserDataWorldServices {
public:
    ScopedUserDataWorldServices() { installUserDataWorldServices(); }
    ~ScopedUserDataWorldServices() { uninstallUserDataWorldServices(); }
    ScopedUserDataWorldServices(const ScopedUserDataWorldServices&) = delete;
    ScopedUserDataWorldServices& operator=(const ScopedUserDataWorldServices&) = delete;
};
