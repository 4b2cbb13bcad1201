// The typed message senders of containers and effect objects, the manager parameter senders of
// nested managers, the technique-set tests and the vertex-element comparison.
#include <cstring>

#include "gfx/device/device_resources.h"
#include "gfx/effect/effect_container.h"
#include "gfx/effect/effect_system.h"
#include "gfx/effect/particle/effect_value.h"
#include "gfx/effect/particle/particle_effect.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_spawner.h"

namespace mgfx {
namespace {

// Codes (bits 0-15) of the senders.
constexpr std::uint32_t kSendEmitAtPlace = 0x9105;
// Travels with an S_EFFECT_VALUE whose id picks the parameter, so the rate and both source nodes
// share this one code.
constexpr std::uint32_t kSendEmitterParameter = 0x9106;
constexpr std::uint32_t kSendManagerParameter = 0x9306;
constexpr std::uint32_t kSendManagerSourceTarget = 0x9308;
constexpr std::uint32_t kSendManagerControlWords = 0x9309;
constexpr std::uint32_t kSendManagerWrite = 0x930C;
constexpr std::uint32_t kSendManagerRead = 0x930D;
constexpr std::uint32_t kSendManagerSelector = 0x950A;
// Sets the effect byte and the element byte to 0xFF. Combined with a code it addresses every
// element of every effect: with 0x9105 the message is 0xFFFF9105.
constexpr std::uint32_t kSendEveryone = 0xFFFF0000u;

// Emitter parameter ids and selector words.
constexpr std::uint32_t kSendEmitterRate = 2;
constexpr std::uint32_t kSendEmitterSourceNode1 = 18;
constexpr std::uint32_t kSendEmitterSourceNode2 = 20;
// Goes into the record's selector word. Group and mask share code 0x950A, so this word is what
// tells them apart.
constexpr std::uint32_t kSendSelectorGroup = 1;
constexpr std::uint32_t kSendSelectorMask = 2;

// The nested layout of managers of kinds 3 and 8: the child manager count and table.
constexpr std::uint32_t kSendNestedChildCount = 544;
constexpr std::uint32_t kSendNestedChildTable = 560;

// The format word has to match the member of value that is written, because it is what marks the
// value as an integer. sendFloatRecord differs in just these two assignments.
S_EFFECT_VALUE sendIntRecord(std::uint32_t id, std::int32_t v) {
    S_EFFECT_VALUE record;
    record.id = id;
    record.format = kEffectValueIntFormat;
    record.value.i = v;
    return record;
}

S_EFFECT_VALUE sendFloatRecord(std::uint32_t id, float f) {
    S_EFFECT_VALUE record;
    record.id = id;
    record.format = kEffectValueFloatFormat;
    record.value.f = f;
    return record;
}

// {a, 0, b, c}: b fills word 2 (a pointer on 64 bits) and c word 3, as the managers' control
// operations 8 and 9 read them.
S_EFFECT_VALUE sendWordsRecord(std::uint32_t a, std::uintptr_t b, std::uint32_t c) {
    // This record is a plain carrier for three words, so its members do not have their usual
    // meaning here: id holds a, value holds b and getter holds c.
    S_EFFECT_VALUE record;
    record.id = a;
    record.format = 0;
    // Copies the raw bits, so a callback address and a plain number travel the same way.
    std::memcpy(&record.value, &b, sizeof b);
    // Widened to pointer size first, so that the copy below fills all of getter. Copying just the
    // four bytes of c would leave the upper half unset on 64 bits.
    const std::uintptr_t word3 = c;
    static_assert(sizeof record.getter == sizeof word3);
    std::memcpy(&record.getter, &word3, sizeof word3);
    return record;
}

// The flags say what the two pointers mean, and they have to agree with what is passed. The
// request stores the addresses and not the floats, so the caller's arrays must stay valid while
// the message is handled.
S_EMIT_REQUEST sendEmitRequest(std::uint32_t count, std::uint32_t flags, const float* first,
                               const float* second) {
    S_EMIT_REQUEST request;
    request.count = count;
    request.flags = flags;
    request.first = first;
    request.second = second;
    return request;
}

// The manager parameter record {id, pointer to the value}: on 64 bits the pointer travels in
// word 2, where the managers' operations 12 and 13 take it.
bool sendIsManagerParameter(std::uint32_t id) {
    // Ids 3 and 5 and everything above 11 are refused. Readers and writers ask this before they
    // build a record, so a refused id sends nothing.
    switch (id) {
        case 0:
        case 1:
        case 2:
        case 4:
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
        case 11:
            return true;
        default:
            return false;
    }
}

S_EFFECT_VALUE sendManagerParameterRecord(std::uint32_t id, const void* value) {
    S_EFFECT_VALUE record;
    record.id = id;
    // The record holds the address of the caller's value, so one layout serves both directions: a
    // write takes the data from there and a read puts it there. For a read the pointer came in as
    // a non-const one and passes through const only on its way.
    record.value.pointer = value;
    return record;
}

// Finds a child manager inside a nested one, or returns null. The kind is tested before anything
// is read, because words 544 and 560 have the count and table meaning only in kinds 3 and 8. The
// index is then checked against the count, so an empty nested manager has no valid child.
CParticleGroup* sendNestedChild(CParticleGroup* nested, std::uint32_t child) {
    if (nested == nullptr || (nested->kind() != 3 && nested->kind() != 8)) return nullptr;
    if (child >= nested->word(kSendNestedChildCount)) return nullptr;
    std::uint8_t* table = nested->resolve(kSendNestedChildTable);
    if (table == nullptr) return nullptr;
    // Each entry is a signed 32-bit offset counted from the entry itself, not from the start of
    // the table. For child 3 the entry is at table + 12, and an offset of 100 there leads to table
    // + 112.
    std::uint8_t* entry = table + 4 * std::size_t{child};
    std::int32_t offset = 0;
    std::memcpy(&offset, entry, sizeof offset);
    return CParticleGroup::at(entry + offset);
}

// Bypasses containers and effects: the child is looked up and its handler called directly. A bad
// id, a wrong kind, an index out of range or a kind without operations ends the call silently, so
// callers get no sign of failure.
void sendToNested(CParticleGroup* nested, std::uint32_t child, std::uint32_t code, std::uint32_t id,
                  const void* value) {
    if (!sendIsManagerParameter(id)) return;
    CParticleGroup* target = sendNestedChild(nested, child);
    if (target == nullptr) return;
    const S_PARTICLE_GROUP_OPS* ops = particleGroupOps(target->kind());
    if (ops == nullptr) return;
    S_EFFECT_VALUE record = sendManagerParameterRecord(id, value);
    // The target has already been chosen by pointer, so the address bytes are filled with 0xFF
    // instead of naming an index.
    ops->handleMessage(target, kSendEveryone | code, &record, 0);
}

// Compares bits 0 to 127 and stops at the first one set in both. If either set is empty the answer
// is false.
bool sendSharesLowBits(const EffectTechniqueSet& a, const EffectTechniqueSet& b) {
    for (std::size_t t = 0; t < 128; ++t) {
        if (a.test(t) && b.test(t)) return true;
    }
    return false;
}

}  // namespace

// ---- Container senders ----------------------------------------------------------------------

bool CEffectContainer::sendToOne(std::uint32_t code, std::uint32_t effect, std::uint32_t element,
                                 const void* record) {
    // 0xFF in the effect byte would reach every effect; past 0xFF no element can be named.
    if (effect >= m_effectCount || effect >= kEffectIndexAll || element > kEffectIndexAll)
        return false;
    // Bits 0-15 carry the code, 16-23 the effect and 24-31 the element. Code 0x9106 for effect 2
    // and element 5 gives 0x05029106. The checks above keep each index within its byte, so neither
    // spills into its neighbour. An element of 0xFF is let through and addresses all elements of
    // that one effect.
    const std::uint32_t full = (code & 0xFFFFu) | (effect << 16) | (element << 24);
    // The true returned next means that the message was sent. It does not say whether the effect
    // accepted it.
    m_effects[effect]->sendMessage(full, reinterpret_cast<std::uintptr_t>(record), 0);
    return true;
}

// Reaches every emitter in the container with id 18. There is no version for a single emitter
// here.
void CEffectContainer::setEmitterSourceNode1(std::int32_t node) {
    const S_EFFECT_VALUE record = sendIntRecord(kSendEmitterSourceNode1, node);
    broadcast(kSendEveryone | kSendEmitterParameter, &record);
}

void CEffectContainer::setEmitterSourceNode2(std::int32_t node) {
    const S_EFFECT_VALUE record = sendIntRecord(kSendEmitterSourceNode2, node);
    broadcast(kSendEveryone | kSendEmitterParameter, &record);
}

// The result of sendToOne is dropped, so an effect index out of range leaves everything as it was
// without telling the caller.
void CEffectContainer::setEmitterRate(std::uint32_t effect, std::uint32_t element, float rate) {
    const S_EFFECT_VALUE record = sendFloatRecord(kSendEmitterRate, rate);
    sendToOne(kSendEmitterParameter, effect, element, &record);
}

// Without flags both pointers are null, and the request carries nothing but the count.
void CEffectContainer::emitAll(std::uint32_t count) {
    const S_EMIT_REQUEST request = sendEmitRequest(count, 0, nullptr, nullptr);
    broadcast(kSendEveryone | kSendEmitAtPlace, &request);
}

// The first pointer is a position here and a matrix in emitAllAtMatrix. Only the flag tells the
// receiver which, so flag and pointer must be changed together.
void CEffectContainer::emitAllAtPosition(std::uint32_t count, const float* position) {
    const S_EMIT_REQUEST request = sendEmitRequest(count, EMIT_REQUEST_POSITION, position, nullptr);
    broadcast(kSendEveryone | kSendEmitAtPlace, &request);
}

void CEffectContainer::emitAllAtMatrix(std::uint32_t count, const float* matrix) {
    const S_EMIT_REQUEST request = sendEmitRequest(count, EMIT_REQUEST_MATRIX, matrix, nullptr);
    broadcast(kSendEveryone | kSendEmitAtPlace, &request);
}

// Two flags are combined: the position fills the first slot and the direction the second.
void CEffectContainer::emitAllAtPositionToward(std::uint32_t count, const float* position,
                                               const float* direction) {
    const S_EMIT_REQUEST request =
        sendEmitRequest(count, EMIT_REQUEST_POSITION | EMIT_REQUEST_DIRECTION, position, direction);
    broadcast(kSendEveryone | kSendEmitAtPlace, &request);
}

void CEffectContainer::emitAllAtMatrixToward(std::uint32_t count, const float* matrix,
                                             const float* direction) {
    const S_EMIT_REQUEST request =
        sendEmitRequest(count, EMIT_REQUEST_MATRIX | EMIT_REQUEST_DIRECTION, matrix, direction);
    broadcast(kSendEveryone | kSendEmitAtPlace, &request);
}

// The second matrix uses the same slot as the direction in the Toward senders, so one request
// cannot carry both.
void CEffectContainer::emitAllAtMatrices(std::uint32_t count, const float* matrix,
                                         const float* second) {
    const S_EMIT_REQUEST request =
        sendEmitRequest(count, EMIT_REQUEST_MATRIX | EMIT_REQUEST_SECOND_MATRIX, matrix, second);
    broadcast(kSendEveryone | kSendEmitAtPlace, &request);
}

// The emitOne senders build the same requests as the emitAll ones and differ in going through
// sendToOne, which drops the request if the effect does not exist.
void CEffectContainer::emitOne(std::uint32_t effect, std::uint32_t element, std::uint32_t count) {
    const S_EMIT_REQUEST request = sendEmitRequest(count, 0, nullptr, nullptr);
    sendToOne(kSendEmitAtPlace, effect, element, &request);
}

void CEffectContainer::emitOneAtPosition(std::uint32_t effect, std::uint32_t element,
                                         std::uint32_t count, const float* position) {
    const S_EMIT_REQUEST request = sendEmitRequest(count, EMIT_REQUEST_POSITION, position, nullptr);
    sendToOne(kSendEmitAtPlace, effect, element, &request);
}

void CEffectContainer::emitOneAtMatrix(std::uint32_t effect, std::uint32_t element,
                                       std::uint32_t count, const float* matrix) {
    const S_EMIT_REQUEST request = sendEmitRequest(count, EMIT_REQUEST_MATRIX, matrix, nullptr);
    sendToOne(kSendEmitAtPlace, effect, element, &request);
}

// The pointers follow the same slot order as in emitAllAtPositionToward: position first, direction
// second.
void CEffectContainer::emitOneAtPositionToward(std::uint32_t effect, std::uint32_t element,
                                               std::uint32_t count, const float* position,
                                               const float* direction) {
    const S_EMIT_REQUEST request =
        sendEmitRequest(count, EMIT_REQUEST_POSITION | EMIT_REQUEST_DIRECTION, position, direction);
    sendToOne(kSendEmitAtPlace, effect, element, &request);
}

void CEffectContainer::emitOneAtMatrixToward(std::uint32_t effect, std::uint32_t element,
                                             std::uint32_t count, const float* matrix,
                                             const float* direction) {
    const S_EMIT_REQUEST request =
        sendEmitRequest(count, EMIT_REQUEST_MATRIX | EMIT_REQUEST_DIRECTION, matrix, direction);
    sendToOne(kSendEmitAtPlace, effect, element, &request);
}

// As in emitAllAtMatrices, the second matrix takes the place of a direction.
void CEffectContainer::emitOneAtMatrices(std::uint32_t effect, std::uint32_t element,
                                         std::uint32_t count, const float* matrix,
                                         const float* second) {
    const S_EMIT_REQUEST request =
        sendEmitRequest(count, EMIT_REQUEST_MATRIX | EMIT_REQUEST_SECOND_MATRIX, matrix, second);
    sendToOne(kSendEmitAtPlace, effect, element, &request);
}

// The word is read now and its value, not its address, is put into the pointer member. Code that
// handles this record must therefore not follow the pointer. A null argument sends nothing.
void CEffectContainer::setManagerTemplateWord(std::uint32_t id, const std::uint32_t* word) {
    if (word == nullptr) return;
    S_EFFECT_VALUE record;
    record.id = id;
    record.format = kEffectValuePointerFormat;
    record.value.pointer = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(*word));
    broadcast(kSendEveryone | kSendManagerParameter, &record);
}

