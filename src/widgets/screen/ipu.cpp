// The full-screen picture: its draw context and camera, pictures of the table, the captured
// frame, fades, moves and zoom. The draw itself is in ipu_draw.cpp.
#include "widgets/screen/ipu.h"

#include <cmath>
#include <cstring>

#include "app/framework/locks.h"
#include "app/framework/screen_overlay_list.h"
#include "gfx/device/device_resources.h"
#include "gfx/device/formats.h"
#include "gfx/device/graphics_device.h"
#include "gfx/shader/shader.h"
#include "gfx/shader/shader_parameter_block.h"
#include "gfx/shader/shader_state_manager.h"
#include "save/state/unlock_sets.h"
#include "scene/camera/engine_camera.h"
#include "scene/posteffect/render_targets.h"
#include "scene/shader_list/shader_list.h"
#include "system/files/resource_requests.h"
#include "system/files/resource_service.h"
#include "widgets/screen/ipu_picture_table.h"
#include "widgets/screen_quad.h"

namespace {

// The engine's screen texture that the overlay list copies the frame from.
constexpr int kIpuCopySource = 2;
// Texture requests go to the last loading channel with the default heap.
constexpr int kIpuTextureChannel = 2;
constexpr std::int32_t kIpuTextureHeap = -1;

// Vertical angle, in radians. Half of it, 22.5 degrees, sets the eye distance: for a height of 720
// that is 360 / 0.41421, about 869 units from the plane z = 0.
constexpr float kIpuFovY = 0.7853982f;  // 45 degrees
constexpr float kIpuNear = 0.0f;
constexpr float kIpuFar = 10000.0f;
constexpr std::uint32_t kIpuWhite = 0xFFFFFFFFu;
// 4 vertices of 28 bytes, 112 in all, the same size as m_quad, so fitToScreen can copy the whole
// array in one go.
constexpr std::uint32_t kIpuStreamBytes = 4 * sizeof(Ipu::Vertex);
// Clamped addressing on U and V, point filtering: the captured frame shows unfiltered.
constexpr std::uint16_t kIpuClampUV = 0x11;
constexpr std::uint16_t kIpuPointFilter = 0;

// Position (FLOAT4) at 0, colour (D3DCOLOR) at 16, texture coordinate (FLOAT2) at 20.
constexpr mgfx::S_DX9_GD_VERTEX_ELEMENT kIpuElements[3] = {
    {0, 0, 3, 0, 0, 0},
    {0, 16, 13, 0, 10, 0},
    {0, 20, 1, 0, 5, 0},
};

// The distance at which a 45-degree view spans the given height: (height / 2) / tan(22.5).
float ipuEyeDistance(float height) { return (height * 0.5f) / std::tan(kIpuFovY * 0.5f); }

// The fallback is written first and replaced when a device exists, so the caller gets a size
// either way.
void ipuBackBuffer(std::int32_t fallbackWidth, std::int32_t fallbackHeight, float& width,
                   float& height) {
    width = static_cast<float>(fallbackWidth);
    height = static_cast<float>(fallbackHeight);
    if (const mgfx::CDX9GraphicsDevice* device = vantor::getGraphicsDevice())
        screenBackBufferSize(device, width, height);
}

}  // namespace

Ipu::Ipu(std::int32_t shaderKind) : m_shaderKind(shaderKind) {
    float width = 0.0f;
    float height = 0.0f;
    screenBackBufferSize(vantor::getGraphicsDevice(), width, height);
    // These whole-number sizes stay fixed for the object's life and size both the quad and the
    // captured texture. updateCamera asks the device again and falls back to these.
    m_backWidth = static_cast<std::int32_t>(width);
    m_backHeight = static_cast<std::int32_t>(height);
    // Must come before the camera setup below, because it creates m_camera.
    createDrawContext();

    if (m_camera != nullptr) {
        const float eye[4] = {width * 0.5f, height * 0.5f, -ipuEyeDistance(height), 1.0f};
        const float target[4] = {width * 0.5f, height * 0.5f, 0.0f, 1.0f};
        const float up[4] = {0.0f, -1.0f, 0.0f, 0.0f};
        m_camera->setup(eye, target, up, 0.0f, kIpuFovY, kIpuNear, kIpuFar, width / height, 1.0f);
    }

    if (mgfx::CShader* shader = pictureShader()) {
        if (m_shaderKind == kShaderDrive) {
            // The two size rates are the reciprocals of the back-buffer size: at 1280 x 720,
            // widthRate is 0.00078125 and heightRate about 0.00139.
            const float rate = 1.0f;
            const float widthRate = 1.0f / width;
            const float heightRate = 1.0f / height;
            shader->setParameterByName("rate", mgfx::SHADER_PARAM_FLOAT, 1, &rate);
            shader->setParameterByName("widthRate", mgfx::SHADER_PARAM_FLOAT, 1, &widthRate);
            shader->setParameterByName("heightRate", mgfx::SHADER_PARAM_FLOAT, 1, &heightRate);
        }
        m_opacityParameter = shader->ownParameterIndex("fAlphaRate");
    }
}

