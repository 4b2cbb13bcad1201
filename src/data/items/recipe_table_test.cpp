// The recipe table: recipe 0's lookups, the content's shape, and the step and category rules
// on small tables installed for the test.
#include "data/items/recipe_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "data/items/item_data.h"

namespace {

using vantor::RecipeLine;
using vantor::RecipeRecord;

// No installed table and no item store before or after each test.
class RecipeTableTest : public ::testing::Test {
protected:
    // The installed table is a process-wide pointer, so a table left by another test would change
    // what the lookups here see.
    void SetUp() override {
        vantor::setRecipeRecordsForTest(nullptr, 0);
        vantor::ItemData::destroy();
    }
    // Runs after the test body has ended, when a table held in a local vector is already gone.
    // Clearing the pointer here keeps later lookups from reading it.
    void TearDown() override {
        vantor::setRecipeRecordsForTest(nullptr, 0);
        vantor::ItemData::destroy();
    }
};

// A separate copy of the content's empty line, whose own builder is local to its source file.
RecipeLine recipeTestEmptyLine() {
    return {0, -1, 1, -1, {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}}};
}

// A record whose lines are all empty.
RecipeRecord recipeTestRecord(std::int32_t product) {
    RecipeRecord r{product, 1, 0, 1, 0, 0, 0, 1, 0, 3.0f, 0, 0, {}};
    // Needed because the zeroed lines would hold ingredient 0, which counts as a real item, and
    // threshold 0 instead of -1.
    for (RecipeLine& line : r.lines) line = recipeTestEmptyLine();
    return r;
}

// Line and value go in; effect, threshold and step are the expected results, in the column order
// of the cases.
struct RecipeValueCase {
    std::int32_t line, value;
    std::int32_t effect, threshold, step;
};

TEST_F(RecipeTableTest, RecordZeroStepsForValues) {
    const RecipeValueCase cases[] = {
        {0, 49, 0, 50, 0},   {0, 50, 1, 100, 1},  {0, 150, 2, 100, 2},
        {0, -5, 0, 50, 0},   {1, 10, -1, 30, 0},  {1, 30, 110, 50, 1},
        {1, 50, 111, 50, 2}, {2, 54, 113, 55, 1}, {2, 998, 114, 55, 2},
    };
    for (const RecipeValueCase& c : cases) {
        // No case expects -7, so a result that was not written shows up.
        std::int32_t threshold = -7;
        std::int32_t step = -7;
        EXPECT_EQ(vantor::recipeEffectForValue(0, c.line, c.value, threshold, step), c.effect)
            << c.line << " " << c.value;
        EXPECT_EQ(threshold, c.threshold) << c.line << " " << c.value;
        EXPECT_EQ(step, c.step) << c.line << " " << c.value;
        // The short form must give the same effect and threshold; it only drops the step.
        std::int32_t shortThreshold = -7;
        EXPECT_EQ(vantor::recipeEffectForValue(0, c.line, c.value, shortThreshold), c.effect);
        EXPECT_EQ(shortThreshold, c.threshold);
    }
    // No step reaches above 999: no effect, the threshold left at the last one passed.
    std::int32_t threshold = 0;
    std::int32_t step = -7;
    // The steps leave 50, 100 and 999 in turn, then the empty fourth step turns its -1 into 100.
    // The 100 expected below comes from that replacement.
    EXPECT_EQ(vantor::recipeEffectForValue(0, 0, 999, threshold, step), -1);
    EXPECT_EQ(step, -7);
    EXPECT_EQ(threshold, 100);
}

