// The process's main routine, the game thread and the root path prefix.
#include "app/entry/entry.h"

#include <cstddef>
#include <cstring>

#include "app/entry/battle_request_services_impl.h"
#include "app/entry/camera_mode_services.h"
#include "app/entry/event_bridge_services_impl.h"
#include "app/entry/event_management_notices_impl.h"
#include "app/entry/frame.h"
#include "app/entry/item_world_services.h"
#include "app/entry/music_pack_services_impl.h"
#include "app/entry/reward_services_impl.h"
#include "app/entry/sound_services_impl.h"
#include "app/entry/system_data_services_impl.h"
#include "app/entry/user_data_services_impl.h"
#include "app/entry/widget_services.h"
#include "app/framework/active_object_registry.h"
#include "app/framework/framework.h"
#include "app/framework/framework_services.h"
#include "app/framework/now_loading.h"
#include "app/memory/random.h"
#include "app/modes/game_mode.h"
#include "app/modes/game_mode_manager.h"
#include "app/modes/manager_list.h"
#include "battle/event_battle.h"
#include "dollmake/costume/costume_event_services.h"
#include "event/camera_services.h"
#include "event/chara/chara_services.h"
#include "event/services/event_area_services.h"
#include "field/chara/field_camera_services.h"
#include "field/world/field_event_services.h"
#include "library/clip/library_event_services.h"
#include "menu/calendar/calendar_event_services.h"
#include "platform/win32/win32.h"
#include "quest/quest_event_services.h"
#include "save/achievement/store_bridge.h"
#include "scene/services/scene_queries.h"
#include "shop/shop_event_services.h"
#include "sound/movie/movie_player.h"
#include "worldmap/world_map_event_services.h"

namespace {

using vantor::VNFramework;

constexpr char kInstanceName[] = "Z64Steam";
constexpr unsigned kGameThreadStack = 0x10000;
constexpr win32::DWORD kStartPollMilliseconds = 1000;
constexpr win32::DWORD kPumpPollMilliseconds = 10;
// The first frame after which the debug output may note the resident memory, for comparison with
// the end; it waits for the loading step to be done, so that what it loads is not growth.
constexpr unsigned long kResidentMemoryFrame = 100;

constexpr char kRootPrefix[] = "ROOT:";
constexpr std::size_t kRootBufferSize = 512;
char g_rootPath[kRootBufferSize];
std::size_t g_rootPrefixLength = 0;

ProcessFlags g_flags;

// The game thread's message pump between frames. A quit or close message ends the pass and is
// not dispatched; the indicator steps aside while window messages are handled.
void pumpGameMessages(VNFramework& framework) {
    vantor::VNNowLoading* indicator = nullptr;
    bool indicatorWasActive = false;
    bool first = true;
    win32::MSG msg{};
    while (win32::PeekMessageA(&msg, nullptr, 0, 0, win32::PM_REMOVE)) {
        if (msg.message == win32::WM_QUIT || msg.message == win32::WM_CLOSE) {
            g_flags.quitRequested.store(1);
            break;
        }
        if (first) {
            first = false;
            indicator = framework.getNowLoading();
            if (indicator != nullptr) {
                indicatorWasActive = indicator->isActive();
                if (indicatorWasActive) indicator->setActive(false, true);
            }
        }
        if (framework.dialogWindow != nullptr &&
            win32::IsDialogMessageA(framework.dialogWindow, &msg)) {
            continue;
        }
        win32::TranslateMessage(&msg);
        win32::DispatchMessageA(&msg);
    }
    if (indicatorWasActive) indicator->setActive(true, true);
}

void noteResidentMemory(const char* when, unsigned long frames) {
    if (!vantor::isDebugOutputOn()) return;
    vantor::debugPrint("z64: resident memory %s %lu frames: %zu KiB\n", when, frames,
                       vantor::getResidentMemory() / 1024);
}

bool entryFrameworkQuitting() {
    const VNFramework* framework = vantor::getFramework();
    return framework != nullptr && framework->exitRequested.load() != 0;
}

void runGameThread(VNFramework& framework) {
    vantor::setDeviceLostCallbacks(&vantor::onDeviceLostCallback, &vantor::onDeviceResetCallback);
    vantor::setSceneQueries(&entryFrameworkQuitting, &vantor::isDeviceRecovering);
    vantor::setMovieDeviceLostQuery(&vantor::isDeviceLost);
    if (framework.initialize(0, 0) != 0) {
        framework.finalize();
        g_flags.initFailed.store(1);
        g_flags.started.store(1);
        return;
    }
    g_flags.started.store(1);
    unsigned long frames = 0;
    bool residentNoted = false;
    if (g_flags.quitRequested.load() == 0) {
        for (;;) {
            if (framework.exitRequested.load() != 0) break;
            vantor::doFrame();
            if (++frames >= kResidentMemoryFrame && !residentNoted &&
                framework.loaded.load() != 0) {
                noteResidentMemory("after", frames);
                residentNoted = true;
            }
            pumpGameMessages(framework);
            if (g_flags.quitRequested.load() != 0) break;
        }
    }
    // A quit or close ends the game for the loading thread too: its load step, which may be
    // waiting for the boot sequence that no longer runs, stops before its next step.
    if (g_flags.quitRequested.load() != 0) vantor::requestExit();
    // The mode managers a loaded game created go before the framework releases what they use.
    releaseAdoptedGameModeManagers();
    if (!residentNoted) noteResidentMemory("after", frames);
    noteResidentMemory("at the end, after", frames);
    g_flags.finished.store(1);
}

unsigned gameThreadEntry(void* framework) {
    runGameThread(*static_cast<VNFramework*>(framework));
    return 0;
}

// The entry thread's own queue, kept alive while the indicator is on screen.
void pumpEntryMessages(VNFramework& framework) {
    const vantor::VNNowLoading* indicator = framework.getNowLoading();
    if (indicator == nullptr || !indicator->isActive()) return;
    win32::MSG msg{};
    while (win32::PeekMessageA(&msg, nullptr, 0, 0, win32::PM_REMOVE)) {
        win32::TranslateMessage(&msg);
        win32::DispatchMessageA(&msg);
    }
}

}  // namespace

