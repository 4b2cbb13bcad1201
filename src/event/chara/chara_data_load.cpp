// The nine load steps of the character data tables, each over the XML table reader.
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/framework/framework.h"
#include "data/tables/tag_converters.h"
#include "data/tables/tag_tables.h"
#include "event/chara/chara_data_table.h"
#include "system/files/data/xml_table.h"

namespace {

using vantor::VNXMLTableReader;
using vantor::VNXMLVector;
using vantor::XML_FIELD_BOOL;
using vantor::XML_FIELD_FLOAT;
using vantor::XML_FIELD_INT;
using vantor::XML_FIELD_STRING;
using vantor::XML_FIELD_VECTOR3;
using vantor::XML_FIELD_VECTOR4;

// Fills the character data table from the XML files under Saves/chara, one static function per
// step, run in order by CharaDataTable::load at the end. Each loading step declares its columns on
// a table reader, reads into a local vector of plain rows and then converts those into the table's
// own entries: tags become indices, frames become seconds, and some lengths and scales change
// unit. The steps share nothing but the table passed to them. Order matters between steps 3 and 4,
// because the divisions of step 4 are linked into the base rows that step 3 has just replaced.
constexpr std::uint32_t kCharaTableDecodeSlack = 0;

// Column arrays (motion clips, divisions) as distinct members, so that each can be declared.
template <class Tag, class T, std::size_t N>
struct CharaIndexedColumn {
    // Value-initialised, so a column that no attribute fills reads as an empty string or a zero
    // vector.
    T value{};
};
// Declared but not defined: the specialisation below matches std::index_sequence alone, so other
// arguments for Indices fail to compile.
template <class Tag, class T, class Indices>
struct CharaIndexedColumns;
template <class Tag, class T, std::size_t... I>
struct CharaIndexedColumns<Tag, T, std::index_sequence<I...>> : CharaIndexedColumn<Tag, T, I>... {
    // The columns in index order.
    std::vector<const T*> columns() const {
        // The cast picks one base class, since a plain value would be ambiguous among all of them.
        // The pointers lead into this record and hold as long as it stays alive and in place.
        return {&static_cast<const CharaIndexedColumn<Tag, T, I>&>(*this).value...};
    }
};

// Declares column I of the record under names[I].
template <vantor::VNXMLFieldKind Kind, class Tag, class T, class Record, std::size_t... I>
void addIndexedColumns(VNXMLTableReader<Record>& reader, const std::vector<std::string>& names,
                       std::index_sequence<I...>) {
    (reader.fields.template add<Kind, T>(
         static_cast<T Record::*>(&CharaIndexedColumn<Tag, T, I>::value), names[I].c_str()),
     ...);
}

// Carries w over as well. For a column read as three components the tests expect w to be 0.
Vector4 charaVector(const VNXMLVector& v) { return {v.x, v.y, v.z, v.w}; }

// The tables of steps 1, 3, 4, 6 and 8 that name a base write it without its prefix: "PC00A" is
// looked up as "CHARA_BASE_PC00A". An empty or unknown tag gives -1, which callers store or use as
// a key rather than reject.
std::int32_t charaBaseOfTag(const std::string& tag) {
    return vantor::charaBaseTagToIndex(("CHARA_BASE_" + tag).c_str());
}

// The same for motions: "WAIT" is looked up as "MOTION_WAIT". An unknown name gives -1, and
// loadCharaDivs drops such a row.
std::int32_t motionOfTag(const std::string& tag) {
    return vantor::motionTagToIndex(("MOTION_" + tag).c_str());
}

// ---- Step 1: Chara.xml --------------------------------------------------------------------------

struct CharaXmlRow {
    // The tag is needed until loadCharaRows has turned it into the model index; the table's copy
    // is cleared afterwards.
    std::string baseTag, loadTexture;
    VNXMLVector size, color, extra;
    float bbScale, encHeight, high, height, radius, camH, camR, foot, body, face, head;
    bool isHideShadow;
};

// The row's position in the file is the character's index, so there is no id column. If the file
// can't be read the function returns before it touches the table, and the rows of an earlier load
// stay.
bool loadCharaRows(CharaDataTable& table) {
    VNXMLTableReader<CharaXmlRow> reader;
    auto& f = reader.fields;
    f.add<XML_FIELD_STRING>(&CharaXmlRow::baseTag, "BaseTag");
    f.add<XML_FIELD_STRING>(&CharaXmlRow::loadTexture, "LoadTexture");
    f.add<XML_FIELD_VECTOR3>(&CharaXmlRow::size, "Size");
    f.add<XML_FIELD_VECTOR3>(&CharaXmlRow::color, "Color");
    f.add<XML_FIELD_VECTOR3>(&CharaXmlRow::extra, "Extra");
    f.add<XML_FIELD_FLOAT>(&CharaXmlRow::bbScale, "bbScale");
    f.add<XML_FIELD_FLOAT>(&CharaXmlRow::encHeight, "EncHeight");
    f.add<XML_FIELD_FLOAT>(&CharaXmlRow::high, "High");
    f.add<XML_FIELD_FLOAT>(&CharaXmlRow::height, "Height");
    f.add<XML_FIELD_FLOAT>(&CharaXmlRow::radius, "Radius");
    f.add<XML_FIELD_FLOAT>(&CharaXmlRow::camH, "CamH");
    f.add<XML_FIELD_FLOAT>(&CharaXmlRow::camR, "CamR");
    f.add<XML_FIELD_FLOAT>(&CharaXmlRow::foot, "Foot");
    f.add<XML_FIELD_FLOAT>(&CharaXmlRow::body, "Body");
    f.add<XML_FIELD_FLOAT>(&CharaXmlRow::face, "Face");
    f.add<XML_FIELD_FLOAT>(&CharaXmlRow::head, "Head");
    f.add<XML_FIELD_BOOL>(&CharaXmlRow::isHideShadow, "isHideShadow");
    std::vector<CharaXmlRow> read;
    // The last argument caps the number of rows: with 678 characters, the 679th element and later
    // ones are ignored.
    if (!reader.load("Saves/chara/Chara.xml", read, kCharaTableDecodeSlack, kCharaCount))
        return false;
    // Rows no element reaches are empty, not left from an earlier load.
    table.rows.assign(static_cast<std::size_t>(kCharaCount), CharaDataRow{});
    // Bounded by both sizes, because a short file gives fewer rows than the table holds. The rows
    // left over keep the empty value assigned above.
    for (std::size_t i = 0; i < read.size() && i < table.rows.size(); ++i) {
        const CharaXmlRow& in = read[i];
        CharaDataRow& row = table.rows[i];
        row.baseTag = in.baseTag;
        row.loadTexture = in.loadTexture;
        row.size = charaVector(in.size);
        row.color = charaVector(in.color);
        row.extra = charaVector(in.extra);
        row.bbScale = in.bbScale;
        row.encHeight = in.encHeight;
        row.high = in.high;
        row.height = in.height;
        row.radius = in.radius;
        row.camH = in.camH;
        row.camR = in.camR;
        row.foot = in.foot;
        row.body = in.body;
        row.face = in.face;
        row.head = in.head;
        row.isHideShadow = in.isHideShadow;
    }
    // Runs over the whole table and not just the rows read, so a row without an element looks up
    // an empty tag and gets model -1 instead of passing for a real model.
    for (CharaDataRow& row : table.rows) {
        row.modelId = charaBaseOfTag(row.baseTag);
        // The index replaces the text from here on, so code that runs after the load must go by
        // modelId.
        row.baseTag.clear();
    }
    return true;
}

// ---- Step 3: CharaBase.xml ----------------------------------------------------------------------

struct CharaMotionColumnTag {};
using CharaMotionColumns = CharaIndexedColumns<CharaMotionColumnTag, std::string,
                                               std::make_index_sequence<kCharaMotionCount>>;

// One string per motion comes from the base class, in motion id order, next to the named columns.
// The three floats start at 0 for rows that leave them out.
struct CharaBaseXmlRow : CharaMotionColumns {
    std::string directory, fileHead, model, motion1, motion2, motion3, facial, neck;
    float fmRad = 0.0f, fmHig = 0.0f, fmSlp = 0.0f;
};

// Built per load and freed with it: a process-wide copy would stay on the engine heap past its
// report at shut-down.
std::vector<std::string> charaMotionColumnNames() {
    // Position m must hold the name of motion m, since addIndexedColumns pairs names[I] with
    // column I. A motion without a usable name still takes its place as an empty string, so the
    // later ones don't shift.
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(kCharaMotionCount));
    for (std::int32_t m = 0; m < kCharaMotionCount; ++m) out.push_back(charaMotionColumnName(m));
    return out;
}

