/*
 * Shows nearby annotations as one cluster. annotationsDidChange splits the map's annotations into
 * those to group and those to leave alone, and stores a map point for each of the former.
 * recluster turns these lists into displayed_ using a grid whose cells have a fixed size on
 * screen, then asks the map to sync its views. Settings that affect the grouping force a new pass;
 * an unforced call does work only if the cell size in map points has changed.
 */
#include "platform/geo/ClusteringMapView.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace geo {

// The centre is the mean of the members' map points, not of their degrees, so it is the middle as
// drawn on the map. Without members center_ keeps its default, which avoids dividing by zero.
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
    map->recluster(true);
    return map;
}

void ClusteringMapView::setClusterSize(double points) {
    // Infinite or NaN sizes fall back to 60, and small or negative ones rise to 1, so the cell
    // size in recluster cannot become zero or negative through this value.
    clusterSize_ = std::isfinite(points) ? std::max(1.0, points) : 60.0;
    recluster(true);
}

void ClusteringMapView::setClusteringEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    recluster(true);
}

void ClusteringMapView::setAnnotationsToIgnore(std::vector<AnnotationPtr> annotations) {
    ignored_ = std::move(annotations);
    // The lists have to be split again, not just regrouped, because recluster sees ignored
    // annotations only through ignoredOnMap_.
    annotationsDidChange();
}

std::vector<AnnotationPtr> ClusteringMapView::displayedAnnotations() const {
    auto out = displayed_;
    // The user location shows as itself.
    if (showsUserLocation() && userLocation()->location()) out.push_back(userLocation());
    return out;
}

void ClusteringMapView::annotationsDidChange() {
    members_.clear();
    points_.clear();
    ignoredOnMap_.clear();
    for (const auto& a : annotations()) {
        if (std::dynamic_pointer_cast<UserLocation>(a)) continue;
        if (std::find(ignored_.begin(), ignored_.end(), a) != ignored_.end()) {
            ignoredOnMap_.push_back(a);
            continue;
        }
        // members_ and points_ run in parallel: index i in one belongs to index i in the other,
        // and recluster relies on it. Add to both or to neither.
        members_.push_back(a);
        points_.push_back(MapPointForCoordinate(a->coordinate()));
    }
    recluster(true);
}

