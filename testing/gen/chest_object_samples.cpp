// The chest objects: the chest prop's shapes as a skinned model with a lid bone, its looks and
// its opening.
#include "testing/gen/chest_object_samples.h"

#include "testing/gen/chara_sample_poses.h"
#include "testing/gen/sample_model_builder.h"
#include "testing/resource_archive_writer.h"

namespace z64test {

namespace {

// Builds the chest objects' files in memory and returns them as pairs of path and bytes. One
// skinned model feeds both the model package and the opening clip, so the bones the clip poses are
// those the model has. The looks differ only in their texture sets, which are added as loose files
// beside the package.
constexpr std::uint8_t kLidBone = 1;

SamplePart chestPart(std::uint32_t texture) {
    SamplePart part;
    part.shader = "CHARA_TOON";
    part.texture = texture;
    part.skinned = true;
    part.castsShadow = true;
    return part;
}

SampleModelSpec chestModel() {
    SampleModelSpec spec;
    spec.name = kChestObjectModel;
    // kLidBone is an index into this list, so the lid must stay second; its parent 0 is the root,
    // and -1 marks the root as having no parent.
    spec.bones = {{"root", -1, {0, 0, 0}},
                  {"lid", 0, {kChestHinge[0], kChestHinge[1], kChestHinge[2]}}};
    // Textures 0 and 1 follow the order of every texture set below: the chest's first, the
    // crystal's second.
    SamplePart wood = chestPart(0);
    SamplePart lock = chestPart(1);
    appendChestShapes(wood, lock, kLidBone);
    spec.parts = {wood, lock};
    return spec;
}

// The lid eases open, a little past its rest angle, settles back and stays.
void openingPose(float t, const std::string& bone, chara_sample_detail::BonePose& p) {
    if (bone != "lid") return;
    const float swing = chara_sample_detail::smoothStep(0.0f, kChestLidSwingSeconds, t);
    // The bump runs from 0.48 s to 0.8 s. Opening is the negative direction, so subtracting
    // carries the lid further open before it comes to rest at -1.9.
    const float settle =
        chara_sample_detail::bump(0.6f * kChestLidSwingSeconds, kChestLidSwingSeconds, t);
    p.angle[0] = kChestLidOpenAngle * swing - 0.12f * settle;
}

}  // namespace

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> chestObjectSampleFiles() {
    const SampleModelSpec model = chestModel();
    const std::string name = kChestObjectModel;
    const std::string folder = std::string("Data/Win32/") + kChestObjectFolder + "/";
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
    const std::vector<std::uint8_t> plain =
        sampleTextureSet({chestTexture(ChestLook::Plain), crystalTexture()});
    const std::vector<ResourceItem> package = {
        {name + ".m9v", sampleModelFile(model)},
        {name + ".v9t", plain},
        {name + ".oid", chara_sample_detail::boneNames(model)}};
    files.emplace_back(folder + name + ".vantor.gz", resourceChunkStream(resourceArchive(package)));
    for (const ChestObjectRow& row : kChestObjectRows) {
        files.emplace_back(folder + row.texture + ".v9t",
                           sampleTextureSet({chestTexture(row.look), crystalTexture()}));
    }
    const std::vector<ResourceItem> clips = {
        {name + "_" + kChestOpenClip + ".v9a",
         chara_sample_detail::motionOf(model, kChestOpenSeconds, false, &openingPose)}};
    files.emplace_back(folder + name + "/" + kChestObjectMotions + ".vantor.gz",
                       resourceChunkStream(resourceArchive(clips)));
    return files;
}

}  // namespace z64test