Ipu::~Ipu() { releaseDrawContext(); }

void Ipu::createDrawContext() {
    // Without a device the declaration and stream stay null, and the code that uses or releases
    // them tests for that. The camera and view are made regardless.
    if (mgfx::CDX9GraphicsDevice* device = vantor::getGraphicsDevice()) {
        m_declaration = device->getVertexDeclaration(kIpuElements, 3);
        m_stream = device->createVertexStream(nullptr, kIpuStreamBytes, 0);
    }
    m_camera = new vantor::VNCamera();
    m_view = new mgfx::SViewRecord{};
    m_view->camera = m_camera;
}

void Ipu::releaseDrawContext() {
    if (m_screenTexture != nullptr) {
        // The list may hold the surface more than once (two requests before a frame was drawn).
        if (mgfx::CDX9Surface* surface = m_screenTexture->surface(0)) {
            // remove is repeated until the count stops changing, which shows that no entry for
            // this surface is left. This comes before the release so that the list does not keep a
            // surface whose texture this object has given up.
            for (;;) {
                const unsigned before = ScreenOverlayList::count();
                ScreenOverlayList::remove(surface);
                if (ScreenOverlayList::count() == before) break;
            }
        }
        m_screenTexture->release();
        m_screenTexture = nullptr;
    }
    // The pointer may refer to the record inside the captured texture just released, or to a
    // texture of the file resource released next, so it is dropped between the two.
    m_drawTexture = nullptr;
    releaseTextureResource();
    if (m_stream != nullptr) m_stream->release();
    m_stream = nullptr;
    if (m_declaration != nullptr) m_declaration->release();
    m_declaration = nullptr;
    // The view stores a plain pointer to the camera, so it goes first.
    delete m_view;
    m_view = nullptr;
    delete m_camera;
    m_camera = nullptr;
}

void Ipu::releaseTextureResource() {
    if (m_texture == nullptr) return;
    // For kind 2 the draw pointer refers to the captured frame, not to this resource, so it
    // survives. A file resource can still be held then, because useScreenTexture does not release
    // it.
    if (m_textureKind == 1) m_drawTexture = nullptr;
    vantor::VNResourceHandle* old = m_texture;
    m_texture = nullptr;
    old->release();
}

bool Ipu::execute(const EventCommand&) { return true; }

// ---- Pictures -----------------------------------------------------------------------------------

void Ipu::setPicture(std::int32_t number, bool force) {
    // Runs before the test for a change, so asking again for the picture already shown still marks
    // it. The range test keeps -1 and other numbers without a row out of the set.
    if (number >= 0 && number < kIpuPictureCount) setIpuPictureSeen(number, true);
    if (number != m_index || force) {
        const std::string path = ipuPicturePath(number);
        if (!path.empty()) {
            loadTexture(path);
        } else if (number != 0) {
            // A non-zero number without a path ends as index -1, so asking for it again takes this
            // branch again.
            m_shown = false;
            number = -1;
        } else {
            useScreenTexture();
        }
        m_opacity.set(1.0f);
    }
    // Set before fitToScreen, which looks up the scale by m_index. The refit also runs when
    // nothing was loaded, for example after setPictureIndex changed the index.
    m_index = number;
    fitToScreen();
}

