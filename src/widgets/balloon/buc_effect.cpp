// The portrait effect layers and their event commands.
#include "widgets/balloon/buc_effect.h"

#include "app/memory/memory_allocator.h"
#include "camera/effect/effect_manager.h"
#include "camera/time/time_effect.h"
#include "gfx/device/graphics_device.h"

namespace {

// The layer cameras.
constexpr float kBucEye[4] = {0.0f, 200.0f, 600.0f, 1.0f};
constexpr float kBucTarget[4] = {0.0f, 100.0f, 0.0f, 1.0f};
constexpr float kBucFovY = 0.3926991f;  // 22.5 degrees
constexpr float kBucNear = 8.0f;
constexpr float kBucFar = 5500.0f;
constexpr float kBucAspect = 1.7777778f;

// The time-scale channel of the cameras.
constexpr int kBucTimeChannel = 2;

// Turns a command word into a fraction, keeping the sign: 150 gives 1.5 and -50 gives -0.5.
float bucHundredths(std::int32_t word) { return static_cast<float>(word) / 100.0f; }

// Words first..first + count - 1 are all present.
bool bucHasWords(const EventCommand& cmd, std::size_t first, std::size_t count) {
    // Word 0 is the command code and counts towards the size, so first 5 with count 3 needs at
    // least 8 words.
    return cmd.size() >= first + count;
}

}  // namespace

// ---- Layer ------------------------------------------------------------------------------------

BucEffectLayer::BucEffectLayer() {
    // The allocation also fills m_effectsHeap, which the destructor hands back with the pointer;
    // the two must stay paired. The other methods test m_effects for null before using it.
    m_effects = vantor::defaultHeapNew<EffectManager>(m_effectsHeap);
    if (m_effects != nullptr) m_effects->claimDefaultGroups();
    m_camera.setup(kBucEye, kBucTarget, mgfx::getDefaultUpVector(), 0.0f, kBucFovY, kBucNear,
                   kBucFar, kBucAspect, 1.0f);
}

BucEffectLayer::~BucEffectLayer() { vantor::defaultHeapDestroy(m_effects, m_effectsHeap); }

void BucEffectLayer::create(std::int32_t id, int effectNumber, const EffectCreateParams& params,
                            const Vector4& position, const Vector4& scale) {
    if (m_effects == nullptr) return;
    const std::int32_t handle = m_effects->createEffect(effectNumber, params);
    // Without a handle nothing is filed, so an effect already under this id stays reachable.
    if (handle < 0) return;
    m_effects->setPosition(handle, position);
    m_effects->setScale(handle, scale);
    m_ids[id] = handle;
}

void BucEffectLayer::remove(std::int32_t id) {
    const auto it = m_ids.find(id);
    if (it == m_ids.end()) return;
    const std::int32_t handle = it->second;
    // The handle is copied out first because erasing the entry invalidates the iterator. The id is
    // free again even if there is no manager to kill the effect.
    m_ids.erase(it);
    if (m_effects != nullptr) m_effects->kill(handle);
}

void BucEffectLayer::update(float dt) {
    if (m_effects != nullptr) m_effects->update(dt, &m_camera);
}

void BucEffectLayer::draw() {
    if (m_effects == nullptr) return;
    // The list has to be built before draw(), from the same camera that update() passes to the
    // manager.
    m_effects->buildDrawList(&m_camera, nullptr, nullptr);
    m_effects->draw(mgfx::CDX9GraphicsDevice::instance());
}

std::int32_t BucEffectLayer::handleOf(std::int32_t id) const {
    const auto it = m_ids.find(id);
    // -1 cannot be mistaken for a filed handle, since create() files none below 0.
    return it != m_ids.end() ? it->second : -1;
}

// ---- Manager ----------------------------------------------------------------------------------

BucEffectManager::BucEffectManager(BucManager* owner) : m_owner(owner) {
    // Each layer keeps the heap it came from in the slot of the same index, for the destructor to
    // use.
    for (int i = 0; i < kLayerCount; ++i)
        m_layers[i] = vantor::defaultHeapNew<BucEffectLayer>(m_layerHeaps[i]);
}

BucEffectManager::~BucEffectManager() {
    // Destroys the layers in the reverse of the order they were created in.
    for (int i = kLayerCount - 1; i >= 0; --i) {
        vantor::defaultHeapDestroy(m_layers[i], m_layerHeaps[i]);
        m_layers[i] = nullptr;
    }
}

