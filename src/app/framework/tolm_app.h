// The game's application object: the framework with the application hooks filled in.
//
// So far it carries the frame's part: the layout registry, the sequence manager, the button
// swap and the pad cursor's sounds at initialise (undone at finalise), the per-frame task walks,
// and the layouts' dirty-primitive pass before each frame's drawing. Its hooks
// run where the framework calls them: initialise and the frame's hooks on the game thread, the
// load step on the loading thread, finalise on the entry thread.
// The program makes its one instance with static storage; its constructor only sets fields.
// Finalize the framework before the object goes: the load step may still be running until then.
#pragma once

#include <cstdint>

#include "app/framework/framework.h"
#include "app/memory/singleton.h"

namespace vantor {
class JFontManager;
class UICommonStyleMgr;
class UIDataBaseMgr;
class UIScreenPointer;
class VNSequenceManager;
}  // namespace vantor

class TolmApp : public vantor::VNFramework, public vantor::VNSingleton<TolmApp> {
public:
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

    // The application's own initialise and finalise (the framework's initialize and finalize
    // keep their names).
    void initializeApplication();
    void finalizeApplication();
    // The late update: keeps the frame time and runs the task update walk unless exiting.
    void update(float frameTime);
    // The task draw walk (inside the frame's scene).
    void render(mgfx::CDX9GraphicsDevice* device);

    vantor::VNSequenceManager* getSequenceManager() const { return m_sequenceManager; }
    float getLastFrameTime() const { return m_lastFrameTime; }
    vantor::UIScreenPointer* getScreenPointer() const { return m_screenPointer; }
    vantor::JFontManager* getFontManager() const { return m_fontManager; }
    // While set, the screen pointer is neither bound at load nor moved by the late update.
    bool isPointerDisabled() const { return m_pointerDisabled != 0; }
    void setPointerDisabled(bool on) { m_pointerDisabled = on ? 1 : 0; }

private:
    void loadResources();
    float m_lastFrameTime = 0.0f;
    vantor::VNSequenceManager* m_sequenceManager = nullptr;
    vantor::UIDataBaseMgr* m_layoutRegistry = nullptr;
    vantor::JFontManager* m_fontManager = nullptr;
    vantor::UIScreenPointer* m_screenPointer = nullptr;
    vantor::UICommonStyleMgr* m_commonStyles = nullptr;
    std::uint8_t m_pointerDisabled = 0;
    bool m_initialized = false;
    std::int32_t m_previousSounds[4] = {};
};
