// Terrain files: the readers, the terrain's lifetime and the blend-map depth offset.
#include "gfx/collision/height_field.h"
#include "gfx/model/terrain/terrain.h"
#include "gfx/shader/shader.h"

namespace mgfx {

namespace {
// One reader shared by all terrains, null until setHeightFieldReader is called.
TerrainHeightFieldReader g_heightFieldReader = nullptr;
}  // namespace

// Replaces the reader for the whole program; passing null clears it.
void CTerrain::setHeightFieldReader(TerrainHeightFieldReader reader) {
    g_heightFieldReader = reader;
}
TerrainHeightFieldReader CTerrain::heightFieldReader() { return g_heightFieldReader; }

// Drops only the second shader. Each derived terrain releases its own m_shader in its destructor,
// which runs before this one.
CTerrain::~CTerrain() { safeRelease(m_secondShader); }
void CTerrain::onFinalRelease() { delete this; }

bool CTerrain::setSecondShader(CShader* shader) {
    // Taken before the old reference is dropped, so passing the shader already held keeps it
    // alive. Null clears the shader and still returns true.
    if (shader) shader->addRef();
    safeRelease(m_secondShader);
    m_secondShader = shader;
    return true;
}

bool CTerrain::setDefaultTexture(CDX9TexContext* /*textures*/) { return false; }

// The base destructor then drops the second shader.
CBlendMapTerrain::~CBlendMapTerrain() { safeRelease(m_shader); }
bool CBlendMapTerrain::setup(CDX9GraphicsDevice* /*device*/) { return true; }
CCoverTerrain::~CCoverTerrain() { safeRelease(m_shader); }

CTerrain* loadTerrainData(IInputStream*, CDX9GraphicsDevice*, IMemoryAllocator*,
                          IMemoryAllocator*) {
    return nullptr;
}
CBlendMapTerrain* loadBlendMapTerrainData(IInputStream*, CDX9GraphicsDevice*, IMemoryAllocator*,
                                          IMemoryAllocator*) {
    return nullptr;
}
CCoverTerrain* loadCoverTerrainData(IInputStream*, CDX9GraphicsDevice*, IMemoryAllocator*,
                                    IMemoryAllocator*) {
    return nullptr;
}
float terrainDepthOffsetFor(std::uint32_t /*formatCode*/) { return 0.0f; }

}  // namespace mgfx
