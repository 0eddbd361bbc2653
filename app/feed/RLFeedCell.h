#pragma once
// The rows of a feed: a user header (avatar, name, a one-line description
// naming the waypoint's place or the story's title, and either a follow
// button or a time text) above a card (RLFeedCellWaypointView.h). The kind
// of row is chosen by the item's type:
//   1 RLFeedWaypointCell        a user's waypoint; a "more" button while the
//                               row groups two or more of the user's waypoints
//   2 RLFeedPinWaypointCell     a recommended waypoint, "Photographed by" line
//   3 RLFeedPinUserCell         a talent story (the story card)
//   4 RLFeedNearbyWaypointCell  a waypoint nearby; never offers to follow
//   other                       RLFeedCell, the base behaviour
// Each kind's view tree is a nib named after its class (built in code,
// registerNibs); a table gets them all with registerTableView.
//
// Heights are measured once per item with the kind's sizing cell and kept
// in the item (cachedRowHeight): the content's compressed fitting height
// plus 1. Measuring fills only what the height depends on and loads no
// picture.
//
// Screens the row opens (profiles, the trip page, comments, a waypoint's
// place) are made by class name and pushed on the navigation controller of
// the row's viewController; a class not registered yet opens its
// placeholder. Follow and like need a signed-in user, else the sign-in
// prompt shows. Analytics: the event "达人Feed总点击量" with the labels of
// each tap. Main loop only.
#include <memory>
#include <optional>
#include <string>

#include "app/feed/RLFeedItem.h"
#include "app/shell/RLTableViewCell.h"

namespace ui {
class Button;
class ImageView;
class Label;
class LayoutConstraint;
}  // namespace ui
class RLFeedCellStoryView;
class RLFeedCellWaypointView;

class RLFeedCell : public RLTableViewCell {
public:
    static constexpr const char* kClassName = "RLFeedCell";
    static constexpr double kHeaderHeight = 58;
    static constexpr double kCardMargin = 15;
    // The gap under a row's card, down to the next row.
    static constexpr double kBottomSpacing = 10;
    // The event every feed tap is reported under.
    static constexpr const char* kFeedEvent = "达人Feed总点击量";

    using RLTableViewCell::RLTableViewCell;
    std::string className() const override { return kClassName; }

    // ---- Class level ----
    // The class name (and reuse identifier) of the kind that draws `item`.
    static std::string cellClassWithData(const RLFeedItem& item);
    // Registers the kinds of types 1 to 4 and the base kind with `table`.
    static void registerTableView(const std::shared_ptr<ui::TableView>& table);
    // The cached height, else the kind's sizing cell's measurement, kept in
    // the item. 1 without a sizing cell.
    static double heightWithData(const std::shared_ptr<RLFeedItem>& item, const std::shared_ptr<ui::TableView>& table);
    // The nibs and classes of the kinds (once per process).
    static void registerNibs();

    // ---- Outlets ----
    std::shared_ptr<ui::View> userContainerView;
    std::shared_ptr<RLFeedCellWaypointView> waypointContainerView;
    std::shared_ptr<ui::ImageView> avatarImageView;
    std::shared_ptr<ui::Label> userNameLabel;
    std::shared_ptr<ui::Label> descriptionLabel;
    std::shared_ptr<ui::Button> relationButton;
    std::shared_ptr<ui::Button> timeButton;
    // The white panel behind header and card; the content's bottom keeps
    // kBottomSpacing below it.
    std::shared_ptr<ui::View> panelView;
    std::shared_ptr<ui::LayoutConstraint> bottomSpacingConstraint;

    // ---- Data ----
    // Keeps the item as `data`; a user's waypoint gets its waypoint's user
    // as "user" (replacing what it had).
    void setData(const std::shared_ptr<RLFeedItem>& item);
    std::shared_ptr<RLFeedItem> item() const;

