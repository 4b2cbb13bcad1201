// The sample sky: one package per sky set of the maps' entries (the town's and the field
// maps', and the indoor maps' dark room), each a model and its texture set.
#include "testing/gen/sky_sample_writer.h"

#include "testing/gen/prop_model_samples.h"
#include "testing/gen/sample_model_builder.h"
#include "testing/resource_archive_writer.h"

namespace z64test {

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> skySampleFiles() {
    struct SkySet {
        const char* file;
        SkySampleKind kind;
    };
    // The names of the map entries' sky sets (clear, cloudy, night, distant hills; indoors the
    // dark room).
    static constexpr SkySet kSets[] = {{"sky_day_clear", SkySampleKind::DayClear},
                                       {"sky_day_cloudy", SkySampleKind::DayCloudy},
                                       {"sky_night", SkySampleKind::Night},
                                       {"sky_far_hills", SkySampleKind::FarHills},
                                       {"sky_room_dark", SkySampleKind::RoomDark}};
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
    for (const SkySet& set : kSets) {
        const SampleModelSpec model = skySampleModel(set.kind);
        const std::vector<ResourceItem> items = {
            {model.name + ".v9m", sampleModelFile(model)},
            {model.name + ".v9t", sampleTextureSet(skySampleTextures(set.kind))}};
        files.push_back({std::string("Data/Win32/Field/C_SPHERE/") + set.file + ".vantor.gz",
                         resourceChunkStream(resourceArchive(items))});
    }
    return files;
}

}  // namespace z64test
