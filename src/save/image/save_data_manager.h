// The save-data manager: carries one save, load, system save or system load from its request to
// the final code of its poll. It owns both kind lists and both images; the save-slot screen and
// the system file are reached through the save-data hooks, and results come back through the
// five result flags. Game thread only.
#pragma once

#include <cstdint>

#include "app/memory/byte_buffer.h"
#include "save/image/save_data_hooks.h"
#include "save/image/user_data_base.h"

class GameModeManager;

// Poll results.
constexpr std::int32_t kSavePollIdle = 999;
constexpr std::int32_t kSavePollUserLoaded = 1;
constexpr std::int32_t kSavePollWritten = 2;
constexpr std::int32_t kSavePollSystemLoaded = 3;
constexpr std::int32_t kSavePollLoadCancelled = 4;
constexpr std::int32_t kSavePollSaveCancelled = 5;
constexpr std::int32_t kSavePollApplyFailed = -1;
constexpr std::int32_t kSaveResultHeaderOrParty = -3;
constexpr std::int32_t kSaveResultPlayGo = -4;
// Operation results.
constexpr std::int32_t kSaveRequestFailed = -10;
constexpr std::int32_t kSaveSystemImageFailed = -1023;
constexpr std::int32_t kSaveUserImageFailed = -1024;

// The manager's "save" message box of a failed user save, with its error number.
void showUserSaveFailedBox(std::int32_t err);

class SaveDataManager {
public:
    // Creates both kind lists (the user list, then the system list).
    explicit SaveDataManager(GameModeManager* owner);
    // With the given lists instead (tests supply kinds whose reads fail).
    SaveDataManager(GameModeManager* owner, UserDataKindList userKinds,
                    UserDataKindList systemKinds);
    ~SaveDataManager();
    SaveDataManager(const SaveDataManager&) = delete;
    SaveDataManager& operator=(const SaveDataManager&) = delete;

    // Builds the user or system image, zero-filled to its full size. 0, or -1 when the image
    // could not be had or its blocks did not fit.
    std::int32_t serialize(bool system);
    // Reads the image into its kinds: 100 for an empty image, -3 for a rejected header, -4 when
    // "PlayGo" failed, -3 when "party" failed (later kinds untouched), else 0.
    std::int32_t deserialize(bool system);
    // As deserialize, but only the kind with this key is read (0 also when there is none).
    std::int32_t loadKind(bool system, const char* key);

    // Builds the user image (and with withSystem, after merging the unlocks, the system image).
    // 0; -1024 or -1023 (with a message box) when an image could not be built.
    std::int32_t prepareSave(bool withSystem);
    // prepareSave, then the save-slot screen in save direction; -10 when it cannot be requested.
    std::int32_t save(bool withSystem);
    std::int32_t prepareUserSave();
    // Writes the system file from the system data in memory and sets saveWrittenFlag: 0; -1023
    // when the image could not be built, -10 when the write failed (the flag stays clear).
    std::int32_t saveSystem();
    // Opens the save-slot screen in load direction with an empty user image; -10 when it cannot
    // be requested.
    std::int32_t loadUser();
    // As loadUser without the screen.
    std::int32_t prepareLoad();
    // Reads the system file into the system image; -10 when the read failed.
    std::int32_t loadSystem();

    // Applies the user image; 0, or the negative result (with the load message box). An empty
    // image is no load: nothing is applied and the result is -1.
    std::int32_t applyUserLoad();
    // Applies the system image; 0, or non-zero when it was empty or rejected.
    std::int32_t applySystemLoad();
    // The first finished step as a code (see the kSavePoll constants); 999 while nothing is.
    std::int32_t poll();
    // Tests: the next poll answers `code` without looking at or clearing any flag (once).
    void scriptNextPoll(std::int32_t code) {
        m_scriptedPoll = code;
        m_pollScripted = true;
    }

    // After a load: without an owner a new mode manager becomes the owner (it is not deleted
    // here); then the loaded game is entered on it. 1.
    std::int32_t ensureModeManager();
    // Starts the game at the save point on layer 0 of modeManager: a field or world-map request,
    // work flag 1 from 2 to 1 with field entry kind 3 (else kind 0), and for a field position the
    // new-item threshold moved to the serial counter and the event check cleared.
    void enterLoadedGame(GameModeManager* modeManager);
    // Fills the save summary: place text of the save point, "Play Time: %03d:%02d:%02d" and the
    // local time.
    void buildSaveTitle();

    GameModeManager* owner() const { return m_owner; }
    SaveImagePair& imagePair() { return m_imagePair; }
    ByteBuffer& userImage() { return m_userImage; }
    ByteBuffer& systemImage() { return m_systemImage; }
    const UserDataKindList& userKinds() const { return m_userKinds; }
    const UserDataKindList& systemKinds() const { return m_systemKinds; }

private:
    GameModeManager* m_owner = nullptr;
    SaveImagePair m_imagePair;
    ByteBuffer m_userImage;
    ByteBuffer m_systemImage;
    UserDataKindList m_userKinds;
    UserDataKindList m_systemKinds;
    std::int32_t m_scriptedPoll = 0;
    bool m_pollScripted = false;
};
