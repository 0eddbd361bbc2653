#pragma once
// The itinerary row of one place on one day: a teal header with the place's
// name and, while expanded, one sub-row per point of interest and per hotel
// stay of that place on that day (a stay with a price shows it under the
// hotel's name). The cell only draws; every tap goes to its delegate, which
// also says whether a point of interest has a waypoint of the day.
//
// The owner sets day, expand, place, poiList and sleepList, then calls
// render(). The delegate is not kept. Main loop only.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TableViewCell.h"

class OstraJourneyCell;
class OstraJourneyDay;
class OstraPlace;
class OstraPOI;
class OstraSleepInfo;
class OstraWaypoint;
namespace ui {
class Control;
}

class OstraJourneyCellDelegate {
public:
    virtual ~OstraJourneyCellDelegate() = default;
    // The delegate records the cell's new expand state and reloads its row.
    virtual void journeyCellExpandToggled(OstraJourneyCell& cell) = 0;
    // A place, a point of interest or a hotel (nullptr when a sub-row's
    // index no longer names one), with the cell's day.
    virtual void jumpToForDay(const std::shared_ptr<OstraPlace>& item, const std::shared_ptr<OstraJourneyDay>& day) = 0;
    virtual std::shared_ptr<OstraWaypoint> relatedWaypointWithPOI(const std::shared_ptr<OstraPOI>& poi,
                                                                  const std::shared_ptr<OstraJourneyDay>& day) = 0;
};

class OstraJourneyCell : public ui::TableViewCell {
public:
    // Sub-row views are tagged from here on, so render() finds what it added.
    static constexpr int kRenderedTag = 7000;

    explicit OstraJourneyCell(std::string reuseIdentifier);
    // Expanded, no selection style, clear background.
    static std::shared_ptr<OstraJourneyCell> create(const std::string& reuseIdentifier);
    std::string className() const override { return "OstraJourneyCell"; }

    // Collapsed 59; expanded 45 per item + 59; 3 more without items (62).
    static double heightForPlace(const std::shared_ptr<OstraPlace>& place,
                                 const std::vector<std::shared_ptr<OstraPOI>>& pois,
                                 const std::vector<std::shared_ptr<OstraSleepInfo>>& sleeps, bool expand);

    // Removes what the last render added, then draws header and sub-rows.
    void render();

    // Actions (each does nothing without a delegate).
    void jumpToPlace();
    void jumpToPOI(const std::shared_ptr<ui::Control>& sender);
    void jumpToSleep(const std::shared_ptr<ui::Control>& sender);
    void toggleExpand();

    std::shared_ptr<OstraJourneyDay> day;
    std::weak_ptr<OstraJourneyCellDelegate> delegate;
    std::shared_ptr<OstraPlace> place;
    std::vector<std::shared_ptr<OstraPOI>> poiList;
    std::vector<std::shared_ptr<OstraSleepInfo>> sleepList;
    bool expand = true;

private:
    void drawDropdownCell(const std::shared_ptr<OstraPOI>& item, double y);
    void renderPOI(size_t index, double y);
    void renderSleep(size_t index, double y);
    void addRendered(const std::shared_ptr<ui::View>& view);
};
