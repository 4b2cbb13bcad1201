// The camera-quake table and its reader.
#include "camera/camera/camera_quake_data.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "ui/node/dollmake_xml.h"
#include "system/files/data/xml_document.h"

namespace {

using vantor::readXmlFloat;
using vantor::readXmlInt;

// Reads the quake XML into a vector of records and hands out pointers into it by quake id. A load
// parses into a fresh document and vector without holding the lock, then swaps both in under it.
// The file's "typeCount" fixes the number of records, all at their defaults, before the "LIBRARY"
// elements fill them by id. The lock covers the lookup but not the use of the returned pointer, so
// a pointer must not be kept across a later load or release, which delete the records.
struct CameraQuakeTable {
    std::mutex lock;
    std::unique_ptr<vantor::VNXMLDocument> document;
    std::unique_ptr<std::vector<CameraQuakeData>> records;
};

// A local static is built on first use, and only once even when two threads arrive together, so
// the mutex exists before anyone locks it.
CameraQuakeTable& quakeTable() {
    static CameraQuakeTable table;
    return table;
}

bool hasName(const tinyxml2::XMLElement* element, const char* name) {
    return std::strcmp(element->Name(), name) == 0;
}

// Children count by position whatever their name; only those with the given name fill theirs.
void readQuakeEnvelope(const tinyxml2::XMLElement* linker, CameraQuakeEnvelope& envelope) {
    // An attribute the element lacks gets the reader's default, not the one from
    // initCameraQuakeData: without "num" the envelope ends up with 0 instead of 1, and
    // CameraQuake::start raises it again.
    envelope.initData = readXmlFloat(linker, "initData", 0.0f);
    envelope.num = readXmlInt(linker, "num", 0);
    envelope.bLoop = readXmlInt(linker, "bLoop", 0);
    envelope.offset = readXmlInt(linker, "offset", 0);
    int j = 0;
    for (const tinyxml2::XMLElement* key = linker->FirstChildElement();
         key != nullptr && j < kCameraQuakeKeys; key = key->NextSiblingElement(), ++j) {
        // Skipping still advances j. With a foreign element as second child, keys[1] keeps its
        // default and the third child fills keys[2].
        if (!hasName(key, "CQ_ENVELOPE_DATA")) continue;
        envelope.keys[j].point = readXmlFloat(key, "point", 0.0f);
        envelope.keys[j].frame = readXmlInt(key, "frame", 0);
        envelope.keys[j].liner = readXmlInt(key, "liner", 0);
    }
}

// The record index of "cq_obj_<n>": 0 when the number cannot be read, -1 (skipped) without an
// id. Numbers past the 32-bit range are held at its ends and fail the table's range check.
std::int64_t quakeRecordIndex(const tinyxml2::XMLElement* data) {
    const char* text = vantor::readXmlAttribute(data, "id");
    if (text == nullptr) return -1;
    constexpr char kPrefix[] = "cq_obj_";
    // sizeof counts the terminating zero, hence the - 1: seven characters are compared. An id with
    // another prefix counts as 0, so its element fills record 0.
    if (std::strncmp(text, kPrefix, sizeof kPrefix - 1) != 0) return 0;
    const char* number = text + sizeof kPrefix - 1;
    char* end = nullptr;
    const long long value = std::strtoll(number, &end, 10);
    // No digits were read. Digits followed by other text are accepted: "cq_obj_12x" gives 12.
    if (end == number) return 0;
    // strtoll holds an overflowing number at the ends of its own range, so even that lands in one
    // of these two cases.
    if (value < INT32_MIN) return INT32_MIN;
    if (value > INT32_MAX) return INT32_MAX;
    return value;
}

void readQuakeRecords(const tinyxml2::XMLElement* library, std::vector<CameraQuakeData>& records) {
    for (const tinyxml2::XMLElement* data = library->FirstChildElement("CameraQuakeData");
         data != nullptr; data = data->NextSiblingElement("CameraQuakeData")) {
        const std::int64_t id = quakeRecordIndex(data);
        // The sign is tested before the cast, which would turn a negative id into a huge one. With
        // 10 records, 9 is taken and 10 skipped.
        if (id < 0 || static_cast<std::uint64_t>(id) >= records.size()) continue;
        // Two elements with the same id write into the same record; the later one replaces just
        // the envelopes and keys it has elements for.
        CameraQuakeData& record = records[static_cast<std::size_t>(id)];
        int k = 0;
        for (const tinyxml2::XMLElement* linker = data->FirstChildElement();
             linker != nullptr && k < kCameraQuakeEnvelopes;
             linker = linker->NextSiblingElement(), ++k) {
            if (hasName(linker, "CQ_ENVELOPE_LINKER_DATA"))
                readQuakeEnvelope(linker, record.envelopes[k]);
        }
    }
}

void readQuakeDocument(const vantor::VNXMLDocument& document,
                       std::vector<CameraQuakeData>& records) {
    const tinyxml2::XMLElement* root = document.FirstChildElement();
    const tinyxml2::XMLElement* container = root != nullptr ? root->FirstChildElement() : nullptr;
    if (container == nullptr) return;
    // The count comes from the container's first child, whatever its name; a container without
    // children leaves the table with no records.
    if (const tinyxml2::XMLElement* first = container->FirstChildElement()) {
        std::int32_t count = readXmlInt(first, "typeCount", 0);
        // Must come before the conversion to size_t, where -1 would ask for an enormous vector.
        if (count < 0) count = 0;
        if (count > kCameraQuakeMaxRecords) count = kCameraQuakeMaxRecords;
        CameraQuakeData fresh;
        initCameraQuakeData(fresh);
        // Every new record is a copy of the prepared one, so ids the file never mentions hold
        // still instead of carrying unset values.
        records.resize(static_cast<std::size_t>(count), fresh);
    }
    // Without a "LIBRARY" the table keeps its defaults.
    if (const tinyxml2::XMLElement* library = container->FirstChildElement("LIBRARY"))
        readQuakeRecords(library, records);
}

}  // namespace