BucEffectLayer* BucEffectManager::layer(int index) const {
    return index >= 0 && index < kLayerCount ? m_layers[index] : nullptr;
}

bool BucEffectManager::acceptsCommand(const EventCommand& cmd) {
    return !cmd.empty() && (cmd[0] == kCmdCreate || cmd[0] == kCmdDelete);
}

// Returns true on every path, including for an empty command or a code that is neither create nor
// delete.
bool BucEffectManager::execute(const EventCommand& cmd) {
    if (cmd.empty()) return true;
    if (cmd[0] == kCmdCreate) executeCreate(cmd);
    if (cmd[0] == kCmdDelete) executeDelete(cmd);
    return true;
}

void BucEffectManager::update(float dt) {
    // Only the time step is scaled: a dt of 0.02 at scale 0.5 advances the layers by 0.01.
    const float scaled = dt * TimeEffect::getScale(kBucTimeChannel);
    for (BucEffectLayer* l : m_layers) {
        if (l != nullptr) l->update(scaled);
    }
}

// Words after the code: layer, id, (skipped), effect number, position x y z (y negated), scale
// x y z, emission limit, particle life, red green blue, alpha, (skipped), draw-group selector.
// Values other than the layer, id, number and selector are hundredths. A group is read only
// when all its words are present.
void BucEffectManager::executeCreate(const EventCommand& cmd) {
    std::int32_t layerWord = 0;
    std::int32_t id = -1;
    std::int32_t effectNumber = kDefaultEffect;
    readArgInt(cmd, 1, layerWord);
    readArgInt(cmd, 2, id);
    readArgInt(cmd, 4, effectNumber);

    Vector4 position{0.0f, 0.0f, 0.0f, 0.0f};
    // Words 100, 250, -50 become (1.0, -2.5, -0.5). If even one of the three is missing, the whole
    // position stays at zero.
    if (bucHasWords(cmd, 5, 3))
        position = {bucHundredths(cmd[5]), -bucHundredths(cmd[6]), bucHundredths(cmd[7]), 0.0f};
    Vector4 scale{0.0f, 0.0f, 0.0f, 0.0f};
    // Without all three words the scale stays 0 on each axis, not 1.
    if (bucHasWords(cmd, 8, 3))
        scale = {bucHundredths(cmd[8]), bucHundredths(cmd[9]), bucHundredths(cmd[10]), 0.0f};

    EffectCreateParams params;
    params.emissionLimit = bucHasWords(cmd, 11, 1) ? bucHundredths(cmd[11]) : 0.0f;
    params.particleLife = bucHasWords(cmd, 12, 1) ? bucHundredths(cmd[12]) : 0.0f;
    // Colour and alpha are written only when present; otherwise they keep what EffectCreateParams
    // starts with.
    if (bucHasWords(cmd, 13, 3)) {
        for (int c = 0; c < 3; ++c) params.colour[c] = bucHundredths(cmd[13 + c]);
    }
    if (bucHasWords(cmd, 16, 1)) params.colour[3] = bucHundredths(cmd[16]);
    params.drawGroup = 0;
    // The selector is inverted: a word of 0 picks draw group 1, while a nonzero or absent word
    // picks group 0.
    if (bucHasWords(cmd, 18, 1)) params.drawGroup = cmd[18] == 0 ? 1 : 0;
    params.extraRotation = {0.0f, 0.0f, 0.0f, 0.0f};

    // Any nonzero layer word means layer 1, so no value from the command can index outside the
    // array. layer() differs: it returns null for an index other than 0 or 1.
    BucEffectLayer* target = m_layers[layerWord == 0 ? 0 : 1];
    if (target != nullptr) target->create(id, effectNumber, params, position, scale);
}

// Maps the layer word just as executeCreate() does, so the same layer and id find the effect
// again. Ids are kept per layer: deleting id 5 in layer 0 leaves id 5 in layer 1 playing.
void BucEffectManager::executeDelete(const EventCommand& cmd) {
    std::int32_t layerWord = 0;
    std::int32_t id = -1;
    readArgInt(cmd, 1, layerWord);
    readArgInt(cmd, 2, id);
    BucEffectLayer* target = m_layers[layerWord == 0 ? 0 : 1];
    if (target != nullptr) target->remove(id);
}
