/*
 * Draws a list row for one place and handles its two buttons, the want-to-go heart and the
 * been-here line. Handing the row a place stores it and redraws the views from the place's current
 * fields, so the place itself holds the state and a reused row needs no separate reset. A tap asks
 * the place to change its mark, and the success callback redraws the row and shows a toast. The
 * views have to be built before a place is set, and taps are handled on the main thread.
 */
#include "app/place/RLPOITabListViewCell.h"

#include <cmath>

#include "app/category/NSString+Ostra.h"
#include "app/category/UIFont+Gotham.h"
#include "app/destination/RLPhoneDestFilterProcotol.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraPOI.h"
#include "app/model/RLReview.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "app/place/PlaceMarks.h"
#include "app/shell/OstraViewControllerBase.h"
#include "app/widgets/HXFloatRatingView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Font.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"

// Distances from 0 up to but not including 1 km are given in metres, all others in kilometres,
// both rounded up to whole units: 0.25 gives 250 metres and 135.2 gives 136 kilometres. The format
// pads to two characters, so 3.4 becomes " 4". A negative value would take the kilometre branch,
// so configBeenLabel() checks for it first.
std::string RLPOIDistanceString(double km) {
    // The units in the interface's language: "KM" would be English in the Chinese one.
    if (km >= 0 && km < 1) return core::localizedFormat("POI_DISTANCE_M_%@", core::format("%2.0f", std::ceil(km * 1000)));
    return core::localizedFormat("POI_DISTANCE_KM_%@", core::format("%2.0f", std::ceil(km)));
}

// Building is a separate step after make_shared because build() takes a weak pointer to the cell,
// which needs a shared owner to exist already. A cell constructed without it has none of the views
// that updateUI() writes to.
std::shared_ptr<RLPOITabListViewCell> RLPOITabListViewCell::create(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<RLPOITabListViewCell>(ui::TableViewCellStyle::Default, reuseIdentifier);
    cell->build();
    return cell;
}

void RLPOITabListViewCell::registerClass() {
    // The static initialiser runs its lambda once, so repeated calls do not register the class
    // again.
    static const bool done = [] {
        ui::ClassRegistry::shared()
            .registerClass<RLPOITabListViewCell, ui::TableViewCell>(kClassName, [] { return create(kClassName); })
            .receive<std::shared_ptr<ui::ViewController>>(
                "controller",
                [](RLPOITabListViewCell& cell, std::shared_ptr<ui::ViewController> list) { cell.controller = list; })
            .receive<std::shared_ptr<OstraPlace>>(
                "place", [](RLPOITabListViewCell& cell, std::shared_ptr<OstraPlace> place) { cell.setPlace(place); });
        return true;
    }();
    (void)done;
}

// Lays the row out with fixed frames. The card spans x 10 to 310, the cover fills its left 90
// points, and the text column starts at 110. Later subviews draw over earlier ones, so the card
// goes in first and the recommendation mark after the cover.
void RLPOITabListViewCell::build() {
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    setBackgroundColor(gfx::Color::clear());
    auto view = contentView();
    auto card = ui::View::create({10, 5, 300, 90});
    card->setBackgroundColor(gfx::Color::white());
    view->addSubview(card);
    imgCover = ui::ImageView::create({10, 5, 90, 90});
    imgCover->setContentMode(ui::ContentMode::ScaleAspectFill);
    imgCover->setClipsToBounds(true);
    view->addSubview(imgCover);
    imgMark = ui::ImageView::create({10, 5, 30, 30});
    imgMark->setImage(ui::imageNamed("poi_recommend_mark"));
    view->addSubview(imgMark);
    // The want-to-go heart sits in the card's top corner, beside the name,
    // so the been-here line below has the card's width: sorted by distance
    // it reads "136KM / Be the first to go".
    lblTitle = ui::Label::create({110, 10, 154, 20});
    lblTitle->setFont(gfx::Font::boldSystemFontOfSize(15));
    lblTitle->textColor = gfx::RGB(61, 61, 61);
    lblTitle->fit = ui::LabelFit::MayShortenContent;  // a place's name, on one line
    view->addSubview(lblTitle);
    ratingView = HXFloatRatingView::create({110, 33, 70, 12});
    ratingView->setEmptySelectedImage(ui::imageNamed("star_small_empty"));
    ratingView->setFullSelectedImage(ui::imageNamed("star_small_full"));
    ratingView->setMaxRating(5);
    ratingView->setFloatRatings(true);
    view->addSubview(ratingView);
    ratingCount = ui::Label::create({185, 31, 115, 16});
    ratingCount->setFont(gfx::Font::systemFontOfSize(11));
    ratingCount->textColor = gfx::RGB(153, 153, 153);
    view->addSubview(ratingCount);
    lblDescription = ui::Label::create({110, 50, 190, 18});
    lblDescription->setFont(gfx::Font::systemFontOfSize(12));
    lblDescription->textColor = gfx::RGB(120, 120, 120);
    // A place's description runs on: the row shows its start.
    lblDescription->fit = ui::LabelFit::MayShortenContent;
    view->addSubview(lblDescription);
    btnBeen = ui::Button::create({110, 70, 194, 22});
    btnBeen->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Left;
    view->addSubview(btnBeen);
    btnWish = ui::Button::create({268, 5, 36, 26});
    // The row is white: the grey outline heart, red once on the list (the bar's white heart would vanish).
    btnWish->setImage(ui::imageNamed("feed_like"), ui::ControlStateNormal);
    btnWish->setImage(ui::imageNamed("feed_like_selected"), ui::ControlStateSelected);
    btnWish->accessibilityLabel = "want to go";
    view->addSubview(btnWish);
    // The cell owns the buttons and they own these actions, so a strong pointer here would form a
    // cycle and keep the cell alive for good.
    std::weak_ptr<RLPOITabListViewCell> weak = sharedAs<RLPOITabListViewCell>();
    btnWish->addAction(
        [weak](const std::shared_ptr<ui::Control>&, const ui::Event*) {
            if (auto self = weak.lock()) self->onWish();
        },
        ui::ControlEventTouchUpInside);
    btnBeen->addAction(
        [weak](const std::shared_ptr<ui::Control>&, const ui::Event*) {
            if (auto self = weak.lock()) self->onBeen();
        },
        ui::ControlEventTouchUpInside);
}