// Must run before loadCharaDivs: the rows are replaced whole here, which drops the division
// pointers they held. On a failed read neither rows nor divisions change, so old pointers still
// lead to old divisions.
bool loadCharaBaseRows(CharaDataTable& table) {
    VNXMLTableReader<CharaBaseXmlRow> reader;
    auto& f = reader.fields;
    f.add<XML_FIELD_STRING>(&CharaBaseXmlRow::directory, "Directory");
    f.add<XML_FIELD_STRING>(&CharaBaseXmlRow::fileHead, "FileHead");
    f.add<XML_FIELD_STRING>(&CharaBaseXmlRow::model, "Model");
    f.add<XML_FIELD_STRING>(&CharaBaseXmlRow::motion1, "Motion1");
    f.add<XML_FIELD_STRING>(&CharaBaseXmlRow::motion2, "Motion2");
    f.add<XML_FIELD_STRING>(&CharaBaseXmlRow::motion3, "Motion3");
    f.add<XML_FIELD_STRING>(&CharaBaseXmlRow::facial, "Facial");
    f.add<XML_FIELD_STRING>(&CharaBaseXmlRow::neck, "Neck");
    f.add<XML_FIELD_FLOAT>(&CharaBaseXmlRow::fmRad, "FMrad");
    f.add<XML_FIELD_FLOAT>(&CharaBaseXmlRow::fmHig, "FMhig");
    f.add<XML_FIELD_FLOAT>(&CharaBaseXmlRow::fmSlp, "FMslp");
    // Kept in a local until the load is done, so the character data behind the names outlives the
    // reader's use of it.
    const std::vector<std::string> motionColumns = charaMotionColumnNames();
    addIndexedColumns<XML_FIELD_STRING, CharaMotionColumnTag, std::string>(
        reader, motionColumns, std::make_index_sequence<kCharaMotionCount>());
    std::vector<CharaBaseXmlRow> read;
    // The same kind of cap as in step 1: the table ends at row 457, and a 459th element is not
    // taken.
    if (!reader.load("Saves/chara/CharaBase.xml", read, kCharaTableDecodeSlack, kCharaBaseCount))
        return false;
    // Fresh rows: the x 100 below applies once, and the division pointers wait for step 4.
    table.baseRows.assign(static_cast<std::size_t>(kCharaBaseCount), CharaBaseRow{});
    for (std::size_t i = 0; i < read.size() && i < table.baseRows.size(); ++i) {
        const CharaBaseXmlRow& in = read[i];
        CharaBaseRow& row = table.baseRows[i];
        row.directory = in.directory;
        row.fileHead = in.fileHead;
        row.model = in.model;
        row.motion1 = in.motion1;
        row.motion2 = in.motion2;
        row.motion3 = in.motion3;
        row.facial = in.facial;
        row.neck = in.neck;
        row.fmRad = in.fmRad;
        row.fmHig = in.fmHig;
        row.fmSlp = in.fmSlp;
        // Index m is the motion id, so the file under "WAIT" lands in motionFiles[0] and the one
        // under "F_WAIT" in motionFiles[47]. The strings are copied out because the pointers end
        // with the local rows.
        const std::vector<const std::string*> clips = in.columns();
        for (std::size_t m = 0; m < clips.size(); ++m) row.motionFiles[m] = *clips[m];
    }
    // Radius and height go up by a factor of 100, so 1.5 becomes 150 and 0.25 becomes 25. fmSlp is
    // left as read.
    for (CharaBaseRow& row : table.baseRows) {
        row.fmRad *= 100.0f;
        row.fmHig *= 100.0f;
    }
    return true;
}

