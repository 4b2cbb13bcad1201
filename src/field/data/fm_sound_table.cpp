// The field sound tables: the reads of the two coded tables and the lookups by map.
#include "field/data/fm_sound_table.h"

#include <utility>

#include "app/memory/lazy_object.h"
#include "data/tables/tag_converters.h"
#include "system/files/data/xml_table.h"

namespace fm_sound_table_rows {

// Holds the one table behind instance(), existing() and destroy(). A load runs in two stages: the
// reader fills plain rows whose tags are still text, then each row becomes a record filed under
// the index of its map and, for lines, of its sound. Lookups see only the finished records.
vantor::LazyObject<FMSoundTable> g_fmSoundTable;

// Decode room for a coded table whose header gives no size.
constexpr std::uint32_t kSoundDecodeSlack = 0x40000;

// A row of "FMSound.xml" as read, tags still text.
struct PointRow {
    // Serves only to find the key the record is stored under; the record itself does not carry the
    // map.
    std::string mapTag;
    std::string objectName;
    vantor::VNXMLVector offset{};
    std::string seTag;
    // A column missing from the row leaves its default, so a sound without a volume is kept with
    // volume 0.
    float maxDistance = 0.0f;
    float minDistance = 0.0f;
    float volume = 0.0f;
};

// A row of "FMSoundLine.xml" as read.
struct LineRow {
    std::string mapTag;
    std::string objectName;
    vantor::VNXMLVector startPos{};
    vantor::VNXMLVector endPos{};
    std::int32_t groupNo = 0;
    // Becomes the inner key of the line table, which is why FMLineSound has no sound member.
    std::string seTag;
    float maxDistance = 0.0f;
    float minDistance = 0.0f;
    float volume = 0.0f;
};

// Carries w along as well, although the columns hold three numbers.
vantor::Vector3 toVector(const vantor::VNXMLVector& v) { return {v.x, v.y, v.z, v.w}; }

// The columns of each file, in the order of its column table.
void declareColumns(vantor::VNXMLTableReader<PointRow>& reader) {
    // Ties a column name in the file to the member it fills and to the way its text is read.
    reader.fields.add<vantor::XML_FIELD_STRING>(&PointRow::mapTag, "mapTag");
    reader.fields.add<vantor::XML_FIELD_STRING>(&PointRow::objectName, "objectName");
    reader.fields.add<vantor::XML_FIELD_VECTOR3>(&PointRow::offset, "offset");
    reader.fields.add<vantor::XML_FIELD_STRING>(&PointRow::seTag, "seTag");
    reader.fields.add<vantor::XML_FIELD_FLOAT>(&PointRow::maxDistance, "maxDistance");
    reader.fields.add<vantor::XML_FIELD_FLOAT>(&PointRow::minDistance, "minDistance");
    reader.fields.add<vantor::XML_FIELD_FLOAT>(&PointRow::volume, "volume");
}

// The overload is picked by the row type, which lets readRows() serve both files with one body.
void declareColumns(vantor::VNXMLTableReader<LineRow>& reader) {
    reader.fields.add<vantor::XML_FIELD_STRING>(&LineRow::mapTag, "mapTag");
    reader.fields.add<vantor::XML_FIELD_STRING>(&LineRow::objectName, "objectName");
    reader.fields.add<vantor::XML_FIELD_VECTOR3>(&LineRow::startPos, "startPos");
    reader.fields.add<vantor::XML_FIELD_VECTOR3>(&LineRow::endPos, "endPos");
    reader.fields.add<vantor::XML_FIELD_INT>(&LineRow::groupNo, "groupNo");
    reader.fields.add<vantor::XML_FIELD_STRING>(&LineRow::seTag, "seTag");
    reader.fields.add<vantor::XML_FIELD_FLOAT>(&LineRow::maxDistance, "maxDistance");
    reader.fields.add<vantor::XML_FIELD_FLOAT>(&LineRow::minDistance, "minDistance");
    reader.fields.add<vantor::XML_FIELD_FLOAT>(&LineRow::volume, "volume");
}

// Takes the row by non-const reference because it moves the name out; the row's objectName must
// not be used afterwards.
FMPointSound toRecord(PointRow& row) {
    FMPointSound sound;
    sound.objectName = std::move(row.objectName);
    sound.offset = toVector(row.offset);
    // An unknown tag gives -1 and the sound is still kept, so users of the record have to expect
    // that index.
    sound.seIndex = vantor::seTagToIndex(row.seTag.c_str());
    sound.maxDistance = row.maxDistance;
    sound.minDistance = row.minDistance;
    sound.volume = row.volume;
    return sound;
}

// Leaves out both tags; loadLineSounds() turns them into the two keys. Like the other overload, it
// empties the row's objectName.
FMLineSound toRecord(LineRow& row) {
    FMLineSound line;
    line.objectName = std::move(row.objectName);
    line.startPos = toVector(row.startPos);
    line.endPos = toVector(row.endPos);
    line.groupNo = row.groupNo;
    line.maxDistance = row.maxDistance;
    line.minDistance = row.minDistance;
    line.volume = row.volume;
    return line;
}

// Reads the coded table's rows; false when it cannot be read.
template <class Row>
bool readRows(const char* file, std::vector<Row>& rows) {
    // The columns must be declared before the load, as they tell the reader which members to fill.
    vantor::VNXMLTableReader<Row> reader;
    declareColumns(reader);
    return reader.load(file, rows, kSoundDecodeSlack);
}

}  // namespace fm_sound_table_rows