// The id goes out without the sendIsManagerParameter test, which guards the read and write
// messages that carry an address.
void CEffectContainer::setManagerTemplateInt(std::uint32_t id, std::int32_t value) {
    const S_EFFECT_VALUE record = sendIntRecord(id, value);
    broadcast(kSendEveryone | kSendManagerParameter, &record);
}

void CEffectContainer::setManagerTemplateFloat(std::uint32_t id, float value) {
    const S_EFFECT_VALUE record = sendFloatRecord(id, value);
    broadcast(kSendEveryone | kSendManagerParameter, &record);
}

// The callback's address is passed as an integer in the middle word. A null callback is still
// sent, as 0.
void CEffectContainer::setManagerSourceTarget(std::uint32_t effect, std::uint32_t manager,
                                              std::uint32_t a, ParticleSourceTarget callback,
                                              std::uint32_t c) {
    const S_EFFECT_VALUE record = sendWordsRecord(a, reinterpret_cast<std::uintptr_t>(callback), c);
    sendToOne(kSendManagerSourceTarget, effect, manager, &record);
}

// Same record layout as setManagerSourceTarget with a plain number in the middle word. The message
// code alone tells the receiver which of the two it has.
void CEffectContainer::setManagerControlWords(std::uint32_t effect, std::uint32_t manager,
                                              std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const S_EFFECT_VALUE record = sendWordsRecord(a, b, c);
    sendToOne(kSendManagerControlWords, effect, manager, &record);
}

