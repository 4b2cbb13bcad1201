// The character data tables: nine coded tables under "Saves/chara/" read once at boot, and the
// look-ups every screen makes of a character (character id 0..677), its model (model id 0..457)
// and its motions (motion id 0..144).
//
// One holder for the run, made on first use by whichever thread asks first; the loading step
// writes it on the loading thread before any screen reads it, and the game data's release frees
// it at shut-down. An id outside its table answers the neutral value (0, null, -1, an empty list).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gfx/model/gfx_math.h"

inline constexpr std::int32_t kCharaCount = 678;
inline constexpr std::int32_t kCharaBaseCount = 458;
inline constexpr std::int32_t kCharaMotionCount = 145;
inline constexpr std::int32_t kCharaMotionDivCount = 25;

struct CharaMotionDiv {
    float start = 0.0f;  // seconds
    float end = 0.0f;    // seconds
    bool loop = false;
};

// One Chara.xml row.
struct CharaDataRow {
    std::int32_t modelId = -1;
    std::string baseTag;  // emptied once modelId is derived from it
    std::string loadTexture;
    Vector4 size{};
    Vector4 color{};
    Vector4 extra{};
    float bbScale = 0.0f;
    float encHeight = 0.0f;
    float high = 0.0f;
    float height = 0.0f;
    float radius = 0.0f;
    float camH = 0.0f;
    float camR = 0.0f;
    float foot = 0.0f;
    float body = 0.0f;
    float face = 0.0f;
    float head = 0.0f;
    bool isHideShadow = false;
};

// One CharaBase.xml row.
struct CharaBaseRow {
    std::string directory;
    std::string fileHead;
    std::string model;
    std::string motion1;
    std::string motion2;
    std::string motion3;
    std::string facial;
    std::string neck;
    float fmRad = 0.0f;  // x 100 after loading
    float fmHig = 0.0f;  // x 100 after loading
    float fmSlp = 0.0f;
    // The motion's 25 divisions in the division table, or null.
    const CharaMotionDiv* divs[kCharaMotionCount] = {};
    // The clip name of each motion within the model's files (FileHead + "_" + column).
    std::string motionFiles[kCharaMotionCount];
};

struct CharaEffectEntry {
    std::int32_t charaId = -1;
    std::string node;
    bool followAlpha = false;
    bool addEffect = false;
    std::int32_t type = 0;
    std::int32_t number = 0;
    Vector4 position{};  // x, y, z x 100
    Vector4 rotation{};
    Vector4 scale{};  // x 0.01
    Vector4 color{};
};

struct CharaSoundEffectEntry {
    std::int32_t modelId = -1;
    std::int32_t charaId = -1;
    std::int32_t motionId = -1;
    float frame = 0.0f;  // at 30 frames a second
    std::int32_t seId = -1;
    Vector4 randPitch{};
    bool is3DSE = false;
    float maxDistance = 0.0f;
    float minDistance = 0.0f;
    float volume = 0.0f;
    std::int32_t randPlayRate = 0;  // chance in percent
};

struct CharaWeaponEntry {
    std::int32_t weaponNo = 0;
    std::string nodes[8];
};

struct CharaPartsEntry {
    std::int32_t modelId = -1;
    std::int32_t groupNo = 0;
    std::uint8_t kind = 0;  // 0 CharaPartsChange.xml, 1 CharaPakaPaka.xml
    std::string nodes[4];
};

using CharaMotionDivList = CharaMotionDiv[kCharaMotionDivCount];

class CharaDataTable {
public:
    // The holder, made when there is none; null only when out of memory.
    static CharaDataTable* instance();
    // The holder when it exists, else null.
    static CharaDataTable* existing();
    // Frees the holder and its tables; the next instance() makes an empty one.
    static void destroy();

    CharaDataTable();

    // Reads the nine tables in order; false at the first that fails (earlier rows stay); true
    // when a quit request stops it between steps.
    bool load();

    // Row i belongs to character id i (kCharaCount rows) and model id i (kCharaBaseCount rows);
    // the sizes never change.
    std::vector<CharaDataRow> rows;
    std::vector<CharaBaseRow> baseRows;
    std::map<std::int32_t, std::vector<CharaPartsEntry>> parts;
    std::map<std::int32_t, std::map<std::int32_t, CharaMotionDivList>> divs;
    std::vector<CharaEffectEntry> effects;
    std::map<std::int32_t, std::vector<CharaWeaponEntry>> weapons;
    std::vector<CharaSoundEffectEntry> soundEffects;
};

