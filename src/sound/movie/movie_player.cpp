// The engine's movie player over the graphics library's video player.
#include "sound/movie/movie_player.h"

#include <cstring>

#include "app/framework/framework.h"
#include "app/memory/memory_allocator.h"
#include "gfx/device/graphics_device.h"
#include "sound/mgfx/sound_device.h"
#include "sound/movie/video_player.h"
#include "sound/movie/video_streamset.h"
#include "system/files/engine_files.h"
#include "system/files/file_faults.h"
#include "system/mgfx/debug_log.h"
#include "system/mgfx/streams.h"

namespace vantor {

namespace {

MovieDeviceLostQuery g_movieDeviceLostQuery = nullptr;

constexpr std::size_t kMovieNativePathLength = 260;
constexpr std::uint32_t kMoviePlayHeaderBytes = 32;

bool movieDeviceLost() { return g_movieDeviceLostQuery != nullptr && g_movieDeviceLostQuery(); }

mgfx::IMemoryAllocator* moviePlayerAllocator() {
    VNFramework* framework = getFramework();
    return framework != nullptr ? framework->getMainAllocator() : nullptr;
}

void moviePlayerStore32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// One stream, entry (0, 0), the file name following.
void moviePlayHeader(std::uint8_t (&header)[kMoviePlayHeaderBytes]) {
    std::memset(header, 0, sizeof header);
    std::memcpy(header, "SV9V", 4);
    std::memcpy(header + 4, "0000", 4);
    moviePlayerStore32(header + 8, kMoviePlayHeaderBytes);
    moviePlayerStore32(header + 12, 24);
    moviePlayerStore32(header + 20, 1);
}

}  // namespace

void setMovieDeviceLostQuery(MovieDeviceLostQuery query) { g_movieDeviceLostQuery = query; }

VNMoviePlayer::VNMoviePlayer() {
    m_status = defaultHeapNew<Status>(m_statusHeap);
    mgfx::CDX9GraphicsDevice* device = mgfx::CDX9GraphicsDevice::instance();
    if (device == nullptr || movieDeviceLost()) return;
    m_player = mgfx::createVideoPlayer(device, mgfx::getSoundDevice(0), moviePlayerAllocator());
}

VNMoviePlayer::~VNMoviePlayer() {
    if (m_player != nullptr) {
        stopSequence();
        mgfx::safeRelease(m_player);
    }
    defaultHeapDestroy(m_status, m_statusHeap);
    m_status = nullptr;
}

bool VNMoviePlayer::pollStatus() {
    mgfx::SVideoPlayerStatus status;
    const bool polled = m_player->getStatus(&status);
    if (m_status == nullptr) return polled;
    // A failed poll leaves the movie not busy, so its owner does not wait for it.
    m_status->state = polled ? status.state : 0;
    if (polled) m_status->position = status.position;
    return polled;
}

void VNMoviePlayer::stopSequence() {
    mgfx::SVideoPlayerStatus status;
    if (m_player->getStatus(&status)) {
        m_player->pause();
        if (status.state != 5) m_player->waitStable();
    } else {
        m_player->waitStable();
    }
    m_player->stopAndSave();
    m_player->waitStable();
    m_player->teardownIfStopped();
    m_player->waitStable();
}

void VNMoviePlayer::play(const char* path, bool withVolume) {
    if (m_player == nullptr) return;
    stopSequence();
    std::uint8_t header[kMoviePlayHeaderBytes];
    moviePlayHeader(header);
    char native[kMovieNativePathLength];
    const char* file = path;
    if (path != nullptr && toNativePath(path, native, sizeof native)) file = native;

    mgfx::CByteArrayInputStream stream;
    stream.setBuffer(header, 0, kMoviePlayHeaderBytes);
    mgfx::CVideoStreamset* set =
        mgfx::createVideoStreamsetForFile(&stream, file, moviePlayerAllocator());
    m_player->waitStable();
    if (set != nullptr) {
        const bool opened = m_player->open(set, 0, withVolume ? 0 : -1);
        set->release();
        m_player->waitStable();
        if (opened) {
            m_player->playRange(0, -1);
        } else if (path != nullptr) {
            reportUnreadableFile("movie", path);
        }
    }
    pollStatus();
}

void VNMoviePlayer::animate() {
    if (m_player == nullptr) return;
    if (!pollStatus()) mgfx::printDebug("VNMoviePlayer::animate() : Failed to get status.\n");
}

bool VNMoviePlayer::isBusy() const {
    const std::int32_t state = getState();
    return state >= 1 && state <= 4;
}

void VNMoviePlayer::pause() {
    if (m_player != nullptr && getState() == 2) m_player->pause();
}

void VNMoviePlayer::resume() {
    if (m_player != nullptr && getState() == 4) m_player->resume();
}

void VNMoviePlayer::stop() {
    if (m_player != nullptr) stopSequence();
}

void VNMoviePlayer::setColor(std::uint32_t color) {
    if (m_status != nullptr) m_status->color = color;
}

void VNMoviePlayer::setVolume(float level) {
    if (m_player != nullptr) m_player->setVolume(level);
}

void VNMoviePlayer::draw(mgfx::CDX9GraphicsDevice* device) {
    if (m_player == nullptr || device == nullptr) return;
    // The player answers a frame only while it plays, pauses or is paused.
    mgfx::SVideoFrame frame;
    if (!m_player->getFrameTexture(&frame) || frame.texture == nullptr) return;
    if (!device->begin2D()) return;
    const mgfx::S_DX9_GD_DISPLAY_SETTING& display = device->getDisplaySetting();
    const float rect[4] = {0.0f, 0.0f, static_cast<float>(display.width),
                           static_cast<float>(display.height)};
    const float uvRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    device->setImmediatePixelMode(1, nullptr);
    device->setTextureStage(0, frame.texture);
    device->addQuadRect(rect, uvRect, getColor(), 0.0f);
    device->setImmediatePixelMode(4, nullptr);
    device->end2D();
}

std::int32_t VNMoviePlayer::getState() const { return m_status != nullptr ? m_status->state : 0; }

std::int64_t VNMoviePlayer::getPosition() const {
    return m_status != nullptr ? m_status->position : 0;
}

std::uint32_t VNMoviePlayer::getColor() const {
    return m_status != nullptr ? m_status->color : 0xFFFFFFFFu;
}

}  // namespace vantor
