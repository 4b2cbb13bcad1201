// The save-data manager's operations, image building and parsing, and poll.
#include "save/image/save_data_manager.h"

#include <cstring>
#include <string>
#include <utility>

#include "app/memory/text.h"
#include "platform/win32/win32_window.h"
#include "save/achievement/achievement_bridge.h"
#include "save/image/save_image.h"
#include "save/image/system_data.h"
#include "save/image/user_data_kinds.h"
#include "save/options/system_options.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "save/state/global_state.h"
#include "save/state/save_summary.h"
#include "save/state/user_data_item.h"

namespace {

// The message texts in code page 932.
constexpr const char* kSaveMgrUserSaveFailedText =
    "User \x83\x5a\x81\x5b\x83\x75\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42"
    " err: %d\n";
constexpr const char* kSaveMgrSystemSaveFailedText =
    "System "
    "\x83\x5a\x81\x5b\x83\x75\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42"
    " err: %d\n";
constexpr const char* kSaveMgrUserLoadFailedText =
    "user \x83\x8d\x81\x5b\x83\x68\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42"
    " err: %d\n";

// The format must consume exactly one int, since err is the only argument passed. The box has no
// owner window and blocks the calling thread until it is dismissed.
void saveMgrShowBox(const char* caption, const char* format, std::int32_t err) {
    const std::string text = format_string(format, static_cast<int>(err));
    win32::MessageBoxA(nullptr, text.c_str(), caption, win32::MB_TOPMOST | win32::MB_OK);
}

bool saveMgrKeyIs(const UserDataBase& kind, const char* key) {
    return std::strcmp(kind.keyName(), key) == 0;
}

// The result of a failed read of this kind: "PlayGo" and "party" stop the load.
std::int32_t saveMgrFailedReadResult(const UserDataBase& kind) {
    if (saveMgrKeyIs(kind, "PlayGo")) return kSaveResultPlayGo;
    if (saveMgrKeyIs(kind, "party")) return kSaveResultHeaderOrParty;
    // Zero tells deserialize to go on with the next kind, so one unreadable block does not cost
    // the rest of the image.
    return 0;
}

}  // namespace

void showUserSaveFailedBox(std::int32_t err) {
    saveMgrShowBox("save", kSaveMgrUserSaveFailedText, err);
}

SaveDataManager::SaveDataManager(GameModeManager* owner)
    : SaveDataManager(owner, createUserKindList(), createSystemKindList()) {}

SaveDataManager::SaveDataManager(GameModeManager* owner, UserDataKindList userKinds,
                                 UserDataKindList systemKinds)
    : m_owner(owner), m_userKinds(std::move(userKinds)), m_systemKinds(std::move(systemKinds)) {}

SaveDataManager::~SaveDataManager() {
    m_userKinds.clear();
    m_systemKinds.clear();
    m_systemImage.free();
    m_userImage.free();
}

std::int32_t SaveDataManager::serialize(bool system) {
    const bool ok = system ? writeSaveImage(m_systemKinds, m_systemImage, kSystemImageSize)
                           : writeSaveImage(m_userKinds, m_userImage, kUserImageSize);
    return ok ? 0 : -1;
}

// Any header code but the accepted one is returned before a kind is touched. Kinds are then read
// in list order; when a failure stops the load, the kinds before it have already been read and are
// not rolled back here.
std::int32_t SaveDataManager::deserialize(bool system) {
    ByteBuffer& image = system ? m_systemImage : m_userImage;
    const std::int32_t header = testSaveImageHeader(image);
    if (header != kImageHeaderAccepted) return header;
    for (const UserDataKindPtr& kind : system ? m_systemKinds : m_userKinds) {
        if (!kind) continue;
        if (readKindBlock(*kind, image) != KindReadResult::failed) continue;
        const std::int32_t stop = saveMgrFailedReadResult(*kind);
        if (stop != 0) return stop;
    }
    return 0;
}

// Reads only the first kind whose key matches. The result is also 0 for a null key or one that no
// kind has, so 0 does not prove that anything was read.
std::int32_t SaveDataManager::loadKind(bool system, const char* key) {
    ByteBuffer& image = system ? m_systemImage : m_userImage;
    const std::int32_t header = testSaveImageHeader(image);
    if (header != kImageHeaderAccepted) return header;
    for (const UserDataKindPtr& kind : system ? m_systemKinds : m_userKinds) {
        if (!kind || key == nullptr || !saveMgrKeyIs(*kind, key)) continue;
        if (readKindBlock(*kind, image) == KindReadResult::failed)
            return saveMgrFailedReadResult(*kind);
        return 0;
    }
    return 0;
}

