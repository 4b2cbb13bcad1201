// The facial expression tables: rows of model codes whose face-motion names are composed at compile
// time, and the expression enumeration names.
#include "event/screen/facial_tables.h"

#include <array>
#include <cstddef>
#include <initializer_list>

namespace facial_tables {

// Longest name: "RNPC03A_MTH_DEF_DEF_M_Mth_B_Def", 31 characters.
constexpr std::size_t kNameSize = 32;

// One line of the source table: the id that callers pass and the code that starts every motion
// name of that model.
struct FacialRow {
    std::int32_t modelId;
    const char* code;  // null: the row has no motions
};

// The row's place is not its id: model 0 is row 1, and after the gaps model 201 is row 34. A
// search by id is therefore needed, and the composed names keep the same row order. The ids are
// unique.
constexpr FacialRow kRows[] = {
    {-1, nullptr}, {0, "PC00A"},  {1, "PC00B"},    {2, "PC00C"},    {3, "PC01A"},     {4, "PC01B"},
    {5, "PC01C"},  {6, "PC01D"},  {7, "PC01E"},    {8, "PC01F"},    {9, "PC01G"},     {10, "PC01H"},
    {11, "PC01I"}, {12, "PC01J"}, {13, "PC01K"},   {14, "PC01L"},   {15, "PC01M"},    {16, "PC01N"},
    {17, "PC02A"}, {18, "PC03A"}, {19, "PC04A"},   {20, "PC05A"},   {21, "PC06A"},    {22, "PC07A"},
    {23, "PC08A"}, {24, "PC09A"}, {25, "PC10A"},   {26, "PC11A"},   {27, "PC12A"},    {28, "PC13A"},
    {29, "PC14A"}, {30, "PC15A"}, {32, "RNPC01A"}, {34, "RNPC02A"}, {201, "RNPC03A"},
};
constexpr std::size_t kRowCount = sizeof(kRows) / sizeof(kRows[0]);

// Runs at compile time for the check below. The longest codes have 7 characters, so names reach 7
// + 24 = 31 and just leave room for the terminator; a longer code stops the build.
constexpr std::size_t longestCode() {
    std::size_t longest = 0;
    for (const FacialRow& row : kRows) {
        std::size_t length = 0;
        for (const char* c = row.code; c != nullptr && *c != '\0'; ++c) ++length;
        if (length > longest) longest = length;
    }
    return longest;
}
// "_MTH_DEF_" + word + "_M_Mth_B_Def" adds 24 characters to the code, the most any name adds.
static_assert(longestCode() + 24 < kNameSize);

// The expression words of expressions 0..3 (mouth: of the talking/stopped pairs 0..3).
constexpr const char* kWords[4] = {"DEF", "FUN", "ANG", "SAD"};

// The names of one row. An empty string means that there is no motion, which holds for brow and
// eye 4 to 6 and for mouth 8 to 13.
struct FacialNames {
    char brow[kFacialBrowCount][kNameSize];
    char eye[kFacialEyeCount][kNameSize];
    char mouth[kFacialMouthCount][kNameSize];
};

constexpr void compose(char (&out)[kNameSize], const char* code, const char* middle,
                       const char* word, const char* tail) {
    std::size_t length = 0;
    for (const char* part : {code, middle, word, tail}) {
        // One byte is kept back for the terminator. A name that is too long would be cut here,
        // which the static_assert above rules out for the current rows.
        for (const char* c = part; *c != '\0' && length + 1 < kNameSize; ++c) out[length++] = *c;
    }
    out[length] = '\0';
}

constexpr std::array<FacialNames, kRowCount> buildNames() {
    // The braces zero every buffer, so names that are not composed below read as empty strings.
    std::array<FacialNames, kRowCount> names{};
    for (std::size_t row = 0; row < kRowCount; ++row) {
        const char* code = kRows[row].code;
        // Model -1 keeps its row but gets no names, so it is found and still answers null.
        if (code == nullptr) continue;
        FacialNames& n = names[row];
        for (std::size_t e = 0; e < 4; ++e) {
            // Brow and eye share the "_EYE_M_" middle and differ only in the tail.
            compose(n.brow[e], code, "_EYE_M_", kWords[e], "_M_Brw_B_Def");
            compose(n.eye[e], code, "_EYE_M_", kWords[e], "_M_Eye_B_Def");
            // Each word fills a pair of mouth entries, talking then stopped. For PC00A and FUN,
            // entry 2 is "PC00A_MTH_M_FUN_M_Mth_B_Def" and entry 3 is
            // "PC00A_MTH_DEF_FUN_M_Mth_B_Def".
            compose(n.mouth[2 * e], code, "_MTH_M_", kWords[e], "_M_Mth_B_Def");
            compose(n.mouth[2 * e + 1], code, "_MTH_DEF_", kWords[e], "_M_Mth_B_Def");
        }
    }
    return names;
}

// Built by the compiler and kept for the whole run, so the returned pointers stay valid and need
// no freeing.
constexpr std::array<FacialNames, kRowCount> kNames = buildNames();

// The position is the expression index, so the order must match the one used for the motion names.
constexpr const char* kBrowEnumNames[kFacialBrowCount] = {
    "FACIAL_BROW_DEFAULT", "FACIAL_BROW_FUN",      "FACIAL_BROW_ANGRY",    "FACIAL_BROW_SAD",
    "FACIAL_BROW_TALK_SP", "FACIAL_BROW_TALK_SP2", "FACIAL_BROW_TALK_SP3",
};
constexpr const char* kEyeEnumNames[kFacialEyeCount] = {
    "FACIAL_EYE_TALK",    "FACIAL_EYE_FUN",      "FACIAL_EYE_ANGRY",    "FACIAL_EYE_SAD",
    "FACIAL_EYE_TALK_SP", "FACIAL_EYE_TALK_SP2", "FACIAL_EYE_TALK_SP3",
};
constexpr const char* kMouthEnumNames[kFacialMouthCount] = {
    "FACIAL_MOUTH_TALK",         "FACIAL_MOUTH_TALK_STOP",     "FACIAL_MOUTH_FUN",
    "FACIAL_MOUTH_FUN_STOP",     "FACIAL_MOUTH_ANGRY",         "FACIAL_MOUTH_ANGRY_STOP",
    "FACIAL_MOUTH_SAD",          "FACIAL_MOUTH_SAD_STOP",      "FACIAL_MOUTH_TALK_SP",
    "FACIAL_MOUTH_TALK_STOP_SP", "FACIAL_MOUTH_TALK_SP2",      "FACIAL_MOUTH_TALK_STOP_SP2",
    "FACIAL_MOUTH_TALK_SP3",     "FACIAL_MOUTH_TALK_STOP_SP3",
};

// The first row with the model id, or -1.
std::ptrdiff_t findRow(std::int32_t modelId) {
    for (std::size_t row = 0; row < kRowCount; ++row) {
        if (kRows[row].modelId == modelId) return static_cast<std::ptrdiff_t>(row);
    }
    return -1;
}

// A name of the row's layer, or null when the row has none.
template <std::size_t Count>
const char* lookUp(std::int32_t modelId, std::int32_t expression,
                   const char (FacialNames::*layer)[Count][kNameSize]) {
    // The range is checked first, as the expression is used directly as an array index below.
    // Count comes from the layer passed in: 7 or 14.
    if (expression < 0 || expression >= static_cast<std::int32_t>(Count)) return nullptr;
    const std::ptrdiff_t row = findRow(modelId);
    if (row < 0) return nullptr;
    const char* name = (kNames[static_cast<std::size_t>(row)].*layer)[expression];
    // Turns the empty string of an entry without motion into null, so callers have one answer to
    // test for.
    return name[0] != '\0' ? name : nullptr;
}

template <std::size_t Count>
const char* enumName(std::int32_t index, const char* const (&names)[Count], const char* none) {
    // Must come before the range check, which would turn -1 into null.
    if (index == -1) return none;
    if (index < 0 || index >= static_cast<std::int32_t>(Count)) return nullptr;
    return names[index];
}

}  // namespace facial_tables

