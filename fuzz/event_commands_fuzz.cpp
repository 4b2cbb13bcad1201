// Fuzz target of the event command words: arbitrary word lists through the effect manager's
// event commands and wait tests, the post-effect manager's commands (every kind), the
// motion-curve builder, the time-scale commands, the
// cinema letterbox and portrait effect layers, and a message balloon with a few pages
// (acceptance, start and finish poll, then a frame of the balloon), two colour overlays (ids 0
// and 1), the portrait manager, the event game modes of types 2, 4, 5, 9 and 13 (built by the
// factory on a real manager: start, poll, wait, query, then a frame), and the camera families
// through the receivers of cameras of every controller kind (no eye, target, up or field of
// view may become NaN or infinite), and the full-screen picture layer (show, cross-fade, shader,
// shake, pan and their waits; never more than two pictures), the event's own interpreter with
// its game-state, party, sound, screen, request and world commands
// (acceptance, execution and completion test, on an event with a runner and on one without, each
// also running a script refilled from the lists), the cast table's rewriting and the analyzer's
// walk over a script made of the words, the battle's hit analyzer, list builders and presentation
// choices over the words, and the character receivers of three characters on a scene
// mode (bone effects with and without an effect manager, a trail, a rider; targets through the
// scene's answers), after which no transform record may hold a NaN or an infinity. Each command
// sits in a buffer of exactly its words, so a read past the last word is caught; the argument
// cursors never pass the end, and the curves built end or stay put.
//
// Input: records of one byte (low five bits: the word count; top three bits: how word 0 is
// chosen) and that many little-endian 32-bit words (a cut-off record is dropped).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <iterator>
#include <memory>
#include <span>
#include <vector>

#include "app/modes/core/event_query_result.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/create_data.h"
#include "app/modes/game_mode.h"
#include "app/modes/game_mode_manager.h"
#include "battle/btl_action_script.h"
#include "battle/btl_presentation.h"
#include "camera/camera/camera.h"
#include "camera/camera/event_exec_camera.h"
#include "camera/effect/effect_manager.h"
#include "camera/effect/move_data.h"
#include "camera/posteffect/post_effect_manager.h"
#include "camera/time/time_effect.h"
#include "data/items/item_instance.h"
#include "event/chara/chara.h"
#include "event/chara/chara_attach.h"
#include "event/chara/chara_data_table.h"
#include "event/chara/event_exec_chara.h"
#include "event/script/event.h"
#include "event/script/event_cast_table.h"
#include "event/script/event_data.h"
#include "event/script/event_runner.h"
#include "event/script/event_targets.h"
#include "event/script/scene_mode_test_support.h"
#include "event/trigger/event_analyzer.h"
#include "fuzz_decode.h"
#include "save/state/event_bridges.h"
#include "testing/fuzz_support.h"
#include "widgets/balloon/balloon.h"
#include "widgets/balloon/buc_effect.h"
#include "widgets/balloon/buc_frame.h"
#include "widgets/balloon/buc_manager.h"
#include "widgets/screen/contrast.h"
#include "widgets/screen/ipu.h"
#include "widgets/screen/ipu_manager.h"

