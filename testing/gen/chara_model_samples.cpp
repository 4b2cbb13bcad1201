// The sample characters: low-polygon figures on small bone trees, skinned, with a colour atlas
// each and procedural motions. Units are centimetres, y up, the figure facing +z (its left at
// +x); motion times are seconds.
#include "testing/gen/chara_model_samples.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <iterator>
#include <map>
#include <stdexcept>

#include "testing/gen/chara_sample_poses.h"
#include "testing/gen/sample_mesh_shapes.h"
#include "testing/gen/sample_model_builder.h"
#include "testing/gen/sample_model_names.h"
#include "testing/motion_file_writer.h"
#include "testing/resource_archive_writer.h"

namespace z64test {
namespace chara_sample_detail {

// This is a target spacing, not an exact one. motionOf rounds the length to a whole number of
// steps and stretches the step to fit: a motion of 1.24 s gets 12 steps of about 0.103 s.
constexpr float kKeyStep = 0.1f;  // seconds between motion keys

using Files = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;
using Bytes = std::vector<std::uint8_t>;

// ---- Looks

struct Rgb {
    std::uint8_t r, g, b;
};

// lookOf fills this by position, so the order of the fields is part of its table: reordering them
// here would recolour the characters without a compile error.
struct Look {
    Rgb skin, hair, top, bottom, shoes, accent;
};

// Atlas cells of the 64 x 64 texture: the face takes the top-left quarter, the rest are
// 16 x 16 cells.
enum Cell { kFace, kSkin, kHair, kTop, kBottom, kShoes, kAccent, kWood, kEye };

// Gives a cell's rectangle as u0, v0, u1, v1 for the shape writers. For kSkin, texels 32 to 48
// across and 0 to 16 down become u 0.508 to 0.742 and v 0.008 to 0.242.
void cellRect(Cell cell, float out[4]) {
    // Rows stand in the order of Cell, as left, top, right and bottom texels with the last two
    // exclusive. The fill step in atlas() holds the same table; a cell moved in one must move in
    // the other, or shapes sample the wrong colour.
    static const int kCells[][4] = {{0, 0, 32, 32},   {32, 0, 48, 16},  {48, 0, 64, 16},
                                    {32, 16, 48, 32}, {48, 16, 64, 32}, {0, 32, 16, 48},
                                    {16, 32, 32, 48}, {32, 32, 48, 48}, {48, 32, 64, 48}};
    const int* c = kCells[cell];
    // Half a texel inside, so that filtering stays within the cell.
    out[0] = (static_cast<float>(c[0]) + 0.5f) / 64.0f;
    out[1] = (static_cast<float>(c[1]) + 0.5f) / 64.0f;
    out[2] = (static_cast<float>(c[2]) - 0.5f) / 64.0f;
    out[3] = (static_cast<float>(c[3]) - 0.5f) / 64.0f;
}

// Paints in layers: the flat cells first, then eyes, brows and mouth over the face cell, then the
// hairline. Later writes replace earlier ones, so the fills must stay first. No cell covers rows
// 48 to 63, which keep the white of the initial assign.
SampleTexture atlas(const Look& look) {
    SampleTexture t;
    t.log2Width = 6;
    t.log2Height = 6;
    t.bgra.assign(64 * 64 * 4, 255);
    // Writes one opaque texel in blue, green, red, alpha order. The shade is added to each channel
    // and clamped before the cast to a byte: a channel of 40 with shade -30 gives 10, and one of
    // 20 would stop at 0 instead of wrapping to 246.
    const auto put = [&](int x, int y, Rgb c, int shade) {
        const auto ch = [&](int v) {
            return static_cast<std::uint8_t>(std::clamp(v + shade, 0, 255));
        };
        std::uint8_t* p = &t.bgra[static_cast<std::size_t>((y * 64 + x) * 4)];
        p[0] = ch(c.b);
        p[1] = ch(c.g);
        p[2] = ch(c.r);
        p[3] = 255;
    };
    const auto fill = [&](Cell cell, Rgb c, int stripe) {
        static const int kCells[][4] = {{0, 0, 32, 32},   {32, 0, 48, 16},  {48, 0, 64, 16},
                                        {32, 16, 48, 32}, {48, 16, 64, 32}, {0, 32, 16, 48},
                                        {16, 32, 32, 48}, {32, 32, 48, 48}, {48, 32, 64, 48}};
        const int* r = kCells[cell];
        for (int y = r[1]; y < r[3]; ++y) {
            for (int x = r[0]; x < r[2]; ++x) {
                // The remainder runs from 0 to 4, so the grain is -2 to 2 and shifts the colour by
                // at most 4 either way. It depends on the texel's place alone, which keeps the
                // output the same on every run.
                const int grain = ((x * 7 + y * 13) % 5) - 2;  // a little cloth grain
                // Stripes are bands of whole texture rows, counted from the top of the atlas and
                // not of the cell. With stripe 3, rows 0 to 2 keep the colour and rows 3 to 5 are
                // 18 darker. The test for stripe > 0 comes first because 0 means no stripes and
                // would otherwise be a divisor.
                put(x, y, c, grain * 2 + (stripe > 0 && (y / stripe) % 2 == 1 ? -18 : 0));
            }
        }
    };
    fill(kFace, look.skin, 0);
    fill(kSkin, look.skin, 0);
    fill(kHair, look.hair, 3);
    fill(kTop, look.top, 0);
    fill(kBottom, look.bottom, 4);
    fill(kShoes, look.shoes, 0);
    fill(kAccent, look.accent, 0);
    fill(kWood, {120, 82, 44}, 2);
    fill(kEye, {30, 30, 40}, 0);
    // The face: the sphere's u runs round from +x, so the front (+z) sits at u = 0.25; v runs
    // from the crown. Two eyes and a mouth.
    for (int dx = -1; dx <= 1; dx += 2) {
        // The two passes give cx 6 and 10, so the eyes fill columns 6 to 7 and 10 to 11 on rows 14
        // to 16, each with a brow in darkened hair colour on row 13. The hair painted last ends at
        // row 8 and leaves them clear.
        const int cx = 8 + dx * 2;
        for (int y = 14; y < 17; ++y) {
            put(cx, y, {30, 30, 40}, 0);
            put(cx + 1, y, {30, 30, 40}, 0);
        }
        put(cx, 13, look.hair, -30);
        put(cx + 1, 13, look.hair, -30);
    }
    for (int x = 7; x < 11; ++x) put(x, 20, {170, 70, 70}, 0);
    // Hair over the crown of the face cell.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 32; ++x) put(x, y, look.hair, ((x + y) % 3) * 4);
    return t;
}

// ---- Bones

struct BoneDef {
    const char* name;
    // The parent must stand earlier in the list, as addBones looks it up among the bones already
    // added.
    const char* parent;  // null: the root
    float x, y, z;       // place relative to the parent
    float blend;         // vertical reach of the blend with the parent at the joint (0: none)
};

// A skeleton with its mesh while it is being built. spec.bones, blend and at run in parallel, one
// entry per bone, and the map turns a name into that shared index. addBones is what keeps them in
// step. Indices are bytes, so a figure can't have more than 256 bones.
struct Figure {
    SampleModelSpec spec;
    std::map<std::string, std::uint8_t> bone;
    std::vector<float> blend;
    std::vector<std::array<float, 3>> at;  // bind places
};

void addBones(Figure& f, const std::vector<BoneDef>& defs) {
    for (const BoneDef& d : defs) {
        SampleBone b;
        b.name = d.name;
        // at() throws for a parent that has not been added yet, so a misordered list fails here
        // instead of producing a wrong tree.
        b.parent = d.parent ? f.bone.at(d.parent) : -1;
        b.translation[0] = d.x;
        b.translation[1] = d.y;
        b.translation[2] = d.z;
        // The bind pose has no rotations, so a bone's place in the figure is the plain sum of the
        // translations down its chain. For foot_L in a humanoid the heights run 88 - 5 - 40 - 37 =
        // 6.
        std::array<float, 3> at = {d.x, d.y, d.z};
        if (b.parent >= 0) {
            for (int i = 0; i < 3; ++i) at[i] += f.at[static_cast<std::size_t>(b.parent)][i];
        }
        // The size before the push is the index the bone is about to take; this line has to stay
        // ahead of the push_back.
        f.bone[d.name] = static_cast<std::uint8_t>(f.spec.bones.size());
        f.spec.bones.push_back(b);
        f.blend.push_back(d.blend);
        f.at.push_back(at);
    }
}

// The coordinates are those of the whole figure, not relative to the bone, which is why callers
// pass sums from Figure::at. An unknown bone name throws.
SampleShapePlace place(const Figure& f, const char* bone, float x, float y, float z, Cell cell) {
    SampleShapePlace p;
    p.centre[0] = x;
    p.centre[1] = y;
    p.centre[2] = z;
    p.bone = f.bone.at(bone);
    cellRect(cell, p.uv);
    return p;
}

// Vertices near a bone's joint share their weight with the parent bone, by height.
void blendJoints(Figure& f) {
    for (SamplePart& part : f.spec.parts) {
        for (SampleVertex& v : part.vertices) {
            // The first bone slot is the one the shape was placed on; the second is free until
            // this pass fills it.
            const std::uint8_t b = v.bones[0];
            const float reach = f.blend[b];
            const std::int32_t parent = f.spec.bones[b].parent;
            // Root bones have nobody to share with, and a reach of 0 marks a rigid joint. Leaving
            // here also keeps the division by reach below from dividing by zero.
            if (reach <= 0.0f || parent < 0) continue;
            const float d = std::fabs(v.position[1] - f.at[b][1]);
            if (d >= reach) continue;
            // The parent's share is a half at the joint's height and fades to nothing at the
            // reach. For a shin with its joint at 43 and reach 8, a vertex at height 43 is shared
            // evenly, one at 47 gives the thigh 0.25, and one at 51 stays wholly with the shin.
            // The two weights sum to 1.
            const float w = 0.5f * (1.0f - d / reach);
            v.bones[1] = static_cast<std::uint8_t>(parent);
            v.weights[0] = 1.0f - w;
            v.weights[1] = w;
        }
    }
}

// The reference points into the parts vector, so adding another part may leave it dangling. Finish
// filling one part before asking for the next.
SamplePart& newPart(Figure& f) {
    f.spec.parts.emplace_back();
    SamplePart& part = f.spec.parts.back();
    part.shader = "CHARA_TOON";
    part.skinned = true;
    part.castsShadow = true;
    return part;
}

// ---- Humanoids

enum class Outfit { Adventurer, Person, Shopkeeper };

// The figure makers fill this by position: girth, outfit, ponytail, then fieldBones, which may be
// left out.
struct Build {
    float girth;  // body width factor
    Outfit outfit;
    bool ponytail;  // a hair chain instead of the cape
    // The field's bones: the tool hand the gimmicks read and a chain of four tail bones hanging
    // from the back of the head, for the bone-chain swing (no mesh of their own yet).
    bool fieldBones = false;
};

// Builds the bones first, then hangs shapes at the bind places read back from them, then softens
// the joints. Girth scales widths and sideways places but no heights, so the same motions with the
// same hip drops keep the feet of a 0.9 and a 1.25 build at one level: the shoulders sit at 15
// times the girth, the foot joints at height 6 for both.
Figure humanoid(const std::string& name, const Build& build) {
    Figure f;
    f.spec.name = name;
    const float g = build.girth;
    // The order gives the bone indices, which motion channels and the bone name list also follow.
    // The 21 bones here are common to the humanoids; optional ones are appended behind them, so
    // the common indices are equal in each build.
    std::vector<BoneDef> defs = {
        {"root", nullptr, 0, 0, 0, 0},
        {"hips", "root", 0, 88, 0, 0},
        {"spine", "hips", 0, 16, 0, 8},
        {"chest", "spine", 0, 18, 0, 8},
        {"neck", "chest", 0, 12, 0, 5},
        {"head", "neck", 0, 4, 0, 4},
        {"upperarm_L", "chest", 15 * g, 8, 0, 0},
        {"lowerarm_L", "upperarm_L", 2, -24, 0, 7},
        {"hand_L", "lowerarm_L", 0, -22, 0, 3},
        {"upperarm_R", "chest", -15 * g, 8, 0, 0},
        {"lowerarm_R", "upperarm_R", -2, -24, 0, 7},
        {"hand_R", "lowerarm_R", 0, -22, 0, 3},
        {"thigh_L", "hips", 8 * g, -5, 0, 6},
        {"shin_L", "thigh_L", 0, -40, 0, 8},
        {"foot_L", "shin_L", 0, -37, 0, 3},
        {"thigh_R", "hips", -8 * g, -5, 0, 6},
        {"shin_R", "thigh_R", 0, -40, 0, 8},
        {"foot_R", "shin_R", 0, -37, 0, 3},
        {"wp_staff", "hand_R", 0, -6, 2, 0},
        {"mouth_open", "head", 0, 4, 9, 0},
        {"mouth_close", "head", 0, 4, 9, 0},
    };
    // Ponytail and cape use the same three bone names, so motions that address "cape_" swing
    // whichever the figure has. They differ in the parent: the ponytail follows the head, the cape
    // the chest.
    if (build.outfit == Outfit::Adventurer) {
        if (build.ponytail) {
            defs.push_back({"cape_0", "head", 0, 16, -9, 0});
            defs.push_back({"cape_1", "cape_0", 0, -9, -3, 4});
            defs.push_back({"cape_2", "cape_1", 0, -9, -1, 4});
        } else {
            defs.push_back({"cape_0", "chest", 0, 8, -11 * g, 0});
            defs.push_back({"cape_1", "cape_0", 0, -22, -2, 6});
            defs.push_back({"cape_2", "cape_1", 0, -22, -2, 6});
        }
    }
    // humanoidMotion doesn't address the tail bones, so they keep their bind pose in the sample
    // motions; the leader's field motions turn them together with the cape.
    if (build.fieldBones) {
        defs.push_back({"H_4_R_HandAttach", "hand_R", 0, -8, 1, 0});
        defs.push_back({"tail_0", "head", 0, 12, -10, 0});
        defs.push_back({"tail_1", "tail_0", 0, -6, -2, 3});
        defs.push_back({"tail_2", "tail_1", 0, -6, -1, 3});
        defs.push_back({"tail_3", "tail_2", 0, -6, 0, 3});
    }
    addBones(f, defs);
    const auto& at = f.at;
    // Heights and sideways places come from the bones instead of repeated numbers, so a changed
    // joint takes its shapes along.
    const auto y = [&](const char* bone) { return at[f.bone.at(bone)][1]; };
    const auto x = [&](const char* bone) { return at[f.bone.at(bone)][0]; };

    // The trunk is stacked from joint to joint. The hip piece starts 10 below its joint and is 10
    // + 16 high, which brings it to the spine joint; the next is 18 high, the distance from spine
    // to chest.
    SamplePart& body = newPart(f);
    // Hips and belly, chest, neck.
    appendCylinder(body, place(f, "hips", 0, y("hips") - 10, 0, kBottom), 13 * g, 12 * g, 10 + 16,
                   8);
    appendCylinder(body, place(f, "spine", 0, y("spine"), 0, kTop), 12 * g, 15 * g, 18, 8);
    appendCylinder(body, place(f, "chest", 0, y("chest"), 0, kTop), 15 * g, 9 * g, 12, 8);
    appendCylinder(body, place(f, "neck", 0, y("neck"), 0, kSkin), 4, 4, 6, 6, false);
    // Head and hair.
    const float headCentre = y("head") + 10;
    appendDome(body, place(f, "head", 0, headCentre, 0, kFace), 10.5f, 6, 8, true);
    appendDome(body, place(f, "head", 0, headCentre + 1.5f, -1, kHair), 11.5f, 3, 8);
    // Arms: two rings each segment, the hands boxes.
    for (const char* side : {"L", "R"}) {
        const std::string s = side;
        const std::string upper = "upperarm_" + s, fore = "lowerarm_" + s, hand = "hand_" + s;
        // The elbow lies 2 further out than the shoulder, hence two sideways places for the arm. A
        // leg needs only one, because shin and foot joints have no sideways offset.
        const float ux = x(upper.c_str()), fx = x(fore.c_str());
        // Person figures have bare arms; the other outfits colour the upper sleeve like the top.
        const Cell sleeve = build.outfit == Outfit::Person ? kSkin : kTop;
        appendCylinder(body, place(f, fore.c_str(), ux, y(fore.c_str()), 0, sleeve), 4, 4.5f,
                       y(upper.c_str()) - y(fore.c_str()) + 2, 6);
        appendCylinder(body, place(f, hand.c_str(), fx, y(hand.c_str()), 0, kSkin), 3.2f, 3.8f,
                       y(fore.c_str()) - y(hand.c_str()), 6);
        appendBox(body, place(f, hand.c_str(), fx, y(hand.c_str()) - 4, 0, kSkin), 4, 8, 6);
        // Legs and feet.
        const std::string thigh = "thigh_" + s, shin = "shin_" + s, foot = "foot_" + s;
        const float lx = x(thigh.c_str());
        appendCylinder(body, place(f, shin.c_str(), lx, y(shin.c_str()), 0, kBottom), 5.5f,
                       6.5f * g, y(thigh.c_str()) - y(shin.c_str()) + 2, 6);
        appendCylinder(body, place(f, foot.c_str(), lx, y(foot.c_str()), 0, kBottom), 4.2f, 5.2f,
                       y(shin.c_str()) - y(foot.c_str()), 6);
        // The foot joint is at 6 and the box is 6 high around a centre 3 below it, which puts the
        // sole at height 0. The shift of 3 forward lets the toes reach out in front of the ankle.
        appendBox(body, place(f, foot.c_str(), lx, y(foot.c_str()) - 3, 3, kShoes), 8, 6, 16);
    }
    // Clothes that tell them apart.
    if (build.outfit == Outfit::Adventurer) {
        if (build.ponytail) {
            // The boxes narrow from 5 to 3 down the hair. They are 9 high and their joints 9
            // apart, so the edges meet: the first spans 154.5 to 145.5, the second 145.5 to 136.5.
            for (int k = 0; k < 3; ++k) {
                const std::string b = "cape_" + std::to_string(k);
                const float s = 5.0f - static_cast<float>(k);
                appendBox(
                    body,
                    place(f, b.c_str(), 0, at[f.bone.at(b)][1] - 4, at[f.bone.at(b)][2], kHair), s,
                    9, s);
            }
        } else {
            // Three panels 22 high hang from joints 22 apart, centred 11 below them, so they join
            // into one cape from height 130 down to 64. A panel height and its joint spacing have
            // to change together.
            for (int k = 0; k < 3; ++k) {
                const std::string b = "cape_" + std::to_string(k);
                appendBox(
                    body,
                    place(f, b.c_str(), 0, at[f.bone.at(b)][1] - 11, at[f.bone.at(b)][2], kAccent),
                    28 * g, 22, 2);
            }
        }
    } else if (build.outfit == Outfit::Shopkeeper) {
        // An apron and a cap.
        appendBox(body, place(f, "spine", 0, y("hips") + 4, 13 * g, kAccent), 22 * g, 40, 2);
        appendCylinder(body, place(f, "head", 0, headCentre + 8, -1, kAccent), 10, 8, 6, 8);
    }
    // Must come after the last shape, since it only reaches vertices already in the parts.
    blendJoints(f);
    return f;
}

// ---- Enemies

Figure slime(const std::string& name) {
    Figure f;
    f.spec.name = name;
    addBones(f, {{"root", nullptr, 0, 0, 0, 0},
                 {"body", "root", 0, 0, 0, 0},
                 {"top", "body", 0, 14, 0, 10},
                 {"eye_L", "top", 9, 12, 20, 0},
                 {"eye_R", "top", -9, 12, 20, 0}});
    SamplePart& part = newPart(f);
    appendCylinder(part, place(f, "body", 0, 0, 0, kTop), 30, 32, 14, 12);
    appendDome(part, place(f, "top", 0, 14, 0, kTop), 32, 4, 12);
    for (const char* eye : {"eye_L", "eye_R"}) {
        // Shapes want places in the whole figure, so the eyes' summed bind places are used, not
        // the offsets of the list above.
        const auto& p = f.at[f.bone.at(eye)];
        appendBox(part, place(f, eye, p[0], p[1], p[2], kEye), 6, 9, 4);
    }
    blendJoints(f);
    return f;
}

// The hips carry the chest, the hind legs and the tail, and the chest carries the neck and the
// front legs. A shift of the hips therefore moves the whole animal, while a shift of the chest
// leaves the hindquarters where they are.
Figure beast(const std::string& name) {
    Figure f;
    f.spec.name = name;
    addBones(f, {{"root", nullptr, 0, 0, 0, 0},
                 {"hips", "root", 0, 110, -45, 0},
                 {"chest", "hips", 0, 10, 90, 0},
                 {"neck", "chest", 0, 20, 30, 0},
                 {"head", "neck", 0, 25, 20, 0},
                 {"jaw", "head", 0, -12, 20, 0},
                 {"leg_FL", "chest", 28, -20, 0, 0},
                 {"paw_FL", "leg_FL", 0, -45, 0, 10},
                 {"leg_FR", "chest", -28, -20, 0, 0},
                 {"paw_FR", "leg_FR", 0, -45, 0, 10},
                 {"leg_BL", "hips", 26, -20, 0, 0},
                 {"paw_BL", "leg_BL", 0, -45, 0, 10},
                 {"leg_BR", "hips", -26, -20, 0, 0},
                 {"paw_BR", "leg_BR", 0, -45, 0, 10},
                 {"tail_0", "hips", 0, 5, -20, 0},
                 {"tail_1", "tail_0", 0, -10, -30, 0}});
    const auto& at = f.at;
    const auto p = [&](const char* bone) { return at[f.bone.at(bone)]; };
    SamplePart& part = newPart(f);
    // Trunk: a box over the hips and one over the chest.
    appendBox(part, place(f, "hips", 0, p("hips")[1], p("hips")[2] + 15, kTop), 62, 56, 70);
    appendBox(part, place(f, "chest", 0, p("chest")[1] + 2, p("chest")[2], kTop), 72, 66, 60);
    appendBox(part, place(f, "neck", 0, p("neck")[1], p("neck")[2], kHair), 34, 36, 30);
    appendBox(part, place(f, "head", 0, p("head")[1], p("head")[2] + 6, kTop), 40, 32, 40);
    appendBox(part, place(f, "jaw", 0, p("jaw")[1], p("jaw")[2], kBottom), 30, 10, 28);
    // Both the eye and the cone above it are bound to the head bone, so they need no bones of
    // their own.
    for (const char* eye : {"L", "R"}) {
        const float side = eye[0] == 'L' ? 12.0f : -12.0f;
        appendBox(part, place(f, "head", side, p("head")[1] + 6, p("head")[2] + 26, kEye), 7, 6, 2);
        appendCone(part, place(f, "head", side, p("head")[1] + 16, p("head")[2], kAccent), 6, 18,
                   6);
    }
    for (const char* leg : {"FL", "FR", "BL", "BR"}) {
        const std::string upper = std::string("leg_") + leg, paw = std::string("paw_") + leg;
        // The front leg joints are at 100 and the hind ones at 90, with paw joints 45 below. Only
        // the lower cylinder takes up the difference: it runs from 10 up to the paw joint, 45 high
        // in front and 35 behind. The paw boxes fill 0 to 10, so all four feet stand on the
        // ground.
        const auto u = p(upper.c_str()), w = p(paw.c_str());
        appendCylinder(part, place(f, paw.c_str(), u[0], w[1], u[2], kHair), 10, 13,
                       u[1] - w[1] + 8, 6);
        appendCylinder(part, place(f, paw.c_str(), u[0], 10, u[2], kHair), 9, 10, w[1] - 10, 6);
        appendBox(part, place(f, paw.c_str(), u[0], 5, u[2] + 4, kShoes), 22, 10, 26);
    }
    appendCylinder(part, place(f, "tail_0", 0, p("tail_1")[1], p("tail_1")[2], kHair), 4, 7,
                   p("tail_0")[1] - p("tail_1")[1], 6);
    appendCone(part, place(f, "tail_1", 0, p("tail_1")[1] - 20, p("tail_1")[2] - 6, kAccent), 6, 20,
               6);
    blendJoints(f);
    return f;
}

// ---- Motions

// Euler angles (x, then y, then z, applied in that order) as a quaternion x, y, z, w.
std::array<float, 4> quaternion(float ax, float ay, float az) {
    // Half angles, as a quaternion needs them: a quarter turn about x alone gives (0.707, 0, 0,
    // 0.707).
    const float cx = std::cos(ax / 2), sx = std::sin(ax / 2);
    const float cy = std::cos(ay / 2), sy = std::sin(ay / 2);
    const float cz = std::cos(az / 2), sz = std::sin(az / 2);
    // q = qz * qy * qx
    const std::array<float, 4> qx = {sx, 0, 0, cx};
    // The quaternion product; the right factor turns first. Unit factors give a unit result apart
    // from rounding, so nothing is normalised afterwards.
    const auto mul = [](const std::array<float, 4>& a, const std::array<float, 4>& b) {
        return std::array<float, 4>{a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
                                    a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
                                    a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3],
                                    a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
    };
    const std::array<float, 4> qy = {0, sy, 0, cy};
    const std::array<float, 4> qz = {0, 0, sz, cz};
    return mul(qz, mul(qy, qx));
}

// A smooth curve through values at the key times (Catmull-Rom tangents; a loop wraps round).
MotionCurve smoothCurve(const std::vector<float>& values, float step, bool loop) {
    // Makes one cubic per gap between keys, so n values give n - 1 blocks. Neighbouring blocks
    // share the value and the tangent at their key, which is what makes the joint smooth.
    MotionCurve curve;
    const std::size_t n = values.size();
    const auto value = [&](std::ptrdiff_t i) {
        const auto count = static_cast<std::ptrdiff_t>(n);
        // The last key of a loop repeats the first, so the period is count - 1, not count. With 11
        // keys, index -1 reads value 9 and index 11 reads value 1. The second addition is needed
        // because % keeps the sign of a negative index.
        if (loop)
            return values[static_cast<std::size_t>(((i % (count - 1)) + (count - 1)) %
                                                   (count - 1))];
        // Past the ends of a single-run motion the end value is repeated, which halves the tangent
        // there: the curve starts and stops more gently.
        return values[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(i, 0, count - 1))];
    };
    for (std::size_t j = 0; j + 1 < n; ++j) {
        const auto i = static_cast<std::ptrdiff_t>(j);
        const float p0 = values[j], p1 = values[j + 1];
        const float m0 = (value(i + 1) - value(i - 1)) / 2;
        const float m1 = (value(i + 2) - value(i)) / 2;
        // Coefficients from the cube down to the constant, for a parameter running 0 to 1 within
        // the block. Tangents are per step, not per second, to match. For the values 0, 1, 0
        // without a loop the first block is {-1.5, 2, 0.5, 0}, which gives 0 at the start and 1 at
        // the end.
        curve.blocks.push_back({2 * p0 + m0 - 2 * p1 + m1, -3 * p0 - 2 * m0 + 3 * p1 - m1, m0, p0});
        // A block is stored with the time at which it ends, so the first entry is one step and the
        // last is the motion's length.
        curve.times.push_back(step * static_cast<float>(j + 1));
    }
    return curve;
}

// Exact comparison suffices: a component that a motion leaves alone comes out of the same
// arithmetic at each key, bit for bit. A component that moves even slightly keeps its full curve.
bool constant(const std::vector<float>& v) {
    for (float x : v) {
        if (x != v.front()) return false;
    }
    return true;
}

// Bakes a pose function into a motion file. The pose is asked for every bone at every key, turned
// into seven series (the quaternion's x, y, z, w, then the translation), and those become curves.
// The spec must be that of the figure the motion will play on, as channels refer to bones by
// index.
Bytes motionOf(const SampleModelSpec& spec, float length, bool loop, const PoseFn& pose) {
    // The extra one counts the key at time 0: a motion of 1.2 s has 12 steps and 13 keys. The
    // length must give at least one step, because the next line divides by the number of steps.
    const auto keys = static_cast<std::size_t>(std::lround(length / kKeyStep)) + 1;
    const float step = length / static_cast<float>(keys - 1);
    MotionFilePlan plan;
    plan.duration = length;
    plan.groups.resize(1);
    for (std::size_t b = 0; b < spec.bones.size(); ++b) {
        const SampleBone& bone = spec.bones[b];
        std::array<std::vector<float>, 7> values;
        for (std::size_t k = 0; k < keys; ++k) {
            // A fresh pose per key, so that what a motion adds with += can't pile up from one key
            // to the next.
            BonePose p;
            pose(step * static_cast<float>(k), bone.name, p);
            const std::array<float, 4> q = quaternion(p.angle[0], p.angle[1], p.angle[2]);
            for (int i = 0; i < 4; ++i)
                values[static_cast<std::size_t>(i)].push_back(q[static_cast<std::size_t>(i)]);
            // Pose offsets are relative to the bind place. The stored translation is the sum, so a
            // bone that isn't moved still carries its bind translation.
            for (int i = 0; i < 3; ++i)
                values[static_cast<std::size_t>(4 + i)].push_back(bone.translation[i] +
                                                                  p.offset[i]);
        }
        MotionChannel channel;
        channel.node = static_cast<std::uint32_t>(b);
        channel.kind = 4;  // quaternion, translation
        for (const std::vector<float>& v : values) {
            if (constant(v)) {
                // One block with only the constant term, ending at the motion's length, holds the
                // value throughout in the same layout as the longer curves.
                channel.curves.push_back({{{0.0f, 0.0f, 0.0f, v.front()}}, {length}});
            } else {
                // The four quaternion components are interpolated separately, so between keys the
                // result is only close to unit length; the short key step keeps the deviation
                // small.
                channel.curves.push_back(smoothCurve(v, step, loop));
            }
        }
        plan.groups[0].channels.push_back(channel);
    }
    return motionFile(plan);
}

// Returns a function that poses one bone at one time. The name and length are captured by value,
// so the caller's string needn't outlive it. A name without a branch below isn't an error: the
// figure just keeps the resting arms.
PoseFn humanoidMotion(const char* motion, float length) {
    const std::string m = motion;
    return [m, length](float t, const std::string& bone, BonePose& p) {
        // One full turn over the motion. Terms built from whole multiples of it, shifted or not,
        // have the same value at both ends, which a looping motion needs.
        const float cycle = 2 * kPi * t / length;
        const float side = sideOf(bone);
        // Runs before the branches: where a branch uses +=, it adds to the resting arm, and where
        // it uses =, it replaces that angle.
        restArms(bone, p);
        if (m == "idle") {
            // Breathing: the chest rises and the shoulders follow.
            const float breath = std::sin(cycle);
            if (is(bone, "chest")) p.angle[0] = -0.035f * breath;
            if (is(bone, "spine")) p.angle[0] = 0.015f * breath;
            if (is(bone, "hips")) p.offset[1] = 0.5f * breath;
            if (is(bone, "head")) p.angle[0] = 0.03f * std::sin(cycle + 0.6f);
            if (bone.rfind("upperarm_", 0) == 0) p.angle[2] += 0.03f * side * breath;
            if (bone.rfind("cape_", 0) == 0) p.angle[0] = 0.04f * std::sin(cycle - 0.8f);
        } else if (m == "walk" || m == "run") {
            const bool run = m == "run";
            const float swing = run ? 0.8f : 0.45f;
            const float phase = std::sin(cycle);
            // The side factor swings the legs against each other. The upper arms take the opposite
            // sign, so an arm goes forward with the leg of the other side.
            if (bone.rfind("thigh_", 0) == 0) p.angle[0] = -swing * phase * side;
            // The knee bends only while its own thigh is swung back, and max() holds it straight
            // for the other half of the cycle, so it never bends the wrong way.
            if (bone.rfind("shin_", 0) == 0)
                p.angle[0] = (run ? 1.1f : 0.6f) * std::max(0.0f, -std::sin(cycle) * side);
            if (bone.rfind("upperarm_", 0) == 0) p.angle[0] = (run ? 0.7f : 0.35f) * phase * side;
            if (bone.rfind("lowerarm_", 0) == 0) p.angle[0] = run ? -1.2f : -0.3f;
            // The body is highest when the legs pass each other and lowest at full stride. The
            // absolute value gives two rises per cycle, one for each step.
            if (is(bone, "hips")) p.offset[1] = (run ? 3.0f : 1.5f) * std::fabs(std::cos(cycle));
            if (is(bone, "spine")) p.angle[0] = run ? 0.25f : 0.05f;
            if (is(bone, "chest")) p.angle[1] = 0.1f * phase;
            if (bone.rfind("cape_", 0) == 0) p.angle[0] = run ? -0.5f : -0.15f;
        } else if (m == "jump") {
            // The times here are seconds from the start and don't scale with the length, so the
            // windows must be changed along with the motion's timing. The same holds for attack,
            // victory and down. The crouch appears twice, for take-off and landing, and overlaps
            // the flight a little so the parts run into one another.
            const float crouch = bump(0.0f, 0.35f, t) + bump(0.7f, 1.0f, t);
            const float air = bump(0.3f, 0.75f, t);
            if (is(bone, "hips")) p.offset[1] = 40.0f * air - 14.0f * crouch;
            if (bone.rfind("thigh_", 0) == 0) p.angle[0] = -0.9f * crouch - 0.3f * air;
            if (bone.rfind("shin_", 0) == 0) p.angle[0] = 1.6f * crouch + 0.5f * air;
            if (bone.rfind("foot_", 0) == 0) p.angle[0] = -0.7f * crouch;
            if (bone.rfind("upperarm_", 0) == 0) p.angle[0] = -1.4f * air;
            if (bone.rfind("cape_", 0) == 0) p.angle[0] = 0.4f * air;
        } else if (m == "talk") {
            if (is(bone, "head")) {
                p.angle[0] = 0.08f * std::sin(2 * cycle);
                p.angle[1] = 0.1f * std::sin(cycle);
            }
            if (is(bone, "upperarm_R")) p.angle[0] = -0.5f - 0.15f * std::sin(cycle);
            if (is(bone, "lowerarm_R")) p.angle[0] = -1.0f + 0.3f * std::sin(2 * cycle);
            if (is(bone, "chest")) p.angle[0] = -0.02f * std::sin(cycle);
        } else if (m == "attack") {
            // The wind-up is released over the same 0.4 to 0.55 s in which the strike builds, so
            // the arm passes from one into the other without a stop at rest. Halfway, at 0.475 s,
            // both are 0.5 and the upper arm is at -1.2 + 0.35 = -0.85.
            const float raise = smoothStep(0.0f, 0.35f, t) * (1 - smoothStep(0.4f, 0.55f, t));
            const float strike = smoothStep(0.4f, 0.55f, t) * (1 - smoothStep(0.7f, 1.0f, t));
            if (is(bone, "upperarm_R")) p.angle[0] = -2.4f * raise + 0.7f * strike;
            if (is(bone, "lowerarm_R")) p.angle[0] = -0.6f * raise;
            if (is(bone, "chest")) p.angle[1] = 0.4f * raise - 0.5f * strike;
            if (is(bone, "spine")) p.angle[0] = 0.25f * strike;
            if (is(bone, "thigh_R")) p.angle[0] = -0.4f * strike;
            if (is(bone, "shin_R")) p.angle[0] = 0.4f * strike;
        } else if (m == "damage") {
            // The second factor falls from 1 to 0.7 over the motion, which makes the recoil
            // strongest in its first half and the recovery softer.
            const float hit = bump(0.0f, length, t) * (1.0f - 0.3f * t / length);
            if (is(bone, "spine")) p.angle[0] = -0.35f * hit;
            if (is(bone, "head")) p.angle[0] = -0.4f * hit;
            if (is(bone, "hips")) p.offset[2] = -6.0f * hit;
            if (bone.rfind("upperarm_", 0) == 0) p.angle[0] = 0.5f * hit;
        } else if (m == "victory") {
            // Has no falling part, so the motion ends with the arm still raised; only the hop
            // returns to zero.
            const float up = smoothStep(0.0f, 0.5f, t);
            const float hop = bump(0.5f, 0.9f, t);
            if (is(bone, "upperarm_R")) p.angle[2] = -0.12f - 2.6f * up;
            if (is(bone, "lowerarm_R")) p.angle[0] = -0.3f * up;
            if (is(bone, "hips")) p.offset[1] = 12.0f * hop;
            if (is(bone, "head")) p.angle[0] = -0.15f * up;
            if (bone.rfind("shin_", 0) == 0) p.angle[0] = 0.5f * hop;
        } else if (m == "down") {
            const float fall = smoothStep(0.1f, 0.9f, t);
            const float knees = bump(0.0f, 0.6f, t);
            // Tips the whole figure over backwards by about 86 degrees. The root lies on the
            // ground between the feet, so the lift of 10 is there to keep the back from sinking
            // into the floor. The pose is held at the end.
            if (is(bone, "root")) p.angle[0] = -1.5f * fall;
            if (is(bone, "root")) p.offset[1] = 10.0f * fall;
            if (bone.rfind("thigh_", 0) == 0) p.angle[0] = -0.6f * knees;
            if (bone.rfind("shin_", 0) == 0) p.angle[0] = 1.2f * knees;
            if (bone.rfind("upperarm_", 0) == 0) p.angle[2] += 0.6f * fall * side;
            if (is(bone, "head")) p.angle[0] = -0.3f * fall;
        }
    };
}

// The branches only choose four numbers, and the end of the function applies them: lift, lean and
// tilt to the body, squash to the dome's height above it.
PoseFn slimeMotion(const char* motion, float length) {
    const std::string m = motion;
    return [m, length](float t, const std::string& bone, BonePose& p) {
        const float cycle = 2 * kPi * t / length;
        float squash = 0.0f, lift = 0.0f, lean = 0.0f, tilt = 0.0f;
        if (m == "idle" || m == "talk") {
            squash = 1.5f * std::sin(cycle);
        } else if (m == "walk" || m == "run") {
            // The squash runs at twice the rate of the hop: the figure is off the ground in the
            // first half of the loop only, but stretches and flattens in both halves.
            squash = (m == "run" ? 4.0f : 2.5f) * std::sin(2 * cycle);
            lift = (m == "run" ? 8.0f : 4.0f) * std::max(0.0f, std::sin(cycle));
            lean = 0.15f * std::sin(cycle);
        } else if (m == "jump" || m == "victory") {
            // Windows are fractions of the length here, so these motions follow a changed timing
            // by themselves. Negative squash flattens before the leap and again on landing.
            squash = -5.0f * bump(0.0f, 0.3f * length, t) - 5.0f * bump(0.75f * length, length, t);
            lift = 30.0f * bump(0.25f * length, 0.8f * length, t);
        } else if (m == "attack") {
            lean = 0.6f * bump(0.2f * length, 0.7f * length, t);
            lift = 10.0f * bump(0.2f * length, 0.7f * length, t);
        } else if (m == "damage") {
            lean = -0.4f * bump(0.0f, length, t);
            squash = -3.0f * bump(0.0f, length, t);
        } else if (m == "down") {
            // The dome's joint drops from 14 to 4 above the body, so it stays above the base even
            // when fully flattened.
            squash = -10.0f * smoothStep(0.0f, length, t);
            tilt = 0.5f * smoothStep(0.0f, length, t);
        }
        if (is(bone, "body")) {
            p.offset[1] = lift;
            p.angle[0] = lean;
            p.angle[2] = tilt;
        }
        if (is(bone, "top")) p.offset[1] = squash;
    };
}

PoseFn beastMotion(const char* motion, float length) {
    const std::string m = motion;
    return [m, length](float t, const std::string& bone, BonePose& p) {
        const float cycle = 2 * kPi * t / length;
        const bool front = bone.find("_F") != std::string::npos;
        // Bones that don't end in L get -1, including those with no side at all. That does no
        // harm, as the value is read only for the legs and paws.
        const float side = bone.back() == 'L' ? 1.0f : -1.0f;
        if (m == "idle" || m == "talk") {
            const float breath = std::sin(cycle);
            if (is(bone, "chest")) p.offset[1] = 1.5f * breath;
            if (is(bone, "head")) p.angle[0] = 0.05f * std::sin(cycle + 0.5f);
            if (is(bone, "jaw"))
                p.angle[0] =
                    m == "talk" ? 0.25f * bump(0, length / 2, std::fmod(t, length / 2)) : 0.0f;
            if (is(bone, "tail_0")) p.angle[1] = 0.2f * breath;
        } else if (m == "walk" || m == "run") {
            const float swing = m == "run" ? 0.7f : 0.4f;
            // The hind legs run half a turn behind the front ones. Together with the side factor
            // this pairs the legs diagonally: leg_FL and leg_BR move as one, leg_FR and leg_BL
            // against them.
            const float phase = std::sin(cycle + (front ? 0.0f : kPi));
            if (bone.rfind("leg_", 0) == 0) p.angle[0] = swing * phase * side;
            if (bone.rfind("paw_", 0) == 0) p.angle[0] = 0.4f * std::max(0.0f, phase * side);
            if (is(bone, "hips"))
                p.offset[1] = (m == "run" ? 6.0f : 3.0f) * std::fabs(std::cos(cycle));
            if (is(bone, "tail_0")) p.angle[1] = 0.3f * std::sin(cycle);
        } else if (m == "jump" || m == "victory") {
            const float air = bump(0.25f * length, 0.8f * length, t);
            if (is(bone, "hips")) p.offset[1] = 40.0f * air;
            if (is(bone, "neck")) p.angle[0] = -0.4f * air;
            if (is(bone, "jaw")) p.angle[0] = m == "victory" ? 0.5f * air : 0.0f;
            if (m == "victory" && is(bone, "tail_0")) p.angle[1] = 0.4f * std::sin(cycle);
        } else if (m == "attack") {
            const float lunge = bump(0.2f * length, 0.8f * length, t);
            // Moving the chest alone stretches the animal forward: head and front legs go with it
            // while the hind legs stay planted.
            if (is(bone, "chest")) p.offset[2] = 25.0f * lunge;
            if (is(bone, "neck")) p.angle[0] = 0.5f * lunge;
            if (is(bone, "jaw")) p.angle[0] = 0.6f * lunge;
            if (is(bone, "leg_FL") || is(bone, "leg_FR")) p.angle[0] = -0.6f * lunge;
        } else if (m == "damage") {
            const float hit = bump(0.0f, length, t);
            if (is(bone, "neck")) p.angle[0] = -0.5f * hit;
            if (is(bone, "hips")) p.offset[2] = -10.0f * hit;
        } else if (m == "down") {
            const float fall = smoothStep(0.0f, length, t);
            // Rolls the animal about 83 degrees onto its side around the root on the ground. The
            // lift of 35 is about half the trunk's width, whose boxes are 62 and 72 wide, and lays
            // the flank at ground level.
            if (is(bone, "root")) p.angle[2] = 1.45f * fall;
            if (is(bone, "root")) p.offset[1] = 35.0f * fall;
            if (is(bone, "neck")) p.angle[0] = 0.4f * fall;
        }
    };
}

// ---- Files

struct CharaSample {
    // The key that ties a figure to its motions; the same name must also have colours in lookOf
    // and an entry among the sample models.
    const char* model;
    Figure (*make)(const std::string&);
    PoseFn (*motion)(const char*, float);
};

// The only figure with the field bones, carried besides its cape. leaderCorpusSeeds calls this
// maker directly, so the seeds have them as well.
Figure party0(const std::string& n) { return humanoid(n, {1.0f, Outfit::Adventurer, false, true}); }
Figure party1(const std::string& n) { return humanoid(n, {0.9f, Outfit::Adventurer, true}); }
Figure party2(const std::string& n) { return humanoid(n, {1.1f, Outfit::Adventurer, false}); }
Figure party3(const std::string& n) { return humanoid(n, {0.95f, Outfit::Adventurer, true}); }
Figure person(const std::string& n) { return humanoid(n, {1.0f, Outfit::Person, false}); }
Figure shopkeeper(const std::string& n) { return humanoid(n, {1.25f, Outfit::Shopkeeper, false}); }

// Colours are given in the order of Look's fields: skin, hair, top, bottom, shoes, accent. A model
// without an entry makes at() throw, so a new character needs colours before its files can be
// written.
Look lookOf(const std::string& model) {
    static const std::map<std::string, Look> kLooks = {
        {"pc00a",
         {{236, 196, 160},
          {120, 70, 40},
          {40, 90, 170},
          {60, 50, 40},
          {70, 40, 30},
          {180, 40, 40}}},
        {"pc01a",
         {{244, 208, 176},
          {230, 190, 90},
          {200, 60, 90},
          {240, 240, 230},
          {120, 60, 60},
          {90, 160, 90}}},
        {"pc02a",
         {{200, 150, 110},
          {40, 40, 50},
          {70, 120, 60},
          {90, 80, 60},
          {50, 40, 30},
          {160, 120, 40}}},
        {"pc03a",
         {{240, 200, 170},
          {180, 180, 200},
          {110, 70, 150},
          {50, 50, 80},
          {40, 40, 60},
          {220, 200, 90}}},
        {"npc_person",
         {{230, 190, 150},
          {90, 60, 40},
          {170, 150, 110},
          {90, 100, 120},
          {80, 60, 40},
          {150, 120, 90}}},
        {"npc_shopkeeper",
         {{225, 180, 140},
          {150, 150, 150},
          {120, 80, 60},
          {80, 70, 60},
          {60, 50, 40},
          {235, 230, 215}}},
        {"enemy_small",
         {{120, 200, 230},
          {90, 170, 210},
          {110, 190, 240},
          {80, 150, 200},
          {60, 120, 170},
          {250, 250, 250}}},
        {"enemy_large",
         {{120, 100, 80},
          {70, 55, 45},
          {110, 85, 60},
          {200, 190, 170},
          {50, 40, 35},
          {230, 220, 200}}},
    };
    return kLooks.at(model);
}

// Searched by model name, so the order here doesn't affect the order of the written files, which
// follows kSampleModels.
const CharaSample kCharaSamples[] = {
    {"pc00a", &party0, &humanoidMotion},      {"pc01a", &party1, &humanoidMotion},
    {"pc02a", &party2, &humanoidMotion},      {"pc03a", &party3, &humanoidMotion},
    {"npc_person", &person, &humanoidMotion}, {"npc_shopkeeper", &shopkeeper, &humanoidMotion},
    {"enemy_small", &slime, &slimeMotion},    {"enemy_large", &beast, &beastMotion},
};

// The field motions a model carries after the sample motions.
std::vector<LeaderFieldMotion> fieldMotionsOf(const std::string& model) {
    // Both lists are later posed by leaderFieldMotion, the person's too. A clip name that function
    // doesn't know would yield a motion that only rests the arms.
    if (model == kLeaderModel)
        return {std::begin(kLeaderFieldMotions), std::end(kLeaderFieldMotions)};
    if (model == kPersonModel)
        return {std::begin(kPersonFieldMotions), std::end(kPersonFieldMotions)};
    return {};
}

// Bone names in bone order, each a length byte and its characters, then the end mark.
Bytes boneNames(const SampleModelSpec& spec) {
    Bytes out;
    for (const SampleBone& b : spec.bones) {
        // The length has to fit a byte and stay below 255, which is the end mark. "hips" is
        // written as 4 followed by its four letters.
        out.push_back(static_cast<std::uint8_t>(b.name.size()));
        out.insert(out.end(), b.name.begin(), b.name.end());
    }
    out.push_back(255);
    return out;
}

}  // namespace chara_sample_detail

