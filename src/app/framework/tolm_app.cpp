// The game's application object: initialise, finalise and the per-frame hooks.
#include "app/framework/tolm_app.h"

#include <iterator>

#include "app/framework/framework_services.h"
#include "app/framework/game_data_table.h"
#include "app/framework/sequence.h"
#include "app/input/input.h"
#include "app/input/pad_controller.h"
#include "data/items/item_data.h"
#include "save/achievement/achievement_bridge.h"
#include "save/achievement/achievement_manager.h"
#include "save/options/system_option_holder.h"
#include "save/state/new_game_reset.h"
#include "save/state/party_accessors.h"
#include "save/state/save_item_services.h"
#include "save/state/user_data_item.h"
#include "save/state/user_data_party.h"
#include "scene/curve/curve_file.h"
#include "scene/effect/numbered_resource_table.h"
#include "scene/manager/scene_manager.h"
#include "scene/posteffect/post_effect_pack.h"
#include "scene/shader_list/shader_list.h"
#include "scene/task/task.h"
#include "system/files/engine_files.h"
#include "system/files/resource_service.h"
#include "ui/database/ui_database.h"
#include "ui/pointer/ui_screen_pointer.h"
#include "ui/style/ui_style_library.h"
#include "ui/text/font_manager.h"

namespace {
// Confirm, cancel, cursor move and the fourth (never played) pad cursor sound.
constexpr std::int32_t kPadSounds[4] = {256, 257, 261, 258};
// The shader numbers that take the character main and rim lights.
constexpr std::int32_t kCharaLightShaders[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,
                                               10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                               20, 21, 22, 23, 24, 25, 26, 27, 97, 98};
constexpr const char kShaderListFile[] = "Saves/shader/shader.xml";
constexpr const char kCurveFile[] = "Saves/curve/curve_data.xml";
// Curve ids from this one on start the built-in easing functions.
constexpr std::int32_t kCurveEasingBase = 72;
constexpr const char kCommonStyleFile[] = "Saves/ui/uis_common.xml";
constexpr const char* kCommonStyleFolders[] = {"/Saves/ui/gen_styles", "/Saves/ui/etc"};
constexpr const char kPostEffectPack[] = "PostEffect/pe_pack.vantor.gz";
constexpr const char kEffectPackIndex[] = "Saves/effect/eff_pack_list.xml";

// The effect pack table; an index that cannot be read, and resident packs that did not load,
// are reported and the run goes on without them.
void loadEffectPackTable() {
    if (!vantor::VNNumberedResourceTable::create(kEffectPackIndex)) {
        vantor::debugPrint("z64: the effect pack index %s could not be read\n", kEffectPackIndex);
        return;
    }
    for (const vantor::VNNumberedResourceTable::PackState& pack :
         vantor::VNNumberedResourceTable::packs()) {
        if (pack.handle != nullptr && pack.handle->state() != vantor::RESOURCE_LOADED)
            vantor::debugPrint("z64: the effect pack %s could not be loaded\n", pack.path);
    }
}

// The font manager stops creating fonts, and the item store reading tables, once the
// application is quitting.
bool tolmAppQuitting() {
    const TolmApp* app = TolmApp::instance();
    return app != nullptr && app->exitRequested.load() != 0;
}
}  // namespace

TolmApp::TolmApp() : vantor::VNSingleton<TolmApp>(this) {}

TolmApp::~TolmApp() = default;

int TolmApp::onInitialize() {
    initializeApplication();
    return 0;
}

// The framework reads nothing from the answer: a step that fails ends the load early, and the
// program runs on without what it would have loaded. The achievement manager comes last, built
// from whatever the achievement table step read (missing rows act as empty ones).
int TolmApp::onLoad() {
    loadResources();
    if (exitRequested.load() != 0) return 0;
    // The party's new-game state, which the new game of the load step leaves out until loading
    // is over (the shops were reset there, after the game data), then the achievements.
    resetParty();
    AchievementManager::instance();
    return 0;
}

