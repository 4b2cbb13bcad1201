// Per-character bone offsets driven by curves, the character's set of bone chains, and the
// motion segments of the segment command. Game thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "gfx/cloth/chain/bone_chain.h"
#include "gfx/model/gfx_math.h"
#include "scene/curve/envelope.h"

namespace vantor {
class VNCharacterBase;
}

// Translation, rotation (Euler degrees) and scale added to one bone's world matrix.
struct CharaBoneOffset {
    Vector4 translation{};
    Vector4 rotation{};
    Vector4 scale{1.0f, 1.0f, 1.0f, 0.0f};
};

class CharaBoneOffsets {
public:
    explicit CharaBoneOffsets(vantor::VNCharacterBase* owner = nullptr) : m_owner(owner) {}
    void setOwner(vantor::VNCharacterBase* owner) { m_owner = owner; }

    // A new offset takes x, y, z of the value and w 0; an existing one takes all four.
    void setScale(std::int32_t bone, const Vector4& value);
    void setRotation(std::int32_t bone, const Vector4& value);
    void setTranslation(std::int32_t bone, const Vector4& value);
    // (1, 1, 1, 0) / zero when the bone has no offset.
    Vector4 getScale(std::int32_t bone) const;
    Vector4 getRotation(std::int32_t bone) const;
    Vector4 getTranslation(std::int32_t bone) const;
    const CharaBoneOffset* find(std::int32_t bone) const;

    // kind 0 scale, 1 rotation, 2 translation; other kinds do nothing.
    void startCurve(std::int32_t kind, std::int32_t bone, const Vector4& start, const Vector4& end,
                    float factor, std::int32_t curveNumber);
    // Erases the bone's offset; its curves keep running and may set it again.
    void remove(std::int32_t bone);
    // Erases every offset; curves are kept.
    void clear();
    // Advances the curves (a bone whose three curves have all stopped loses them), then applies
    // the offsets to the owner's world bone matrices in ascending bone order: scale, rotation,
    // translation. An offset of a bone the model does not have changes nothing.
    void update(float dt);

    std::size_t offsetCount() const { return m_offsets.size(); }
    std::size_t curveBoneCount() const { return m_curves.size(); }

private:
    struct BoneCurves {
        vantor::VNCurve<vantor::Vector3> curves[3];
    };
    vantor::VNCharacterBase* m_owner;
    std::map<std::int32_t, CharaBoneOffset> m_offsets;
    std::map<std::int32_t, std::unique_ptr<BoneCurves>> m_curves;
};

class CharaBoneChains final : public IBoneChainHolder {
public:
    // Registers with the bone-chain settings store (creating it on first use).
    explicit CharaBoneChains(vantor::VNCharacterBase* owner);
    // Clears the chains and unregisters.
    ~CharaBoneChains() override;
    CharaBoneChains(const CharaBoneChains&) = delete;
    CharaBoneChains& operator=(const CharaBoneChains&) = delete;

    // The model whose settings rebuild() looks up (the owner's model id).
    void setModelId(std::int32_t modelId) { m_modelId = modelId; }
    std::int32_t modelId() const { return m_modelId; }
    // Rebuilds one chain per settings entry of the model; the number of chains (0 without
    // settings or without a model object).
    std::int32_t rebuild() override;
    mgfx::CModelObject* boneChainModel() override;
    void clear();
    // Updates every chain that is not disabled, in list order.
    void update(float dt);
    std::size_t size() const { return m_chains.size(); }
    BoneChain* chain(std::size_t i) const {
        return i < m_chains.size() ? m_chains[i].get() : nullptr;
    }

private:
    vantor::VNCharacterBase* m_owner;
    std::int32_t m_modelId = -1;
    std::vector<std::unique_ptr<BoneChain>> m_chains;
};

// Segment 0..7 in seconds; false with both 0 for any other segment.
bool getMotionSegment(std::int32_t segment, float* start, float* end);
