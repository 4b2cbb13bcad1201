// The graphics library's video player: a movie file played through the DirectShow stand-in's
// filter graph with a renderless VMR9 filter, whose allocator-presenter copies each frame into
// one of four render-target textures that the engine draws as a quad.
//
// States (queryState): 0 no movie, 1 starting, 2 playing, 3 pausing, 4 paused, 5 stopping,
// 6 stopped or at the end. A player is created with one reference; release() unlinks it from
// the list of live players (the lost-device resolver is installed in the graphics device while
// that list is not empty) and frees it. Players survive a device reset at their position.
// Game thread only; the allocator-presenter guards what the streaming thread touches. Creation
// enters COM on the calling thread (S_FALSE when it already had it); the release leaves it.
#pragma once

#include <cstdint>

#include "system/mgfx/resource.h"

namespace dshow {
class IBaseFilter;
class IBasicAudio;
class IGraphBuilder;
class IMediaControl;
class IMediaSeeking;
}  // namespace dshow

namespace mgfx {

class CDX9GraphicsDevice;
class CDX9MGFXVMRAllocator;
class CSoundDevice;
class CVideoStreamset;
class IMemoryAllocator;
struct S_DX9_GD_TEXTURE;
class CDX9VideoPlayer;

// State and position (microseconds) as getStatus writes them.
struct SVideoPlayerStatus {
    std::int32_t state = 0;
    std::int64_t position = 0;
};

// The frame to draw: the allocator-presenter's current texture record and the last presented
// frame's start and end (100 ns units).
struct SVideoFrame {
    const S_DX9_GD_TEXTURE* texture = nullptr;
    std::int64_t start = 0;
    std::int64_t end = 0;
};

// The player with one reference, or null. soundDevice (may be null) chooses the audio renderer
// and is referenced; allocator null means the system's default.
CDX9VideoPlayer* createVideoPlayer(CDX9GraphicsDevice* graphicsDevice, CSoundDevice* soundDevice,
                                   IMemoryAllocator* allocator);

class CDX9VideoPlayer : public CResource {
public:
    void onFinalRelease() override;

    // Opens the set's file (not an in-memory set) with stream 'index'; audioValue -1 leaves the
    // movie's audio volume alone, 0 applies the kept volume. Only in state 0.
    bool open(CVideoStreamset* streamSet, std::uint32_t index, std::int32_t audioValue);
    // Only in state 6; end -1 means the stream's stop position.
    bool playRange(std::int64_t start, std::int64_t end);
    // False when the state query fails.
    bool queryState(std::int32_t* state);
    bool getStatus(SVideoPlayerStatus* status);
    void pause();
    void resume();
    void waitStable();
    void stopAndSave();
    void teardownIfStopped();
    void setVolume(float level);
    float getVolume() const;
    // False (and an empty frame) outside states 2 to 4 or before the first presentation.
    bool getFrameTexture(SVideoFrame* frame);

private:
    class CDX9VideoPlayerLostResolver;
    friend CDX9VideoPlayer* createVideoPlayer(CDX9GraphicsDevice*, CSoundDevice*,
                                              IMemoryAllocator*);

    CDX9VideoPlayer() = default;
    ~CDX9VideoPlayer() override;
    bool buildGraph();
    // Releases the graph and every interface taken from it, and detaches the allocator-presenter.
    void releaseGraph();
    void releaseControls();
    // The audio renderer bound to the sound device's output, its name in `name` (256 units).
    dshow::IBaseFilter* findAudioRenderer(char16_t* name);
    void enableHighResolutionOutput();
    void applyVolume();
    void link();
    void unlink();
    void onLost();
    void onReset();

    CSoundDevice* m_soundDevice = nullptr;
    IMemoryAllocator* m_allocator = nullptr;
    CDX9MGFXVMRAllocator* m_presenter = nullptr;
    dshow::IGraphBuilder* m_graph = nullptr;
    dshow::IBaseFilter* m_vmr = nullptr;
    dshow::IMediaControl* m_control = nullptr;
    dshow::IMediaSeeking* m_seeking = nullptr;
    dshow::IBasicAudio* m_audio = nullptr;
    CVideoStreamset* m_streamSet = nullptr;
    std::uint32_t m_index = 0;
    std::int32_t m_audioValue = -1;
    std::uint32_t m_entryBase = 0;
    std::uint32_t m_entrySecond = 0;
    std::int64_t m_frameStart = 0;
    std::int64_t m_frameEnd = 0;
    std::int64_t m_stopPosition = 0;
    std::int64_t m_currentStart = 0;
    std::uint8_t m_created = 0;
    std::int64_t m_savedCurrent = 0;
    std::int64_t m_savedStop = 0;
    std::int32_t m_savedState = 0;
    CDX9VideoPlayer* m_next = nullptr;
    float m_volume = 1.0f;
    // The graphics device the resolver is installed in, and whether this player entered COM.
    CDX9GraphicsDevice* m_graphicsDevice = nullptr;
    bool m_comEntered = false;
};

}  // namespace mgfx