TEST_F(RecipeTableTest, RecordZeroLookups) {
    const std::int32_t expectedAt[] = {0, 1, 2, 110, 111, 113, 114, -1, -1};
    for (std::int32_t n = 0; n < 9; ++n) EXPECT_EQ(vantor::recipeEffectAt(0, n), expectedAt[n]);
    EXPECT_EQ(vantor::recipeEffectAt(0, -1), -1);
    EXPECT_EQ(vantor::recipeEffectIndex(0, 113), 5);
    EXPECT_EQ(vantor::recipeEffectIndex(0, 0), 0);
    EXPECT_EQ(vantor::recipeEffectIndex(0, 114), 6);
    EXPECT_EQ(vantor::recipeEffectIndex(0, 112), -1);
    // Effect -1 must not match the steps that carry -1 for no effect.
    EXPECT_EQ(vantor::recipeEffectIndex(0, -1), -1);
    EXPECT_EQ(vantor::recipeLineCount(0), 3);
    EXPECT_EQ(vantor::recipeIndexOfItem(141), -1);
    EXPECT_EQ(vantor::recipeIndexOfItem(142), 0);
    EXPECT_EQ(vantor::recipeIndexOfItem(-1), -1);
    EXPECT_EQ(vantor::recipeProductItem(0), 142);
    EXPECT_EQ(vantor::recipeUses(0), 5);
    // By-category lines answer with their own category, so these calls work although SetUp left no
    // item store.
    EXPECT_EQ(vantor::recipeIngredientCategory(0, 1), 8);
    EXPECT_EQ(vantor::recipeIngredientCategory(0, 2), 4);
    EXPECT_EQ(vantor::recipeIngredientCategory(0, 3), -1);

    std::int32_t threshold = -7;
    // Steps 4 and -1 lie just outside the range on either side, and neither call may write the
    // threshold.
    EXPECT_EQ(vantor::recipeEffectStep(0, 0, 4, threshold), -1);
    EXPECT_EQ(vantor::recipeEffectStep(0, 0, -1, threshold), -1);
    EXPECT_EQ(threshold, -7);
    EXPECT_EQ(vantor::recipeEffectStep(0, 1, 2, threshold), 111);
    // This lookup gives the stored 999, whereas recipeEffectForValue reports 50 for the same
    // open-ended step.
    EXPECT_EQ(threshold, 999);
    EXPECT_EQ(vantor::recipeEffectStep(0, 2, 1, threshold), 113);
    EXPECT_EQ(threshold, 55);
    threshold = -7;
    EXPECT_EQ(vantor::recipeEffectStep(0, 3, 0, threshold), -1);  // no ingredient
    EXPECT_EQ(threshold, -7);
}

TEST_F(RecipeTableTest, RecordZeroIsAsBuilt) {
    const RecipeRecord* r = vantor::recipeByIndex(0);
    ASSERT_NE(r, nullptr);
    // The first nine words in field order. The float and the two words after it are compared
    // separately.
    const std::int32_t header[] = {142, 1, 0, 2, 0, 400, 50, 1, 5};
    const std::int32_t got[] = {r->product, r->category, r->word2, r->targetSide, r->targetRange,
                                r->wait,    r->word6,    r->made,  r->uses};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(got[i], header[i]) << "word " << i;
    EXPECT_EQ(r->hours, 3.0f);
    EXPECT_EQ(r->cost, 0);
    EXPECT_EQ(r->board, 2);
    const std::int32_t lines[4][4] = {{0, 54, 2, -1}, {1, 8, 1, 1}, {1, 4, 1, 0}, {0, -1, 1, -1}};
    // Each row is one line with its steps flattened: the effect of step s at 2 * s, its threshold
    // at 2 * s + 1.
    const std::int32_t steps[4][8] = {{0, 50, 1, 100, 2, 999, -1, -1},
                                      {-1, 30, 110, 50, 111, 999, -1, -1},
                                      {-1, 30, 113, 55, 114, 999, -1, -1},
                                      {-1, -1, -1, -1, -1, -1, -1, -1}};
    for (int l = 0; l < 4; ++l) {
        const RecipeLine& line = r->lines[l];
        EXPECT_EQ(line.byCategory, lines[l][0]) << l;
        EXPECT_EQ(line.ingredient, lines[l][1]) << l;
        EXPECT_EQ(line.count, lines[l][2]) << l;
        EXPECT_EQ(line.word3, lines[l][3]) << l;
        for (int s = 0; s < 4; ++s) {
            EXPECT_EQ(line.steps[s].effect, steps[l][2 * s]) << l << " " << s;
            EXPECT_EQ(line.steps[s].threshold, steps[l][2 * s + 1]) << l << " " << s;
        }
    }
}

