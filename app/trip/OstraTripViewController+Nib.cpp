// The trip page's view tree ("OstraTripView"), its fixed styling and its
// registration by class name.
//
//   view 320 x 504 (below the bar)
//     mapContainerView  0,0 320x150: map, mapCoverView, mapPlay, mapLoading, mapLocationButton (the tap)
//     table             0,150 320x354 (flexible height)
//     tripbarView       gold hairline along the top
//   tripInfo (section 0, row 0), 320 x 270: the white card with avatar,
//     ongoing tag, bookmark ribbon and count, name, dates, places, the
//     itinerary button, the mileage row over its rule; the time line below
//   poiInfoView (section 0, row 1): a white card, the counts laid in by renderPOIs
//   bar buttons: back; share, reply (with its count), bookmark, download
//     (with the status icon), and for the owner the sheet's "more"
#include "app/trip/OstraTripViewController.h"

#include "app/category/UIButton+Block.h"
#include "app/category/UIFont+Gotham.h"
#include "app/category/UIImage+NoCache.h"
#include "app/category/UIView+shadow.h"
#include "app/map/OstraCustomAnnotationMap.h"
#include "app/model/OstraWaypoint.h"
#include "app/trip/RLWaypointReviewCell.h"
#include "app/widgets/OstraComponentsView.h"
#include "platform/core/Bundle.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

namespace {

// Sets both halves of the page: the map container and its layers take this height, and the table
// starts at this y and gets the remaining 504 - 150 = 354 points.
constexpr double kMapHeight = 150;
// The card's 262 points and the time line's 8 below it add up to this 270. Both are written as
// literals further down, so a change here must be carried into them; the table reads its row
// height from the finished view.
constexpr double kTripInfoHeight = 270;
const gfx::Color kGold = gfx::RGB(168, 145, 94);

// Sets the image for the normal state only; other states are added by the caller, as for the
// bookmark. With no title on the button, the accessibility label is the only text that names it.
std::shared_ptr<ui::Button> barButton(const std::string& image, const std::string& label, double width = 40) {
    auto button = ui::Button::create({0, 0, width, 44});
    button->setImage(NoCache::imageNamedWithoutCache(image));
    button->accessibilityLabel = label;
    return button;
}

// The clear background lets the card, ribbon or picture beneath show through; the ongoing tag
// replaces it with gold.
std::shared_ptr<ui::Label> label(const ui::Rect& frame) {
    auto label = ui::Label::create(frame);
    label->setBackgroundColor(gfx::Color::clear());
    return label;
}

// Runs `action` on the page the nib was loaded for, while it lives. (Not
// named bind: with std arguments, lookup would pick std::bind and drop it.)
template <class Method>
void onTap(const std::shared_ptr<ui::Button>& button, const std::weak_ptr<OstraTripViewController>& page,
           Method action) {
    // The page keeps these buttons in its fields, so an action holding the page strongly would tie
    // the two into a cycle and neither would be freed. The generic parameter pack swallows
    // whatever the control passes, since the page's methods take no arguments.
    button->addAction(
        [page, action](auto&&...) {
            // The locked pointer holds the page for the whole call, so an action that drops the
            // last other reference to it cannot destroy it halfway through.
            if (auto screen = page.lock()) ((*screen).*action)();
        },
        ui::ControlEventTouchUpInside);
}

}  // namespace