// ---- Step 4: CharaDiv.xml and SubCharaDiv.xml ---------------------------------------------------

struct CharaDivColumnTag {};
using CharaDivColumns = CharaIndexedColumns<CharaDivColumnTag, VNXMLVector,
                                            std::make_index_sequence<kCharaMotionDivCount>>;

// The vector columns Div0 and up come from the base class. In each of them x is the start frame, y
// the end frame and z the loop flag.
struct CharaDivXmlRow : CharaDivColumns {
    std::string baseTag, motionTag;
};

// Sets the pointer slots themselves to null through the reference; the divisions are not touched.
// It belongs with each emptying of table.divs, because the rows don't own what they point to.
void clearDivPointers(CharaDataTable& table) {
    for (CharaBaseRow& row : table.baseRows) {
        for (const CharaMotionDiv*& divs : row.divs) divs = nullptr;
    }
}

// Reads both files, stores the divisions by model and motion, then links them to the base rows. It
// empties the old data first, so a failed read leaves no divisions and null pointers in the rows
// instead of the earlier state.
bool loadCharaDivs(CharaDataTable& table) {
    table.divs.clear();
    // The rows pointed into the table just emptied.
    clearDivPointers(table);
    VNXMLTableReader<CharaDivXmlRow> reader;
    reader.fields.add<XML_FIELD_STRING>(&CharaDivXmlRow::baseTag, "BaseTag");
    reader.fields.add<XML_FIELD_STRING>(&CharaDivXmlRow::motionTag, "MotionTag");
    std::vector<std::string> names;
    // Zero-based, unlike the node columns of the parts and weapon tables: Div0 up to Div24.
    for (std::int32_t d = 0; d < kCharaMotionDivCount; ++d)
        names.push_back("Div" + std::to_string(d));
    addIndexedColumns<XML_FIELD_VECTOR3, CharaDivColumnTag, VNXMLVector>(
        reader, names, std::make_index_sequence<kCharaMotionDivCount>());
    std::vector<CharaDivXmlRow> read;
    if (!reader.load("Saves/chara/CharaDiv.xml", read, kCharaTableDecodeSlack)) return false;
    // Reads into the same vector, behind the rows of the first file. The loop below goes front to
    // back, so a row here replaces one for the same model and motion from CharaDiv.xml. Both files
    // are required.
    if (!reader.load("Saves/chara/SubCharaDiv.xml", read, kCharaTableDecodeSlack)) return false;
    for (const CharaDivXmlRow& in : read) {
        // Not checked for -1: rows with an unknown base collect under key -1, which the linking
        // loop below does not visit.
        const std::int32_t model = charaBaseOfTag(in.baseTag);
        const std::int32_t motion = motionOfTag(in.motionTag);
        // Has to come before the lookup, as operator[] would add an entry for the unknown motion.
        if (motion == -1) continue;
        // Creates the list or finds the one an earlier row made. Each division is then written, so
        // a repeated pair is replaced whole, not merged: divisions the later row leaves out go
        // back to zero.
        CharaMotionDivList& list = table.divs[model][motion];
        const std::vector<const VNXMLVector*> divs = in.columns();
        for (std::size_t d = 0; d < divs.size(); ++d) {
            // Frames at 30 per second become seconds: (45, 90, 0) gives start 1.5, end 3.0 and no
            // loop. A z above zero means the division loops.
            list[d].start = divs[d]->x / 30.0f;
            list[d].end = divs[d]->y / 30.0f;
            list[d].loop = divs[d]->z > 0.0f;
        }
    }
    // Linking waits until each row is stored, so the pointers are taken from the finished table.
    // Models without divisions keep the null pointers set above.
    for (std::int32_t model = 0; model < kCharaBaseCount; ++model) {
        CharaBaseRow& row = table.baseRows[static_cast<std::size_t>(model)];
        const auto found = table.divs.find(model);
        if (found == table.divs.end()) continue;
        for (auto& [motion, list] : found->second) {
            // The range check guards the fixed array in the row. The list decays to a pointer to
            // its first division, which holds until table.divs is next changed or emptied.
            if (motion >= 0 && motion < kCharaMotionCount)
                row.divs[static_cast<std::size_t>(motion)] = list;
        }
    }
    return true;
}

