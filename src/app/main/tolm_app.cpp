// The game's application object: initialise, load and finalise in their fixed steps, the switch
// from the boot to the title, and the per-frame hooks.
#include "app/main/tolm_app.h"

#include <bit>
#include <iterator>

#include "app/framework/active_object_registry.h"
#include "app/framework/framework_services.h"
#include "app/main/game_data_table.h"
#include "app/framework/game_globals.h"
#include "app/framework/install_util.h"
#include "app/framework/now_loading.h"
#include "app/framework/screen_overlay_list.h"
#include "app/framework/sequence.h"
#include "app/main/sequence_boot.h"
#include "app/main/sequence_game_mode.h"
#include "app/input/input.h"
#include "app/input/pad_controller.h"
#include "app/modes/create_data.h"
#include "app/screens/now_loading_icon.h"
#include "camera/camera/camera_quake_data.h"
#include "camera/effect/effect_base.h"
#include "camera/time/time_effect.h"
#include "data/items/item_data.h"
#include "data/party/friendship.h"
#include "dollmake/costume/costume_change_data.h"
#include "event/chara/chara_registry.h"
#include "event/script/event_process_table.h"
#include "event/trigger/event_check_table.h"
#include "extra/dlc_bgm.h"
#include "field/data/fm_data_infomation.h"
#include "field/data/fm_data_manager.h"
#include "field/script/script_core.h"
#include "gfx/cloth/chain/skin_string_xml.h"
#include "gfx/cloth/chara/skin_cloth_extension_core.h"
#include "gfx/effect/effect_mesh.h"
#include "library/front/library_front.h"
#include "menu/calendar/calendar_caption.h"
#include "platform/win32/win32.h"
#include "save/achievement/achievement_bridge.h"
#include "save/achievement/achievement_manager.h"
#include "save/options/system_option_holder.h"
#include "save/state/new_game_reset.h"
#include "save/state/party_accessors.h"
#include "save/state/save_item_services.h"
#include "save/state/user_data_item.h"
#include "save/state/user_data_party.h"
#include "scene/effect/effect_system.h"
#include "scene/effect/numbered_resource_table.h"
#include "scene/manager/scene_manager.h"
#include "scene/posteffect/post_effect_pack.h"
#include "scene/task/task.h"
#include "sound/calls/sound_calls.h"
#include "system/files/engine_files.h"
#include "system/files/resource_requests.h"
#include "system/files/resource_service.h"
#include "ui/database/ui_database.h"
#include "ui/pointer/ui_screen_pointer.h"
#include "ui/style/ui_style_library.h"
#include "ui/text/font_manager.h"
#include "widgets/choice/balloon_select.h"
#include "widgets/choice/balloon_select_data.h"
#include "widgets/screen/button_help.h"
#include "worldmap/world_map_link_resolver.h"

