// The title's load step: the half-second wait, the outcomes of the poll, the error balloon that
// ends the step only once closed. (The title that runs the step is tested with the title.)
#include "app/modes/title_load_step.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/input/scripted_pad_test_support.h"
#include "app/memory/byte_buffer.h"
#include "app/modes/game_mode_manager.h"
#include "data/items/item_data.h"
#include "data/party/party_services_test_support.h"
#include "data/tables/system_messages.h"
#include "save/image/save_data_hooks.h"
#include "save/image/save_data_manager.h"
#include "save/image/save_image.h"
#include "save/state/game_clock.h"
#include "save/state/new_game_reset.h"
#include "testing/engine_heaps.h"
#include "widgets/balloon/balloon.h"
#include "widgets/screen/ipu.h"

namespace {

// The newest picture on the step's layer; -1 when the layer is empty.
std::int32_t titleLoadPicture(TitleLoadStep& step) {
    const Ipu* newest = step.pictures().back();
    return newest != nullptr ? newest->getPicture() : -1;
}

// The save-slot screen as the step sees it: the requests it gets and the loaded game's start.
class TitleLoadHooks : public SaveDataHooks {
public:
    std::int32_t openSaveSlotsForLoad(SaveImagePair& pair, GameModeManager* owner) override {
        ++opens;
        lastPair = &pair;
        lastOwner = owner;
        imageLoadedFlag = 0;
        loadCancelledFlag = 0;
        return openResult;
    }
    void startLoadedGame(GameModeManager* manager, const LoadedGameStart&) override {
        started.push_back(manager);
    }

    int opens = 0;
    std::int32_t openResult = 0;
    SaveImagePair* lastPair = nullptr;
    GameModeManager* lastOwner = nullptr;
    std::vector<GameModeManager*> started;
};

class TitleLoadStepTest : public ::testing::Test {
public:
    // The image the save-slot screen reads into: the user buffer of the step's request.
    ByteBuffer& loadedImage() { return *hooks.lastPair->user; }

protected:
    TitleLoadStepTest() {
        clearSaveResultFlags();
        setSaveDataHooks(&hooks);
        vantor::SystemMessageTables::destroy();
        std::vector<vantor::SystemMessage>& messages =
            vantor::SystemMessageTables::instance()->messages;
        messages.resize(700);
        for (const std::int32_t n : {TitleLoadStep::kMessageBadImage, TitleLoadStep::kMessageReset,
                                     TitleLoadStep::kMessagePlayGo}) {
            vantor::SystemMessage& m = messages[static_cast<std::size_t>(n)];
            m.balloonMode = 3;
            m.text = "message " + std::to_string(n);
        }
    }
    ~TitleLoadStepTest() override {
        setSaveDataHooks(nullptr);
        clearSaveResultFlags();
        vantor::SystemMessageTables::destroy();
        // A load that reaches the game data builds item tables on this test's heaps.
        vantor::ItemData::destroy();
    }

    // Runs frames of 0.25 s until the step has asked for the save-slot screen (third frame).
    static void startLoading(TitleLoadStep& step) {
        for (int i = 0; i < 3; ++i) ASSERT_FALSE(step.update(kFrame));
        ASSERT_EQ(step.state(), TitleLoadStep::STATE_LOADING);
    }

    static constexpr float kFrame = 0.25f;
    z64test::ScopedEngineHeaps heaps{16u << 20};
    TitleLoadHooks hooks;
    GameModeManager manager;
};

TEST_F(TitleLoadStepTest, WaitsHalfASecondThenAsksForTheSlotScreen) {
    TitleLoadStep step(&manager, 0);
    EXPECT_EQ(titleLoadPicture(step), TitleLoadStep::kPictureLoading);
    // A still shake on the layer counts the seconds it is updated.
    step.pictures().startShake(0.0f, 10.0f);
    // 0.25 s, then exactly 0.5 s: still waiting.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(step.update(kFrame));
        EXPECT_EQ(step.state(), TitleLoadStep::STATE_WAITING);
        EXPECT_EQ(hooks.opens, 0);
    }
    EXPECT_FALSE(step.update(kFrame));
    EXPECT_EQ(step.state(), TitleLoadStep::STATE_LOADING);
    EXPECT_EQ(hooks.opens, 1);
    EXPECT_EQ(hooks.lastOwner, &manager);
    ASSERT_NE(step.saveManager(), nullptr);
    EXPECT_EQ(hooks.lastPair->user, &step.saveManager()->userImage());
    EXPECT_GE(step.saveManager()->userImage().getCapacity(), kUserImageSize);
    // Nothing reported: it keeps waiting, and asks only once.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(step.update(kFrame));
    EXPECT_EQ(hooks.opens, 1);
    EXPECT_EQ(titleLoadPicture(step), TitleLoadStep::kPictureLoading);
    EXPECT_FLOAT_EQ(step.pictures().shake().seconds(), 10.0f - 6 * kFrame);
}

