// The model kinds: the model node's scene and character, its draw in the UI pass, and the bone
// that a model-node child follows.
#include "ui/model/ui_model.h"

#include <tinyxml2.h>

#include <utility>
#include <vector>

#include "app/memory/memory_allocator.h"
#include "data/tables/tag_converters.h"
#include "gfx/device/graphics_device.h"
#include "gfx/model/gfx_math.h"
#include "scene/chara/chara_base.h"
#include "scene/chara/chara_matrix.h"
#include "scene/manager/scene_manager.h"
#include "system/files/resource_objects.h"
#include "ui/database/ui_database.h"
#include "ui/model/ui_chara_services.h"
#include "ui/render/ui_traversers.h"

namespace vantor {

namespace {

// Records the model's scene has room for.
constexpr std::int32_t kUIModelSceneCapacity = 1024;
// Clear flags of the device: the depth buffer only.
constexpr std::uint32_t kUIModelClearDepth = 0x10;

// The index the name table gives the name exactly; -1 when it holds no such name. The table's
// own look-up would add a missing name, so the names containing it are listed instead.
std::int32_t uiModelBoneOfName(const VNResourceOid& table, const std::string& name) {
    std::vector<std::pair<std::string, std::int32_t>> found;
    table.collectNames(found, name);
    for (const auto& [candidate, index] : found) {
        if (candidate == name) return index;
    }
    return -1;
}

}  // namespace

// ---- Model -----------------------------------------------------------------------------------

UIModel* UIModel::create(UIDataBase* database) { return createNode<UIModel>(database); }

UIModel::UIModel(UIDataBase* database) : UINode(database) {
    m_sceneManager = defaultHeapNew<VNSceneManager>(m_sceneHeap);
    if (m_sceneManager == nullptr) return;
    m_sceneManager->setup(database != nullptr ? &database->camera() : nullptr,
                          kUIModelSceneCapacity);
    m_sceneManager->lightList.setAmbientLight(Vector4{1.0f, 1.0f, 1.0f, 1.0f}, -1);
    m_sceneManager->lightRegistry.setLightVector(0, 0, 0.0f, 1.0f, Vector4{1.0f, 1.0f, 1.0f, 1.0f});
}

UIModel::~UIModel() {
    dropCharacter();
    defaultHeapDestroy(m_sceneManager, m_sceneHeap);
    m_sceneManager = nullptr;
}

void UIModel::dropCharacter() {
    if (m_character == nullptr) return;
    if (m_sceneManager != nullptr) m_sceneManager->removeObject(m_character);
    uiCharaServices().releaseChara(m_character);
    m_character = nullptr;
}

bool UIModel::readXml(UIDataBase* database, const tinyxml2::XMLElement* element) {
    if (element != nullptr) {
        if (const char* tag = element->Attribute("chara_tag")) {
            const std::int32_t number = charaTagToIndex(tag);
            if (number >= 0 && m_sceneManager != nullptr) {
                // A second read must not leave the first character behind.
                dropCharacter();
                m_character = uiCharaServices().acquireChara(number, m_sceneManager);
            }
        }
    }
    return UINode::readXml(database, element);
}

void UIModel::update(float /*dt*/) {
    if (m_sceneManager != nullptr) m_sceneManager->update(0.0f);
}

void UIModel::draw(UIRendererBase* renderer) {
    if (m_character == nullptr || m_sceneManager == nullptr) return;
    mgfx::CDX9GraphicsDevice* device = renderer != nullptr ? renderer->device : nullptr;

    // Scale from the row lengths, the turn from the orthonormal basis, the place from row 3.
    Vector4 scaleOf{};
    Vector4 angles{};
    Vector4 place{};
    decomposeMatrix(m_worldMatrix, scaleOf, angles, place);
    VNCharacterMatrix& record = m_character->transforms[0];
    record.translation = place;
    m_character->moved = true;
    m_character->updateBounds();
    record.rotation = angles;
    record.scale[0] = scaleOf.x;
    record.scale[1] = scaleOf.y;
    record.scale[2] = scaleOf.z;
    record.scale[3] = 0.0f;
    m_character->moved = true;

    const UIColor& tint = m_worldColor;
    m_character->setColor(
        Vector4{tint.r / 255.0f, tint.g / 255.0f, tint.b / 255.0f, tint.a / 255.0f});

    // Earlier 3D drawing never hides the character.
    if (device != nullptr) device->clear(kUIModelClearDepth, 0, 1.0f, 0);
    m_sceneManager->draw(device);
    if (UIDataBase* database = getDatabase()) database->applyCamera(device);
}

// ---- Model node ------------------------------------------------------------------------------

UIModelNode* UIModelNode::create(UIDataBase* database) { return createNode<UIModelNode>(database); }

void UIModelNode::copyFrom(const UINode* source) {
    UINode::copyFrom(source);
    if (source == nullptr || source == this) return;
    if (const UIModelNode* other = const_cast<UINode*>(source)->asModelNode())
        m_nodeName = other->m_nodeName;
}

void UIModelNode::update(float /*dt*/) {
    // The parent's model is asked for and not used.
    if (m_parent != nullptr) static_cast<void>(m_parent->asModel());
}

void UIModelNode::applyTemplate(const UINode* source) {
    UINode::applyTemplate(source);
    const std::string name = m_nodeName;
    resolveBone(name);
}

VNCharacterBase* UIModelNode::parentCharacter() const {
    UIModel* model = m_parent != nullptr ? m_parent->asModel() : nullptr;
    return model != nullptr ? model->getCharacter() : nullptr;
}

void UIModelNode::resolveBone(const std::string& name) {
    m_nodeName = name;
    if (m_parent == nullptr || m_parent->asModel() == nullptr) return;
    m_boneIndex = -1;
    VNCharacterBase* character = parentCharacter();
    if (character == nullptr || character->extraData == nullptr) return;
    m_boneIndex = uiModelBoneOfName(*character->extraData, m_nodeName);
}

void UIModelNode::updateLocalMatrix() {
    UINode::updateLocalMatrix();
    if (m_boneIndex < 0) return;
    VNCharacterBase* character = parentCharacter();
    if (character == nullptr) return;
    character->updateBones(0.0f);
    const Matrix4* bone = character->getBoneMatrixOfPart(m_boneIndex);
    if (bone != nullptr) mgfx::multiplyMatrix(m_localMatrix.m, m_localMatrix.m, bone->m);
}

bool UIModelNode::readXml(UIDataBase* database, const tinyxml2::XMLElement* element) {
    const bool ok = UINode::readXml(database, element);
    std::string name = m_nodeName;
    if (element != nullptr) {
        if (const char* text = element->Attribute("node_name")) name = text;
    }
    resolveBone(name);
    return ok;
}

}  // namespace vantor
