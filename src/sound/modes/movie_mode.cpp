// The movie game mode, its movie table and the holder that plays a movie of the table.
#include "sound/modes/movie_mode.h"

#include <cstring>

#include "app/framework/locks.h"
#include "app/input/input.h"
#include "app/modes/core/object_heap.h"
#include "camera/posteffect/post_effect_manager.h"
#include "platform/win32/win32.h"
#include "save/image/system_data.h"
#include "widgets/screen/ipu_manager.h"

namespace {

constexpr MovieTableRow kMovieTable[kMovieCount] = {
    {"opening.pam", 1, 0}, {"ending.pam", 1, 0},  {"teaser.pam", 1, 0},  {"opening.pam", 1, 0},
    {"opening.pam", 1, 0}, {"opening.pam", 1, 0}, {"opening.pam", 1, 0}, {"opening.pam", 1, 0},
    {"opening.pam", 1, 0}, {"opening.pam", 1, 0}, {"opening.pam", 1, 0},
};

// Frames are paced to this length when the rest of one is long enough to sleep.
constexpr float kMoviePacedFrameSeconds = 0.033557046f;
constexpr float kMoviePacedFrameMilliseconds = 33.557045f;
constexpr std::int32_t kMovieShortestPacingSleep = 16;

bool isMovieCommand(const EventCommand& cmd, std::int32_t code) {
    return !cmd.empty() && cmd[0] == code;
}

std::uint32_t movieColorByte(float value) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(value * 255.0f)) & 0xFFu;
}

}  // namespace

const MovieTableRow* movieTableRow(std::int32_t number) {
    if (number < 0 || number >= kMovieCount) return nullptr;
    return &kMovieTable[number];
}

std::string moviePath(std::int32_t number) {
    const MovieTableRow* row = movieTableRow(number);
    if (row == nullptr) return std::string();
    std::string file = std::string("Movie/") + row->file;
    const std::size_t at = file.find(".pam");
    if (at != std::string::npos) file.replace(at, 4, ".wmv");
    return "DISC:" + file;
}

std::uint32_t movieQuadColor(const Vector4& color) {
    return movieColorByte(color.w) << 24 | movieColorByte(color.z) << 16 |
           movieColorByte(color.y) << 8 | movieColorByte(color.x);
}

// ---- MovieHolder ----------------------------------------------------------------------------

void MovieHolder::play(std::int32_t number) {
    m_number = number;
    setMovieSeen(number, true);
    const MovieTableRow* row = movieTableRow(number);
    if (row == nullptr) return;
    m_player.play(moviePath(number).c_str(), row->withVolume != 0);
}

bool MovieHolder::update(float dt) {
    m_colorCurve.advance(dt);
    if (m_colorCurve.isRunning()) {
        m_color = m_colorCurve.evaluate();
        m_player.setColor(movieQuadColor(m_color));
    }
    m_player.animate();
    return m_player.isBusy();
}

// ---- Movie ----------------------------------------------------------------------------------

Movie::Movie(GameModeManager* manager, std::int32_t number, bool skippable,
             const GameModeMovieView* view)
    : EventExecGameModeBase(manager, GAME_MODE_TYPE_INFO_MOVIE),
      m_number(number),
      m_skippable(skippable) {
    if (view != nullptr) {
        m_view = *view;
    } else {
        m_view.flag = false;
    }
    if (PostEffectManager* effects = getPostEffectManager()) {
        m_savedHdrMode = effects->hdrMode();
        effects->setHdrMode(-1);
        effects->setEnabled(false);
    }
}

Movie::~Movie() {
    if (PostEffectManager* effects = getPostEffectManager()) {
        effects->setEnabled(true);
        effects->setHdrMode(m_savedHdrMode);
    }
    vantor::deleteObject(m_holder);
    m_holder = nullptr;
    vantor::deleteObject(m_pictures);
    m_pictures = nullptr;
}

void Movie::onPushed() {
    m_pictures = vantor::newObject<IpuManager>();
    if (m_pictures != nullptr && m_view.flag) m_pictures->showPicture(0, true);
    m_holder = vantor::newObject<MovieHolder>();
    if (m_holder != nullptr) m_holder->play(m_number);
    const MovieTableRow* row = movieTableRow(m_number);
    if (row != nullptr && row->noSkip != 0) m_skippable = false;
}

bool Movie::preUpdate(float) {
    if (m_holder != nullptr && m_holder->player().isBusy() &&
        vantor::isPadButton(kSkipButton, vantor::PAD_QUERY_PRESSED, "#Movie PAD_START") &&
        m_skippable) {
        m_holder->stop();
    }
    return true;
}

bool Movie::postUpdate(float dt) {
    if (m_pictures != nullptr) m_pictures->update(dt);
    const bool busy = m_holder != nullptr && m_holder->update(dt);
    // One request: the group goes before the next update.
    if (!busy && !m_popRequested && layer >= 0) {
        m_popRequested = true;
        requestPopGroup(layer);
    }
    pace(dt);
    return true;
}

void Movie::pace(float dt) {
    // The stepped clock gives every frame its time already: nothing to wait for.
    if (win32::isSteppedClockOn() || !(dt <= kMoviePacedFrameSeconds)) return;
    const auto rest = static_cast<std::int32_t>(kMoviePacedFrameMilliseconds - dt * 1000.0f);
    if (rest >= kMovieShortestPacingSleep) win32::Sleep(static_cast<win32::DWORD>(rest));
}

bool Movie::draw() {
    mgfx::CDX9GraphicsDevice* device = vantor::getGraphicsDevice();
    if (PostEffectManager* effects = getPostEffectManager())
        effects->switchToSecondTarget(device, false);
    if (m_pictures != nullptr) m_pictures->draw();
    if (m_holder != nullptr) m_holder->draw(device);
    return true;
}

// ---- Event commands -------------------------------------------------------------------------

bool Movie::acceptsEventCommand(const EventCommand& cmd) {
    return isMovieCommand(cmd, kCommandHold) || isMovieCommand(cmd, kCommandStop);
}

bool Movie::waitsOnCommand(const EventCommand& cmd) { return isMovieCommand(cmd, kWaitNoMovie); }

bool Movie::execute(const EventCommand& cmd) {
    if (isMovieCommand(cmd, kCommandStop)) {
        if (m_holder != nullptr) m_holder->stop();
        return true;
    }
    return isMovieCommand(cmd, kCommandHold);
}

bool Movie::isFinished(float, const EventCommand& cmd) {
    return !isMovieCommand(cmd, kCommandHold);
}