namespace {
// Confirm, cancel, cursor move and the fourth (never played) pad cursor sound.
constexpr std::int32_t kPadSounds[4] = {256, 257, 261, 258};
// The engine's scene shader ids: the shader numbers that take the character main and rim lights.
constexpr std::int32_t kSceneShaderIds[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,
                                            10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                            20, 21, 22, 23, 24, 25, 26, 27, 97, 98};
constexpr const char kPackFile[] = "ROOT:PACK00.pak";
constexpr const char kCommonStyleFile[] = "Saves/ui/uis_common.xml";
constexpr const char* kCommonStyleFolders[] = {"/Saves/ui/gen_styles", "/Saves/ui/etc"};
constexpr const char kPostEffectPack[] = "PostEffect/pe_pack.vantor.gz";
constexpr const char kEffectPackIndex[] = "Saves/effect/eff_pack_list.xml";
// Resident requests go to channel 1 on the default heap.
constexpr int kCommonChannel = 1;
constexpr std::int32_t kResidentHeap = -1;

TolmApp::StepHook g_stepHook = nullptr;
void (*g_waitPause)() = nullptr;

// The destination constructor's resolver over the world map's link rows: a field-map far end
// becomes the field entry (facing and position by their bits, the entrance as the mode).
void resolveDestinationPlace(MapLinkPlace& place, const MapLinkDestination& destination,
                             std::int32_t apply, std::int32_t) {
    WorldMapLinkPlace far;
    if (!resolveWorldMapLink(far, destination.words[0], destination.words[1], destination.words[2],
                             apply != 0))
        return;
    place.kind = far.kind;
    place.entry.mapIndex = far.mapIndex;
    place.entry.words[0] = std::bit_cast<std::int32_t>(far.facing);
    for (int i = 0; i < 3; ++i)
        place.entry.words[i + 1] = std::bit_cast<std::int32_t>(far.position[i]);
    place.entry.words[4] = 0;
    place.entry.mode = far.point;
}

void waitPause() {
    if (g_waitPause != nullptr)
        g_waitPause();
    else
        win32::Sleep(1);
}

// The effect pack table; an index that cannot be read, and resident packs that did not load,
// are reported and the run goes on without them.
void loadEffectPackTable() {
    if (!vantor::VNNumberedResourceTable::create(kEffectPackIndex)) {
        vantor::debugPrint("z64: the effect pack index %s could not be read\n", kEffectPackIndex);
        return;
    }
    for (const vantor::VNNumberedResourceTable::PackState& pack :
         vantor::VNNumberedResourceTable::packs()) {
        if (pack.handle == nullptr) continue;
        if (pack.handle->state() != vantor::RESOURCE_LOADED) {
            vantor::debugPrint("z64: the effect pack %s could not be loaded\n", pack.path);
            continue;
        }
        const std::vector<vantor::VNResourceHandle*>& entries = pack.handle->subHandles();
        const vantor::VNResourceHandle* meshEntry = entries.empty() ? nullptr : entries.back();
        const auto* meshes = meshEntry != nullptr
                                 ? dynamic_cast<const mgfx::CEffectMeshContainer*>(meshEntry->get())
                                 : nullptr;
        if (meshes != nullptr)
            vantor::debugPrint("z64: effect pack %s: %u meshes, %u sub-meshes\n", pack.path,
                               meshes->getMeshCount(), meshes->getPartCount());
        else
            vantor::debugPrint("z64: effect pack %s: no mesh container, its meshes draw nothing\n",
                               pack.path);
    }
    if (vantor::getEffectShader() != nullptr)
        vantor::debugPrint("z64: effect shader V9E\n");
    else
        vantor::debugPrint("z64: no effect shader: effects draw through the fixed-function path\n");
}

// The font manager stops creating fonts, and the item store reading tables, once the
// application is quitting.
bool tolmAppQuitting() {
    const TolmApp* app = TolmApp::instance();
    return app != nullptr && app->exitRequested.load() != 0;
}

template <class T>
void deleteAndClear(T*& pointer) {
    delete pointer;
    pointer = nullptr;
}
}  // namespace

const char* const TolmApp::kCommonTextures[kCommonTextureCount] = {
    "ui/z64_loading.v9t",        "ui/z64_system.v9t",
    "ui/z64_calendar.v9t",       "ui/z64_main_caption.v9t",
    "ui/z64_cabinet.v9t",        "ui/z64_battle.v9t",
    "ui/sys_feed.v9t",           "ui/sys_no_image.v9t",
    "ui/sys_white.v9t",          "ui/z64_common.v9t",
    "ui/z64_bg01.v9t",           "ui/z64_bg02.v9t",
    "ui/z64_window.v9t",         "ui/z64_library.v9t",
    "ui/z64_recipe.v9t",         "ui/z64_item_info.v9t",
    "ui/z64_request.v9t",        "ui/z64_mix.v9t",
    "ui/z64_icon.v9t",           "ui/z64_item_s_01.v9t",
    "ui/z64_w_shop.v9t",         "ui/z64_picturelist.v9t",
    "ui/z64_monster_l_000.v9t",  "ui/z64_category_monster000.v9t",
    "ui/z64_spot_image_000.v9t", "ui/z64_help_image_000.v9t",
    "ui/z64_item_l_000.v9t",     "ui/z64_category_image000.v9t",
};

const char* const TolmApp::kCommonModels[kCommonModelCount] = {
    "Obj/E3D_COMMON_ITEM_DUMMY_01/E3D_COMMON_ITEM_DUMMY_01_MODEL.vantor.gz",
    "Obj/B_CURSOR/B_CURSOR_MODEL.vantor.gz",
    "Obj/xEF_TGT_C00_FLOOR/xEF_TGT_C00_FLOOR.vantor.gz",
};

const char* const TolmApp::kCommonMotion = "Obj/B_CURSOR/B_CURSOR_BASE_MOTION1.vantor.gz";

void TolmApp::setStepHook(StepHook hook) { g_stepHook = hook; }
void TolmApp::setWaitPause(void (*pause)()) { g_waitPause = pause; }

TolmApp::TolmApp() : vantor::VNSingleton<TolmApp>(this) {}

TolmApp::~TolmApp() = default;

int TolmApp::onInitialize() {
    initializeApplication();
    return 0;
}

