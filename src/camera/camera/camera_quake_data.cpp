// The camera-quake table and its reader.
#include "camera/camera/camera_quake_data.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "system/data/xml_document.h"

namespace {

constexpr const char kCameraQuakeFile[] = "Saves/cameraQuake/camera_quake_data.xml";

struct CameraQuakeTable {
    std::mutex lock;
    std::unique_ptr<vantor::VNXMLDocument> document;
    std::unique_ptr<std::vector<CameraQuakeData>> records;
};

CameraQuakeTable& quakeTable() {
    static CameraQuakeTable table;
    return table;
}

std::int32_t quakeInt(const tinyxml2::XMLElement* element, const char* name) {
    const char* text = element->Attribute(name);
    return text != nullptr ? std::atoi(text) : 0;
}

float quakeFloat(const tinyxml2::XMLElement* element, const char* name) {
    const char* text = element->Attribute(name);
    return text != nullptr ? static_cast<float>(std::atof(text)) : 0.0f;
}

bool hasName(const tinyxml2::XMLElement* element, const char* name) {
    return std::strcmp(element->Name(), name) == 0;
}

void readQuakeEnvelope(const tinyxml2::XMLElement* linker, CameraQuakeEnvelope& envelope) {
    envelope.initData = quakeFloat(linker, "initData");
    envelope.num = quakeInt(linker, "num");
    envelope.bLoop = quakeInt(linker, "bLoop");
    envelope.offset = quakeInt(linker, "offset");
    int j = 0;
    for (const tinyxml2::XMLElement* key = linker->FirstChildElement();
         key != nullptr && j < kCameraQuakeKeys; key = key->NextSiblingElement(), ++j) {
        if (!hasName(key, "CQ_ENVELOPE_DATA")) continue;
        envelope.keys[j].point = quakeFloat(key, "point");
        envelope.keys[j].frame = quakeInt(key, "frame");
        envelope.keys[j].liner = quakeInt(key, "liner");
    }
}

void readQuakeRecords(const tinyxml2::XMLElement* library, std::vector<CameraQuakeData>& records) {
    for (const tinyxml2::XMLElement* data = library->FirstChildElement("CameraQuakeData");
         data != nullptr; data = data->NextSiblingElement("CameraQuakeData")) {
        int id = 0;
        const char* text = data->Attribute("id");
        if (text == nullptr || std::sscanf(text, "cq_obj_%d", &id) != 1) id = 0;
        // A record beyond the table's count has nowhere to go.
        if (id < 0 || static_cast<std::size_t>(id) >= records.size()) continue;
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
    if (const tinyxml2::XMLElement* first = container->FirstChildElement()) {
        std::int32_t count = quakeInt(first, "typeCount");
        if (count < 0) count = 0;
        if (count > kCameraQuakeMaxRecords) count = kCameraQuakeMaxRecords;
        CameraQuakeData fresh;
        initCameraQuakeData(fresh);
        records.resize(static_cast<std::size_t>(count), fresh);
    }
    if (const tinyxml2::XMLElement* library = container->FirstChildElement("LIBRARY"))
        readQuakeRecords(library, records);
}

}  // namespace

void initCameraQuakeData(CameraQuakeData& record) {
    for (CameraQuakeEnvelope& envelope : record.envelopes) {
        envelope = CameraQuakeEnvelope{};
        envelope.keys[0].frame = 0;
    }
}

bool loadCameraQuakeData() {
    auto document = std::make_unique<vantor::VNXMLDocument>();
    auto records = std::make_unique<std::vector<CameraQuakeData>>();
    if (document->loadRootFile(kCameraQuakeFile) == vantor::XML_ID_SUCCESS)
        readQuakeDocument(*document, *records);
    CameraQuakeTable& table = quakeTable();
    std::lock_guard hold(table.lock);
    table.document = std::move(document);
    table.records = std::move(records);
    return true;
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
    return table.records != nullptr;
}

const CameraQuakeData* getCameraQuakeData(std::int32_t id) {
    CameraQuakeTable& table = quakeTable();
    std::lock_guard hold(table.lock);
    if (table.records == nullptr || id < 0 || static_cast<std::size_t>(id) >= table.records->size())
        return nullptr;
    return &(*table.records)[static_cast<std::size_t>(id)];
}

std::int32_t cameraQuakeDataCount() {
    CameraQuakeTable& table = quakeTable();
    std::lock_guard hold(table.lock);
    return table.records != nullptr ? static_cast<std::int32_t>(table.records->size()) : 0;
}
