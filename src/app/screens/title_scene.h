// The title's live background: the town stage under a day sky with the player character standing
// in it, lit from the scene-settings file and seen through a slowly swaying camera. The title
// mode owns one, builds it when its group is pushed and tears it down in its destructor. Every
// operation is safe on a scene that was never built (it does nothing). Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Camera;
class Chara;
class EnvironmentManager;
class EventExec;
class PostEffectManager;

namespace mgfx {
class CDX9GraphicsDevice;
}

namespace vantor {
class VNFieldStage;
class VNModelLayerSet;
class VNSceneManager;
}  // namespace vantor

class TitleScene {
public:
    TitleScene();
    ~TitleScene();  // tears down what is still built
    TitleScene(const TitleScene&) = delete;
    TitleScene& operator=(const TitleScene&) = delete;

    // Builds camera, scene, character, stage, sky, settings and environment (nothing while the
    // framework's exit is requested, nothing more once built). postEffects: the game-mode
    // manager's, may be null. Files that are missing leave their part out (the stage unloaded,
    // no sky models, the settings' defaults); the scene works over what loaded.
    void build(PostEffectManager* postEffects);
    bool isBuilt() const { return m_scene != nullptr; }
    void createCharacter();
    void releaseCharacter();

    // Character, camera, stage, sky, scene and environment, after the title's own work.
    void update(float dt);
    void draw();
    // One frame of camera drift (the title's press-start and menu steps).
    void sway();
    // Environment, sky, stage light maps, character, camera, scene, stage; nothing stays built.
    void tearDown();

    // Where build, the character operations and the tear-down write one line per call they make
    // with its values (null: nowhere, the default). For tests and traces.
    void setCallLog(std::vector<std::string>* log) { m_log = log; }

    // The event receivers the title hands commands to: the character's first, then the camera's.
    // Null while absent.
    EventExec* charaReceiver() const;
    EventExec* cameraReceiver() const;

    Camera* camera() const { return m_camera; }
    Chara* character() const { return m_chara; }
    vantor::VNSceneManager* scene() const { return m_scene; }
    vantor::VNFieldStage* stage() const { return m_stage; }
    vantor::VNModelLayerSet* sky() const { return m_sky; }
    EnvironmentManager* environment() const { return m_environment; }
    // The sway phases A, B and D (radians).
    float phaseA() const { return m_phaseA; }
    float phaseB() const { return m_phaseB; }
    float phaseD() const { return m_phaseD; }

private:
    Camera* m_camera = nullptr;
    Chara* m_chara = nullptr;
    vantor::VNSceneManager* m_scene = nullptr;
    vantor::VNFieldStage* m_stage = nullptr;
    vantor::VNModelLayerSet* m_sky = nullptr;
    EnvironmentManager* m_environment = nullptr;
    float m_phaseA = 0.0f;
    float m_phaseB = 0.0f;
    float m_phaseD = 0.0f;
    mgfx::CDX9GraphicsDevice* m_device = nullptr;
    std::vector<std::string>* m_log = nullptr;

    void buildCamera();
    void buildScene(PostEffectManager* postEffects);
    void buildStage();
    void buildSky();
    void buildEnvironment();
    void log(const std::string& line);
};
