// The sample props and sky models: their shapes, parts, textures and collision boxes.
#include "testing/gen/prop_model_samples.h"

#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>

#include "testing/gen/sample_mesh_shapes.h"
#include "testing/gen/sample_model_names.h"

namespace z64test {
namespace {

// Builds the sample props, the workshop room and the skies from simple shapes, together with their
// textures and collision boxes. propSamples walks the model name tables and, for each prop, pairs
// the shapes from propModel with the box from propCollision under the same id. Parts name their
// texture by its index, so props and the room depend on the order of the set made by propTextures,
// while the sky models use entry 0 of the separate set from skySampleTextures. Colours vary
// through a fixed scramble instead of a random source, so each run gives the same bytes. Lengths
// are in centimetres.
constexpr const char* kPropShader = "MODEL_GENERAL";
constexpr const char* kPropSkyShader = "MODEL_SKY";
constexpr float kPropPi = 3.14159265f;

// Entries of the shared prop texture set.
enum PropTexture : std::uint32_t {
    // These values are stored in the parts and index the vector that propTextures fills, so a new
    // entry needs a texture there as well.
    kTexPlaster,
    kTexRoofTiles,
    kTexStone,
    kTexSlate,
    kTexPlanks,
    kTexWindow,
    kTexBark,
    kTexLeaves,
    kTexRock,
    kTexCrystal,
    kTexIron,
    kTexChest,
    // The last entry sets the size of the texture set; an entry added after it would lie outside
    // the vector.
    kTexBrew,
};

struct PropRgb {
    std::uint8_t r, g, b;
};

// A fixed scramble of a texel's coordinates, 0..255.
std::uint32_t propNoise(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    // Unsigned arithmetic wraps by definition, so the large products are well defined and the
    // result is the same on every platform. The seed gives each texture its own pattern.
    std::uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return (h ^ (h >> 16)) & 0xFFu;
}

// Lightens or darkens the three channels by the same amount and stops at 0 and 255, so a bright
// colour such as 250 plus 10 becomes 255 instead of wrapping to 4.
PropRgb propShade(PropRgb c, int delta) {
    auto one = [delta](std::uint8_t v) {
        const int s = static_cast<int>(v) + delta;
        return static_cast<std::uint8_t>(s < 0 ? 0 : (s > 255 ? 255 : s));
    };
    return {one(c.r), one(c.g), one(c.b)};
}

// Blends from a at t = 0 to b at t = 1, rounded to the nearest step. Keep t within 0 to 1: nothing
// is clamped here, and a result beyond 255 or below 0 would not survive the cast to a byte.
PropRgb propMix(PropRgb a, PropRgb b, float t) {
    auto one = [t](std::uint8_t x, std::uint8_t y) {
        return static_cast<std::uint8_t>(std::lround(x + (y - x) * t));
    };
    return {one(a.r, b.r), one(a.g, b.g), one(a.b, b.b)};
}

// Calls texel once for each position, row by row from y = 0, and stores the colour as B, G, R with
// full alpha. The sizes are powers of two: 5 and 5 give 32 x 32 texels and 4096 bytes. The first
// size is the width.
SampleTexture propTexture(std::uint32_t log2Size, std::uint32_t log2Height,
                          const std::function<PropRgb(std::uint32_t, std::uint32_t)>& texel) {
    SampleTexture t;
    t.log2Width = log2Size;
    t.log2Height = log2Height;
    const std::uint32_t w = 1u << log2Size;
    const std::uint32_t h = 1u << log2Height;
    t.bgra.reserve(std::size_t{w} * h * 4);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            const PropRgb c = texel(x, y);
            t.bgra.insert(t.bgra.end(), {c.b, c.g, c.r, 0xFF});
        }
    }
    return t;
}

// A colour with a little grain.
SampleTexture propGrain(PropRgb base, int grain, std::uint32_t seed) {
    return propTexture(4, 4, [=](std::uint32_t x, std::uint32_t y) {
        // Maps the noise 0..255 onto -grain..+grain: with grain 26, noise 0 gives -26, 128 gives 0
        // and 255 gives 26. The product is unsigned, so it has to become an int before grain is
        // subtracted, or dark texels would wrap to huge values.
        return propShade(base, static_cast<int>(propNoise(x, y, seed) * 2 * grain / 255) - grain);
    });
}

// ---- Shapes
// --------------------------------------------------------------------------------------

SampleShapePlace propAt(float x, float y, float z, float yaw = 0.0f) {
    // The y given here means different things to the shapes: boxes are centred on it, while
    // cylinders and cones stand on it. The yaw is in radians.
    SampleShapePlace place;
    place.centre[0] = x;
    place.centre[1] = y;
    place.centre[2] = z;
    place.yaw = yaw;
    return place;
}

// The part starts without geometry. Callers append shapes first and then copy the part into
// spec.parts, so shapes appended after that copy would not reach the model.
SamplePart propPart(std::uint32_t textureEntry, const char* shader = kPropShader) {
    SamplePart p;
    p.shader = shader;
    p.texture = textureEntry;
    return p;
}