ProcessFlags& processFlags() { return g_flags; }

void resetProcessFlags() {
    g_flags.started.store(0);
    g_flags.initFailed.store(0);
    g_flags.quitRequested.store(0);
    g_flags.finished.store(0);
}

int winMain(VNFramework& framework) {
    win32::HANDLE mutex = createInstanceMutex(kInstanceName);
    if (mutex == nullptr) return 0;
    if (!initStoreApi()) {
        vantor::debugPrint("z64: the store platform is not available; the program ends\n");
        win32::CloseHandle(mutex);
        return 0;
    }
    // The item rules answer from the field and the quest board, the party rules' follower
    // rebuild from the event area, and the clock reaches the field, world map, quest board and
    // calendar display, for the whole run.
    const ScopedItemWorldServices worldServices;
    const ScopedPartyWorldServices partyWorldServices;
    const ScopedClockWorldServices clockWorldServices;
    const ScopedSaveDataHooks saveHooks;
    // The save data's other neighbours: system data's costume tables, the music packs, the
    // reward bundles' item templates and gimmicks, the user data's tables above it, and the
    // event bridges to the newest game-mode manager.
    const ScopedSystemDataServices systemDataServices;
    const ScopedMusicPackServices musicPackServices;
    // The sound calls' registry, music selections, heard music and voice options.
    const ScopedSoundServices soundCallServices;
    const ScopedRewardServices rewardServices;
    const ScopedUserDataWorldServices userDataWorldServices;
    const ScopedEventBridgeServices eventBridgeServices;
    // The ledger announces newly started entries on the field's marquee.
    const ScopedEventManagementNotices ledgerNotices;
    // Layouts' model nodes take their characters from the event area, and the cameras and
    // effects their event positions.
    vantor::installEventCharaServices();
    const ScopedCameraEventServices cameraEventServices(&vantor::eventCameraServices());
    // The post effects follow the field's camera holder.
    const ScopedCameraFieldServices cameraFieldServices(&fieldCameraServices());
    // The cameras' cross-fades go to the newest game-mode manager.
    const ScopedCameraModeServices cameraModeServices(&gameCameraModeServices());
    // The widgets' message files, speakers and event state.
    const ScopedWidgetEventServices widgetEventServices(&gameWidgetServices());
    // Event commands and conditions reach the field world, the world map, scripted battles, the
    // quest board and rumors, the shops, the calendar display and the costumes.
    const ScopedEventFieldServices installedFieldServices(&fieldEventServices());
    const ScopedEventWorldMapServices installedWorldMapServices(&worldMapEventServices());
    const ScopedEventBattleServices installedBattleServices(&battleEventServices());
    // A scripted battle files its request with the newest game-mode manager.
    const ScopedBattleRequestServices installedBattleRequests(&managerBattleRequests());
    const ScopedEventQuestServices installedQuestServices(&questEventServices());
    const ScopedEventShopServices installedShopServices(&shopEventServices());
    const ScopedEventMenuServices installedMenuServices(&calendarEventServices());
    const ScopedEventDollMakeServices installedDollMakeServices(&costumeEventServices());
    // The field's clip list is the encyclopedia's window.
    const ScopedEventLibraryServices installedLibraryServices(&libraryEventServices());
    onProcessStart();
    win32::MSG peeked{};
    win32::PeekMessageA(&peeked, nullptr, 0, 0, win32::PM_NOREMOVE);

    win32::HANDLE thread =
        win32::BeginThreadEx(kGameThreadStack, &gameThreadEntry, &framework, 0, nullptr);
    if (thread == nullptr) {
        // Without a game thread nothing would ever report start-up: end as a failed start.
        shutdownStoreApi();
        win32::CloseHandle(mutex);
        return 1;
    }
    while (g_flags.started.load() == 0) win32::Sleep(kStartPollMilliseconds);
    if (g_flags.initFailed.load() != 0) {
        // The game thread has finalised the framework and is ending.
        win32::WaitForSingleObject(thread, win32::INFINITE);
        win32::CloseHandle(thread);
        win32::CloseHandle(mutex);
        return 1;
    }

    while (framework.exitRequested.load() == 0 && g_flags.quitRequested.load() == 0 &&
           g_flags.finished.load() == 0) {
        pumpEntryMessages(framework);
        win32::Sleep(kPumpPollMilliseconds);
    }
    win32::WaitForSingleObject(thread, win32::INFINITE);
    win32::CloseHandle(thread);
    shutdownStoreApi();
    framework.finalize();
    onProcessStop();
    win32::CloseHandle(mutex);
    return 0;
}