namespace z64fuzz_event_commands {

namespace {

constexpr std::size_t kMaxInput = 1 << 14;
constexpr float kFuzzFrame = 1.0f / 60.0f;

using z64test::fuzzCheck;

// The codes the readers know, so that most records reach them.
constexpr std::int32_t kKnownCodes[] = {
    0x73000026, 0x73000027, 0x73000028, 0x73000029, 0x7300002a, 0x7300002b, 0x7300002c, 0x7300002d,
    0x7300002e, 0x73000071, 0x73000012, 0x73000014, 0x7500000b, 0x7500000c, 0x75000040,
};

// A manager whose event slots can be filled with effects that play nothing.
class FuzzEffectManager : public EffectManager {
public:
    void fillEventSlots() {
        EffectCreateParams params;
        for (int i = 0; i < kEventSlotCount; i += 3) m_eventSlots[i] = createEffect(i, params);
    }
};

// The letterbox and portrait-effect codes: each list is also offered with one of them.
constexpr std::int32_t kPortraitCodes[] = {0x74200011, 0x74200012, 0x74200013,
                                           0x74200017, 0x7420001a, 0x7500002a};

void offerToPortraits(BucFrameGp& letterbox, BucEffectManager& effects, const EventCommand& words) {
    EventCommand portrait = words;
    if (!portrait.empty()) {
        const std::size_t known = sizeof kPortraitCodes / sizeof kPortraitCodes[0];
        portrait[0] = kPortraitCodes[static_cast<std::uint32_t>(portrait[0]) % known];
    }
    const EventCommand* const lists[] = {&words, &portrait};
    for (const EventCommand* cmd : lists) {
        if (letterbox.acceptsCommand(*cmd)) fuzzCheck(!letterbox.execute(*cmd));
        (void)letterbox.waitsOnCommand(*cmd);
        (void)letterbox.isFinished(kFuzzFrame, *cmd);
        if (effects.acceptsCommand(*cmd)) fuzzCheck(effects.execute(*cmd));
        fuzzCheck(effects.isFinished(kFuzzFrame, *cmd));
    }
    letterbox.update(kFuzzFrame);
    effects.update(kFuzzFrame);
}

// The balloon codes: each list is also offered to the balloon with one of them.
constexpr std::int32_t kBalloonCodes[] = {0x75000010, 0x75000011, 0x75000012, 0x75000019,
                                          0x75000027, 0x75000043, 0x75000044, 0x75000095,
                                          0x75000096, 0x78000009, 0x75f00006};

void offerToBalloon(Balloon& balloon, const EventCommand& words) {
    EventCommand own = words;
    if (!own.empty()) {
        const std::size_t known = sizeof kBalloonCodes / sizeof kBalloonCodes[0];
        own[0] = kBalloonCodes[static_cast<std::uint32_t>(own[0]) % known];
    }
    const EventCommand* const lists[] = {&words, &own};
    for (const EventCommand* cmd : lists) {
        (void)balloon.waitsOnCommand(*cmd);
        if (balloon.executeNow(*cmd) || !balloon.acceptsCommand(*cmd)) continue;
        fuzzCheck(balloon.execute(*cmd));
        (void)balloon.isFinished(kFuzzFrame, *cmd);
    }
    balloon.updateInput();
    balloon.update(kFuzzFrame);
    balloon.draw();
    fuzzCheck(balloon.getState() >= Balloon::STATE_IDLE &&
              balloon.getState() <= Balloon::STATE_CLOSING);
    // Replacing the pages (0x78000009) keeps the index, which may then name no page: it is only
    // ever looked up, never indexed.
    const std::int32_t current = balloon.getCurrentPageIndex();
    fuzzCheck(current >= -1);
    const bool named = current >= 0 && current < balloon.pageCount();
    fuzzCheck(named == (balloon.getCurrentPage() != nullptr));
}

// Pages of the kinds that place, pass and frame differently.
Balloon* fuzzBalloon() {
    auto* balloon = new Balloon();
    const std::int32_t kinds[][2] = {{0, 0}, {7, 2}, {1, 1}, {9, 0}, {3, 3}, {8, 4}};
    for (const auto& k : kinds) {
        BalloonMessage page;
        page.kind = k[0];
        page.windowKind = k[1];
        page.voice = k[0] * 3;
        page.speakerNameId = k[0];
        page.text = "page";
        balloon->setMessages(page, false);
    }
    balloon->setVoiceBase(10000);
    return balloon;
}

// The post-effect codes: each list is also offered with one of them, a set command's kind
// (word 4) brought into -1..18 so that every kind and a few unknown ones are made.
constexpr std::int32_t kPostEffectCodes[] = {0x7500000d, 0x7500000e, 0x75000067, 0x75000068,
                                             0x7500008b};

void offerToPostEffects(PostEffectManager& postEffects, const EventCommand& words) {
    EventCommand own = words;
    if (!own.empty()) {
        const std::size_t known = sizeof kPostEffectCodes / sizeof kPostEffectCodes[0];
        own[0] = kPostEffectCodes[static_cast<std::uint32_t>(own[0]) % known];
        if (own[0] == 0x7500000d && own.size() > 4)
            own[4] = static_cast<std::int32_t>(static_cast<std::uint32_t>(own[4]) % 20u) - 1;
    }
    const EventCommand* const lists[] = {&words, &own};
    for (const EventCommand* cmd : lists) {
        (void)postEffects.executeCommand(kFuzzFrame, *cmd);
        bool finished = false;
        if (postEffects.isCommandFinished(*cmd, finished))
            fuzzCheck(finished == postEffects.isEmpty());
    }
    postEffects.update(kFuzzFrame);
    std::size_t listed = 0;
    for (int list = 0; list < PostEffectManager::kListCount; ++list)
        listed += postEffects.list(list).size();
    if (listed > 32) postEffects.clearAll();
}

// The camera families: each list is also offered with a camera code (0x740000xx, 0x741000xx or
// 0x78000002); a kind word of 0x74000001 and 0x78000002 is brought into -1..9.
constexpr std::int32_t kCameraKinds[] = {0, 1, 2, 3, 4, 5, 6, 8};
constexpr std::uint32_t kCameraLowCodes = 0x20;
constexpr std::uint32_t kCameraFieldCodes = 0x24;

std::int32_t cameraCode(std::int32_t word) {
    const std::uint32_t n =
        static_cast<std::uint32_t>(word) % (kCameraLowCodes + kCameraFieldCodes + 1);
    if (n < kCameraLowCodes) return static_cast<std::int32_t>(0x74000000u + n);
    if (n < kCameraLowCodes + kCameraFieldCodes)
        return static_cast<std::int32_t>(0x74100000u + (n - kCameraLowCodes));
    return 0x78000002;
}

bool finiteVector(const float* v) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]) && std::isfinite(v[3]);
}

void offerToCamera(Camera& camera, const EventCommand& words) {
    EventCommand own = words;
    if (!own.empty()) {
        own[0] = cameraCode(own[0]);
        if ((own[0] == 0x74000001 || own[0] == 0x78000002) && own.size() > 1)
            own[1] = static_cast<std::int32_t>(static_cast<std::uint32_t>(own[1]) % 11u) - 1;
    }
    EventExecCamera& receiver = *camera.eventExec();
    const EventCommand* const lists[] = {&words, &own};
    for (const EventCommand* cmd : lists) {
        (void)receiver.waitsOnCommand(*cmd);
        (void)receiver.dispatchContinue(kFuzzFrame, *cmd);
    }
    // A wait that outlasts the input would only pile commands up behind it.
    if (receiver.rootQueue().size() > 16) {
        receiver.rootQueue().clear();
        receiver.rootQueue().setState(0, &receiver);
    }
    (void)camera.handleInput(kFuzzFrame);
    (void)camera.update(kFuzzFrame);
    fuzzCheck(finiteVector(camera.eye) && finiteVector(camera.target) && finiteVector(camera.up) &&
              std::isfinite(camera.fovY));
    const Vector4 screen = projectToScreen(camera, Vector4{0.0f, 0.0f, 0.0f, 1.0f});
    fuzzCheck(std::isfinite(screen.x) && std::isfinite(screen.y) && std::isfinite(screen.z));
}

// One camera per controller kind, each in the starting state its screens give it.
std::vector<std::unique_ptr<Camera>> fuzzCameras() {
    std::vector<std::unique_ptr<Camera>> cameras;
    for (const std::int32_t kind : kCameraKinds) {
        auto camera = std::make_unique<Camera>();
        if (kind == 8) {
            setupFieldCamera(*camera);
        } else if (kind >= 4) {
            setupBattleCamera(*camera);
        } else {
            setupScreenCamera(*camera);
        }
        camera->setControllerKind(kind);
        cameras.push_back(std::move(camera));
    }
    return cameras;
}

// The word brought into base .. base + count - 1.
std::int32_t fuzzWordModulo(std::int32_t word, std::uint32_t count, std::int32_t base) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(word) % count) + base;
}

