// The full-screen colour overlay: the mode table, the tween, its event commands and its quad.
#include "widgets/screen/contrast.h"

#include "app/framework/framework.h"
#include "app/framework/locks.h"
#include "app/framework/now_loading.h"
#include "app/modes/core/event_query_result.h"
#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "gfx/shader/shader.h"
#include "gfx/shader/shader_parameter_block.h"
#include "gfx/shader/shader_state_manager.h"
#include "scene/shader_list/shader_list.h"

// The row index is the mode number that start takes and that scripts send, so a new row belongs at
// the end, together with a larger kContrastModeCount. The fourth number of an end colour also
// decides whether a finished blend is still drawn.
const ContrastColours kContrastColours[kContrastModeCount] = {
    {{1, 1, 1, 0}, {1, 1, 1, 1}},        // WHITE_OUT
    {{1, 1, 1, 1}, {1, 1, 1, 0}},        // WHITE_IN
    {{0, 0, 0, 0}, {0, 0, 0, 1}},        // BLACK_OUT
    {{0, 0, 0, 1}, {0, 0, 0, 0}},        // BLACK_IN
    {{0, 0, 0, 0}, {0, 0, 0, 0.5f}},     // GRAY_OUT
    {{0, 0, 0, 0.5f}, {0, 0, 0, 0}},     // GRAY_IN
    {{0, 0, 0, 0}, {0, 0, 0, 0.5f}},     // EV_BO_0_50
    {{0, 0, 0, 0.5f}, {0, 0, 0, 1}},     // EV_BO_50_100
    {{0, 0, 0, 0.5f}, {0, 0, 0, 0.8f}},  // EV_BO_50_80
    {{0, 0, 0, 0.8f}, {0, 0, 0, 1}},     // EV_BO_80_100
    {{0, 0, 0, 0.5f}, {0, 0, 0, 0}},     // EV_BI_50_0
    {{0, 0, 0, 0.8f}, {0, 0, 0, 0}},     // EV_BI_80_0
    {{0, 0, 0, 0}, {0, 0, 1, 0.3f}},     // EV_TEST_B
    {{0, 0, 0, 0}, {1, 0, 0, 0.3f}},     // EV_TEST_R
    {{0, 0, 0, 0}, {1, 0, 0, 0.3f}},     // SIREN_IN
    {{1, 0, 0, 0.3f}, {0, 0, 0, 0}},     // SIREN_OUT
    {{1, 1, 1, 1}, {0, 0, 0, 0.5f}},     // 16
    {{0, 0, 0, 1}, {0, 0, 0, 0.5f}},     // EV_BI_100_50
    {{0, 0, 0, 1}, {0, 0, 0, 0.8f}},     // EV_BI_100_80
    {{0, 0, 0, 0}, {0, 0, 0, 0.8f}},     // 19
    {{0, 0, 0, 0.8f}, {0, 0, 0, 0}},     // 20
};

namespace {

constexpr std::uint32_t kContrastVertexStride = 20;
constexpr std::uint32_t kContrastBlendWord = 0x554400;
constexpr std::uint32_t kContrastCullNone = 1;
// This is the engine's own primitive code. Direct3D numbers a triangle strip 5, which is what
// reaches the device in the test.
constexpr std::uint32_t kContrastTriangleStrip = 4;

// Clip-space corners (x, y, z, w) and four spare bytes per vertex.
constexpr float kContrastQuad[4][5] = {
    {-1.0f, -1.0f, 0.0f, 1.0f, 0.0f},
    {-1.0f, 1.0f, 0.0f, 1.0f, 0.0f},
    {1.0f, -1.0f, 0.0f, 1.0f, 0.0f},
    {1.0f, 1.0f, 0.0f, 1.0f, 0.0f},
};
// The stride is written by hand, so this ties it to the row size: five floats of 4 bytes are 20.
static_assert(sizeof(kContrastQuad[0]) == kContrastVertexStride);
// FLOAT4 POSITION 0 at 0 (library type and usage codes).
constexpr mgfx::S_DX9_GD_VERTEX_ELEMENT kContrastElements[1] = {{0, 0, 3, 0, 0, 0}};

constexpr float kContrastIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Room for 128 matrices of 48 bytes, each three rows of four floats, so 6144 bytes. The overlay
// fills just the first one.
constexpr std::int32_t kContrastPaletteBytes = 128 * 48;

// Matrix slot 0 of the shader's transform block := the identity.
void contrastIdentityWorld(mgfx::CShader* shader) {
    // The corners are already in clip space, so a matrix left in slot 0 by an earlier draw would
    // move the quad. This has to run before the shader's commit in each pass.
    mgfx::CShaderStateManager* manager = shader->stateManager();
    if (manager == nullptr) return;
    float* palette = manager->paletteStorage();
    if (mgfx::CShaderParameterBlock* block =
            manager->block(mgfx::CShaderStateManager::BLOCK_TRANSFORM)) {
        block->setDataPointer(mgfx::CShaderStateManager::T_L2W, palette, kContrastPaletteBytes);
        mgfx::markShaderConstantsDirty(block, mgfx::CShaderStateManager::T_L2W, 0, 3);
    }
    mgfx::storeMatrix3x4Transposed(palette, 0, kContrastIdentity);
}

// Commands whose end isFinished ties to the tween. ECT_CONTRAST_SET is left out, so a plain set
// starts its blend and counts as finished at the first poll.
bool contrastTimedCommand(std::int32_t code) {
    return code == ECT_EVENT_CONTRAST_SET_MIX || code == ECT_CONTRAST_WAIT ||
           code == ECT_CONTRAST_SET_MIX;
}

}  // namespace

