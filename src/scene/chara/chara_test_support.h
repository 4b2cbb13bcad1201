// Test fixture for characters: the resource service running over a temporary folder with the
// engine heaps, in-memory objects handed out as loaded handles (models with a skeleton, bounds
// and material parameters, texture sets, extra data, face data), packages made of such items,
// handles scripted to load late, fail or never finish, and a quit flag that the resource waits
// and the scene read alike.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/model/model_data.h"
#include "gfx/model/shape_data.h"
#include "scene/services/scene_queries.h"
#include "system/files/resource_objects.h"
#include "system/files/resource_service_test_support.h"
#include "system/mgfx/streams.h"
#include "testing/test_model_builder.h"

namespace vantor::chara_test {

// The quit flag: set, or raised after a number of polls (so that a wait on a handle that never
// finishes ends without another thread).
inline std::atomic<bool> gCharaQuit{false};
inline std::atomic<int> gCharaQuitAfter{-1};
inline std::atomic<bool> gCharaDeviceRestored{false};
// A handle that finishes loading (state 4) after a number of polls of the waits.
inline std::atomic<VNResourceHandle*> gCharaLateHandle{nullptr};
inline std::atomic<int> gCharaLatePolls{0};

inline bool charaTestQuitting() {
    if (VNResourceHandle* late = gCharaLateHandle.load()) {
        if (gCharaLatePolls.fetch_sub(1) <= 1) {
            gCharaLateHandle = nullptr;
            ResourceServiceAccess::setState(*late, RESOURCE_LOADED);
        }
    }
    if (gCharaQuit.load()) return true;
    int left = gCharaQuitAfter.load();
    while (left > 0) {
        if (gCharaQuitAfter.compare_exchange_weak(left, left - 1)) {
            if (left == 1) gCharaQuit.store(true);
            return left == 1;
        }
    }
    return false;
}

inline bool charaTestDeviceRestored() { return gCharaDeviceRestored.load(); }

// A model description: a skeleton of chained bones (node k maps to bone k, bone k hangs on
// bone k - 1, each one unit up y from its parent), one mesh per palette list, bounds and
// material parameter lists.
struct CharaModelSpec {
    std::uint16_t bones = 3;
    std::uint16_t nodes = 3;                        // index-map length and node count
    std::vector<std::uint32_t> paletteLists = {3};  // bone-list sizes, one mesh each
    float boundsMin[4] = {-1, -1, -1, 0};
    float boundsMax[4] = {1, 1, 1, 0};
    std::vector<std::vector<z64test::TestParam>> params;
    bool skeleton = true;
};

// Face data with a number of parts and no blend targets.
class CharaTestFaceData : public mgfx::CShapeData {
public:
    explicit CharaTestFaceData(std::uint32_t parts) {
        partCount = parts;
        ++live;
    }
    ~CharaTestFaceData() override { --live; }
    void onFinalRelease() override { delete this; }
    static inline std::atomic<int> live{0};
};

// A texture set without textures.
class CharaTestTextureSet : public mgfx::CDX9TexContext {
public:
    CharaTestTextureSet() { ++live; }
    ~CharaTestTextureSet() override { --live; }
    void onFinalRelease() override { delete this; }
    static inline std::atomic<int> live{0};
};

class CharaResourceTest : public resource_test::ResourceServiceTest {
protected:
    void SetUp() override {
        resource_test::ResourceServiceTest::SetUp();
        if (HasFatalFailure()) return;
        gCharaQuit = false;
        gCharaQuitAfter = -1;
        gCharaDeviceRestored = false;
        gCharaLateHandle = nullptr;
        CharaTestFaceData::live = 0;
        CharaTestTextureSet::live = 0;
        setResourceQuitQuery(&charaTestQuitting);
        setSceneQueries(&charaTestQuitting, &charaTestDeviceRestored);
    }
    void TearDown() override {
        setSceneQueries(nullptr, nullptr);
        setResourceQuitQuery(nullptr);
        gCharaQuit = false;
        gCharaQuitAfter = -1;
        gCharaLateHandle = nullptr;
        resource_test::ResourceServiceTest::TearDown();
        EXPECT_EQ(CharaTestFaceData::live.load(), 0);
        EXPECT_EQ(CharaTestTextureSet::live.load(), 0);
    }

