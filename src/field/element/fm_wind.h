// The wind of a field stage and the parts that sway in it.
//
// One wind, a sum of sine waves, drives two kinds of shaker. Node shakers swing a whole part
// (its first transform record's quaternion) as a damped spring around a rest axis, jolted at
// random when the player passes; vertex shakers hand the wind to a model's shader constants.
// Parts are chosen by name over seven groups ("xN1_", "xN2_" node shakers; "xV1_" .. "xV5_"
// vertex shakers); each group takes the first setting whose keyword occurs in its prefix.
// The shakers point at the bound stage's and sky's parts and at the owned settings: both must
// outlive them, and only setup, bind and the destructor replace them. Game thread only.
#pragma once

#include <string>
#include <vector>

#include "gfx/model/gfx_math.h"

namespace tinyxml2 {
class XMLElement;
}

namespace vantor {
class VNCharacterBase;
class VNFieldStage;
class VNModelLayerSet;
struct MaterialParameterRef;
}  // namespace vantor

// An "n_shaker" element; missing attributes keep the defaults below (already scaled).
struct FMNodeShakerSetting {
    std::string keyword;
    float weight = 30.0f;  // at least 1
    Vector4 axis{0.0f, 0.0f, 1.0f, 0.0f};
    float axisPower = 50000.0f;  // "axis_power" x 100
    float maxAngle = 10.0f;      // degrees
    float playerRange = 0.0f;    // "char_range" x 100; 0: the player never jolts
    float playerPower = 10.0f;

    // Starts from the defaults, then reads the element's attributes.
    void parse(const tinyxml2::XMLElement* element);
};

// A "wind" element: one sine wave of the wind.
struct FMWindWave {
    Vector4 direction{0.0f, 0.0f, 1.0f, 0.0f};  // unit x, y, z
    float power = 0.0f;                         // "power" x 100; 0 for a direction of no length
    float period = 1.0f;                        // "freq", seconds, at least 0.001
    float shift = 0.0f;                         // seconds

    void parse(const tinyxml2::XMLElement* element);
};

// A "v_shaker" element.
struct FMVertexShakerSetting {
    std::string keyword;
    float height = 50.0f;     // "height" x 100
    float rootHeight = 0.0f;  // "root_height" x 100
    float shakeTime = 1.0f;   // seconds, above 0.01
    float shiftX = 0.0f;
    float shiftZ = 0.0f;
    float weight = 200.0f;  // above 0.01

    void parse(const tinyxml2::XMLElement* element);
};

class FMWindSettings {
public:
    // Empties the lists, then appends one setting per "n_shaker", "wind" and "v_shaker" child in
    // document order; other children are skipped. A null root leaves the lists empty.
    void parse(const tinyxml2::XMLElement* root);
    // The first setting whose keyword occurs in text (an empty keyword matches any text); null
    // when none does.
    const FMNodeShakerSetting* findNodeShaker(const char* text) const;
    const FMVertexShakerSetting* findVertexShaker(const char* text) const;

    std::vector<FMNodeShakerSetting> nodeShakers;
    std::vector<FMWindWave> waves;
    std::vector<FMVertexShakerSetting> vertexShakers;
};

// A part swinging about its rest axis.
struct FMNodeShaker {
    // One frame: wind force (strength, unit world direction), the player's jolt when player is
    // given, the spring, the angle limit; then writes the sway quaternion into record 0.
    void step(float dt, float strength, const Vector4& windDirection, const Vector4* player);

    vantor::VNCharacterBase* part = nullptr;  // not owned
    Matrix4 rest{};                           // the part's transform when the shaker was made
    Vector4 direction{0.0f, 0.0f, 1.0f, 0.0f};
    Vector4 velocity{0.0f, 0.0f, 0.0f, 0.0f};
    const FMNodeShakerSetting* setting = nullptr;  // not owned
};

// A model whose vertices bend in its shaders.
class FMVertexShaker {
public:
    // Sets the model's wind flag and collects its five parameter lists.
    FMVertexShaker(vantor::VNCharacterBase* model, const FMVertexShakerSetting* setting);
    ~FMVertexShaker();
    FMVertexShaker(FMVertexShaker&&) noexcept;
    FMVertexShaker& operator=(FMVertexShaker&&) noexcept;

    // Advances the phase and writes the shader constants for the wind sum.
    void step(float dt, const Vector4& wind);

    vantor::VNCharacterBase* model = nullptr;        // not owned
    const FMVertexShakerSetting* setting = nullptr;  // not owned
    float phase = 0.0f;
    std::vector<vantor::MaterialParameterRef> windTime;    // "g_fWindTime"
    std::vector<vantor::MaterialParameterRef> wind;        // "g_f3Wind"
    std::vector<vantor::MaterialParameterRef> invHeight;   // "g_fInvHeight"
    std::vector<vantor::MaterialParameterRef> rootHeight;  // "g_fRootHeight"
    std::vector<vantor::MaterialParameterRef> shift;       // "g_f3Shift"
};

// t brought into 0..3600 (a multiple of 3600 above lands on 0, below on 3600); a value that is
// not finite gives 0.
float keepWithinWindHour(float t);

class FMWind {
public:
    FMWind();
    ~FMWind();
    FMWind(const FMWind&) = delete;
    FMWind& operator=(const FMWind&) = delete;

    // Both must outlive the binding; either may be null. Forgets the last player position.
    void bind(vantor::VNFieldStage* stage, vantor::VNModelLayerSet* sky);
    // Replaces the shakers with those the "wind_root" element asks for over the bound parts.
    void setup(const tinyxml2::XMLElement* windRoot);
    void update(float dt);
    void clear();
    // Turns every node shaker's part back to its rest transform.
    void releaseSway();

    vantor::VNFieldStage* stage() const { return m_stage; }
    vantor::VNModelLayerSet* sky() const { return m_sky; }
    const FMWindSettings* settings() const { return m_settings; }
    std::vector<FMNodeShaker>& nodeShakers() { return m_nodeShakers; }
    std::vector<FMVertexShaker>& vertexShakers() { return m_vertexShakers; }
    float windClock() const { return m_clock; }
    const Vector4& lastPlayerPosition() const { return m_lastPlayer; }

private:
    std::vector<FMNodeShaker> m_nodeShakers;
    std::vector<FMVertexShaker> m_vertexShakers;
    vantor::VNFieldStage* m_stage = nullptr;
    vantor::VNModelLayerSet* m_sky = nullptr;
    FMWindSettings* m_settings = nullptr;  // owned; null only when memory ran out
    float m_clock = 0.0f;
    Vector4 m_lastPlayer{0.0f, 0.0f, 0.0f, 0.0f};
};
