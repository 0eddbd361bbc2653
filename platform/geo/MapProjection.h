#pragma once
// How a map view's bounds show the flat map: the visible map rectangle
// spread over the view's size. Longitudes wrap: a map point is drawn at the
// copy of the world nearest the visible centre. A plain value the map views
// hand to what draws on them (overlay views, tiles).
#include <cmath>

#include "platform/geo/MapGeometry.h"
#include "platform/graphics/Geometry.h"

namespace geo {

struct MapProjection {
    MapRect visible;  // map points shown in the view's bounds
    gfx::Size viewSize;  // points

    // View points per map point (0 for an empty view).
    double scale() const { return visible.size.width > 0 ? viewSize.width / visible.size.width : 0; }

    // The whole-world shift that brings `x` nearest the visible centre.
    double wrapShift(double x) const { return -kMapWorldSize * std::round((x - visible.midX()) / kMapWorldSize); }
    // A map point in view coordinates, at the nearest copy of the world.
    gfx::Point pointForMapPoint(MapPoint p) const {
        double s = scale();
        return {(p.x + wrapShift(p.x) - visible.origin.x) * s, (p.y - visible.origin.y) * s};
    }
    // A view point on the map; x is brought into the world [0, 2^28).
    MapPoint mapPointForPoint(gfx::Point p) const {
        double s = scale();
        if (s <= 0) return visible.origin;
        double x = visible.origin.x + p.x / s;
        x -= kMapWorldSize * std::floor(x / kMapWorldSize);
        return {x, visible.origin.y + p.y / s};
    }
};

}  // namespace geo
