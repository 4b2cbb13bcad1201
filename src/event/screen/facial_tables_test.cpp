// The facial expression tables: rows, composed names, expression bounds and enumeration names.
#include "event/screen/facial_tables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace facial_tables_test {

// Checks the lookups against a second list of models, words and enumeration names written out
// here, so that a change to a row or a word of the tables shows up as a difference. Motion names
// are rebuilt from their pieces for every model, and some are also compared as whole strings, in
// case the rebuilding shares a mistake with the table code. The remaining tests go just past each
// range and to the ends of the integer type, where the answer must be null or false.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// The expected model id and name code. Model -1 is left out, as it has no code to build names
// from.
struct ModelRow {
    std::int32_t modelId;
    const char* code;
};

// Every model with motions, in row order.
const ModelRow kModels[] = {
    {0, "PC00A"},  {1, "PC00B"},    {2, "PC00C"},    {3, "PC01A"},     {4, "PC01B"},  {5, "PC01C"},
    {6, "PC01D"},  {7, "PC01E"},    {8, "PC01F"},    {9, "PC01G"},     {10, "PC01H"}, {11, "PC01I"},
    {12, "PC01J"}, {13, "PC01K"},   {14, "PC01L"},   {15, "PC01M"},    {16, "PC01N"}, {17, "PC02A"},
    {18, "PC03A"}, {19, "PC04A"},   {20, "PC05A"},   {21, "PC06A"},    {22, "PC07A"}, {23, "PC08A"},
    {24, "PC09A"}, {25, "PC10A"},   {26, "PC11A"},   {27, "PC12A"},    {28, "PC13A"}, {29, "PC14A"},
    {30, "PC15A"}, {32, "RNPC01A"}, {34, "RNPC02A"}, {201, "RNPC03A"},
};

// Model -1 has a row but is not in kModels, so it is answered separately.
bool listed(std::int32_t modelId) {
    if (modelId == -1) return true;
    for (const ModelRow& row : kModels) {
        if (row.modelId == modelId) return true;
    }
    return false;
}

// Building a std::string from a null pointer is undefined, so null becomes a visible text; a
// missing name then fails the comparison with a readable message.
std::string text(const char* name) { return name == nullptr ? std::string("(null)") : name; }

TEST(FacialTables, RowsExistForTheListedModelsOnly) {
    // Ids far from any row. 65536 would look like model 0 if the id were ever cut to 16 bits.
    std::vector<std::int32_t> ids = {kMin, kMax, -2, 1000, 65536};
    // Runs through every row, the last being 201, and all the gaps between them.
    for (std::int32_t id = -1; id <= 250; ++id) ids.push_back(id);
    for (std::int32_t id : ids) {
        SCOPED_TRACE(id);
        const bool expected = listed(id);
        EXPECT_EQ(hasFacialBrowRow(id), expected);
        EXPECT_EQ(hasFacialEyeRow(id), expected);
        EXPECT_EQ(hasFacialMouthRow(id), expected);
    }
    // Gaps between rows.
    for (std::int32_t id : {31, 33, 35, 200, 202}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(hasFacialBrowRow(id));
        EXPECT_FALSE(hasFacialEyeRow(id));
        EXPECT_FALSE(hasFacialMouthRow(id));
    }
}

