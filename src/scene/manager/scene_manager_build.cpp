// The scene manager's per-frame render-list build: visibility, animation, depth buckets and the
// model records handed to the coordinators.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gfx/device/device_resources.h"
#include "gfx/model/camera.h"
#include "gfx/model/model_object.h"
#include "gfx/scene/coordinator.h"
#include "gfx/scene/primset.h"
#include "scene/chara/chara_base.h"
#include "scene/coordinator/scene_coordinators.h"
#include "scene/manager/scene_manager.h"
#include "system/files/resource_service.h"

namespace vantor {

namespace {

using SceneBuildCoordinator = mgfx::CSceneCoordinatorTemplate<mgfx::SPrimSetEntry>;
using SceneBuildLightMapCoordinator = mgfx::CSceneCoordinatorLightMap<mgfx::SLightMapPrimSetEntry>;

// Words set aside at the front of each work frame, ahead of the first record.
constexpr std::uint32_t kSceneBuildHeaderWords = 3;
// The work buffer is counted in 4-byte words, so the record size is converted from bytes here.
constexpr std::uint32_t kSceneBuildRecordWords = sizeof(mgfx::S_SG_MODEL_RECORD) / 4;
// Bit of a drawable's renderFlags that sends its records to the second partition even at full
// alpha.
constexpr std::uint32_t kSceneBuildSecondFlag = 1u << 27;
// Highest bucket index; with bucket 0 this gives 128 depth buckets.
constexpr std::uint32_t kSceneBuildLastBucket = 127;
// Indices a worker takes per claim. A larger chunk touches the shared counter less often but
// spreads the work less evenly.
constexpr std::uint32_t kSceneBuildClaimChunk = 16;

// Negative kinds count as kind 0, so -3 becomes 0 and can serve as an index. There is no upper
// limit here; callers compare the result with their own kind count.
std::int32_t sceneBuildKind(std::int32_t kind) { return std::max<std::int32_t>(kind, 0); }

// Drawables the build looks at: with a model and active.
bool sceneBuildTakesPart(const VNCharacterBase* drawable) {
    // The pointer tests come first, so lists may hold null entries. Drawables that fail this are
    // skipped by all the jobs that use sceneBuildClaim and keep their old inView and viewDepth.
    return drawable != nullptr && drawable->model != nullptr && drawable->active;
}

// Whether the drawable is drawn this frame (the same test for the masks and the insertion).
bool sceneBuildDrawn(const VNCharacterBase* drawable, float minDepth) {
    // The depth test is written as a negated less-than so that a NaN depth passes it;
    // buildRenderLists then puts such a drawable in bucket 0. An alpha of exactly 0 drops the
    // drawable, while any other value keeps it.
    return sceneBuildTakesPart(drawable) && drawable->inView && drawable->visible &&
           !drawable->hidden && drawable->color.w != 0.0f && !(drawable->viewDepth < minDepth);
}

// Runs fn on every claimed drawable until the list is used up. Workers claim a few indices at
// a time, so that they do not contend on the counter for every drawable.
template <class Fn>
void sceneBuildClaim(VNSceneBuildJob& job, Fn&& fn) {
    // Without a list or counter the worker returns at once and leaves the finished flag as it was.
    if (job.list == nullptr || job.counter == nullptr) return;
    const std::vector<VNCharacterBase*>& list = *job.list;
    for (;;) {
        // The atomic add alone gives each worker its own range, so relaxed order is enough. With
        // 40 drawables the claims start at 0, 16 and 32, and a claim that gets 48 ends the loop.
        // The counter stays past the end, so it must be reset before the next job.
        const std::uint32_t first =
            job.counter->fetch_add(kSceneBuildClaimChunk, std::memory_order_relaxed);
        if (first >= list.size()) break;
        // The last chunk is cut to the list size: with 40 drawables the claim at 32 covers 32 to
        // 39.
        const std::size_t end = std::min<std::size_t>(list.size(), first + kSceneBuildClaimChunk);
        for (std::size_t index = first; index < end; ++index) {
            VNCharacterBase* drawable = list[index];
            if (sceneBuildTakesPart(drawable)) fn(*drawable);
        }
    }
    // Set by the first worker that finds the list used up. Others may still be working on their
    // last chunk, so this means that all indices are claimed, not that all the work is done.
    job.finished.store(true, std::memory_order_release);
}

}  // namespace

// Overwrites the whole record, including its next link, so the caller must link the record into a
// bucket after this call. The record keeps a pointer to the model rather than a copy, so the model
// has to outlive the record's use.
void VNSceneManager::fillModelRecord(mgfx::S_SG_MODEL_RECORD& record, mgfx::CModelObject& model,
                                     std::int16_t mode, float depthKey, std::int16_t shaderNumber) {
    std::memset(&record, 0, sizeof record);
    const std::uint8_t index = model.materialIndex;
    // Two material words exist, so an index of 2 or more gives word 0. The index itself is still
    // stored unchanged in the record.
    record.materialWord = index < 2 ? model.materialWords[index] : 0;
    // Both skinning entries must be 1 to get six rows; any other combination gives three.
    record.boneRows = (model.skinning[0] == 1 && model.skinning[1] == 1) ? 6 : 3;
    std::memcpy(record.stateBytes, model.stateBytes, sizeof record.stateBytes);
    record.caster = 0;
    record.materialIndex = index;
    record.mode = mode;
    record.depthKey = depthKey;
    record.flags = 0;
    record.shaderNumber = shaderNumber;
    record.color = defaultPrimSetDrawState().color;
    record.instanceRecord = nullptr;
    record.instanceSlot = 0;
    record.words = model.drawWords;
    record.model = &model;
}

// Decides inView and poses the bones of each claimed drawable. It can run on several threads at
// once, because each list index goes to one worker and the job itself is only read, apart from its
// counter and finished flag.
void VNSceneManager::runVisibilityJob(VNSceneBuildJob& job) {
    sceneBuildClaim(job, [&job](VNCharacterBase& drawable) {
        drawable.inView = false;
        const std::int32_t kind = sceneBuildKind(drawable.coordinatorKind);
        bool inView = true;
        // Kinds from 10 up to kKinds skip the frustum test and stay in view.
        if (kind < 10 || kind >= static_cast<std::int32_t>(kKinds)) {
            // The box is tested only if culling is on and nothing exempts the drawable. cullFlags
            // of 1 asks for the test, 0 does not ask for it, and 3 asks but is overruled by bit 2.
            // A parent or a positive forceVisible also keeps the drawable.
            const bool keep = !job.culling || (drawable.cullFlags & 2u) != 0 ||
                              (drawable.cullFlags & 1u) == 0 || drawable.parent != nullptr ||
                              drawable.forceVisible > 0;
            if (!keep) {
                mgfx::SCollisionBox box;
                Vector4 axes[3];
                std::memcpy(axes, drawable.bounds.axes, sizeof axes);
                // A mirrored placement gives negative extents; they count as their size.
                const Vector4& h = drawable.bounds.halfExtents;
                box.set(drawable.bounds.centre, axes,
                        Vector4{std::fabs(h.x), std::fabs(h.y), std::fabs(h.z), 0.0f});
                inView = mgfx::CFrustum::intersectsShape(job.frustum, box);
            }
        }
        // Stored before the bones are posed, and the pose does not depend on it: a culled drawable
        // is still animated, so its pose is current when it comes back into view.
        drawable.inView = inView;
        if (!drawable.bonesFrozen) drawable.updateBones(job.frameValue);
    });
}

// Runs as a pass of its own after the visibility job, so the bones are posed before the world
// matrices are updated. Drawables out of view are included.
void VNSceneManager::runWorldMatrixJob(VNSceneBuildJob& job) {
    sceneBuildClaim(job, [](VNCharacterBase& drawable) { drawable.updateWorldMatrix(); });
}

// Measures how far each drawable lies along the view direction and widens this worker's range.
// Drawables that will not be drawn count too, so the nearest drawn one need not land in bucket 0.
void VNSceneManager::runDepthJob(VNSceneBuildJob& job, VNSceneDepthRange& range) {
    // Kept locally and written once: the workers' ranges share a cache line.
    VNSceneDepthRange seen = range;
    sceneBuildClaim(job, [&job, &seen](VNCharacterBase& drawable) {
        const float* position = &drawable.transforms[0].translation.x;
        float depth = 0.0f;
        // Dot product of the view direction and the offset from the eye. With the eye at z -10
        // looking along +z, a drawable at z 2 gets depth 12. Without a camera the direction is
        // zero and so is the depth.
        for (int k = 0; k < 3; ++k) depth += job.viewDirection[k] * (position[k] - job.eye[k]);
        drawable.viewDepth = depth;
        // The running value is the first argument on purpose: comparing with a NaN depth is false,
        // so min and max return the old value and the range stays usable.
        seen.minDepth = std::min(seen.minDepth, depth);
        seen.maxDepth = std::max(seen.maxDepth, depth);
        // Called here because the world matrix job has finished by now; it runs for drawables out
        // of view as well.
        drawable.afterWorldMatrix(job.frameValue);
    });
    range = seen;
}

namespace {

// Arguments shared by all workers of one job. It lives on the stack of runJobOnWorkers, so it is
// valid only until that call returns.
struct SceneBuildWorkContext {
    VNSceneManager* manager;
    std::uint32_t which;
    std::vector<VNSceneDepthRange>* ranges;
};

// Entry point handed to the worker pool, with the signature that pool expects. The worker number
// matters only for the depth job, where it picks the range to write.
void sceneBuildWork(void* context, std::uint32_t worker) {
    auto& work = *static_cast<SceneBuildWorkContext*>(context);
    VNSceneBuildJob& job = work.manager->buildJob;
    switch (work.which) {
        case VNSceneManager::kSceneJobVisibility:
            VNSceneManager::runVisibilityJob(job);
            break;
        case VNSceneManager::kSceneJobWorldMatrix:
            VNSceneManager::runWorldMatrixJob(job);
            break;
        case VNSceneManager::kSceneJobDepth:
            // A worker without a range of its own claims nothing, which leaves its share to the
            // others.
            if (worker < work.ranges->size()) {
                VNSceneManager::runDepthJob(job, (*work.ranges)[worker]);
            }
            break;
        // Any other job number runs the caster job, which works on the manager rather than on the
        // shared job alone.
        default:
            work.manager->runCasterJob();
            break;
    }
}

}  // namespace

// Runs one job to its end and merges the depth ranges. buildJob.counter must be set beforehand, as
// it is used without a null test. workers.run must return only after all workers are done, because
// the context is a local and the ranges are read straight afterwards.
void VNSceneManager::runJobOnWorkers(std::uint32_t which) {
    buildJob.counter->store(0, std::memory_order_relaxed);
    buildJob.finished = false;
    // At least one worker is counted, so a missing pool or a count of 0 still gets the job done on
    // the calling thread.
    const std::uint32_t count =
        workers.run != nullptr ? std::max<std::uint32_t>(workers.count, 1) : 1;
    std::vector<VNSceneDepthRange>& ranges = m_depthRanges;
    ranges.assign(count, VNSceneDepthRange{});
    SceneBuildWorkContext context{this, which, &ranges};
    if (count > 1) {
        workers.run(workers.user, count, &sceneBuildWork, &context);
    } else {
        sceneBuildWork(&context, 0);
    }
    // Merges into the limits already in buildJob, so these have to be reset once per frame before
    // the first job.
    for (const VNSceneDepthRange& range : ranges) {
        buildJob.minDepth = std::min(buildJob.minDepth, range.minDepth);
        buildJob.maxDepth = std::max(buildJob.maxDepth, range.maxDepth);
    }
}

// Reserves the header words and saves the cursor for releaseWorkFrame. When there is no room it
// returns false and changes nothing, so there is then nothing to release.
bool VNSceneManager::openWorkFrame(SceneWorkFrame& frame) {
    if (workBuffer == nullptr || workBufferUsed + kSceneBuildHeaderWords > workBufferCapacity)
        return false;
    frame.start = workBuffer;
    frame.used = workBufferUsed;
    // Base from which takeModelRecord measures the running size of this frame.
    m_buildFrameUsed = workBufferUsed;
    workBuffer += kSceneBuildHeaderWords;
    workBufferUsed += kSceneBuildHeaderWords;
    return true;
}

// Frees all records of the frame at once by moving the cursor back. Pointers to them must not be
// used afterwards.
void VNSceneManager::releaseWorkFrame(const SceneWorkFrame& frame) {
    workBuffer = frame.start;
    workBufferUsed = frame.used;
}

// Takes the next record from the open work frame, or returns null and leaves the cursor alone when
// the buffer is full. The memory is not cleared; fillModelRecord does that.
mgfx::S_SG_MODEL_RECORD* VNSceneManager::takeModelRecord() {
    // Records hold pointers: keep them aligned inside the block.
    const auto address = reinterpret_cast<std::uintptr_t>(workBuffer);
    constexpr std::uintptr_t align = alignof(mgfx::S_SG_MODEL_RECORD);
    // Words to skip up to the next aligned address. With an alignment of 8, an address ending 4
    // bytes past a boundary gives 1 word; an aligned one gives 0, thanks to the second modulo.
    const auto pad = static_cast<std::uint32_t>((align - address % align) % align / 4);
    // The record, then one word for the running size.
    if (workBufferUsed + pad + kSceneBuildRecordWords + 1 > workBufferCapacity) return nullptr;
    auto* record = reinterpret_cast<mgfx::S_SG_MODEL_RECORD*>(workBuffer + pad);
    workBuffer += pad + kSceneBuildRecordWords;
    // The running size goes into the word after the record and is not counted as used, so the next
    // record may overwrite it. It includes the three header words and any padding.
    workBufferUsed += pad + kSceneBuildRecordWords;
    *workBuffer = workBufferUsed - m_buildFrameUsed;
    return record;
}

// Links a record for each drawn model and visible part into its coordinator's depth buckets. List
// 1 goes to the light-map coordinators, which exist for kinds 0 to 4. The buckets must be assigned
// and the coordinators begun before this runs.
void VNSceneManager::insertDrawables(std::uint32_t listIndex, float minDepth) {
    const bool lightMapped = listIndex == 1;
    const std::int32_t kinds = lightMapped ? 5 : static_cast<std::int32_t>(kKinds);
    auto insert = [&](mgfx::CModelObject* model, std::int32_t kind, std::int16_t mode,
                      std::uint32_t bucket, std::int16_t shaderNumber) {
        if (model == nullptr || kind >= kinds) return;
        const std::uint32_t slot =
            static_cast<std::uint32_t>(kind) + (lightMapped ? kLightMapSlots : 0u);
        // Both casts look at the same slot, and the one that fits the list is used. An empty slot
        // or a coordinator of the wrong type leaves buckets null, and the model is skipped.
        auto* coordinator = dynamic_cast<SceneBuildCoordinator*>(coordinators[slot]);
        auto* lightMapCoordinator =
            dynamic_cast<SceneBuildLightMapCoordinator*>(coordinators[slot]);
        mgfx::S_SG_MODEL_RECORD** buckets =
            lightMapped ? (lightMapCoordinator ? lightMapCoordinator->buckets() : nullptr)
                        : (coordinator ? coordinator->buckets() : nullptr);
        if (buckets == nullptr) return;
        // Taken only after the coordinator is known, so skipped models use no buffer space. When
        // the buffer is full the model is left out and the loop goes on.
        mgfx::S_SG_MODEL_RECORD* record = takeModelRecord();
        if (record == nullptr) return;
        const float scale =
            lightMapped ? lightMapCoordinator->depthScale() : coordinator->depthScale();
        // The depth key comes from the bucket, not from the exact depth, so all records in one
        // bucket of a coordinator share a key.
        fillModelRecord(*record, *model, mode, static_cast<float>(bucket) * scale, shaderNumber);
        // New records go to the head of the bucket, so within a bucket the drawable inserted last
        // comes first.
        record->next = buckets[bucket];
        buckets[bucket] = record;
        if (lightMapped) {
            lightMapCoordinator->countRecord(*record);
        } else {
            coordinator->countRecord(*record);
        }
    };
    for (VNCharacterBase* drawable : renderLists[listIndex]) {
        // This must be the same test, with the same minimum, as in the mask pass. Otherwise a
        // drawable could arrive with a bucket from an earlier frame or at a coordinator that was
        // not begun.
        if (!sceneBuildDrawn(drawable, minDepth)) continue;
        // An alpha of 0.5 or the flag bit puts the whole model in the second partition; otherwise
        // the model's own data decides the split. Parts take over this mode.
        const std::int16_t mode =
            (drawable->color.w < 1.0f || (drawable->renderFlags & kSceneBuildSecondFlag) != 0)
                ? mgfx::RECORD_ALL_SECOND
                : mgfx::RECORD_SPLIT;
        const std::uint32_t bucket = std::min<std::uint32_t>(
            static_cast<std::uint32_t>(drawable->depthBucket), kSceneBuildLastBucket);
        const std::int16_t shader = drawable->shaderNumber;
        const std::int32_t kind = sceneBuildKind(drawable->coordinatorKind);
        insert(drawable->model, kind, mode, bucket, shader);
        // The light map is set for the drawable's own model only; its parts get none here.
        if (lightMapped && kind < kinds) {
            auto* lightMapCoordinator = dynamic_cast<SceneBuildLightMapCoordinator*>(
                coordinators[kLightMapSlots + static_cast<std::uint32_t>(kind)]);
            if (lightMapCoordinator != nullptr) {
                mgfx::CDX9TexContext* texture = drawable->getLightMapData();
                if (texture != nullptr) {
                    lightMapCoordinator->setLightMap(drawable->model, texture,
                                                     drawable->lightMapValue);
                } else {
                    // Without a map of its own the drawable gets the shared dummy with value 0,
                    // not its own lightMapValue. The texture is null if there is no dummy either.
                    auto* dummy = dummyLightMap != nullptr
                                      ? dynamic_cast<mgfx::CDX9TexContext*>(dummyLightMap->get())
                                      : nullptr;
                    lightMapCoordinator->setLightMap(drawable->model, dummy, 0);
                }
            }
        }
        // A part uses its own kind, so it may go to another coordinator, but shares the drawable's
        // mode, bucket and shader number.
        for (const CharacterPart& part : drawable->parts) {
            if (!part.visible) continue;
            insert(part.model, sceneBuildKind(part.coordinatorKind), mode, bucket, shader);
        }
    }
}

// Poses and measures all drawables, assigns buckets and masks, then fills the coordinators from
// both lists. The jobs depend on this order: bones, world matrices, depths. Records live only
// between openWorkFrame and releaseWorkFrame.
void VNSceneManager::buildRenderLists() {
    passMask.reset();
    lightMapPassMask.reset();

    // Both lists as one, in a buffer kept from frame to frame.
    std::vector<VNCharacterBase*>& all = m_buildList;
    all.clear();
    all.insert(all.end(), renderLists[0].begin(), renderLists[0].end());
    all.insert(all.end(), renderLists[1].begin(), renderLists[1].end());

    VNSceneBuildJob& job = buildJob;
    // The counter is a local, so job.counter has to be cleared on each way out of this function.
    std::atomic<std::uint32_t> counter{0};
    job.list = &all;
    job.counter = &counter;
    job.stop = false;
    // Without a camera no frustum is set this frame, so culling is off.
    job.culling = cullingEnabled && camera != nullptr;
    job.frameValue = frameValue;
    // Starting limits that the first measured depth replaces. The maximum starts at -1, so depths
    // of -8 to -3 give a range of -8 to -1.
    job.minDepth = 999999.0f;
    job.maxDepth = -1.0f;
    for (int k = 0; k < 3; ++k) {
        job.viewDirection[k] = 0.0f;
        job.eye[k] = 0.0f;
    }
    if (camera != nullptr) {
        job.frustum.setFromMatrix(camera->viewProjection,
                                  (camera->flags & mgfx::S_CAMERA::kReversedDepth) != 0,
                                  mgfx::CFrustum::kZeroToOneDepth);
        float length = 0.0f;
        for (int k = 0; k < 3; ++k) {
            job.viewDirection[k] = camera->target[k] - camera->eye[k];
            length += job.viewDirection[k] * job.viewDirection[k];
            job.eye[k] = camera->eye[k];
        }
        length = std::sqrt(length);
        // If target and eye coincide the direction stays zero, which gives depth 0 throughout and
        // avoids a division by zero.
        if (length > 0.0f) {
            for (float& v : job.viewDirection) v /= length;
        }
    }

    runJobOnWorkers(kSceneJobVisibility);
    runJobOnWorkers(kSceneJobWorldMatrix);

    // The frame's header words; without room the rest is skipped.
    SceneWorkFrame frame;
    // Bones and world matrices are already updated at this point, but both masks are still empty,
    // so no ordinary or light-map coordinator is drawn from this build.
    if (!openWorkFrame(frame)) {
        job.list = nullptr;
        job.counter = nullptr;
        return;
    }

    runJobOnWorkers(kSceneJobDepth);
    const float minD = job.minDepth < 999999.0f ? job.minDepth : 999999.0f;
    const float maxD = job.maxDepth > -1.0f ? job.maxDepth : -1.0f;

    for (std::uint32_t listIndex = 0; listIndex < 2; ++listIndex) {
        std::bitset<kKinds>& mask = listIndex == 0 ? passMask : lightMapPassMask;
        const std::int32_t kinds = listIndex == 0 ? static_cast<std::int32_t>(kKinds) : 5;
        // Kinds beyond the list's range are dropped, such as kind 7 in the light-mapped list.
        auto mark = [&](std::int32_t kind) {
            if (kind < kinds) mask.set(static_cast<std::size_t>(kind));
        };
        for (VNCharacterBase* drawable : renderLists[listIndex]) {
            if (!sceneBuildDrawn(drawable, minD)) continue;
            // Covers the nearest drawable and a range without width, which would otherwise divide
            // by zero.
            if (drawable->viewDepth <= minD || maxD <= minD) {
                drawable->depthBucket = 0;
            } else {
                // With a range of 12 to 22, depth 17 gives 63.5 and is cut to bucket 63. Because
                // of the cut, bucket 127 is reached only at the far end of the range.
                const float t = (drawable->viewDepth - minD) / (maxD - minD) * 127.0f;
                // A NaN depth lands in bucket 0.
                drawable->depthBucket =
                    t >= 127.0f ? 127u : (t > 0.0f ? static_cast<std::uint32_t>(t) : 0u);
            }
            mark(sceneBuildKind(drawable->coordinatorKind));
            for (const CharacterPart& part : drawable->parts) {
                if (part.visible) mark(sceneBuildKind(part.coordinatorKind));
            }
        }
    }

    // This is the address of the cursor member, not the place it points to now.
    void* reference = &workBuffer;
    // Begins just the coordinators that some drawable or part marked. This has to come before the
    // insertion, which fills their buckets and counts.
    for (std::uint32_t j = 0; j < kKinds; ++j) {
        if (passMask.test(j)) {
            if (auto* c = dynamic_cast<SceneBuildCoordinator*>(coordinators[j]))
                c->begin(reference);
        }
        if (lightMapPassMask.test(j)) {
            if (auto* c = dynamic_cast<SceneBuildLightMapCoordinator*>(
                    coordinators[kLightMapSlots + j])) {
                c->begin(reference);
            }
        }
    }

    insertDrawables(0, minD);
    insertDrawables(1, minD);

    // The buckets point into the work buffer, so the coordinators must finish before the frame is
    // released.
    for (std::uint32_t j = 0; j < kKinds; ++j) {
        if (passMask.test(j)) {
            if (auto* c = dynamic_cast<SceneBuildCoordinator*>(coordinators[j])) c->finish();
        }
        if (lightMapPassMask.test(j)) {
            if (auto* c = dynamic_cast<SceneBuildLightMapCoordinator*>(
                    coordinators[kLightMapSlots + j])) {
                c->finish();
            }
        }
    }

    releaseWorkFrame(frame);
    job.list = nullptr;
    job.counter = nullptr;
}

}  // namespace vantor
