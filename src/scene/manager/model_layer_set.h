// Four layers of background models (sky spheres and the like), each loaded from one package of
// model and texture-set pairs. Every model is a plain character registered with a scene
// manager; all of them stand at one reference position, optionally following the camera target
// in x and z, share one scale, and each layer has its own colour and alpha. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/model/gfx_math.h"

namespace mgfx {
class IMemoryAllocator;
}  // namespace mgfx

namespace vantor {

class VNCharacterBase;
class VNResourceHandle;
class VNSceneManager;

class VNModelLayerSet {
public:
    static constexpr int kLayers = 4;

    VNModelLayerSet();
    ~VNModelLayerSet();
    VNModelLayerSet(const VNModelLayerSet&) = delete;
    VNModelLayerSet& operator=(const VNModelLayerSet&) = delete;

    // Loads the layers that are still empty from prefix + name (a null name leaves its layer
    // empty), then sets the layer alphas to 1, 0, 0, 1.
    void load(const char* prefix, const char* name0, const char* name1, const char* name2,
              const char* name3, VNSceneManager* scene);
    // Places every character at the reference position (or the followed camera target).
    void update(float frameValue);
    void setScale(const Vector4& scale);
    void setLayerAlpha(int layer, float alpha);
    // The fourth value is not used.
    void setLayerColor(int layer, float r, float g, float b, float unused);
    // The alpha of the layer's first character; 0 for an empty layer.
    float getLayerAlpha(int layer) const;
    void setColorScale(const Vector4& scale);
    // Appends the characters whose name flags have the bit of the first of "xN1_", "xN2_",
    // "xV1_" .. "xV5_" found in text; nothing when text holds none of them.
    void collectByPattern(const char* text, std::vector<VNCharacterBase*>& out) const;
    void releaseLayer(int layer);
    void release();

    // ---- Fields ------------------------------------------------------------------------------
    VNResourceHandle* layerPackages[kLayers] = {};
    std::vector<VNCharacterBase*> layerCharacters[kLayers];  // owned
    std::vector<Vector4> layerColors[kLayers];               // before the colour scale
    Vector4 referencePosition{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 colorScale{1.0f, 1.0f, 1.0f, 1.0f};
    bool followCamera = false;
    VNSceneManager* sceneManager = nullptr;

private:
    void loadLayer(int layer, const char* prefix, const char* name);
    void applyLayerColors(int layer);

    // The heap each character came from, parallel to layerCharacters.
    std::vector<mgfx::IMemoryAllocator*> m_heaps[kLayers];
};

}  // namespace vantor