TEST(FacialTables, EveryRowNamesItsFourExpressionsAndNoOthers) {
    const char* words[4] = {"DEF", "FUN", "ANG", "SAD"};
    for (const ModelRow& row : kModels) {
        SCOPED_TRACE(row.code);
        const std::string m = row.code;
        for (std::int32_t e = 0; e < 7; ++e) {
            SCOPED_TRACE(e);
            // Only the four worded expressions have motions; 4 to 6 are valid indices whose
            // entries are empty.
            if (e < 4) {
                EXPECT_EQ(text(getFacialBrowName(row.modelId, e)),
                          m + "_EYE_M_" + words[e] + "_M_Brw_B_Def");
                EXPECT_EQ(text(getFacialEyeName(row.modelId, e)),
                          m + "_EYE_M_" + words[e] + "_M_Eye_B_Def");
            } else {
                EXPECT_EQ(getFacialBrowName(row.modelId, e), nullptr);
                EXPECT_EQ(getFacialEyeName(row.modelId, e), nullptr);
            }
        }
        for (std::int32_t e = 0; e < 14; ++e) {
            SCOPED_TRACE(e);
            if (e < 8) {
                // Even entries are the talking ones and odd entries the stopped ones, two for each
                // word: expression 5 is odd and 5 / 2 = 2, so it gives "_MTH_DEF_" with "ANG".
                const std::string middle = e % 2 == 0 ? "_MTH_M_" : "_MTH_DEF_";
                EXPECT_EQ(text(getFacialPartName(row.modelId, e)),
                          m + middle + words[e / 2] + "_M_Mth_B_Def");
            } else {
                EXPECT_EQ(getFacialPartName(row.modelId, e), nullptr);
            }
        }
    }
}

TEST(FacialTables, NamedExamples) {
    // Holds the getter as a function pointer, so one list can cover all three layers.
    struct Case {
        const char* (*lookUp)(std::int32_t, std::int32_t);
        std::int32_t modelId;
        std::int32_t expression;
        const char* name;
    };
    // Whole names, written without any composing. The one for model 201 and expression 1 has 31
    // characters and fills its buffer up to the terminator, so a name cut short would show here.
    const Case cases[] = {
        {getFacialBrowName, 0, 0, "PC00A_EYE_M_DEF_M_Brw_B_Def"},
        {getFacialPartName, 0, 1, "PC00A_MTH_DEF_DEF_M_Mth_B_Def"},
        {getFacialPartName, 201, 1, "RNPC03A_MTH_DEF_DEF_M_Mth_B_Def"},
        {getFacialBrowName, 16, 3, "PC01N_EYE_M_SAD_M_Brw_B_Def"},
        {getFacialEyeName, 17, 2, "PC02A_EYE_M_ANG_M_Eye_B_Def"},
        {getFacialEyeName, 30, 1, "PC15A_EYE_M_FUN_M_Eye_B_Def"},
        {getFacialPartName, 32, 2, "RNPC01A_MTH_M_FUN_M_Mth_B_Def"},
        {getFacialPartName, 34, 7, "RNPC02A_MTH_DEF_SAD_M_Mth_B_Def"},
        {getFacialPartName, 2, 4, "PC00C_MTH_M_ANG_M_Mth_B_Def"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text(c.lookUp(c.modelId, c.expression)), c.name);
    }
}

TEST(FacialTables, TheEmptyRowAndUnknownModelsAnswerNull) {
    // Model -1 has a row, without any motion.
    EXPECT_TRUE(hasFacialBrowRow(-1));
    EXPECT_TRUE(hasFacialEyeRow(-1));
    EXPECT_TRUE(hasFacialMouthRow(-1));
    // The row without motions and ids without a row must give the same answer to callers; only the
    // row checks above tell them apart.
    for (std::int32_t id : {-1, 31, 33, 35, 200, -2, kMin, kMax}) {
        SCOPED_TRACE(id);
        // Goes from one below to one past the mouth range, the longest of the three.
        for (std::int32_t e = -1; e <= 14; ++e) {
            EXPECT_EQ(getFacialBrowName(id, e), nullptr);
            EXPECT_EQ(getFacialEyeName(id, e), nullptr);
            EXPECT_EQ(getFacialPartName(id, e), nullptr);
        }
    }
}