// ---- Step 5: CharaEffect.xml --------------------------------------------------------------------

struct CharaEffectXmlRow {
    std::string charaTag, node;
    std::int32_t followAlpha, addEffect, type, number;
    VNXMLVector pos, rot, scale, color;
};

// Unlike the other steps, this one reads the file once: when the list has entries, a later load
// leaves them as they are, at the same addresses. A file that gave no rows is read again next
// time.
bool loadCharaEffects(CharaDataTable& table) {
    if (!table.effects.empty()) return true;
    VNXMLTableReader<CharaEffectXmlRow> reader;
    auto& f = reader.fields;
    f.add<XML_FIELD_STRING>(&CharaEffectXmlRow::charaTag, "CharaTag");
    f.add<XML_FIELD_STRING>(&CharaEffectXmlRow::node, "Node");
    f.add<XML_FIELD_INT>(&CharaEffectXmlRow::followAlpha, "FollowAlpha");
    f.add<XML_FIELD_INT>(&CharaEffectXmlRow::addEffect, "AddEffect");
    f.add<XML_FIELD_INT>(&CharaEffectXmlRow::type, "Type");
    f.add<XML_FIELD_INT>(&CharaEffectXmlRow::number, "Number");
    f.add<XML_FIELD_VECTOR3>(&CharaEffectXmlRow::pos, "Pos");
    f.add<XML_FIELD_VECTOR3>(&CharaEffectXmlRow::rot, "Rot");
    f.add<XML_FIELD_VECTOR3>(&CharaEffectXmlRow::scale, "Scale");
    f.add<XML_FIELD_VECTOR4>(&CharaEffectXmlRow::color, "Color");
    std::vector<CharaEffectXmlRow> read;
    if (!reader.load("Saves/chara/CharaEffect.xml", read, kCharaTableDecodeSlack)) return false;
    // The entries keep the file's order, which matters to a reader that stops at an entry with an
    // empty node.
    table.effects.resize(read.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        const CharaEffectXmlRow& in = read[i];
        CharaEffectEntry& entry = table.effects[i];
        // This table writes the full name, such as "CHARA_PC00", so no prefix is added here.
        entry.charaId = vantor::charaTagToIndex(in.charaTag.c_str());
        entry.node = in.node;
        // Read as an integer, and anything but 0 counts as true: an AddEffect of 3 sets the flag.
        entry.followAlpha = in.followAlpha != 0;
        entry.addEffect = in.addEffect != 0;
        entry.type = in.type;
        entry.number = in.number;
        // Positions grow by a factor of 100, so (1, 2, 3) becomes (100, 200, 300), while w passes
        // through unscaled.
        entry.position = {in.pos.x * 100.0f, in.pos.y * 100.0f, in.pos.z * 100.0f, in.pos.w};
        entry.rotation = charaVector(in.rot);
        // Scales are written as percentages: 100 becomes 1 and 50 becomes 0.5. Here w is scaled
        // too.
        entry.scale = {in.scale.x * 0.01f, in.scale.y * 0.01f, in.scale.z * 0.01f,
                       in.scale.w * 0.01f};
        entry.color = charaVector(in.color);
    }
    return true;
}