TEST_F(RecipeTableTest, MissingRecipesGiveNeutralAnswers) {
    // One below the table, the first number past its end and one far outside.
    for (std::int32_t recipe : {-1, 738, 100000}) {
        std::int32_t threshold = -7;
        std::int32_t step = -7;
        EXPECT_EQ(vantor::recipeByIndex(recipe), nullptr) << recipe;
        EXPECT_EQ(vantor::recipeProductItem(recipe), -1);
        EXPECT_EQ(vantor::recipeLineCount(recipe), 0);
        EXPECT_EQ(vantor::recipeUses(recipe), 0);
        EXPECT_EQ(vantor::recipeIngredientCategory(recipe, 0), -1);
        EXPECT_EQ(vantor::recipeEffectStep(recipe, 0, 0, threshold), -1);
        EXPECT_EQ(vantor::recipeEffectForValue(recipe, 0, 10, threshold, step), -1);
        EXPECT_EQ(threshold, -7);
        EXPECT_EQ(step, -7);
        EXPECT_EQ(vantor::recipeEffectAt(recipe, 0), -1);
        EXPECT_EQ(vantor::recipeEffectIndex(recipe, 0), -1);
    }
    std::int32_t threshold = -7;
    std::int32_t step = -7;
    // Recipe 0 exists, so here it is the line check that refuses: -1 and 4 are the neighbours of
    // the range 0..3.
    for (std::int32_t line : {-1, 4}) {
        EXPECT_EQ(vantor::recipeIngredientCategory(0, line), -1);
        EXPECT_EQ(vantor::recipeEffectStep(0, line, 0, threshold), -1);
        EXPECT_EQ(vantor::recipeEffectForValue(0, line, 10, threshold, step), -1);
    }
    EXPECT_EQ(threshold, -7);
    EXPECT_EQ(step, -7);
}

// The content agrees with the table's rules: products, lines, steps and header ranges.
TEST_F(RecipeTableTest, ContentFollowsTheTableRules) {
    std::int32_t count = 0;
    const RecipeRecord* records = vantor::recipeRecords(&count);
    // These two stop the test on failure, because the loop below reads count records through the
    // pointer.
    ASSERT_NE(records, nullptr);
    ASSERT_EQ(count, vantor::kRecipeCount);
    std::int32_t withLines = 0;
    std::int32_t word6Records = 0;
    std::set<std::int32_t> stepOnly;
    for (std::int32_t r = 0; r < count; ++r) {
        const RecipeRecord& rec = records[r];
        EXPECT_GE(rec.product, 142) << r;
        EXPECT_LE(rec.product, 886) << r;
        if (r > 0) {
            // Strictly greater, so products are unique as well as ascending. That is why the
            // lookup by product below must return exactly r.
            EXPECT_GT(rec.product, records[r - 1].product) << r;
        }
        EXPECT_EQ(vantor::recipeIndexOfItem(rec.product), r);
        EXPECT_GE(rec.category, 1) << r;
        EXPECT_LE(rec.category, 8) << r;
        EXPECT_GE(rec.word2, -1) << r;
        EXPECT_LE(rec.word2, 3) << r;
        EXPECT_TRUE(rec.targetSide == 1 || rec.targetSide == 2) << r;
        EXPECT_GE(rec.targetRange, 0) << r;
        EXPECT_LE(rec.targetRange, 3) << r;
        EXPECT_GE(rec.wait, 0) << r;
        EXPECT_LE(rec.wait, 1000) << r;
        // Recipe 0 carries 50; the next twenty records of category 1 carry 50 + n * 22 for n =
        // 1..20, so 72 to 490. That makes the 21 records expected at the end.
        if (rec.word6 != 0) {
            ++word6Records;
            EXPECT_EQ(rec.category, 1) << r;
            EXPECT_GE(rec.word6, 50) << r;
            EXPECT_LE(rec.word6, 500) << r;
        }
        EXPECT_GE(rec.made, 1) << r;
        EXPECT_LE(rec.made, 5) << r;
        EXPECT_GE(rec.uses, 0) << r;
        EXPECT_LE(rec.uses, 5) << r;
        EXPECT_GE(rec.hours, 1.0f) << r;
        EXPECT_LE(rec.hours, 99.0f) << r;
        EXPECT_GE(rec.cost, 0) << r;
        // The content stays below this bound: at most 7 * 150 + 600 = 1650.
        EXPECT_LE(rec.cost, 2100) << r;
        EXPECT_GE(rec.board, 0) << r;
        // The content takes the board modulo 111, so 110 is the highest value it can give.
        EXPECT_LE(rec.board, 110) << r;

        const std::int32_t lines = vantor::recipeLineCount(r);
        if (lines > 0) ++withLines;
        std::int32_t word3Zero = 0;
        std::int32_t word3One = 0;
        bool anyStep = false;
        for (std::int32_t l = 0; l < vantor::kRecipeLines; ++l) {
            const RecipeLine& line = rec.lines[l];
            if (line.ingredient >= 0) {
                EXPECT_LT(l, lines) << "lines are filled from the first: " << r;
                // The same word is a category or an item id depending on the flag, so its limit
                // differs.
                EXPECT_LT(line.ingredient, line.isByCategory() ? 30 : 947) << r;
                EXPECT_GE(line.count, 1) << r;
                EXPECT_LE(line.count, 5) << r;
            } else {
                EXPECT_EQ(line.ingredient, -1) << r;
            }
            word3Zero += line.word3 == 0 ? 1 : 0;
            word3One += line.word3 == 1 ? 1 : 0;
            EXPECT_GE(line.word3, -1) << r;
            EXPECT_LE(line.word3, 1) << r;
            // Both restart for each line. Once a step without threshold is seen, no later step may
            // have one, and last holds the highest threshold so far.
            bool ended = false;
            std::int32_t last = -1;
            for (const vantor::RecipeStep& s : line.steps) {
                EXPECT_GE(s.effect, -1) << r;
                EXPECT_LT(s.effect, 1480) << r;
                if (s.threshold == -1) {
                    // A step without threshold must have no effect either. The reverse is allowed:
                    // a threshold with effect -1 is a range that gives nothing.
                    EXPECT_EQ(s.effect, -1) << r;
                    ended = true;
                    continue;
                }
                anyStep = true;
                EXPECT_FALSE(ended) << "steps are filled from the first: " << r;
                EXPECT_GT(s.threshold, last) << r;
                last = s.threshold;
            }
            if (last != -1) {
                // A line that has steps must end open, so a value below 999 always finds a step.
                // Lines without steps keep last at -1 and are skipped.
                EXPECT_EQ(last, vantor::kRecipeOpenThreshold) << r << " " << l;
            }
        }
        EXPECT_TRUE((word3Zero == 0 && word3One == 0) || (word3Zero == 1 && word3One == 1)) << r;
        // Collects products that have steps but no ingredient on any line.
        if (lines == 0 && anyStep) stepOnly.insert(rec.product);
    }
    EXPECT_EQ(withLines, 200);
    EXPECT_EQ(word6Records, 21);
    EXPECT_EQ(stepOnly, (std::set<std::int32_t>{357, 515, 516}));
    EXPECT_EQ(vantor::recipeEffectAt(vantor::recipeIndexOfItem(357), 0),
              records[vantor::recipeIndexOfItem(357)].lines[0].steps[0].effect);
}