// The number itself travels in the object pointer. It is made unsigned before it is widened, so a
// negative group is not sign-extended: -1 becomes 0x00000000FFFFFFFF on 64 bits.
void CEffectContainer::setCollisionGroup(std::int32_t group) {
    S_EFFECT_SELECTOR_RECORD record;
    record.selector = kSendSelectorGroup;
    record.object =
        reinterpret_cast<void*>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(group)));
    broadcast(kSendEveryone | kSendManagerSelector, &record);
}

// The mask makes the same trip as the group, and a mask with the top bit set likewise keeps zeros
// in the upper half.
void CEffectContainer::setCollisionMask(std::int32_t mask) {
    S_EFFECT_SELECTOR_RECORD record;
    record.selector = kSendSelectorMask;
    record.object =
        reinterpret_cast<void*>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(mask)));
    broadcast(kSendEveryone | kSendManagerSelector, &record);
}

// ---- Manager parameters ---------------------------------------------------------------------

void CEffectObject::writeManagerParameter(std::uint32_t c, std::uint32_t e, std::uint32_t m,
                                          std::uint32_t id, const void* value) {
    // 0xFF in the element byte would reach every manager.
    if (!sendIsManagerParameter(id) || m >= kEffectIndexAll || manager(c, e, m) == nullptr) return;
    // The manager() lookup has to come first, because m_containers[c] and getEffect(e) are used
    // below without a check of their own.
    S_EFFECT_VALUE record = sendManagerParameterRecord(id, value);
    // The message goes straight to the effect, so the effect byte stays 0 and only the manager
    // index is added: manager 2 gives 0x0200930C.
    m_containers[c].getEffect(e)->sendMessage(kSendManagerWrite | (m << 24),
                                              reinterpret_cast<std::uintptr_t>(&record), 0);
}

