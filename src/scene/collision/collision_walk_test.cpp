// The golden walk: four characters driven over a written map (a mesh floor with a gentle and a
// steep ramp, a wall, a step and a platform, a box and a height-field hill) for 600 frames at
// 1/60 s, stepped and passed each frame as the game does. Their capsule centres and on-ground
// flags every 10 frames are compared with testdata/collision_walk.trace, with the scene's
// threading switch off and on; independent checks hold each walker to what the map allows.
// Z64_UPDATE_COLLISION_WALK=1 rewrites the trace; a trace that differs is also written under
// golden_output/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/collision/space/collision_character.h"
#include "gfx/collision/world/collision_height_grid.h"
#include "gfx/collision/world/collision_proxy.h"
#include "scene/collision/collision_scene.h"
#include "testing/collision_mesh_writer.h"
#include "testing/collision_world_fixture.h"
#include "testing/known_answer.h"

namespace vantor {
namespace {

constexpr char kWalkScript[] = "src/scene/collision/testdata/collision_walk.txt";
constexpr char kWalkTrace[] = "src/scene/collision/testdata/collision_walk.trace";
constexpr int kWalkFrames = 600;
constexpr int kWalkEvery = 10;
constexpr int kWalkers = 4;
constexpr float kWalkHeight = 1.8f;
constexpr float kWalkRadius = 0.4f;
constexpr float kWalkSlideLimit = 60.0f;  // the character parameter
constexpr std::uint32_t kWalkGroup = 16;
// The scene's capsule for that height and radius reaches 1.3 below its centre (a half segment of
// 0.9 and the radius) and puts its centre 0.9 above the feet given: feet 0.4 up stand on y 0.
constexpr float kWalkReach = 1.3f;
constexpr float kWalkFeetLift = 0.4f;

// The map's numbers, shared by the writer and the checks.
constexpr float kWalkWallX = -5.0f;
constexpr float kWalkGentleStart = 5.0f, kWalkGentleEnd = 10.0f, kWalkPlatformEnd = 14.0f;
constexpr float kWalkGentleTop = 1.8198952f;  // 5 tan 20 degrees
constexpr float kWalkSteepStart = 5.0f, kWalkSteepEnd = 7.0f;
constexpr float kWalkSteepTop = 5.4949570f;  // 2 tan 70 degrees
constexpr float kWalkStepStart = 15.0f, kWalkStepEnd = 18.0f, kWalkStepTop = 0.1f;
constexpr float kWalkFloorEnd = 32.0f;
constexpr float kWalkBoxX = 28.0f, kWalkBoxZ = 4.0f, kWalkBoxHalf = 0.5f;
constexpr float kWalkHillCell = 2.0f, kWalkHillTop = 2.0f;
constexpr int kWalkHillSamples = 9;

using WalkBytes = std::vector<std::uint8_t>;

struct WalkMesh {
    z64test::CollisionMeshSource source;