// The box is centred on the origin in x and z but stands on y0, so props resting on the ground
// need only their full sizes. A width of 52 gives x from -26 to 26.
CollisionMeshSource propCollisionBox(float sizeX, float sizeY, float sizeZ, float y0 = 0.0f) {
    const float x = sizeX / 2;
    const float z = sizeZ / 2;
    const float y1 = y0 + sizeY;
    CollisionMeshSource box;
    // Vertices 0 to 3 go round the bottom and 4 to 7 round the top, each top corner right above
    // the one numbered four lower. The triangles below depend on this numbering.
    box.vertices = {{-x, y0, -z}, {x, y0, -z}, {x, y0, z}, {-x, y0, z},
                    {-x, y1, -z}, {x, y1, -z}, {x, y1, z}, {-x, y1, z}};
    // Every face outward, as the collision space takes a triangle's front: (b - a) x (c - a).
    box.triangles = {{0, 1, 2}, {0, 2, 3}, {4, 6, 5}, {4, 7, 6}, {0, 5, 1}, {0, 4, 5},
                     {1, 6, 2}, {1, 5, 6}, {2, 7, 3}, {2, 6, 7}, {3, 4, 0}, {3, 7, 4}};
    return box;
}

// A window pane on each wall position given as (x, y, z, yaw): a thin box standing out of the
// wall.
void propWindows(SamplePart& windows, std::initializer_list<std::array<float, 4>> places) {
    for (const std::array<float, 4>& w : places) {
        // The box is centred on the wall's surface, so half of its 8 cm depth stands out and the
        // rest is buried, which avoids two faces in the same plane.
        appendBox(windows, propAt(w[0], w[1], w[2], w[3]), 80.0f, 80.0f, 8.0f);
    }
}

// A house: walls, a roof of its own colour, a door at the front (+z) and windows on every side.
SampleModelSpec propHouse(const char* name, float width, float depth, float wallHeight,
                          float roofHeight, bool gable, std::uint32_t wallTexture,
                          std::uint32_t roofTexture) {
    SampleModelSpec spec;
    spec.name = name;
    spec.bones = {{"root", -1, {0, 0, 0}}};
    SamplePart walls = propPart(wallTexture);
    // Half the height as the centre puts the foot of the walls at y = 0.
    appendBox(walls, propAt(0, wallHeight / 2, 0), width, wallHeight, depth);
    // The eaves hang over the walls.
    SamplePart roof = propPart(roofTexture);
    // The extra 60 cm gives an overhang of 30 cm on each side. The collision boxes of the houses
    // leave it out and use the size of the walls.
    appendRoof(roof, propAt(0, wallHeight, 0), width + 60.0f, depth + 60.0f, roofHeight, gable);
    SamplePart door = propPart(kTexPlanks);
    appendBox(door, propAt(0, 100.0f, depth / 2), 110.0f, 200.0f, 12.0f);
    SamplePart windows = propPart(kTexWindow);
    const float wy = wallHeight * 0.55f;
    // Keeps the window centres 110 cm in from the corners. For a width of 620 that is x = 200,
    // with the pane from 160 to 240, clear of the door, which ends at 55. Below a width of 410 the
    // panes would run into the door.
    const float fx = width / 2 - 110.0f;
    // The side walls face along x, so their panes are turned a quarter circle to point their thin
    // side out of the wall.
    const float quarter = kPropPi / 2;
    propWindows(windows, {{-fx, wy, depth / 2, 0},
                          {fx, wy, depth / 2, 0},
                          {-fx, wy, -depth / 2, 0},
                          {fx, wy, -depth / 2, 0},
                          {width / 2, wy, 0, quarter},
                          {-width / 2, wy, 0, quarter}});
    spec.parts = {walls, roof, door, windows};
    return spec;
}

SampleModelSpec propTree() {
    SampleModelSpec spec;
    spec.name = "tree";
    spec.bones = {{"root", -1, {0, 0, 0}}};
    SamplePart trunk = propPart(kTexBark);
    appendCylinder(trunk, propAt(0, 0, 0), 26.0f, 18.0f, 170.0f, 8);
    SamplePart crown = propPart(kTexLeaves);
    // The three cones overlap, from 120 to 320, 230 to 410 and 330 to 470, so no gap shows between
    // them. The differing yaws keep their edges from lining up. The top at 470 is also the height
    // of the tree's collision box.
    appendCone(crown, propAt(0, 120.0f, 0), 150.0f, 200.0f, 10);
    appendCone(crown, propAt(0, 230.0f, 0, 0.3f), 115.0f, 180.0f, 10);
    appendCone(crown, propAt(0, 330.0f, 0, 0.6f), 75.0f, 140.0f, 10);
    spec.parts = {trunk, crown};
    return spec;
}

SampleModelSpec propRock() {
    SampleModelSpec spec;
    spec.name = "rock";
    spec.bones = {{"root", -1, {0, 0, 0}}};
    SamplePart stone = propPart(kTexRock);
    // Few segments make facets; a smaller stone leans on the big one.
    appendDome(stone, propAt(0, -10.0f, 0, 0.4f), 75.0f, 3, 6);
    appendDome(stone, propAt(55.0f, -5.0f, 30.0f, 1.1f), 40.0f, 2, 5);
    spec.parts = {stone};
    return spec;
}

