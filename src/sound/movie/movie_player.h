// The engine's movie player: one movie file played by the graphics library's video player and
// drawn as a full-screen quad in the colour the owner sets.
//
// The video player is made at construction on the graphics device, with the engine's sound
// device (slot 0) and main allocator, unless there is no graphics device or it is lost at that
// moment; without a video player every call does nothing and the movie is never busy. Every play
// first stops what played before. The status record (state, position in microseconds, quad colour)
// comes from the engine's default heap. Game thread only.
#pragma once

#include <cstdint>

namespace mgfx {
class CDX9GraphicsDevice;
class CDX9VideoPlayer;
class IMemoryAllocator;
}  // namespace mgfx

namespace vantor {

// Whether the graphics device is lost right now. The program installs the frame's device-lost
// watch; without a query the device is never lost.
using MovieDeviceLostQuery = bool (*)();
void setMovieDeviceLostQuery(MovieDeviceLostQuery query);

class VNMoviePlayer {
public:
    // Player states: 0 no movie, 1 starting, 2 playing, 3 pausing, 4 paused, 5 stopping,
    // 6 stopped or at the end.
    struct Status {
        std::int32_t state = 0;
        std::int64_t position = 0;
        std::uint32_t color = 0xFFFFFFFFu;
    };

    VNMoviePlayer();
    ~VNMoviePlayer();
    VNMoviePlayer(const VNMoviePlayer&) = delete;
    VNMoviePlayer& operator=(const VNMoviePlayer&) = delete;

    // Stops what plays, then plays the file (an engine path, made native when it can be) from
    // its start to its end; withVolume lets the movie's sound follow the player's volume.
    void play(const char* path, bool withVolume);
    // Polls the player's status into the record; a failed poll is written to the debug log and
    // leaves the movie not busy.
    void animate();
    // States 1 to 4.
    bool isBusy() const;
    void pause();
    void resume();
    // The stop sequence; the video player stays for the next play.
    void stop();
    // Red in bits 0..7, green 8..15, blue 16..23, alpha 24..31.
    void setColor(std::uint32_t color);
    void setVolume(float level);
    // The current frame as a quad over the whole screen, in states 2 to 4.
    void draw(mgfx::CDX9GraphicsDevice* device);

    mgfx::CDX9VideoPlayer* getVideoPlayer() const { return m_player; }
    std::int32_t getState() const;
    std::int64_t getPosition() const;
    std::uint32_t getColor() const;

private:
    void stopSequence();
    // Polls the player's status into the record; false when the poll failed.
    bool pollStatus();

    mgfx::CDX9VideoPlayer* m_player = nullptr;
    Status* m_status = nullptr;
    mgfx::IMemoryAllocator* m_statusHeap = nullptr;  // the record's heap (null: the C runtime)
};

}  // namespace vantor