    std::uint16_t vertex(float x, float y, float z) {
        source.vertices.push_back({x, y, z});
        return static_cast<std::uint16_t>(source.vertices.size() - 1);
    }
    // A quad a, b, c, d wound so that its normal is (b - a) x (c - a).
    void quad(const Vector4& a, const Vector4& b, const Vector4& c, const Vector4& d) {
        const auto i = vertex(a.x, a.y, a.z), j = vertex(b.x, b.y, b.z), k = vertex(c.x, c.y, c.z),
                   l = vertex(d.x, d.y, d.z);
        source.triangles.push_back({i, j, k});
        source.triangles.push_back({i, k, l});
    }
    // Upward: corners in the order that gives (0, 1, 0) for flat ground.
    void ground(float x0, float x1, float z0, float z1, float y0, float y1) {
        quad({x0, y0, z0, 0}, {x0, y0, z1, 0}, {x1, y1, z1, 0}, {x1, y1, z0, 0});
    }
};

WalkBytes walkMapMesh() {
    WalkMesh m;
    // The floor in strips around the ramps and the step, cells of at most 4 m.
    for (float x = -8.0f; x < kWalkFloorEnd; x += 4.0f) {
        for (float z = -8.0f; z < 12.0f; z += 4.0f) {
            const float x1 = x + 4.0f, z1 = z + 4.0f;
            // Left out under the ramps, the platform and the step: those carry their own tops.
            const bool underGentle = x >= kWalkGentleStart - 1 && x1 <= kWalkPlatformEnd + 2 &&
                                     z >= 0.0f && z1 <= 8.0f;
            if (underGentle) continue;
            m.ground(x, x1, z, z1, 0.0f, 0.0f);
        }
    }
    // The gentle ramp (20 degrees, under the slide limit) and its platform, on z 0 .. 8, with the floor before and after.
    m.ground(4.0f, kWalkGentleStart, 0.0f, 8.0f, 0.0f, 0.0f);
    m.ground(kWalkGentleStart, kWalkGentleEnd, 0.0f, 8.0f, 0.0f, kWalkGentleTop);
    m.ground(kWalkGentleEnd, kWalkPlatformEnd, 0.0f, 8.0f, kWalkGentleTop, kWalkGentleTop);
    // The platform's far face drops to the floor.
    m.quad({kWalkPlatformEnd, kWalkGentleTop, 0, 0}, {kWalkPlatformEnd, kWalkGentleTop, 8, 0},
           {kWalkPlatformEnd, 0, 8, 0}, {kWalkPlatformEnd, 0, 0, 0});
    m.ground(kWalkPlatformEnd, 16.0f, 0.0f, 8.0f, 0.0f, 0.0f);
    // The steep ramp (70 degrees, over the slide limit) on z -6 .. -2, standing on the floor.
    m.ground(kWalkSteepStart, kWalkSteepEnd, -6.0f, -2.0f, 0.0f, kWalkSteepTop);
    // The wall at x = -5 facing +x, 3 m high.
    m.quad({kWalkWallX, 0, 12, 0}, {kWalkWallX, 0, -8, 0}, {kWalkWallX, 3, -8, 0},
           {kWalkWallX, 3, 12, 0});
    // The step on z -2 .. 2: its front face facing -x and its top.
    m.quad({kWalkStepStart, 0, -2, 0}, {kWalkStepStart, 0, 2, 0},
           {kWalkStepStart, kWalkStepTop, 2, 0}, {kWalkStepStart, kWalkStepTop, -2, 0});
    m.ground(kWalkStepStart, kWalkStepEnd, -2.0f, 2.0f, kWalkStepTop, kWalkStepTop);
    m.quad({kWalkStepEnd, kWalkStepTop, -2, 0}, {kWalkStepEnd, kWalkStepTop, 2, 0},
           {kWalkStepEnd, 0, 2, 0}, {kWalkStepEnd, 0, -2, 0});
    // A tree of small leaves, as the game's data has: each query visits only the triangles near it.
    return z64test::collisionBlockFile(1, z64test::collisionMeshBlock(m.source));
}

// A hill of 8 x 8 cells of 2 m: a cone 2 m high over the middle, 0 on its border.
std::vector<float> walkHillHeights() {
    std::vector<float> h(kWalkHillSamples * kWalkHillSamples, 0.0f);
    const float mid = (kWalkHillSamples - 1) * 0.5f;
    for (int j = 0; j < kWalkHillSamples; ++j) {
        for (int i = 0; i < kWalkHillSamples; ++i) {
            const float r = std::hypot(i - mid, j - mid) / mid;
            h[j * kWalkHillSamples + i] = r < 1.0f ? kWalkHillTop * (1.0f - r) : 0.0f;
        }
    }
    return h;
}

struct WalkOffset {
    int frame;
    int walker;
    Vector4 offset;
};

std::vector<WalkOffset> walkReadScript() {
    const std::vector<std::uint8_t> bytes = z64test::readKnownAnswer(kWalkScript);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::vector<WalkOffset> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        WalkOffset o{};
        fields >> o.frame >> o.walker >> o.offset.x >> o.offset.y >> o.offset.z;
        if (fields) out.push_back(o);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const WalkOffset& a, const WalkOffset& b) { return a.frame < b.frame; });
    return out;
}

struct WalkSample {
    Vector4 centre;
    bool onGround;
};