// A fence section along x: four posts and two rails.
SampleModelSpec propFence() {
    SampleModelSpec spec;
    spec.name = "fence";
    spec.bones = {{"root", -1, {0, 0, 0}}};
    SamplePart wood = propPart(kTexPlanks);
    for (int i = 0; i < 4; ++i) {
        // The posts stand at x = -150, -50, 50 and 150. With their 14 cm width the fence is 314
        // long, as its collision box is.
        appendBox(wood, propAt(-150.0f + 100.0f * static_cast<float>(i), 55.0f, 0), 14.0f, 110.0f,
                  14.0f);
    }
    appendBox(wood, propAt(0, 45.0f, 0), 310.0f, 12.0f, 6.0f);
    appendBox(wood, propAt(0, 85.0f, 0), 310.0f, 12.0f, 6.0f);
    spec.parts = {wood};
    return spec;
}

}  // namespace

// Adds the chest's shapes to parts the caller has prepared and leaves textures and shader to them.
// The body and lock keep the bone that propAt gives; only the lid takes lidBone, so a model with a
// second bone can move the lid alone.
void appendChestShapes(SamplePart& wood, SamplePart& lock, std::uint8_t lidBone) {
    appendBox(wood, propAt(0, 25.0f, 0), 90.0f, 50.0f, 60.0f);
    // The lid spans y = 50 to 70 and rests exactly on the body. It is 4 cm wider and deeper, so
    // its rim stands out all round.
    SampleShapePlace lid = propAt(0, 60.0f, 0);
    lid.bone = lidBone;
    appendBox(wood, lid, 94.0f, 20.0f, 64.0f);
    // The lock spans y = 40 to 56 and so covers the seam between body and lid.
    appendBox(lock, propAt(0, 48.0f, 32.0f), 14.0f, 16.0f, 6.0f);
}