void Ipu::loadTexture(const std::string& path) {
    m_shown = true;
    // Called while m_textureKind still holds the old kind, which it tests. The line after it also
    // clears a pointer to the captured frame.
    releaseTextureResource();
    m_drawTexture = nullptr;
    m_textureKind = 1;
    vantor::VNResourceHandle* handle =
        vantor::requestTexture(path.c_str(), kIpuTextureChannel, kIpuTextureHeap);
    if (handle == nullptr) return;
    handle->wait();
    // Kept before the state is tested, so a handle whose load failed is still released later. In
    // that case the picture counts as shown but has no texture to draw.
    m_texture = handle;
    if (handle->state() != vantor::RESOURCE_LOADED) return;
    auto* set = dynamic_cast<mgfx::CDX9TexContext*>(handle->get());
    if (set != nullptr && set->m_textures != nullptr && set->m_count > 0)
        m_drawTexture = set->m_textures[0];
}

void Ipu::useScreenTexture() {
    m_shown = true;
    m_screenCapture = 1;
    // Created once and reused by later captures; only the request to the overlay list is repeated.
    if (m_screenTexture == nullptr) {
        if (mgfx::CDX9GraphicsDevice* device = vantor::getGraphicsDevice()) {
            // The format of the screen texture the frame is copied from, so that the copy is a
            // plain one.
            std::int32_t format = mgfx::FORMAT_A8R8G8B8;
            std::int32_t srgb = 0;
            if (const mgfx::CDX9Surface* source = vantor::getRenderTargetTexture(kIpuCopySource)) {
                format = source->m_format;
                srgb = source->m_srgb;
            }
            m_screenTexture =
                device->createTexture(static_cast<std::uint32_t>(m_backWidth),
                                      static_cast<std::uint32_t>(m_backHeight), 1, format, 0, srgb);
            if (m_screenTexture != nullptr) {
                m_screenTexture->m_record.sampler.addressing = kIpuClampUV;
                m_screenTexture->m_record.sampler.filter = kIpuPointFilter;
            }
        }
    }
    if (m_screenTexture != nullptr) ScreenOverlayList::add(m_screenTexture->surface(0));
    // Points into the texture object itself, so it is valid only as long as m_screenTexture is
    // held.
    m_drawTexture = m_screenTexture != nullptr ? &m_screenTexture->m_record : nullptr;
    m_textureKind = 2;
}

void Ipu::fitToScreen() {
    const float width = static_cast<float>(m_backWidth);
    const float height = static_cast<float>(m_backHeight);
    float quadWidth = width;
    float quadHeight = height;
    if (const IpuPictureRecord* record = getIpuPictureRecord(m_index)) {
        quadWidth = width * record->scaleX;
        quadHeight = height * record->scaleY;
    }
    float uMax = 1.0f;
    float vMax = 1.0f;
    if (m_textureKind == 1 && m_drawTexture != nullptr && m_drawTexture->width > 0 &&
        m_drawTexture->height > 0) {
        // Maps one quad unit to one texel, so padding in a larger file stays outside the quad. A
        // 1280 x 720 quad on a 2048 x 1024 texture gets uMax 0.625 and vMax 0.703125. The captured
        // frame keeps 1.0, as it has the back buffer's size.
        uMax = quadWidth / static_cast<float>(m_drawTexture->width);
        vMax = quadHeight / static_cast<float>(m_drawTexture->height);
    }
    // Strip order: top left, bottom left, top right, bottom right. Changing it breaks the two
    // triangles.
    m_quad[0] = {0.0f, 0.0f, 0.0f, 1.0f, kIpuWhite, 0.0f, 0.0f};
    m_quad[1] = {0.0f, quadHeight, 0.0f, 1.0f, kIpuWhite, 0.0f, vMax};
    m_quad[2] = {quadWidth, 0.0f, 0.0f, 1.0f, kIpuWhite, uMax, 0.0f};
    m_quad[3] = {quadWidth, quadHeight, 0.0f, 1.0f, kIpuWhite, uMax, vMax};
    if (m_stream == nullptr) return;
    if (void* bytes = m_stream->lock(2)) {
        std::memcpy(bytes, m_quad, sizeof m_quad);
        m_stream->unlock();
    }
}

void Ipu::hide() {
    m_shown = false;
    // With the index at -1, a later setPicture of the same number loads it again without force.
    m_index = -1;
}

// ---- Update -------------------------------------------------------------------------------------