// The framework reads nothing from the answer: the load step ends early when asked to exit, and
// the program runs on without what it would have loaded.
int TolmApp::onLoad() {
    loadResources();
    return 0;
}

int TolmApp::onFinalize() {
    finalizeApplication();
    return 0;
}

int TolmApp::onUpdate(float) {
    vantor::clearPadLabels();
    return 0;
}

int TolmApp::onLateUpdate(float frameTime) {
    update(frameTime);
    return 0;
}

void TolmApp::onPreDraw() {
    if (vantor::UIDataBaseMgr* registry = vantor::UIDataBaseMgr::instance())
        registry->updateDirtyPrimitives();
}

void TolmApp::onDraw(mgfx::CDX9GraphicsDevice* device) { render(device); }

template <class Busy>
bool TolmApp::waitWhile(Busy busy) {
    while (busy()) {
        if (exitRequested.load() != 0) return false;
        waitPause();
    }
    return exitRequested.load() == 0;
}

// ---- Initialise ----------------------------------------------------------------------------

void TolmApp::initializeApplication() {
    for (int step = 1; step <= kInitializeSteps; ++step) {
        if (g_stepHook != nullptr) g_stepHook(*this, Phase::initialize, step);
        runInitializeStep(step);
    }
    m_initialized = true;
}

void TolmApp::runInitializeStep(int step) {
    switch (step) {
        case 1:
            m_registry = &ActiveObjectRegistry::create();
            break;
        case 2:
            TimeEffect::createChannels();
            break;
        case 3:
            // The field data tables, which the field area above the game-wide state owns, and
            // the default entry placements that a field request takes from them.
            initGameGlobals();
            FMDataManager::create();
            setFieldMapLookup(&FMDataInfomation::getDefaultEntryPlacement);
            setMapLinkResolver(&resolveDestinationPlace);
            break;
        case 4:
            // The two character registry lists, then the player's item boxes: the item and
            // party rules reach the save data through its services; the boxes work on its arrays.
            createCharaRegistry();
            installSaveItemServices();
            installPartySaveServices();
            setupItemBoxes();
            break;
        case 5:
            if (m_installUtil == nullptr) m_installUtil = InstallUtil::create();
            break;
        case 6:
            // The fonts' glyph tables are compiled in; their textures come with the load step.
            if (m_fontManager == nullptr) {
                vantor::setItemDataQuitQuery(&tolmAppQuitting);
                vantor::JFontManager::setQuitQuery(&tolmAppQuitting);
                m_fontManager = new vantor::JFontManager();
                m_fontManager->createFonts();
            }
            break;
        case 7:
            if (m_commonStyles == nullptr) m_commonStyles = new vantor::UICommonStyleMgr();
            break;
        case 8:
            if (m_layoutRegistry == nullptr) m_layoutRegistry = new vantor::UIDataBaseMgr();
            break;
        case 9:
            if (m_scriptCore == nullptr) {
                m_scriptCore = new nspSQ::ScriptCore();
                m_scriptCore->initialize();
            }
            break;
        case 10:
            vantor::setPadButtonSwap(true);
            break;
        case 11:
            if (m_buttonHelp == nullptr) m_buttonHelp = new ButtonHelp();
            break;
        case 12:
            vantor::VNSceneManager::setCharaLightShaders(
                kSceneShaderIds, static_cast<std::uint32_t>(std::size(kSceneShaderIds)));
            break;
        case 13:
            ScreenOverlayList::create();
            break;
        case 14:
            for (std::uint32_t kind = 0; kind < 4; ++kind) {
                m_previousSounds[kind] = vantor::getPadControllerCommand(kind);
                vantor::setPadControllerCommand(kind, kPadSounds[kind]);
            }
            break;
        case 15:
            // A task: the task lists own it from here on.
            m_sequenceManager = new vantor::VNSequenceManager();
            break;
        case 16:
            m_sequenceManager->push(new SequenceBoot());
            break;
        case 17:
            // Empty until the load step reads its layout.
            if (m_screenPointer == nullptr) m_screenPointer = new vantor::UIScreenPointer();
            break;
        default:
            break;
    }
}

// ---- Load step -------------------------------------------------------------------------------

void TolmApp::loadResources() {
    m_loadStep.store(0);
    for (int step = 1; step <= kLoadSteps; ++step) {
        if (g_stepHook != nullptr) g_stepHook(*this, Phase::load, step);
        if (exitRequested.load() != 0) break;
        m_loadStep.store(step);
        runLoadStep(step);
    }
    m_loadStep.store(kLoadSteps + 1);
}

