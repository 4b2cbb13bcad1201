// Fuzz target of the event message files (".ebm"): the input is the file's bytes, read through
// the event area's widget services. A file that reads gives no more pages than its bytes can
// hold, each with text that converts back from code page 932; a file that does not read leaves
// no page. Then a balloon takes the pages and shows each in turn for a few frames (input, update,
// draw) in frame layouts of our own, its voice heard from the third frame, and closes; its state,
// page and voice slot stay in bounds. The payload of a read file is its pages as the writer
// prints them.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/memory/text.h"
#include "event/widget_services.h"
#include "fuzz_decode.h"
#include "fuzz_device.h"
#include "gfx/shader/shader_state_manager.h"
#include "scene/prim2d/prim2d.h"
#include "scene/prim2d/prim2d_vertex_pool.h"
#include "sound/calls/sound_calls.h"
#include "sound/voice/voice_player.h"
#include "system/files/resource_service.h"
#include "system/mgfx/system.h"
#include "testing/event_message_writer.h"
#include "testing/fuzz_engine_folder.h"
#include "testing/fuzz_support.h"
#include "testing/ui_layout_writer.h"
#include "ui/database/ui_database.h"
#include "ui/text/jtext_test_support.h"
#include "widgets/balloon/balloon.h"
#include "widgets/balloon/balloon_frame_window.h"
#include "widgets/balloon/balloon_message.h"
#include "widgets/widget_event_services.h"

namespace z64fuzz_event_messages {

namespace {

// At most 455 pages.
constexpr std::size_t kMaxInput = 1 << 14;
constexpr const char* kFuzzMessagePath = "fuzz/messages.ebm";
// The eight words and the length of a record.
constexpr std::size_t kRecordHeadBytes = 36;
constexpr std::size_t kMessagesFuzzHeapBytes = 4u << 20;
constexpr float kMessagesFuzzFrame = 1.0f / 60.0f;
constexpr int kFramesPerPage = 6;
constexpr std::int32_t kLastVoice = 15999;

using z64test::fuzzCheck;
using z64test::UILayoutElement;

UILayoutElement messagesFuzzElement(const char* tag,
                                    std::vector<std::pair<std::string, std::string>> attributes,
                                    std::vector<UILayoutElement> children = {}) {
    return UILayoutElement{tag, std::move(attributes), std::move(children)};
}

// A frame layout with every node the window looks up, and no animation.
std::string messagesFuzzFrameLayout() {
    std::vector<UILayoutElement> parts = {
        messagesFuzzElement("image", {{"name", "panel"}, {"pos", "0,0,0"}, {"size_wh", "320,64"}}),
        messagesFuzzElement("text",
                            {{"name", "msg_text"}, {"pos", "24,12,0"}, {"font_size", "24"}}),
        messagesFuzzElement("text",
                            {{"name", "speaker_name"}, {"pos", "24,-20,0"}, {"font_size", "20"}}),
        messagesFuzzElement(
            "image", {{"name", "name_base"}, {"pos", "0,-36,0"}, {"size_wh", "200,32"}},
            {messagesFuzzElement("text",
                                 {{"name", "name_text"}, {"pos", "12,4,0"}, {"font_size", "20"}})}),
        messagesFuzzElement("image",
                            {{"name", "prompt_icon"}, {"pos", "0,0,0"}, {"size_wh", "16,16"}}),
        messagesFuzzElement("image",
                            {{"name", "skip_icon"}, {"pos", "0,0,0"}, {"size_wh", "16,16"}}),
    };
    return z64test::uiLayoutXml(messagesFuzzElement(
        "root", {}, {messagesFuzzElement("node", {{"name", "window"}}, std::move(parts))}));
}

// Engine files with "ROOT:" at a temporary folder holding the six frame layouts, a headless
// device with the shader state manager and the 2D pool (no 2D shaders), the resource service,
// the layout database manager, ASCII font tables and the event area's widget services.
struct MessagesFuzzSetup {
    MessagesFuzzSetup() {
        std::filesystem::create_directories(engine.folder() / "Event" / "fuzz");
        std::filesystem::create_directories(engine.folder() / "Saves" / "ui" / "z64_balloon_frame");
        const std::string frame = messagesFuzzFrameLayout();
        for (const char* path : {BalloonFrameWindow::kNpcTalk, BalloonFrameWindow::kCallOut,
                                 BalloonFrameWindow::kBox20x03, BalloonFrameWindow::kBox25x02,
                                 BalloonFrameWindow::kCinema, BalloonFrameWindow::kCinemaWithName})
            engine.write(path, frame.data(), frame.size());
        manager = mgfx::CShaderStateManager::getInstance(headless.device, nullptr);
        fuzzCheck(manager != nullptr);
        vantor::createPrim2DVertexPool();
        fuzzCheck(vantor::getPrim2DVertexPool() != nullptr);
        vantor::setPrim2DShaders(nullptr, nullptr, nullptr);
        vantor::lookupPrim2DShaderHandles();
        fuzzCheck(vantor::startResourceService(engine.system()->getAllocator(), 5, 64));
        databases = std::make_unique<vantor::UIDataBaseMgr>();
        setWidgetEventServices(&services);
    }
    ~MessagesFuzzSetup() {
        setWidgetEventServices(nullptr);
        databases.reset();
        vantor::shutdownResourceService();
        vantor::destroyPrim2DVertexPool();
        manager->release();
    }
    MessagesFuzzSetup(const MessagesFuzzSetup&) = delete;
    MessagesFuzzSetup& operator=(const MessagesFuzzSetup&) = delete;