// The three getters differ only in the member they pass, from which the template also takes the
// number of expressions.
const char* getFacialBrowName(std::int32_t modelId, std::int32_t expression) {
    return facial_tables::lookUp(modelId, expression, &facial_tables::FacialNames::brow);
}

const char* getFacialEyeName(std::int32_t modelId, std::int32_t expression) {
    return facial_tables::lookUp(modelId, expression, &facial_tables::FacialNames::eye);
}

const char* getFacialPartName(std::int32_t modelId, std::int32_t expression) {
    return facial_tables::lookUp(modelId, expression, &facial_tables::FacialNames::mouth);
}

// The three tables share their rows.
bool hasFacialBrowRow(std::int32_t modelId) { return facial_tables::findRow(modelId) >= 0; }
bool hasFacialEyeRow(std::int32_t modelId) { return facial_tables::findRow(modelId) >= 0; }
bool hasFacialMouthRow(std::int32_t modelId) { return facial_tables::findRow(modelId) >= 0; }

// Needs no model id: these names belong to the expression index alone, and they exist also for
// expressions that have no motion.
const char* facialBrowEnumName(std::int32_t index) {
    return facial_tables::enumName(index, facial_tables::kBrowEnumNames, "FACIAL_BROW_NONE");
}

const char* facialEyeEnumName(std::int32_t index) {
    return facial_tables::enumName(index, facial_tables::kEyeEnumNames, "FACIAL_EYE_NONE");
}

const char* facialMouthEnumName(std::int32_t index) {
    return facial_tables::enumName(index, facial_tables::kMouthEnumNames, "FACIAL_MOUTH_NONE");
}