void TolmApp::runLoadStep(int step) {
    switch (step) {
        case 1:
            vantor::setupPathAliases();
            break;
        case 2:
            // Without a pack the files are read from the disk.
            vantor::loadPackFile(0, kPackFile);
            break;
        case 3:
            if (InstallUtil* install = InstallUtil::instance()) install->beginLoading();
            AchievementBridge::init();
            break;
        case 4:
            waitWhile([] {
                const InstallUtil* install = InstallUtil::instance();
                return install != nullptr && install->isBusy();
            });
            break;
        case 5:
            if (InstallUtil* install = InstallUtil::instance()) install->endInstallWait();
            break;
        case 6:
            // The data tables, the shader list and the curves; a table whose step fails stays
            // empty.
            vantor::loadGameData();
            break;
        case 7:
            // A new game's state; the party's part waits for the end of the load step.
            clearAllUserData(true);
            // A font texture that cannot be read is reported by its loader.
            if (m_fontManager != nullptr) m_fontManager->loadFonts();
            break;
        case 8:
            initSound();
            break;
        case 9:
            // The options' defaults, their volumes applied.
            loadSystemDataDefaults();
            break;
        case 10:
            if (m_clothCore == nullptr) m_clothCore = new SkinClothExtensionCore();
            break;
        case 11:
            if (vantor::UICommonStyleMgr* styles = vantor::UICommonStyleMgr::instance()) {
                if (!styles->getLibrary()->loadFile(kCommonStyleFile))
                    vantor::debugPrint("z64: the common styles %s could not be loaded\n",
                                       kCommonStyleFile);
                for (const char* folder : kCommonStyleFolders) styles->loadFolder(folder);
            }
            break;
        case 12:
            loadCommonTextures();
            break;
        case 13:
            if (m_screenPointer != nullptr) {
                if (!m_screenPointer->load(isPointerDisabled()))
                    vantor::debugPrint("z64: the screen pointer layout %s could not be loaded\n",
                                       vantor::UIScreenPointer::kLayoutPath);
                else if (!isPointerDisabled() && !m_screenPointer->hasPointer())
                    vantor::debugPrint("z64: the screen pointer layout %s has no node %s\n",
                                       vantor::UIScreenPointer::kLayoutPath,
                                       vantor::UIScreenPointer::kNodeName);
            }
            break;
        case 14:
            if (m_clothCore != nullptr && !m_clothCore->load())
                vantor::debugPrint("z64: the cloth settings %s could not all be read\n",
                                   SkinClothExtensionCore::kFolder);
            break;
        case 15:
            m_effectsRegistered.store(1);
            loadEffectPackTable();
            break;
        case 16:
            if (!vantor::loadPostEffectPack(kPostEffectPack))
                vantor::debugPrint("z64: the post-effect pack %s could not be loaded\n",
                                   kPostEffectPack);
            break;
        case 17:
            if (m_buttonHelp != nullptr && !m_buttonHelp->loadShade())
                vantor::debugPrint("z64: the button-help shade %s could not be read\n",
                                   ButtonHelp::kShadeLayout);
            break;
        case 18:
            // The remaining loads wait until the boot sequence has read the system data.
            waitWhile([] {
                const std::int32_t state = SequenceBoot::publishedState();
                return state >= 0 && state <= 2;
            });
            break;
        case 19:
            loadCostumeState();
            loadCommonModels();
            if (!loadCameraQuakeData())
                vantor::debugPrint("z64: the camera-quake table %s could not be read\n",
                                   kCameraQuakeFile);
            if (!loadBalloonSelectData(&tolmAppQuitting))
                vantor::debugPrint("z64: the choice groups file could not be read\n");
            loadEffectBaseTable();
            createEventCheckTables();
            loadEventCheckTable(&tolmAppQuitting);
            createEventProcessTable();
            loadEventProcessTable(&tolmAppQuitting);
            if (m_scriptCore != nullptr) m_scriptCore->loadStartupScripts();
            // The party's new-game state, left out by the start-up reset until the game data was
            // loaded, then the achievements, built from whatever the achievement table step read.
            resetParty();
            AchievementManager::instance();
            break;
        case 20:
            m_dlcBgm = &DLCBgm::create();
            m_dlcBgm->loadAll(&tolmAppQuitting);
            break;
        case 21:
            LibraryFront::instance();
            break;
        default:
            break;
    }
}

void TolmApp::loadCommonTextures() {
    for (const char* name : kCommonTextures)
        vantor::requestTexture(name, kCommonChannel, kResidentHeap);
}

