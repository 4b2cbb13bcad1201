// The model kinds. A "model" node owns a small engine scene of its own, seen through the
// layout's camera, with one game character that follows the node's world transform and world
// colour and is drawn in the middle of the UI pass. A "model_node" below a model node follows
// one bone of that character, so that 2D parts can hang on it. Clones carry no character.
// Game thread only.
#pragma once

#include <cstdint>
#include <string>

#include "ui/node/ui_node.h"

namespace mgfx {
class IMemoryAllocator;
}  // namespace mgfx

namespace vantor {

class VNCharacterBase;
class VNSceneManager;

class UIModel : public UINode {
public:
    // A new node for the database (engine heap, tag 45), registered and not linked; null when
    // memory fails.
    static UIModel* create(UIDataBase* database);

    // Makes the scene manager (the database's camera, room for 1024 records) with one white
    // ambient light and light entry 0.
    explicit UIModel(UIDataBase* database);
    // Takes the character out of the scene and releases it, then deletes the scene.
    ~UIModel() override;

    // Updates the scene's camera matrices and light directions.
    void update(float dt) override;
    // With a character: places, turns, scales and tints it by the world transform and colour,
    // clears the depth buffer, draws the scene and restores the layout's camera and 2D states.
    void draw(UIRendererBase* renderer) override;
    std::int32_t getKind() const override { return UI_KIND_MODEL; }
    UIModel* asModel() override { return this; }
    // "chara_tag" first (a character tag; an unlisted one leaves no character), then the node's
    // own attributes and children.
    bool readXml(UIDataBase* database, const tinyxml2::XMLElement* element) override;

    VNCharacterBase* getCharacter() const { return m_character; }
    VNSceneManager* getSceneManager() const { return m_sceneManager; }

private:
    // Takes the character out of the scene and releases it.
    void dropCharacter();

    VNCharacterBase* m_character = nullptr;
    VNSceneManager* m_sceneManager = nullptr;  // owned
    mgfx::IMemoryAllocator* m_sceneHeap = nullptr;
};

class UIModelNode : public UINode {
public:
    // A new node for the database (engine heap, tag 45), registered and not linked; null when
    // memory fails.
    static UIModelNode* create(UIDataBase* database);

    explicit UIModelNode(UIDataBase* database) : UINode(database) {}
    ~UIModelNode() override = default;

    // The base copy, then the bone name of a model-node source.
    void copyFrom(const UINode* source) override;
    // Asks the parent for its model and does nothing with it.
    void update(float dt) override;
    std::int32_t getKind() const override { return UI_KIND_MODEL_NODE; }
    UIModelNode* asModelNode() override { return this; }
    // The base's, then the bone resolved again with the node's own bone name.
    void applyTemplate(const UINode* source) override;
    // The base local matrix; under a model node with a character and a resolved bone, times
    // the bone's matrix.
    void updateLocalMatrix() override;
    // The node's own attributes and children, then "node_name" and the bone.
    bool readXml(UIDataBase* database, const tinyxml2::XMLElement* element) override;

    // Stores the name; under a model node the bone index becomes the index the character's
    // name table gives it, -1 when the name, the table or the character is missing. Under
    // another parent the index stays.
    void resolveBone(const std::string& name);

    const std::string& getNodeName() const { return m_nodeName; }
    std::int32_t getBoneIndex() const { return m_boneIndex; }

private:
    // The parent's character when the parent is a model node; else null.
    VNCharacterBase* parentCharacter() const;

    std::string m_nodeName;
    std::int32_t m_boneIndex = -1;
};

}  // namespace vantor