std::int32_t SaveDataManager::prepareSave(bool withSystem) {
    // Refreshes the place, play time and save time before the user image is built, so a kind that
    // stores them writes current values.
    buildSaveTitle();
    if (serialize(false) != 0) {
        saveMgrShowBox("save", kSaveMgrUserSaveFailedText, kSaveUserImageFailed);
        return kSaveUserImageFailed;
    }
    if (withSystem) {
        // Must come before serialize(true), or the system image would be built without the merged
        // unlocks.
        mergeUnlocksIntoSystemData();
        if (serialize(true) != 0) {
            saveMgrShowBox("save", kSaveMgrSystemSaveFailedText, kSaveSystemImageFailed);
            return kSaveSystemImageFailed;
        }
    }
    // Set only once the images are built, so a failed build leaves the pair as it was. Without
    // withSystem, pair.system keeps whatever an earlier operation put there.
    m_imagePair.user = &m_userImage;
    if (withSystem) m_imagePair.system = &m_systemImage;
    return 0;
}

std::int32_t SaveDataManager::save(bool withSystem) {
    const std::int32_t prepared = prepareSave(withSystem);
    if (prepared != 0) return prepared;
    // Success here means only that the screen was requested. Whether the save was written or
    // cancelled arrives later through the flags that poll reads.
    if (saveDataHooks().openSaveSlotsForSave(m_imagePair, withSystem, m_owner) < 0)
        return kSaveRequestFailed;
    return 0;
}

std::int32_t SaveDataManager::prepareUserSave() {
    const std::int32_t prepared = prepareSave(false);
    return prepared < 0 ? prepared : 0;
}

std::int32_t SaveDataManager::saveSystem() {
    // Cleared first so that a leftover flag cannot make poll report a write when this one fails.
    saveWrittenFlag = 0;
    if (serialize(true) != 0) {
        saveMgrShowBox("save", kSaveMgrSystemSaveFailedText, kSaveSystemImageFailed);
        return kSaveSystemImageFailed;
    }
    buildSaveTitle();
    m_imagePair.system = &m_systemImage;
    if (saveDataHooks().writeSystemFile(m_imagePair) < 0) return kSaveRequestFailed;
    // The write has finished by now, with no screen in between, so the flag is raised here for
    // poll to report.
    saveWrittenFlag = 1;
    return 0;
}

std::int32_t SaveDataManager::prepareLoad() {
    // A leftover flag would make poll apply the buffer before the new image has been read into it.
    imageLoadedFlag = 0;
    m_imagePair.user = &m_userImage;
    if (m_userImage.allocate(kUserImageSize) == nullptr) return kSaveRequestFailed;
    m_userImage.setLength(0, 0);
    return 0;
}

std::int32_t SaveDataManager::loadUser() {
    if (prepareLoad() != 0) return kSaveRequestFailed;
    if (saveDataHooks().openSaveSlotsForLoad(m_imagePair, m_owner) < 0) return kSaveRequestFailed;
    return 0;
}

// Only fills the image. The system kinds take their values later, when poll sees systemLoadedFlag
// and calls applySystemLoad.
std::int32_t SaveDataManager::loadSystem() {
    m_imagePair.system = &m_systemImage;
    if (m_systemImage.allocate(kSystemImageSize) == nullptr) return kSaveRequestFailed;
    m_systemImage.setLength(0, 0);
    if (saveDataHooks().readSystemFile(m_imagePair) < 0) return kSaveRequestFailed;
    return 0;
}

std::int32_t SaveDataManager::applyUserLoad() {
    std::int32_t result = deserialize(false);
    // An empty image holds no game: nothing was applied, so it is no load.
    if (result == kImageEmpty) result = kSavePollApplyFailed;
    if (result < 0) {
        saveMgrShowBox("load", kSaveMgrUserLoadFailedText, result);
        return result;
    }
    // Reached only after a successful read, so a failed load leaves the unlock requests and the
    // character list alone.
    AchievementBridge::clearUnlockRequests();
    saveDataHooks().resetPlayerCharaList();
    return 0;
}

std::int32_t SaveDataManager::applySystemLoad() {
    const std::int32_t result = deserialize(true);
    // Every nonzero result counts as failure, and positive codes such as a header state become
    // kSavePollApplyFailed. Volumes are therefore applied only after a successful read.
    if (result != 0) return result < 0 ? result : kSavePollApplyFailed;
    applyOptionVolumes();
    return 0;
}