void RLPOITabListViewCell::setPlace(const std::shared_ptr<OstraPlace>& place) {
    place_ = place;
    updateUI();
}

std::string RLPOITabListViewCell::removeNewLine(const std::string& text) {
    auto at = text.find('\n');
    if (at == std::string::npos) return text;
    std::string out = text;
    out.replace(at, 1, " ");
    return out;
}

// Picks the first source available: the recommendation reason, then the first review's text, then
// the place's own description. A first review without text gives an empty line and does not fall
// through to the description. Only the description is shortened and has its line break replaced.
std::string RLPOITabListViewCell::descriptionOf(const OstraPlace& place) {
    if (!place.recommendReason.empty()) return place.recommendReason;
    if (!place.reviews.empty() && place.reviews.front()) return place.reviews.front()->text.value_or("");
    if (place.descriptionStr.empty()) return "";
    std::string text = place.descriptionStr;
    // The limit counts UTF-16 units, not bytes, so Chinese text is not cut short by its longer
    // encoding.
    if (core::utf16Length(text) > kDescriptionLength) text = core::utf16Prefix(text, kDescriptionLength);
    return removeNewLine(text);
}

void RLPOITabListViewCell::updateUI() {
    RLTableViewCell::updateUI();
    if (!place_) return;
    const auto placeholder = ui::imageNamed("photo_placeholder.png");
    // The placeholder goes in first, so a reused row does not show the former place's picture
    // while the new one loads. Without a cover URL, the request is cancelled so that a late image
    // cannot land on this place.
    imgCover->setImage(placeholder);
    if (place_->smallCoverUrl)
        ZQNetworking::setImageWithURL(imgCover, place_->smallCoverUrl->absoluteString(), placeholder);
    else
        ZQNetworking::cancelImageRequestOperation(imgCover);
    lblTitle->setText(place_->name);
    lblDescription->setText(descriptionOf(*place_));
    // Sights and points of interest show their rating; a sight read as a
    // plain place has none to show.
    const auto* poi = place_->isPOI() ? dynamic_cast<const OstraPOI*>(place_.get()) : nullptr;
    ratingView->setHidden(!place_->isPOI());
    ratingCount->setHidden(!place_->isPOI());
    if (place_->isPOI()) {
        // When the place is not an OstraPOI object the cast yields null, and the row then shows
        // zero stars and the no-reviews text.
        const int reviews = poi ? poi->reviewCount : 0;
        ratingView->setRating(poi ? poi->rating : 0);
        ratingCount->setText(reviews <= 0 ? core::localized("DESTINATION_NO_REVIEWS")
                                          : Ostra::localizedCount("N_REVIEWS_PLURAL", reviews));
    }
    imgMark->setHidden(!place_->isRecommended());
    btnWish->setSelected(place_->inMyWishList);
    configBeenLabel();
}