    // ---- Drawing ----
    void updateUI() override;
    void updateUIHeight() override;
    void layoutSubviews() override;
    void setViewController(const std::weak_ptr<ui::ViewController>& controller) override;
    // The relative text of the waypoint's date (the story's for stories).
    virtual std::string timeText() const;
    // The localized description format ("FEED_USER_DESCRIPTION").
    virtual std::string descriptionFormat() const;
    void updateUIUserButton();
    // Title and images by the header user's relation (2 and 4 followed, 1
    // not); any other relation leaves the button as it was.
    void updateUIUserRelationButton();
    // The follow button for relation 1 or once touched, else the time.
    void updateUIUserButtonDisplay();

    // ---- Actions ----
    // The trip page of the waypoint's trip at that waypoint (kinds 1, 2, 4).
    virtual void didSelect();
    void onRelation();
    // Selects the row (label "更多动态点击量").
    void onMore();
    // The header user's profile (label "个人页面点击量").
    void onUser();
    // The waypoint's place (label "目的地点击量"); not for stories.
    virtual void onDescription();

protected:
    // Whether the follow button may show at all.
    virtual bool offersFollow() const { return true; }
    // Whether a tap on the description opens the place.
    virtual bool descriptionOpensPlace() const { return true; }
    // The header from the item: avatar, name, description of `place`.
    void fillHeader(const std::optional<std::string>& place, const std::string& format);
    // What the description names: the waypoint's place (the story's title).
    virtual std::optional<std::string> describedPlace() const;
    // Hands the card its content and has it fill itself, or only what
    // decides its height.
    enum class CardFill { All, Height };
    virtual void fillCard(CardFill fill);
    static void trackLabel(const std::string& label);
    // The card in use (the waypoint card, or the story card of kind 3).
    virtual std::shared_ptr<RLFeedCellWaypointView> card() const;
    void openProfile(const std::shared_ptr<class OstraUserInfo>& user);
    void push(const std::shared_ptr<ui::ViewController>& screen);

public:
    // Builds the parts every kind shares (the nib's work); `card` goes under the header.
    void buildParts(const std::shared_ptr<RLFeedCellWaypointView>& card);
};

class RLFeedWaypointCell : public RLFeedCell {
public:
    static constexpr const char* kClassName = "RLFeedWaypointCell";
    using RLFeedCell::RLFeedCell;
    std::string className() const override { return kClassName; }

    std::shared_ptr<ui::Button> moreFeedsButton;

    void updateUI() override;
    void layoutSubviews() override;
    void didSelect() override;
};

class RLFeedPinWaypointCell : public RLFeedCell {
public:
    static constexpr const char* kClassName = "RLFeedPinWaypointCell";
    static constexpr const char* kPinLabel = "漫光旅行推荐Feed点击量";
    using RLFeedCell::RLFeedCell;
    std::string className() const override { return kClassName; }

    // "Photographed by %@" with the author's name (bold); a tap opens the author.
    std::shared_ptr<ui::Label> authorLabel;

    void updateUI() override;
    std::string descriptionFormat() const override;
    void didSelect() override;
    void onAuthor();
};

class RLFeedPinUserCell : public RLFeedCell {
public:
    static constexpr const char* kClassName = "RLFeedPinUserCell";
    static constexpr const char* kStoryLabel = "漫光故事Feed点击量";
    using RLFeedCell::RLFeedCell;
    std::string className() const override { return kClassName; }

    std::shared_ptr<RLFeedCellStoryView> storyView;

    std::string timeText() const override;
    std::string descriptionFormat() const override;
    // The story's page in the in-app browser.
    void didSelect() override;

protected:
    bool descriptionOpensPlace() const override { return false; }
    std::shared_ptr<RLFeedCellWaypointView> card() const override;
    std::optional<std::string> describedPlace() const override;
    void fillCard(CardFill fill) override;
};

class RLFeedNearbyWaypointCell : public RLFeedWaypointCell {
public:
    static constexpr const char* kClassName = "RLFeedNearbyWaypointCell";
    using RLFeedWaypointCell::RLFeedWaypointCell;
    std::string className() const override { return kClassName; }

protected:
    bool offersFollow() const override { return false; }
};
