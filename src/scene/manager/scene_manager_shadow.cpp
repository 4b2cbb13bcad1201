// The scene manager's shadow casters: the mapper's frame, the caster bounds and the caster
// records of the shadow coordinator (slot 28).
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "gfx/model/camera.h"
#include "gfx/model/model_object.h"
#include "gfx/shader/shadow/shadow_mapper.h"
#include "gfx/scene/coordinator.h"
#include "gfx/scene/primset.h"
#include "gfx/scene/scene_context.h"
#include "gfx/services/shadow_map.h"
#include "scene/chara/chara_base.h"
#include "scene/manager/scene_manager.h"
#include "scene/stage/field_stage.h"

namespace vantor {

namespace {

using ShadowCoordinator = mgfx::CSceneCoordinatorTemplate<mgfx::SPrimSetEntry>;

// The highest index of the shadow coordinator's 128 buckets. runCasterJob clamps to it, so a depth
// bucket of 300 lands in 127 and does not index past the table.
constexpr std::uint32_t kShadowLastBucket = 127;

// Within [-distance, distance] when the distance is not negative.
bool shadowWithinDistance(const VNCharacterBase& drawable, float distance) {
    // Both edges count as inside: with a distance of 20, depths 20 and -20 pass and 25 fails. A
    // negative distance switches the limit off, and a NaN depth then passes too, though it fails
    // against any other distance.
    return distance < 0.0f || (drawable.viewDepth >= -distance && drawable.viewDepth <= distance);
}

// The drawable's model bounds scaled by its bounds scale, placed by transform record 0.
void shadowDrawableBox(const VNCharacterBase& drawable, mgfx::SShadowCasterBox& box) {
    Vector4 lo{};
    Vector4 hi{};
    drawable.getModelBounds(&lo, &hi);
    // Scaling is about the model's origin, so bounds off centre also move: 1 to 3 at scale 2
    // becomes 2 to 6. The w values are passed on unscaled.
    const float scale = drawable.boundsScale;
    float minCorner[4] = {lo.x * scale, lo.y * scale, lo.z * scale, lo.w};
    float maxCorner[4] = {hi.x * scale, hi.y * scale, hi.z * scale, hi.w};
    Matrix4 placement{};
    drawable.transforms[0].toMatrix(placement);
    mgfx::makeShadowCasterBox(box, minCorner, maxCorner, placement.m);
}

}  // namespace

// Works in two steps, each in its own work frame. First the boxes of stage, drawables and camera
// are gathered and the mapper is fitted to them. Then the workers run runCasterJob, which tests
// each candidate of list 0 against that fit and files records in the shadow coordinator. Once
// begin has succeeded, each way out calls finish, and each opened frame is released.
void VNSceneManager::collectShadowCasters() {
    const float* light = nullptr;
    if (sceneContext != nullptr && sceneContext->count(0) >= 1) light = sceneContext->records(0);

    SceneWorkFrame frame;
    if (!openWorkFrame(frame)) return;
    mgfx::CShadowMapper* mapper = getShadowMapper();
    auto* shadow = dynamic_cast<ShadowCoordinator*>(coordinators[kShadowSlot]);
    // The order of the tests matters: begin runs only when both pointers are valid, and a begin
    // that fails needs no finish, only the release of the frame.
    if (mapper == nullptr || shadow == nullptr || !shadow->begin(&workBuffer)) {
        releaseWorkFrame(frame);
        return;
    }
    // Without a directional light there is nothing to fit: slot 28 stays empty this frame.
    if (light == nullptr) {
        shadow->finish();
        releaseWorkFrame(frame);
        return;
    }

    // The viewer and the light (a direction, w 0), then this frame's box array.
    if (camera != nullptr) {
        const mgfx::S_CAMERA& viewer = *camera;
        mapper->viewCamera = viewer;
    }
    mapper->lightKind = 1;
    // The direction is made unit length: (1.2, -1.6, 0) has length 2 and becomes (0.6, -0.8, 0). A
    // zero, infinite or NaN length cannot be divided by, so the light then points straight down.
    const float length = std::sqrt(light[0] * light[0] + light[1] * light[1] + light[2] * light[2]);
    mapper->lightVectorA =
        length > 0.0f && std::isfinite(length)
            ? Vector4{light[0] / length, light[1] / length, light[2] / length, 0.0f}
            : Vector4{0.0f, -1.0f, 0.0f, 0.0f};
    mapper->setFilterRadius(mapper->filterRadius);
    mapper->resetBounds();
    const std::uint32_t capacity =
        shadowCasterCapacity > 0 ? static_cast<std::uint32_t>(shadowCasterCapacity) : 0u;
    // A local view of the work buffer. Its position and used count must be copied back after take,
    // or the next user of the buffer would be handed the same space as the box array.
    mgfx::SShadowWorkBuffer work{workBuffer, workBufferUsed, workBufferCapacity};
    void* array = capacity != 0 ? work.take(std::size_t{capacity} * sizeof(Matrix4), 16) : nullptr;
    workBuffer = work.position;
    workBufferUsed = work.used;
    mapper->boxArray = static_cast<Matrix4*>(array);
    // A capacity of 0 goes with a null array, whether no casters are allowed or the buffer is
    // full. The fit below still runs, then with no boxes.
    mapper->boxCapacity = array != nullptr ? capacity : 0u;
    mapper->boxCount = 0;

    if (mapper->boxArray != nullptr) {
        mgfx::SShadowCasterBounds boxes{0, mapper->boxCapacity, mapper->boxArray};
        // The order of adding decides who loses when the array is full: the stage comes first,
        // then list 0, list 1 and last the camera box.
        if (fieldStage != nullptr) fieldStage->addShadowCasters(boxes);
        mgfx::SShadowCasterBox box;
        for (const std::vector<VNCharacterBase*>& list : renderLists) {
            for (const VNCharacterBase* drawable : list) {
                // Stricter than the test in runCasterJob: a drawable that is out of view or has a
                // colour w of 0 does not widen the bounds, yet may still cast.
                if (drawable == nullptr || !drawable->visible || drawable->hidden ||
                    !drawable->castsShadow || drawable->color.w == 0.0f ||
                    drawable->model == nullptr || !drawable->active || !drawable->inView ||
                    !shadowWithinDistance(*drawable, shadowCasterDistance)) {
                    continue;
                }
                shadowDrawableBox(*drawable, box);
                boxes.add(box);
            }
        }
        if (camera != nullptr) {
            float distance = 0.0f;
            for (int k = 0; k < 3; ++k) {
                const float d = camera->eye[k] - camera->target[k];
                distance += d * d;
            }
            // distance holds the squared length until this root. With the eye at (0, 3, 4), the
            // target at the origin and a scale of 0.5, the sum is 25 and u is 2.5, so y runs from
            // -2.5 to 5.5 and z from -2.5 to 6.5.
            const float u = std::sqrt(distance) * shadowBoundsScale;
            float minCorner[4];
            float maxCorner[4];
            for (int k = 0; k < 3; ++k) {
                minCorner[k] = std::min(camera->eye[k], camera->target[k]) - u;
                maxCorner[k] = std::max(camera->eye[k], camera->target[k]) + u;
            }
            minCorner[3] = 1.0f;
            maxCorner[3] = 1.0f;
            // No placement matrix, because the corners are already in world space.
            mgfx::makeShadowCasterBox(box, minCorner, maxCorner, nullptr);
            boxes.add(box);
        }
        mapper->boxCount = boxes.count;
    }
    mapper->fitToBoxes();
    // The array lives in this frame's work only.
    mapper->boxArray = nullptr;
    mapper->boxCapacity = 0;
    mapper->boxCount = 0;

    // Gives the box array's space back before the callbacks ask for work space of their own. The
    // mapper's pointer to the array had to be cleared before this.
    releaseWorkFrame(frame);
    if (openWorkFrame(frame)) {
        mgfx::SShadowWorkBuffer casterWork{workBuffer, workBufferUsed, workBufferCapacity};
        mapper->accumulateCallback =
            mapper->getAccumulateCallback(mapper->lightKind, &casterWork, capacity);
        mapper->testCallback = mapper->getTestCallback(mapper->lightKind);
        workBuffer = casterWork.position;
        workBufferUsed = casterWork.used;
        // The job calls only the accumulate callback, but the pass needs both; if either is null,
        // finishFit is skipped too and the slot ends up empty.
        if (mapper->accumulateCallback != nullptr && mapper->testCallback != nullptr) {
            // The workers reach this counter through a pointer to the stack, so runJobOnWorkers
            // must not return before the last of them is done with it.
            std::atomic<std::uint32_t> counter{0};
            // Only list 0 gets caster records. Drawables of list 1 affect the shadow through the
            // bounds alone.
            buildJob.list = &renderLists[0];
            buildJob.counter = &counter;
            m_casterMapper = mapper;
            m_casterCoordinator = shadow;
            runJobOnWorkers(kSceneJobCaster);
            m_casterMapper = nullptr;
            m_casterCoordinator = nullptr;
            buildJob.list = nullptr;
            buildJob.counter = nullptr;
            // Has to follow the whole job, since the workers' accumulate calls feed the mapper
            // until then.
            mapper->finishFit();
        }
        shadow->finish();
        releaseWorkFrame(frame);
    } else {
        shadow->finish();
    }
}

// Runs on several workers at once. They share the list, the mapper and the coordinator, and split
// the work by drawing indices from one counter.
void VNSceneManager::runCasterJob() {
    mgfx::CShadowMapper* mapper = m_casterMapper;
    auto* shadow = static_cast<ShadowCoordinator*>(m_casterCoordinator);
    VNSceneBuildJob& job = buildJob;
    if (mapper == nullptr || shadow == nullptr || job.list == nullptr || job.counter == nullptr)
        return;
    const std::vector<VNCharacterBase*>& list = *job.list;
    const mgfx::ShadowObjectCallback accumulate = mapper->accumulateCallback;
    if (accumulate == nullptr) return;
    for (;;) {
        // Each index goes to exactly one worker. Relaxed order is enough, as only the uniqueness
        // of the number matters. With 3 drawables and 2 workers, indices 0 to 2 are worked on, and
        // 3 and 4 end the two loops.
        const std::uint32_t index = job.counter->fetch_add(1, std::memory_order_relaxed);
        if (index >= list.size()) break;
        VNCharacterBase* drawable = list[index];
        // A drawable outside the view can still throw a shadow into it, so it is dropped only if
        // its bones are frozen as well.
        if (drawable == nullptr || !drawable->castsShadow || !drawable->visible ||
            drawable->hidden || drawable->model == nullptr || !drawable->active ||
            !shadowWithinDistance(*drawable, shadowCasterDistance) ||
            (!drawable->inView && drawable->bonesFrozen)) {
            continue;
        }
        mgfx::SShadowCasterBox box;
        shadowDrawableBox(*drawable, box);
        std::uint32_t inLight = 0;
        {
            // The accumulate call may change the mapper, which the workers share. The box is
            // computed before the lock, and the lock is gone before recordLock is taken, so a
            // worker does not hold both.
            SpinLockGuard guard(boundsLock);
            inLight = (mapper->*accumulate)(box);
        }
        // Every caster goes to slot 28, which each of the mapper's passes draws.
        if (inLight == 0) continue;

        const std::uint32_t bucket =
            std::min<std::uint32_t>(drawable->depthBucket, kShadowLastBucket);
        // Covers taking a record, linking it into its bucket and counting it, since all three
        // touch shared state.
        SpinLockGuard guard(recordLock);
        mgfx::S_SG_MODEL_RECORD** buckets = shadow->buckets();
        if (buckets == nullptr) continue;
        auto insert = [&](mgfx::CModelObject* model) {
            if (model == nullptr) return;
            mgfx::S_SG_MODEL_RECORD* record = takeModelRecord();
            // When the records run out, the model is left out and the loop goes on.
            if (record == nullptr) return;
            // The depth comes from the clamped bucket, not from the exact view depth, so all
            // casters in a bucket share one value.
            fillModelRecord(*record, *model, mgfx::RECORD_SPLIT,
                            static_cast<float>(bucket) * shadow->depthScale(), 0);
            record->caster = 1;
            record->color = nullptr;
            // New records go to the head of the chain, so the order inside a bucket depends on
            // which worker came first.
            record->next = buckets[bucket];
            buckets[bucket] = record;
            shadow->countRecord(*record);
        };
        // Parts replace the main model. A drawable whose parts are all invisible therefore casts
        // nothing, although its main model must still be non-null to get this far.
        if (drawable->parts.empty()) {
            insert(drawable->model);
        } else {
            for (const CharacterPart& part : drawable->parts) {
                if (part.visible) insert(part.model);
            }
        }
    }
    job.finished.store(true, std::memory_order_release);
}

}  // namespace vantor