// Registers a builder, not a view: each run of the lambda makes a new tree and hands its parts to
// the owner's fields. The header card, the counts view and the bar buttons are not under the
// returned root; the page's fields keep them alive until table cells and bar items take them in.
void OstraTripViewController::registerNib() {
    ui::Nib::registerNib(kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        auto page = nibOwner<OstraTripViewController>(owner);
        auto view = ui::View::create({0, 0, 320, 504});
        view->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;

        // The route map.
        auto container = ui::View::create({0, 0, 320, kMapHeight});
        // Cuts off whatever the map or its layers draw beyond the 150 points, so nothing spills
        // onto the table below.
        container->setClipsToBounds(true);
        auto map = OstraCustomAnnotationMap::create({0, 0, 320, kMapHeight});
        container->addSubview(map);
        auto cover = ui::ImageView::create({0, 0, 320, kMapHeight});
        cover->userInteractionEnabled = false;
        container->addSubview(cover);
        // x is 320 - 48 = 272 and y is 150 - 46 = 104; with a side of 36 that leaves 12 points to
        // the right edge and 10 to the bottom.
        auto play = ui::ImageView::create({320 - 48, kMapHeight - 46, 36, 36});
        play->setImage(NoCache::imageNamedWithoutCache("trip_map_play.png"));
        container->addSubview(play);
        auto loading = ui::View::create({0, 0, 320, kMapHeight});
        auto spinner = ui::ActivityIndicator::withStyle(ui::ActivityIndicatorStyle::White);
        // Centres the 20-point spinner: 150 + 10 = 160 across, and 150 / 2 - 10 = 65 down, so its
        // middle is at 75.
        spinner->setFrame({150, kMapHeight / 2 - 10, 20, 20});
        spinner->startAnimating();
        loading->addSubview(spinner);
        // The spinner already runs inside, so showing or hiding this one view is all that
        // modelDidLoad, renderMap and doClickMap have to do.
        loading->setHidden(true);
        container->addSubview(loading);
        // Added last, it lies over the map, the play sign and the loading view, so it gets the
        // taps of the whole map area even while the spinner shows. doClickMap relies on that to
        // note a tap made before the track is read.
        auto mapButton = ui::Button::create({0, 0, 320, kMapHeight});
        mapButton->accessibilityLabel = "trip map";
        container->addSubview(mapButton);
        view->addSubview(container);

        auto table = ui::TableView::create({0, kMapHeight, 320, 504 - kMapHeight});
        // When the root grows beyond 504 points the table takes the extra height, while the map
        // above keeps its 150.
        table->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
        view->addSubview(table);
        // Added after the map container so the line is drawn over the map's top edge; styleViews
        // gives it its colour and final thickness.
        auto tripbar = ui::View::create({0, 0, 320, 1});
        view->addSubview(tripbar);

        // The header card.
        auto info = ui::View::create({0, 0, 320, kTripInfoHeight});
        info->setBackgroundColor(gfx::Color::clear());
        // The card is only a backdrop. The other pieces are its siblings in the header view, so
        // their frames count from that view's corner: the name at x 25 stands 10 points inside the
        // card's edge at 15.
        auto card = ui::View::create({15, 0, 290, 262});
        card->setBackgroundColor(gfx::Color::white());
        info->addSubview(card);
        auto timeLine = ui::ImageView::create({0, 262, 320, 8});
        timeLine->setImage(NoCache::imageNamedWithoutCache("waypoint_cell_shadow.png"));
        timeLine->setContentMode(ui::ContentMode::ScaleToFill);
        info->addSubview(timeLine);
        auto avatar = ui::ImageView::create({125, 10, 70, 70});
        avatar->setContentMode(ui::ContentMode::ScaleAspectFill);
        info->addSubview(avatar);
        // Its y of 13.5 is where styleViews moves the avatar from 10, so picture and tap area
        // coincide once the styling has run.
        auto avatarButton = ui::Button::create({125, 13.5, 70, 70});
        avatarButton->accessibilityLabel = "owner";
        info->addSubview(avatarButton);
        auto ongoing = label({210, 18, 72, 20});
        ongoing->setBackgroundColor(kGold);
        ongoing->textColor = gfx::Color::white();
        ongoing->textAlignment = gfx::TextAlignment::Center;
        ongoing->setFont(Gotham::defaultWithSize(11));
        ongoing->setText(core::localized("TRIP_ONGOING"));
        Shadow::round(ongoing, 10);
        // Stays hidden until renderHeader finds a trip without an end date.
        ongoing->setHidden(true);
        info->addSubview(ongoing);
        auto bookmark = ui::Button::create({30, 0, 38, 52});
        bookmark->accessibilityLabel = "likes";
        auto count = label({0, 26, 38, 18});
        count->textAlignment = gfx::TextAlignment::Center;
        bookmark->addSubview(count);
        info->addSubview(bookmark);
        auto name = label({25, 90, 270, 50});
        name->textAlignment = gfx::TextAlignment::Center;
        name->numberOfLines = 2;
        info->addSubview(name);
        auto date = label({25, 142, 270, 16});
        date->textAlignment = gfx::TextAlignment::Center;
        info->addSubview(date);
        // The cities' band as wide as the name and date above it: cut only when that is not enough.
        auto locationCover = ui::ImageView::create({25, 164, 270, 22});
        locationCover->setImage(NoCache::imageNamedWithoutCache("tripview_locationlabel_background.png"));
        // Measured inside the band: 8 + 254 + 8 = 270, an even margin on both sides. As a child of
        // the band it disappears with it, so renderHeader only has to hide the band.
        auto location = label({8, 0, 254, 22});
        location->textAlignment = gfx::TextAlignment::Center;
        location->lineBreakMode = gfx::LineBreakMode::TruncateTail;
        location->fit = ui::LabelFit::MayShortenContent;
        locationCover->addSubview(location);
        info->addSubview(locationCover);
        // Centred by (320 - 120) / 2 = 100. The radius of 15 set below is half the height, which
        // makes the ends full half circles.
        auto summary = ui::Button::create({100, 194, 120, 30});
        summary->setTitleColor(kGold);
        Shadow::setBorderColor(summary, kGold, 1);
        Shadow::round(summary, 15);
        info->addSubview(summary);

        auto poiInfo = ui::View::create({0, 0, 320, 68});
        poiInfo->setBackgroundColor(gfx::Color::clear());
        auto poiCard = ui::View::create({15, 0, 290, 68});
        poiCard->setBackgroundColor(gfx::Color::white());
        // renderPOIs changes only the outer view's height; this mask stretches the white card
        // along with it. Without it the card would stay 68 points tall behind a longer list.
        poiCard->autoresizingMask = ui::ViewAutoresizingFlexibleHeight;
        poiInfo->addSubview(poiCard);

        // The bar's buttons.
        auto back = barButton("navbar_back.png", "back", 44);
        auto share = barButton("navbar_share.png", "share");
        auto reply = barButton("trip_bar_reply.png", "comments");
        // The frame's origin is provisional: setNavItems places the label within the button and
        // keeps only its size.
        auto replyCount = label({0, 0, 14, 14});
        reply->addSubview(replyCount);
        auto like = barButton("trip_bar_bookmark.png", "like");
        like->setImage(NoCache::imageNamedWithoutCache("trip_bar_bookmark_hl.png"), ui::ControlStateSelected);
        auto download = barButton("trip_bar_download.png", "download");
        // Not yet inside any view; setNavItems puts it onto the download button.
        auto status = ui::ImageView::create({0, 0, 12, 12});
        status->setImage(NoCache::imageNamedWithoutCache("trip_download_status.png"));
        status->setHidden(true);
        auto more = barButton("trip_bar_more.png", "more");

        // Without a page as owner the tree is still built and returned, but no field is filled and
        // no tap is wired.
        if (page) {
            std::weak_ptr<OstraTripViewController> weak = page;
            page->table = table;
            page->mapContainerView = container;
            page->map = map;
            page->mapCoverView = cover;
            page->mapPlay = play;
            page->mapLoading = loading;
            page->mapLocationButton = mapButton;
            page->tripbarView = tripbar;
            page->tripInfo = info;
            page->timeLineView = timeLine;
            page->avatarImage = avatar;
            page->avatarButton = avatarButton;
            page->ongoingTag = ongoing;
            page->bookmarkButton = bookmark;
            page->bookmarkCountLabel = count;
            page->tripNameLabel = name;
            page->dateLabel = date;
            page->locationCover = locationCover;
            page->locationLabel = location;
            page->summaryButton = summary;
            page->poiInfoView = poiInfo;
            page->tripbarBackButton = back;
            page->tripbarShareBtn = share;
            page->tripbarReplyBtn = reply;
            page->tripbarReplyCountLabel = replyCount;
            page->tripbarBookmarkBtn = like;
            page->tripbarDownloadBtn = download;
            // Two fields name the same button. Code that replaces one must replace the other too,
            // since setNavItems uses this one for the bar and the status icon.
            page->downloadButton = download;
            page->statusImageView = status;
            page->tripbarMoreButton = more;
            // The page can answer the table from now on: it reports no sections until both the
            // trip and its days are there.
            table->setDataSource(page);
            table->setDelegate(page);
            onTap(mapButton, weak, &OstraTripViewController::doClickMap);
            onTap(avatarButton, weak, &OstraTripViewController::doClickAvatar);
            onTap(bookmark, weak, &OstraTripViewController::doClickBookmarkButton);
            onTap(summary, weak, &OstraTripViewController::doClickJourney);
            onTap(back, weak, &OstraTripViewController::vBack);
            onTap(share, weak, &OstraTripViewController::doClickShare);
            onTap(reply, weak, &OstraTripViewController::doClickReply);
            // The bar button and the card's ribbon share one action, so both taps must mean the
            // same thing to the page.
            onTap(like, weak, &OstraTripViewController::doClickBookmarkButton);
            onTap(download, weak, &OstraTripViewController::doClickOffline);
            onTap(more, weak, &OstraTripViewController::showActionSheet);
        }
        return {ui::Value(view)};
    });
    // Lets other code make the page by name and pass values by key. The key strings and the value
    // types are a contract with the openers: an id must arrive as uint64_t. The trip id can also
    // be read back, the waypoint can only be given.
    ui::ClassRegistry::shared()
        .registerClass<OstraTripViewController, OstraViewControllerBase>(kClassName,
                                                                         [] { return initWithDefaultView(); })
        .receive<std::shared_ptr<OstraWaypoint>>("waypointScrollTo",
                                                 [](OstraTripViewController& page, std::shared_ptr<OstraWaypoint> w) {
                                                     page.setWaypointScrollTo(std::move(w));
                                                 })
        .receive<uint64_t>("tripId", [](OstraTripViewController& page, uint64_t id) { page.setTripId(id); })
        .getter<uint64_t>("tripId", [](const OstraTripViewController& page) { return page.tripId(); });
}

