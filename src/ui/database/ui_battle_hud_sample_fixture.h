// The fixture of the battle HUD's sample-layout tests: the three layouts, their style and
// animation files, the common ones and the textures copied from sample-data/ into the test's
// data folder, with the texture loader registered.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "gfx/device/graphics_device.h"
#include "system/files/resource_objects.h"
#include "testing/known_answer.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/database/ui_database.h"
#include "ui/database/ui_sample_layout_test_support.h"
#include "ui/node/ui_node.h"

namespace vantor::battle_hud_sample {

inline constexpr const char* kMain = "Saves/ui/z64_battle/uil_z64_battle_main.xml";
inline constexpr const char* kTimeline = "Saves/ui/z64_battle/uil_z64_battle_timeline.xml";
inline constexpr const char* kFront = "Saves/ui/z64_battle/uil_z64_battle_front.xml";

// Gives names the numbering the layouts use: ("party_status_", 3) makes "party_status_03".
inline std::string twoDigits(const char* prefix, int n) {
    // snprintf cuts a longer name at 63 characters and still ends it with a zero.
    char text[64];
    std::snprintf(text, sizeof text, "%s%02d", prefix, n);
    return text;
}

class BattleHudSampleTest : public testing::SampleLayoutTest {
protected:
    void SetUp() override {
        SampleLayoutTest::SetUp();
        // A fatal failure in the base class only leaves the base's SetUp, so it has to be asked
        // for here before files are copied.
        if (HasFatalFailure()) return;
        // The layouts come with the styles, animations and textures they need, as a test loads
        // them from the test's data folder. A layout that starts to use another file needs it
        // added here.
        copySampleFiles({kMain, kTimeline, kFront, "Saves/ui/z64_battle/uis_z64_battle.xml",
                         "Saves/ui/z64_battle/uia_z64_battle.xml", "Saves/ui/uia_common.xml",
                         "Saves/ui/uis_common.xml", "Data/Win32/ui/sys_white.v9t",
                         "Data/Win32/ui/z64_battle.v9t",
                         "Data/Win32/ui/z64_battle_damagelette01.v9t",
                         "Data/Win32/ui/z64_battle_damagelette02.v9t",
                         "Data/Win32/ui/z64_battle_damagelette03.v9t"});
    }
    // Gives null for a database without a root, so the tests can assert on the result.
    static UINode* find(UIDataBase& db, const std::string& path) {
        return db.getRoot() != nullptr ? db.getRoot()->findNode(path.c_str()) : nullptr;
    }
    // A missing node gives null here instead of a crash, so one assertion on the controller covers
    // both the path and the kind.
    static UIAnimCtrl* anim(UIDataBase& db, const std::string& path) {
        UINode* node = find(db, path);
        return node != nullptr ? node->asAnimCtrl() : nullptr;
    }
};

}  // namespace vantor::battle_hud_sample
