// Provisional: the least wind controller of a field stage. It keeps the stage and the sky layer
// set it is bound to (not owned) and records its calls; the swaying parts come later. Game
// thread only.
#pragma once

#include "field/world/fm_call_log.h"

namespace vantor {
class VNFieldStage;
class VNModelLayerSet;
}  // namespace vantor

class FMWind {
public:
    FMWind() = default;
    FMWind(const FMWind&) = delete;
    FMWind& operator=(const FMWind&) = delete;

    // Both must outlive the binding; either may be null.
    void bind(vantor::VNFieldStage* stage, vantor::VNModelLayerSet* sky);
    void update(float dt);

    vantor::VNFieldStage* stage() const { return m_stage; }
    vantor::VNModelLayerSet* sky() const { return m_sky; }

    FMCallLog calls;

private:
    vantor::VNFieldStage* m_stage = nullptr;
    vantor::VNModelLayerSet* m_sky = nullptr;
};
