#pragma once
// A map view that groups its annotations: the map is cut into square cells
// of `clusterSize` view points (anchored to the map, so a pan keeps the
// groups), the annotations of one cell form a group, and groups of
// neighbouring cells whose mean points lie closer than a cell are joined (so
// that no two views sit on each other at a cell border). A group of two or
// more is shown as one ClusterAnnotation at its mean point; an annotation
// alone is shown as itself. The grouping is done again after every change of the
// annotations and every zoom (a pan keeps the cells, so it keeps the groups).
//
// annotations() answers everything added (cluster members included);
// displayedAnnotations() and annotationsInMapRect() answer what is shown.
// The delegate gets the clusters in mapViewViewForAnnotation like any
// annotation and draws them (dynamic_pointer_cast<ClusterAnnotation>).
// A cluster that keeps the same members keeps its object (and its view);
// the selected annotation is deselected when it disappears into a cluster.
// The user location is never grouped, nor the annotations to ignore (a
// callout over a pin, say), which always show as themselves.
//
// Main thread only.
#include <map>
#include <memory>
#include <vector>

#include "platform/geo/MapView.h"

namespace geo {

class ClusterAnnotation : public Annotation {
public:
    // A cluster of `members` at the mean of their map points.
    explicit ClusterAnnotation(std::vector<AnnotationPtr> members);
    ClusterAnnotation(std::vector<AnnotationPtr> members, Coordinate center)
        : members_(std::move(members)), center_(center) {}
    size_t count() const { return members_.size(); }
    const std::vector<AnnotationPtr>& members() const { return members_; }
    // The mean of the members' map points.
    Coordinate coordinate() const override { return center_; }
    void setCoordinate(Coordinate) override {}
    // The number of members, as text.
    std::string title() const override { return std::to_string(members_.size()); }

private:
    std::vector<AnnotationPtr> members_;
    Coordinate center_;
};

class ClusteringMapView : public MapView {
public:
    using MapView::MapView;
    static std::shared_ptr<ClusteringMapView> create(const gfx::Rect& frame = {});
    std::string className() const override { return "ClusteringMapView"; }

    // Cell side in view points (default 60; at least 1).
    double clusterSize() const { return clusterSize_; }
    void setClusterSize(double points);
    bool clusteringEnabled() const { return enabled_; }
    void setClusteringEnabled(bool enabled);
    // Kept (strongly) until replaced; they need not be on the map.
    const std::vector<AnnotationPtr>& annotationsToIgnore() const { return ignored_; }
    void setAnnotationsToIgnore(std::vector<AnnotationPtr> annotations);

    std::vector<AnnotationPtr> displayedAnnotations() const override;

protected:
    void regionDidChange() override { recluster(); }
    void annotationsDidChange() override;

private:
    void recluster(bool force = false);

    double clusterSize_ = 60;
    bool enabled_ = true;
    std::vector<AnnotationPtr> ignored_;
    // The annotations grouped (not the user location) and their map points.
    std::vector<AnnotationPtr> members_;
    // The annotations to ignore that are on the map, shown after the groups.
    std::vector<AnnotationPtr> ignoredOnMap_;
    std::vector<MapPoint> points_;
    double groupedAt_ = -1;  // cell side in map points of the grouping shown
    std::vector<AnnotationPtr> displayed_;
    // Clusters of the last grouping by their first member, kept when they stay the same.
    std::map<Annotation*, std::shared_ptr<ClusterAnnotation>> clusters_;
};

}  // namespace geo
