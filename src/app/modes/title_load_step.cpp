// The title's load step: the wait, the save-slot request, the poll and the error balloon.
#include "app/modes/title_load_step.h"

#include "app/modes/core/object_heap.h"
#include "data/party/party_roster.h"
#include "save/image/save_data_manager.h"
#include "save/state/new_game_reset.h"

namespace {
// The poll result of the first kind of unusable image.
constexpr std::int32_t kTitleLoadBadImage = -2;
}  // namespace

// The save manager exists from the start, but nothing is asked of it until the delay in update is
// over.
TitleLoadStep::TitleLoadStep(GameModeManager* owner, std::uint8_t direction)
    : m_owner(owner), m_direction(direction) {
    m_saveManager = vantor::newObject<SaveDataManager>(owner);
    m_pictures.showPicture(kPictureLoading, false);
    m_balloon.reset();
}

TitleLoadStep::~TitleLoadStep() { dropSaveManager(); }

// The null matters: STATE_LOADING takes it as a sign that no result will come and ends the step.
void TitleLoadStep::dropSaveManager() {
    vantor::deleteObject(m_saveManager);
    m_saveManager = nullptr;
}

// This leaves the save manager alone; the loading path drops it separately, and the message path
// has already done so.
void TitleLoadStep::finish() {
    m_state = STATE_FINISHED;
    m_pictures.showPicture(kPictureDone, false);
}

void TitleLoadStep::showUnusableImage(std::int32_t code) {
    m_state = STATE_MESSAGE;
    dropSaveManager();
    m_balloon.reset();
    // This message stands for any code not matched below, which from update means -2.
    std::int32_t message = kMessageBadImage;
    if (code == kSaveResultHeaderOrParty) {
        // Nothing half-applied stays: the game is back at a new game with the first member.
        clearAllUserData(true);
        vantor::partyRosterAdd(0);
        message = kMessageReset;
    } else if (code == kSaveResultPlayGo) {
        message = kMessagePlayGo;
    }
    BalloonMessage page;
    BalloonMessage::fromSystemMessage(page, message);
    m_balloon.setMessages(page, true);
    m_balloon.showPage(0, true);
}

bool TitleLoadStep::update(float dt) {
    switch (m_state) {
        case STATE_WAITING:
            m_elapsed += dt;
            // The comparison is strict: with frames of 0.25 s, the second reaches exactly 0.5 and
            // still waits, and the third goes on.
            if (m_elapsed > kStartDelay) {
                if (m_saveManager != nullptr) {
                    if (m_direction != 0) {
                        m_saveManager->prepareLoad();
                    } else if (m_saveManager->loadUser() < 0) {
                        // No screen will ever report: the next frame ends the step.
                        dropSaveManager();
                    }
                }
                m_elapsed = 0.0f;
                // The state moves on even when the request failed and the manager is gone; the
                // next update then returns true without calling finish.
                m_state = STATE_LOADING;
            }
            break;
        case STATE_LOADING: {
            if (m_saveManager == nullptr) return true;
            const std::int32_t code = m_saveManager->poll();
            switch (code) {
                case kSavePollUserLoaded:
                    // Only a loaded game needs this call, and it must come before the manager is
                    // dropped; the rest is shared with the written and cancelled results.
                    m_saveManager->ensureModeManager();
                    [[fallthrough]];
                case kSavePollWritten:
                case kSavePollLoadCancelled:
                    finish();
                    dropSaveManager();
                    return true;
                case kTitleLoadBadImage:
                case kSaveResultHeaderOrParty:
                case kSaveResultPlayGo:
                    showUnusableImage(code);
                    break;
                // Other results, such as idle, keep the step polling once a frame.
                default:
                    break;
            }
            break;
        }
        case STATE_MESSAGE:
            // Input goes first, so a close by the player ends the step in the same frame.
            m_balloon.updateInput();
            if (m_balloon.getState() == Balloon::STATE_CLOSING) {
                finish();
                return true;
            }
            break;
        default:
            break;
    }
    // Reached only by frames that do not end the step, including the one that opens the balloon.
    m_pictures.update(dt);
    m_balloon.update(dt);
    return false;
}

bool TitleLoadStep::draw(mgfx::CDX9GraphicsDevice* device) {
    if (device == nullptr) return false;
    m_pictures.draw();
    m_balloon.draw();
    return false;
}