void initCameraQuakeData(CameraQuakeData& record) {
    for (CameraQuakeEnvelope& envelope : record.envelopes) {
        for (CameraQuakeKey& key : envelope.keys) key = {0.0f, -1, 1};
        envelope.keys[0].frame = 0;
        envelope.initData = 0.0f;
        envelope.num = 1;
        envelope.bLoop = 0;
        envelope.offset = 0;
    }
}

bool loadCameraQuakeData() {
    auto document = std::make_unique<vantor::VNXMLDocument>();
    auto records = std::make_unique<std::vector<CameraQuakeData>>();
    const bool read = document->loadRootFile(kCameraQuakeFile) == vantor::XML_ID_SUCCESS;
    if (read) readQuakeDocument(*document, *records);
    CameraQuakeTable& table = quakeTable();
    std::lock_guard hold(table.lock);
    // The moves delete the previous document and records while the lock is held, so a lookup finds
    // either the old table or the new one.
    table.document = std::move(document);
    table.records = std::move(records);
    return read;
}

void releaseCameraQuakeData() {
    CameraQuakeTable& table = quakeTable();
    std::lock_guard hold(table.lock);
    table.document.reset();
    table.records.reset();
}

bool isCameraQuakeDataLoaded() {
    CameraQuakeTable& table = quakeTable();
    std::lock_guard hold(table.lock);
    // A table left empty by a failed read still counts as loaded.
    return table.records != nullptr;
}

const CameraQuakeData* getCameraQuakeData(std::int32_t id) {
    CameraQuakeTable& table = quakeTable();
    std::lock_guard hold(table.lock);
    // Order matters: the null test guards size(), and the sign test guards the cast.
    if (table.records == nullptr || id < 0 || static_cast<std::size_t>(id) >= table.records->size())
        return nullptr;
    return &(*table.records)[static_cast<std::size_t>(id)];
}

std::int32_t cameraQuakeDataCount() {
    CameraQuakeTable& table = quakeTable();
    std::lock_guard hold(table.lock);
    // 0 stands for an empty table as well as for none; isCameraQuakeDataLoaded tells them apart.
    return table.records != nullptr ? static_cast<std::int32_t>(table.records->size()) : 0;
}