// ---- Step 6: CharaPartsChange.xml and CharaPakaPaka.xml -----------------------------------------

struct CharaPartsXmlRow {
    std::string baseTag;
    std::int32_t groupNo;
    std::string node1, node2, node3, node4;
};

// Serves both parts files, which share their columns; kind records which one an entry came from.
// It adds to table.parts without emptying it, so the caller has to clear first.
bool loadCharaPartsFile(CharaDataTable& table, const char* file, std::uint8_t kind) {
    VNXMLTableReader<CharaPartsXmlRow> reader;
    auto& f = reader.fields;
    f.add<XML_FIELD_STRING>(&CharaPartsXmlRow::baseTag, "BaseTag");
    f.add<XML_FIELD_INT>(&CharaPartsXmlRow::groupNo, "GroupNo");
    f.add<XML_FIELD_STRING>(&CharaPartsXmlRow::node1, "Node1");
    f.add<XML_FIELD_STRING>(&CharaPartsXmlRow::node2, "Node2");
    f.add<XML_FIELD_STRING>(&CharaPartsXmlRow::node3, "Node3");
    f.add<XML_FIELD_STRING>(&CharaPartsXmlRow::node4, "Node4");
    std::vector<CharaPartsXmlRow> read;
    if (!reader.load(file, read, kCharaTableDecodeSlack)) return false;
    // Not const, so that the node strings can be moved out of the rows, which are dropped
    // afterwards.
    for (CharaPartsXmlRow& in : read) {
        CharaPartsEntry entry;
        entry.modelId = charaBaseOfTag(in.baseTag);
        entry.groupNo = in.groupNo;
        entry.kind = kind;
        entry.nodes[0] = std::move(in.node1);
        entry.nodes[1] = std::move(in.node2);
        entry.nodes[2] = std::move(in.node3);
        entry.nodes[3] = std::move(in.node4);
        // The key is read before push_back moves the entry, so using entry on both sides is well
        // defined. Rows with an unknown base gather under -1.
        table.parts[entry.modelId].push_back(std::move(entry));
    }
    return true;
}