// The overlay codes: each list is also offered with one of them and word 1 as id 0 or 1.
constexpr std::int32_t kContrastCodes[] = {
    ECT_CONTRAST_SET,           ECT_CONTRAST_UNSET,      ECT_CONTRAST_WAIT,   ECT_CONTRAST_SET_MIX,
    ECT_EVENT_CONTRAST_SET_MIX, ECT_EVENT_CONTRAST_WAIT, kContrastQueryExists};

// A receiver's queue that a wait keeps from draining is emptied, so that it cannot grow.
void drainReceiver(EventExec& receiver) {
    if (receiver.rootQueue().size() > 16) {
        receiver.rootQueue().clear();
        receiver.rootQueue().setState(0, &receiver);
    }
}

void offerToReceiver(EventExec& receiver, const EventCommand& cmd) {
    bool done = false;
    (void)receiver.queryWait(cmd, done);
    EventQueryResult result;
    (void)receiver.queryValue(cmd, &result);
    (void)receiver.dispatchContinue(kFuzzFrame, cmd);
    receiver.runQueue(kFuzzFrame);
    drainReceiver(receiver);
}

void offerToOverlays(Contrast* const (&overlays)[2], const EventCommand& words) {
    EventCommand own = words;
    if (!own.empty()) {
        const std::size_t known = sizeof kContrastCodes / sizeof kContrastCodes[0];
        own[0] = kContrastCodes[static_cast<std::uint32_t>(own[0]) % known];
        // Ids 0 and 1, modes mostly within 0..20, times within four seconds so that fades end.
        if (own.size() > 1) own[1] = fuzzWordModulo(own[1], 2, 0);
        if (own.size() > 2) own[2] = fuzzWordModulo(own[2], 24, -1);
        if (own.size() > 3) own[3] = fuzzWordModulo(own[3], 400, 0);
    }
    const EventCommand* const lists[] = {&words, &own};
    for (Contrast* overlay : overlays) {
        for (const EventCommand* cmd : lists) offerToReceiver(*overlay, *cmd);
        overlay->update(kFuzzFrame);
        (void)overlay->draw();
        fuzzCheck(overlay->mode() >= -1 && overlay->mode() < kContrastModeCount);
        fuzzCheck(overlay->rate() >= 0.0f && overlay->rate() <= 1.0f);
    }
}

// The portrait codes: the letterbox and effect families, 0x742000xx and 0x75f0000x.
std::int32_t portraitManagerCode(std::int32_t word) {
    const std::uint32_t n = static_cast<std::uint32_t>(word) % 0x28u;
    if (n < 0x20) return static_cast<std::int32_t>(0x74200000u + n);
    if (n < 0x27) return static_cast<std::int32_t>(0x75f00000u + (n - 0x20));
    return 0x75000014;
}

void offerToPortraitManager(BucManager& portraits, const EventCommand& words) {
    EventCommand own = words;
    if (!own.empty()) {
        own[0] = portraitManagerCode(own[0]);
        if (own.size() > 1) own[1] = fuzzWordModulo(own[1], 6, -1);  // slots -1..4
    }
    const EventCommand* const lists[] = {&words, &own};
    for (const EventCommand* cmd : lists) {
        offerToReceiver(portraits, *cmd);
        portraits.broadcast(*cmd);
    }
    for (int slot = 0; slot < BucManager::kSlotCount; ++slot)
        if (Buc* buc = portraits.getSlot(slot)) drainReceiver(*buc);
    portraits.update(kFuzzFrame);
    portraits.draw();
}

// The picture codes: each list is also offered with one of them, picture numbers brought into
// -2..198 and times into -1.5..4 s (endless shakes included), so that fades and pans end.
void offerToPictures(IpuManager& pictures, const EventCommand& words, bool waitForFades) {
    EventCommand own = words;
    if (!own.empty()) {
        own[0] = fuzzWordModulo(own[0], 9, ECT_IPU_SHOW);
        if ((own[0] == ECT_IPU_SHOW || own[0] == ECT_IPU_CROSS_FADE) && own.size() > 1)
            own[1] = fuzzWordModulo(own[1], 201, -2);
        if ((own[0] == ECT_IPU_CROSS_FADE || own[0] == ECT_IPU_SHAKE) && own.size() > 2)
            own[2] = fuzzWordModulo(own[2], 551, -150);
        if (own[0] == ECT_IPU_MOVE && own.size() > 7) own[7] = fuzzWordModulo(own[7], 401, 0);
    }
    const EventCommand* const lists[] = {&words, &own};
    for (const EventCommand* cmd : lists) offerToReceiver(pictures, *cmd);
    if (waitForFades) {
        pictures.updateWaitingForFades(kFuzzFrame);
    } else {
        pictures.update(kFuzzFrame);
    }
    (void)pictures.draw();
    fuzzCheck(pictures.pictureCount() <= 2);
    fuzzCheck((pictures.front() == nullptr) == (pictures.back() == nullptr));
    if (const Ipu* newest = pictures.back()) {
        fuzzCheck(newest->getPicture() >= -1 && newest->getPicture() <= 196);
        fuzzCheck(newest->opacity() >= 0.0f && newest->opacity() <= 1.0f);
        fuzzCheck(std::isfinite(newest->scrollX()) && std::isfinite(newest->scrollY()));
        fuzzCheck(finiteVector(newest->position().data()));
    }
    const PictureShake& shake = pictures.shake();
    fuzzCheck(!shake.isActive() || shake.isEndless() || shake.seconds() > 0.0f);
}

// The event game modes and the codes their receivers know.
constexpr std::int32_t kFuzzModeTypes[] = {2, 4, 5, 9, 13};
constexpr std::int32_t kModeCodes[] = {
    0x75000010, 0x75000011, 0x75000012, 0x75000013, 0x75000014, 0x75000015, 0x75000016,
    0x75000019, 0x7500001a, 0x75000027, 0x75000028, 0x7500002a, 0x75000032, 0x75000043,
    0x75000044, 0x7500008c, 0x75000090, 0x75000091, 0x75000095, 0x75000096, 0x75000097,
    0x75200001, 0x75200002, 0x75200003, 0x75200004, 0x75400001, 0x75400002, 0x75400003,
    0x75400004, 0x7600000f, 0x7600001a, 0x78000009, 0x75f00004};