void Ipu::update(float dt) {
    // Advanced before updateCamera, so the camera uses this frame's position.
    m_position.update(dt);
    if (!m_shown) return;
    updateCamera();
    m_opacity.update(dt);
}

void Ipu::updateCamera() {
    float deviceWidth = 0.0f;
    float deviceHeight = 0.0f;
    ipuBackBuffer(m_backWidth, m_backHeight, deviceWidth, deviceHeight);
    float px = m_position.current.x;
    float py = m_position.current.y;
    float viewWidth = deviceWidth;
    float viewHeight = deviceHeight;
    if (const IpuPictureRecord* record = getIpuPictureRecord(m_index)) {
        const float sourceWidth =
            m_index == 0 ? static_cast<float>(m_backWidth) : static_cast<float>(record->width);
        const float sourceHeight =
            m_index == 0 ? static_cast<float>(m_backHeight) : static_cast<float>(record->height);
        // Zoom shrinks the view: a 1280-wide row with scale 1 and m_scaleX 2 gives a view of 640.
        // The centre becomes 320, so with no offsets the view covers 0 to 640 and zoom is anchored
        // at the top left corner.
        viewWidth = sourceWidth / (record->scaleX * m_scaleX);
        viewHeight = sourceHeight / (record->scaleY * m_scaleY);
        px = px * viewWidth / deviceWidth;
        py = py * viewHeight / deviceHeight;
    }
    // Position is in 1280 x 720 layout units and is scaled to the view: without a row, 100 on a
    // 1920-wide device moves the centre by 150. The scroll is added unscaled, in view units.
    const float cx = viewWidth * 0.5f + (viewWidth / 1280.0f) * px + m_scrollX;
    const float cy = viewHeight * 0.5f + (viewHeight / 720.0f) * py + m_scrollY;
    if (m_camera == nullptr) return;
    // Eye and target share x and y, so the camera looks straight at the plane, and the distance
    // makes viewHeight fill the screen exactly.
    const float eye[4] = {cx, cy, -ipuEyeDistance(viewHeight), 1.0f};
    const float target[4] = {cx, cy, 0.0f, 1.0f};
    const float up[4] = {0.0f, -1.0f, 0.0f, 0.0f};
    m_camera->setParameters(eye, target, up, 0.0f, kIpuFovY, kIpuNear, kIpuFar,
                            viewWidth / viewHeight);
    m_camera->update(false, false);
}

// ---- Fades, moves, zoom -------------------------------------------------------------------------

mgfx::CShader* Ipu::pictureShader() const {
    // Looked up each time: the shader list may be loaded again.
    if (m_shaderKind != kShaderPlain && m_shaderKind != kShaderDrive) return nullptr;
    return vantor::getShaderByNumber(m_shaderKind);
}

void Ipu::setAlphaRate(float value) {
    if (mgfx::CShader* shader = pictureShader())
        shader->setParameterByName("fAlphaRate", mgfx::SHADER_PARAM_FLOAT, 1, &value);
}

void Ipu::fadeIn(float seconds) {
    // Starts from 0 whatever the current opacity, so a fade begun during another one jumps first.
    m_opacity.set(0.0f);
    m_opacity.moveTo(1.0f, seconds);
    // Gives the shader the starting value at once, without waiting for an update.
    setAlphaRate(0.0f);
}

void Ipu::fadeOut(float seconds) {
    m_opacity.set(1.0f);
    // Reaching 0 does not hide the picture: m_shown stays true until hide or a setPicture without
    // a file.
    m_opacity.moveTo(0.0f, seconds);
    setAlphaRate(1.0f);
}

void Ipu::setScroll(float x, float y) {
    m_scrollX = x;
    m_scrollY = y;
}

void Ipu::moveTo(const Vector4& from, const Vector4& to, float seconds) {
    m_position.set(from);
    m_position.moveTo(to, seconds);
}

void Ipu::moveFromCurrent(const Vector4& to, float seconds) {
    // Here "from" refers to m_position.current itself, the value that moveTo then sets.
    moveTo(m_position.current, to, seconds);
}

void Ipu::setPosition(const Vector4& position) { moveFromCurrent(position, 0.0f); }

void Ipu::setScale(float x, float y) {
    // The factors divide the view size in updateCamera, so they must not be zero. They take effect
    // at the next update while the picture is shown.
    m_scaleX = x;
    m_scaleY = y;
}
