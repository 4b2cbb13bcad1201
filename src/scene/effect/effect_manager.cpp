// The engine's effect objects and manager: playing, placing, advancing, attaching and detaching
// an effect, and the manager's per-frame update, list building and drawing.
#include "scene/effect/effect_manager.h"

#include <cstring>

#include "gfx/effect/effect_system.h"
#include "gfx/model/model_attachment.h"
#include "scene/chara/chara_base.h"
#include "scene/effect/effect_system.h"
#include "scene/effect/numbered_resource_table.h"
#include "scene/node/engine_node.h"

namespace vantor {
namespace {

// Runs effects held in the manager's slots, where null marks an empty slot and a filled one owns
// its object. play creates an instance and may tie it to an attachment's node and an owner; the
// manager's update then refreshes visibility, places and advances the object, and deletes it once
// no container is unfinished. buildDrawList gathers the visible objects by layer, and draw goes
// through the same layers in the same order. stop, also reached from the destructor, undoes the
// tie before it releases the instance.
constexpr Matrix4 kEffectIdentity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
constexpr float kEffectAffineTolerance = 1.1920929e-5f;

// Determinant of the upper-left 3x3 part. It is 0 when an axis is scaled to nothing: scales 2, 3,
// 4 give 24, scales 2, 0, 4 give 0.
float effectDeterminant3(const Matrix4& m) {
    return m.m[0] * (m.m[5] * m.m[10] - m.m[6] * m.m[9]) -
           m.m[1] * (m.m[4] * m.m[10] - m.m[6] * m.m[8]) +
           m.m[2] * (m.m[4] * m.m[9] - m.m[5] * m.m[8]);
}

template <class Fn>
void forEachEffectContainer(mgfx::CEffectObject* instance, Fn fn) {
    if (instance == nullptr) return;
    for (std::uint32_t i = 0; i < instance->getContainerCount(); ++i)
        fn(*instance->getContainer(i));
}

}  // namespace

// Elements 3, 7 and 11 must be near 0 and element 15 near 1; the determinant is compared with
// exactly 0, so a very small scale still passes.
bool isAffineEffectMatrix(const Matrix4& m) {
    for (int row = 0; row < 3; ++row) {
        const float v = m.m[4 * row + 3];
        if (v < -kEffectAffineTolerance || v > kEffectAffineTolerance) return false;
    }
    const float w = m.m[15];
    if (w < 1.0f - kEffectAffineTolerance || w > 1.0f + kEffectAffineTolerance) return false;
    return effectDeterminant3(m) != 0.0f;
}

// ---- Effect objects -------------------------------------------------------------------------

VNEffectObject::VNEffectObject()
    : local_(kEffectIdentity), parent_(kEffectIdentity), world_(kEffectIdentity) {}

VNEffectObject::~VNEffectObject() { VNEffectObject::stop(); }

void VNEffectObject::play(int effectNumber, VNEffectNode* attachPoint, float timeLimit,
                          float parameter0, const float* colour, int layer) {
    // A replayed object lets its previous effect go first, so no instance or owner count leaks.
    stop();
    effectNumber_ = effectNumber;
    instance_ = VNNumberedResourceTable::createEffect(effectNumber);
    // The object then stays empty, and the next manager update that reaches it deletes it, since
    // no container is unfinished.
    if (instance_ == nullptr) return;
    timeLimit_ = timeLimit;
    elapsed_ = 0.0f;
    // Zero means not given, and likewise for the colour: {1, 0, 0, 0} sets red, green and blue but
    // leaves alpha, {0, 0, 0, 0.5} sets only alpha.
    if (parameter0 != 0.0f) {
        forEachEffectContainer(instance_, [&](mgfx::CEffectContainer& c) {
            c.setFloatParameter(kParamArgument, parameter0);
        });
    }
    if (colour != nullptr) {
        if (colour[0] != 0.0f || colour[1] != 0.0f || colour[2] != 0.0f) {
            forEachEffectContainer(instance_, [&](mgfx::CEffectContainer& c) {
                for (std::uint32_t i = 0; i < 3; ++i) c.setFloatParameter(kParamRed + i, colour[i]);
            });
        }
        if (colour[3] != 0.0f) {
            forEachEffectContainer(instance_, [&](mgfx::CEffectContainer& c) {
                c.setFloatParameter(kParamAlpha, colour[3]);
            });
        }
    }
    if (attachPoint != nullptr && attachPoint->attachment != nullptr) {
        attachment_ = attachPoint->attachment;
        nodeIndex_ = attachPoint->nodeIndex;
        forEachEffectContainer(instance_, [&](mgfx::CEffectContainer& c) {
            c.parent = attachment_;
            c.nodeBase = nodeIndex_;
        });
        owner_ = attachPoint->owner;
        // forceVisible is a count, which detach lowers again; the two must stay paired.
        if (owner_ != nullptr) ++owner_->forceVisible;
    }
    layer_ = layer;
    mgfx::EffectTechniqueSet techniques;
    instance_->collectTechniques(techniques);
    // Layers 0 and 1 become 2 and 3 for these techniques and other numbers stay; buildDrawList
    // compares with the changed number.
    if (mgfx::testTechniqueMask(techniques)) {
        if (layer_ == 0) {
            layer_ = 2;
        } else if (layer_ == 1) {
            layer_ = 3;
        }
    }
    // Placement set before play is lost, including a parent matrix that an earlier detach stored.
    local_ = kEffectIdentity;
    parent_ = kEffectIdentity;
}

void VNEffectObject::stop() {
    if (instance_ == nullptr) return;
    // detach writes to the containers, so it must come before the release.
    detach();
    releaseEffectInstance(instance_);
}

void VNEffectObject::update(float dt) {
    mgfx::multiplyMatrix(world_.m, local_.m, parent_.m);
    // The containers keep their previous matrix and no time passes. refreshAttachment sets
    // visible_ anew at the manager's next update, so a usable matrix later brings the effect back.
    if (!isAffineEffectMatrix(world_)) {
        visible_ = false;
        return;
    }
    forEachEffectContainer(instance_, [&](mgfx::CEffectContainer& c) { c.localMatrix = world_; });
    if (!(dt > 0.0f)) return;
    // A negative limit means none. The time is compared before dt is added: with limit 1 and steps
    // of 0.5, the third update halts emission.
    if (timeLimit_ >= 0.0f && elapsed_ >= timeLimit_) {
        forEachEffectContainer(instance_, [](mgfx::CEffectContainer& c) { c.haltEmission(); });
        if (instance_ != nullptr) endEmission();
    }
    forEachEffectContainer(instance_, [&](mgfx::CEffectContainer& c) { c.advance(dt); });
    if (!started_) {
        forEachEffectContainer(instance_, [](mgfx::CEffectContainer& c) { c.start(0.0f); });
        started_ = true;
    }
    elapsed_ += dt;
}

void VNEffectObject::detach() {
    if (attachment_ == nullptr) return;
    const auto node = static_cast<std::uint32_t>(nodeIndex_);
    // Taking over the node's matrix keeps the effect where it was let go, as update multiplies by
    // parent_. A flattened node would make the world matrix unusable, so identity replaces it.
    if (owner_ == nullptr || attachment_->getNodeMatrixPointer(node) != nullptr) {
        attachment_->getNodeMatrix(node, parent_.m);
        if (effectDeterminant3(parent_) == 0.0f) parent_ = kEffectIdentity;
    }
    attachment_ = nullptr;
    nodeIndex_ = 0;
    forEachEffectContainer(instance_, [](mgfx::CEffectContainer& c) {
        c.parent = nullptr;
        c.nodeBase = 0;
    });
    if (owner_ != nullptr) {
        --owner_->forceVisible;
        owner_ = nullptr;
    }
}

void VNEffectObject::refreshAttachment() {
    if (attachment_ == nullptr) {
        visible_ = true;
        return;
    }
    const auto node = static_cast<std::uint32_t>(nodeIndex_);
    // A missing or unusable node only hides the effect; the manager then skips it without
    // advancing or deleting it, and it resumes when the node is usable again.
    if (attachment_->getNodeMatrixPointer(node) == nullptr) {
        visible_ = false;
        return;
    }
    Matrix4 nodeMatrix = kEffectIdentity;
    attachment_->getNodeMatrix(node, nodeMatrix.m);
    visible_ = isAffineEffectMatrix(nodeMatrix);
}

// Unlike play, this passes on an alpha of 0 too.
void VNEffectObject::setAlpha(float alpha) {
    forEachEffectContainer(
        instance_, [&](mgfx::CEffectContainer& c) { c.setFloatParameter(kParamAlpha, alpha); });
}

// Moves the containers only; elapsed_ and so the time limit do not see this dt.
void VNEffectObject::advanceInstance(float dt) {
    forEachEffectContainer(instance_, [&](mgfx::CEffectContainer& c) { c.advance(dt); });
}

void VNEffectObject::sendValue(const void* record) {
    // The record's first field is the collision object, pointer-wide on 64 bits.
    void* value = nullptr;
    // Copying bytes puts no alignment demand on the record. A null record sends a null collision
    // object.
    if (record != nullptr) std::memcpy(&value, record, sizeof value);
    forEachEffectContainer(instance_, [&](mgfx::CEffectContainer& c) { c.setCollision(value); });
}

void VNEffectObject::endEmission() {
    forEachEffectContainer(instance_, [](mgfx::CEffectContainer& c) { c.stop(); });
}

bool VNEffectObject::isFirstContainerShown() const {
    if (instance_ == nullptr || instance_->getContainerCount() == 0) return false;
    return (instance_->getContainer(0)->timer.flags & mgfx::S_EFFECT_TIMER::kActive) != 0;
}

// ---- The manager ----------------------------------------------------------------------------

VNEffectManager::VNEffectManager() = default;

VNEffectManager::~VNEffectManager() {
    for (VNEffectObject*& object : slots) {
        delete object;
        object = nullptr;
    }
}

void VNEffectManager::update(float dt, const mgfx::CCamera* camera) {
    setEffectCamera(camera);
    for (VNEffectObject*& object : slots) {
        // A paused object keeps its slot, as it does not reach the finish test.
        if (object == nullptr || object->isPaused()) continue;
        object->refreshAttachment();
        if (!object->isVisible()) continue;
        object->update(dt);
        bool playing = false;
        forEachEffectContainer(object->getInstance(), [&](mgfx::CEffectContainer& c) {
            if (!c.isFinished()) playing = true;
        });
        if (playing) continue;
        delete object;
        object = nullptr;
    }
}

void VNEffectManager::draw(mgfx::CDX9GraphicsDevice* device) {
    for (const std::int32_t layer : layerList) drawEffectLayer(device, layer, 0);
}

void VNEffectManager::buildDrawList(const mgfx::CCamera* camera, const mgfx::SFogRecord* fog,
                                    mgfx::CSceneContext* context) {
    for (const std::int32_t layer : layerList) {
        // Without a camera no layer opens: nothing is listed for a camera that is gone.
        if (!beginEffectLayer(layer, camera, fog, context)) continue;
        for (VNEffectObject* object : slots) {
            if (object == nullptr || object->isPaused() || !object->isVisible()) continue;
            // An object whose layer number is not in layerList is never listed.
            if (object->getLayer() != layer) continue;
            addEffectToDrawList(object->getInstance());
        }
        endEffectLayer();
    }
}

bool VNEffectManager::isIdle() const {
    // Paused and hidden objects count too.
    for (const VNEffectObject* object : slots) {
        if (object != nullptr) return false;
    }
    return true;
}

}  // namespace vantor