void offerToModes(std::vector<IGameMode*>& modes, const EventCommand& words) {
    EventCommand own = words;
    if (!own.empty()) {
        const std::size_t known = sizeof kModeCodes / sizeof kModeCodes[0];
        own[0] = kModeCodes[static_cast<std::uint32_t>(own[0]) % known];
    }
    const EventCommand* const lists[] = {&words, &own};
    for (IGameMode* mode : modes) {
        for (const EventCommand* cmd : lists) {
            bool done = false;
            (void)mode->queryWait(*cmd, done);
            EventQueryResult result;
            (void)mode->queryValue(*cmd, &result);
            if (mode->acceptsCommand(*cmd) && mode->dispatchCommand(*cmd))
                (void)mode->continueCommand(kFuzzFrame, *cmd);
        }
        mode->runCommandQueue(kFuzzFrame);
        if (auto* receiver = dynamic_cast<EventExecGameModeBase*>(mode))
            drainReceiver(receiver->getEventExec());
        (void)mode->preUpdate(kFuzzFrame);
        (void)mode->update(kFuzzFrame);
        (void)mode->postUpdate(kFuzzFrame);
        (void)mode->draw();
    }
}

// The event's own opcodes (sequence control, waits, choices, a refused one, and the game-state,
// party, sound, screen, request and world commands) and the two cast binding commands: each list is
// also offered with one of them, its operands brought near the labels, variables and sequence ids a
// script uses.
constexpr std::int32_t kEventCodes[] = {
    0x70000001, 0x70000002, 0x7420000E, 0x7420000F, 0x75000001, 0x75000003, 0x75000004, 0x75000005,
    0x75000006, 0x75000007, 0x75000008, 0x75000009, 0x7500000A, 0x7500000B, 0x7500000F, 0x75000016,
    0x7500001A, 0x7500001E, 0x7500002F, 0x7500003F, 0x75000049, 0x75000073, 0x75000085, 0x75000086,
    0x75000087, 0x75000091, 0x75000092, 0x7500009D, 0x77000001, 0x77000003, 0x77000004, 0x77100000,
    0x77400000, kEventEndWord,
    // Game state, party and sound.
    0x75000022, 0x75000023, 0x75000024, 0x75000026, 0x75000029, 0x75000045, 0x7500005E, 0x77100001,
    0x77100002, 0x77100003, 0x77100004, 0x77100005, 0x77130001, 0x77130003, 0x77140001, 0x77140004,
    0x77141001, 0x77160003, 0x77160005, 0x77160006, 0x77160010, 0x77160011, 0x77160018, 0x75000053,
    0x75000041, 0x75000042, 0x7500004C, 0x7500004E, 0x7500002B, 0x7500002C, 0x7500002D, 0x77110001,
    0x77110002, 0x77110004, 0x77110008, 0x77110009, 0x7711000A, 0x77160001, 0x77160013, 0x7500001F,
    0x75000020, 0x75100001, 0x75100002, 0x75100003, 0x75100004, 0x75100005, 0x75100006, 0x75100007,
    // Screens, requests and the world (the system save, which writes a file, is left out).
    0x74200018, 0x74200019, 0x75000012, 0x75000066, 0x75000050, 0x75000052, 0x75000082, 0x7500001B,
    0x7500001C, 0x7500001D, 0x7500002E, 0x75000054, 0x75000055, 0x75000064, 0x75000069, 0x75000089,
    0x75000093, 0x75000094, 0x75000098, 0x75000074, 0x75000075, 0x75000076, 0x75000077, 0x7500006D,
    0x75000084, 0x75000088, 0x75000099, 0x7500009A, 0x7500009B, 0x7500009E, 0x7716001A, 0x75000025};

EventCommand eventOwnCommand(const EventCommand& words) {
    EventCommand own = words;
    if (own.empty()) return own;
    own[0] = kEventCodes[static_cast<std::uint32_t>(own[0]) % std::size(kEventCodes)];
    for (std::size_t i = 1; i < own.size(); ++i) own[i] = fuzzWordModulo(own[i], 12, -2);
    return own;
}

// One command through the event as its queue runs it: acceptance, execution, then the completion
// test for a few frames. The waiting flag follows each test; only 0x7600000E is ever answered,
// and only while the event waits. A wait left open is dropped so that the script goes on.
void offerToEvent(Event& event, const EventCommand& cmd) {
    if (event.acceptsCommand(cmd)) {
        fuzzCheck(event.executeCommand(cmd));
        for (int pass = 0; pass < 3; ++pass) {
            const bool done = event.next(kFuzzFrame, cmd);
            fuzzCheck(event.data().isWaiting() == !done);
            if (done) break;
        }
    }
    EventQueryResult result;
    fuzzCheck(!event.answerQuery(EventCommand{0x7600000F}, &result));
    const bool answered = event.answerQuery(EventCommand{0x7600000E}, &result);
    fuzzCheck(!answered || event.data().isWaiting());
    event.data().setWaiting(0);
}

// The list itself, its event-code form, and a few commands of the event's own script, which is
// refilled from the list (as sequence id) once its stack runs empty.
void offerToEventScript(Event& event, const EventCommand& words, std::int32_t id) {
    offerToEvent(event, words);
    offerToEvent(event, eventOwnCommand(words));
    if (event.isFinished()) {
        const EventCommand own = eventOwnCommand(words);
        event.addSequence(id, std::span<const std::int32_t>(own.data(), own.size()));
        event.findSequence(id);
    }
    std::vector<std::int32_t> fetched;
    for (int i = 0; i < 4 && event.fetchCommand(fetched, true); ++i) {
        fuzzCheck(!fetched.empty() && isEventCommandWord(fetched.front()));
        offerToEvent(event, EventCommand(fetched.begin(), fetched.end()));
    }
}

// The cast codes: the two binding commands, the kind-selected actor command and a few rules;
// actor words brought to the player (601), the compact ids, the cast ids or slot indexes.
constexpr std::int32_t kCastCodes[] = {EventCastTable::kUnbindAll,
                                       EventCastTable::kBind,
                                       0x74000001,
                                       0x73000004,
                                       0x73000026,
                                       0x74000009,
                                       0x7500002B,
                                       0x7800000A,
                                       0x70000003};