class CollisionWalk {
public:
    explicit CollisionWalk(bool threading) {
        collisionThreading = threading;
        scene.createWorld();
        const WalkBytes mesh = walkMapMesh();
        data = VNCollisionData::create(mesh.data(), static_cast<std::uint32_t>(mesh.size()));
        floor = scene.loadCollision(data, 4);
        hill = walkHillHeights();
        mgfx::SCollisionHeightGrid grid;
        grid.samplesPerRow = kWalkHillSamples;
        grid.rows = kWalkHillSamples;
        grid.cellSize = kWalkHillCell;
        grid.heights = hill.data();
        scene.addModel(grid);
        field = scene.objects().back();
        // The hill's border starts where the floor ends, its base at height 0.
        const float side = (kWalkHillSamples - 1) * kWalkHillCell;
        field->setPosition({kWalkFloorEnd + side * 0.5f, kWalkHillTop * 0.5f, 0.0f, 0.0f});
        box = scene.addBox({kWalkBoxX, kWalkBoxHalf, kWalkBoxZ, 0}, {0, 0, 0, 0},
                           {kWalkBoxHalf, kWalkBoxHalf, kWalkBoxHalf, 0}, 2);
        const Vector4 feet[kWalkers] = {
            {0.0f, kWalkFeetLift, 4.0f, 0.0f},   // up the gentle ramp, off the platform, into the box
            {0.0f, kWalkFeetLift, -4.0f, 0.0f},  // into the steep ramp
            {0.0f, kWalkFeetLift, 8.0f, 0.0f},   // slanting into the wall
            {10.0f, kWalkFeetLift, -1.0f, 0.0f}, // over the step and onto the hill
        };
        for (const Vector4& f : feet)
            walkers.push_back(scene.addCharacter(f, kWalkHeight, kWalkRadius, kWalkSlideLimit,
                                                 kWalkGroup));
    }
    ~CollisionWalk() {
        scene.release();
        if (data != nullptr) data->release();
        collisionThreading = false;
    }

    bool ready() const {
        if (floor == nullptr || field == nullptr || box == nullptr) return false;
        for (VNCollisionObject* w : walkers)
            if (w == nullptr || w->character() == nullptr) return false;
        return true;
    }

    // Runs the script; samples[frame / kWalkEvery][walker] after frames 0, 10, ... 600.
    std::vector<std::vector<WalkSample>> run(const std::vector<WalkOffset>& script) {
        std::vector<std::vector<WalkSample>> samples;
        Vector4 offsets[kWalkers] = {};
        std::size_t next = 0;
        for (int frame = 0; frame <= kWalkFrames; ++frame) {
            if (frame % kWalkEvery == 0) samples.push_back(sample());
            if (frame == kWalkFrames) break;
            while (next < script.size() && script[next].frame <= frame) {
                if (script[next].walker >= 0 && script[next].walker < kWalkers)
                    offsets[script[next].walker] = script[next].offset;
                ++next;
            }
            for (int k = 0; k < kWalkers; ++k) {
                walkers[k]->moveCharacter(offsets[k]);
                walkers[k]->stepCharacter(1.0f / 60.0f);
            }
            scene.step();
        }
        return samples;
    }

    std::vector<WalkSample> sample() const {
        std::vector<WalkSample> out;
        for (VNCollisionObject* w : walkers) {
            const mgfx::CCollisionCharacter* c = w->character();
            out.push_back({c->proxy()->getPosition(), c->onGround()});
        }
        return out;
    }

    z64test::ScopedCollisionWorld world;
    VNCollisionScene scene;
    VNCollisionData* data = nullptr;
    std::vector<float> hill;
    VNCollisionObject* floor = nullptr;
    VNCollisionObject* field = nullptr;
    VNCollisionObject* box = nullptr;
    std::vector<VNCollisionObject*> walkers;
};

std::string walkTraceText(const std::vector<std::vector<WalkSample>>& samples) {
    std::string text =
        "# Capsule centres (x y z) and on-ground flags of the four walkers every 10 frames.\n"
        "# Rewrite with Z64_UPDATE_COLLISION_WALK=1.\n";
    char line[256];
    for (std::size_t s = 0; s < samples.size(); ++s) {
        std::snprintf(line, sizeof line, "%d", static_cast<int>(s) * kWalkEvery);
        text += line;
        for (const WalkSample& w : samples[s]) {
            std::snprintf(line, sizeof line, "  %.4f %.4f %.4f %d", w.centre.x, w.centre.y,
                          w.centre.z, w.onGround ? 1 : 0);
            text += line;
        }
        text += "\n";
    }
    return text;
}

