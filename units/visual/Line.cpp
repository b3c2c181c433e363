/*
 * Rewrites point 1 of each line every frame: with the default distances, firing puts it 5 units
 * ahead, or 5.1 for the longer set, and otherwise at zero.
 */
#include "units/visual/Line.h"

#include "engine/render/LineRenderer.h"

void Line::Update() {
    const engine::Vector3 end = _isFiring ? engine::Vector3::forward * _maxFireDistance : engine::Vector3::zero;
    const engine::Vector3 longEnd =
        _isFiring ? engine::Vector3::forward * (_maxFireDistance + AdditiveDistance) : engine::Vector3::zero;
    for (const auto& line : Lines)
        if (engine::LineRenderer* l = line.Get()) l->SetPosition(1, end);
    for (const auto& line : LinesWithAdditiveLength)
        if (engine::LineRenderer* l = line.Get()) l->SetPosition(1, longEnd);
}
