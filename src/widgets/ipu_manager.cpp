// Full-screen pictures: the picture table, Ipu and the provisional picture layer.
#include "widgets/ipu_manager.h"

#include <array>
#include <cstdio>

#include "app/framework/locks.h"
#include "app/framework/screen_overlay_list.h"
#include "gfx/device/device_resources.h"
#include "gfx/device/formats.h"
#include "gfx/device/graphics_device.h"
#include "scene/posteffect/render_targets.h"
#include "ui/image/ui_texture_ref.h"
#include "widgets/screen_quad.h"

namespace {

// The engine's screen texture that the overlay list copies the frame from.
constexpr int kIpuCopySource = 2;

// The file names of the rows the table leaves open are ours: "pic" and the row number.
struct IpuTable {
    std::array<IpuPictureRecord, kIpuPictureCount> rows;
    std::array<std::array<char, 16>, kIpuPictureCount> names{};
    IpuTable() {
        for (std::int32_t n = 0; n < kIpuPictureCount; ++n) {
            std::snprintf(names[n].data(), names[n].size(), "pic%03d.v9t", n);
            rows[n].file = names[n].data();
        }
        rows[0].file = "";
        rows[1].file = "";
        rows[2] = {256, 256, 5.0f, 3.0f, "bg_black.v9t"};
        rows[3].file = "bg_white.v9t";
        rows[4].file = "logo01.v9t";
        rows[5].file = "logo02.v9t";
        rows[6].file = "logo03.v9t";
        rows[7].file = "logo04.v9t";
        rows[8].file = "frame.v9t";
        rows[21] = {1280, 1728, 1.0f, 2.4f, "still03.v9t"};
        for (std::int32_t n : {22, 48, 63}) rows[n] = {1280, 2160, 1.0f, 3.0f, "still04.v9t"};
        rows[73].file = "bg_white.v9t";
        rows[123].file = "bg_white.v9t";
        rows[74].file = "tu_time_1.v9t";
    }
};

const IpuTable& ipuTable() {
    static const IpuTable table;
    return table;
}

}  // namespace

const IpuPictureRecord* getIpuPictureRecord(std::int32_t number) {
    if (number < 0 || number >= kIpuPictureCount) return nullptr;
    return &ipuTable().rows[static_cast<std::size_t>(number)];
}

std::string ipuPicturePath(std::int32_t number) {
    const IpuPictureRecord* record = getIpuPictureRecord(number);
    if (record == nullptr || record->file[0] == '\0') return std::string();
    return std::string(kIpuPictureFolder) + record->file;
}

// ---- Ipu -----------------------------------------------------------------------------------

void Ipu::Fade::set(float value) {
    start = target = current = value;
    remaining = 0.0f;
}

void Ipu::Fade::moveTo(float from, float to, float seconds) {
    start = from;
    current = from;
    target = to;
    remaining = seconds;
    if (seconds <= 0.0f) {
        current = to;
        remaining = 0.0f;
    }
}

void Ipu::Fade::update(float dt) {
    if (!(remaining > 0.0f) || remaining - dt <= 0.0f) {
        current = target;
        remaining = 0.0f;
        return;
    }
    current = current + (target - current) * (dt / remaining);
    remaining -= dt;
}

Ipu::Ipu(std::int32_t shaderKind, std::int32_t screenWidth, std::int32_t screenHeight)
    : m_shaderKind(shaderKind), m_screenWidth(screenWidth), m_screenHeight(screenHeight) {
    if (m_screenWidth <= 0 || m_screenHeight <= 0) {
        float width = 0.0f;
        float height = 0.0f;
        screenBackBufferSize(vantor::getGraphicsDevice(), width, height);
        m_screenWidth = static_cast<std::int32_t>(width);
        m_screenHeight = static_cast<std::int32_t>(height);
    }
}

Ipu::~Ipu() {
    releaseScreenTexture();
    delete m_file;
}

void Ipu::releaseScreenTexture() {
    if (m_screen == nullptr) return;
    // The list may hold the surface more than once (two requests before a frame was drawn).
    if (mgfx::CDX9Surface* surface = m_screen->surface(0)) {
        for (;;) {
            const unsigned before = ScreenOverlayList::count();
            ScreenOverlayList::remove(surface);
            if (ScreenOverlayList::count() == before) break;
        }
    }
    m_screen->release();
    m_screen = nullptr;
}

void Ipu::update(float dt) {
    if (m_shown) m_fade.update(dt);
}

void Ipu::setPicture(std::int32_t number, bool force) {
    if (number != index || force) {
        const std::string path = ipuPicturePath(number);
        if (!path.empty()) {
            loadTexture(path);
        } else if (number != 0) {
            m_shown = false;
            number = -1;
        } else {
            useScreenTexture();
        }
        m_fade.set(1.0f);
    }
    index = number;
}

void Ipu::loadTexture(const std::string& path) {
    m_shown = true;
    if (m_file == nullptr) m_file = new vantor::UITextureRef();
    // A file that cannot be loaded leaves no texture: the picture then draws nothing.
    m_file->load(path.c_str());
    m_textureKind = 1;
}