// The open-ended first step keeps the threshold given on entry; a step without a threshold
// reads as 100 for the open-ended step after it.
TEST_F(RecipeTableTest, StepThresholdsOnAnInstalledTable) {
    // Both records start as copies of one another; the second needs its own product to be found by
    // item.
    std::vector<RecipeRecord> table(2, recipeTestRecord(500));
    table[1].product = 501;
    // Three shapes the built-in content does not have: a lone open-ended step, an effect without
    // threshold, and a line that never ends open.
    table[0].lines[0] = {0, 3, 1, -1, {{7, 999}, {-1, -1}, {-1, -1}, {-1, -1}}};
    table[0].lines[1] = {0, 3, 1, -1, {{8, -1}, {9, 999}, {-1, -1}, {-1, -1}}};
    table[0].lines[2] = {0, 3, 1, -1, {{-1, 20}, {10, 40}, {-1, 60}, {11, 80}}};
    // Only the pointer is kept, so the vector must not grow or go away while lookups run.
    vantor::setRecipeRecordsForTest(table.data(), static_cast<std::int32_t>(table.size()));

    std::int32_t threshold = 42;
    std::int32_t step = -7;
    // Step 0 is already open-ended, so the threshold before it is the caller's own 42.
    EXPECT_EQ(vantor::recipeEffectForValue(0, 0, 500, threshold, step), 7);
    EXPECT_EQ(threshold, 42);
    EXPECT_EQ(step, 0);
    threshold = 42;
    // Step 0 is passed since -1 is not above 5, which leaves 100 for the open-ended step 1 to
    // report.
    EXPECT_EQ(vantor::recipeEffectForValue(0, 1, 5, threshold, step), 9);
    EXPECT_EQ(threshold, 100);
    EXPECT_EQ(step, 1);
    threshold = 42;
    // Here -1 is above -2, so the step without threshold is chosen and its -1 comes back as
    // stored.
    EXPECT_EQ(vantor::recipeEffectForValue(0, 1, -2, threshold, step), 8);
    EXPECT_EQ(threshold, -1);
    EXPECT_EQ(step, 0);
    // Past every threshold: -1, the threshold at the last one passed.
    EXPECT_EQ(vantor::recipeEffectForValue(0, 2, 80, threshold, step), -1);
    EXPECT_EQ(threshold, 80);
    // 45 lies between 40 and 60, a range without effect. The effect is -1 as for no match, but
    // step 2 is written, which tells the two apart.
    EXPECT_EQ(vantor::recipeEffectForValue(0, 2, 45, threshold, step), -1);
    EXPECT_EQ(threshold, 60);
    EXPECT_EQ(step, 2);
    // Steps are counted over every line in order, skipping those without effect.
    const std::int32_t expectedAt[] = {7, 8, 9, 10, 11, -1};
    // Effect 8 counts although its step has no threshold, because only the effect is looked at.
    for (std::int32_t n = 0; n < 6; ++n) EXPECT_EQ(vantor::recipeEffectAt(0, n), expectedAt[n]);
    EXPECT_EQ(vantor::recipeEffectIndex(0, 11), 4);

    // Only the installed records exist; the built-in ones return afterwards.
    EXPECT_EQ(vantor::recipeByIndex(2), nullptr);
    EXPECT_EQ(vantor::recipeIndexOfItem(142), -1);
    EXPECT_EQ(vantor::recipeIndexOfItem(501), 1);
    vantor::setRecipeRecordsForTest(nullptr, 0);
    EXPECT_EQ(vantor::recipeIndexOfItem(142), 0);
    // Products below the gap at 825 follow without a break from 142, so this one sits at index
    // 359.
    EXPECT_EQ(vantor::recipeIndexOfItem(501), 501 - 142);
}

