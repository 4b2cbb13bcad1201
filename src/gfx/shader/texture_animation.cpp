// Texture animation accessories, the per-draw offset computation and the creators.
#include "gfx/shader/texture_animation.h"

#include <cmath>
#include <new>

#include "gfx/shader/shader.h"
#include "gfx/shader/shader_file.h"
#include "gfx/shader/shader_state_manager.h"

namespace mgfx {

namespace {

// The frame sheet is off while columns, rows or seconds per frame are this close to zero.
constexpr float kSheetEpsilon = 1.1920929e-05f;

// Two entries per kind, in kind order: 2k is the scroll vector and 2k + 1 the frame sheet. The
// accessories link a slice of this table by index, so its order has to agree with
// kTexAnimationAccessoryNames and kKindClasses. Kind 7, for example, owns entries 14 and 15,
// "txS2" and "txCrS2".
const SShaderParamDesc kTexAnimationNames[2 * kTextureAnimationKinds] = {
    {"txC0", 0, SHADER_PARAM_FLOAT4, 0}, {"txCrC0", 0, SHADER_PARAM_FLOAT4, 0},
    {"txC1", 0, SHADER_PARAM_FLOAT4, 0}, {"txCrC1", 0, SHADER_PARAM_FLOAT4, 0},
    {"txC2", 0, SHADER_PARAM_FLOAT4, 0}, {"txCrC2", 0, SHADER_PARAM_FLOAT4, 0},
    {"txC3", 0, SHADER_PARAM_FLOAT4, 0}, {"txCrC3", 0, SHADER_PARAM_FLOAT4, 0},
    {"txNm", 0, SHADER_PARAM_FLOAT4, 0}, {"txCrNm", 0, SHADER_PARAM_FLOAT4, 0},
    {"txS0", 0, SHADER_PARAM_FLOAT4, 0}, {"txCrS0", 0, SHADER_PARAM_FLOAT4, 0},
    {"txS1", 0, SHADER_PARAM_FLOAT4, 0}, {"txCrS1", 0, SHADER_PARAM_FLOAT4, 0},
    {"txS2", 0, SHADER_PARAM_FLOAT4, 0}, {"txCrS2", 0, SHADER_PARAM_FLOAT4, 0},
    {"txS3", 0, SHADER_PARAM_FLOAT4, 0}, {"txCrS3", 0, SHADER_PARAM_FLOAT4, 0},
    {"txEm", 0, SHADER_PARAM_FLOAT4, 0}, {"txCrEm", 0, SHADER_PARAM_FLOAT4, 0},
    {"txGl", 0, SHADER_PARAM_FLOAT4, 0}, {"txCrGl", 0, SHADER_PARAM_FLOAT4, 0},
    {"txOc", 0, SHADER_PARAM_FLOAT4, 0}, {"txCrOc", 0, SHADER_PARAM_FLOAT4, 0},
};

// Indexed by kind, in the same order as the parameter pairs above.
const char* const kTexAnimationAccessoryNames[kTextureAnimationKinds] = {
    "TexAnimationColor0",      "TexAnimationColor1",        "TexAnimationColor2",
    "TexAnimationColor3",      "TexAnimationNormalMap",     "TexAnimationShader0",
    "TexAnimationShader1",     "TexAnimationShader2",       "TexAnimationShader3",
    "TexAnimationEmissiveMap", "TexAnimationGlossinessMap", "TexAnimationOcclusionMap",
};

// The kind whose pair a shader-texture class of usage code N declares.
constexpr std::uint32_t kindOfUsage(std::uint32_t usage) {
    // Usage 130 gives 5 + 2 = 7, the kind named "TexAnimationShader2". The default is reached by
    // the one other instantiated code, 5, so a newly instantiated usage needs its own case here.
    switch (usage) {
        case 3:
            return 4;
        case 128:
        case 129:
        case 130:
        case 131:
            return 5 + (usage - 128);
        case 19:
            return 9;
        case 25:
            return 10;
        default:
            return 11;  // 5: occlusion
    }
}

// Puts a slice of kTexAnimationNames in front of the list. Its indices continue where the head's
// end: after a head with base 3 and count 2 the new base is 5, and without a head it is 0. The
// result points to the previous head, which must therefore stay alive as long as the list is used.
SShaderParamTable linkNames(const SShaderParamTable* head, std::uint32_t firstName,
                            std::uint32_t count) {
    return {head, head ? head->base + head->count : 0, count, kTexAnimationNames + firstName};
}

void clearParameters(CShader* shader, std::uint32_t first, std::uint32_t count) {
    CShaderParameterBlock* block = shader ? shader->ownBlock() : nullptr;
    // No shader or no own block means there is nothing to clear; callers still report ready.
    if (!block) return;
    const float zero[4] = {0, 0, 0, 0};
    for (std::uint32_t i = 0; i < count; ++i) setCachedShaderVector(block, first + i, zero);
}

// The fractional part with the sign of v, kept as a float.
float fractionOf(double v) {
    // modf cuts towards zero, so 1.25 gives 0.25 and -1.25 gives -0.25. The whole part is not
    // needed.
    double whole = 0.0;
    return static_cast<float>(std::modf(v, &whole));
}

// trunc(v) when it is finite and fits a 32-bit integer.
bool truncatedInt(double v, std::int64_t& out) {
    // Infinity and NaN are turned away first; NaN would pass the range test below, as both
    // comparisons are false for it.
    if (!std::isfinite(v)) return false;
    const double t = std::trunc(v);
    // The range is tested after truncation, so 2147483647.9 still fits. It has to come before the
    // cast, which is undefined for values out of range; on failure out is left as it was.
    if (t < -2147483648.0 || t > 2147483647.0) return false;
    out = static_cast<std::int64_t>(t);
    return true;
}

// One binding list entry: codes, sampler register, coordinate set.
struct TexAnimationBinding {
    // The two usage codes by which the accessories recognise their texture.
    std::uint16_t first, second;
    std::int16_t stage;
};

// Puts the low byte first, so the result depends neither on the byte order of the machine nor on
// the alignment of p.
std::uint16_t readHalf(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// Calls f for each binding of the shader's selected technique, in list order.
template <class F>
void forEachBinding(const CShader* shader, F f) {
    const CShaderFile* data = shader ? shader->data() : nullptr;
    // List 0 stands for no bindings, so f is not called at all.
    if (!data || shader->bindingList() == 0) return;
    const std::uint16_t count = data->bindingCount(shader->bindingList());
    const std::uint8_t* entries = data->bindingEntries(shader->bindingList());
    if (!entries) return;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Records are 12 bytes apart; the codes are at offsets 0 and 2 and the coordinate set at
        // 6. The set is signed, so 0xFFFF is read as -1.
        const std::uint8_t* r = entries + 12 * std::size_t{i};
        f(TexAnimationBinding{readHalf(r), readHalf(r + 2),
                              static_cast<std::int16_t>(readHalf(r + 6))});
    }
}

}  // namespace

bool applyTextureAnimation(CShader* shader, std::uint32_t scroll, std::int32_t stage) {
    // Another stage would name a different parameter of the global block.
    if (!shader || stage < 0 || stage > 7) return false;
    // The timer and the target register are in the manager's global block, the scroll and sheet
    // vectors in the shader's own. With either block absent nothing is written.
    CShaderStateManager* states = shader->stateManager();
    CShaderParameterBlock* global =
        states ? states->block(CShaderStateManager::BLOCK_GLOBAL) : nullptr;
    CShaderParameterBlock* own = shader->ownBlock();
    if (!global || !own) return false;
    // Two coordinate sets share a register: sets 4 and 5 both give G_TXTRS01 + 2.
    const std::uint32_t d = CShaderStateManager::G_TXTRS01 + static_cast<std::uint32_t>(stage) / 2;
    // One bit per global parameter tells whether the technique uses it; an unused register is left
    // alone.
    if (!(global->m_used & (std::uint64_t{1} << d))) return false;
    const SShaderParamSlot* timer = global->slot(CShaderStateManager::G_TIMER);
    const SShaderParamSlot* scrollSlot = own->slot(scroll);
    const SShaderParamSlot* sheetSlot = own->slot(scroll + 1);
    const SShaderParamSlot* target = global->slot(d);
    if (!timer || !scrollSlot || !sheetSlot || !target) return false;

    // The time is y * z + x, held in three parts and not summed here, so that the whole turns of z
    // can be dropped before multiplying by y.
    const double x = timer->value.f[0], y = timer->value.f[1], z = timer->value.f[2];
    const float* s = scrollSlot->value.f;
    const float* sheet = sheetSlot->value.f;
    const double su = s[0], sv = s[1], ou = s[2], ov = s[3];
    // This is the fraction of time * speed + offset, as long as y is a whole number. With x = 0.5,
    // y = 2, z = 5, speed 0.25 and offset 0.1: z * su = 1.25 leaves 0.25, then 0.5 + 0.1 + 0.125 =
    // 0.725. The direct way, 10.5 * 0.25 + 0.1 = 2.725, has the same fraction, but the inner step
    // keeps the numbers small.
    float u = fractionOf(static_cast<double>(fractionOf(z * su)) * y + ou + x * su);
    float v = fractionOf(static_cast<double>(fractionOf(z * sv)) * y + ov + x * sv);

    const float cols = sheet[0], rows = sheet[1], spf = sheet[2], start = sheet[3];
    // The absolute values let negative settings through; what is excluded is division by something
    // close to zero. A cleared sheet vector thus means plain scrolling.
    if (std::fabs(cols) > kSheetEpsilon && std::fabs(rows) > kSheetEpsilon &&
        std::fabs(spf) > kSheetEpsilon) {
        std::int64_t frame = 0, cells = 0, columns = 0;
        // The frame is time / seconds per frame + start, with the time again taken in parts. The
        // zero tests are needed besides the epsilon: 0.5 columns pass that but truncate to 0,
        // which would then be a divisor. If a value does not fit, the scroll offset is still
        // written.
        if (truncatedInt(z / spf * y + start + x / spf, frame) &&
            truncatedInt(static_cast<double>(rows) * cols, cells) && truncatedInt(cols, columns) &&
            cells != 0 && columns != 0) {
            // Frames wrap around the sheet and run along a row first. With 4 columns and 2 rows,
            // frame 13 becomes cell 5, which is column 1 and row 1, adding 0.25 to u and 0.5 to v.
            // A negative frame keeps its sign in % and moves the offset the other way.
            const std::int64_t f = frame % cells;
            u += static_cast<float>(f % columns) / cols;
            v += static_cast<float>(f / columns) / rows;
        }
    }

    const float* old = target->value.f;
    // Starts from the current register so that the half of the other coordinate set survives the
    // write.
    float out[4] = {old[0], old[1], old[2], old[3]};
    // Even sets use the first two components, odd sets the last two; set 5 writes out[2] and
    // out[3].
    const int half = (stage & 1) ? 2 : 0;
    out[half] = u;
    out[half + 1] = v;
    setCachedShaderVector(global, d, out);
    return true;
}

// ---- Colour layers ---------------------------------------------------------------------------

template <std::uint32_t N>
const SShaderParamTable* CColorTexAnimationAccTemplate<N>::linkParameterNames(
    const SShaderParamTable* head) {
    // The list gets the address of this member, so the accessory must not move or go away while
    // the list is in use. The base stored here is what isReady and onCommit work with, so linking
    // comes before both.
    m_names = linkNames(head, 2 * N, 2);
    return &m_names;
}

template <std::uint32_t N>
bool CColorTexAnimationAccTemplate<N>::isReady(CShader* shader) {
    // Zero in both vectors means no scrolling and no frame sheet until somebody sets them.
    clearParameters(shader, m_names.base, 2);
    return true;
}

template <std::uint32_t N>
void CColorTexAnimationAccTemplate<N>::onCommit(CShader* shader) {
    // The result is ignored: false just means that the current technique has no use for this
    // register.
    applyTextureAnimation(shader, m_names.base, static_cast<std::int32_t>(N));
}

// ---- Shader textures -------------------------------------------------------------------------

template <std::uint32_t N>
const SShaderParamTable* CShaderTexAnimationAccTemplate<N>::linkParameterNames(
    const SShaderParamTable* head) {
    // The template argument is a usage code, not a kind. 25, for example, becomes kind 10 and
    // links "txGl" and "txCrGl".
    m_names = linkNames(head, 2 * kindOfUsage(N), 2);
    return &m_names;
}

template <std::uint32_t N>
bool CShaderTexAnimationAccTemplate<N>::isReady(CShader* shader) {
    // The frame-sheet vector keeps what it holds.
    clearParameters(shader, m_names.base, 1);
    return true;
}

template <std::uint32_t N>
void CShaderTexAnimationAccTemplate<N>::onCommit(CShader* shader) {
    // Until onSetupTechnique has found a binding there is no coordinate set to write to, and the
    // commit does nothing.
    if (m_hasStage) applyTextureAnimation(shader, m_names.base, m_stage);
}

template <std::uint32_t N>
void CShaderTexAnimationAccTemplate<N>::onSetupTechnique(CShader* shader) {
    bool found = false;
    forEachBinding(shader, [&](const TexAnimationBinding& b) {
        // forEachBinding has no way to stop early, so the flag makes the first match in list order
        // the one that counts.
        if (found) return;
        // Usage 5 also accepts 11, but looks at the first code alone; the other usages match in
        // either position.
        const bool match =
            N == 5 ? (b.first == 5 || b.first == 11) : (b.first == N || b.second == N);
        if (!match) return;
        found = true;
        m_hasStage = true;
        m_stage = b.stage;
    });
}

// The member templates are defined in this source file, so each argument used elsewhere has to be
// instantiated here or it will not link.
template class CColorTexAnimationAccTemplate<0>;
template class CColorTexAnimationAccTemplate<1>;
template class CColorTexAnimationAccTemplate<2>;
template class CColorTexAnimationAccTemplate<3>;
template class CShaderTexAnimationAccTemplate<3>;
template class CShaderTexAnimationAccTemplate<128>;
template class CShaderTexAnimationAccTemplate<129>;
template class CShaderTexAnimationAccTemplate<130>;
template class CShaderTexAnimationAccTemplate<131>;
template class CShaderTexAnimationAccTemplate<19>;
template class CShaderTexAnimationAccTemplate<25>;
template class CShaderTexAnimationAccTemplate<5>;

// ---- All kinds -------------------------------------------------------------------------------

CGeneralTexAnimationAccessory::CGeneralTexAnimationAccessory() {
    // Set 0 is a valid coordinate set, so "none" needs a value outside the range.
    for (std::int32_t& s : m_stages) s = -1;
}

const SShaderParamTable* CGeneralTexAnimationAccessory::linkParameterNames(
    const SShaderParamTable* head) {
    // Links the whole name table, which puts kind i's pair at base + 2i, the index that onCommit
    // computes.
    m_names = linkNames(head, 0, 2 * kTextureAnimationKinds);
    return &m_names;
}

bool CGeneralTexAnimationAccessory::isReady(CShader* shader) {
    clearParameters(shader, m_names.base, 2 * kTextureAnimationKinds);
    return true;
}

void CGeneralTexAnimationAccessory::onCommit(CShader* shader) {
    // Kinds are applied in ascending order and each write replaces the half it targets, so of two
    // kinds on the same coordinate set the higher one is what remains.
    for (std::uint32_t i = 0; i < kTextureAnimationKinds; ++i)
        if (m_stages[i] >= 0) applyTextureAnimation(shader, m_names.base + 2 * i, m_stages[i]);
}

void CGeneralTexAnimationAccessory::onSetupTechnique(CShader* shader) {
    // Cleared before the shader is looked at, so kinds the new technique does not bind stop
    // writing.
    for (std::int32_t& s : m_stages) s = -1;
    if (!shader) return;
    // The colour layers take their own coordinate sets; only four kinds are colour layers.
    const std::uint32_t layers = shader->state4().count < 4 ? shader->state4().count : 4;
    for (std::uint32_t i = 0; i < layers; ++i) m_stages[i] = static_cast<std::int32_t>(i);
    forEachBinding(shader, [&](const TexAnimationBinding& b) {
        // One binding serves one kind at most, and the first code is tested before the second:
        // codes 3 and 25 together go to kind 4, not 10. Code 129 gives 5 + 1 = 6.
        std::int32_t entry = -1;
        if (b.first == 3)
            entry = 4;
        else if (b.first >= 128 && b.first <= 131)
            entry = 5 + (b.first - 128);
        else if (b.first == 19)
            entry = 9;
        else if (b.first == 5 || b.first == 11)
            entry = 11;
        else if (b.second == 25)
            entry = 10;
        // A later binding for the same kind overwrites an earlier one, so here the last in the
        // list counts, unlike in the single-kind accessories.
        if (entry >= 0) m_stages[entry] = b.stage;
    });
}

// ---- Creators --------------------------------------------------------------------------------

namespace {

// Builds the accessory in memory supplied by the caller, which must be aligned for A and at least
// as large as the size listed beside this function in KindClass.
template <class A>
CShaderAccessory* constructIn(void* memory) {
    return new (memory) A();
}

// Size and constructor of one accessory class. Keeping them together lets a single creator class
// serve all kinds without a switch.
struct KindClass {
    std::size_t size;
    CShaderAccessory* (*construct)(void*);
};

// Takes both values from the same A, so the size reported and the object built cannot disagree.
template <class A>
constexpr KindClass kindClass() {
    return {sizeof(A), &constructIn<A>};
}

// Indexed by kind. The arguments from the fifth row on are usage codes, and each row has to map
// back to its own index through kindOfUsage: row 9 holds usage 19, which gives 9.
const KindClass kKindClasses[kTextureAnimationKinds] = {
    kindClass<CColorTexAnimationAccTemplate<0>>(),
    kindClass<CColorTexAnimationAccTemplate<1>>(),
    kindClass<CColorTexAnimationAccTemplate<2>>(),
    kindClass<CColorTexAnimationAccTemplate<3>>(),
    kindClass<CShaderTexAnimationAccTemplate<3>>(),
    kindClass<CShaderTexAnimationAccTemplate<128>>(),
    kindClass<CShaderTexAnimationAccTemplate<129>>(),
    kindClass<CShaderTexAnimationAccTemplate<130>>(),
    kindClass<CShaderTexAnimationAccTemplate<131>>(),
    kindClass<CShaderTexAnimationAccTemplate<19>>(),
    kindClass<CShaderTexAnimationAccTemplate<25>>(),
    kindClass<CShaderTexAnimationAccTemplate<5>>(),
};

}  // namespace

const char* textureAnimationAccessoryName(std::uint32_t kind) {
    return kind < kTextureAnimationKinds ? kTexAnimationAccessoryNames[kind] : nullptr;
}

// The remainder keeps the table lookups in bounds for any number: 13 becomes kind 1.
// textureAnimationAccessoryName answers null for it instead.
CTextureAnimationAccessoryCreator::CTextureAnimationAccessoryCreator(std::uint32_t kind)
    : CShaderAccessoryCreator(kTexAnimationAccessoryNames[kind % kTextureAnimationKinds]),
      m_kind(kind % kTextureAnimationKinds) {}

std::uint32_t CTextureAnimationAccessoryCreator::getParameterCount(
    const std::uint8_t* /*record*/) const {
    // Has to equal the count that the accessory passes to linkNames: one scroll and one
    // frame-sheet vector.
    return 2;
}

std::size_t CTextureAnimationAccessoryCreator::getAccessorySize(
    const std::uint8_t* /*record*/) const {
    return kKindClasses[m_kind].size;
}

CShaderAccessory* CTextureAnimationAccessoryCreator::createAccessory(
    void* memory, const std::uint8_t* /*record*/) {
    // Expects memory of the size that getAccessorySize gives for the same creator, as both read
    // the same row.
    return kKindClasses[m_kind].construct(memory);
}

CGeneralTextureAnimationAccessoryCreator::CGeneralTextureAnimationAccessoryCreator()
    : CShaderAccessoryCreator("TexAnimationAll") {}

std::uint32_t CGeneralTextureAnimationAccessoryCreator::getParameterCount(
    const std::uint8_t* /*record*/) const {
    // All pairs at once, again the same count as in the accessory's linkParameterNames.
    return 2 * kTextureAnimationKinds;
}

std::size_t CGeneralTextureAnimationAccessoryCreator::getAccessorySize(
    const std::uint8_t* /*record*/) const {
    return sizeof(CGeneralTexAnimationAccessory);
}

CShaderAccessory* CGeneralTextureAnimationAccessoryCreator::createAccessory(
    void* memory, const std::uint8_t* /*record*/) {
    return new (memory) CGeneralTexAnimationAccessory();
}

void registerTextureAnimationAccessories() {
    // Constructed in kind order; they leave the registry at program end.
    static CTextureAnimationAccessoryCreator creators[kTextureAnimationKinds] = {
        CTextureAnimationAccessoryCreator(0),  CTextureAnimationAccessoryCreator(1),
        CTextureAnimationAccessoryCreator(2),  CTextureAnimationAccessoryCreator(3),
        CTextureAnimationAccessoryCreator(4),  CTextureAnimationAccessoryCreator(5),
        CTextureAnimationAccessoryCreator(6),  CTextureAnimationAccessoryCreator(7),
        CTextureAnimationAccessoryCreator(8),  CTextureAnimationAccessoryCreator(9),
        CTextureAnimationAccessoryCreator(10), CTextureAnimationAccessoryCreator(11),
    };
}

void registerTextureAnimationAllAccessory() {
    // A local static is constructed on the first call, so calling again does not add a second
    // creator.
    static CGeneralTextureAnimationAccessoryCreator creator;
}

}  // namespace mgfx