void CEffectObject::readManagerParameter(std::uint32_t c, std::uint32_t e, std::uint32_t m,
                                         std::uint32_t id, void* value) {
    // When one of these tests fails, value is left untouched, so a caller who needs a defined
    // result should set it beforehand.
    if (!sendIsManagerParameter(id) || m >= kEffectIndexAll || manager(c, e, m) == nullptr) return;
    S_EFFECT_VALUE record = sendManagerParameterRecord(id, value);
    m_containers[c].getEffect(e)->sendMessage(kSendManagerRead | (m << 24),
                                              reinterpret_cast<std::uintptr_t>(&record), 0);
}

void writeNestedManagerParameter(CParticleGroup* nested, std::uint32_t child, std::uint32_t id,
                                 const void* value) {
    sendToNested(nested, child, kSendManagerWrite, id, value);
}

// Like readManagerParameter this reports nothing. An unknown id or child leaves value as the
// caller set it.
void readNestedManagerParameter(CParticleGroup* nested, std::uint32_t child, std::uint32_t id,
                                void* value) {
    sendToNested(nested, child, kSendManagerRead, id, value);
}

// ---- Technique sets -------------------------------------------------------------------------

const EffectTechniqueSet& effectThirdTechniqueMask() {
    // Built by the first call and constant from then on. Unlike the depth mask it needs no
    // initEffectTechniqueMasks beforehand.
    static const EffectTechniqueSet mask = [] {
        EffectTechniqueSet set;
        for (const std::size_t t : {13u, 14u, 15u, 16u, 33u, 64u, 71u, 74u, 76u}) set.set(t);
        return set;
    }();
    return mask;
}