namespace {

SampleModelSpec propChest() {
    SampleModelSpec spec;
    spec.name = "chest";
    spec.bones = {{"root", -1, {0, 0, 0}}};
    SamplePart body = propPart(kTexChest);
    SamplePart lock = propPart(kTexCrystal);
    // This prop has only the root bone, so the lid is bound to bone 0 and stays shut.
    appendChestShapes(body, lock, 0);
    spec.parts = {body, lock};
    return spec;
}

// A cluster of crystals on a mossy base.
SampleModelSpec propGatheringPoint() {
    SampleModelSpec spec;
    spec.name = "gathering_point";
    spec.bones = {{"root", -1, {0, 0, 0}}};
    SamplePart base = propPart(kTexLeaves);
    appendDome(base, propAt(0, -8.0f, 0), 55.0f, 2, 8);
    SamplePart crystal = propPart(kTexCrystal);
    struct Spike {
        float x, z, radius, height, yaw;
    };
    // Positions, sizes and yaws differ so that the cluster looks grown and not repeated.
    const Spike spikes[] = {{0, 0, 16, 90, 0.0f}, {-24, 10, 11, 60, 0.5f}, {22, -8, 12, 70, 1.0f}};
    for (const Spike& s : spikes) {
        // The shaft starts at y = 20, inside the mossy dome, which hides its open foot. It widens
        // from 0.7 of the radius to the full one, where the tip begins. Shaft and tip need the
        // same yaw and six sides for their edges to meet. The first spike ends at 20 + 90 + 45 =
        // 155.
        appendCylinder(crystal, propAt(s.x, 20.0f, s.z, s.yaw), s.radius * 0.7f, s.radius, s.height,
                       6, false);
        appendCone(crystal, propAt(s.x, 20.0f + s.height, s.z, s.yaw), s.radius, s.height * 0.5f,
                   6);
    }
    spec.parts = {base, crystal};
    return spec;
}

SampleModelSpec propCauldron() {
    SampleModelSpec spec;
    spec.name = "cauldron";
    spec.bones = {{"root", -1, {0, 0, 0}}};
    SamplePart iron = propPart(kTexIron);
    for (int i = 0; i < 3; ++i) {
        // The legs stand 120 degrees apart on a circle of 38 cm, the first towards +z, and each is
        // turned by its own angle to face outward. They reach y = 24 and the bowl starts at 18, so
        // they run into it.
        const float a = 2.0f * kPropPi * static_cast<float>(i) / 3.0f;
        appendBox(iron, propAt(38.0f * std::sin(a), 12.0f, 38.0f * std::cos(a), a), 10.0f, 24.0f,
                  10.0f);
    }
    // The three rings continue one another: the bowl widens up to y = 58, the shoulder narrows up
    // to 80 and the rim ends at 86. The widest radius, 58, gives the 116 cm of the collision box.
    appendCylinder(iron, propAt(0, 18.0f, 0), 42.0f, 58.0f, 40.0f, 12, false);
    appendCylinder(iron, propAt(0, 58.0f, 0), 58.0f, 52.0f, 22.0f, 12, false);
    appendCylinder(iron, propAt(0, 80.0f, 0), 56.0f, 56.0f, 6.0f, 12, false);
    SamplePart brew = propPart(kTexBrew);
    // The brew rises from the bowl's foot to y = 74, 12 cm below the rim. Its radius there is 52,
    // just inside the iron wall, so it fills the opening without poking through.
    appendCylinder(brew, propAt(0, 18.0f, 0), 42.0f, 52.0f, 56.0f, 12, true);
    spec.parts = {iron, brew};
    return spec;
}

// ---- The workshop's props (map 0's gimmicks) ---------------------------------------------------

// A notice board on a post: the board's framed paper faces +z.
SampleModelSpec propSign() {
    SampleModelSpec spec;
    spec.name = "sign";
    spec.bones = {{"root", -1, {0, 0, 0}}};
    SamplePart wood = propPart(kTexPlanks);
    appendBox(wood, propAt(0, 75.0f, -5.0f), 12.0f, 150.0f, 10.0f);
    SamplePart board = propPart(kTexPlaster);
    // The board's back is at z = -0.5 and the post's front at z = 0, so they overlap slightly and
    // leave no gap.
    appendBox(board, propAt(0, 122.0f, 2.0f), 80.0f, 52.0f, 5.0f);
    spec.parts = {wood, board};
    return spec;
}

// A barrel bulging at its middle, with two iron hoops.
SampleModelSpec propBarrel() {
    SampleModelSpec spec;
    spec.name = "barrel";
    spec.bones = {{"root", -1, {0, 0, 0}}};
    SamplePart staves = propPart(kTexPlanks);
    // The halves meet at y = 45 with the same radius of 37 and the same 12 sides; change one and
    // the seam opens.
    appendCylinder(staves, propAt(0, 0, 0), 30.0f, 37.0f, 45.0f, 12, false);
    appendCylinder(staves, propAt(0, 45.0f, 0), 37.0f, 30.0f, 45.0f, 12, true);
    SamplePart hoops = propPart(kTexIron);
    // A hoop follows the slope of the staves and stays over 1 cm outside them: at y = 8 the staves
    // measure about 31.2 and the hoop 32.5. The upper hoop mirrors this.
    appendCylinder(hoops, propAt(0, 8.0f, 0), 32.5f, 33.5f, 6.0f, 12, false);
    appendCylinder(hoops, propAt(0, 76.0f, 0), 33.5f, 32.5f, 6.0f, 12, false);
    spec.parts = {staves, hoops};
    return spec;
}

// A tall cupboard with two banded doors and iron handles at the front.
SampleModelSpec propContainer() {
    SampleModelSpec spec;
    spec.name = "container";
    spec.bones = {{"root", -1, {0, 0, 0}}};
    SamplePart body = propPart(kTexPlanks);
    appendBox(body, propAt(0, 90.0f, 0), 120.0f, 180.0f, 56.0f);
    appendBox(body, propAt(0, 183.0f, 0), 128.0f, 6.0f, 62.0f);
    SamplePart doors = propPart(kTexChest);
    // The doors reach from z = 27 to 31 and the body's front is at 28, so they are sunk 1 cm into
    // it. Between them remains a slit of 4 cm.
    appendBox(doors, propAt(-29.0f, 92.0f, 29.0f), 54.0f, 160.0f, 4.0f);
    appendBox(doors, propAt(29.0f, 92.0f, 29.0f), 54.0f, 160.0f, 4.0f);
    SamplePart handles = propPart(kTexIron);
    appendBox(handles, propAt(-6.0f, 95.0f, 32.0f), 4.0f, 24.0f, 4.0f);
    appendBox(handles, propAt(6.0f, 95.0f, 32.0f), 4.0f, 24.0f, 4.0f);
    spec.parts = {body, doors, handles};
    return spec;
}

// A writing desk on four legs with a red book lying open on it.
SampleModelSpec propTrainingDesk() {
    SampleModelSpec spec;
    spec.name = "training_desk";
    spec.bones = {{"root", -1, {0, 0, 0}}};
    SamplePart wood = propPart(kTexPlanks);
    // The top spans y = 72 to 78, resting on the 72 cm legs. The cover lies on it up to 80, and
    // the pages on the cover up to 83.
    appendBox(wood, propAt(0, 75.0f, 0), 140.0f, 6.0f, 70.0f);
    for (const float x : {-62.0f, 62.0f})
        for (const float z : {-28.0f, 28.0f})
            appendBox(wood, propAt(x, 36.0f, z), 8.0f, 72.0f, 8.0f);
    SamplePart cover = propPart(kTexRoofTiles);
    appendBox(cover, propAt(-10.0f, 79.0f, 6.0f), 46.0f, 2.0f, 32.0f);
    SamplePart pages = propPart(kTexPlaster);
    // The two page blocks leave 1 cm between them for the fold of the open book.
    appendBox(pages, propAt(-21.0f, 81.5f, 6.0f), 21.0f, 3.0f, 29.0f);
    appendBox(pages, propAt(1.0f, 81.5f, 6.0f), 21.0f, 3.0f, 29.0f);
    spec.parts = {wood, cover, pages};
    return spec;
}

// A stone pedestal with a crystal standing on it.
SampleModelSpec propSavePoint() {
    SampleModelSpec spec;
    spec.name = "save_point";
    spec.bones = {{"root", -1, {0, 0, 0}}};
    SamplePart stone = propPart(kTexStone);
    // The pedestal is stacked from foot, column and head, each starting where the one below ends,
    // at 0, 16 and 80. The crystal stands on the head at 92 and its tip ends at 148, the height of
    // the collision box.
    appendCylinder(stone, propAt(0, 0, 0), 38.0f, 26.0f, 16.0f, 8);
    appendCylinder(stone, propAt(0, 16.0f, 0), 20.0f, 20.0f, 64.0f, 8);
    appendCylinder(stone, propAt(0, 80.0f, 0), 22.0f, 32.0f, 12.0f, 8);
    SamplePart crystal = propPart(kTexCrystal);
    appendCylinder(crystal, propAt(0, 92.0f, 0), 10.0f, 16.0f, 30.0f, 6, false);
    appendCone(crystal, propAt(0, 122.0f, 0), 16.0f, 26.0f, 6);
    spec.parts = {stone, crystal};
    return spec;
}

// A framed sheet of days on a stand of two legs, facing +z.
SampleModelSpec propCalendar() {
    SampleModelSpec spec;
    spec.name = "calendar";
    spec.bones = {{"root", -1, {0, 0, 0}}};
    SamplePart wood = propPart(kTexPlanks);
    appendBox(wood, propAt(-36.0f, 80.0f, -4.0f), 6.0f, 160.0f, 6.0f);
    appendBox(wood, propAt(36.0f, 80.0f, -4.0f), 6.0f, 160.0f, 6.0f);
    SamplePart sheet = propPart(kTexPlaster);
    // The sheet is 66 wide and just fills the space between the legs, whose inner sides are at x =
    // -33 and 33.
    appendBox(sheet, propAt(0, 112.0f, 0), 66.0f, 84.0f, 3.0f);
    spec.parts = {wood, sheet};
    return spec;
}

SampleModelSpec propModel(std::int32_t id) {
    switch (id) {
        case 100:
            return propHouse("house_a", 620.0f, 480.0f, 320.0f, 230.0f, true, kTexPlaster,
                             kTexRoofTiles);
        case 101:
            return propHouse("house_b", 500.0f, 500.0f, 290.0f, 280.0f, false, kTexStone,
                             kTexSlate);
        case 110:
            return propTree();
        case 111:
            return propRock();
        case 112:
            return propFence();
        case 120:
            return propChest();
        case 121:
            return propGatheringPoint();
        case 123:
            return propSign();
        case 124:
            return propBarrel();
        case 125:
            return propContainer();
        case 126:
            return propTrainingDesk();
        case 127:
            return propSavePoint();
        case 128:
            return propCalendar();
        default:
            // An id without a case becomes a cauldron. propCollision falls back to the cauldron's
            // box as well, so model and collision still match; a new id needs a case in both.
            return propCauldron();
    }
}

// Boxes follow the sizes used in the prop functions by hand, so changing a shape means changing
// its box too. House 100, for example, is 320 of wall plus 230 of roof, which makes 550.
CollisionMeshSource propCollision(std::int32_t id) {
    switch (id) {
        case 100:
            return propCollisionBox(620.0f, 550.0f, 480.0f);
        case 101:
            return propCollisionBox(500.0f, 570.0f, 500.0f);
        case 110:
            return propCollisionBox(52.0f, 470.0f, 52.0f);  // the trunk; the crown is overhead
        case 111:
            return propCollisionBox(150.0f, 65.0f, 150.0f);
        case 112:
            return propCollisionBox(314.0f, 110.0f, 14.0f);
        case 120:
            return propCollisionBox(94.0f, 70.0f, 64.0f);
        case 121:
            return propCollisionBox(110.0f, 110.0f, 110.0f);
        case 123:
            return propCollisionBox(80.0f, 150.0f, 16.0f);
        case 124:
            return propCollisionBox(76.0f, 90.0f, 76.0f);
        case 125:
            return propCollisionBox(128.0f, 186.0f, 64.0f);
        case 126:
            return propCollisionBox(140.0f, 82.0f, 70.0f);
        case 127:
            return propCollisionBox(76.0f, 148.0f, 76.0f);
        case 128:
            return propCollisionBox(80.0f, 160.0f, 14.0f);
        default:
            return propCollisionBox(116.0f, 86.0f, 116.0f);
    }
}

// ---- Sky ---------------------------------------------------------------------------------------

// The sky colour from the zenith (t = 0) to the horizon (t = 0.5) and below it (t = 1).
PropRgb propSkyGradient(SkySampleKind kind, float t) {
    struct Stops {
        PropRgb top, horizon, below;
    };
    // A kind without a branch of its own takes the last row, the colours of a clear day.
    const Stops stops =
        kind == SkySampleKind::RoomDark ? Stops{{10, 8, 6}, {26, 20, 16}, {18, 14, 12}}
        : kind == SkySampleKind::Night  ? Stops{{8, 12, 40}, {30, 40, 80}, {20, 24, 40}}
        : kind == SkySampleKind::DayCloudy
            ? Stops{{110, 124, 140}, {180, 186, 192}, {150, 156, 160}}
            : Stops{{40, 100, 200}, {170, 210, 240}, {190, 215, 230}};
    // Each half is stretched to its own 0..1 and both give the horizon colour at t = 0.5, so no
    // edge shows there. A clear day at t = 0.25 is halfway from top to horizon: 105, 155, 220.
    return t < 0.5f ? propMix(stops.top, stops.horizon, t * 2.0f)
                    : propMix(stops.horizon, stops.below, (t - 0.5f) * 2.0f);
}

// How much cloud covers the texel (0..1): a few soft blobs in the band just above the horizon
// (v 0.5), where the title's low camera sees the sky.
float propSkyCloud(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                   int count) {
    struct Blob {
        float u, v, ru, rv;
    };
    static constexpr Blob kBlobs[] = {
        {0.10f, 0.455f, 0.07f, 0.020f}, {0.32f, 0.445f, 0.09f, 0.022f},
        {0.55f, 0.460f, 0.06f, 0.018f}, {0.74f, 0.440f, 0.10f, 0.022f},
        {0.90f, 0.465f, 0.05f, 0.016f}, {0.45f, 0.425f, 0.08f, 0.020f},
        {0.66f, 0.420f, 0.07f, 0.018f}, {0.20f, 0.430f, 0.06f, 0.018f}};
    const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
    float cover = 0.0f;
    // The count is capped at the eight blobs of the table; a count of 0 leaves the cover at 0.
    for (int i = 0; i < count && i < 8; ++i) {
        const Blob& b = kBlobs[i];
        float du = std::fabs(u - b.u);
        // Takes the shorter way round: from u = 0.02 to the blob at 0.90 it is 0.12 and not 0.88,
        // so a cloud at the edge continues on the other side.
        du = std::fmin(du, 1.0f - du);  // the texture wraps around
        // The squared distance in units of the blob's radii: 0 at the centre, 1 on the rim.
        const float d = (du / b.ru) * (du / b.ru) + ((v - b.v) / b.rv) * ((v - b.v) / b.rv);
        // The strongest blob wins instead of a sum, so overlapping clouds do not pile up.
        cover = std::fmax(cover, 1.0f - d);
    }
    // The factor makes a solid core: cover reaches 1 wherever d is 0.375 or less and fades from
    // there to the rim.
    return std::fmax(0.0f, std::fmin(1.0f, cover * 1.6f));
}

SampleTexture propSkyDome(SkySampleKind kind) {
    constexpr std::uint32_t kLog2W = 6;
    constexpr std::uint32_t kLog2H = 7;
    // Here this only means without clouds: Night is included and still gets its stars further
    // down.
    const bool starless = kind == SkySampleKind::Night || kind == SkySampleKind::RoomDark;
    const int clouds = kind == SkySampleKind::DayCloudy ? 8 : (starless ? 0 : 5);
    return propTexture(kLog2W, kLog2H, [=](std::uint32_t x, std::uint32_t y) {
        // The half samples the middle of the row, so t stays strictly between 0 and 1.
        const float t = (static_cast<float>(y) + 0.5f) / static_cast<float>(1u << kLog2H);
        PropRgb c = propSkyGradient(kind, t);
        const float cover = propSkyCloud(x, y, 1u << kLog2W, 1u << kLog2H, clouds);
        if (cover > 0.0f) {
            const PropRgb cloud =
                kind == SkySampleKind::DayCloudy ? PropRgb{214, 216, 220} : PropRgb{250, 250, 252};
            c = propMix(c, cloud, cover);
        }
        // Noise above 250 picks about 5 texels in 256. The limit on t keeps the stars in rows 0 to
        // 57, above the horizon.
        if (kind == SkySampleKind::Night && t < 0.45f && propNoise(x, y, 7) > 250)
            c = {230, 230, 210};  // stars
        return c;
    });
}

}  // namespace

