#pragma once
// The look of the sign-in and sign-up forms' text fields: a white plate
// reaching 15 points left of the field and 3 above it, and a 3-point light
// grey strip along its bottom edge. Both are plain layers of the field's
// own layer, found again by name, so running this again after the field
// changed size moves them instead of stacking new ones. The field stops
// clipping, so the plate can show outside it. A nullptr view is left alone.
// Main thread only.
#include <memory>

namespace ui {
class View;
}

inline constexpr const char* kFormFieldPlateLayerName = "RLBottomBorderLayer";
inline constexpr const char* kFormFieldStripLayerName = "RLProjectionLayer";

void DecorateFormField(const std::shared_ptr<ui::View>& view);