// The depth mask is filled by initEffectTechniqueMasks, so the answer means something only after
// that has run.
bool testDepthTechniqueMask(const EffectTechniqueSet& set) {
    return sendSharesLowBits(set, effectDepthMask());
}

bool testThirdTechniqueMask(const EffectTechniqueSet& set) {
    return sendSharesLowBits(set, effectThirdTechniqueMask());
}

bool techniqueSetsShareBit(const EffectTechniqueSet& a, const EffectTechniqueSet& b) {
    return sendSharesLowBits(a, b);
}

// ---- Vertex elements ------------------------------------------------------------------------

bool sameVertexElements(const S_DX9_GD_VERTEX_ELEMENT* a, std::uint32_t countA,
                        const S_DX9_GD_VERTEX_ELEMENT* b, std::uint32_t countB) {
    if (countA != countB) return false;
    // Two empty lists are equal whatever their pointers are, so this comes before the null test.
    if (countA == 0) return true;
    // With a nonzero count, a null list equals only another null list. This also keeps the loop
    // from reading through null.
    if (a == nullptr || b == nullptr) return a == b;
    for (std::uint32_t i = 0; i < countA; ++i) {
        // Elements are compared position by position, so the same elements in another order count
        // as different. Only these four members take part, which is why the structs are not
        // compared as raw bytes.
        if (a[i].stream != b[i].stream || a[i].offset != b[i].offset || a[i].type != b[i].type ||
            a[i].usage != b[i].usage) {
            return false;
        }
    }
    return true;
}

}  // namespace mgfx
