// The engine's effect manager and effect objects. A manager belongs to one scene: 256 slots of
// effect objects that it owns (a derived manager fills them), the list of layers it builds and
// draws in order, and the per-frame update, list building and drawing the scene manager calls.
// An effect object is one playing effect: its instance, placement matrices, optional attachment
// to a model node, draw layer, emission time limit and flags.
//
// Matrices are row vectors: world = local x parent applies the local transform first.
// Game thread only; the manager takes no lock.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/model/gfx_math.h"

namespace mgfx {
class CCamera;
class CDX9GraphicsDevice;
class CEffectObject;
class CSceneContext;
class IModelAttachment;
struct SFogRecord;
}  // namespace mgfx

namespace vantor {

class VNCharacterBase;
class VNEffectNode;

// The fourth column's first three elements within 100 x FLT_EPSILON of 0, the fourth within as
// much of 1, and the upper 3 x 3 determinant not exactly 0.
bool isAffineEffectMatrix(const Matrix4& m);

class VNEffectObject {
public:
    // Float parameter indices of a container.
    static constexpr std::uint32_t kParamArgument = 0;
    static constexpr std::uint32_t kParamRed = 8;
    static constexpr std::uint32_t kParamAlpha = 11;

    VNEffectObject();
    // The same as stop.
    virtual ~VNEffectObject();
    VNEffectObject(const VNEffectObject&) = delete;
    VNEffectObject& operator=(const VNEffectObject&) = delete;

    // Stops a previous effect first. colour: four floats (null: none). Nothing else but the
    // effect number changes when no instance can be made. A screen-sampling effect asked for
    // layer 0 or 1 goes to 2 or 3.
    virtual void play(int effectNumber, VNEffectNode* attachPoint, float timeLimit,
                      float parameter0, const float* colour, int layer);
    // Detaches and releases the instance.
    virtual void stop();
    // Places the containers; with dt > 0 also ends emission past the time limit (every frame
    // from then on), advances, starts once and counts the time.
    virtual void update(float dt);

    // Leaves the effect where its node last was and lowers the owner's forceVisible once.
    void detach();
    // Visible without attachment; invisible while the model has no node matrices; else visible
    // exactly when the node matrix passes the affine test.
    void refreshAttachment();

    mgfx::CEffectObject* getInstance() const { return instance_; }
    int getEffectNumber() const { return effectNumber_; }
    int getLayer() const { return layer_; }
    float getTimeLimit() const { return timeLimit_; }
    void setTimeLimit(float seconds) { timeLimit_ = seconds; }
    void setLocalMatrix(const Matrix4& m) { local_ = m; }
    bool isVisible() const { return visible_; }
    bool isPaused() const { return paused_; }
    void setPaused(bool on) { paused_ = on; }
    float getElapsed() const { return elapsed_; }
    bool isStarted() const { return started_; }
    const Matrix4& getParentMatrix() const { return parent_; }
    const Matrix4& getWorldMatrix() const { return world_; }
    mgfx::IModelAttachment* getAttachment() const { return attachment_; }
    std::int32_t getNodeIndex() const { return nodeIndex_; }
    VNCharacterBase* getOwner() const { return owner_; }

    // On every container; the instance must exist.
    void setAlpha(float alpha);
    void advanceInstance(float dt);
    // The collision object in the record's first (pointer-wide) field, or null for null.
    void sendValue(const void* record);
    void endEmission();
    // The first container's visible bit; false without containers.
    bool isFirstContainerShown() const;

private:
    mgfx::CEffectObject* instance_ = nullptr;  // one reference
    mgfx::IModelAttachment* attachment_ = nullptr;
    VNCharacterBase* owner_ = nullptr;
    std::int32_t nodeIndex_ = 0;
    float elapsed_ = 0.0f;
    float timeLimit_ = 0.0f;
    Matrix4 local_;
    Matrix4 parent_;
    Matrix4 world_;
    std::int32_t layer_ = -1;
    bool started_ = false;
    bool visible_ = false;
    bool paused_ = false;
    std::int32_t effectNumber_ = -1;
};

class VNEffectManager {
public:
    static constexpr int kSlotCount = 256;

    VNEffectManager();
    // Deletes every object in the slots.
    virtual ~VNEffectManager();
    VNEffectManager(const VNEffectManager&) = delete;
    VNEffectManager& operator=(const VNEffectManager&) = delete;

    // Sets the effect camera, then for each object not paused: refresh its attachment; when
    // visible update it and delete it once it has no instance or every container finished.
    virtual void update(float dt, const mgfx::CCamera* camera);
    // drawEffectLayer (device, layer, 0) for each layer of the list in order.
    virtual void draw(mgfx::CDX9GraphicsDevice* device);
    // For each layer of the list that opens (none without a camera): the visible, unpaused
    // objects of that layer.
    virtual void buildDrawList(const mgfx::CCamera* camera, const mgfx::SFogRecord* fog,
                               mgfx::CSceneContext* context);
    // True when every slot is empty.
    bool isIdle() const;

    // Filled by a derived manager; the manager owns and deletes the objects.
    VNEffectObject* slots[kSlotCount] = {};
    // Layers in build and draw order.
    std::vector<std::int32_t> layerList;
    void* sharedValue = nullptr;
};

}  // namespace vantor
