// The start-up data loaders in whole runs on a copy of sample-data/: the loading step fills the
// ten item tables while the frames run; with one item file missing and another truncated the
// item step fails and says so, the load step goes on and the run still ends with 0.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>

#include "app/entry/sample_data_run_test_support.h"
#include "app/main/tolm_app.h"
#include "data/items/item_data.h"
#include "data/tables/tag_converters.h"
#include "event/chara/chara_data_table.h"
#include "testing/platform_hooks.h"

namespace {

namespace fs = std::filesystem;
using vantor::ItemData;
using vantor::framework_test::SampleDataRun;

constexpr char kItemStepFailure[] = "z64: start-up data step 3 failed";
constexpr int kItemLoadRunFrames = 3;

// Row counts of the ten item tables in load order.
struct ItemTableRows {
    std::size_t rows[ItemData::kTables] = {};
};

ItemTableRows itemLoadRunRows() {
    const ItemData& store = vantor::itemData();
    ItemTableRows counts;
    std::size_t* row = counts.rows;
    *row++ = store.items.size();
    *row++ = store.defaultTraitRows.size();
    *row++ = store.effects.size();
    *row++ = store.traits.size();
    *row++ = store.espRows.size();
    *row++ = store.books.size();
    *row++ = store.mixNameRows.size();
    *row++ = store.nameConventionRows.size();
    *row++ = store.qualityNameTypeRows.size();
    *row = store.sizeNameTypeRows.size();
    return counts;
}

// Waits in the first frame for the loading step, notes the item tables, then runs a few more
// frames and ends the run.
class ItemLoadRunApp : public TolmApp {
public:
    int onUpdate(float frameTime) override {
        TolmApp::onUpdate(frameTime);
        ++frames;
        if (!sawLoaded) {
            if (!vantor::framework_test::loadStepDone(*this, loadWaits)) return 0;
            sawLoaded = true;
            tables = itemLoadRunRows();
            const CharaDataRow* first = getCharaRow(0);
            firstCharaModel = first != nullptr ? first->modelId : -2;
            firstCharaBaseRead = getCharaBaseRow(firstCharaModel) != nullptr &&
                                 !getCharaBaseRow(firstCharaModel)->model.empty();
        }
        if (frames >= kItemLoadRunFrames) vantor::requestExit();
        return 0;
    }

    int frames = 0;
    bool sawLoaded = false;
    int loadWaits = 0;
    ItemTableRows tables;
    // Step 1's character tables: the first character's model and whether its row was read.
    std::int32_t firstCharaModel = -2;
    bool firstCharaBaseRead = false;
};

using TolmAppItemDataRun = SampleDataRun;

TEST_F(TolmAppItemDataRun, TheLoadStepFillsTheTenItemTablesAndShutDownReleasesThem) {
    ItemLoadRunApp app;
    EXPECT_EQ(run(app), 0);
    ASSERT_TRUE(app.sawLoaded);
    EXPECT_GE(app.frames, kItemLoadRunFrames);
    const std::size_t expected[ItemData::kTables] = {ItemData::kItems,
                                                     ItemData::kItems,
                                                     ItemData::kEffects,
                                                     ItemData::kTraits,
                                                     ItemData::kEsps,
                                                     ItemData::kBooks,
                                                     0,
                                                     ItemData::kNameConventions,
                                                     ItemData::kQualityNameTypes,
                                                     ItemData::kSizeNameTypes};
    for (int n = 0; n < ItemData::kTables; ++n) {
        if (expected[n] == 0) {
            EXPECT_GT(app.tables.rows[n], 0u) << "table " << n;  // a few mix names
        } else {
            EXPECT_EQ(app.tables.rows[n], expected[n]) << "table " << n;
        }
    }
    EXPECT_EQ(output.find(kItemStepFailure), std::string::npos) << output;
    // Step 1 loaded the sample character tables before the item step.
    EXPECT_EQ(app.firstCharaModel, vantor::charaBaseTagToIndex("CHARA_BASE_PC00A"));
    EXPECT_TRUE(app.firstCharaBaseRead);
    // Finalise released the store: a user now finds a new, empty one.
    EXPECT_EQ(ItemData::getItem(0), nullptr);
    ItemData::destroy();
}

TEST_F(TolmAppItemDataRun, ATruncatedAndAMissingItemFileFailTheItemStepAndTheRunGoesOn) {
    const fs::path items = game / "Saves" / "item";
    const fs::path effects = items / "item_effect.xml.e";
    fs::resize_file(effects, fs::file_size(effects) / 2);
    ASSERT_TRUE(fs::remove(items / "item_book.xml.e"));

    ItemLoadRunApp app;
    EXPECT_EQ(run(app), 0);
    ASSERT_TRUE(app.sawLoaded);
    EXPECT_GE(app.frames, kItemLoadRunFrames);
    // The tables before the truncated one are kept; it and every later one stay empty.
    EXPECT_EQ(app.tables.rows[0], static_cast<std::size_t>(ItemData::kItems));
    EXPECT_EQ(app.tables.rows[1], static_cast<std::size_t>(ItemData::kItems));
    for (int n = 2; n < ItemData::kTables; ++n) EXPECT_EQ(app.tables.rows[n], 0u) << n;
    // The truncated table is named once with its reason, and the step with it.
    const std::string fileLine =
        "z64: the data table ROOT:Saves/item/item_effect.xml.e could not be read (not of its "
        "format)\n";
    const std::size_t named = output.find(fileLine);
    EXPECT_NE(named, std::string::npos) << output;
    EXPECT_EQ(output.find(fileLine, named + 1), std::string::npos) << output;
    EXPECT_NE(output.find(std::string(kItemStepFailure) +
                          " on ROOT:Saves/item/item_effect.xml.e; its tables are not loaded\n"),
              std::string::npos)
        << output;
    // The rest of the load step still ran.
    EXPECT_EQ(output.find("could not be loaded"), std::string::npos) << output;
    ItemData::destroy();
}

}  // namespace