// Shortens large counts by integer division, which drops the remainder. In Chinese 99999 stays
// whole and 123456 becomes "12万"; otherwise 9999 stays whole and 12999 becomes "12k".
std::string RLPOITabListViewCell::visitedCountText(int count, bool chinese) {
    if (chinese) return count < 100000 ? core::format("%d", count) : core::format("%d万", count / 10000);
    return count < 10000 ? core::format("%d", count) : core::format("%dk", count / 1000);
}

// Composes the been-here button's title from the visitor count, or an invitation text when the
// count is zero or less. The distance goes in front only when the list is sorted by distance and
// the value is not negative.
void RLPOITabListViewCell::configBeenLabel() {
    if (!place_) return;
    const auto font = gfx::Font::systemFontOfSize(12);
    const gfx::Color grey = gfx::RGB(153, 153, 153);
    const std::string been =
        place_->visitedCount <= 0
            ? core::localized("POI_LABEL_EMPTY")
            : core::format("%@ %@", visitedCountText(place_->visitedCount, Gotham::chineseInterface()),
                           core::localized("DEST_BEEN_HERE"));
    gfx::AttributedText title;
    if (listSortKey() == "distance" && place_->distanceInKM >= 0) {
        title.push_back({core::localizedFormat("DESTINATION_PLACE_POI_DISTANCE", RLPOIDistanceString(place_->distanceInKM)),
                         font, grey, std::nullopt});
        title.push_back({" / ", font, grey, 1.0});
    }
    title.push_back({been, font, grey, std::nullopt});
    btnBeen->setAttributedTitle(title, ui::ControlStateNormal);
    // The pressed state gets the same title, so the text stays the same during a tap.
    btnBeen->setAttributedTitle(title, ui::ControlStateHighlighted);
}

// Gives an empty key when the row's view controller is missing or does not implement the filter
// protocol, which leaves the distance out.
std::string RLPOITabListViewCell::listSortKey() const {
    auto* list = dynamic_cast<RLPhoneDestFilterProcotol*>(viewController().get());
    return list ? list->sortStr() : std::string();
}

void RLPOITabListViewCell::askForSignIn() {
    auto list = std::dynamic_pointer_cast<OstraViewControllerBase>(controller.lock());
    if (!list) return;
    // The block holds a strong pointer, so the list stays alive until the prompt is shown.
    core::dispatchMain([list] { list->showLoginPrompt(); });
}

void RLPOITabListViewCell::onWish() {
    RL_ASSERT_MAIN_THREAD();
    if (!place_) return;
    if (!OstraModel::sharedInstance()->currentUserInfo()) {
        askForSignIn();
        return;
    }
    std::weak_ptr<RLPOITabListViewCell> weak = sharedAs<RLPOITabListViewCell>();
    auto place = place_;
    // The direction is fixed before the request, since the place's flag may have changed by the
    // time the callback picks its toast.
    const bool removing = place->inMyWishList;
    auto done = [weak, place, removing] {
        auto self = weak.lock();
        // The row may have been reused for another place while the request ran; redraw, analytics
        // event and toast are then all skipped.
        if (!self || self->place_ != place) return;
        self->updateUI();
        outside::Analytics::event("我想去", removing ? "关闭" : "打开");
        PlaceMarks::toast(removing ? "REMOVED_FROM_WISHLIST" : "ADDED_TO_WISHLIST", place->name);
    };
    if (removing)
        place->cancelWishToGoSucceedBlock(done, {});
    else
        place->markWishToGoSucceedBlock(done, {});
}

// Follows the same path as onWish(), with one more check: a place marked as been that also has a
// waypoint cannot be unmarked here, so the user gets a notice and no request is sent.
void RLPOITabListViewCell::onBeen() {
    RL_ASSERT_MAIN_THREAD();
    if (!place_) return;
    if (!OstraModel::sharedInstance()->currentUserInfo()) {
        askForSignIn();
        return;
    }
    auto place = place_;
    if (place->beenHere && place->hasWaypointHere) {
        PlaceMarks::showCannotCancelBeenHere();
        return;
    }
    std::weak_ptr<RLPOITabListViewCell> weak = sharedAs<RLPOITabListViewCell>();
    const bool removing = place->beenHere;
    auto done = [weak, place, removing] {
        auto self = weak.lock();
        if (!self || self->place_ != place) return;
        // Redrawing rebuilds the been-here title from the place's current visitor count.
        self->updateUI();
        outside::Analytics::event("我去过", removing ? "关闭" : "打开");
        PlaceMarks::toast(removing ? "REMOVED_FROM_BEENLIST" : "ADDED_TO_BEENLIST", place->name);
    };
    if (removing)
        place->cancelkBeenHereSucceedBlock(done, {});
    else
        place->markBeenHereSucceedBlock(done, {});
}