FMSoundTable* FMSoundTable::instance() { return fm_sound_table_rows::g_fmSoundTable.get(); }

FMSoundTable* FMSoundTable::existing() { return fm_sound_table_rows::g_fmSoundTable.existing(); }

// Pointers from instance() and from the find methods dangle after this.
void FMSoundTable::destroy() { fm_sound_table_rows::g_fmSoundTable.destroy(); }

// The && stops after a failed point file: the lines and their read flag then stay as the previous
// load left them.
bool FMSoundTable::load() { return loadPointSounds() && loadLineSounds(); }

bool FMSoundTable::loadPointSounds() {
    // Emptied before the read, so a failure leaves no old rows. Lists handed out by
    // findPointSounds() earlier end here.
    m_points.clear();
    std::vector<fm_sound_table_rows::PointRow> rows;
    const bool read = fm_sound_table_rows::readRows(kPointFile, rows);
    if (read) {
        for (fm_sound_table_rows::PointRow& row : rows) {
            // An unknown and an empty tag both give -1, so their rows gather in one list.
            const std::int32_t map = vantor::fieldMapTagToIndex(row.mapTag.c_str());
            // The first row of a map creates its list, so a map without rows has no entry, and
            // appending keeps file order.
            m_points[map].push_back(fm_sound_table_rows::toRecord(row));
        }
    }
    // Stored after the rows are in place: a thread that reads this true through the acquire load
    // also sees the rows. A readable file with no rows counts as read too.
    m_pointsRead.store(read, std::memory_order_release);
    return read;
}

bool FMSoundTable::loadLineSounds() {
    m_lines.clear();
    std::vector<fm_sound_table_rows::LineRow> rows;
    const bool read = fm_sound_table_rows::readRows(kLineFile, rows);
    if (read) {
        for (fm_sound_table_rows::LineRow& row : rows) {
            const std::int32_t map = vantor::fieldMapTagToIndex(row.mapTag.c_str());
            const std::int32_t se = vantor::seTagToIndex(row.seTag.c_str());
            // Two levels, map then sound: a row with map index 0 and sound index 0 lands in
            // m_lines[0][0], one with an unknown sound on that map in m_lines[0][-1].
            m_lines[map][se].push_back(fm_sound_table_rows::toRecord(row));
        }
    }
    m_linesRead.store(read, std::memory_order_release);
    return read;
}

const FMPointSoundList* FMSoundTable::findPointSounds(std::int32_t map) const {
    // Uses find() because operator[] would insert an empty list, and a missing map has to give
    // null.
    const auto found = m_points.find(map);
    return found != m_points.end() ? &found->second : nullptr;
}

const FMMapLineSounds* FMSoundTable::findMapLines(std::int32_t map) const {
    const auto found = m_lines.find(map);
    return found != m_lines.end() ? &found->second : nullptr;
}

void FMSoundTable::collectLineGroup(std::int32_t map, std::int32_t se, std::int32_t group,
                                    FMLineSoundList& out) const {
    // Cleared before the early returns, so an unknown map or sound leaves an empty list rather
    // than the caller's old segments.
    out.clear();
    const FMMapLineSounds* lines = findMapLines(map);
    if (lines == nullptr) return;
    const auto found = lines->find(se);
    if (found == lines->end()) return;
    // Group numbers count only within one map and sound; the same number elsewhere is another
    // group. The copies stay valid when the table is reloaded.
    for (const FMLineSound& line : found->second)
        if (line.groupNo == group) out.push_back(line);
}

bool loadFieldSoundTables() {
    FMSoundTable* table = FMSoundTable::instance();
    // The null test covers a table that could not be made; the step then answers false without
    // loading.
    return table != nullptr && table->load();
}
