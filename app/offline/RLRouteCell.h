#pragma once
// The route row of the route list (online) and of the offline list: a
// white card with the route's cover, name (a second line when one does not
// hold it; the subtitle then keeps one), subtitle and download count,
// and a status badge on the card's left edge that follows the route's
// download (downloading spins; 3 turns into 4 half a second after it
// shows) and pauses or resumes it when tapped. While its delete button
// shows (swiped open, batch mode) the card's texts end before it. The row is a progress
// receiver of exactly the route it shows, from setRoute until another
// route, reuse or its end.
//
// Main loop only. Make it with create() (shared_ptr; the store holds it
// weakly as a receiver).
#include <memory>

#include "app/offline/RLRouteReceivers.h"
#include "app/widgets/OstraSwipeCell.h"

class OstraPlaceRoute;
namespace ui {
class ImageView;
class Label;
}  // namespace ui

class RLRouteCell : public OstraSwipeCell, public RLRouteProgressReceiver {
public:
    static constexpr const char* kReuseIdentifier = "RLRouteCell";
    static constexpr double kRowHeight = 106;
    // The card's name colour.
    static gfx::Color nameColor() { return gfx::Color::fromBytes(74, 189, 204); }

    explicit RLRouteCell(const std::string& reuseIdentifier = kReuseIdentifier);
    ~RLRouteCell() override;
    static std::shared_ptr<RLRouteCell> create();
    static std::shared_ptr<RLRouteCell> create(const std::string& reuseIdentifier);
    std::string className() const override { return "RLRouteCell"; }

    const std::shared_ptr<OstraPlaceRoute>& route() const { return route_; }
    // The same route again does nothing; another moves the receiver to it,
    // fills the row and shows its status; a finished route (3, 4) asks the
    // store for an update check.
    void setRoute(const std::shared_ptr<OstraPlaceRoute>& route);
    bool offlineMode() const { return offlineMode_; }
    void setOfflineMode(bool offlineMode);
    bool showDownloadCount() const { return showDownloadCount_; }
    void setShowDownloadCount(bool show);

    void updateUI();
    // The badge by the route's stored status.
    void updateStatus() override;
    // 1, 5 pause; 2 resumes; 6 resumes at the stage of its update mask; 0, 3, 4 nothing.
    void statusButtonAction();
    // The delete button: the delegate's tableViewCellAction.
    void remove();

    void prepareForReuse() override;
    void layoutSubviews() override;
    void didEnterEdit() override;
    void didExitEdit() override;
    ui::Point accessoryViewOffset() const override { return {-3, 8}; }
    ui::Color deleteButtonCoverColor() const override;

    std::shared_ptr<ui::View> cardView;
    std::shared_ptr<ui::ImageView> coverImageView;
    std::shared_ptr<ui::ImageView> routeIconView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> subtitleLabel;
    std::shared_ptr<ui::ImageView> downloadIconView;
    std::shared_ptr<ui::Label> downloadCountLabel;
    std::shared_ptr<ui::ImageView> shadowView;
    std::shared_ptr<ui::ImageView> statusImageView;
    std::shared_ptr<ui::Button> statusButton;

private:
    void build();
    void leaveRoute();
    // Name and subtitle frames for the name's length and the mode; while
    // the delete button shows, the texts end before it.
    void layoutText();
    // Where the card's texts must end (card coordinates).
    double textRight() const;
    std::shared_ptr<OstraPlaceRoute> route_;
    bool offlineMode_ = false;
    bool showDownloadCount_ = true;
    bool built_ = false;
};
