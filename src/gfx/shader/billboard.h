// Billboard and sprite accessories: the "Billboard" and "BillboardShadow" creators and the ten
// implementations their "Type" setting selects.
//
// Each accessory adds its names to the decorated shader's own block and, at every commit, turns
// the local frame of a billboard or sprite towards the scene camera (or the light of the shadow
// pass): a local-to-world and a local-to-projection matrix ("mBbL2W", "mBbL2P", three rows each,
// pointing at the accessory's own matrices), or for the eye-orient types the eye, the model's Y
// axis and scales. With a "Switch" mode the types 0 to 2 also write a turned horizontal view
// direction "BbDir" (mode 4 picks its turn by "BbStep".w). Inputs are the state manager's view
// camera, the first palette matrix (the object's world matrix, three transposed rows) and the
// current world-to-projection matrix (the light's during the shadow pass). Every value is
// written by compare-and-set, so an unchanged frame marks nothing; when an axis or direction
// cannot be normalised the commit writes nothing and the previous values stay. Drawing thread
// only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/shader/shader_accessory.h"
#include "gfx/shader/shader_parameter_block.h"

namespace mgfx {

class CBillboardAccessory : public CShaderAccessory {
public:
    std::int32_t type() const { return m_type; }
    std::int32_t switchMode() const { return m_switchMode; }
    bool stereo() const { return m_stereo; }
    // The accessory's node of the own block's name chain (count 0 until linked, and for Type 9).
    const SShaderParamTable& parameterNames() const { return m_names; }

protected:
    friend class CBillboardAccessoryCreator;

    // Fills the node behind 'previous' with the layout's names: the base count, plus "BbDir"
    // with a switch mode, plus "BbStep" with mode 4. Answers the node.
    const SShaderParamTable* linkLayout(const SShaderParamTable* previous,
                                        const SShaderParamDesc* names, std::uint32_t baseCount);
    // The block slot of the node's name at 'position'; -1 when the node lacks it.
    std::int32_t slotAt(std::uint32_t position) const;
    // Whether the node has the name and the selected technique uses it.
    bool inUse(const CShaderParameterBlock* block, std::uint32_t position) const;
    // The start values of "BbDir" and "BbStep" (as far as the node has them).
    void resetDirection(CShaderParameterBlock* block, std::uint32_t dirPosition) const;
    // With a switch mode of 1 or more and "BbDir" in use: the normalised (x, y) turned by the
    // mode into 'out' = (r.x, -r.x, r.y), answer 1; 0 when no direction is wanted; -1 when
    // (x, y) cannot be normalised.
    int turnDirection(const CShaderParameterBlock* block, std::uint32_t dirPosition, float x,
                      float y, float out[3]) const;
    void writeDirection(CShaderParameterBlock* block, std::uint32_t dirPosition,
                        const float direction[3]) const;

