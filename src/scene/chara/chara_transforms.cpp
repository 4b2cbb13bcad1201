// A character's transforms through its parent chain.
#include "gfx/model/model_object.h"
#include "scene/chara/chara_base.h"

namespace vantor {

namespace {

// Resolves a character's placement through its parent pointers, one record index at a time. World
// positions come from the model's root matrix when there is one and otherwise from summed
// translations, while chain matrices multiply own by parent. Both walks recurse upwards, so the
// parent links must never form a loop.
bool transformsRecordInRange(std::int32_t record) { return record >= 0 && record < 3; }

}  // namespace

void VNCharacterBase::resetTransforms() {
    for (VNCharacterMatrix& record : transforms) record.reset();
    moved = false;
}

void VNCharacterBase::getWorldPosition(std::int32_t record, Vector4& out) {
    if (!transformsRecordInRange(record)) {
        out = {0, 0, 0, 0};
        return;
    }
    const Vector4& own = transforms[record].translation;
    if (parent == nullptr) {
        out = own;
        return;
    }
    if (model != nullptr && model->getRootMatrix() != nullptr) {
        parent->updateBones(0.0f);
        parent->updateWorldMatrix();
        updateBones(0.0f);
        updateWorldMatrix();
        // The updates may have moved the matrix the model points at: ask again.
        if (const float* root = model->getRootMatrix()) {
            // On this path the position is the root matrix's fourth row alone; the record's own
            // translation is not added.
            out = {root[12], root[13], root[14], 0.0f};
            return;
        }
    }
    Vector4 above;
    parent->getWorldPosition(record, above);
    out = {above.x + own.x, above.y + own.y, above.z + own.z, above.w + own.w};
}

void composeCharacterMatrixChain(VNCharacterBase& character, std::int32_t n) {
    if (!transformsRecordInRange(n)) return;
    Matrix4& chain = character.chainMatrices[n];
    character.transforms[n].toMatrix(chain);
    if (character.parent != nullptr) {
        // The parent's chain matrix is rebuilt first, because the product on the next line reads
        // it.
        composeCharacterMatrixChain(*character.parent, n);
        mgfx::multiplyMatrix(chain.m, chain.m, character.parent->chainMatrices[n].m);
    }
}

}  // namespace vantor
