// The boot sequence: install hand-off, system data, the two logos.
#include "app/main/sequence_boot.h"

#include <atomic>

#include "app/framework/chara_shader_params.h"
#include "app/framework/framework.h"
#include "app/framework/install_util.h"
#include "app/input/input.h"
#include "platform/win32/win32.h"
#include "save/image/save_data_manager.h"
#include "widgets/screen/ipu.h"

namespace {

std::atomic<std::int32_t> g_bootState{-1};

constexpr std::uint32_t kConfirmCommand = 4;
constexpr std::uint32_t kSkipButton = 11;

// Without a framework nobody can ask for an exit, so the answer is false.
bool exitRequested() {
    const vantor::VNFramework* framework = vantor::getFramework();
    return framework != nullptr && framework->exitRequested.load() != 0;
}

bool installWaitOver() {
    const InstallUtil* install = InstallUtil::instance();
    // Without the utility nothing is installed, so there is nothing to wait for.
    return install == nullptr || install->isInstallWaitOver();
}

bool skipPressed() {
    return vantor::isPadCommand(kConfirmCommand, vantor::PAD_QUERY_PRESSED, nullptr) ||
           vantor::isPadButton(kSkipButton, vantor::PAD_QUERY_PRESSED, nullptr);
}

// A missing picture counts as finished, so a state that waits for a fade moves on and does not
// hang.
bool fading(const Ipu* picture) { return picture != nullptr && picture->isFading(); }

}  // namespace

std::int32_t SequenceBoot::publishedState() { return g_bootState.load(); }

SequenceBoot::SequenceBoot() {
    if (vantor::VNFramework* framework = vantor::getFramework())
        framework->setBackgroundColor(kClearColor);
    g_bootState.store(m_state);
}

SequenceBoot::~SequenceBoot() {
    // Published before the deletions, so a reader on another thread already sees -1 while the
    // loader and the pictures go away.
    g_bootState.store(-1);
    delete m_loader;
    for (Ipu*& picture : m_pictures) {
        delete picture;
        picture = nullptr;
    }
}

void SequenceBoot::setState(std::int32_t state) {
    m_state = state;
    g_bootState.store(state);
}

// Blocks the game thread, so no frame runs during the wait; the exit request is therefore polled
// in the loop. If the loader step has already ended, the result is true even when an exit was
// asked for.
bool SequenceBoot::waitFor2DShaders() {
    // The shader list's loader step publishes its end: by then the 2D set is ready, or it will
    // not be (the logos then show without it). The set's own flag is the loading thread's alone.
    while (!vantor::charaShaderParamsEnded()) {
        if (exitRequested()) return false;
        win32::Sleep(1);
    }
    return true;
}

void SequenceBoot::showLogo(int slot, std::int32_t pictureNumber) {
    delete m_pictures[slot];
    m_pictures[slot] = new Ipu(kLogoShaderKind);
    m_pictures[slot]->setPicture(pictureNumber, false);
    m_pictures[slot]->fadeIn(kFadeSeconds);
    m_timer = 0.0f;
}

// Makes at most one state change per call. The path is 0, 2, 3 and so on to 9; state 1 is never
// entered. States 3 to 5 belong to the first logo and 6 to 8 to the second: fade in, show, fade
// out.
void SequenceBoot::update(float frameTime) {
    m_timer += frameTime;
    // Runs ahead of the switch, so state 2 always has a loader to poll. State 0 switches to 2
    // further down, so the loader is made in the following frame.
    if (m_state == 2 && m_loader == nullptr) {
        m_loader = new SaveDataManager(nullptr);
        m_loadRequestFailed = m_loader->loadSystem() < 0;
    }
    switch (m_state) {
        case 0:
            if (installWaitOver()) setState(2);
            break;
        case 2: {
            std::int32_t result = m_loader->poll();
            // A read that could not even be requested reports nothing: it counts as an error.
            if (result == kSavePollIdle && m_loadRequestFailed) result = kSavePollApplyFailed;
            // Loaded, cancelled and failed all lead on to the logos; any other result keeps the
            // state polling.
            if (result != kSavePollSystemLoaded && result != kSavePollLoadCancelled &&
                result != kSavePollApplyFailed)
                break;
            if (!waitFor2DShaders()) {
                // On an exit the state stays 2 and no logo is made.
                delete m_loader;
                m_loader = nullptr;
                return;
            }
            delete m_loader;
            m_loader = nullptr;
            showLogo(1, kFirstLogo);
            setState(3);
            break;
        }
        case 3:
            if (!fading(m_pictures[1])) {
                m_timer = 0.0f;
                setState(4);
            }
            break;
        case 4:
        case 7: {
            // Skipping just moves the timer to its limit, so the test below starts the usual
            // fade-out in the same frame.
            if (skipPressed()) m_timer = kShowSeconds;
            if (m_timer >= kShowSeconds) {
                // State 4 fades slot 1 and goes to 5; state 7 fades slot 2 and goes to 8.
                Ipu* logo = m_pictures[m_state == 4 ? 1 : 2];
                if (logo != nullptr) logo->fadeOut(kFadeSeconds);
                m_timer = 0.0f;
                setState(m_state + 1);
            }
            break;
        }
        case 5:
            if (!fading(m_pictures[1])) {
                showLogo(2, kSecondLogo);
                setState(6);
            }
            break;
        case 6:
            if (!fading(m_pictures[2])) {
                m_timer = 0.0f;
                setState(7);
            }
            break;
        case 8:
            if (!fading(m_pictures[2])) setState(kStateDone);
            break;
        default:
            break;
    }
    // Comes after the switch, so a logo made in this frame already advances its fade by this
    // frame's time.
    for (Ipu* picture : m_pictures) {
        if (picture != nullptr) picture->update(frameTime);
    }
}

void SequenceBoot::draw() {
    for (Ipu* picture : m_pictures) {
        if (picture != nullptr) picture->draw();
    }
}
