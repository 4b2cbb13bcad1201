// The motion controller of one character: the motions it may play (taken from motion resources
// and packages as they load), the current motion with a previous one blended out, an overlay on
// chosen bones, and face layers that follow the body motion or run on their own clock. Each
// update samples them into a pose for the character's main model and applies the face layers
// to its face model. Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mgfx {
class CMotionData;
}

namespace vantor {

class VNCharacterBase;
class VNResourceHandle;

struct MotionEntry {
    VNResourceHandle* handle = nullptr;         // null for expressions
    const mgfx::CMotionData* motion = nullptr;  // null for expressions
    std::vector<const mgfx::CMotionData*> layerMotions;
    bool release = false;
};

struct PendingMotionResource {
    VNResourceHandle* handle = nullptr;
    bool taken = false;
    bool release = false;
};

struct MotionPlayState {
    float frame = 0.0f;
    float start = 0.0f;  // negative: 0
    float end = 0.0f;    // negative: the motion's length
    float speed = 0.0f;
    float timer = 0.0f;  // counts only while non-negative; -1 after a play operation
    std::int32_t motion = -1;
    bool loop = false;
    bool finished = false;
};

struct MotionLayer {
    bool followsBody = true;
    const mgfx::CMotionData* motion = nullptr;
    float frame = 0.0f;
    float speed = 1.0f;
};

struct MotionOverlay {
    float position = 0.0f;
    float end = 0.0f;
    float speed = 0.0f;
    float weight = 0.0f;
    bool reachedEnd = false;
    bool active = false;
};

// The index of the face layer whose tag ("_Brw_", "_Eye_", "_Mth_") contains the text, or -1.
std::int32_t faceLayerOfName(const char* text);

// The process-wide face-layer hold: while above 0 no controller applies face layers.
std::int32_t getFaceLayerHold();
std::int32_t setFaceLayerHold(std::int32_t value);

// A motion query that always answers 0.
float returnZeroFloat(float ignored);

class VNMotionController {
public:
    explicit VNMotionController(VNCharacterBase* owner = nullptr) : m_owner(owner) {}
    ~VNMotionController();
    VNMotionController(const VNMotionController&) = delete;
    VNMotionController& operator=(const VNMotionController&) = delete;

    // ---- Resources (each answers true) -------------------------------------------------------
    // The controller takes over the caller's reference on each handle.
    bool addMotionResource(VNResourceHandle* handle, bool release);
    bool setOverlayPackage(VNResourceHandle* handle);
    bool setExpressionPackage(VNResourceHandle* handle);
    // Turns loaded resources into motion entries; waits for each (returns when quitting).
    bool acceptLoadedMotions();
    bool isLoaded() const;
    bool purgeReleasedMotions();
    bool releaseResources();

    // ---- Play ----------------------------------------------------------------------------------
    void play(std::int32_t motion, float blendTime, float start, float end, bool loop, float speed);
    void playByName(const char* name, float start, float end, bool loop, float speed);
    void playByNameBlended(const char* name, float blendTime, float start, float end, bool loop,
                           float speed);
    void stop();
    void resetPlay();
    void setSpeed(float speed);
    void syncLayerFrames(float frame);
    void randomizeFrame();
    void playOverlay(float position, float end, float speed, float weight);

    // ---- Layers --------------------------------------------------------------------------------
    void setLayerCount(std::int32_t n);
    void setFaceMotion(const char* text);
    void resetFaceLayers();
    std::int32_t setLayerMotionByName(const char* text, bool reset);
    void setLayerSpeedByName(const char* text, float speed);
    void setAllLayerSpeeds(float speed);

    // ---- Queries -------------------------------------------------------------------------------
    std::int32_t findMotionByName(const char* text) const;
    bool hasMotion(const char* text) const { return findMotionByName(text) >= 0; }
    std::int32_t findExpressionItem(const char* text) const;
    float getMotionLength(std::int32_t motion) const;
    void getFrameRange(float& start, float& end) const;
    std::int32_t getMotionNames(std::vector<std::string>& names) const;
    std::int32_t getReleaseFlags(std::vector<bool>& flags) const;
    const char* getCurrentMotionName() const;
    const mgfx::CMotionData* getCurrentMotionData() const;
    const mgfx::CMotionData* getPreviousMotionData() const;

    // ---- Per frame -----------------------------------------------------------------------------
    void advance(float dt);
    // After the main model's bone matrices: pose, blend, overlay, the model's pose, face layers.
    void postUpdate();

    // ---- State ---------------------------------------------------------------------------------
    VNCharacterBase* owner() const { return m_owner; }
    void setOwner(VNCharacterBase* owner) { m_owner = owner; }
    bool layersEnabled = true;
    std::int32_t layerCount() const { return m_layerCount; }
    float blendElapsed() const { return m_blendElapsed; }
    float blendDuration() const { return m_blendDuration; }
    const MotionPlayState& current() const { return m_current; }
    MotionPlayState& current() { return m_current; }
    const MotionPlayState& previous() const { return m_previous; }
    const MotionOverlay& overlay() const { return m_overlay; }
    MotionOverlay& overlay() { return m_overlay; }
    const std::vector<MotionEntry>& motions() const { return m_motions; }
    const std::vector<MotionEntry>& overlayMotions() const { return m_overlayMotions; }
    const std::vector<MotionEntry>& expressions() const { return m_expressions; }
    const std::vector<MotionLayer>& layers() const { return m_layers; }
    std::vector<MotionLayer>& layers() { return m_layers; }
    const std::vector<std::vector<float>>& layerCaches() const { return m_layerCaches; }
    // Ascending bone indices of the overlay, owned by the caller; count entries are read.
    void setOverlayBones(const std::int32_t* bones, std::uint32_t count) {
        m_overlayBones = bones;
        m_overlayBoneCount = count;
    }

private:
    void beginBlend(float blendTime);

    VNCharacterBase* m_owner;
    std::int32_t m_layerCount = 0;
    float m_blendElapsed = 0.0f;
    float m_blendDuration = 0.0f;
    MotionPlayState m_current;
    MotionPlayState m_previous;
    MotionOverlay m_overlay;
    std::vector<MotionEntry> m_motions;
    std::vector<MotionEntry> m_overlayMotions;
    std::vector<MotionEntry> m_expressions;
    std::vector<PendingMotionResource> m_pending;
    PendingMotionResource m_overlayPackage;
    PendingMotionResource m_expressionPackage;
    std::vector<MotionLayer> m_layers;
    std::vector<std::vector<float>> m_layerCaches;
    const std::int32_t* m_overlayBones = nullptr;
    std::uint32_t m_overlayBoneCount = 0;
};

}  // namespace vantor
