// Our content for the built-in item tables: 738 recipe records over the products 142..886 (200
// of them with ingredient lines) and 94 item combination pairs, made by fixed rules around the
// rows every content set shares (recipe 0, the first material pairs, the last weapon pair).
#include "data/items/recipe_content.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace vantor {

namespace {

// Item id runs of the content's item list.
constexpr std::int32_t kContentFirstProduct = 142;
constexpr std::int32_t kContentLastProduct = 886;
constexpr std::int32_t kContentFirstWeapon = 576;
constexpr std::int32_t kContentFirstArmour = 686;
constexpr std::int32_t kContentFirstAccessory = 760;
constexpr std::int32_t kContentFirstKeyItem = 825;
constexpr std::int32_t kContentMaterials = 142;
// Important items that no recipe makes: the gaps in the product run.
constexpr std::int32_t kContentGapFirst = 825;
constexpr std::int32_t kContentGapLast = 831;
constexpr std::int32_t kContentWithLines = 200;
// Effects 0..1479 may be used; 1480 is the table's empty row.
constexpr std::int32_t kContentEffectSpan = 1470;
// Products whose records carry effect steps without ingredients.
constexpr std::int32_t kContentStepOnly[] = {357, 515, 516};

RecipeLine recipeContentEmptyLine() {
    return {0, -1, 1, -1, {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}}};
}

RecipeRecord recipeContentFirst() {
    RecipeRecord r{142, 1, 0, 2, 0, 400, 50, 1, 5, 3.0f, 0, 2, {}};
    r.lines[0] = {0, 54, 2, -1, {{0, 50}, {1, 100}, {2, 999}, {-1, -1}}};
    r.lines[1] = {1, 8, 1, 1, {{-1, 30}, {110, 50}, {111, 999}, {-1, -1}}};
    r.lines[2] = {1, 4, 1, 0, {{-1, 30}, {113, 55}, {114, 999}, {-1, -1}}};
    r.lines[3] = recipeContentEmptyLine();
    return r;
}

bool recipeContentIsStepOnly(std::int32_t product) {
    for (std::int32_t p : kContentStepOnly) {
        if (p == product) return true;
    }
    return false;
}

std::int32_t recipeContentCategory(std::int32_t product, std::int32_t r) {
    if (product >= kContentFirstKeyItem) return 8;
    if (product >= kContentFirstAccessory) return 3;
    if (product >= kContentFirstArmour) return 7;
    if (product >= kContentFirstWeapon) return 6;
    // Synthesised items cycle over the kinds synthesis, attack, recovery, support and
    // exploration.
    switch ((product - kContentFirstProduct) % 5) {
        case 0:
            return r % 2 == 0 ? 4 : 5;
        case 1:
            return 1;
        case 2:
            return 2;
        case 3:
            return 5;
        default:
            return 8;
    }
}

std::int32_t recipeContentWord2(std::int32_t category, std::int32_t r) {
    switch (category) {
        case 1:
            return 0;
        case 2:
            return r % 7 == 3 ? 0 : 1;
        case 3:
        case 6:
        case 7:
            return 2;
        case 5:
            return r % 3 == 0 ? 0 : (r % 3 == 1 ? 2 : 3);
        default:
            return -1;
    }
}

// Steps of line l: up to three effects below rising thresholds, the last open-ended; lines
// after the first may start with a range that gives no effect.
void recipeContentSteps(RecipeLine& line, std::int32_t r, std::int32_t l) {
    const std::int32_t base = (r * 7 + l * 131) % kContentEffectSpan;
    const std::int32_t low = 30 + (r % 3) * 10;
    const std::int32_t mid = low + 25 + l * 5;
    if (l > 0 && r % 2 == 0) {
        line.steps[0] = {-1, low};
        line.steps[1] = {base, mid};
        line.steps[2] = {base + 1, kRecipeOpenThreshold};
    } else if ((r + l) % 3 == 0) {
        line.steps[0] = {base, low};
        line.steps[1] = {base + 1, kRecipeOpenThreshold};
    } else {
        line.steps[0] = {base, low};
        line.steps[1] = {base + 1, mid};
        line.steps[2] = {base + 2, kRecipeOpenThreshold};
    }
}