std::vector<PropSample> propSamples() {
    std::vector<PropSample> props;
    // Skips entries of other kinds. The name from the table replaces the one set in the prop
    // function, so the table decides what the model is called.
    const auto add = [&props](const SampleModelName& entry) {
        if (entry.kind != SampleModelKind::Prop) return;
        SampleModelSpec spec = propModel(entry.id);
        spec.name = entry.name;
        props.push_back({entry.id, spec, propCollision(entry.id)});
    };
    // The props come out in table order, the workshop's last. An id listed twice would appear
    // twice.
    for (const SampleModelName& entry : kSampleModels) add(entry);
    for (const SampleModelName& entry : kWorkshopSampleModels) add(entry);
    return props;
}

SampleTexture chestTexture(ChestLook look) {
    // Wood with two bands: brown and gold, dark blue and silver, red lacquer and gold.
    struct Colours {
        PropRgb band, wood;
    };
    static constexpr Colours kLooks[] = {{{220, 180, 60}, {150, 84, 40}},
                                         {{200, 206, 214}, {52, 70, 120}},
                                         {{236, 196, 70}, {150, 36, 40}}};
    // The look is used as an index without a check, so the rows of kLooks must follow the order of
    // ChestLook and cover each of its values.
    const Colours c = kLooks[static_cast<std::size_t>(look)];
    return propTexture(4, 4, [c](std::uint32_t x, std::uint32_t y) {
        // The bands are columns 3 to 4 and 11 to 12, joined by the top row.
        if ((x >= 3 && x <= 4) || (x >= 11 && x <= 12) || y < 1) return c.band;
        return propShade(c.wood, static_cast<int>(propNoise(x, y, 11) % 18) - 9);
    });
}

