// The game's application object: initialise, finalise and the per-frame hooks.
#include "app/framework/tolm_app.h"

#include "app/framework/framework_services.h"
#include "app/framework/sequence.h"
#include "app/input/input.h"
#include "app/input/pad_controller.h"
#include "scene/shader_list/shader_list.h"
#include "scene/task/task.h"
#include "system/files/engine_files.h"
#include "ui/database/ui_database.h"

namespace {
// Confirm, cancel, cursor move and the fourth (never played) pad cursor sound.
constexpr std::int32_t kPadSounds[4] = {256, 257, 261, 258};
constexpr const char kShaderListFile[] = "Saves/shader/shader.xml";
}  // namespace

TolmApp::TolmApp() : vantor::VNSingleton<TolmApp>(this) {}

TolmApp::~TolmApp() = default;

int TolmApp::onInitialize() {
    initializeApplication();
    return 0;
}

// The framework reads nothing from the answer: a step that fails ends the load early, and the
// program runs on without what it would have loaded.
int TolmApp::onLoad() {
    vantor::setupPathAliases();
    if (exitRequested.load() != 0) return 0;
    if (!vantor::hasShaderList()) vantor::initShaderList();
    if (!vantor::loadShaderList(kShaderListFile, vantor::kGameShaderClassRanges)) {
        vantor::debugPrint("z64: the shader list %s could not be loaded\n", kShaderListFile);
        return 0;
    }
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

void TolmApp::initializeApplication() {
    // The layout registry comes before any layout is loaded.
    if (m_layoutRegistry == nullptr) m_layoutRegistry = new vantor::UIDataBaseMgr();
    vantor::setPadButtonSwap(true);
    for (std::uint32_t kind = 0; kind < 4; ++kind) {
        m_previousSounds[kind] = vantor::getPadControllerCommand(kind);
        vantor::setPadControllerCommand(kind, kPadSounds[kind]);
    }
    // A task: the task lists own it from here on.
    m_sequenceManager = new vantor::VNSequenceManager();
    m_initialized = true;
}

void TolmApp::finalizeApplication() {
    // The sequence manager went with the task lists, which stop before this runs.
    m_sequenceManager = nullptr;
    delete m_layoutRegistry;
    m_layoutRegistry = nullptr;
    if (!m_initialized) return;
    for (std::uint32_t kind = 0; kind < 4; ++kind) {
        vantor::setPadControllerCommand(kind, m_previousSounds[kind]);
    }
    vantor::setPadButtonSwap(false);
    m_initialized = false;
}

void TolmApp::update(float frameTime) {
    m_lastFrameTime = frameTime;
    if (exitRequested.load() == 0) vantor::runTaskUpdate(frameTime);
}

void TolmApp::render(mgfx::CDX9GraphicsDevice*) { vantor::runTaskDraw(); }