std::int32_t castActorWord(std::int32_t word) {
    switch (static_cast<std::uint32_t>(word) % 5u) {
        case 0:
            return 601;
        case 1:
            return fuzzWordModulo(word, 40, 670);
        case 2:
            return fuzzWordModulo(word, 55, EventCastTable::kFirstId - 1);
        case 3:
            return fuzzWordModulo(word, 55, -1);
        default:
            return word;
    }
}

// Rewrites a copy of exactly the list's words: the code word and the length never change, an
// unchanged answer leaves every word, and a binding is read back through the table.
void offerToCastTable(EventCastTable& table, const EventCommand& words) {
    std::vector<std::int32_t> own(words.begin(), words.end());
    if (!own.empty()) {
        own[0] = kCastCodes[static_cast<std::uint32_t>(own[0]) % std::size(kCastCodes)];
        for (std::size_t i = 1; i < own.size(); ++i) own[i] = castActorWord(own[i]);
        if (own[0] == 0x74000001 && own.size() > 1) own[1] = fuzzWordModulo(own[1], 4, 0);
    }
    const std::vector<std::int32_t> lists[] = {{words.begin(), words.end()}, own};
    for (const std::vector<std::int32_t>& list : lists) {
        std::vector<std::int32_t> command = list;
        const bool changed = table.remapCommand(command);
        fuzzCheck(command.size() == list.size());
        if (!changed) fuzzCheck(command == list);
        if (!command.empty()) fuzzCheck(command[0] == list[0]);
        if (list.empty()) continue;
        if (list[0] == EventCastTable::kUnbindAll) {
            for (std::int32_t i = 0; i < EventCastTable::kCount; ++i)
                fuzzCheck(table.mappedId(EventCastTable::idOfIndex(i)) ==
                          EventCastTable::idOfIndex(i));
        } else if (list[0] == EventCastTable::kBind && list.size() >= 3) {
            const std::int32_t id =
                list[1] < EventCastTable::kFirstId ? list[1] + EventCastTable::kFirstId : list[1];
            if (EventCastTable::isCastId(id))
                fuzzCheck(table.mappedId(id) == (list[2] == -1 ? id : list[2]));
        }
    }
}

// Reports every command and checks that the commands cut from a sequence join back to its words.
class FuzzAnalyzer : public EventAnalyzer {
public:
    void onCommand(std::span<const std::int32_t> words) override {
        fuzzCheck(!words.empty());
        for (std::size_t i = 1; i < words.size(); ++i) fuzzCheck(!isEventCommandWord(words[i]));
        joined.insert(joined.end(), words.begin(), words.end());
    }
    void* resolveActor(std::int32_t) override { return nullptr; }
    std::vector<std::int32_t> joined;
};

// The analyzer's walk over a script made of the list (sequence 0) and the list without its first
// word (sequence 3, which may begin inside a command), with sequence 7 called beforehand: the
// walk leaves the stack as it found it.
void analyzeWords(const EventCommand& words) {
    EventData data;
    const auto count = static_cast<std::int32_t>(words.size());
    data.addCommandWords(0, words.data(), count);
    if (count > 1) data.addCommandWords(3, words.data() + 1, count - 1);
    data.pushSequence(7);
    FuzzAnalyzer analyzer;
    analyzer.analyze(data);
    fuzzCheck(data.sequenceStack() == std::deque<std::int32_t>{7});
    std::vector<std::int32_t> all;
    for (const auto& [id, sequence] : data.sequences())
        all.insert(all.end(), sequence->commandWords().begin(), sequence->commandWords().end());
    fuzzCheck(analyzer.joined == all);
}

// ---- Battle lists -------------------------------------------------------------------------------
// Keeps the commands the walk cuts, for the battle analyzer's count.
class CommandKeeper : public EventAnalyzer {
public:
    void onCommand(std::span<const std::int32_t> words) override {
        commands.emplace_back(words.begin(), words.end());
    }
    void* resolveActor(std::int32_t) override { return nullptr; }
    std::vector<std::vector<std::int32_t>> commands;
};

// The battle analyzer over a script made of the list: it counts the markers of kinds 0 and 4
// among the commands the walk cuts, and without a battle names no actor.
void analyzeBattleHits(const EventCommand& words) {
    EventData data;
    data.addCommandWords(0, words.data(), static_cast<std::int32_t>(words.size()));
    BtlEventAnalyzer battle(nullptr);
    CommandKeeper keeper;
    battle.analyze(data);
    keeper.analyze(data);
    std::int32_t hits = 0;
    for (const std::vector<std::int32_t>& c : keeper.commands)
        if (c.size() >= 3 && c[0] == ECT_CHARA_SET_MARKER && (c[2] == 0 || c[2] == 4)) ++hits;
    fuzzCheck(battle.hitCount() == hits);
    for (const std::int32_t word : words) fuzzCheck(battle.resolveActor(word) == nullptr);
}

// A built list: its first word a command, its last the end word; cut as the runner cuts it, the
// codes are the given ones in order.
void checkBattleList(const std::vector<std::int32_t>& list,
                     std::initializer_list<std::int32_t> codes) {
    fuzzCheck(!list.empty() && isEventCommandWord(list.front()) && list.back() == ECT_END);
    std::vector<std::int32_t> cut;
    for (const std::int32_t word : list)
        if (isEventCommandWord(word)) cut.push_back(word);
    fuzzCheck(cut == std::vector<std::int32_t>(codes));
}

