// What the save-data manager asks of the areas above the save data: the save-slot screen, the
// system file, the loaded game's start, the place texts of the save summary and the refreshes
// after a load, plus the five
// result flags that connect them to the manager's poll. The owners install their hooks at start-up;
// until then the neutral hooks answer failure (negative) and do nothing. Game thread only.
#pragma once

#include <cstdint>

class ByteBuffer;
class GameModeManager;

// The manager's two images, handed to the save-slot screen and the system-file functions; each
// pointer is null until an operation points it at the matching buffer.
struct SaveImagePair {
    ByteBuffer* user = nullptr;
    ByteBuffer* system = nullptr;
};

// Result flags (0 or 1), set by whoever finishes a step and cleared by SaveDataManager::poll.
extern std::uint8_t saveWrittenFlag;
extern std::uint8_t saveCancelledFlag;
extern std::uint8_t imageLoadedFlag;
extern std::uint8_t loadCancelledFlag;
extern std::uint8_t systemLoadedFlag;
// Clears all five flags.
void clearSaveResultFlags();

// Field entry kinds: a normal entry, and the entry after loading clear data.
constexpr std::int32_t kFieldEntryNormal = 0;
constexpr std::int32_t kFieldEntryAfterClearData = 3;

// Where a loaded game starts, from its save point: kind 0 a field position, 1 a world-map
// position (place pair (mapIndex, mode)); any other kind leaves the request at its defaults.
struct LoadedGameStart {
    std::int32_t kind = -1;
    std::int32_t mapIndex = 0;
    std::int32_t words[5] = {0, 0, 0, 0, 0};
    std::int32_t mode = 0;
};

class SaveDataHooks {
public:
    virtual ~SaveDataHooks() = default;
    // Reads the system file into pair.system (51,200 bytes, zero when there is no file) and sets
    // systemLoadedFlag; negative when an open or read fails (a missing file is no error).
    virtual std::int32_t readSystemFile(SaveImagePair&) { return -1; }
    // Writes pair.system coded as the system file, replacing the old file whole; negative when
    // the write fails (the old file then stays as it was).
    virtual std::int32_t writeSystemFile(SaveImagePair&) { return -1; }
    // Clear their flags and queue the save-slot screen in load or save direction; negative when
    // the screen cannot be requested.
    virtual std::int32_t openSaveSlotsForLoad(SaveImagePair&, GameModeManager*) { return -1; }
    virtual std::int32_t openSaveSlotsForSave(SaveImagePair&, bool, GameModeManager*) { return -1; }
    // After a user image was applied: the player character list is emptied.
    virtual void resetPlayerCharaList() {}

    // The loaded game's start: the now-loading indicator, the field entry kind (0 normal, 3
    // after clear data), and on layer 0 of the manager a clear, then the start's mode pushed as
    // a group (the advertisement overlay reset first).
    virtual void setNowLoadingActive(bool, bool) {}
    virtual void setFieldEntryKind(std::int32_t) {}
    virtual void startLoadedGame(GameModeManager*, const LoadedGameStart&) {}
    // A new mode manager for a loaded game when the save-data manager has none; the application
    // releases it at shutdown. Null when none can be had.
    virtual GameModeManager* createModeManager() { return nullptr; }
    // The save summary's place: a field map's name, or a world-map place's text as its event
    // has run; null when the index names none.
    virtual const char* fieldMapName(std::int32_t) { return nullptr; }
    virtual const char* worldPlaceText(std::int32_t) { return nullptr; }
};

// The installed hooks (the neutral ones when none is installed).
SaveDataHooks& saveDataHooks();
// Installs hooks that outlive their use; null restores the neutral ones.
void setSaveDataHooks(SaveDataHooks* hooks);
