// The clip list over the field.
#include "field/state/fm_state_clip.h"

#include <string>

#include "event/chara/chara.h"
#include "event/services/event_area_services.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_player.h"
#include "field/state/fm_state_handover.h"
#include "field/world/field_mode_link.h"
#include "field/world/field_trace.h"
#include "field/world/fm_world.h"
#include "sound/calls/sound_calls.h"

namespace fm_state_clip {
constexpr std::int32_t kOpenSe = 260;
}  // namespace fm_state_clip

FMStateClip::FMStateClip() : FMIState("FMStateClip") {}

FMStateClip::~FMStateClip() {
    // Resumed without a condition, because begin pauses the brains before it knows whether the
    // window opens. Only the release of the window below depends on m_windowOpen.
    if (FMCharacterCore* characters = FMCharacterCore::instance())
        characters->setBrainsPaused(false);
    if (FMPlayer* player = FMPlayer::instance()) {
        if (Chara* model = player->engineChara()) model->setupAttachments();
    }
    if (m_windowOpen) {
        eventLibraryServices().releaseClipWindow();
        fieldTrace("field clip close");
    }
}

void FMStateClip::begin() {
    m_pageRequested = false;
    stateType = FMStateCore::kTypeClip;
    playPlayerStandingMotion();
    if (FMCharacterCore* characters = FMCharacterCore::instance())
        characters->setBrainsPaused(true);
    playSe(fm_state_clip::kOpenSe);
    // On failure m_windowOpen stays false, which keeps input, update, draw and the destructor away
    // from the window until the finished state is removed.
    m_windowOpen = eventLibraryServices().openClipWindow();
    if (m_windowOpen)
        fieldTrace("field clip open");
    else
        finished = true;  // no encyclopedia to show the list
}

bool FMStateClip::input(float dt) {
    if (!m_windowOpen || isFieldEventRunning()) return true;
    EventLibraryServices& library = eventLibraryServices();
    // The window's input comes before its choice: once it reports closed, the state finishes and
    // no choice is read any more.
    if (!library.clipWindowInput(dt)) {
        finished = true;
        return true;
    }
    std::int32_t page[4] = {0, 0, 0, 0};
    if (library.clipWindowChoice(page)) {
        FieldModeRequest request;
        request.type = kLibraryMode;
        request.layer = 0;
        request.form = FieldModeRequest::kLibraryPage;
        for (int i = 0; i < 4; ++i) request.libraryPage[i] = page[i];
        fieldModeLink().requestModeQueued(request);
        fieldTrace("field clip page " + std::to_string(page[0]) + " " + std::to_string(page[1]) +
                   " " + std::to_string(page[2]) + " " + std::to_string(page[3]));
        // Closing is left to update. If an event starts in between, update returns early and the
        // mark survives until the event is over.
        m_pageRequested = true;
    }
    return true;
}

bool FMStateClip::update(float dt) {
    FMWorld* world = FMWorld::instance();
    if (!m_windowOpen || isFieldEventRunning()) {
        if (world != nullptr) static_cast<void>(world->update(dt));
        return true;
    }
    EventLibraryServices& library = eventLibraryServices();
    if (m_pageRequested) {
        // Closed before the window's own update in the same frame. m_windowOpen stays true, so the
        // next input can see the window report its end and the destructor still releases it.
        library.closeClipWindow();
        m_pageRequested = false;
    }
    if (world != nullptr) static_cast<void>(world->update(dt));
    library.updateClipWindow(dt);
    return true;
}

bool FMStateClip::draw() {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->draw());
    // Drawn after the world, so the window lies on top of it.
    if (m_windowOpen && !isFieldEventRunning()) eventLibraryServices().drawClipWindow();
    return true;
}