// What the map allows, independent of the trace.
void walkCheckPlausible(const std::vector<std::vector<WalkSample>>& samples) {
    const float half = kWalkReach;  // centre above the lowest point
    const float slack = 0.05f;
    for (const auto& frame : samples) {
        for (const WalkSample& w : frame) {
            EXPECT_TRUE(std::isfinite(w.centre.x) && std::isfinite(w.centre.y) &&
                        std::isfinite(w.centre.z));
            EXPECT_GT(w.centre.y, half - slack) << "no walker sinks through the floor";
        }
        // The wall: never behind it.
        EXPECT_GE(frame[2].centre.x, kWalkWallX + kWalkRadius - slack);
        // The steep ramp stops its walker near its foot.
        EXPECT_LT(frame[1].centre.y, half + 1.0f);
        EXPECT_LT(frame[1].centre.x, kWalkSteepStart + 1.0f);
        // The box is never entered.
        const WalkSample& w0 = frame[0];
        const bool inBox = std::fabs(w0.centre.x - kWalkBoxX) < kWalkBoxHalf + kWalkRadius - slack &&
                           std::fabs(w0.centre.z - kWalkBoxZ) < kWalkBoxHalf + kWalkRadius - slack &&
                           w0.centre.y - half < 2 * kWalkBoxHalf - slack;
        EXPECT_FALSE(inBox);
    }
    // Somewhere on the way the first walker stood on the platform, and the fourth on the step.
    bool platform = false, step = false;
    for (const auto& frame : samples) {
        platform |= frame[0].centre.y > half + kWalkGentleTop - 0.1f && frame[0].onGround;
        step |= frame[3].centre.x > kWalkStepStart + kWalkRadius &&
                frame[3].centre.x < kWalkStepEnd && frame[3].centre.y > half + kWalkStepTop - 0.05f;
    }
    EXPECT_TRUE(platform);
    EXPECT_TRUE(step);
    const auto& last = samples.back();
    // The first walker ends against the box's near face, on the floor.
    EXPECT_LT(last[0].centre.x, kWalkBoxX - kWalkBoxHalf - kWalkRadius + slack);
    EXPECT_GT(last[0].centre.x, kWalkPlatformEnd);
    EXPECT_TRUE(last[0].onGround);
    // The third slid along the wall (z went down) and, turned too far into it from frame 400 on,
    // stands still against it.
    EXPECT_LT(last[2].centre.z, samples.front()[2].centre.z - 1.0f);
    EXPECT_LT(last[2].centre.x, kWalkWallX + kWalkRadius + 0.2f);
    const WalkSample& turned = samples[420 / kWalkEvery][2];
    EXPECT_NEAR(last[2].centre.z, turned.centre.z, 0.01f);
    // The fourth climbed the hill.
    EXPECT_GT(last[3].centre.x, kWalkFloorEnd + 1.0f);
    EXPECT_GT(last[3].centre.y, half + 0.3f);
    EXPECT_TRUE(last[3].onGround);
}

TEST(CollisionSceneWalk, FourWalkersFollowTheRecordedTraceWithAndWithoutThreads) {
    const std::vector<WalkOffset> script = walkReadScript();
    ASSERT_FALSE(script.empty());
    std::string traces[2];
    for (int threading = 0; threading < 2; ++threading) {
        SCOPED_TRACE(threading ? "threading" : "serial");
        CollisionWalk walk(threading != 0);
        ASSERT_TRUE(walk.ready());
        const auto samples = walk.run(script);
        ASSERT_EQ(samples.size(), static_cast<std::size_t>(kWalkFrames / kWalkEvery + 1));
        walkCheckPlausible(samples);
        traces[threading] = walkTraceText(samples);
    }
    EXPECT_EQ(traces[0], traces[1]) << "threads change nothing";

    const std::filesystem::path path = z64test::sourceRoot() / kWalkTrace;
    const char* update = std::getenv("Z64_UPDATE_COLLISION_WALK");
    if (update != nullptr && std::string(update) == "1") {
        std::ofstream(path, std::ios::binary) << traces[0];
        GTEST_SKIP() << "trace rewritten";
    }
    const std::vector<std::uint8_t> want = z64test::readKnownAnswer(kWalkTrace);
    const std::string expected(want.begin(), want.end());
    if (traces[0] != expected) {
        std::filesystem::create_directories("golden_output");
        std::ofstream("golden_output/collision_walk.trace", std::ios::binary) << traces[0];
    }
    EXPECT_EQ(traces[0], expected);
}

}  // namespace
}  // namespace vantor