// Reports one result per call in a fixed order and leaves the other flags for later calls. With
// saveWrittenFlag and imageLoadedFlag both set, the first call returns kSavePollWritten and the
// second applies the image. A cancel also drops the matching success flags.
std::int32_t SaveDataManager::poll() {
    // A scripted result is used once and leaves the flags untouched.
    if (m_pollScripted) {
        m_pollScripted = false;
        return m_scriptedPoll;
    }
    if (saveCancelledFlag != 0) {
        saveCancelledFlag = 0;
        saveWrittenFlag = 0;
        return kSavePollSaveCancelled;
    }
    if (saveWrittenFlag != 0) {
        saveWrittenFlag = 0;
        return kSavePollWritten;
    }
    if (loadCancelledFlag != 0) {
        loadCancelledFlag = 0;
        imageLoadedFlag = 0;
        systemLoadedFlag = 0;
        return kSavePollLoadCancelled;
    }
    if (imageLoadedFlag != 0) {
        // Cleared before applying, so a failed image is not applied again on the next poll.
        imageLoadedFlag = 0;
        const std::int32_t r = applyUserLoad();
        // These two codes pass through so the caller can tell them apart; other negative results
        // merge into one.
        if (r == kSaveResultHeaderOrParty || r == kSaveResultPlayGo) return r;
        return r < 0 ? kSavePollApplyFailed : kSavePollUserLoaded;
    }
    if (systemLoadedFlag != 0) {
        systemLoadedFlag = 0;
        return applySystemLoad() == 0 ? kSavePollSystemLoaded : kSavePollApplyFailed;
    }
    return kSavePollIdle;
}

std::int32_t SaveDataManager::ensureModeManager() {
    // A created manager is kept, so later saves and loads hand the same one to the hooks.
    if (m_owner == nullptr) m_owner = saveDataHooks().createModeManager();
    enterLoadedGame(m_owner);
    return 1;
}

void SaveDataManager::enterLoadedGame(GameModeManager* modeManager) {
    SaveDataHooks& hooks = saveDataHooks();
    hooks.setNowLoadingActive(true, true);
    const SavePoint point = loadSavePoint();
    // Value 2 is lowered to 1 as it is used, so a second entry with the flag unchanged takes the
    // normal kind.
    if (getEventFlag(kEventFlagClear) == 2) {
        setEventFlag(kEventFlagClear, 1);
        hooks.setFieldEntryKind(kFieldEntryAfterClearData);
    } else {
        hooks.setFieldEntryKind(kFieldEntryNormal);
    }
    LoadedGameStart start;
    start.kind = point.words[0];
    // An index of -1 is passed on as 0. Words 2 to 6 of the save point become the five start
    // words, and word 7 the mode.
    start.mapIndex = point.words[1] == -1 ? 0 : point.words[1];
    for (int i = 0; i < 5; ++i) start.words[i] = point.words[2 + i];
    start.mode = point.words[7];
    // Field starts only: a world-map start (kind 1) leaves the threshold and the event check as
    // they are.
    if (start.kind == 0) {
        setNewItemThreshold(userDataItem().itemSerial);
        clearEventCheck();
    }
    // Without a manager there is nowhere to start the game.
    if (modeManager != nullptr) hooks.startLoadedGame(modeManager, start);
}

void SaveDataManager::buildSaveTitle() {
    const SavePoint point = loadSavePoint();
    const char* place = nullptr;
    if (point.words[0] == 0) place = saveDataHooks().fieldMapName(point.words[1]);
    if (point.words[0] == 1) place = saveDataHooks().worldPlaceText(point.words[1]);
    // Another kind, or a hook that returns null, stores an empty place, so the text of an earlier
    // save does not linger.
    setInfoPlace(place != nullptr ? place : "");

    // For example, 3725 seconds gives 1 hour, 62 % 60 = 2 minutes and 5 seconds, shown as
    // 001:02:05. Three digits are a minimum width, so 1000 hours prints four.
    const std::int32_t seconds = getPlaySeconds();
    const std::string playTime =
        format_string("Play Time: %03d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    setInfoPlayTime(playTime.c_str());

    win32::SYSTEMTIME local{};
    win32::GetLocalTime(&local);
    // The day of the week comes before the day of the month, as in SYSTEMTIME; swapping them would
    // still compile.
    setInfoSaveTime(SaveTime{local.wYear, local.wMonth, local.wDayOfWeek, local.wDay, local.wHour,
                             local.wMinute, local.wSecond, local.wMilliseconds});
}