    std::int32_t m_type = 0;
    std::int32_t m_switchMode = 0;
    bool m_stereo = false;
    SShaderParamTable m_names{};
};

// The two matrices shared with the own block by pointer.
struct SBillboardMatrices {
    float localToWorld[16];
    float localToProjection[16];
};

// "mBbL2W", "mBbL2P", "BbDir", "BbStep".
class CBillboardDefaultParamAccessoryImplement : public CBillboardAccessory {
public:
    enum Position : std::uint32_t { L2W, L2P, DIR, STEP };
    const SShaderParamTable* linkParameterNames(const SShaderParamTable* head) override;
    bool isReady(CShader* shader) override;
    const SBillboardMatrices& matrices() const { return m_matrices; }

protected:
    // Both matrices stored; each marked changed over its three rows when it differs.
    void storeMatrices(CShaderParameterBlock* block, const float lw[16], const float lp[16]);
    SBillboardMatrices m_matrices{};
};

// "mBbL2W", "mBbL2P", "BbScl", "BbDir", "BbStep".
class CBillboardUseW2VParamAccessoryImplement : public CBillboardAccessory {
public:
    enum Position : std::uint32_t { L2W, L2P, SCL, DIR, STEP };
    const SShaderParamTable* linkParameterNames(const SShaderParamTable* head) override;
    bool isReady(CShader* shader) override;
    const SBillboardMatrices& matrices() const { return m_matrices; }

protected:
    void storeMatrices(CShaderParameterBlock* block, const float lw[16], const float lp[16]);
    SBillboardMatrices m_matrices{};
};

// "BbPos", "BbAxisY", "BbL2WScl", "BbDir", "BbStep".
class CBillboardUsePosParamAccessoryImplement : public CBillboardAccessory {
public:
    enum Position : std::uint32_t { POS, AXIS_Y, L2W_SCL, DIR, STEP };
    const SShaderParamTable* linkParameterNames(const SShaderParamTable* head) override;
    bool isReady(CShader* shader) override;

protected:
    // The eye, the normalised model Y axis and the scales; the direction when asked.
    void commitEyeOrient(CShader* shader, bool direction);
};

// Type 0: screen-aligned sprite from the camera's view matrix.
class CSpriteAccessoryImplement final : public CBillboardUseW2VParamAccessoryImplement {
public:
    void onCommit(CShader* shader) override;
};

// Type 1: turns about the model's Y axis towards the eye.
class CBillboardAccessoryImplement final : public CBillboardDefaultParamAccessoryImplement {
public:
    void onCommit(CShader* shader) override;
};

// Type 2: no matrix; the eye, the axis and the scales.
class CEyeOrientBillboardAccessoryImplement final : public CBillboardUsePosParamAccessoryImplement {
public:
    void onCommit(CShader* shader) override;
};

// Type 3: shadow pass, faces the light with world Y as the up hint.
class CSpriteShadowAccessoryImplement final : public CBillboardDefaultParamAccessoryImplement {
public:
    void onCommit(CShader* shader) override;
};

// Types 4 and 5: shadow pass, faces the light with the model's Y axis as the up hint.
class CBillboardShadowAccessoryImplement final : public CBillboardDefaultParamAccessoryImplement {
public:
    void onCommit(CShader* shader) override;
};

// Type 6: shadow pass, keeps the camera-facing sprite.
class CSpriteShadowTypeCAccessoryImplement final : public CBillboardDefaultParamAccessoryImplement {
public:
    void onCommit(CShader* shader) override;
};

// Type 7: shadow pass, keeps the eye-facing billboard.
class CBillboardShadowTypeCAccessoryImplement final
    : public CBillboardDefaultParamAccessoryImplement {
public:
    void onCommit(CShader* shader) override;
};

// Type 8: shadow pass form of Type 2, without a direction.
class CEyeOrientBillboardShadowTypeCAccessoryImplement final
    : public CBillboardUsePosParamAccessoryImplement {
public:
    void onCommit(CShader* shader) override;
};

// Type 9: no parameters, nothing at commit.
class CNoRotationBillboardAccessoryImplement final : public CBillboardAccessory {};

class CBillboardAccessoryCreator : public CShaderAccessoryCreator {
public:
    CBillboardAccessoryCreator() : CShaderAccessoryCreator("Billboard") {}
    // The base count of "Type" (0 outside 0..9), plus 1 with a "Switch" other than 0, plus 1
    // more when it is 4.
    std::uint32_t getParameterCount(const std::uint8_t* record) const override;
    std::size_t getAccessorySize(const std::uint8_t* record) const override;
    // Null without "Type", for a "Type" outside 0..9, or without "S3D" where it is read (types
    // 3 to 9, and types 0 to 2 with a "Switch").
    CShaderAccessory* createAccessory(void* memory, const std::uint8_t* record) override;

protected:
    explicit CBillboardAccessoryCreator(const char* name) : CShaderAccessoryCreator(name) {}
};

class CBillboardShadowAccessoryCreator final : public CBillboardAccessoryCreator {
public:
    CBillboardShadowAccessoryCreator() : CBillboardAccessoryCreator("BillboardShadow") {}
};

// Registers the "Billboard" and "BillboardShadow" creators (once; later calls do nothing). They
// stay until the program ends.
void registerBillboardAccessories();

}  // namespace mgfx