// The data tables, shaders, curves, fonts, styles, the pointer layout, the effect pack table and
// the post effects, each skipped once the framework asks to exit.
void TolmApp::loadResources() {
    vantor::setupPathAliases();
    AchievementBridge::init();
    if (exitRequested.load() != 0) return;
    // The data tables; a table whose step fails stays empty.
    vantor::loadGameData();
    if (exitRequested.load() != 0) return;
    // A new game's state, then the options' defaults (their volumes applied).
    clearAllUserData(true);
    loadSystemDataDefaults();
    if (exitRequested.load() != 0) return;
    if (!vantor::hasShaderList()) vantor::initShaderList();
    if (!vantor::loadShaderList(kShaderListFile, vantor::kGameShaderClassRanges)) {
        vantor::debugPrint("z64: the shader list %s could not be loaded\n", kShaderListFile);
        return;
    }
    if (exitRequested.load() != 0) return;
    if (!vantor::loadCurveFile(kCurveFile, kCurveEasingBase))
        vantor::debugPrint("z64: the curve file %s could not be loaded\n", kCurveFile);
    if (exitRequested.load() != 0) return;
    if (m_fontManager != nullptr) {
        m_fontManager->loadFonts();
        for (std::int32_t n = 0; n < 2; ++n) {
            const vantor::JFont* font = m_fontManager->getFont(n);
            const vantor::JFontInfo* info = vantor::JFontManager::getFontInfo(n);
            if (font != nullptr && font->getTexture() == nullptr && info != nullptr)
                vantor::debugPrint("z64: the font texture RES:Font/%s could not be loaded\n",
                                   info->textureFile);
        }
    }
    if (vantor::UICommonStyleMgr* styles = vantor::UICommonStyleMgr::instance()) {
        if (!styles->getLibrary()->loadFile(kCommonStyleFile))
            vantor::debugPrint("z64: the common styles %s could not be loaded\n", kCommonStyleFile);
        for (const char* folder : kCommonStyleFolders) styles->loadFolder(folder);
    }
    if (exitRequested.load() != 0) return;
    if (m_screenPointer != nullptr) {
        if (!m_screenPointer->load(isPointerDisabled()))
            vantor::debugPrint("z64: the screen pointer layout %s could not be loaded\n",
                               vantor::UIScreenPointer::kLayoutPath);
        else if (!isPointerDisabled() && !m_screenPointer->hasPointer())
            vantor::debugPrint("z64: the screen pointer layout %s has no node %s\n",
                               vantor::UIScreenPointer::kLayoutPath,
                               vantor::UIScreenPointer::kNodeName);
    }
    if (exitRequested.load() != 0) return;
    loadEffectPackTable();
    if (exitRequested.load() != 0) return;
    if (!vantor::loadPostEffectPack(kPostEffectPack))
        vantor::debugPrint("z64: the post-effect pack %s could not be loaded\n", kPostEffectPack);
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

void TolmApp::initializeApplication() {
    vantor::setItemDataQuitQuery(&tolmAppQuitting);
    // The item and party rules reach the save data through its services; the boxes work on its
    // arrays.
    installSaveItemServices();
    installPartySaveServices();
    setupItemBoxes();
    // The fonts' glyph tables are compiled in; their textures come with the load step.
    if (m_fontManager == nullptr) {
        vantor::JFontManager::setQuitQuery(&tolmAppQuitting);
        m_fontManager = new vantor::JFontManager();
        m_fontManager->createFonts();
    }
    // The common styles and the layout registry come before any layout is loaded.
    if (m_commonStyles == nullptr) m_commonStyles = new vantor::UICommonStyleMgr();
    if (m_layoutRegistry == nullptr) m_layoutRegistry = new vantor::UIDataBaseMgr();
    vantor::setPadButtonSwap(true);
    vantor::VNSceneManager::setCharaLightShaders(
        kCharaLightShaders, static_cast<std::uint32_t>(std::size(kCharaLightShaders)));
    for (std::uint32_t kind = 0; kind < 4; ++kind) {
        m_previousSounds[kind] = vantor::getPadControllerCommand(kind);
        vantor::setPadControllerCommand(kind, kPadSounds[kind]);
    }
    // A task: the task lists own it from here on.
    m_sequenceManager = new vantor::VNSequenceManager();
    // Empty until the load step reads its layout.
    if (m_screenPointer == nullptr) m_screenPointer = new vantor::UIScreenPointer();
    m_initialized = true;
}

void TolmApp::finalizeApplication() {
    // The sequence manager went with the task lists, which stop before this runs.
    m_sequenceManager = nullptr;
    vantor::unloadGameData();
    vantor::releasePostEffectPack();
    vantor::VNNumberedResourceTable::destroy();
    // The pointer's layout leaves the registry before the registry goes.
    delete m_screenPointer;
    m_screenPointer = nullptr;
    delete m_layoutRegistry;
    m_layoutRegistry = nullptr;
    // After the layouts, whose images hold its styles.
    delete m_commonStyles;
    m_commonStyles = nullptr;
    vantor::releaseCurveFile();
    // After the layouts, whose texts may still hold the font textures.
    delete m_fontManager;
    m_fontManager = nullptr;
    uninstallSaveItemServices();
    uninstallPartySaveServices();
    AchievementBridge::shutdown();
    if (!m_initialized) return;
    for (std::uint32_t kind = 0; kind < 4; ++kind) {
        vantor::setPadControllerCommand(kind, m_previousSounds[kind]);
    }
    vantor::setPadButtonSwap(false);
    m_initialized = false;
}

void TolmApp::update(float frameTime) {
    m_lastFrameTime = frameTime;
    if (m_screenPointer != nullptr && !isPointerDisabled()) m_screenPointer->update(frameTime);
    if (exitRequested.load() == 0) vantor::runTaskUpdate(frameTime);
}

void TolmApp::render(mgfx::CDX9GraphicsDevice*) {
    if (m_screenPointer != nullptr) m_screenPointer->beginFrame();
    vantor::runTaskDraw();
}
