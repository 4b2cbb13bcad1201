// Per-character bone offsets and their curves, the character's bone chains, motion segments.
#include "event/chara/chara_bones.h"

#include "gfx/cloth/chain/skin_string_xml.h"
#include "gfx/model/model_object.h"
#include "scene/chara/chara_base.h"

namespace {

// Keeps an offset per bone number and lays it over the owner's world bone matrices on every
// update. Curves do not touch the matrices: each step they write through the same setters a caller
// uses, so a running curve replaces a value set by hand. The bone chains are separate: they are
// rebuilt as a whole from the settings store, with which their holder stays registered for its
// lifetime, and are then stepped one by one. The motion segments are a fixed table of frame ranges
// turned into seconds.
enum : std::int32_t { kBoneCurveScale = 0, kBoneCurveRotation = 1, kBoneCurveTranslation = 2 };

vantor::Vector3 boneOffsetCurveValue(const Vector4& v) { return {v.x, v.y, v.z, v.w}; }

Vector4 boneOffsetVector(const vantor::Vector3& v) { return {v.x, v.y, v.z, v.w}; }

// Sets one part of the bone's offset: a new offset takes x, y, z and w 0, an existing one all
// four components.
void boneOffsetSet(std::map<std::int32_t, CharaBoneOffset>& offsets, std::int32_t bone,
                   Vector4 CharaBoneOffset::*part, const Vector4& value) {
    const auto it = offsets.find(bone);
    if (it != offsets.end()) {
        it->second.*part = value;
        return;
    }
    // Indexing creates the entry with its defaults, scale 1 and the rest zero, so the parts that
    // were not set have no effect.
    CharaBoneOffset& offset = offsets[bone];
    offset.*part = {value.x, value.y, value.z, 0.0f};
}

// N = N x S x R x T on one world bone matrix: the scale on the first three columns, the Euler
// rotation (degrees), then the translation weighted by each row's fourth entry.
void boneOffsetApply(Matrix4& n, const CharaBoneOffset& offset) {
    // Row 3 is scaled too, so the bone's position moves along with its axes: x = 2 with scale 1.5
    // and translation 0.5 ends at 3.5.
    for (int row = 0; row < 4; ++row) {
        n(row, 0) *= offset.scale.x;
        n(row, 1) *= offset.scale.y;
        n(row, 2) *= offset.scale.z;
    }
    rotateMatrixEuler(n, n, toRadians4(offset.rotation));
    for (int row = 0; row < 4; ++row) {
        // In an affine matrix this is 0 for the three axis rows and 1 for the position row, so
        // only the position shifts.
        const float w = n(row, 3);
        n(row, 0) += w * offset.translation.x;
        n(row, 1) += w * offset.translation.y;
        n(row, 2) += w * offset.translation.z;
    }
}

const Matrix4 kBoneChainIdentity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

}  // namespace

void CharaBoneOffsets::setScale(std::int32_t bone, const Vector4& value) {
    boneOffsetSet(m_offsets, bone, &CharaBoneOffset::scale, value);
}

void CharaBoneOffsets::setRotation(std::int32_t bone, const Vector4& value) {
    boneOffsetSet(m_offsets, bone, &CharaBoneOffset::rotation, value);
}

void CharaBoneOffsets::setTranslation(std::int32_t bone, const Vector4& value) {
    boneOffsetSet(m_offsets, bone, &CharaBoneOffset::translation, value);
}

const CharaBoneOffset* CharaBoneOffsets::find(std::int32_t bone) const {
    const auto it = m_offsets.find(bone);
    return it != m_offsets.end() ? &it->second : nullptr;
}

Vector4 CharaBoneOffsets::getScale(std::int32_t bone) const {
    const CharaBoneOffset* offset = find(bone);
    return offset != nullptr ? offset->scale : Vector4{1.0f, 1.0f, 1.0f, 0.0f};
}

Vector4 CharaBoneOffsets::getRotation(std::int32_t bone) const {
    const CharaBoneOffset* offset = find(bone);
    return offset != nullptr ? offset->rotation : Vector4{};
}

Vector4 CharaBoneOffsets::getTranslation(std::int32_t bone) const {
    const CharaBoneOffset* offset = find(bone);
    return offset != nullptr ? offset->translation : Vector4{};
}