// A cyan crystal with white glints.
SampleTexture crystalTexture() {
    return propTexture(4, 4, [](std::uint32_t x, std::uint32_t y) {
        // Noise above 236 turns about 7 texels in 100 white.
        if (propNoise(x, y, 9) > 236) return PropRgb{255, 255, 255};
        // Dividing by 15, the last row's number, makes that row exactly the second colour.
        return propMix(PropRgb{120, 240, 250}, PropRgb{60, 120, 230},
                       static_cast<float>(y) / 15.0f);
    });
}

std::vector<SampleTexture> propTextures() {
    // Starts with empty textures, and each entry is then assigned by name, so the order of the
    // assignments below is free.
    std::vector<SampleTexture> set(kTexBrew + 1);
    // Light plaster with dark timber at the edges and across the middle.
    set[kTexPlaster] = propTexture(5, 5, [](std::uint32_t x, std::uint32_t y) {
        const bool timber = x < 2 || x > 29 || y < 2 || y > 29 || (y >= 15 && y <= 16);
        return timber ? PropRgb{92, 62, 38}
                      : propShade({232, 218, 188}, static_cast<int>(propNoise(x, y, 1) % 12) - 6);
    });
    // Red roof tiles in staggered rows.
    set[kTexRoofTiles] = propTexture(5, 5, [](std::uint32_t x, std::uint32_t y) {
        const std::uint32_t row = y / 4;
        // The upright seams move by half a tile from row to row: at x = 0, 8, 16 in the first and
        // 4, 12, 20 in the next.
        const bool seam = y % 4 == 3 || (x + row * 4) % 8 == 0;
        return seam ? PropRgb{120, 36, 28}
                    : propShade({196, 70, 48}, static_cast<int>(propNoise(x, y, 2) % 16) - 8);
    });
    // Grey stone blocks with mortar lines.
    set[kTexStone] = propTexture(5, 5, [](std::uint32_t x, std::uint32_t y) {
        const std::uint32_t row = y / 8;
        const bool mortar = y % 8 == 0 || (x + row * 8) % 16 == 0;
        return mortar ? PropRgb{210, 206, 196}
                      : propShade({150, 150, 158},
                                  static_cast<int>(propNoise(x / 2, y / 2, 3) % 30) - 15);
    });
    // Blue-grey slate.
    set[kTexSlate] = propTexture(5, 5, [](std::uint32_t x, std::uint32_t y) {
        const bool seam = y % 4 == 3 || (x + (y / 4) * 3) % 6 == 0;
        return seam ? PropRgb{40, 50, 72}
                    : propShade({70, 90, 130}, static_cast<int>(propNoise(x, y, 4) % 16) - 8);
    });
    // Brown planks running up the texture.
    set[kTexPlanks] = propTexture(4, 4, [](std::uint32_t x, std::uint32_t y) {
        if (x % 4 == 0) return PropRgb{70, 44, 24};
        // Dividing y by 3 repeats the noise over three rows, which draws it out into short streaks
        // along the plank. The bark does the same with four.
        return propShade({138, 92, 54}, static_cast<int>(propNoise(x, y / 3, 5) % 20) - 10);
    });
    // Glass in a white frame with a cross.
    set[kTexWindow] = propTexture(4, 4, [](std::uint32_t x, std::uint32_t y) {
        const bool frame =
            x < 2 || x > 13 || y < 2 || y > 13 || x == 7 || x == 8 || y == 7 || y == 8;
        if (frame) return PropRgb{240, 236, 226};
        // The glass brightens along the diagonal, from the corner at x = 0, y = 15 to the one at x
        // = 15, y = 0.
        return propMix(PropRgb{60, 90, 140}, PropRgb{150, 190, 230},
                       static_cast<float>(x + 15 - y) / 30.0f);
    });
    set[kTexBark] = propTexture(4, 4, [](std::uint32_t x, std::uint32_t y) {
        return propShade({100, 70, 44}, static_cast<int>(propNoise(x, y / 4, 6) % 36) - 18);
    });
    set[kTexLeaves] = propGrain({58, 132, 54}, 26, 7);
    set[kTexRock] = propGrain({128, 124, 118}, 22, 8);
    set[kTexCrystal] = crystalTexture();
    set[kTexIron] = propGrain({58, 58, 64}, 10, 10);
    set[kTexChest] = chestTexture(ChestLook::Plain);
    set[kTexBrew] = propGrain({90, 200, 80}, 30, 12);
    return set;
}