// The device is asked for once, here. An overlay built without one keeps both pointers null, and
// its draw returns false from then on, even if a device appears later.
Contrast::Contrast(std::int32_t id) : m_id(id) {
    mgfx::CDX9GraphicsDevice* device = vantor::getGraphicsDevice();
    if (device == nullptr) return;
    m_declaration = device->getVertexDeclaration(kContrastElements, 1);
    m_quad = device->createVertexStream(kContrastQuad, sizeof(kContrastQuad), 0);
}

Contrast::~Contrast() {
    if (m_quad != nullptr) m_quad->release();
    if (m_declaration != nullptr) m_declaration->release();
}

// The range check comes before any change, so a bad mode leaves a running blend as it was. The
// frame delay is not reset, so one that is still counting also holds the new blend.
void Contrast::start(std::int32_t mode, float seconds) {
    if (mode < 0 || mode >= kContrastModeCount) return;
    m_mode = mode;
    m_active = true;
    // This overwrites an earlier setSettleFrames, so a caller who wants more polls must set them
    // after start.
    m_settle = 1;
    m_tween.set(0.0f);
    m_tween.moveTo(1.0f, seconds);
    // 0, or 1 at once for a time that is not positive: a finished fade-in then draws nothing.
    m_rate = m_tween.current;
    refreshColour();
    applyShaderParameters();
}

void Contrast::update(float dt) {
    if (!m_active) return;
    // The dt of a delayed frame is dropped, not saved up. With a delay of 2, three updates of 0.25
    // s move a one-second blend by 0.25 in total.
    if (m_frameDelay > 0) {
        --m_frameDelay;
    } else {
        m_tween.update(dt);
    }
    m_rate = m_tween.current;
    refreshColour();
}

// Asking changes the state: once the tween is over, each true answer uses up a settle poll.
// isFinished takes from the same counter, so two callers polling one overlay share the polls.
bool Contrast::isRunning() {
    if (m_tween.isRunning() && m_active) return true;
    if (m_settle > 0) {
        --m_settle;
        return true;
    }
    return false;
}

void Contrast::refreshColour() {
    if (m_mode < 0) return;
    const ContrastColours& row = kContrastColours[m_mode];
    // All four channels blend, not just alpha. Mode 16 at rate 0.5 gives 0.5 for red, green and
    // blue (1 towards 0) and alpha 0.75 (1 towards 0.5).
    for (int i = 0; i < 4; ++i) m_colour[i] = row.start[i] + (row.end[i] - row.start[i]) * m_rate;
}

void Contrast::applyShaderParameters() {
    if (m_mode < 0) return;
    mgfx::CShader* shader = vantor::getShaderByNumber(kContrastShaderNumber);
    if (shader == nullptr) return;
    const ContrastColours& row = kContrastColours[m_mode];
    // The shader receives the two unblended colours and the rate. m_colour is not sent; it serves
    // callers of colour().
    shader->setParameterByName("rate", mgfx::SHADER_PARAM_FLOAT, 1, &m_rate);
    shader->setParameterByName("sColor", mgfx::SHADER_PARAM_FLOAT4, 1, row.start);
    shader->setParameterByName("eColor", mgfx::SHADER_PARAM_FLOAT4, 1, row.end);
}