// The battle's list builders and presentation choices over the list's words.
void offerToBattleLists(const EventCommand& words) {
    analyzeBattleHits(words);
    auto at = [&words](std::size_t i) { return i < words.size() ? words[i] : 0; };
    // Battle ids are -1..91, so that no argument reads as a command.
    const std::int32_t id = fuzzWordModulo(at(1), 93, -1);
    checkBattleList(resetActorPoseList(id),
                    {kBtlBindSlot, ECT_CHARA_POS_SET, 0x73000069, ECT_CHARA_SCALE_SET,
                     ECT_CAMERA_ROT_MOVE_SET, ECT_END});
    checkBattleList(partyMemberMotionList(id),
                    {kBtlBindSlot, ECT_CAMERA_C_TYPE_SET, ECT_CAMERA_AT_POS_SET,
                     ECT_CAMERA_EYE_POS_SET, ECT_CHARA_MOTION_SET, ECT_CHARA_MOTION_WAIT,
                     0x73000051, ECT_MACRO_CHARA_WAIT, kBtlBindSlot, ECT_END});
    const std::int32_t kind = fuzzWordModulo(at(0), 8, -1);
    const std::vector<std::int32_t> camera = hitCameraList(kind, at(2));
    if (kind < 0 || kind > 4) {
        fuzzCheck(camera.empty());
    } else if (kind == 2 || kind == 4) {
        checkBattleList(camera, {ECT_CAMERA_C_TYPE_SET, ECT_CAMERA_EYE_POS_SET,
                                 ECT_CAMERA_AT_POS_SET, ECT_END});
    } else {
        fuzzCheck(!camera.empty() && camera.back() == ECT_END);
        if (!isEventCommandWord(at(2))) fuzzCheck(camera.size() == 22);
    }
    // The attack: bounded, known numbers, a family's first id for a monster.
    const std::int32_t charaKind = fuzzWordModulo(at(3), 5, -1);
    const BtlAttackScripts attack = attackScripts(charaKind, at(4), at(5), (at(6) & 1) != 0);
    fuzzCheck(attack.numbers.size() <= static_cast<std::size_t>(kBtlMaxAttackHits) + 3);
    for (const std::int32_t n : attack.numbers)
        fuzzCheck(n == 0 || n == 1 || n == 10 || (n >= 30 && n <= 33) || (n >= 60 && n <= 65));
    if (charaKind == 1)
        fuzzCheck(monsterFamilyBase(attack.row) == attack.row && attack.row <= at(4));
    // The item use: at most two common scripts, each a name of the table.
    vantor::ItemInstance item;
    item.itemId = static_cast<std::int16_t>(at(7));
    for (std::size_t e = 0; e < 4; ++e) item.effects[e] = static_cast<std::int16_t>(at(8 + e));
    const std::vector<std::int32_t> common =
        itemUseCommonScripts(item, at(12), (at(13) & 1) != 0, (at(13) & 2) != 0, at(14));
    fuzzCheck(common.size() <= 2);
    for (const std::int32_t index : common) fuzzCheck(index >= 0 && index < kBtlCommonScriptCount);
}

// ---- Characters --------------------------------------------------------------------------------
// Three characters on a scene mode of a manager of their own: 5 carries two bone effects (one
// started with the others) and rides 7 on the first; 6 has a trail of two bones and no effects; 7
// rides on 5. The scene answers the effect manager (every other record), a scene object carrying 6
// (id 1), a placed point (id 2) and a camera angle; the characters answer 0x76000002 themselves.
constexpr std::int32_t kFuzzSceneType = GAME_MODE_TYPE_INFO_QUEST;
constexpr std::int32_t kFuzzCharaIds[] = {5, 6, 7};
// Word 1 of a character list: one of the characters, or one that is not there.
constexpr std::int32_t kFuzzCharaWordIds[] = {5, 6, 7, 8};
// Target ids: the characters, the scene object and the placed point.
constexpr std::int32_t kFuzzTargetIds[] = {5, 6, 7, 1, 2};
// The character codes (0x73000003..0x73000092) and the other words a character receiver meets.
constexpr std::uint32_t kFuzzCharaCodeCount = 0x90;
constexpr std::int32_t kFuzzCharaOtherCodes[] = {0x71000004, 0x71000028, 0x7800000a, 0x75f00007,
                                                 0x70000003, 0x76000002, 0x73000001, 0x73000093};

class FuzzCharaScene : public scene_modes::SceneTestMode {
public:
    FuzzCharaScene(GameModeManager* manager, std::shared_ptr<scene_modes::SceneContent> content,
                   EffectManager* effects, const bool* effectsOn)
        : SceneTestMode(manager, kFuzzSceneType, std::move(content)),
          m_effects(effects),
          m_effectsOn(effectsOn) {}
    bool queryValue(const EventCommand& cmd, EventQueryResult* result) override {
        if (!cmd.empty() && cmd[0] == EffectManager::kQueryEffectManager) {
            if (!*m_effectsOn) return false;
            if (result != nullptr) result->object = m_effects;
            return true;
        }
        return SceneTestMode::queryValue(cmd, result);
    }

private:
    EffectManager* m_effects;
    const bool* m_effectsOn;
};

// Routes the value queries of code outside the modes (the effect-manager query among them) to the
// characters' manager, as the program's bridge does to the current one.
class FuzzCharaBridge : public EventBridgeServices {
public:
    bool hasGameModeManager() override { return manager != nullptr; }
    GameModeQueryAnswer queryValue(const GameModeCommand& words) override {
        GameModeQueryAnswer answer;
        if (manager == nullptr) return answer;
        const EventQueryResult result = manager->queryEvent(words);
        answer.found = result.answered();
        answer.value = result.value();
        answer.words = result.words;
        for (int i = 0; i < 4; ++i)
            answer.position[i] = result.position(static_cast<std::size_t>(i));
        answer.object = result.object;
        return answer;
    }
    GameModeManager* manager = nullptr;
};

struct FuzzCharas {
    FuzzCharas() = default;
    FuzzCharas(const FuzzCharas&) = delete;
    FuzzCharas& operator=(const FuzzCharas&) = delete;
    ~FuzzCharas() { release(); }
    // The characters go while the scene still answers the effect manager; then the bridge.
    void release() {
        effectsOn = true;
        content->charas.clear();
        charas.clear();
        setEventBridgeServices(nullptr);
    }

    // A manager of their own, whose runner is the current one: the event's requests go to the
    // other manager and cannot close the scene.
    std::unique_ptr<GameModeManager> manager = std::make_unique<GameModeManager>();
    std::shared_ptr<scene_modes::SceneContent> content =
        std::make_shared<scene_modes::SceneContent>();
    std::vector<std::unique_ptr<Chara>> charas;
    FuzzCharaScene* scene = nullptr;
    bool effectsOn = true;
    FuzzCharaBridge bridge;
};