void CharaBoneOffsets::startCurve(std::int32_t kind, std::int32_t bone, const Vector4& start,
                                  const Vector4& end, float factor, std::int32_t curveNumber) {
    // The kind indexes an array of three, and the check comes before the map lookup so that a bad
    // kind leaves no empty entry behind.
    if (kind < kBoneCurveScale || kind > kBoneCurveTranslation) return;
    std::unique_ptr<BoneCurves>& curves = m_curves[bone];
    if (curves == nullptr) curves = std::make_unique<BoneCurves>();
    curves->curves[kind].start(curveNumber, boneOffsetCurveValue(start), boneOffsetCurveValue(end),
                               factor);
}

void CharaBoneOffsets::remove(std::int32_t bone) { m_offsets.erase(bone); }

void CharaBoneOffsets::clear() { m_offsets.clear(); }

void CharaBoneOffsets::update(float dt) {
    for (auto it = m_curves.begin(); it != m_curves.end();) {
        const std::int32_t bone = it->first;
        auto& curves = it->second->curves;
        // All three advance before any is read. A curve that stops in this step is not evaluated,
        // so its part keeps the value written last.
        for (auto& curve : curves) curve.advance(dt);
        bool running = false;
        if (curves[kBoneCurveScale].isRunning()) {
            setScale(bone, boneOffsetVector(curves[kBoneCurveScale].evaluate()));
            running = true;
        }
        if (curves[kBoneCurveRotation].isRunning()) {
            setRotation(bone, boneOffsetVector(curves[kBoneCurveRotation].evaluate()));
            running = true;
        }
        if (curves[kBoneCurveTranslation].isRunning()) {
            setTranslation(bone, boneOffsetVector(curves[kBoneCurveTranslation].evaluate()));
            running = true;
        }
        // erase returns the following entry, which keeps the walk valid while finished bones drop
        // out.
        it = running ? std::next(it) : m_curves.erase(it);
    }
    // Without an owner the curves still advance and the offsets still change; only the matrices
    // are left out.
    if (m_owner == nullptr) return;
    for (const auto& [bone, offset] : m_offsets) {
        Matrix4* n = m_owner->getWritableBoneMatrix(bone);
        if (n != nullptr) boneOffsetApply(*n, offset);
    }
}

CharaBoneChains::CharaBoneChains(vantor::VNCharacterBase* owner) : m_owner(owner) {
    if (SkinStringXml* store = SkinStringXml::getOrCreate()) store->registerHolder(this);
}

CharaBoneChains::~CharaBoneChains() {
    clear();
    // Asks for the existing store only, so that destroying a holder does not create one.
    if (SkinStringXml* store = SkinStringXml::instance()) store->unregisterHolder(this);
}

mgfx::CModelObject* CharaBoneChains::boneChainModel() {
    return m_owner != nullptr ? m_owner->model : nullptr;
}

std::int32_t CharaBoneChains::rebuild() {
    // The old chains go before anything can fail, so a missing model or missing settings leaves an
    // empty set that agrees with the returned 0.
    clear();
    SkinStringXml* store = SkinStringXml::getOrCreate();
    const SkinStringCharacter* settings =
        store != nullptr ? store->findCharacter(m_modelId) : nullptr;
    mgfx::CModelObject* model = boneChainModel();
    if (settings == nullptr || model == nullptr) return 0;
    model->updateBoneMatrices();
    for (const BoneChainParam& param : settings->params) {
        auto chain = std::make_unique<BoneChain>();
        chain->setup(this, param, *settings);
        m_chains.push_back(std::move(chain));
    }
    // Every chain is set up first, then the world matrices are computed with an identity root, and
    // only then do the chains initialise, so they start from a pose free of the character's
    // placement.
    model->updateWorldMatrices(kBoneChainIdentity.m);
    for (const auto& chain : m_chains) chain->initialise();
    return static_cast<std::int32_t>(m_chains.size());
}

void CharaBoneChains::clear() { m_chains.clear(); }

void CharaBoneChains::update(float dt) {
    for (const auto& chain : m_chains) {
        if (!chain->isDisabled()) chain->update(dt);
    }
}

bool getMotionSegment(std::int32_t segment, float* start, float* end) {
    // First and last frame at 30 frames per second: segment 1 runs from 54 / 30 = 1.8 to 88 / 30 =
    // 2.93 seconds. The range check below has to match the number of rows.
    static constexpr std::int16_t kSegmentFrames[8][2] = {
        {0, 39}, {54, 88}, {103, 137}, {147, 181}, {192, 223}, {237, 267}, {282, 312}, {327, 360},
    };
    if (segment < 0 || segment > 7) {
        *start = 0.0f;
        *end = 0.0f;
        return false;
    }
    *start = static_cast<float>(kSegmentFrames[segment][0]) / 30.0f;
    *end = static_cast<float>(kSegmentFrames[segment][1]) / 30.0f;
    return true;
}