bool Contrast::draw() {
    if (m_mode < 0 || !m_active) return false;
    // A finished fade to a transparent colour leaves nothing to draw.
    if (m_rate >= 1.0f && kContrastColours[m_mode].end[3] <= 0.0f) return false;
    mgfx::CDX9GraphicsDevice* device = vantor::getGraphicsDevice();
    mgfx::CShader* shader = vantor::getShaderByNumber(kContrastShaderNumber);
    if (device == nullptr || shader == nullptr || m_quad == nullptr || m_declaration == nullptr ||
        !device->isInScene())
        return false;
    // Sent again for each draw, because overlays look up the same shader by number and another one
    // may have written its own values since start.
    applyShaderParameters();
    device->setCullMode(kContrastCullNone);
    mgfx::setZEnableCached(device, false);
    mgfx::setAlphaBlendEnableCached(device, 0, true);
    device->setBlendMode(kContrastBlendWord);
    // The cull, depth and blend states are already changed here and are not put back, neither on
    // this return nor after the draw. Whatever draws next has to set its own.
    if (!shader->activate()) return false;
    const std::uint32_t passes = shader->getTechniqueCount();
    for (std::uint32_t pass = 0; pass < passes; ++pass) {
        shader->setTechnique(static_cast<std::int32_t>(pass));
        contrastIdentityWorld(shader);
        shader->commit();
        device->setVertexDeclaration(m_declaration);
        device->setVertexStream(0, m_quad, kContrastVertexStride, 0);
        device->drawPrimitive(kContrastTriangleStrip, 0, 4);
        shader->clearTechnique();
    }
    shader->endItem();
    return true;
}

// ---- Event commands ---------------------------------------------------------------------------

bool Contrast::namesThisOverlay(const EventCommand& cmd) const {
    // The default of -1 stands for a command without word 1, so such a command matches no overlay
    // as long as no overlay is given -1 as its id.
    std::int32_t id = -1;
    readArgInt(cmd, 1, id);
    return id == m_id;
}

bool Contrast::acceptsCommand(const EventCommand& cmd) {
    if (cmd.empty()) return false;
    const std::int32_t code = cmd[0];
    // The range test relies on the four ECT_CONTRAST codes being consecutive, 0x75200001 to
    // 0x75200004.
    const bool ours = code == ECT_EVENT_CONTRAST_SET_MIX ||
                      (code >= ECT_CONTRAST_SET && code <= ECT_CONTRAST_SET_MIX);
    return ours && namesThisOverlay(cmd);
}

bool Contrast::waitsOnCommand(const EventCommand& cmd) {
    if (cmd.empty()) return false;
    const bool ours = cmd[0] == ECT_EVENT_CONTRAST_WAIT || cmd[0] == ECT_EVENT_CONTRAST_SET_MIX;
    return ours && namesThisOverlay(cmd);
}

bool Contrast::answersQuery(const EventCommand& cmd) {
    return !cmd.empty() && cmd[0] == kContrastQueryExists && namesThisOverlay(cmd);
}

bool Contrast::answerQuery(const EventCommand& cmd, EventQueryResult* result) {
    if (!answersQuery(cmd)) return false;
    if (result != nullptr) {
        result->setAnswered(true);
        result->setValue(1);
    }
    return true;
}

bool Contrast::execute(const EventCommand& cmd) {
    if (cmd.empty()) return false;
    const std::int32_t code = cmd[0];
    // Mode, rate and colour keep their last values. Clearing the active flag and the settle polls
    // is enough for a pending wait to end at its next poll.
    if (code == ECT_CONTRAST_UNSET) {
        m_active = false;
        m_settle = 0;
        return false;
    }
    if (code == ECT_CONTRAST_SET || code == ECT_CONTRAST_SET_MIX ||
        code == ECT_EVENT_CONTRAST_SET_MIX) {
        // These defaults cover missing words: mode -1 is ignored by start, and 0 seconds shows the
        // end colour at once. The words {set, id, 2, 150} start mode 2 over 1.5 s.
        std::int32_t mode = -1;
        float seconds = 0.0f;
        readArgInt(cmd, 2, mode);
        readArgFloat(cmd, 3, seconds);
        start(mode, seconds);
    }
    return false;
}

bool Contrast::isFinished(float /*dt*/, const EventCommand& cmd) {
    if (cmd.empty() || !contrastTimedCommand(cmd[0])) return true;
    // Polling does not advance the blend; only update does. Without updates an active blend would
    // hold its wait for good.
    if (m_tween.remaining > 0.0f && m_active) return false;
    if (m_settle > 0) {
        --m_settle;
        return false;
    }
    if (m_mode == CONTRAST_MODE_BLACK_OUT) {
        // The loading screen that follows a black-out shows no backdrop.
        if (vantor::VNFramework* framework = vantor::getFramework())
            if (vantor::VNNowLoading* icon = framework->getNowLoading())
                icon->setWithoutBackground(true);
    }
    return true;
}

bool readArgFloat(const EventCommand& cmd, int index, float& out) {
    std::int32_t word = 0;
    if (!readArgInt(cmd, index, word)) return false;
    // Scripts carry times in whole hundredths. The output is written only on success, so the
    // caller's default survives a missing word.
    out = static_cast<float>(word) / 100.0f;
    return true;
}

std::uint8_t balloonContrastHidden = 0;