win32::HANDLE createInstanceMutex(const char* name) {
    win32::SECURITY_DESCRIPTOR descriptor{};
    win32::InitializeSecurityDescriptor(&descriptor, win32::SECURITY_DESCRIPTOR_REVISION);
    // A null access list: any process may open the lock.
    win32::SetSecurityDescriptorDacl(&descriptor, win32::TRUE, nullptr, win32::FALSE);
    win32::SECURITY_ATTRIBUTES attributes{sizeof(attributes), &descriptor, win32::TRUE};
    win32::HANDLE mutex = win32::CreateMutexA(&attributes, win32::FALSE, name);
    const win32::DWORD error = win32::GetLastError();
    if (mutex != nullptr && error == win32::ERROR_ALREADY_EXISTS) {
        win32::CloseHandle(mutex);
        vantor::debugPrint("z64: another copy of the program is running; this one ends\n");
        return nullptr;
    }
    if (mutex == nullptr) {
        vantor::debugPrint(
            "z64: the single-instance lock %s could not be taken (%s); the program ends\n", name,
            error == win32::ERROR_FILENAME_EXCED_RANGE ? "its name is too long"
                                                       : "its lock folder cannot be used");
    }
    return mutex;
}

void gameThreadMain() {
    if (VNFramework* framework = vantor::getFramework()) runGameThread(*framework);
}

int onProcessStart() {
    initRootPathPrefix();
    vantor::seedRandom();
    return 0;
}

int onProcessStop() { return 0; }

void initRootPathPrefix() {
    std::memset(g_rootPath, 0, sizeof(g_rootPath));
    std::memcpy(g_rootPath, kRootPrefix, sizeof(kRootPrefix) - 1);
    g_rootPrefixLength = sizeof(kRootPrefix) - 1;
}

const char* withRootPrefix(const char* path) {
    if (path == nullptr) return nullptr;
    if (std::strchr(path, ':') != nullptr) return path;
    if (g_rootPrefixLength == 0) initRootPathPrefix();
    const std::size_t room = kRootBufferSize - g_rootPrefixLength;
    const std::size_t length = std::strlen(path);
    if (length + 1 > room) return nullptr;
    std::memcpy(g_rootPath + g_rootPrefixLength, path, length + 1);
    return g_rootPath;
}

const char* currentGameModeTypeName() {
    const GameModeManager* manager = currentSequence();
    IGameMode* mode = manager != nullptr ? manager->topMode(0) : nullptr;
    return mode != nullptr ? gameModeTypeName(mode->getType()) : nullptr;
}