TEST_F(TitleLoadStepTest, AnotherDirectionPreparesTheBufferAndOpensNothing) {
    TitleLoadStep step(&manager, 1);
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(step.update(kFrame));
    EXPECT_EQ(step.state(), TitleLoadStep::STATE_LOADING);
    EXPECT_EQ(hooks.opens, 0);
    ASSERT_NE(step.saveManager(), nullptr);
    EXPECT_GE(step.saveManager()->userImage().getCapacity(), kUserImageSize);
    // Only a flag set by some other party ends it.
    loadCancelledFlag = 1;
    EXPECT_TRUE(step.update(kFrame));
}

TEST_F(TitleLoadStepTest, OutcomesOfTheLoad) {
    struct Case {
        const char* name;
        std::function<void(TitleLoadStepTest&, TitleLoadStep&)> report;
        bool ends;
        bool started;
    };
    const Case cases[] = {
        {"cancelled", [](auto&, auto&) { loadCancelledFlag = 1; }, true, false},
        {"written", [](auto&, auto&) { saveWrittenFlag = 1; }, true, false},
        {"loaded",
         [](TitleLoadStepTest& t, auto&) {
             ByteBuffer& image = t.loadedImage();
             ASSERT_TRUE(beginSaveImage(image, kUserImageSize));
             finishSaveImage(image);
             imageLoadedFlag = 1;
         },
         true, true},
        // -1: an empty image is no load.
        {"empty image", [](auto&, auto&) { imageLoadedFlag = 1; }, false, false},
        // 3: a system image applied.
        {"system read",
         [](auto&, TitleLoadStep& step) {
             ByteBuffer& image = step.saveManager()->systemImage();
             ASSERT_TRUE(beginSaveImage(image, kSystemImageSize));
             finishSaveImage(image);
             systemLoadedFlag = 1;
         },
         false, false},
        {"nothing yet", [](auto&, auto&) {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearSaveResultFlags();
        hooks.started.clear();
        TitleLoadStep step(&manager, 0);
        startLoading(step);
        c.report(*this, step);
        if (!c.ends) {
            EXPECT_FALSE(step.update(kFrame));
            EXPECT_EQ(step.state(), TitleLoadStep::STATE_LOADING);
            EXPECT_NE(step.saveManager(), nullptr);
            EXPECT_EQ(titleLoadPicture(step), TitleLoadStep::kPictureLoading);
            EXPECT_TRUE(hooks.started.empty());
            continue;
        }
        step.pictures().startShake(0.0f, 10.0f);
        EXPECT_TRUE(step.update(kFrame));
        EXPECT_EQ(step.state(), TitleLoadStep::STATE_FINISHED);
        EXPECT_EQ(step.saveManager(), nullptr);
        EXPECT_EQ(step.pictures().pictureCount(), 0u);  // picture 1 shows nothing
        // The finishing frame does not advance the pictures, and the balloon was never opened.
        EXPECT_EQ(step.pictures().shake().seconds(), 10.0f);
        EXPECT_EQ(step.balloon().getState(), Balloon::STATE_IDLE);
        EXPECT_EQ(step.balloon().frameWindow(), nullptr);
        if (c.started) {
            ASSERT_EQ(hooks.started.size(), 1u);
            EXPECT_EQ(hooks.started[0], &manager);
        } else {
            EXPECT_TRUE(hooks.started.empty());
        }
    }
}

TEST_F(TitleLoadStepTest, AnUnusableImageIsShownUntilTheBalloonCloses) {
    struct Case {
        const char* name;
        std::function<void(TitleLoadStepTest&, TitleLoadStep&)> report;
        std::int32_t message;
        bool resets;
    };
    const Case cases[] = {
        {"-2", [](auto&, TitleLoadStep& step) { step.saveManager()->scriptNextPoll(-2); },
         TitleLoadStep::kMessageBadImage, false},
        {"-3 header",
         [](TitleLoadStepTest& t, auto&) {
             ByteBuffer& image = t.loadedImage();
             ASSERT_TRUE(beginSaveImage(image, kUserImageSize));
             finishSaveImage(image);
             std::memset(image.getData(), 0, 4);  // no version
             imageLoadedFlag = 1;
         },
         TitleLoadStep::kMessageReset, true},
        {"-4 play-go",
         [](TitleLoadStepTest& t, auto&) {
             ByteBuffer& image = t.loadedImage();
             ASSERT_TRUE(beginSaveImage(image, kUserImageSize));
             SaveImageCursor cursor;
             cursor.bindForWrite(image);
             cursor.beginBlock("PlayGo");  // empty: the read fails
             cursor.endBlock();
             finishSaveImage(image);
             imageLoadedFlag = 1;
         },
         TitleLoadStep::kMessagePlayGo, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearSaveResultFlags();
        vantor::testing_support::RecordingPartyServices party;
        const vantor::testing_support::ScopedPartyServices installed(party);
        setPlaySeconds(1234);

        scripted_pad::ScopedScriptedPad pad;
        TitleLoadStep step(&manager, 0);
        startLoading(step);
        c.report(*this, step);
        EXPECT_FALSE(step.update(kFrame));
        EXPECT_EQ(step.state(), TitleLoadStep::STATE_MESSAGE);
        EXPECT_EQ(step.saveManager(), nullptr);
        ASSERT_EQ(step.balloon().pages().size(), 1u);
        EXPECT_EQ(step.balloon().pages()[0].text, "message " + std::to_string(c.message));
        EXPECT_NE(step.balloon().frameWindow(), nullptr);
        EXPECT_EQ(step.balloon().getCurrentPageIndex(), 0);
        EXPECT_EQ(step.balloon().getPage(0)->kind, 3);
        if (c.resets) {
            EXPECT_EQ(getPlaySeconds(), 0);
            const auto log = newGameResetLog();
            EXPECT_NE(std::find(log.begin(), log.end(), std::string("resetPlayTime")), log.end());
            EXPECT_EQ(party.roster.roster[0], 0);
        } else {
            EXPECT_EQ(getPlaySeconds(), 1234);
            EXPECT_EQ(party.roster.roster[0], -1);
        }

        // Open, then waiting to close: the step goes on showing it, whatever time passes.
        for (int i = 0; i < 6; ++i) {
            pad.poll();
            EXPECT_FALSE(step.update(kFrame));
            EXPECT_EQ(step.state(), TitleLoadStep::STATE_MESSAGE);
        }
        EXPECT_EQ(step.balloon().getState(), Balloon::STATE_WAIT_CLOSE);
        EXPECT_EQ(titleLoadPicture(step), TitleLoadStep::kPictureLoading);
        // The player closes it.
        step.pictures().startShake(0.0f, 10.0f);
        pad.press();
        EXPECT_TRUE(step.update(kFrame));
        EXPECT_EQ(step.state(), TitleLoadStep::STATE_FINISHED);
        EXPECT_EQ(step.balloon().getState(), Balloon::STATE_CLOSING);
        EXPECT_EQ(step.pictures().pictureCount(), 0u);  // picture 1 shows nothing
        EXPECT_EQ(step.pictures().shake().seconds(), 10.0f);
    }
    setPlaySeconds(0);
}

TEST_F(TitleLoadStepTest, WithoutASaveManagerTheStepEndsAtOnce) {
    // The slot screen cannot be asked for: nothing would ever report.
    hooks.openResult = -1;
    TitleLoadStep step(&manager, 0);
    startLoading(step);
    EXPECT_EQ(hooks.opens, 1);
    EXPECT_EQ(step.saveManager(), nullptr);
    EXPECT_TRUE(step.update(kFrame));
    EXPECT_EQ(step.balloon().frameWindow(), nullptr);
    // Nothing is drawn without a device.
    EXPECT_FALSE(step.draw(nullptr));
}

}  // namespace