namespace {

// A quad of the four corners (in order round its edge) facing the normal, its texture
// coordinates one per metre across and up.
void roomQuad(SamplePart& part, const std::array<std::array<float, 3>, 4>& corners,
              const std::array<float, 3>& normal) {
    // Taken before the vertices are added, so that the indices point at this quad when the part
    // already holds others. Indices are 16 bits wide, which limits a part to 65536 vertices.
    const auto first = static_cast<std::uint16_t>(part.vertices.size());
    // Measured along the floor, so corners 0 and 1 must be the lower edge and 2 and 3 lie above
    // them.
    const float width = std::hypot(corners[1][0] - corners[0][0], corners[1][2] - corners[0][2]);
    for (std::size_t k = 0; k < 4; ++k) {
        SampleVertex v;
        for (int i = 0; i < 3; ++i) {
            v.position[i] = corners[k][static_cast<std::size_t>(i)];
            v.normal[i] = normal[static_cast<std::size_t>(i)];
        }
        v.uv[0] = (k == 1 || k == 2) ? width / 100.0f : 0.0f;
        // The coordinate falls as the wall rises: a wall 600 wide and 300 high has (6, -3) at
        // corner 2. Values outside 0..1 rely on the texture repeating.
        v.uv[1] = -(corners[k][1] - corners[0][1]) / 100.0f;
        part.vertices.push_back(v);
    }
    // Counter-clockwise seen from the side the normal faces.
    const std::array<float, 3>& a = corners[0];
    const std::array<float, 3>& b = corners[1];
    const std::array<float, 3>& c = corners[2];
    const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const float face[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                           e1[0] * e2[1] - e1[1] * e2[0]};
    // Compares the turning sense of the corners with the wanted normal. If they disagree, corners
    // 1 and 3 swap places, so 0 1 2, 0 2 3 becomes 0 3 2, 0 2 1 and the quad still faces the
    // normal.
    const bool along = face[0] * normal[0] + face[1] * normal[1] + face[2] * normal[2] > 0.0f;
    const std::uint16_t i1 = along ? 1 : 3;
    const std::uint16_t i3 = along ? 3 : 1;
    for (const std::uint16_t i :
         {std::uint16_t{0}, i1, std::uint16_t{2}, std::uint16_t{0}, std::uint16_t{2}, i3})
        part.indices.push_back(static_cast<std::uint16_t>(first + i));
}

}  // namespace