void buildFuzzCharas(FuzzCharas& out, EffectManager& effects) {
    GameModeManager& manager = *out.manager;
    out.bridge.manager = &manager;
    setEventBridgeServices(&out.bridge);
    std::shared_ptr<scene_modes::SceneContent> content = out.content;
    const bool* effectsOn = &out.effectsOn;
    manager.setCreateHook(
        [content, &effects, effectsOn](GameModeManager& m, const GAMEMODE_CREATE_DATA& data) {
            if (data.type != kFuzzSceneType) return m.createMode(data);
            return static_cast<IGameMode*>(
                vantor::newObject<FuzzCharaScene>(&m, content, &effects, effectsOn));
        });
    manager.requestAdd(0, GAMEMODE_CREATE_DATA(kFuzzSceneType));
    manager.processRequests();
    out.scene = dynamic_cast<FuzzCharaScene*>(manager.findMode(kFuzzSceneType, 0));
    fuzzCheck(out.scene != nullptr);
    for (const std::int32_t id : kFuzzCharaIds) {
        out.charas.push_back(std::make_unique<Chara>(id));
        Chara& chara = *out.charas.back();
        chara.createEventExecs();
        chara.setPosition({100.0f * static_cast<float>(id), 0.0f, 50.0f, 1.0f});
        content->charas.push_back(&chara);
    }
    Chara& a = *out.charas[0];
    Chara& b = *out.charas[1];
    Chara& c = *out.charas[2];
    a.buildAttachedEffects();
    b.trail = vantor::newObject<CharaFollowNode>(
        nullptr,
        std::vector<CharaFollowNode::Bone>{{"xxEFF_TRACExx01", -1}, {"xxEFF_TRACExx00", -1}});
    if (b.trail != nullptr) b.trail->build();
    a.attachChild(0, &c);
    content->objects[1] = EventSceneObject{&b};
    content->points[2] = EventPlacedPoint{{-300.0f, 0.0f, 400.0f, 1.0f}, 1.5707964f};
    content->hasCameraValue = true;
    content->cameraValue = 0.75f;
    content->hasValue = true;
    content->value = 12.0f;
}

bool finiteRecord(const vantor::VNCharacterMatrix& record) {
    return finiteVector(&record.translation.x) && finiteVector(&record.rotation.x) &&
           finiteVector(record.scale) &&
           (!record.quaternionMode || finiteVector(record.quaternion));
}

// The list's character form (code and id brought to the family and the fixture) and its targeted
// form (operands brought to target kinds 0..7, the fixture's ids and points -3..28).
void charaForms(const EventCommand& words, EventCommand& own, EventCommand& targeted) {
    own = words;
    if (own.empty()) {
        targeted = own;
        return;
    }
    const std::uint32_t n = static_cast<std::uint32_t>(own[0]) %
                            (kFuzzCharaCodeCount + std::size(kFuzzCharaOtherCodes));
    own[0] = n < kFuzzCharaCodeCount ? static_cast<std::int32_t>(0x73000003u + n)
                                     : kFuzzCharaOtherCodes[n - kFuzzCharaCodeCount];
    if (own[0] == kCharaQuery) {
        if (own.size() > 1) own[1] = fuzzWordModulo(own[1], 7, 0);
        if (own.size() > 2)
            own[2] = kFuzzCharaWordIds[static_cast<std::uint32_t>(own[2]) %
                                       std::size(kFuzzCharaWordIds)];
    } else if (own.size() > 1) {
        own[1] =
            kFuzzCharaWordIds[static_cast<std::uint32_t>(own[1]) % std::size(kFuzzCharaWordIds)];
    }
    targeted = own;
    if (targeted[0] == kCharaQuery) return;
    if (targeted.size() > 2) targeted[2] = fuzzWordModulo(targeted[2], 8, 0);
    if (targeted.size() > 3)
        targeted[3] =
            kFuzzTargetIds[static_cast<std::uint32_t>(targeted[3]) % std::size(kFuzzTargetIds)];
    if (targeted.size() > 4) targeted[4] = fuzzWordModulo(targeted[4], 32, -3);
}

// One list to every receiver directly (acceptance, the at-once path, execution even where it is
// refused, completion test, wait, idle test and query), then through the scene mode; the
// characters then take a frame and every transform record stays finite.
void offerToCharas(FuzzCharas& fixture, const EventCommand& cmd) {
    for (const std::unique_ptr<Chara>& chara : fixture.charas) {
        EventExecChara* exec = chara->currentEventExec();
        fuzzCheck(exec != nullptr);
        if (exec->executeNow(cmd)) fuzzCheck(cmd.size() >= 2);
        if (exec->acceptsCommand(cmd)) {
            fuzzCheck(cmd.size() >= 2 && cmd[1] == chara->charaId);
        } else if (exec->execute(cmd)) {
            (void)exec->isFinished(kFuzzFrame, cmd);
        }
        (void)exec->waitsOnCommand(cmd);
        (void)exec->isIdle(cmd);
        EventQueryResult result;
        if (exec->answersQuery(cmd)) {
            fuzzCheck(exec->answerQuery(cmd, &result));
            fuzzCheck(result.object == nullptr || result.object == chara.get());
        }
    }
    FuzzCharaScene& scene = *fixture.scene;
    bool done = false;
    (void)scene.queryWait(cmd, done);
    EventQueryResult result;
    (void)scene.queryValue(cmd, &result);
    if (scene.acceptsCommand(cmd) && scene.dispatchCommand(cmd))
        (void)scene.continueCommand(kFuzzFrame, cmd);
    scene.runCommandQueue(kFuzzFrame);
    for (const std::unique_ptr<Chara>& chara : fixture.charas) {
        drainReceiver(*chara->currentEventExec());
        chara->step(kFuzzFrame);
        chara->updateBones(kFuzzFrame);
        chara->updateWorldMatrix();
    }
    for (const std::unique_ptr<Chara>& chara : fixture.charas)
        for (const vantor::VNCharacterMatrix& record : chara->transforms)
            fuzzCheck(finiteRecord(record));
}