// Ingredient categories: a by-category line's own (only the flag's low byte counts), an
// item's first category, and -1 for an item not read.
TEST_F(RecipeTableTest, IngredientCategories) {
    std::vector<RecipeRecord> table(1, recipeTestRecord(600));
    table[0].lines[0] = {0, 2, 1, -1, {{5, 999}, {-1, -1}, {-1, -1}, {-1, -1}}};
    // The low byte of 0x100 is zero, so this line names item 1. With 0x101 on the next line it is
    // one, so 17 is a category.
    table[0].lines[1] = {0x100, 1, 1, -1, {{6, 999}, {-1, -1}, {-1, -1}, {-1, -1}}};
    table[0].lines[2] = {0x101, 17, 1, -1, {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}}};
    table[0].lines[3] = {0, 5, 1, -1, {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}}};
    vantor::setRecipeRecordsForTest(table.data(), 1);
    vantor::ItemData::create();
    std::vector<vantor::ItemRecord>& items = vantor::itemData().items;
    items.resize(3);
    items[1].category_00 = 21;
    // Differs from category_00, so the 21 expected below shows that the first category is the one
    // used.
    items[1].category_01 = 4;
    items[2].category_00 = 9;

    EXPECT_EQ(vantor::recipeIngredientCategory(0, 0), 9);
    EXPECT_EQ(vantor::recipeIngredientCategory(0, 1), 21);  // 0x100 is an item line
    EXPECT_EQ(vantor::recipeIngredientCategory(0, 2), 17);
    EXPECT_EQ(vantor::recipeIngredientCategory(0, 3), -1);  // item 5 not read
    // Counting looks only at the ingredient number, so the line with the unread item 5 counts too.
    EXPECT_EQ(vantor::recipeLineCount(0), 4);

    // A by-category line with ingredient -1 still answers its steps.
    table[0].lines[2].ingredient = -1;
    table[0].lines[2].steps[0] = {12, 999};
    std::int32_t threshold = 0;
    EXPECT_EQ(vantor::recipeEffectStep(0, 2, 0, threshold), 12);
    EXPECT_EQ(threshold, 999);
    // The line's own ingredient word is returned as its category, here -1, and the line no longer
    // counts below.
    EXPECT_EQ(vantor::recipeIngredientCategory(0, 2), -1);
    EXPECT_EQ(vantor::recipeLineCount(0), 3);
    // An item line with ingredient -1 has none.
    table[0].lines[0].ingredient = -1;
    EXPECT_EQ(vantor::recipeEffectStep(0, 0, 0, threshold), -1);
    // recipeEffectForValue does not look at the ingredient, so the line refused just above still
    // gives its effect 5 here.
    EXPECT_EQ(vantor::recipeEffectForValue(0, 0, 0, threshold), 5);
}

}  // namespace