SampleModelSpec roomSampleModel(const RoomSampleBounds& r) {
    SampleModelSpec spec;
    spec.name = "workshop_room";
    spec.bones = {{"root", -1, {0, 0, 0}}};
    SamplePart walls = propPart(kTexPlaster);
    walls.castsShadow = false;
    const float h = r.height;
    // The four walls have their normals pointing into the room, so they are meant to be seen from
    // inside. No floor or ceiling is made here.
    roomQuad(walls, {{{r.x0, 0, r.z0}, {r.x1, 0, r.z0}, {r.x1, h, r.z0}, {r.x0, h, r.z0}}},
             {0, 0, 1});
    roomQuad(walls, {{{r.x1, 0, r.z1}, {r.x0, 0, r.z1}, {r.x0, h, r.z1}, {r.x1, h, r.z1}}},
             {0, 0, -1});
    roomQuad(walls, {{{r.x0, 0, r.z1}, {r.x0, 0, r.z0}, {r.x0, h, r.z0}, {r.x0, h, r.z1}}},
             {1, 0, 0});
    roomQuad(walls, {{{r.x1, 0, r.z0}, {r.x1, 0, r.z1}, {r.x1, h, r.z1}, {r.x1, h, r.z0}}},
             {-1, 0, 0});
    SamplePart door = propPart(kTexPlanks);
    door.castsShadow = false;
    // The wall behind has no opening. The door hangs 2 cm in front of it, since two surfaces in
    // the same plane would flicker.
    const float z = r.z1 - 2.0f;
    roomQuad(door,
             {{{r.doorX1, 0, z},
               {r.doorX0, 0, z},
               {r.doorX0, r.doorHeight, z},
               {r.doorX1, r.doorHeight, z}}},
             {0, 0, -1});
    spec.parts = {walls, door};
    return spec;
}

SampleModelSpec skySampleModel(SkySampleKind kind) {
    SampleModelSpec spec;
    spec.bones = {{"root", -1, {0, 0, 0}}};
    // Entry 0 is the single texture that skySampleTextures returns for the same kind, not the
    // plaster of the prop set.
    SamplePart p = propPart(0, kPropSkyShader);
    p.castsShadow = false;
    if (kind == SkySampleKind::FarHills) {
        spec.name = "sky_far_hills";
        // Low cones in a ring well inside the dome, facing out towards the viewer at the centre.
        for (int i = 0; i < 12; ++i) {
            const float a = 2.0f * kPropPi * static_cast<float>(i) / 12.0f + 0.2f;
            // Radii repeat every three hills and heights every four, so the twelve hills all
            // differ. The first has radius 3600 and height 1300, the second 4500 and 2800.
            const float radius = 3600.0f + 900.0f * static_cast<float>(i % 3);
            const float height = 1300.0f + 500.0f * static_cast<float>((i * 7) % 4);
            appendCone(p, propAt(24000.0f * std::sin(a), 0, 24000.0f * std::cos(a), a), radius,
                       height, 7);
        }
    } else {
        // The other kinds share this dome and its name; only their textures tell them apart.
        spec.name = "sky_dome";
        appendDome(p, propAt(0, 0, 0), 30000.0f, 12, 24, true, true);
    }
    spec.parts = {p};
    return spec;
}

std::vector<SampleTexture> skySampleTextures(SkySampleKind kind) {
    // Far hills must be handled before propSkyDome, which would otherwise paint them as a clear
    // day's sky.
    if (kind == SkySampleKind::FarHills) {
        return {propTexture(4, 4, [](std::uint32_t x, std::uint32_t y) {
            return propShade(propMix(PropRgb{70, 110, 96}, PropRgb{120, 150, 150},
                                     static_cast<float>(y) / 15.0f),
                             static_cast<int>(propNoise(x, y, 13) % 12) - 6);
        })};
    }
    return {propSkyDome(kind)};
}

}  // namespace z64test
