// The attachments of a game character: effects bound to its bones, the trail node that lays the
// trail bones along another node's recent path, and the transform helpers they share with the
// character (row vectors, translation in row 3, angles in radians). Game thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "gfx/model/gfx_math.h"
#include "gfx/model/model_object.h"

class EffectManager;

namespace vantor {
class VNEffectNode;
}

// What an attached effect plays.
struct CharaEffectParams {
    std::int32_t type = 0;
    std::int32_t number = -1;  // below 0 nothing is played
    float time = -1.0f;
    float extra = 0.0f;
    Vector4 position{0.0f, 0.0f, 0.0f, 0.0f};  // offset from the bone
    Vector4 rotation{0.0f, 0.0f, 0.0f, 0.0f};  // degrees
    Vector4 scale{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 colour{0.0f, 0.0f, 0.0f, 0.0f};  // components 0..255
    std::int32_t flagWord = -1;              // the play's last flag is 1 exactly when this is 0
    std::uint8_t autoStart = 0;              // started with the others and restartable
    std::uint8_t followAlpha = 0;            // takes the character's colour alpha
};

// An effect bound to a bone of the character. Owns its node; the effect itself belongs to the
// effect manager and is killed by the owner (Chara::deleteAttachedEffects).
struct CharaAttachedEffect : CharaEffectParams {
    CharaAttachedEffect() = default;
    ~CharaAttachedEffect();
    CharaAttachedEffect(const CharaAttachedEffect&) = delete;
    CharaAttachedEffect& operator=(const CharaAttachedEffect&) = delete;

    // Kills a playing effect; new parameters (their autoStart set to 1) replace the block; then
    // plays unless number < 0 and applies the effect at once. Null manager: nothing.
    void start(EffectManager* manager, const CharaEffectParams* newParameters = nullptr);

    vantor::VNEffectNode* node = nullptr;  // owned
    std::int32_t handle = -1;              // -1 when not playing
};

// The trail: the model's trail bones take the world matrices the source node had 0, spacing,
// 2 x spacing ... seconds ago, through an offset matrix.
class CharaFollowNode {
public:
    struct Bone {
        std::string name;
        std::int32_t index = 0;
    };
    struct Sample {
        float time = 0.0f;  // frame time of the sample
        Matrix4 matrix;
    };

    CharaFollowNode(mgfx::CModelObject* model, std::vector<Bone> bones);
    virtual ~CharaFollowNode() = default;

    // Empties outputs and history, sorts the bones by name and gives each output the model's
    // current matrix of its bone.
    void build();
    // Pushes the source's world matrix, places the outputs along the history, drops the samples
    // no longer used and hands the outputs to the model as overrides.
    void update(float dt);

    vantor::VNEffectNode* source = nullptr;  // not owned
    std::vector<Matrix4> outputs;
    std::vector<Bone> bones;
    std::deque<Sample> history;  // newest first
    float spacing = 0.1f;
    Vector4 offsetPosition{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 offsetScale{1.0f, 1.0f, 1.0f, 0.0f};
    Vector4 offsetRotation{0.0f, 0.0f, 0.0f, 0.0f};  // radians
    mgfx::CModelObject* model = nullptr;             // not owned
    std::vector<mgfx::S_BONE_OVERRIDE> overrides;
};

// The world matrix of an effect node: its own matrix times its model's matrix of its bone.
Matrix4 charaEffectNodeWorld(const vantor::VNEffectNode& node);

// Rx x Ry x Rz of angles (x, y, z) from fastSinCos, with row 3 the translation.
Matrix4 eulerMatrix(const Vector4& angles, const Vector4& translation);
Vector4 rotateAboutY(const Vector4& v, float angle);
Vector4 rotateAboutZ(const Vector4& v, float angle);
// The rotation of quatSlerpFast (q1, q2, t) with translation (1 - t) p1 + t p2 (w 1).
Matrix4 blendTransform(const float q1[4], const float q2[4], const Vector4& p1, const Vector4& p2,
                       float t);
// A to B by t over rotation and translation; the scale of either is dropped.
Matrix4 interpolateMatrix(const Matrix4& a, const Matrix4& b, float t);