    // Model data of the description; one reference.
    mgfx::CModelData* makeModel(const CharaModelSpec& spec = {}) {
        z64test::TestModelSpec model;
        model.params = spec.params;
        z64test::TestHeaderList list;
        for (std::size_t i = 0; i < spec.paletteLists.size(); ++i) {
            z64test::TestDrawHeader header;
            header.submeshes = {static_cast<std::uint32_t>(i)};
            list.main.push_back(header);
            z64test::TestSubmesh submesh;
            submesh.boneList = static_cast<std::uint32_t>(i);
            model.submeshes.push_back(submesh);
            model.boneLists.emplace_back(spec.paletteLists[i]);
        }
        model.casters[0].push_back(list);
        if (spec.skeleton) {
            model.skeleton = z64test::chainSkeleton(spec.bones, spec.nodes);
            model.skeleton->segments = {
                static_cast<std::int16_t>(spec.bones > 0 ? spec.bones - 1 : 0)};
            for (mgfx::S_MODEL_BONE& bone : model.skeleton->bones) bone.translation[1] = 1.0f;
        }
        z64test::TestModelData* data = z64test::TestModelData::create(model);
        if (data == nullptr) return nullptr;
        data->setBounds(spec.boundsMin, spec.boundsMax);
        return data;
    }

    // A loaded handle holding the object (which it takes over); one reference for the caller.
    VNResourceHandle* loaded(const std::string& name, mgfx::CResource* object) {
        return registerResource(name.c_str(), object, 0);
    }
    VNResourceHandle* modelHandle(const std::string& name, const CharaModelSpec& spec = {}) {
        return loaded(name, makeModel(spec));
    }
    VNResourceHandle* textureSetHandle(const std::string& name) {
        auto* set = new CharaTestTextureSet();
        set->addRef();
        return loaded(name, set);
    }
    VNResourceHandle* faceHandle(const std::string& name, std::uint32_t parts) {
        auto* face = new CharaTestFaceData(parts);
        face->addRef();
        return loaded(name, face);
    }
    // Extra data naming the bones in order (bone k gets index k).
    VNResourceHandle* extraHandle(const std::string& name, const std::vector<std::string>& bones) {
        std::vector<std::uint8_t> bytes;
        for (const std::string& bone : bones) {
            bytes.push_back(static_cast<std::uint8_t>(bone.size()));
            bytes.insert(bytes.end(), bone.begin(), bone.end());
        }
        bytes.push_back(255);
        mgfx::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        VNResourceOid* oid = VNResourceOid::create(&stream, nullptr);
        return oid != nullptr ? loaded(name, oid) : nullptr;
    }

    // A loaded package whose items are the given handles in order (null: a skipped entry);
    // the package takes over the item references.
    VNResourceHandle* package(const std::string& name, std::vector<VNResourceHandle*> items) {
        VNResourceHandle* handle = registerResource(name.c_str(), nullptr, 0);
        if (handle == nullptr) return nullptr;
        for (VNResourceHandle* item : items) handle->subHandles().push_back(item);
        return handle;
    }

    // A package of n items: model, texture set, extra data, then parts and the face data.
    // Part names come from partNames (repeated "part<i>" when short).
    VNResourceHandle* standardPackage(const std::string& name, std::size_t n,
                                      const std::vector<std::string>& partNames = {},
                                      std::uint32_t faceParts = 2,
                                      const CharaModelSpec& spec = {}) {
        std::vector<VNResourceHandle*> items;
        for (std::size_t i = 0; i < n; ++i) {
            const std::string item = name + "/item" + std::to_string(i);
            if (i == 0) {
                items.push_back(modelHandle(item + "_body", spec));
            } else if (i == 1) {
                items.push_back(textureSetHandle(item));
            } else if (i == 2) {
                items.push_back(extraHandle(item, {"root", "spine", "head"}));
            } else if (n >= 4 && i == n - 1) {
                items.push_back(faceHandle(item + "_face", faceParts));
            } else {
                const std::size_t k = i - 3;
                const std::string part =
                    k < partNames.size() ? partNames[k] : "part" + std::to_string(k);
                items.push_back(modelHandle(name + "/" + part, spec));
            }
        }
        return package(name, std::move(items));
    }

    // A handle whose load failed (no object).
    VNResourceHandle* failedHandle(const std::string& name) {
        VNResourceHandle* handle = registerResource(name.c_str(), nullptr, 0);
        if (handle != nullptr) setState(handle, RESOURCE_FAILED);
        return handle;
    }
    // The handle is loading until the waits have polled it that many times.
    static void loadLate(VNResourceHandle* handle, int polls) {
        setState(handle, RESOURCE_LOADING);
        gCharaLatePolls = polls;
        gCharaLateHandle = handle;
    }

    // Script a handle's state: loading (it never finishes until set again), failed, loaded.
    static void setState(VNResourceHandle* handle, int state) {
        ResourceServiceAccess::setState(*handle, state);
    }
};

}  // namespace vantor::chara_test
