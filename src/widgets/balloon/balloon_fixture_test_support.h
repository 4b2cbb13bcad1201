// Balloon tests: the frame layouts in a test data folder, text metrics, a scripted pad, scripted
// event services (speaker names, message sets, voice bases, the event balloon's selector and
// co-speakers), speakers placed on screen through the projection query, and the sound front's
// call lines. One frame is the pad's poll, then updateInput and update, as a screen runs it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/input/scripted_pad_test_support.h"
#include "save/state/event_bridge_services.h"
#include "save/state/event_bridges.h"
#include "sound/calls/sound_calls.h"
#include "sound/voice/voice_player.h"
#include "ui/text/jtext_test_support.h"
#include "widgets/balloon/balloon.h"
#include "widgets/balloon/balloon_test_support.h"
#include "widgets/widget_event_services.h"

namespace balloon_fixture {

constexpr float kFrame = 1.0f / 60.0f;

class ScriptedWidgetServices : public WidgetEventServices {
public:
    ScriptedWidgetServices() {
        for (int i = 0; i < 96; ++i) names.push_back("Speaker" + std::to_string(i));
    }
    const char* getEventMessagePath(std::int32_t eventIndex) override {
        const auto it = paths.find(eventIndex);
        return it != paths.end() ? it->second.c_str() : nullptr;
    }
    bool loadEventMessages(const char* path, std::vector<BalloonMessage>& pages) override {
        ++loads;
        pages.clear();
        const auto it = sets.find(path);
        if (it == sets.end()) return false;
        pages = it->second;
        return true;
    }
    std::int32_t getEventVoiceBase(std::int32_t eventIndex) override {
        const auto it = voiceBases.find(eventIndex);
        return it != voiceBases.end() ? it->second : -1;
    }
    const char* speakerNameOf(std::int32_t nameId) override {
        if (nameId < 0 || nameId >= static_cast<std::int32_t>(names.size())) return nullptr;
        return names[static_cast<std::size_t>(nameId)].c_str();
    }
    bool isEventRunning() override { return eventRunning; }
    std::int32_t balloonModeSelector() override { return selector; }
    void appendBalloonCoSpeaker(std::int32_t value) override { coSpeakers.push_back(value); }
    std::vector<std::int32_t> balloonCoSpeakers() override { return coSpeakers; }
    void clearBalloonCoSpeakers() override { coSpeakers.clear(); }
    // Keeps the words of every event pushed on a runner.
    bool pushEvent(EventRunner* runner, const std::vector<std::int32_t>& words) override {
        if (runner == nullptr) return false;
        pushed.push_back(words);
        return true;
    }
    std::int32_t charaModelIdOf(std::int32_t characterId) override {
        const auto it = modelRows.find(characterId);
        return it != modelRows.end() ? it->second : -1;
    }

    // An event's message set under a path of its own.
    void addSet(std::int32_t eventIndex, std::vector<BalloonMessage> pages, std::int32_t base) {
        const std::string path = "msg/test" + std::to_string(eventIndex) + ".ebm";
        paths[eventIndex] = path;
        sets[path] = std::move(pages);
        voiceBases[eventIndex] = base;
    }

    std::vector<std::string> names;
    std::map<std::int32_t, std::string> paths;
    std::map<std::string, std::vector<BalloonMessage>> sets;
    std::map<std::int32_t, std::int32_t> voiceBases;
    std::vector<std::int32_t> coSpeakers;
    std::vector<std::vector<std::int32_t>> pushed;
    std::map<std::int32_t, std::int32_t> modelRows;  // charaModelIdOf; -1 when missing
    std::int32_t selector = 0;
    std::int32_t loads = 0;
    bool eventRunning = false;
};

// Answers the projection query for the actors it knows: their screen point, moved up the screen
// by the offset's y (sent in hundredths). Every projection query is kept.
class ScriptedProjection : public EventBridgeServices {
public:
    bool hasGameModeManager() override { return true; }
    GameModeQueryAnswer queryValue(const GameModeCommand& words) override {
        GameModeQueryAnswer answer;
        if (words.size() < 3 || words[0] != kProjectActorQuery) return answer;
        queries.emplace_back(words.begin(), words.end());
        const auto it = actors.find(words[1]);
        if (it == actors.end()) return answer;
        answer.found = true;
        const float offsetY = words.size() >= 5 ? static_cast<float>(words[4]) / 100.0f : 0.0f;
        answer.position[0] = it->second.x;
        answer.position[1] = it->second.y - offsetY;
        answer.position[2] = 0.5f;
        return answer;
    }

    struct Point {
        float x, y;
    };
    std::map<std::int32_t, Point> actors;
    std::vector<std::vector<std::int32_t>> queries;
};

inline std::vector<std::string>* g_balloonSoundLines = nullptr;
inline void keepBalloonSoundLine(const char* line) {
    if (g_balloonSoundLines != nullptr) g_balloonSoundLines->emplace_back(line);
}

class BalloonWidgetTest : public balloon_test::BalloonLayoutTest {
protected:
    void SetUp() override {
        BalloonLayoutTest::SetUp();
        if (HasFatalFailure()) return;
        writeFrameLayouts();
        pad = std::make_unique<scripted_pad::ScopedScriptedPad>();
        previousServices = setWidgetEventServices(&services);
        setEventBridgeServices(&projection);
        clearVoiceSlots();
        g_balloonSoundLines = &soundLines;
        setSoundCallHook(&keepBalloonSoundLine);
    }
    void TearDown() override {
        setSoundCallHook(nullptr);
        g_balloonSoundLines = nullptr;
        clearVoiceSlots();
        setEventBridgeServices(nullptr);
        setWidgetEventServices(previousServices);
        pad.reset();
        BalloonLayoutTest::TearDown();
    }

    // One frame: input polled (with a press of the confirm button when asked), then the
    // balloon's input and update.
    void frame(Balloon& balloon, bool press = false) {
        if (press) {
            pad->press();
        } else {
            pad->poll();
        }
        balloon.updateInput();
        balloon.update(kFrame);
    }
    // Frames until the state is reached (at most the limit); whether it was.
    bool runUntilState(Balloon& balloon, std::int32_t state, int limit = 120) {
        for (int i = 0; i < limit && balloon.getState() != state; ++i) frame(balloon);
        return balloon.getState() == state;
    }

    static BalloonMessage page(std::int32_t kind, std::int32_t windowKind, const char* text,
                               std::int32_t character = -1, std::int32_t voice = -1) {
        BalloonMessage p;
        p.kind = kind;
        p.windowKind = windowKind;
        p.text = text;
        p.characterId = character;
        p.voice = voice;
        return p;
    }
    // The balloon with the pages, range over all of them, opened at the first.
    static void open(Balloon& balloon, const std::vector<BalloonMessage>& pages) {
        balloon.setMessageList(pages);
        balloon.setPageRange(0, static_cast<std::int32_t>(pages.size()) - 1);
        balloon.showPage(0, true);
    }

    vantor::jtext_test::ScopedAsciiFontTables fonts;
    std::unique_ptr<scripted_pad::ScopedScriptedPad> pad;
    ScriptedWidgetServices services;
    ScriptedProjection projection;
    WidgetEventServices* previousServices = nullptr;
    std::vector<std::string> soundLines;
};

}  // namespace balloon_fixture
