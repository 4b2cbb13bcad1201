// The least wind controller: its binding and the record of its calls.
#include "field/element/fm_wind.h"

void FMWind::bind(vantor::VNFieldStage* stage, vantor::VNModelLayerSet* sky) {
    m_stage = stage;
    m_sky = sky;
    calls.add(std::string("bind ") + (stage != nullptr ? "1" : "0") + " " +
              (sky != nullptr ? "1" : "0"));
}

void FMWind::update(float /*dt*/) { calls.add("update"); }