RecipeRecord recipeContentRecord(std::int32_t r, std::int32_t product, bool withLines,
                                 std::int32_t& attackSeen) {
    const std::int32_t category = recipeContentCategory(product, r);
    RecipeRecord rec{product, category, recipeContentWord2(category, r), 1, 0, 0, 0, 1, 0, 3.0f, 0,
                     0,       {}};
    for (RecipeLine& line : rec.lines) line = recipeContentEmptyLine();
    if (category == 1) {
        rec.targetSide = 2;
        rec.targetRange = r % 4;
        rec.wait = 400 + (r % 5) * 100;
        if (attackSeen < 21) rec.word6 = 50 + attackSeen * 22;
        ++attackSeen;
    } else if (category == 2) {
        rec.targetRange = (r / 8) % 4;
        rec.wait = 300;
    }
    if (recipeContentIsStepOnly(product)) {
        recipeContentSteps(rec.lines[0], r, 0);
        recipeContentSteps(rec.lines[1], r, 1);
    }
    if (!withLines) return rec;

    rec.made = 1 + r % 3;
    if (category == 1 || category == 2 || category == 5) rec.uses = 1 + (r + 4) % 5;
    rec.hours = 3.0f + static_cast<float>((r % 10) * 2);
    rec.cost = (r % 8) * 150 + (category >= 6 ? 600 : 0);
    rec.board = (r * 7) % 111;
    const std::int32_t lineCount = 2 + r % 3;
    for (std::int32_t l = 0; l < lineCount; ++l) {
        RecipeLine& line = rec.lines[l];
        if (l == 0 || (r + l) % 2 == 1) {
            line.byCategory = 0;
            line.ingredient = (r * 13 + l * 29) % kContentMaterials;
        } else {
            line.byCategory = 1;
            line.ingredient = (r + l * 5) % 18;
        }
        line.count = 1 + (r + l) % 3;
        line.word3 = -1;
        recipeContentSteps(line, r, l);
    }
    // Half of the records with three or more lines pair a 1 line with a 0 line.
    if (lineCount >= 3 && r % 2 == 0) {
        rec.lines[1].word3 = 1;
        rec.lines[2].word3 = 0;
    }
    return rec;
}

std::vector<RecipeRecord> recipeContentBuild() {
    std::vector<std::int32_t> products;
    products.reserve(kRecipeCount);
    for (std::int32_t p = kContentFirstProduct; p <= kContentLastProduct; ++p) {
        if (p < kContentGapFirst || p > kContentGapLast) products.push_back(p);
    }
    // Ingredient lines on 200 records spread evenly, skipping the step-only products.
    std::vector<bool> withLines(products.size(), false);
    std::size_t next = 0;
    for (std::int32_t k = 0; k < kContentWithLines; ++k) {
        std::size_t r = static_cast<std::size_t>((k * kRecipeCount + kContentWithLines - 1) /
                                                 kContentWithLines);
        if (r < next) r = next;
        while (r < products.size() && recipeContentIsStepOnly(products[r])) ++r;
        if (r < products.size()) withLines[r] = true;
        next = r + 1;
    }
    std::vector<RecipeRecord> rows;
    rows.reserve(products.size());
    // Recipe 0 holds the first of the 21 nonzero word-6 values.
    std::int32_t attackSeen = 1;
    for (std::size_t r = 0; r < products.size(); ++r) {
        rows.push_back(recipeContentRecord(static_cast<std::int32_t>(r), products[r], withLines[r],
                                           attackSeen));
    }
    if (!rows.empty()) rows[0] = recipeContentFirst();
    return rows;
}

constexpr std::int32_t kContentCombinations = 94;

// Three material pairs every content set shares, 88 more material pairs of neighbours, and
// three weapon pairs ending the table.
std::array<ItemCombinationRow, kContentCombinations> itemCombinationContentBuild() {
    std::array<ItemCombinationRow, kContentCombinations> rows{};
    std::size_t n = 0;
    rows[n++] = {0, 1, 3};
    rows[n++] = {1, 2, 4};
    rows[n++] = {3, 4, 5};
    for (std::int32_t a = 5; n < rows.size() - 3; ++a) rows[n++] = {a, a + 1, a + 2};
    rows[n++] = {576, 577, 578};
    rows[n++] = {577, 578, 579};
    rows[n++] = {579, 580, 581};
    return rows;
}

}  // namespace

const RecipeRecord* recipeContent(std::int32_t* count) {
    // Kept in static storage: built during a run, a vector would sit in the engine's default
    // heap past the release of the game data.
    static std::array<RecipeRecord, kRecipeCount> rows;
    static const std::int32_t built = [] {
        const std::vector<RecipeRecord> made = recipeContentBuild();
        const std::size_t n = std::min(made.size(), rows.size());
        std::copy(made.begin(), made.begin() + static_cast<std::ptrdiff_t>(n), rows.begin());
        return static_cast<std::int32_t>(n);
    }();
    if (count != nullptr) *count = built;
    return rows.data();
}

const ItemCombinationRow* itemCombinationContent(std::int32_t* count) {
    static const std::array<ItemCombinationRow, kContentCombinations> rows =
        itemCombinationContentBuild();
    if (count != nullptr) *count = static_cast<std::int32_t>(rows.size());
    return rows.data();
}

}  // namespace vantor