void offerToCharaFamily(FuzzCharas& fixture, const EventCommand& words, std::int32_t record) {
    fixture.effectsOn = (record & 1) == 0;
    EventCommand own;
    EventCommand targeted;
    charaForms(words, own, targeted);
    offerToCharas(fixture, words);
    offerToCharas(fixture, own);
    offerToCharas(fixture, targeted);
}

// Character 5's two CharaEffect rows: one started with the others, one that plays nothing.
void addFuzzCharaEffectRows() {
    CharaDataTable* table = CharaDataTable::instance();
    if (table == nullptr) return;
    CharaEffectEntry started;
    started.charaId = 5;
    started.node = "B_0_Head";
    started.addEffect = true;
    started.followAlpha = true;
    started.number = 3;
    started.scale = {1.0f, 1.0f, 1.0f, 0.0f};
    started.color = {255.0f, 128.0f, 0.0f, 255.0f};
    CharaEffectEntry idle = started;
    idle.node = "J_0_Trans";
    idle.addEffect = false;
    idle.number = -1;
    table->effects.insert(table->effects.begin(), {started, idle});
}

struct Setup {
    Setup() {
        TimeEffect::createChannels();
        addFuzzCharaEffectRows();
    }
    z64test::BareSystem* system = new z64test::BareSystem();
};

std::int32_t wordAt(const std::uint8_t* p) {
    std::uint32_t v = 0;
    std::memcpy(&v, p, sizeof v);
    return static_cast<std::int32_t>(v);
}

void runCurve(const EventCommand& words) {
    std::size_t cursor = words.empty() ? 0 : 1;
    MoveData* curve = nullptr;
    const bool built =
        buildMoveDataFromEvent(words, cursor, Vector4{1.0f, 2.0f, 3.0f, 0.0f}, curve);
    fuzzCheck(cursor <= words.size());
    if (!built) fuzzCheck(curve == nullptr);
    if (curve == nullptr) return;
    // A finished curve stays finished; a bounded number of steps never hangs.
    for (int i = 0; i < 8; ++i) {
        curve->update(kFuzzFrame * static_cast<float>(i + 1));
        (void)curve->predict(kFuzzFrame);
    }
    delete curve;
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(event_commands)(const std::uint8_t* data, std::size_t size) {
    static Setup setup;
    if (size > kMaxInput) return 0;
    FuzzEffectManager manager;
    manager.fillEventSlots();
    BucFrameGp letterbox;
    BucEffectManager portraitEffects(nullptr);
    const std::unique_ptr<Balloon> balloon(fuzzBalloon());
    PostEffectManager postEffects;
    postEffects.initialize();
    const std::vector<std::unique_ptr<Camera>> cameras = fuzzCameras();
    Contrast fieldOverlay(CONTRAST_TYPE_FIELDMAP);
    Contrast balloonOverlay(CONTRAST_TYPE_BALLOON_BUC);
    Contrast* const overlays[2] = {&fieldOverlay, &balloonOverlay};
    BucManager portraits;
    IpuManager pictures;
    // Built while no runner lives, it keeps none; the other event has the manager's runner.
    const bool runnerless = getRunningEventRunner() == nullptr;
    Event orphan(EventStartParam{-1, -1, 1, 0});
    fuzzCheck(!runnerless || orphan.runner() == nullptr);
    GameModeManager modeManager;
    Event story(EventStartParam{5, 1, 1, 0}, modeManager.getEventRunner());
    fuzzCheck(story.runner() == modeManager.getEventRunner());
    EventCastTable castTable;
    std::int32_t records = 0;
    std::vector<IGameMode*> modes;
    for (const std::int32_t type : kFuzzModeTypes)
        if (IGameMode* mode = modeManager.createMode(GAMEMODE_CREATE_DATA(type)))
            modes.push_back(mode);
    FuzzCharas charas;
    buildFuzzCharas(charas, manager);
    std::size_t at = 0;
    while (at < size) {
        const std::uint8_t head = data[at++];
        const std::size_t count = head & 0x1f;
        if (size - at < count * 4) break;
        std::vector<std::int32_t> raw(count);
        for (std::size_t i = 0; i < count; ++i) raw[i] = wordAt(data + at + 4 * i);
        at += count * 4;
        const unsigned mode = head >> 5;
        if (count > 0 && mode < 4) {
            const std::size_t known = sizeof kKnownCodes / sizeof kKnownCodes[0];
            raw[0] = kKnownCodes[static_cast<std::uint32_t>(raw[0]) % known];
        }
        const EventCommand words(raw.begin(), raw.end());

        std::size_t cursor = words.size() < 2 ? words.size() : 2;
        manager.execEventCommand(words, cursor);
        fuzzCheck(cursor <= words.size());
        (void)manager.isEventCommandDone(words, 2);
        runCurve(words);
        (void)TimeEffect::executeCommand(words);
        TimeEffect::updateChannel(0, kFuzzFrame);
        fuzzCheck(!std::isnan(TimeEffect::getScale(0)) || !TimeEffect::isActive(0));
        manager.update(kFuzzFrame, nullptr);
        offerToPortraits(letterbox, portraitEffects, words);
        offerToBalloon(*balloon, words);
        offerToPostEffects(postEffects, words);
        for (const std::unique_ptr<Camera>& camera : cameras) offerToCamera(*camera, words);
        offerToOverlays(overlays, words);
        offerToPortraitManager(portraits, words);
        offerToPictures(pictures, words, (head & 0x20) != 0);
        offerToModes(modes, words);
        offerToCharaFamily(charas, words, records);
        const std::int32_t id = records++ % 4;
        offerToEventScript(story, words, id);
        offerToEventScript(orphan, words, id);
        offerToCastTable(castTable, words);
        analyzeWords(words);
        offerToBattleLists(words);
    }
    charas.release();
    for (IGameMode* mode : modes) vantor::deleteObject(mode);
    manager.killAll();
    fuzzCheck(manager.countEffects() == 0);
    return 0;
}

// Its corpus keeps no valid/ folder: word lists have no payload of their own to compare.
bool decodeForReplay(const std::uint8_t*, std::size_t, std::vector<std::uint8_t>&) { return false; }

}  // namespace z64fuzz_event_commands
