// A character's private copies of its models' material parameters, and writes by name prefix.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "app/memory/memory_allocator.h"
#include "gfx/model/model_data.h"
#include "gfx/model/model_object.h"
#include "scene/chara/chara_base.h"
#include "system/mgfx/allocator.h"

namespace vantor {

namespace {

using CharaMaterialTable = mgfx::S_MODEL_TABLE<mgfx::S_MODEL_MATERIAL*>;

// The copy is laid out like the model data's table (count, reserved, pointers).
static_assert(sizeof(MaterialParameterBlock) == 8);
// Lists are placed at offsets rounded up to 8 in a 16-byte aligned block, so an entry type with a
// stricter alignment would end up misaligned there.
static_assert(alignof(mgfx::S_MODEL_MATERIAL_PARAM) <= 8);

// Rounds up to any non-zero multiple, not just powers of two: 13 to 8 gives 20 / 8 * 8 = 16, while
// 16 stays 16.
constexpr std::uint64_t materialRoundUp(std::uint64_t n, std::uint64_t to) {
    return (n + to - 1) / to * to;
}

// Values of these types sit at the top of the value area, as the model loader places them.
bool materialValueAtTop(const mgfx::S_MODEL_MATERIAL_PARAM& p) {
    return p.valueType == 4 || p.valueType == 7;
}

// The sizing pass and the filling pass of cloneParameterBlock both ask this, so the value bytes
// counted and the value bytes placed agree.
bool materialHasValue(const mgfx::S_MODEL_MATERIAL_PARAM& p) {
    return p.value != nullptr && p.valueBytes != 0;
}

// A value's slot: its size rounded up to 4 bytes, so that every value stays word aligned.
std::uint64_t materialValueSlot(const mgfx::S_MODEL_MATERIAL_PARAM& p) {
    return materialRoundUp(p.valueBytes, 4);
}

// Bytes of one material list: head, entries, then the names.
std::uint64_t materialListBytes(const mgfx::S_MODEL_MATERIAL& m) {
    // The count is widened to 64 bits before the multiplication, so a large count cannot wrap and
    // slip under the size limit in cloneParameterBlock.
    std::uint64_t bytes = sizeof(mgfx::S_MODEL_MATERIAL) +
                          std::uint64_t{m.parameterCount} * sizeof(mgfx::S_MODEL_MATERIAL_PARAM);
    const mgfx::S_MODEL_MATERIAL_PARAM* params = m.parameters();
    for (std::uint32_t j = 0; j < m.parameterCount; ++j) {
        // The length covers the terminator, which cloneParameterBlock writes into the last of
        // these bytes. Names are not padded, so a list can end at an odd offset and the next one
        // has to be rounded up.
        if (params[j].name != nullptr) bytes += params[j].nameLength;
    }
    return bytes;
}

// Calls fn(model data) for each model of the character in visiting order: the parts' models,
// then model slots 0 to 2; models without model data are skipped.
template <class Fn>
void forEachMaterialModel(const VNCharacterBase& c, Fn&& fn) {
    // Found lists hold no model identity, only runs in this order. Changing the order, or the
    // condition for skipping a model, would send the pairs of an existing list to other models.
    for (const CharacterPart& part : c.parts) {
        if (part.model != nullptr && part.model->modelData != nullptr) fn(*part.model->modelData);
    }
    for (mgfx::CModelObject* slot : c.modelSlots) {
        if (slot != nullptr && slot->modelData != nullptr) fn(*slot->modelData);
    }
}

// The entry name begins with name (n bytes); an empty name matches every entry.
bool materialNameMatches(const mgfx::S_MODEL_MATERIAL_PARAM& p, const char* name, std::size_t n) {
    // Tested before the name pointer, so an entry without a name also matches the empty prefix.
    if (n == 0) return true;
    // The comparison stops at the entry's terminator, so a prefix longer than the entry name
    // fails: "atColorAB" does not match "atColorA".
    return p.name != nullptr && std::strncmp(p.name, name, n) == 0;
}

// Writes up to bytes of value into the entry, never past the entry's own value bytes.
void materialWriteValue(mgfx::S_MODEL_MATERIAL_PARAM& p, const void* value, std::size_t bytes) {
    if (p.value == nullptr) return;
    // Raw bytes are copied with no conversion to the entry's value type. A 12-byte value written
    // to an 8-byte entry stores 8 bytes; a 4-byte value written to a 16-byte entry leaves the last
    // 12 as they were.
    std::memcpy(p.value, value, std::min<std::size_t>(bytes, p.valueBytes));
}

// The first matching entry of each material list, in every visited model.
void materialSetByName(VNCharacterBase& c, const char* name, const void* value, std::size_t bytes) {
    // A null name writes nothing, unlike an empty one, which selects the first entry of each list.
    if (name == nullptr) return;
    const std::size_t n = std::strlen(name);
    forEachMaterialModel(c, [&](mgfx::CModelData& data) {
        // Writes land in whatever table the model data points at now. That is the character's
        // private copy only after cloneParameterBlock has swapped it in.
        CharaMaterialTable* table = data.materials;
        if (table == nullptr) return;
        for (std::uint32_t i = 0; i < table->count; ++i) {
            mgfx::S_MODEL_MATERIAL* m = (*table)[i];
            if (m == nullptr) continue;
            mgfx::S_MODEL_MATERIAL_PARAM* params = m->parameters();
            for (std::uint32_t j = 0; j < m->parameterCount; ++j) {
                if (materialNameMatches(params[j], name, n)) {
                    materialWriteValue(params[j], value, bytes);
                    // The search ends at the first match even when that entry has no value to
                    // write, so a later match in the same list is left alone.
                    break;
                }
            }
        }
    });
}

// Walks a found list alongside the visiting order; pairs that no longer address an entry of
// the model are skipped.
void materialSetAtList(VNCharacterBase& c, const std::vector<MaterialParameterRef>& list,
                       const void* value, std::size_t bytes) {
    // Captured by reference and carried from model to model, so each model resumes where the
    // previous one stopped.
    std::size_t k = 0;
    forEachMaterialModel(c, [&](mgfx::CModelData& data) {
        CharaMaterialTable* table = data.materials;
        // A negative number in either field ends the run of the current model.
        for (; k < list.size() && list[k].material >= 0 && list[k].entry >= 0; ++k) {
            // The loop still advances k here, so the pairs of a model without a table are used up
            // and do not spill over to the next model.
            if (table == nullptr) continue;
            const auto i = static_cast<std::uint32_t>(list[k].material);
            const auto j = static_cast<std::uint32_t>(list[k].entry);
            if (i >= table->count) continue;
            mgfx::S_MODEL_MATERIAL* m = (*table)[i];
            if (m == nullptr || j >= m->parameterCount) continue;
            materialWriteValue(m->parameters()[j], value, bytes);
        }
        // With {0,0} {-1,-1} {1,1} {-1,-1}, the first model uses index 0, stops at 1 and leaves k
        // at 2 for the second. Once the list is used up, the remaining models write nothing.
        if (k < list.size()) ++k;  // the terminator
    });
}

// Frees one copy and clears the caller's pointer, so a second call does nothing. The object may be
// null or may already have lost its model data; then just the block is freed.
void materialFreeBlock(MaterialParameterBlock*& block, mgfx::CModelObject* object) {
    if (block == nullptr) return;
    // A model data still using the copy goes back to the table its source shares.
    if (object != nullptr && object->modelData != nullptr &&
        object->modelData->materials == reinterpret_cast<CharaMaterialTable*>(block)) {
        mgfx::CModelData* data = object->modelData;
        // Done before the block is freed, as the model data would otherwise keep a pointer to
        // freed memory. Without a source the table becomes null, which the write functions skip.
        data->materials = data->source != nullptr ? data->source->materials : nullptr;
    }
    allocatorDelete(block, heapForType(HEAP_MAIN));
    block = nullptr;
}

// A new copy for the object's model data; an older copy is freed once the new one is in use.
void materialReplaceCopy(MaterialParameterBlock*& block, mgfx::CModelObject* object) {
    if (object == nullptr || object->modelData == nullptr) return;
    // The clone reads the table in use, normally the older copy, so values written earlier carry
    // over. This is why the older block must outlive the call.
    MaterialParameterBlock* copy = cloneParameterBlock(object->modelData);
    // On failure the older block stays allocated and the model data goes on using it.
    if (copy == nullptr) return;
    if (block != nullptr) allocatorDelete(block, heapForType(HEAP_MAIN));
    block = copy;
}

}  // namespace

// Works in two passes over the same lists: the first adds up the size, the second fills one block,
// and both must advance their offsets by the same steps. On success the model data points at the
// block and the caller owns it. A null result leaves the model data unchanged.
MaterialParameterBlock* cloneParameterBlock(mgfx::CModelData* model) {
    if (model == nullptr || model->materials == nullptr) return nullptr;
    const CharaMaterialTable& source = *model->materials;

    // Table bytes (each list 8-byte aligned for its pointers) and value bytes.
    std::uint64_t tables = sizeof(MaterialParameterBlock) +
                           std::uint64_t{source.count} * sizeof(mgfx::S_MODEL_MATERIAL*);
    std::uint64_t values = 0;
    for (std::uint32_t i = 0; i < source.count; ++i) {
        const mgfx::S_MODEL_MATERIAL* m = source[i];
        if (m == nullptr) continue;
        // The rounding comes before the list is added, just as the second pass rounds its offset
        // before placing a list.
        tables = materialRoundUp(tables, 8) + materialListBytes(*m);
        const mgfx::S_MODEL_MATERIAL_PARAM* params = m->parameters();
        for (std::uint32_t j = 0; j < m->parameterCount; ++j) {
            if (materialHasValue(params[j])) values += materialValueSlot(params[j]);
        }
    }
    // If the tables end at 200 and the values need 44 bytes, the value area starts at 208, is
    // rounded up to 48 bytes, and the block is 256 bytes long.
    const std::uint64_t valueStart = materialRoundUp(tables, 16);
    const std::uint64_t total = valueStart + materialRoundUp(values, 16);
    if (total > 0xFFFFFFFFu) return nullptr;

    const mgfx::S_ALLOCATION_INFO info{mgfx::ALLOC_TAG_NEW, 0};
    auto* bytes = static_cast<std::uint8_t*>(
        allocatorNewAligned(static_cast<std::size_t>(total), heapForType(HEAP_MAIN), 16, &info));
    if (bytes == nullptr) return nullptr;
    // Padding between lists, slot remainders and the gap between the two value groups are never
    // written later, so this gives them a defined content.
    std::memset(bytes, 0, static_cast<std::size_t>(total));

    auto* block = reinterpret_cast<MaterialParameterBlock*>(bytes);
    block->count = source.count;
    block->reserved = 0;
    std::uint64_t at = sizeof(MaterialParameterBlock) +
                       std::uint64_t{source.count} * sizeof(mgfx::S_MODEL_MATERIAL*);
    std::uint64_t bottom = valueStart;
    std::uint64_t top = total;
    for (std::uint32_t i = 0; i < source.count; ++i) {
        const mgfx::S_MODEL_MATERIAL* m = source[i];
        // A missing list keeps its place as null, so material indices mean the same in the copy
        // and in the source.
        block->materials()[i] = nullptr;
        if (m == nullptr) continue;
        at = materialRoundUp(at, 8);
        auto* list = reinterpret_cast<mgfx::S_MODEL_MATERIAL*>(bytes + at);
        const std::size_t head =
            sizeof(mgfx::S_MODEL_MATERIAL) +
            std::size_t{m->parameterCount} * sizeof(mgfx::S_MODEL_MATERIAL_PARAM);
        // This copies the pointers too: until they are replaced below, each entry's name and value
        // still address the source, which is where the following copies read from.
        std::memcpy(list, m, head);
        block->materials()[i] = list;
        at += head;
        mgfx::S_MODEL_MATERIAL_PARAM* params = list->parameters();
        for (std::uint32_t j = 0; j < list->parameterCount; ++j) {
            mgfx::S_MODEL_MATERIAL_PARAM& p = params[j];
            if (p.name != nullptr) {
                char* name = reinterpret_cast<char*>(bytes + at);
                if (p.nameLength != 0) {
                    std::memcpy(name, p.name, p.nameLength);
                    // Ends the name inside its own bytes whatever the source held there; a length
                    // of 7 leaves six characters and the terminator.
                    name[p.nameLength - 1] = 0;
                    p.name = name;
                } else {
                    // A name of length zero has no bytes in the block, so the pointer into the
                    // source is dropped.
                    p.name = nullptr;
                }
                at += p.nameLength;
            }
            if (!materialHasValue(p)) {
                // Also clears a non-null pointer with zero bytes, so no value pointer leads out of
                // the copy.
                p.value = nullptr;
                continue;
            }
            const std::uint64_t slot = materialValueSlot(p);
            std::uint8_t* place;
            if (materialValueAtTop(p)) {
                // top is the end of the free space, so it moves down before the value is placed
                // and later values of this group lie lower. The two groups cannot meet, because
                // the first pass counted every slot.
                top -= slot;
                place = bytes + top;
            } else {
                place = bytes + bottom;
                bottom += slot;
            }
            std::memcpy(place, p.value, p.valueBytes);
            p.value = place;
        }
    }
    // Switched last, when the block is complete and no failure return remains.
    model->materials = reinterpret_cast<CharaMaterialTable*>(block);
    return block;
}

void VNCharacterBase::setMaterialParameter(const char* name, const std::int32_t& value) {
    materialSetByName(*this, name, &value, sizeof value);
}

void VNCharacterBase::setMaterialParameter(const char* name, const float& value) {
    materialSetByName(*this, name, &value, sizeof value);
}

void VNCharacterBase::setMaterialParameterVector3(const char* name, const Vector3& value) {
    // Packs just the three components, so the entry receives 12 bytes whatever the size of
    // Vector3.
    const float xyz[3] = {value.x, value.y, value.z};
    materialSetByName(*this, name, xyz, sizeof xyz);
}

void VNCharacterBase::setMaterialParameterVector4(const char* name, const Vector4& value) {
    materialSetByName(*this, name, &value, sizeof value);
}

// Appends to out without clearing it. Each visited model adds its matches and one terminator, even
// when name is null or the model has no table, which keeps the runs in step with
// materialSetAtList.
void VNCharacterBase::findMaterialParameters(const char* name,
                                             std::vector<MaterialParameterRef>& out) const {
    const std::size_t n = name != nullptr ? std::strlen(name) : 0;
    forEachMaterialModel(*this, [&](mgfx::CModelData& data) {
        const CharaMaterialTable* table = data.materials;
        if (name != nullptr && table != nullptr) {
            for (std::uint32_t i = 0; i < table->count; ++i) {
                const mgfx::S_MODEL_MATERIAL* m = (*table)[i];
                if (m == nullptr) continue;
                const mgfx::S_MODEL_MATERIAL_PARAM* params = m->parameters();
                for (std::uint32_t j = 0; j < m->parameterCount; ++j) {
                    if (materialNameMatches(params[j], name, n)) {
                        out.push_back({static_cast<std::int32_t>(i), static_cast<std::int32_t>(j)});
                        // One pair per list, chosen by the same first-match rule as
                        // materialSetByName.
                        break;
                    }
                }
            }
        }
        out.push_back({-1, -1});
    });
}

// The list is read from its first element, and its runs must line up with the character's present
// models. A part added or removed after the search shifts every later run.
void VNCharacterBase::setMaterialParameterAt(const std::vector<MaterialParameterRef>& list,
                                             const std::int32_t& value) {
    materialSetAtList(*this, list, &value, sizeof value);
}

void VNCharacterBase::setMaterialParameterAtFloat(const std::vector<MaterialParameterRef>& list,
                                                  const float& value) {
    materialSetAtList(*this, list, &value, sizeof value);
}

void VNCharacterBase::setMaterialParameterAtVector3(const std::vector<MaterialParameterRef>& list,
                                                    const Vector3& value) {
    const float xyz[3] = {value.x, value.y, value.z};
    materialSetAtList(*this, list, xyz, sizeof xyz);
}

void VNCharacterBase::setMaterialParameterAtVector4(const std::vector<MaterialParameterRef>& list,
                                                    const Vector4& value) {
    materialSetAtList(*this, list, &value, sizeof value);
}

void VNCharacterBase::cloneMaterialParameters() {
    // Each copy succeeds or fails on its own, so a failed allocation here does not keep the
    // remaining slots and parts from getting theirs.
    for (int j = 0; j < 3; ++j) materialReplaceCopy(parameterCopies[j], modelSlots[j]);
    for (CharacterPart& part : parts) materialReplaceCopy(part.parameters, part.model);
}

// Works before or after the models release their data, but the model objects themselves must still
// exist, because materialFreeBlock reads them.
void VNCharacterBase::freeMaterialParameterCopies() {
    for (CharacterPart& part : parts) materialFreeBlock(part.parameters, part.model);
    for (int j = 0; j < 3; ++j) materialFreeBlock(parameterCopies[j], modelSlots[j]);
}

}  // namespace vantor