// Loader step 1: makes the holder when needed and loads it.
bool loadCharaDataStep();

// The 145 motion names without "MOTION_", in motion id order: the motion columns of
// CharaBase.xml. Empty for an id outside 0..144.
const char* charaMotionColumnName(std::int32_t motionId);

// ---- Rows ---------------------------------------------------------------------------------------
const CharaDataRow* getCharaRow(std::int32_t charaId);
const CharaDataRow* getCharaRows();
const CharaBaseRow* getCharaBaseRows();
// The row of the model after substitution; null for -1 or an id outside the table.
const CharaBaseRow* getCharaBaseRow(std::int32_t modelId);
std::int32_t resolveCharaRowModel(const CharaDataRow& row);

// ---- Columns by character id (0 outside the table) ----------------------------------------------
float getCharaHeight(std::int32_t charaId);
float getCharaRadius(std::int32_t charaId);
float getCharaHigh(std::int32_t charaId);
float getCharaFoot(std::int32_t charaId);
float getCharaBody(std::int32_t charaId);
float getCharaFace(std::int32_t charaId);
float getCharaHead(std::int32_t charaId);
float getCharaCamHeight(std::int32_t charaId);
float getCharaCamRadius(std::int32_t charaId);
float getCharaExtraX(std::int32_t charaId);
float getCharaExtraY(std::int32_t charaId);
float getCharaExtraZ(std::int32_t charaId);
Vector4 getCharaSize(std::int32_t charaId);

// ---- Models, divisions, effects, parts, weapons, sounds -----------------------------------------
// The model of the character's row after substitution; -1 when none.
std::int32_t charaModelIdOf(std::int32_t charaId);
// Model substitution of a model id (doll body first, then costume).
std::int32_t substituteCharaModel(std::int32_t modelId);
std::int32_t findCharaByModel(std::int32_t modelId);
// After substitution of the model; null when the motion has no divisions.
const CharaMotionDiv* getMotionDivs(std::int32_t modelId, std::int32_t motionId);
const CharaMotionDiv* findMotionDivs(std::int32_t modelId, std::int32_t motionId);
void collectCharaSoundEffects(std::int32_t charaId, std::int32_t modelId, std::int32_t motionId,
                              std::vector<const CharaSoundEffectEntry*>& out);
void collectCharaEffects(std::int32_t charaId, std::vector<const CharaEffectEntry*>& out);
const std::vector<CharaPartsEntry>* findCharaParts(std::int32_t modelId);
const std::vector<CharaWeaponEntry>* findCharaWeapons(std::int32_t modelId);

// ---- Names (null outside the table; getCharaEnumName never null: "" outside) --------------------
const char* getCharaEnumName(std::int32_t charaId);
const char* getCharaDisplayName(std::int32_t charaId);
const char* getCharaBaseEnumName(std::int32_t modelId);
const char* getMotionEnumName(std::int32_t motionId);

// ---- Speakers -----------------------------------------------------------------------------------
struct SpeakerRecord {
    const char* name;
    std::int32_t plateKind;  // 1..9
    std::int32_t word0;
    std::int32_t word1;
    float color[4];
};
inline constexpr std::int32_t kSpeakerRecordCount = 96;
std::int32_t speakerIndexOf(std::int32_t charaId);
const SpeakerRecord* getSpeakerRecord(std::int32_t index);
const char* findSpeakerName(std::int32_t charaId);
const char* getSpeakerName(std::int32_t charaId);
bool speakerGroupOf(std::int32_t speakerId, std::vector<std::int32_t>& out);

// ---- Neck bones, resource groups, switches ------------------------------------------------------
// Bone indices ending with -1, or null.
const std::int32_t* getCharaNeckBones(std::int32_t modelId);
std::uint32_t charaResourceGroup(std::int32_t charaId);
void setCostumeSubstitution(bool on);
void setDollBodySubstitution(bool on);
bool isCostumeSubstitutionOn();
bool isDollBodySubstitutionOn();