bool loadCharaParts(CharaDataTable& table) {
    // A second load reads the rows again rather than adding them twice.
    table.parts.clear();
    // Kind 0 comes before kind 1 within a model, and readers see that order. If the first file
    // fails the second is not read; if the second fails, the entries of the first stay.
    return loadCharaPartsFile(table, "Saves/chara/CharaPartsChange.xml", 0) &&
           loadCharaPartsFile(table, "Saves/chara/CharaPakaPaka.xml", 1);
}

// ---- Step 8: CharaWeapon.xml --------------------------------------------------------------------

struct CharaWeaponXmlRow {
    std::string baseTag;
    std::int32_t weaponNo;
    std::string node1, node2, node3, node4, node5, node6, node7, node8;
};

// Groups the weapons by model, in file order. The old entries go before the read, so a failed read
// leaves the map empty.
bool loadCharaWeapons(CharaDataTable& table) {
    table.weapons.clear();
    VNXMLTableReader<CharaWeaponXmlRow> reader;
    auto& f = reader.fields;
    f.add<XML_FIELD_STRING>(&CharaWeaponXmlRow::baseTag, "BaseTag");
    f.add<XML_FIELD_INT>(&CharaWeaponXmlRow::weaponNo, "WeaponNo");
    // One list of member pointers serves both the column declarations and the copy below, so
    // column and slot can't drift apart.
    std::string CharaWeaponXmlRow::*const nodes[] = {
        &CharaWeaponXmlRow::node1, &CharaWeaponXmlRow::node2, &CharaWeaponXmlRow::node3,
        &CharaWeaponXmlRow::node4, &CharaWeaponXmlRow::node5, &CharaWeaponXmlRow::node6,
        &CharaWeaponXmlRow::node7, &CharaWeaponXmlRow::node8};
    // Columns count from 1 and slots from 0: "Node1" fills nodes[0] and "Node8" fills nodes[7].
    for (std::size_t n = 0; n < 8; ++n)
        f.add<XML_FIELD_STRING>(nodes[n], ("Node" + std::to_string(n + 1)).c_str());
    std::vector<CharaWeaponXmlRow> read;
    if (!reader.load("Saves/chara/CharaWeapon.xml", read, kCharaTableDecodeSlack)) return false;
    for (CharaWeaponXmlRow& in : read) {
        CharaWeaponEntry entry;
        entry.weaponNo = in.weaponNo;
        for (std::size_t n = 0; n < 8; ++n) entry.nodes[n] = std::move(in.*nodes[n]);
        table.weapons[charaBaseOfTag(in.baseTag)].push_back(std::move(entry));
    }
    return true;
}

// ---- Step 9: CharaSoundEffect.xml ---------------------------------------------------------------

struct CharaSoundXmlRow {
    std::string baseTag, charaTag, motionTag;
    float frame;
    std::string seTag;
    VNXMLVector randPitch;
    bool is3DSE;
    float maxDistance, minDistance, volume;
    std::int32_t randPlayRate;
};