// Gives the leader's model and its leap as bare files, without the archive and chunk stream that
// charaModelSampleFiles wraps round them. Figure and motions come from the same functions, so the
// seeds match the sample data.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> leaderCorpusSeeds() {
    const chara_sample_detail::Figure figure = chara_sample_detail::party0(kLeaderModel);
    chara_sample_detail::Files seeds = {{"sample_leader.m9v", sampleModelFile(figure.spec)}};
    for (const LeaderFieldMotion& motion : kLeaderFieldMotions) {
        if (std::string(motion.clip) != "leap") continue;
        seeds.push_back(
            {std::string("sample_leader_") + motion.clip,
             chara_sample_detail::motionOf(
                 figure.spec, motion.timing.length, motion.timing.loops,
                 chara_sample_detail::leaderFieldMotion(motion.clip, motion.timing.length))});
    }
    return seeds;
}

// For every character among the sample models, writes a package with model, textures and bone
// names, the textures again as a loose file, and an archive of the motions. Missing figures,
// colours or folders throw, so no character is left out unnoticed.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> charaModelSampleFiles() {
    // Names and timings are paired by index below. This catches a differing count, but not a
    // differing order.
    static_assert(std::size(kSampleMotionTimings) == std::size(kSampleMotions));
    chara_sample_detail::Files files;
    for (const SampleModelName& entry : kSampleModels) {
        if (entry.kind != SampleModelKind::Character) continue;
        const chara_sample_detail::CharaSample* sample = nullptr;
        for (const chara_sample_detail::CharaSample& s : chara_sample_detail::kCharaSamples) {
            if (entry.name == std::string(s.model)) sample = &s;
        }
        if (sample == nullptr) throw std::runtime_error(std::string("no figure for ") + entry.name);
        const std::string model = entry.name;
        const std::string folder = "Data/Win32/" + charaSampleFolder(model) + "/";
        // An unknown folder shows up as an empty string, which leaves two slashes in a row in the
        // joined path.
        if (folder == "Data/Win32//") throw std::runtime_error("no folder for " + model);
        // Model, bone names and motions must all be made from this one figure, because they refer
        // to bones by index.
        const chara_sample_detail::Figure figure = sample->make(model);
        const chara_sample_detail::Bytes textures =
            sampleTextureSet({chara_sample_detail::atlas(chara_sample_detail::lookOf(model))});
        const std::vector<ResourceItem> package = {
            {model + ".m9v", sampleModelFile(figure.spec)},
            {model + ".v9t", textures},
            {model + ".oid", chara_sample_detail::boneNames(figure.spec)}};
        files.emplace_back(folder + model + ".vantor.gz",
                           resourceChunkStream(resourceArchive(package)));
        files.emplace_back(folder + model + ".v9t", textures);
        std::vector<ResourceItem> clips;
        for (std::size_t i = 0; i < std::size(kSampleMotions); ++i) {
            const SampleMotionTiming timing = kSampleMotionTimings[i];
            clips.push_back(
                {model + "_" + kSampleMotions[i] + ".v9a",
                 chara_sample_detail::motionOf(figure.spec, timing.length, timing.loops,
                                               sample->motion(kSampleMotions[i], timing.length))});
        }
        // Field motions go behind the sample motions in the same archive. Models without any still
        // get the archive, with the sample motions alone.
        for (const LeaderFieldMotion& motion : chara_sample_detail::fieldMotionsOf(model)) {
            const SampleMotionTiming timing = motion.timing;
            clips.push_back({model + "_" + motion.clip + ".v9a",
                             chara_sample_detail::motionOf(figure.spec, timing.length, timing.loops,
                                                           chara_sample_detail::leaderFieldMotion(
                                                               motion.clip, timing.length))});
        }
        files.emplace_back(folder + model + "/" + model + "_field.vantor.gz",
                           resourceChunkStream(resourceArchive(clips)));
    }
    return files;
}

}  // namespace z64test