TEST(FacialTables, ExpressionsOutsideTheirRangeAnswerNull) {
    // The first and the last row with motions and one between them, so an index that ran over into
    // a neighbouring row would meet real names.
    for (std::int32_t id : {0, 16, 201}) {
        SCOPED_TRACE(id);
        // 7 is the first index past brows and eyes but a valid one for the mouth, which is why the
        // mouth has its own list below.
        for (std::int32_t e : {-1, 7, 8, kMin, kMax}) {
            EXPECT_EQ(getFacialBrowName(id, e), nullptr);
            EXPECT_EQ(getFacialEyeName(id, e), nullptr);
        }
        for (std::int32_t e : {-1, 14, 15, kMin, kMax}) {
            EXPECT_EQ(getFacialPartName(id, e), nullptr);
        }
        // The last expression inside each range has a row entry (null, a TALK_SP expression).
        EXPECT_EQ(getFacialBrowName(id, 4), nullptr);
        EXPECT_EQ(getFacialBrowName(id, 6), nullptr);
        EXPECT_EQ(getFacialPartName(id, 13), nullptr);
        // 3 and 7 are the last expressions with a motion, which fixes the border between named and
        // empty entries.
        EXPECT_NE(getFacialBrowName(id, 3), nullptr);
        EXPECT_NE(getFacialPartName(id, 7), nullptr);
    }
}

TEST(FacialTables, EnumerationNames) {
    // One enumeration: its function, the name for -1, and the names in index order.
    struct Enumeration {
        const char* (*name)(std::int32_t);
        const char* none;
        std::vector<const char*> names;
    };
    const Enumeration enumerations[] = {
        {facialBrowEnumName,
         "FACIAL_BROW_NONE",
         {"FACIAL_BROW_DEFAULT", "FACIAL_BROW_FUN", "FACIAL_BROW_ANGRY", "FACIAL_BROW_SAD",
          "FACIAL_BROW_TALK_SP", "FACIAL_BROW_TALK_SP2", "FACIAL_BROW_TALK_SP3"}},
        {facialEyeEnumName,
         "FACIAL_EYE_NONE",
         {"FACIAL_EYE_TALK", "FACIAL_EYE_FUN", "FACIAL_EYE_ANGRY", "FACIAL_EYE_SAD",
          "FACIAL_EYE_TALK_SP", "FACIAL_EYE_TALK_SP2", "FACIAL_EYE_TALK_SP3"}},
        {facialMouthEnumName,
         "FACIAL_MOUTH_NONE",
         {"FACIAL_MOUTH_TALK", "FACIAL_MOUTH_TALK_STOP", "FACIAL_MOUTH_FUN",
          "FACIAL_MOUTH_FUN_STOP", "FACIAL_MOUTH_ANGRY", "FACIAL_MOUTH_ANGRY_STOP",
          "FACIAL_MOUTH_SAD", "FACIAL_MOUTH_SAD_STOP", "FACIAL_MOUTH_TALK_SP",
          "FACIAL_MOUTH_TALK_STOP_SP", "FACIAL_MOUTH_TALK_SP2", "FACIAL_MOUTH_TALK_STOP_SP2",
          "FACIAL_MOUTH_TALK_SP3", "FACIAL_MOUTH_TALK_STOP_SP3"}},
    };
    for (const Enumeration& en : enumerations) {
        SCOPED_TRACE(en.none);
        EXPECT_EQ(text(en.name(-1)), en.none);
        // Taken from the list above and not from the header constants, so the checks just past the
        // end also fix the size of each enumeration.
        const std::int32_t count = static_cast<std::int32_t>(en.names.size());
        for (std::int32_t i = 0; i < count; ++i) EXPECT_EQ(text(en.name(i)), en.names[i]) << i;
        // Past either end there is no name.
        for (std::int32_t i : {count, count + 1, -2, kMin, kMax})
            EXPECT_EQ(en.name(i), nullptr) << i;
    }
    // The constants of the header must agree with the lengths of the three lists above.
    EXPECT_EQ(kFacialBrowCount, 7);
    EXPECT_EQ(kFacialEyeCount, 7);
    EXPECT_EQ(kFacialMouthCount, 14);
}

}  // namespace facial_tables_test