// Runs once per view tree, after the fields are filled, as it uses them without checks. A second
// run would add another indicator, rule and mileage row, and would shift the share button again.
void OstraTripViewController::styleViews() {
    // No gap above the first section.
    table->setTableHeaderView(ui::View::create({0, 0, 320, 0.01}));
    table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    table->setBackgroundColor(gfx::Color::clear());
    table->setSectionHeaderHeight(0);
    table->setSectionFooterHeight(0);
    // cellForRowAtIndexPath dequeues tip cells by index path, which needs the class registered
    // here first. Waypoint cells are not registered; that method creates them itself when none can
    // be reused.
    RLTableViewCell::registerTableView<RLWaypointReviewCell>(table);

    if (auto cover = ui::imageNamed("map_cover.png")) {
        // Caps of half the size leave just the middle to stretch, so the borders keep their shape:
        // a picture 21 wide gets a cap of 10, one column that stretches and 10 more on the far
        // side.
        const int capX = static_cast<int>(cover->width() / 2), capY = static_cast<int>(cover->height() / 2);
        mapCoverView->setImage(std::make_shared<gfx::Image>(cover->stretchableWithCaps(capX, capY)));
    }
    tripbarView->setBackgroundColor(kGold.withAlpha(0.8));
    // Keeps the line's thickness as set here when the page's size changes.
    tripbarView->autoresizingMask = ui::ViewAutoresizingNone;
    // At scale 2, half a point is exactly one pixel; at other scales the line is one point thick.
    const double hairline = ui::Screen::mainScreen().scale() == 2 ? 0.5 : 1;
    auto bar = tripbarView->frame();
    tripbarView->setFrame({bar.origin.x, bar.origin.y, bar.size.width, hairline});

    Shadow::round(avatarImage);
    auto avatar = avatarImage->frame();
    avatarImage->setFrame({avatar.origin.x, 13.5, avatar.size.width, avatar.size.height});
    // Shown by renderHeader, once there is a trip whose days it leads into.
    timeLineView->setHidden(true);

    const bool chinese = Gotham::chineseInterface();
    tripNameLabel->textColor = gfx::RGB(74, 189, 204);
    tripNameLabel->setFont(Gotham::defaultBoldWithSize(20));
    dateLabel->textColor = gfx::RGB(153, 153, 153);
    dateLabel->setFont(Gotham::gothamBookWithSize(11, chinese));
    bookmarkCountLabel->setFont(Gotham::gothamBookWithSize(12, chinese));
    bookmarkCountLabel->textColor = gfx::Color::white();
    locationLabel->textColor = kGold;
    locationLabel->setFont(Gotham::gothamBookWithSize(12, chinese));

    mapLoading->setBackgroundColor(gfx::Color::black().withAlpha(0.5));

    processIndicator = ui::ActivityIndicator::withStyle(ui::ActivityIndicatorStyle::White);
    // With this set, stopping the indicator also hides it, so the bookmark icon beneath shows
    // clear until work starts.
    processIndicator->setHidesWhenStopped(true);
    processIndicator->stopAnimating();
    processIndicator->setBackgroundColor(gfx::Color::clear());
    processIndicator->setFrame({20, 5, 20, 20});
    tripbarBookmarkBtn->addSubview(processIndicator);

    tripbarReplyCountLabel->textAlignment = gfx::TextAlignment::Center;
    tripbarReplyCountLabel->setFont(Gotham::gothamBoldWithSize(12, chinese));
    tripbarReplyCountLabel->textColor = gfx::Color::white();
    auto count = tripbarReplyCountLabel->frame();
    tripbarReplyCountLabel->setFrame({count.origin.x + 0.5, count.origin.y + 0.5, count.size.width, count.size.height});
    auto share = tripbarShareBtn->frame();
    tripbarShareBtn->setFrame({share.origin.x + 0.7, share.origin.y, share.size.width, share.size.height});

    // Stands 12 points inside the card on both sides: 27 - 15 on the left, 305 - 293 on the right.
    mileageRule = ui::View::create({27, 241, 266, 0.5});
    mileageRule->setBackgroundColor(gfx::RGB(231, 231, 231));
    tripInfo->addSubview(mileageRule);
    mileageLabel = OstraComponentsView::create();
    // The card's white, so the rule stops at the row instead of striking it through.
    mileageLabel->setBackgroundColor(gfx::Color::white());
    // Has to be added after the rule, so that its white background lies over the line and not
    // under it.
    tripInfo->addSubview(mileageLabel);

    summaryButton->titleLabel()->setFont(Gotham::defaultWithSize(14));
    summaryButton->setTitle(core::localized("CHECK_JOURNEY"));
    // Opposite values at top and bottom lift the title by one point without squeezing its height.
    summaryButton->titleEdgeInsets = {-1, 0, 1, 0};
}
