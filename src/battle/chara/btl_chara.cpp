// The least battle character: its scene character, placing and camera view.
#include "battle/chara/btl_chara.h"

#include "event/chara/chara.h"
#include "event/chara/chara_services.h"
#include "scene/manager/scene_manager.h"

namespace {

constexpr std::int32_t kLastReferencePoint = 25;

}  // namespace

BtlChara::BtlChara(std::int32_t kind, std::int32_t row, std::int32_t kindId)
    : row(row), kindId(kindId), m_kind(kind) {}

BtlChara::~BtlChara() { releaseSceneChara(); }

std::int32_t BtlChara::charaNo() const {
    return m_kind == kBtlCharaMonster ? kindId + kMonsterCharaOffset : kindId;
}

void BtlChara::loadSceneChara(vantor::VNSceneManager* scene, bool deferred) {
    releaseSceneChara();
    m_scene = scene;
    m_deferred = deferred;
    mgfx::CScene* root = scene != nullptr && !deferred ? scene->scene : nullptr;
    sceneChara = acquireChara(charaNo(), root, 0, -1, deferred);
    // Without a scene character there is nothing to wait for.
    placed = sceneChara == nullptr;
    if (sceneChara != nullptr && !deferred) attach();
}

bool BtlChara::placeInScene() {
    if (sceneChara == nullptr) return true;
    const bool loaded = sceneChara->isLoaded();
    if (loaded && !placed) attach();
    return loaded;
}

void BtlChara::attach() {
    // A deferred character had no first update: it binds to the scene now, as one made in it.
    if (m_deferred) {
        mgfx::CScene* root = m_scene != nullptr ? m_scene->scene : nullptr;
        if (!sceneChara->active) sceneChara->update(root);
        if (root != nullptr) sceneChara->setupAttachments();
    }
    sceneChara->setColor({1.0f, 1.0f, 1.0f, 1.0f});
    placeAtHome();
    if (m_scene != nullptr) m_scene->addObject(sceneChara, 0);
    placed = true;
}

void BtlChara::releaseSceneChara() {
    if (sceneChara == nullptr) return;
    if (placed && m_scene != nullptr) m_scene->removeObject(sceneChara);
    releaseChara(sceneChara);
    placed = false;
}

void BtlChara::setHome(const Vector4& position, float yaw) {
    home = {position.x, position.y, position.z, 0.0f};
    homeYaw = yaw;
    if (sceneChara != nullptr && placed) placeAtHome();
}

void BtlChara::placeAtHome() {
    sceneChara->setPosition(home);
    sceneChara->setYaw(homeYaw);
    sceneChara->updateBounds();
}

void BtlChara::update(float dt) {
    if (sceneChara == nullptr || !placed) return;
    sceneChara->advance(dt);
    sceneChara->update(m_scene != nullptr ? m_scene->scene : nullptr);
}

void BtlChara::setVisible(bool visible) {
    if (sceneChara != nullptr) sceneChara->setPartVisible(visible, nullptr);
}

void BtlChara::showAllParts() {
    if (sceneChara == nullptr) return;
    sceneChara->setPartVisible(true, nullptr);
    for (std::size_t i = 0; i < sceneChara->parts.size(); ++i)
        sceneChara->setPartVisibleByIndex(true, static_cast<std::int32_t>(i));
}

bool BtlChara::matchesTargetFlags(std::uint32_t flags) const {
    if ((flags & kFlagAlive) != 0 && !alive) return false;
    if ((flags & kFlagDown) != 0 && alive) return false;
    return true;
}

Vector4 BtlChara::getReferencePoint(std::int32_t kind) const {
    Vector4 point = sceneChara != nullptr ? sceneChara->position() : home;
    if (sceneChara != nullptr && kind > 0 && kind <= kLastReferencePoint)
        point = sceneChara->getReferencePoint(kind);
    point.w = 1.0f;
    return point;
}

Vector4 BtlChara::getRotation() const {
    if (sceneChara == nullptr) return {0.0f, homeYaw, 0.0f, 0.0f};
    const Vector4& r = sceneChara->transforms[0].rotation;
    return {r.x, r.y, r.z, 0.0f};
}

float BtlChara::getHeading() const { return sceneChara != nullptr ? sceneChara->yaw() : homeYaw; }