void Ipu::useScreenTexture() {
    m_shown = true;
    m_screenCapture = 1;
    if (m_screen == nullptr) {
        if (mgfx::CDX9GraphicsDevice* device = vantor::getGraphicsDevice()) {
            // The format of the screen texture the frame is copied from, so that the copy is a
            // plain scaled one.
            std::int32_t format = mgfx::FORMAT_A8R8G8B8;
            std::int32_t srgb = 0;
            if (const mgfx::CDX9Surface* source = vantor::getRenderTargetTexture(kIpuCopySource)) {
                format = source->m_format;
                srgb = source->m_srgb;
            }
            m_screen = device->createTexture(static_cast<std::uint32_t>(m_screenWidth),
                                             static_cast<std::uint32_t>(m_screenHeight), 1, format,
                                             0, srgb);
        }
    }
    if (m_screen != nullptr) ScreenOverlayList::add(m_screen->surface(0));
    m_textureKind = 2;
}

void Ipu::fadeIn(float seconds) { m_fade.moveTo(0.0f, 1.0f, seconds); }

void Ipu::fadeOut(float seconds) { m_fade.moveTo(1.0f, 0.0f, seconds); }

void Ipu::hide() {
    m_shown = false;
    index = -1;
}

bool Ipu::draw() { return draw(vantor::getGraphicsDevice()); }

bool Ipu::draw(mgfx::CDX9GraphicsDevice* device) {
    if (!m_shown || device == nullptr) return false;
    const mgfx::S_DX9_GD_TEXTURE* texture = nullptr;
    if (m_textureKind == 1 && m_file != nullptr)
        texture = m_file->getTexture();
    else if (m_textureKind == 2 && m_screen != nullptr)
        texture = &m_screen->m_record;
    if (texture == nullptr) return false;

    // The quad: the back buffer scaled by the row's scales, one unit per texel of a texture
    // file. The view spans the picture's own size (the back buffer's for the screen texture)
    // and is mapped onto the colour target; panning, zoom and shake are not taken yet.
    float backWidth = 0.0f;
    float backHeight = 0.0f;
    screenBackBufferSize(device, backWidth, backHeight);
    const IpuPictureRecord* record = getIpuPictureRecord(index);
    float quadWidth = backWidth;
    float quadHeight = backHeight;
    float viewWidth = backWidth;
    float viewHeight = backHeight;
    if (record != nullptr) {
        quadWidth = backWidth * record->scaleX;
        quadHeight = backHeight * record->scaleY;
        const float sourceWidth = index == 0 ? backWidth : static_cast<float>(record->width);
        const float sourceHeight = index == 0 ? backHeight : static_cast<float>(record->height);
        viewWidth = sourceWidth / record->scaleX;
        viewHeight = sourceHeight / record->scaleY;
    }
    // A back buffer smaller than the picture would leave the quad short of the view: the quad
    // covers at least the view.
    if (quadWidth < viewWidth) quadWidth = viewWidth;
    if (quadHeight < viewHeight) quadHeight = viewHeight;
    float uMax = 1.0f;
    float vMax = 1.0f;
    if (m_textureKind == 1 && texture->width > 0 && texture->height > 0) {
        uMax = quadWidth / static_cast<float>(texture->width);
        vMax = quadHeight / static_cast<float>(texture->height);
    }
    float targetWidth = 0.0f;
    float targetHeight = 0.0f;
    screenTargetSize(device, targetWidth, targetHeight);
    const float right = quadWidth * targetWidth / viewWidth;
    const float bottom = quadHeight * targetHeight / viewHeight;

    float alpha = m_fade.current;
    alpha = alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha);
    const auto alphaByte = static_cast<std::uint32_t>(alpha * 255.0f + 0.5f);
    const float corners[8] = {0.0f, 0.0f, right, 0.0f, 0.0f, bottom, right, bottom};
    const float uvs[8] = {0.0f, 0.0f, uMax, 0.0f, 0.0f, vMax, uMax, vMax};
    return drawBlendedQuad2D(device, corners, uvs, (alphaByte << 24) | 0x00FFFFFFu, texture);
}

// ---- The provisional layer ------------------------------------------------------------------

namespace {

float ipuRunDown(float left, float dt) {
    left -= dt;
    return left > 0.0f ? left : 0.0f;
}

}  // namespace

void IpuManager::update(float dt) {
    if (m_front.index < 0 && m_picture >= 0) {
        // The front picture was hidden: the layer lets it go, with its fade.
        m_picture = -1;
        m_crossFadeLeft = 0.0f;
    }
    m_shownSeconds += dt;
    if (m_fadeLeft > 0.0f) m_fadeLeft = ipuRunDown(m_fadeLeft, dt);
    if (m_crossFadeLeft > 0.0f) m_crossFadeLeft = ipuRunDown(m_crossFadeLeft, dt);
}

void IpuManager::showPicture(std::int32_t picture, bool) {
    m_picture = picture;
    m_front.index = picture;
    m_shownSeconds = 0.0f;
    m_crossFadeLeft = 0.0f;
}

void IpuManager::front(float fadeSeconds) {
    m_frontStarted = true;
    m_fadeLeft = fadeSeconds > 0.0f ? fadeSeconds : 0.0f;
}

void IpuManager::crossFade(std::int32_t picture, float fadeSeconds) {
    m_picture = picture;
    m_front.index = picture;
    m_shownSeconds = 0.0f;
    m_crossFadeLeft = fadeSeconds > 0.0f ? fadeSeconds : 0.0f;
}

bool IpuManager::isAnyFading() const { return m_fadeLeft > 0.0f || m_crossFadeLeft > 0.0f; }
