// Characters for model-node tests and fuzzing: services that build, for a character number, a
// character from a small in-memory package (a skeleton of three bones "root", "spine", "head",
// each one unit up y from its parent, and its name table) with two motions of 30 and 60
// frames, placed into the asking scene. The resource service must be running while characters
// live. Characters of one number share the package; each acquire makes its own character.
//
// Header only: the test programs and fuzz targets that include it link the UI library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/model/motion_data.h"
#include "scene/chara/chara_base.h"
#include "scene/manager/scene_manager.h"
#include "system/files/resource_objects.h"
#include "system/files/resource_service.h"
#include "system/mgfx/streams.h"
#include "testing/motion_file_writer.h"
#include "testing/test_model_builder.h"
#include "ui/model/ui_chara_services.h"

namespace vantor::ui_chara_test {

inline constexpr float kUICharaTestMotionFrames[2] = {30.0f, 60.0f};
inline constexpr std::int32_t kUICharaTestBones = 3;

class UITestCharaServices : public UICharaServices {
public:
    struct MotionCall {
        VNCharacterBase* handle;
        std::int32_t motion;
        float blendTime, start, end;
        bool loop;
        float speed;
    };

    ~UITestCharaServices() override {
        for (VNCharacterBase* character : live) delete character;
    }

    VNCharacterBase* acquireChara(std::int32_t number, VNSceneManager* scene) override {
        lastNumber = number;
        const std::string base = "uitest/chara" + std::to_string(number);
        VNResourceHandle* package = registerResource((base + ".pkg").c_str(), nullptr, 0);
        if (package == nullptr) return nullptr;
        if (package->subHandles().empty()) {
            package->subHandles().push_back(registerResource((base + "/body").c_str(), model(), 0));
            package->subHandles().push_back(nullptr);  // no texture set
            package->subHandles().push_back(
                registerResource((base + "/names").c_str(), nameTable(), 0));
        }
        auto* character = new VNCharacterBase();
        CharacterResourceSet set;
        set.package = package;
        character->createModelObject(set);
        for (std::size_t k = 0; k < 2; ++k) {
            const std::string name = base + "/motion" + std::to_string(k);
            VNResourceHandle* motion =
                registerResource(name.c_str(), this->motion(kUICharaTestMotionFrames[k]), 0);
            if (motion != nullptr) character->motionController.addMotionResource(motion, false);
        }
        character->update(scene != nullptr ? scene->scene : nullptr);
        if (scene != nullptr) scene->addObject(character, 0);
        live.push_back(character);
        ++acquired;
        return character;
    }

    void releaseChara(VNCharacterBase*& handle) override {
        ++released;
        for (std::size_t i = 0; i < live.size(); ++i) {
            if (live[i] != handle) continue;
            delete live[i];
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
        handle = nullptr;
    }

    void playCharaMotionRaw(VNCharacterBase* handle, std::int32_t motion, float blendTime,
                            float start, float end, bool loop, float speed) override {
        motionCalls.push_back({handle, motion, blendTime, start, end, loop, speed});
        if (handle != nullptr)
            playCharacterMotion(*handle, motion, blendTime, start, end, loop, speed);
    }

    std::vector<VNCharacterBase*> live;
    std::vector<MotionCall> motionCalls;
    std::int32_t acquired = 0;  // characters given out
    std::int32_t released = 0;  // release calls
    std::int32_t lastNumber = -1;

private:
    // Three chained bones, each one unit up y from its parent; bounds (-1..1).
    static mgfx::CResource* model() {
        z64test::TestModelSpec spec;
        spec.skeleton = z64test::chainSkeleton(kUICharaTestBones, kUICharaTestBones);
        spec.skeleton->segments = {static_cast<std::int16_t>(kUICharaTestBones - 1)};
        for (mgfx::S_MODEL_BONE& bone : spec.skeleton->bones) bone.translation[1] = 1.0f;
        z64test::TestModelData* data = z64test::TestModelData::create(spec);
        if (data == nullptr) return nullptr;
        const float low[4] = {-1, -1, -1, 0};
        const float high[4] = {1, 1, 1, 0};
        data->setBounds(low, high);
        return data;
    }
    // Bone k is named by entry k.
    static mgfx::CResource* nameTable() {
        std::vector<std::uint8_t> bytes;
        for (const char* name : {"root", "spine", "head"}) {
            const std::string text = name;
            bytes.push_back(static_cast<std::uint8_t>(text.size()));
            for (char c : text) bytes.push_back(static_cast<std::uint8_t>(c));
        }
        bytes.push_back(255);
        mgfx::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        return VNResourceOid::create(&stream, nullptr);
    }
    // A motion of that many frames without channels.
    static mgfx::CResource* motion(float frames) {
        z64test::MotionFilePlan plan;
        plan.duration = frames;
        plan.groups.resize(1);
        const std::vector<std::uint8_t> bytes = z64test::motionFile(plan);
        mgfx::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        return mgfx::loadMotionData(&stream, nullptr);
    }
};

}  // namespace vantor::ui_chara_test