    z64test::FuzzEngineFolder engine{"event-messages", kMessagesFuzzHeapBytes};
    z64fuzz::HeadlessDevice headless;
    mgfx::CShaderStateManager* manager = nullptr;
    std::unique_ptr<vantor::UIDataBaseMgr> databases;
    vantor::jtext_test::ScopedAsciiFontTables fonts;
    vantor::EventWidgetServices services;
};

MessagesFuzzSetup& messagesFuzzSetup() {
    static MessagesFuzzSetup setup;
    return setup;
}

// Reads the bytes as a message file; the pages when it reads.
bool messagesFuzzLoad(const std::uint8_t* data, std::size_t size,
                      std::vector<BalloonMessage>& pages) {
    MessagesFuzzSetup& setup = messagesFuzzSetup();
    setup.engine.write(std::filesystem::path("Event") / kFuzzMessagePath, data, size);
    pages.assign(2, BalloonMessage());
    const bool read = setup.services.loadEventMessages(kFuzzMessagePath, pages);
    if (!read) {
        fuzzCheck(pages.empty());
        return false;
    }
    fuzzCheck(size >= 4 && pages.size() <= (size - 4) / kRecordHeadBytes);
    for (const BalloonMessage& page : pages) {
        fuzzCheck(page.pageIndex == 0);
        fuzzCheck(page.text.find('\0') == std::string::npos);
        fuzzCheck(page.text.empty() || !vantor::shiftJisToUtf8(page.text.c_str()).empty());
    }
    return true;
}

void messagesFuzzCheckBalloon(const Balloon& balloon) {
    const std::int32_t count = balloon.pageCount();
    fuzzCheck(balloon.getState() >= Balloon::STATE_IDLE &&
              balloon.getState() <= Balloon::STATE_CLOSING);
    fuzzCheck(balloon.getCurrentPageIndex() >= -1 && balloon.getCurrentPageIndex() < count);
    for (const std::int32_t shown : balloon.history()) fuzzCheck(shown >= 0 && shown < count);
    const std::int32_t onSlot = voiceNumberOnSlot(0);
    fuzzCheck(onSlot == -1 || (onSlot >= 0 && onSlot <= kLastVoice));
}

void messagesFuzzFrame(Balloon& balloon) {
    balloon.updateInput();
    balloon.update(kMessagesFuzzFrame);
    balloon.draw();
    messagesFuzzCheckBalloon(balloon);
}

// Every page shown in turn for a few frames, its voice heard from the third; then the close.
void messagesFuzzShow(const std::vector<BalloonMessage>& pages, std::size_t size) {
    clearVoiceSlots();
    Balloon balloon;
    balloon.setMessageList(pages);
    // No voice, an ordinary base, and a base whose sums leave the 32-bit range.
    const std::int32_t bases[3] = {-1, 10000, 2147483000};
    balloon.setVoiceBase(bases[size % 3]);
    const auto count = static_cast<std::int32_t>(pages.size());
    balloon.setPageRange(0, count - 1);
    for (std::int32_t i = 0; i < count; ++i) {
        balloon.showPage(i, true);
        messagesFuzzCheckBalloon(balloon);
        // Window kinds 0..4 have a layout of their own.
        BalloonFrameWindow* window = balloon.frameWindow();
        fuzzCheck(window != nullptr);
        const std::int32_t windowKind = pages[static_cast<std::size_t>(i)].windowKind;
        if (windowKind >= 0 && windowKind <= 4) fuzzCheck(window->layout().getRoot() != nullptr);
        for (int f = 0; f < kFramesPerPage; ++f) {
            if (f == 2) setVoiceSlotPlaying(0, true);
            messagesFuzzFrame(balloon);
        }
    }
    if (count > 0 && balloon.getCurrentPageIndex() >= 0) {
        balloon.startClose();
        for (int f = 0; f < 4 && balloon.getState() != Balloon::STATE_IDLE; ++f)
            messagesFuzzFrame(balloon);
        fuzzCheck(balloon.getState() == Balloon::STATE_IDLE);
    }
    clearVoiceSlots();
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(event_messages)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    std::vector<BalloonMessage> pages;
    if (messagesFuzzLoad(data, size, pages)) messagesFuzzShow(pages, size);
    return 0;
}

bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    std::vector<BalloonMessage> pages;
    if (!messagesFuzzLoad(data, size, pages)) return false;
    std::string text = "pages " + std::to_string(pages.size()) + "\n";
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const BalloonMessage& p = pages[i];
        const std::int32_t words[8] = {p.kind,       p.characterId,    p.reserved, p.speakerNameId,
                                       p.talkMotion, p.talkExpression, p.voice,    p.windowKind};
        text += z64test::eventMessagePayloadLine(i, words, p.text);
    }
    out.assign(text.begin(), text.end());
    return true;
}

}  // namespace z64fuzz_event_messages
