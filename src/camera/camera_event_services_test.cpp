// The event-position reader: the six words it consumes (absent ones read 0, never past the
// end), the offset added to the resolved target, the target's heading, and the services it asks
// (installed for a scope, neutral otherwise).
#include "camera/camera_event_services.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct CamEvtAsked {
    std::int32_t kind, target, point;
};

// Knows one target: kind 2, id 5, any point, at (100, 200, 300) facing 1.5 rad. For any other
// target it scribbles on the outputs and answers false, which the reader must not trust.
class CamEvtServices : public CameraEventServices {
public:
    bool resolveEventTarget(std::int32_t kind, std::int32_t target, std::int32_t point,
                            Vector4& position, float& heading) override {
        asked.push_back({kind, target, point});
        if (kind == 2 && target == 5) {
            position = {100.0f, 200.0f, 300.0f, 7.0f};
            heading = 1.5f;
            return true;
        }
        position = {-1.0f, -1.0f, -1.0f, -1.0f};
        heading = -9.0f;
        return false;
    }
    std::vector<CamEvtAsked> asked;
};

TEST(CameraEventServicesTest, ReaderConsumesSixWordsAndAddsTheOffset) {
    struct Case {
        const char* name;
        EventCommand words;
        std::size_t cursor;
        std::size_t cursorAfter;
        Vector4 position;
        float heading;
        CamEvtAsked asked;
    };
    const Case cases[] = {
        {"all six words, a known target; the word after them stays",
         EventCommand{0x73000029, 2, 5, 3, 100, -200, 50, 77},
         1,
         7,
         {200.0f, 0.0f, 350.0f, 0.0f},
         1.5f,
         {2, 5, 3}},
        {"from a later cursor",
         EventCommand{0, 0, 2, 5, 1, 1, 2, 3},
         2,
         8,
         {101, 202, 303, 0},
         1.5f,
         {2, 5, 1}},
        {"point and offsets missing read 0",
         EventCommand{0, 2, 5},
         1,
         3,
         {100, 200, 300, 0},
         1.5f,
         {2, 5, 0}},
        {"an unknown target is the origin with heading 0",
         EventCommand{0, 4, 9, 1, 10, 20, 30},
         1,
         7,
         {10, 20, 30, 0},
         0.0f,
         {4, 9, 1}},
        {"cursor at the end reads nothing",
         EventCommand{0x73000029},
         1,
         1,
         {0, 0, 0, 0},
         0.0f,
         {0, 0, 0}},
        {"cursor past the end stays there",
         EventCommand{0, 2},
         5,
         5,
         {0, 0, 0, 0},
         0.0f,
         {0, 0, 0}},
    };
    for (const Case& c : cases) {
        CamEvtServices services;
        const ScopedCameraEventServices installed(&services);
        std::size_t cursor = c.cursor;
        float heading = 42.0f;
        const Vector4 p = readEventPosition(c.words, cursor, &heading);
        EXPECT_EQ(cursor, c.cursorAfter) << c.name;
        EXPECT_FLOAT_EQ(p.x, c.position.x) << c.name;
        EXPECT_FLOAT_EQ(p.y, c.position.y) << c.name;
        EXPECT_FLOAT_EQ(p.z, c.position.z) << c.name;
        EXPECT_FLOAT_EQ(p.w, 0.0f) << c.name;
        EXPECT_FLOAT_EQ(heading, c.heading) << c.name;
        ASSERT_EQ(services.asked.size(), 1u) << c.name;
        EXPECT_EQ(services.asked[0].kind, c.asked.kind) << c.name;
        EXPECT_EQ(services.asked[0].target, c.asked.target) << c.name;
        EXPECT_EQ(services.asked[0].point, c.asked.point) << c.name;
    }
}

TEST(CameraEventServicesTest, NeutralServicesAndScopedInstallation) {
    const EventCommand words{0, 2, 5, 3, 4, 5, 6};
    // Nothing installed: even the target the test services know is the origin.
    std::size_t cursor = 1;
    float heading = 3.0f;
    Vector4 p = readEventPosition(words, cursor, &heading);
    EXPECT_EQ(cursor, 7u);
    EXPECT_FLOAT_EQ(p.x, 4.0f);
    EXPECT_FLOAT_EQ(p.y, 5.0f);
    EXPECT_FLOAT_EQ(p.z, 6.0f);
    EXPECT_FLOAT_EQ(heading, 0.0f);

    CamEvtServices outer;
    CamEvtServices inner;
    {
        const ScopedCameraEventServices a(&outer);
        {
            const ScopedCameraEventServices b(&inner);
            cursor = 1;
            // A null heading is allowed.
            p = readEventPosition(words, cursor, nullptr);
            EXPECT_FLOAT_EQ(p.x, 104.0f);
        }
        EXPECT_EQ(&cameraEventServices(), &outer);
        // A null install restores the neutral services and answers what was there.
        EXPECT_EQ(setCameraEventServices(nullptr), &outer);
        cursor = 1;
        p = readEventPosition(words, cursor, &heading);
        EXPECT_FLOAT_EQ(p.x, 4.0f);
        setCameraEventServices(&outer);
    }
    EXPECT_EQ(inner.asked.size(), 1u);
    EXPECT_TRUE(outer.asked.empty());
    EXPECT_EQ(setCameraEventServices(nullptr), nullptr);
}

}  // namespace
