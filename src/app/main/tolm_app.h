// The game's application object: the framework with the application hooks filled in.
//
// Initialise (game thread) creates the game's services in seventeen fixed steps and pushes the
// boot sequence; the load step (loading thread) loads the common data in twenty-one steps while
// the boot sequence shows the logos, returning between any two steps once the framework asks to
// exit; the late update switches from the boot sequence to the title sequence once, and runs the
// task update walk; finalise (entry thread) releases everything in thirteen steps. A service whose
// creation fails stays null and the rest go on; each is deleted once.
// The program makes its one instance with static storage; its constructor only sets fields.
// Finalize the framework before the object goes: the load step may still be running until then.
// Cross-thread bytes (effectsRegistered, the load step reached) are atomics with one writer.
#pragma once

#include <atomic>
#include <cstdint>

#include "app/framework/framework.h"
#include "app/memory/singleton.h"

class ActiveObjectRegistry;
class ButtonHelp;
class DLCBgm;
class InstallUtil;
class SkinClothExtensionCore;

namespace nspSQ {
class ScriptCore;
}

namespace vantor {
class JFontManager;
class UICommonStyleMgr;
class UIDataBaseMgr;
class UIScreenPointer;
class VNSequenceManager;
}  // namespace vantor

class TolmApp : public vantor::VNFramework, public vantor::VNSingleton<TolmApp> {
public:
    static constexpr int kInitializeSteps = 17;
    static constexpr int kLoadSteps = 21;
    static constexpr int kFinalizeSteps = 13;
    // The load step that waits for the boot sequence to have read the system data.
    static constexpr int kBootWaitStep = 18;
    static constexpr int kCommonTextureCount = 28;
    static constexpr int kCommonModelCount = 3;
    static const char* const kCommonTextures[kCommonTextureCount];
    static const char* const kCommonModels[kCommonModelCount];
    static const char* const kCommonMotion;

    enum class Phase { initialize, load, finalize };
    // Called before each step of the three step lists (step numbers from 1), before the load
    // step's exit check. For tests; null: nothing is called.
    using StepHook = void (*)(TolmApp& app, Phase phase, int step);
    static void setStepHook(StepHook hook);
    // The pause of each pass of the 1 ms waits (the load step's two, the switch to the title).
    // For tests; null: a 1 ms sleep.
    static void setWaitPause(void (*pause)());

    TolmApp();
    ~TolmApp() override;

    int onInitialize() override;
    int onLoad() override;
    int onFinalize() override;
    // Clears the per-frame pad button labels.
    int onUpdate(float frameTime) override;
    int onLateUpdate(float frameTime) override;
    // Rebuilds the dirty primitives of every live layout when the layout registry exists.
    void onPreDraw() override;
    void onDraw(mgfx::CDX9GraphicsDevice* device) override;

    // The application's own initialise, load and finalise (the framework's initialize and
    // finalize keep their names).
    void initializeApplication();
    void loadResources();
    void finalizeApplication();
    // The late update: keeps the frame time, switches to the title after the boot, and runs the
    // screen pointer and the task update walk unless exiting.
    void update(float frameTime);
    // The pointer's frame start, the screen copies, the task draw walk (inside the frame's scene).
    void render(mgfx::CDX9GraphicsDevice* device);
    // Once, when the boot sequence is on top in its last state and the effects are registered:
    // deletes it, installs the loading indicator, waits for the load step and pushes the title
    // sequence (not when the framework asks to exit during the wait).
    void enterTitleAfterBoot();

    // The 28 common UI textures and the common models as resident requests, in order.
    static void loadCommonTextures();
    static void loadCommonModels();

    vantor::VNSequenceManager* getSequenceManager() const { return m_sequenceManager; }
    float getLastFrameTime() const { return m_lastFrameTime; }
    vantor::UIScreenPointer* getScreenPointer() const { return m_screenPointer; }
    vantor::JFontManager* getFontManager() const { return m_fontManager; }
    vantor::UICommonStyleMgr* getCommonStyles() const { return m_commonStyles; }
    vantor::UIDataBaseMgr* getLayoutRegistry() const { return m_layoutRegistry; }
    ActiveObjectRegistry* getObjectRegistry() const { return m_registry; }
    InstallUtil* getInstallUtil() const { return m_installUtil; }
    ButtonHelp* getButtonHelp() const { return m_buttonHelp; }
    nspSQ::ScriptCore* getScriptCore() const { return m_scriptCore; }
    SkinClothExtensionCore* getClothCore() const { return m_clothCore; }
    DLCBgm* getDLCBgm() const { return m_dlcBgm; }
    bool areEffectsRegistered() const { return m_effectsRegistered.load() != 0; }
    bool isTitleEntered() const { return m_titleEntered; }
    // The load step running now (1..21), 0 before it began, 22 once it has ended.
    int currentLoadStep() const { return m_loadStep.load(); }
    // While set, the screen pointer is neither bound at load nor moved by the late update.
    bool isPointerDisabled() const { return m_pointerDisabled != 0; }
    void setPointerDisabled(bool on) { m_pointerDisabled = on ? 1 : 0; }

protected:
    // Called once on the game thread at the hand-over, right before the title sequence is made
    // and pushed. Nothing here; a headless run seeds its input and random draws from this point.
    virtual void onTitleHandOver() {}

private:
    void runInitializeStep(int step);
    void runLoadStep(int step);
    void runFinalizeStep(int step);
    // Waits in 1 ms pauses while busy() holds; false when the framework asked to exit.
    template <class Busy>
    bool waitWhile(Busy busy);

    float m_lastFrameTime = 0.0f;
    vantor::VNSequenceManager* m_sequenceManager = nullptr;
    vantor::JFontManager* m_fontManager = nullptr;
    vantor::UICommonStyleMgr* m_commonStyles = nullptr;
    vantor::UIDataBaseMgr* m_layoutRegistry = nullptr;
    vantor::UIScreenPointer* m_screenPointer = nullptr;
    ActiveObjectRegistry* m_registry = nullptr;
    InstallUtil* m_installUtil = nullptr;
    nspSQ::ScriptCore* m_scriptCore = nullptr;
    ButtonHelp* m_buttonHelp = nullptr;
    SkinClothExtensionCore* m_clothCore = nullptr;
    std::atomic<std::uint8_t> m_effectsRegistered{0};
    DLCBgm* m_dlcBgm = nullptr;
    std::atomic<int> m_loadStep{0};
    bool m_titleEntered = false;
    std::uint8_t m_pointerDisabled = 0;
    bool m_initialized = false;
    std::int32_t m_previousSounds[4] = {};
};