void TolmApp::loadCommonModels() {
    for (const char* name : kCommonModels) vantor::requestModelArchive(name, kCommonChannel);
    vantor::requestMotion(kCommonMotion, kCommonChannel, kResidentHeap);
}

// ---- Finalise --------------------------------------------------------------------------------

void TolmApp::finalizeApplication() {
    // The sequence manager went with the task lists, which stop before this runs.
    m_sequenceManager = nullptr;
    for (int step = 1; step <= kFinalizeSteps; ++step) {
        if (g_stepHook != nullptr) g_stepHook(*this, Phase::finalize, step);
        runFinalizeStep(step);
    }
    m_initialized = false;
}

void TolmApp::runFinalizeStep(int step) {
    switch (step) {
        case 1:
            LibraryFront::destroy();
            break;
        case 2:
            if (vantor::VNNowLoading* indicator = getNowLoading())
                indicator->setActive(false, false);
            break;
        case 3:
            AchievementManager::destroy();
            vantor::FriendshipData::destroy();
            break;
        case 4:
            ScreenOverlayList::destroy();
            destroyCalendarCaption();
            break;
        case 5:
            destroyCharaRegistry();
            setMapLinkResolver(nullptr);
            setFieldMapLookup(nullptr);
            FMDataManager::destroy();
            releaseGameGlobals();
            break;
        case 6:
            deleteAndClear(m_buttonHelp);
            deleteAndClear(m_scriptCore);
            if (m_installUtil != nullptr) {
                InstallUtil::destroy();
                m_installUtil = nullptr;
            }
            break;
        case 7:
            // The costume-change data that load step 19 made goes with the rest of that step.
            CostumeChangeData::destroy();
            releaseEventProcessTable();
            releaseEventCheckTables();
            freeBalloonSelectData();
            releaseCameraQuakeData();
            break;
        case 8:
            vantor::unloadGameData();
            break;
        case 9:
            vantor::releasePostEffectPack();
            vantor::VNNumberedResourceTable::destroy();
            break;
        case 10:
            // The pointer's layout leaves the registry before the registry goes, and the styles
            // and the fonts go after the layouts, whose images and texts hold them.
            deleteAndClear(m_screenPointer);
            deleteAndClear(m_layoutRegistry);
            deleteAndClear(m_commonStyles);
            deleteAndClear(m_fontManager);
            deleteAndClear(m_clothCore);
            SkinStringXml::release();
            uninstallSaveItemServices();
            uninstallPartySaveServices();
            break;
        case 11:
            AchievementBridge::shutdown();
            TimeEffect::destroyChannels();
            break;
        case 12:
            if (m_dlcBgm != nullptr) {
                DLCBgm::destroy();
                m_dlcBgm = nullptr;
            }
            break;
        case 13:
            if (m_registry != nullptr) {
                ActiveObjectRegistry::destroy();
                m_registry = nullptr;
            }
            // The swap and the pad sounds go back to their state before initialise.
            if (m_initialized) {
                for (std::uint32_t kind = 0; kind < 4; ++kind)
                    vantor::setPadControllerCommand(kind, m_previousSounds[kind]);
                vantor::setPadButtonSwap(false);
            }
            break;
        default:
            break;
    }
}

// ---- Frame -----------------------------------------------------------------------------------

void TolmApp::update(float frameTime) {
    m_lastFrameTime = frameTime;
    enterTitleAfterBoot();
    if (exitRequested.load() != 0) return;
    if (m_screenPointer != nullptr && !isPointerDisabled()) m_screenPointer->update(frameTime);
    vantor::runTaskUpdate(frameTime);
}

void TolmApp::enterTitleAfterBoot() {
    if (m_titleEntered || m_sequenceManager == nullptr || m_effectsRegistered.load() == 0) return;
    auto* boot = dynamic_cast<SequenceBoot*>(m_sequenceManager->top());
    if (boot == nullptr || boot->state() != SequenceBoot::kStateDone) return;
    m_titleEntered = true;
    m_sequenceManager->pop();
    // The loading indicator covers the wait below; the title transition shows no backdrop.
    auto* icon = new NowLoadingIcon();
    icon->setWithoutBackground(true);
    setNowLoadingDrawer(icon);
    if (!waitWhile([this] { return loaded.load() == 0; })) return;
    onTitleHandOver();
    m_sequenceManager->push(new SequenceTitle());
}

void TolmApp::render(mgfx::CDX9GraphicsDevice* device) {
    if (m_screenPointer != nullptr) m_screenPointer->beginFrame();
    ScreenOverlayList::draw(device);
    vantor::runTaskDraw();
}
