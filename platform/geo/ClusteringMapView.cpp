#include "platform/geo/ClusteringMapView.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace geo {

ClusterAnnotation::ClusterAnnotation(std::vector<AnnotationPtr> members) : members_(std::move(members)) {
    double x = 0, y = 0;
    for (const auto& m : members_) {
        MapPoint p = MapPointForCoordinate(m->coordinate());
        x += p.x, y += p.y;
    }
    if (!members_.empty()) center_ = CoordinateForMapPoint({x / members_.size(), y / members_.size()});
}

std::shared_ptr<ClusteringMapView> ClusteringMapView::create(const gfx::Rect& frame) {
    auto map = std::make_shared<ClusteringMapView>(frame);
    map->attach();
    map->recluster();
    return map;
}

void ClusteringMapView::setClusterSize(double points) {
    clusterSize_ = std::isfinite(points) ? std::max(1.0, points) : 60.0;
    recluster();
}

void ClusteringMapView::setClusteringEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    recluster();
}

std::vector<AnnotationPtr> ClusteringMapView::displayedAnnotations() const {
    auto out = displayed_;
    auto all = annotations();
    // The user location (and anything added since the last grouping) shows as itself.
    for (const auto& a : all)
        if (std::dynamic_pointer_cast<UserLocation>(a)) out.push_back(a);
    return out;
}

void ClusteringMapView::recluster() {
    std::vector<AnnotationPtr> members;
    for (const auto& a : annotations())
        if (!std::dynamic_pointer_cast<UserLocation>(a)) members.push_back(a);

    const double cell = clusterSize_ * (projection().scale() > 0 ? 1.0 / projection().scale() : 0.0);
    std::vector<AnnotationPtr> shown;
    std::map<Annotation*, std::shared_ptr<ClusterAnnotation>> clusters;
    if (!enabled_ || !(cell > 0)) {
        shown = members;
    } else {
        // Cells in first-seen order, so the result follows the order of addition.
        std::unordered_map<uint64_t, size_t> cellIndex;
        std::vector<std::vector<AnnotationPtr>> cells;
        for (const auto& a : members) {
            MapPoint p = MapPointForCoordinate(a->coordinate());
            auto cx = static_cast<int64_t>(std::floor(p.x / cell)), cy = static_cast<int64_t>(std::floor(p.y / cell));
            uint64_t key = (static_cast<uint64_t>(cx) << 32) ^ static_cast<uint64_t>(cy & 0xffffffff);
            auto [it, fresh] = cellIndex.emplace(key, cells.size());
            if (fresh) cells.emplace_back();
            cells[it->second].push_back(a);
        }
        for (auto& group : cells) {
            if (group.size() == 1) {
                shown.push_back(group[0]);
                continue;
            }
            std::shared_ptr<ClusterAnnotation> cluster;
            auto old = clusters_.find(group[0].get());
            if (old != clusters_.end() && old->second->members() == group) {
                cluster = old->second;
            } else {
                cluster = std::make_shared<ClusterAnnotation>(group);
            }
            clusters[group[0].get()] = cluster;
            shown.push_back(cluster);
        }
    }
    displayed_ = std::move(shown);
    clusters_ = std::move(clusters);
    for (const auto& selected : selectedAnnotations()) {
        auto d = displayedAnnotations();
        if (std::find(d.begin(), d.end(), selected) == d.end()) deselectAnnotation(selected, false);
    }
    setNeedsAnnotationSync();
}

}  // namespace geo