void ClusteringMapView::recluster(bool force) {
    const double scale = projection().scale();
    // Cell size in map points: 60 points on screen at scale 0.5 make 120. Zooming in raises the
    // scale and shrinks the cell, so clusters fall apart; moving the map at the same scale changes
    // nothing and the next line returns.
    const double cell = scale > 0 ? clusterSize_ / scale : 0.0;
    if (!force && cell == groupedAt_) return;
    groupedAt_ = cell;
    std::vector<AnnotationPtr> shown;
    std::map<Annotation*, std::shared_ptr<ClusterAnnotation>> clusters;
    // With clustering off, or no usable scale yet, the annotations are shown singly.
    if (!enabled_ || !(cell > 0)) {
        shown = members_;
    } else {
        // Cells in first-seen order, so the result follows the order of addition.
        const auto cellKey = [cell](const MapPoint& p) {
            // Rounds down, not towards zero, so cells on both sides of zero are equally wide. With
            // a cell of 120, the point (250, 130) falls in cell (2, 1).
            auto cx = static_cast<int64_t>(std::floor(p.x / cell));
            auto cy = static_cast<int64_t>(std::floor(p.y / cell));
            return std::pair<int64_t, int64_t>(cx, cy);
        };
        const auto keyOf = [](int64_t cx, int64_t cy) {
            // The mask keeps a negative row, which a neighbour search at the edge can ask for,
            // from spilling its sign bits into the column's half.
            return (static_cast<uint64_t>(cx) << 32) ^ static_cast<uint64_t>(cy & 0xffffffff);
        };
        std::unordered_map<uint64_t, size_t> cellIndex;
        std::vector<std::vector<size_t>> cells;
        cellIndex.reserve(members_.size());
        for (size_t i = 0; i < members_.size(); ++i) {
            auto [cx, cy] = cellKey(points_[i]);
            // emplace leaves an existing entry alone, so `it` points to the cell's index either
            // way, and `fresh` tells whether a new list is needed.
            auto [it, fresh] = cellIndex.emplace(keyOf(cx, cy), cells.size());
            if (fresh) cells.emplace_back();
            cells[it->second].push_back(i);
        }
        // Groups of neighbouring cells whose middles lie closer than a cell
        // are one: their views would overlap.
        struct Group {
            std::vector<size_t> members;
            double x = 0, y = 0;  // sums of the members' map points
            MapPoint mean() const { return {x / members.size(), y / members.size()}; }
        };
        std::vector<Group> groups;
        std::unordered_map<uint64_t, std::vector<size_t>> groupsByCell;
        for (auto& members : cells) {
            Group g;
            for (size_t k : members) g.x += points_[k].x, g.y += points_[k].y;
            g.members = std::move(members);
            const MapPoint m = g.mean();
            const auto [cx, cy] = cellKey(m);
            size_t into = groups.size();
            // Distances are compared squared, which saves the root. Starting at the cell's own
            // square means a group must be closer than one cell to be joined: with a cell of 100,
            // middles at x = 95 and x = 110 on the same row lie in different cells but become one
            // group.
            double best = cell * cell;
            for (int64_t dx = -1; dx <= 1; ++dx)
                for (int64_t dy = -1; dy <= 1; ++dy) {
                    auto near = groupsByCell.find(keyOf(cx + dx, cy + dy));
                    if (near == groupsByCell.end()) continue;
                    for (size_t other : near->second) {
                        const MapPoint o = groups[other].mean();
                        const double d = (o.x - m.x) * (o.x - m.x) + (o.y - m.y) * (o.y - m.y);
                        if (d < best) best = d, into = other;
                    }
                }
            if (into == groups.size()) {
                groupsByCell[keyOf(cx, cy)].push_back(groups.size());
                groups.push_back(std::move(g));
            } else {
                Group& target = groups[into];
                target.members.insert(target.members.end(), g.members.begin(), g.members.end());
                // Adding the sums keeps mean() weighted by the number of members in each part.
                target.x += g.x, target.y += g.y;
            }
        }
        for (const auto& joined : groups) {
            const auto& group = joined.members;
            const AnnotationPtr& first = members_[group[0]];
            if (group.size() == 1) {
                shown.push_back(first);
                continue;
            }
            // A cluster is looked up by its first member and reused if the members are the same
            // and in the same order. Keeping the object matters because selection is matched by
            // pointer below; a new one for an unchanged group would lose it.
            auto old = clusters_.find(first.get());
            bool same = old != clusters_.end() && old->second->count() == group.size();
            for (size_t k = 0; same && k < group.size(); ++k) same = old->second->members()[k] == members_[group[k]];
            std::shared_ptr<ClusterAnnotation> cluster;
            if (same) {
                cluster = old->second;
            } else {
                std::vector<AnnotationPtr> list;
                list.reserve(group.size());
                double x = 0, y = 0;
                for (size_t k : group) {
                    list.push_back(members_[k]);
                    x += points_[k].x, y += points_[k].y;
                }
                const double n = static_cast<double>(group.size());
                cluster = std::make_shared<ClusterAnnotation>(std::move(list), CoordinateForMapPoint({x / n, y / n}));
            }
            clusters[first.get()] = cluster;
            shown.push_back(cluster);
        }
    }
    shown.insert(shown.end(), ignoredOnMap_.begin(), ignoredOnMap_.end());
    displayed_ = std::move(shown);
    clusters_ = std::move(clusters);
    // Runs after displayed_ is replaced, so a selected annotation that has just been absorbed into
    // a cluster, or a cluster that no longer exists, is deselected.
    for (const auto& selected : selectedAnnotations()) {
        auto d = displayedAnnotations();
        if (std::find(d.begin(), d.end(), selected) == d.end()) deselectAnnotation(selected, false);
    }
    setNeedsAnnotationSync();
}

}  // namespace geo
