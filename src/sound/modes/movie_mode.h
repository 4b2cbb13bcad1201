// The movie game mode (type 11): plays one of the game's full-screen movies over a picture layer,
// lets START skip it when the request allows, records it as seen and pops its own group when the
// movie stops. While it lives the post effects are off and the HDR mode is -1.
//
// Event commands: it takes 0x7500002f (held until the mode goes) and 0x75000046 (stops the
// movie), and answers the wait 0x75000030. Game thread only.
#pragma once

#include <cstdint>
#include <string>

#include "app/modes/create_data.h"
#include "app/modes/game_mode.h"
#include "gfx/model/gfx_math.h"
#include "scene/curve/envelope.h"
#include "sound/movie/movie_player.h"

namespace mgfx {
class CDX9GraphicsDevice;
}

class IpuManager;

// A row of the movie table: the file (".pam" names), whether the movie's sound follows the
// player's volume, and whether skipping is forbidden.
struct MovieTableRow {
    const char* file;
    std::uint8_t withVolume;
    std::uint8_t noSkip;
};

constexpr std::int32_t kMovieCount = 11;

// Row 0..10; null for any other number.
const MovieTableRow* movieTableRow(std::int32_t number);
// "DISC:Movie/" + the row's file with its first ".pam" made ".wmv"; empty for a number without a
// row.
std::string moviePath(std::int32_t number);

// The movie player with the colour the movie is drawn in.
class MovieHolder {
public:
    MovieHolder() = default;
    MovieHolder(const MovieHolder&) = delete;
    MovieHolder& operator=(const MovieHolder&) = delete;

    // Marks the movie seen and plays its file; a number without a row plays nothing.
    void play(std::int32_t number);
    // Runs the colour curve into the player's colour, polls the player; true while it is busy.
    bool update(float dt);
    void stop() { m_player.stop(); }
    void draw(mgfx::CDX9GraphicsDevice* device) { m_player.draw(device); }

    vantor::VNMoviePlayer& player() { return m_player; }
    vantor::VNCurve<Vector4>& colorCurve() { return m_colorCurve; }
    const Vector4& color() const { return m_color; }
    std::int32_t movieNumber() const { return m_number; }

private:
    vantor::VNMoviePlayer m_player;
    std::int32_t m_number = -1;
    vantor::VNCurve<Vector4> m_colorCurve;
    Vector4 m_color{1.0f, 1.0f, 1.0f, 1.0f};
};

// The colour as the quad takes it: w, z, y, x times 255 in bits 24..31, 16..23, 8..15, 0..7.
std::uint32_t movieQuadColor(const Vector4& color);

class Movie : public EventExecGameModeBase {
public:
    static constexpr std::int32_t kCommandHold = 0x7500002f;
    static constexpr std::int32_t kCommandStop = 0x75000046;
    static constexpr std::int32_t kWaitNoMovie = 0x75000030;
    static constexpr std::uint32_t kSkipButton = 11;
    static constexpr std::int32_t kDrawPriority = 100;

    // view: the request's picture placement, read here (may be null: no picture).
    Movie(GameModeManager* manager, std::int32_t number, bool skippable,
          const GameModeMovieView* view);
    ~Movie() override;

    bool preUpdate(float dt) override;
    bool postUpdate(float dt) override;
    bool draw() override;
    void onPushed() override;
    std::int32_t getKind() override { return GAME_MODE_TYPE_INFO_MOVIE; }
    std::int32_t drawPriority() override { return kDrawPriority; }

    bool acceptsEventCommand(const EventCommand& cmd) override;
    bool waitsOnCommand(const EventCommand& cmd) override;
    bool execute(const EventCommand& cmd) override;
    bool isFinished(float dt, const EventCommand& cmd) override;

    // Sleeps the rest of a frame of 1/29.8 s when at least 16 ms of it are left.
    static void pace(float dt);

    std::int32_t getMovieNumber() const { return m_number; }
    bool isSkippable() const { return m_skippable; }
    const GameModeMovieView& getMovieView() const { return m_view; }
    std::int32_t getSavedHdrMode() const { return m_savedHdrMode; }
    MovieHolder* getHolder() const { return m_holder; }
    IpuManager* getPictureLayer() const { return m_pictures; }

private:
    MovieHolder* m_holder = nullptr;  // owned
    std::int32_t m_number;
    GameModeMovieView m_view;
    bool m_skippable;
    std::int32_t m_savedHdrMode = 0;
    IpuManager* m_pictures = nullptr;  // owned
    bool m_popRequested = false;
};