// Keeps each row, even when a tag resolves to nothing, so an entry may name just a model or just a
// character, with -1 for the other.
bool loadCharaSounds(CharaDataTable& table) {
    table.soundEffects.clear();
    VNXMLTableReader<CharaSoundXmlRow> reader;
    auto& f = reader.fields;
    f.add<XML_FIELD_STRING>(&CharaSoundXmlRow::baseTag, "baseTag");
    f.add<XML_FIELD_STRING>(&CharaSoundXmlRow::charaTag, "charaTag");
    f.add<XML_FIELD_STRING>(&CharaSoundXmlRow::motionTag, "motionTag");
    f.add<XML_FIELD_FLOAT>(&CharaSoundXmlRow::frame, "frame");
    f.add<XML_FIELD_STRING>(&CharaSoundXmlRow::seTag, "seTag");
    f.add<XML_FIELD_VECTOR3>(&CharaSoundXmlRow::randPitch, "randPitch");
    f.add<XML_FIELD_BOOL>(&CharaSoundXmlRow::is3DSE, "is3DSE");
    f.add<XML_FIELD_FLOAT>(&CharaSoundXmlRow::maxDistance, "maxDistance");
    f.add<XML_FIELD_FLOAT>(&CharaSoundXmlRow::minDistance, "minDistance");
    f.add<XML_FIELD_FLOAT>(&CharaSoundXmlRow::volume, "volume");
    f.add<XML_FIELD_INT>(&CharaSoundXmlRow::randPlayRate, "randPlayRate");
    std::vector<CharaSoundXmlRow> read;
    if (!reader.load("Saves/chara/CharaSoundEffect.xml", read, kCharaTableDecodeSlack))
        return false;
    table.soundEffects.reserve(read.size());
    for (const CharaSoundXmlRow& in : read) {
        CharaSoundEffectEntry entry;
        // The tags here are full enumeration names, passed on without a prefix. A bare "PC00A",
        // which works in the other tables, gives -1 in this one.
        entry.modelId = vantor::charaBaseTagToIndex(in.baseTag.c_str());
        entry.charaId = vantor::charaTagToIndex(in.charaTag.c_str());
        entry.motionId = vantor::motionTagToIndex(in.motionTag.c_str());
        entry.frame = in.frame;
        entry.seId = vantor::seTagToIndex(in.seTag.c_str());
        entry.randPitch = charaVector(in.randPitch);
        entry.is3DSE = in.is3DSE;
        entry.maxDistance = in.maxDistance;
        entry.minDistance = in.minDistance;
        entry.volume = in.volume;
        entry.randPlayRate = in.randPlayRate;
        table.soundEffects.push_back(std::move(entry));
    }
    return true;
}

// Stands in for steps 2 and 7, which read nothing, and keeps the positions in the step list equal
// to the step numbers.
bool charaEmptyStep(CharaDataTable&) { return true; }

// Without a framework there is nobody to ask for a quit, so the load goes on; tools and tests can
// load the tables that way.
bool charaQuitRequested() {
    const vantor::VNFramework* framework = vantor::getFramework();
    return framework != nullptr && framework->exitRequested.load() != 0;
}

}  // namespace

// Gives the attribute name of a motion's column: the enumeration name without its first seven
// characters, so "MOTION_F_WAIT" gives "F_WAIT". The result points into that name and is not a
// copy. An id without a name, or a name with another prefix, gives an empty string and not null.
const char* charaMotionColumnName(std::int32_t motionId) {
    const char* name = getMotionEnumName(motionId);
    if (name == nullptr || std::strncmp(name, "MOTION_", 7) != 0) return "";
    return name + 7;
}

// Returns false at the first step that fails and leaves what the earlier steps stored. True means
// that no step failed, not that all of them ran, since a quit request also ends the load with
// true.
bool CharaDataTable::load() {
    using Step = bool (*)(CharaDataTable&);
    static constexpr Step kSteps[] = {&loadCharaRows,  &charaEmptyStep,   &loadCharaBaseRows,
                                      &loadCharaDivs,  &loadCharaEffects, &loadCharaParts,
                                      &charaEmptyStep, &loadCharaWeapons, &loadCharaSounds};
    for (Step step : kSteps) {
        // Asked before each step, so a quit waits for at most the step in progress.
        if (charaQuitRequested()) return true;
        if (!step(*this)) return false;
    }
    return true;
}
