/*
 * Shows one user's page on the tablet: a white header with avatar, counts and buttons beside a map
 * block, the user's trips below it, and a left panel in which the detail panes open. The page
 * draws everything from its `user` object; loadData asks for that object again and updateUI passes
 * the answer on to the avatar, the counts, the map block and any waiting pane request. A request
 * for a pane (from setUser or a notification) waits in `directAccessInfo` until
 * updateUIDirectAccess opens it, and prepareForSegue reads its data while the pane is being made.
 * A page loaded without a user stands for the signed-in account and follows sign-in and sign-out.
 * Late answers are checked against the user they were asked for, because the account can change in
 * between.
 */
#include "app/pad/RLPadUserViewController.h"

#include <algorithm>
#include <cmath>

#include "app/category/RLMileageText.h"
#include "app/account/OstraUploadAvatarOperation.h"
#include "app/category/MKMapView+GLogo.h"
#include "app/category/UIButton+RoamlightLayout.h"
#include "app/category/UIView+shadow.h"
#include "app/map/OstraMapAnnotationBase.h"
#include "app/model/OstraModel.h"
#include "app/people/OstraPassportInfo.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraServicesHooks.h"
#include "app/net/RLAuthService.h"
#include "app/net/RLInterfaceManager.h"
#include "app/notification/OstraNotificationInfo.h"
#include "app/pad/PadLayout.h"
#include "app/pad/PadStoryboards.h"
#include "app/pad/RLPadAuthHost.h"
#include "app/pad/RLPadPushTargets.h"
#include "app/pad/RLPadUserPageViewController.h"
#include "app/pad/RLPadUserTripsViewController.h"
#include "app/people/RLViewController+RLRelation.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ThreadCheck.h"
#include "platform/geo/MapGeometry.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Storyboard.h"

namespace {

// Shared by the info block, the map block and the top of the trips list, which starts at 2 * 20 +
// 330 = 370 points. Changing it moves all three together, but the button frames inside the info
// block are fixed numbers and have to be checked by hand.
constexpr double kUserHeaderHeight = 330;
// The info block keeps this width whatever the screen; the map block takes the rest. On a root
// 1024 points wide the header is 1024 - 40 = 984 and the map 984 - 340 = 644.
constexpr double kUserInfoWidth = 340;
constexpr double kUserMargin = 20;
// The reuse identifier of the pin views: flagPinView has to dequeue and create with the same one,
// or no view would ever be reused.
constexpr const char* kUserFlagPin = "flag_pin";
const gfx::Color kUserButtonText = gfx::Color::fromBytes(92, 92, 92);

bool padUserChinese() { return OstraModel::sharedInstance()->chinese; }

// The button is added to `parent` before it is returned. The page keeps its buttons in weak
// pointers, so it is the parent that holds them alive once the returned pointer is gone.
std::shared_ptr<ui::Button> userPageButton(const std::shared_ptr<ui::View>& parent, const ui::Rect& frame,
                                           const std::string& label) {
    auto button = ui::Button::create(frame);
    button->accessibilityLabel = label;
    button->setTitleColor(kUserButtonText);
    button->titleLabel()->setFont(gfx::Font::systemFontOfSize(14));
    parent->addSubview(button);
    return button;
}

// Starts from userPageButton and then replaces its grey title colour, so the order of the two
// colour calls matters.
std::shared_ptr<ui::Button> outlinedButton(const std::shared_ptr<ui::View>& parent, const ui::Rect& frame,
                                           const std::string& label) {
    auto button = userPageButton(parent, frame, label);
    button->setTitleColor(padlayout::kAccent);
    button->layer()->borderWidth = 1;
    button->layer()->borderColor = padlayout::kAccent;
    button->layer()->cornerRadius = 4;
    return button;
}

// `image` needs a second picture of the same name ending in "_hl" for the pressed state:
// "user_info_friend_button_image" goes with "user_info_friend_button_image_hl". Both pictures and
// the title are set in one go, so a change of relation leaves nothing of the earlier one behind.
void showRelation(ui::Button& relation, const std::string& image, const char* key) {
    relation.setBackgroundImage(ui::imageNamed(image));
    relation.setBackgroundImage(ui::imageNamed(image + "_hl"), ui::ControlStateHighlighted);
    relation.setTitle(core::localized(key));
    // The pictures draw their mark (plus, tick, two heads) in their left
    // 20 points: the title is centred in the room right of it.
    relation.titleEdgeInsets = {0, RLPadUserViewController::kRelationMarkWidth + 2, 0, 2};
}

std::shared_ptr<ui::Label> captionLabel(const std::shared_ptr<ui::View>& parent, const ui::Rect& frame,
                                        const std::string& key) {
    auto label = ui::Label::create(frame);
    label->setFont(gfx::Font::systemFontOfSize(12));
    label->textColor = gfx::Color::gray();
    label->textAlignment = gfx::TextAlignment::Center;
    label->setText(core::localized(key));
    parent->addSubview(label);
    return label;
}

// A count and the word under it are one button: a finger on either opens the list.
// `counted` is where the count (and its picture) is laid out; the word lies below it.
std::shared_ptr<ui::Button> countButton(const std::shared_ptr<ui::View>& parent, const ui::Rect& counted,
                                        double captionHeight, const std::string& label, const std::string& key) {
    // The frame grows downwards by the caption's height: the following count, laid out at 90 x 26
    // with a caption of 16, becomes a button 90 x 42.
    auto button = userPageButton(
        parent, ui::Rect(counted.x(), counted.y(), counted.width(), counted.height() + captionHeight), label);
    // The bottom inset keeps the count in the upper part of the taller button, so it is centred
    // where `counted` says and does not run into the caption.
    button->contentEdgeInsets = {0, 0, captionHeight, 0};
    captionLabel(button, ui::Rect(0, counted.height(), counted.width(), captionHeight), key);
    return button;
}

// A value that holds no string, an empty string and the text a printed null object gives
// ("<null>") all mean that no pane was asked for.
bool isMissingPane(const ui::Value& value) {
    auto text = value.get<std::string>();
    return !text || text->empty() || *text == "<null>";
}

}  // namespace

// ---- Panes and pins ----

namespace paduser {

const std::vector<const char*>& allPanes() {
    static const std::vector<const char*> panes{kPaneFollowing, kPaneFollower,     kPaneFav,    kPaneLike,
                                                kPaneWish,      kPaneAchievements, kPaneInvite, kPaneInbox,
                                                kPanePM,        kPaneWeb};
    return panes;
}

// These two show the account's own messages; onDetails offers the sign-in panel instead of opening
// them while nobody is signed in. The other panes open without an account.
bool paneNeedsSignIn(const std::string& identifier) { return identifier == kPaneInbox || identifier == kPanePM; }

// Reads the pins out of loosely typed JSON. A null pointer or anything but an array gives an empty
// list, and a malformed entry is skipped without losing the rest, so the result can be shorter
// than the input.
std::vector<geo::Coordinate> pinCoordinates(const Json* items) {
    std::vector<geo::Coordinate> pins;
    if (!items || !items->is_array()) return pins;
    for (const Json& pin : *items) {
        if (!pin.is_array() || pin.size() < 2 || !pin[0].is_number() || !pin[1].is_number()) continue;
        // The stored pair is the other way round from geo::Coordinate: [10.5, 48.1] becomes {48.1,
        // 10.5}. Range checking comes after the swap, since the two numbers have different limits.
        geo::Coordinate c{pin[1].get<double>(), pin[0].get<double>()};
        if (geo::CoordinateIsValid(c)) pins.push_back(c);
    }
    return pins;
}

// Replaces whatever pins the map had. Without pins the map goes back to the whole world, so it
// does not stay zoomed in on the places of the user shown before.
void showPins(geo::MapView& map, const std::vector<geo::Coordinate>& pins) {
    map.removeAnnotations(map.annotations());
    if (pins.empty()) {
        map.setVisibleMapRect(geo::MapRectWorld(), false);
        return;
    }
    std::vector<geo::AnnotationPtr> annotations;
    for (const auto& pin : pins) annotations.push_back(std::make_shared<OstraSimpleMapAnnotation>(pin));
    map.addAnnotations(annotations);
    // Fitting works on the annotations already on the map, so it has to come after addAnnotations.
    GLogo::zoomToFitAnimated(map, true);
    GLogo::avoidBlankMapTiles(map);
}

// Answers null for an annotation of another class, leaving its look to the map. A reused view
// still carries its old annotation and has to be given the new one; the picture is set on both
// paths, so new and reused views look alike.
std::shared_ptr<geo::AnnotationView> flagPinView(geo::MapView& map, const geo::AnnotationPtr& annotation) {
    if (!std::dynamic_pointer_cast<OstraSimpleMapAnnotation>(annotation)) return nullptr;
    auto view = map.dequeueReusableAnnotationView(kUserFlagPin);
    if (view)
        view->setAnnotation(annotation);
    else
        view = geo::AnnotationView::create(annotation, kUserFlagPin);
    view->setImage(ui::imageNamed("map_simplepin.png"));
    return view;
}

}  // namespace paduser

// ---- Badge ----

RLPadUserInboxButton::RLPadUserInboxButton(const ui::Rect& frame) : ui::Button(frame) {}

// Made in code, the button gets no call from a nib loader, so awakeFromNib is run here.
// Constructing one directly would leave it without its picture, colour and font.
std::shared_ptr<RLPadUserInboxButton> RLPadUserInboxButton::create(const ui::Rect& frame) {
    auto button = std::make_shared<RLPadUserInboxButton>(frame);
    button->awakeFromNib();
    return button;
}

void RLPadUserInboxButton::awakeFromNib() {
    // The caps keep the rounded ends of the picture undistorted while its middle stretches to the
    // width imageRectForContentRect works out. If the picture cannot be found, a plain coloured
    // background stands in, so that the white number stays readable.
    if (auto image = ui::imageNamed("user_info_inbox_unread_button_image"))
        setImage(std::make_shared<gfx::Image>(image->stretchableWithCaps(18, 0)));
    else
        setBackgroundColor(gfx::Color::fromBytes(232, 88, 66));
    setTitleColor(gfx::Color::white());
    titleLabel()->setFont(gfx::Font::fontWithName("RLGotham-Book", 14));
}

// The picture's width depends on the number's, so a new title needs a new layout; it is forced at
// once rather than left to the next pass.
void RLPadUserInboxButton::setBadgeTitle(const std::string& title) {
    setTitle(title);
    setNeedsLayout();
    layoutIfNeeded();
}

// Measures the title itself and centres it, then moves it right by 5 points in Chinese or 2
// otherwise. In a content rect of 90 x 30 at the origin, a title of 10 x 16 lands at x = 40 + 2 =
// 42 and y = 7. The font has to stay the one awakeFromNib sets, or the measured width would not
// match what is drawn.
ui::Rect RLPadUserInboxButton::titleRectForContentRect(const ui::Rect& contentRect) const {
    const std::string title = titleForState(ui::ControlStateNormal).value_or("");
    auto font = gfx::Font::fontWithName("RLGotham-Book", 14);
    const auto size = gfx::TextMeasurer::current().sizeOfText(title, *font, {0, 0}, gfx::LineBreakMode::Clip, 1);
    const double x = std::round(contentRect.x() + (contentRect.width() - size.width) / 2);
    const double y = std::round(contentRect.y() + (contentRect.height() - size.height) / 2);
    return ui::Rect(x + (padUserChinese() ? 5 : 2), y, size.width, size.height);
}

// Builds the picture's frame around the title's, so the badge grows with the number. For the title
// at x = 42, 10 points wide, outside Chinese, it starts at 42 - 22 = 20 and is 10 + 37 = 47 wide,
// reaching 15 points past the title. Two-digit counts widen it by just the extra text.
ui::Rect RLPadUserInboxButton::imageRectForContentRect(const ui::Rect& contentRect) const {
    const auto title = titleRectForContentRect(contentRect);
    return ui::Rect(std::round(title.x() - 22), std::round((contentRect.height() - 18) / 2) - 2,
                    std::round(title.width() + (padUserChinese() ? 33 : 37)), 18);
}

// ---- Map block ----

std::shared_ptr<RLPadUserMapContainerView> RLPadUserMapContainerView::create(const ui::Rect& frame) {
    auto block = std::make_shared<RLPadUserMapContainerView>(frame);
    block->accessibilityIdentifier = "userMap";
    block->accessibilityLabel = "map";
    auto map = geo::MapView::create(block->bounds());
    map->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    // The block is one button to the achievements: the map shows, a tap on it
    // reaches the block.
    map->userInteractionEnabled = false;
    block->addSubview(map);
    block->mapView = map;
    auto mileage = ui::Button::create(ui::Rect(12, 12, 120, 30));
    mileage->accessibilityLabel = "mileage";
    mileage->setBackgroundColor(gfx::Color(1, 1, 1, 0.9));
    mileage->setTitleColor(kUserButtonText);
    mileage->titleLabel()->setFont(gfx::Font::boldSystemFontOfSize(14));
    mileage->layer()->cornerRadius = 4;
    block->addSubview(mileage);
    block->mileageButton = mileage;
    // Each stamp is 34 points wide with 8 between it and the next, and the last needs no gap after
    // it, hence the 8 taken off: three slots would take 3 * 42 - 8 = 118.
    const double stampsWidth = kPassportSlots * 42 - 8;
    auto stamps = ui::View::create(ui::Rect(frame.width() - 12 - stampsWidth, 12, stampsWidth, 34));
    // The flexible left margin pins the row to the map's right edge when the block is resized;
    // updateUIPassport keeps that same edge when it changes the row's width.
    stamps->autoresizingMask = ui::ViewAutoresizingFlexibleLeftMargin;
    stamps->accessibilityIdentifier = "passports";
    // Nothing of a stamp draws past its row, nor the row past the map.
    stamps->setClipsToBounds(true);
    block->setClipsToBounds(true);
    for (int i = 0; i < kPassportSlots; ++i) {
        auto stamp = ui::ImageView::create(ui::Rect(42 * i, 0, 34, 34));
        // The tag is how awakeFromNib finds the stamps again: it collects image views tagged above
        // 99, so the base must stay above that.
        stamp->tag = kPassportTagBase + i;
        stamp->layer()->cornerRadius = 17;
        stamp->setClipsToBounds(true);
        stamps->addSubview(stamp);
    }
    block->addSubview(stamps);
    block->passportContainerView = stamps;
    // Comes last, because awakeFromNib reads the map and the stamp row through the fields set
    // above. It also needs a shared pointer to the block for the map's delegate, which a
    // constructor could not give.
    block->awakeFromNib();
    return block;
}

void RLPadUserMapContainerView::awakeFromNib() {
    if (auto map = mapView.lock()) map->delegate = sharedAs<RLPadUserMapContainerView>();
    // Cleared first, so running this twice does not list a stamp twice. Subviews come in the order
    // they were added, which makes index 0 the leftmost stamp; updateUIPassport relies on that.
    passportImageViews.clear();
    if (auto container = passportContainerView.lock())
        for (const auto& sub : container->subviews())
            if (sub->tag > 99)
                if (auto image = std::dynamic_pointer_cast<ui::ImageView>(sub)) passportImageViews.push_back(image);
}

// Redraws even when handed the object it already has, because the page hands over the same object
// after each answer, with its values possibly changed.
void RLPadUserMapContainerView::setUser(const std::shared_ptr<OstraUserInfo>& value) {
    user = value;
    updateUI();
}

void RLPadUserMapContainerView::updateUI() {
    // The stamps have to come before the mileage: updateUIPassport moves the left edge of the
    // stamp row, and updateUIMileage measures its room up to that edge.
    updateUIMap();
    updateUIPassport();
    updateUIMileage();
}

void RLPadUserMapContainerView::updateUIMap() {
    auto map = mapView.lock();
    if (!map) return;
    // No user and a user without a pin list both pass null, which ends as an empty list and so as
    // the world map.
    paduser::showPins(*map, paduser::pinCoordinates(user && user->mapPinList ? &*user->mapPinList : nullptr));
}

void RLPadUserMapContainerView::updateUIPassport() {
    auto container = passportContainerView.lock();
    const size_t stamps = user ? user->passports.size() : 0;
    // Limited by both sides: stamps beyond the slots are left out, and slots beyond the stamps are
    // hidden below. With no user the count is 0, so `user` is not touched in the loop.
    const size_t n = std::min(stamps, passportImageViews.size());
    const auto placeholder = ui::imageNamed("passport_placeholder");
    for (size_t i = 0; i < n; ++i) {
        const auto& passport = user->passports[i];
        if (passport && passport->iconUrl)
            ZQNetworking::setImageWithURL(passportImageViews[i], passport->iconUrl->absoluteString(), placeholder);
        else
            passportImageViews[i]->setImage(placeholder);
    }
    // Stamps of a user who had more (a trip deleted since) go.
    for (size_t i = 0; i < passportImageViews.size(); ++i) {
        passportImageViews[i]->setHidden(i >= n);
        // Dropping the picture as well as hiding the view keeps an old stamp from flashing up when
        // the slot is used again.
        if (i >= n) passportImageViews[i]->setImage(nullptr);
    }
    shownPassports_ = n;
    if (!container) return;
    auto frame = container->frame();
    // Shrinks the row to the stamps in use while its right edge stays put. With two stamps the
    // width is 42 + 34 = 76; with none it is 0, and the row becomes an empty strip at the right
    // edge, which gives the mileage button the most room.
    const double right = frame.maxX();
    frame.size.width = n == 0 ? 0 : passportImageViews[n - 1]->frame().maxX();
    frame.origin.x = right - frame.size.width;
    container->setFrame(frame);
}

void RLPadUserMapContainerView::updateUIMileage() {
    auto button = mileageButton.lock();
    if (!button) return;
    const std::string title = user ? RLMileageText::withUnit(user->mileage) : std::string();
    button->setTitle(title);
    auto frame = button->frame();
    // The 31 points are the padding around the text. A text 80 points wide asks for 111; if the
    // stamp row starts at x = 100, the room is 100 - 12 - 10 = 78, and the button gets 78.
    const double fits = gfx::TextMeasurer::current().lineWidth(title, *button->titleLabel()->font()) + 31;
    auto container = passportContainerView.lock();
    const double room = container ? container->frame().x() - frame.x() - 10 : fits;
    // A narrow block leaves no room: the button shrinks to nothing, never below.
    frame.size.width = std::max(0.0, std::min(fits, room));
    button->setFrame(frame);
}

std::shared_ptr<geo::AnnotationView> RLPadUserMapContainerView::mapViewViewForAnnotation(
    geo::MapView& map, const geo::AnnotationPtr& annotation) {
    return paduser::flagPinView(map, annotation);
}

// ---- Page ----

std::string RLPadUserViewController::storyboardName() { return pad::kMainStoryboard; }

// Stores the user together with a pane request, replacing any request still waiting. With the
// panel open the request is carried out at once; otherwise it stays until the next updateUI,
// normally the one after the user's data has been read. It does not itself reload the page or its
// trips.
void RLPadUserViewController::setUser(const std::shared_ptr<OstraUserInfo>& value, const ui::Value& pane,
                                      const ui::Value& data) {
    user = value;
    directAccessInfo = DirectAccess{pane, data};
    if (isViewLoaded() && isLeftPanelShown()) updateUIDirectAccess();
}

// A url wins over a message when the notification has both, and one with neither changes nothing.
// The page keeps its user: only the request is new, carrying the address for the web pane or the
// sender for the conversation.
void RLPadUserViewController::setNotification(const std::shared_ptr<OstraNotificationInfo>& notification) {
    if (!notification) return;
    if (notification->url) {
        setUser(user, ui::Value(std::string(paduser::kPaneWeb)), ui::Value(notification->url->absoluteString()));
    } else if (notification->message) {
        setUser(user, ui::Value(std::string(paduser::kPanePM)), ui::Value(notification->fromUser));
    } else {
        return;
    }
    // A loaded page opens the pane now rather than at its next answer.
    if (isViewLoaded()) updateUIDirectAccess();
}

// Compares ids rather than pointers, since the signed-in user may also be held in a separate
// object, for example one that came with a trip. Without a user or an account the answer is no.
bool RLPadUserViewController::isOwnPage() const {
    auto me = OstraModel::sharedInstance()->currentUserInfo();
    return user && me && user->userId == me->userId;
}

void RLPadUserViewController::loadView() {
    RLViewController::loadView();
    auto root = view();
    root->setBackgroundColor(padlayout::kPageBackground);
    const double width = root->bounds().width();
    const double height = root->bounds().height();

    auto container = ui::View::create(ui::Rect(kUserMargin, kUserMargin, width - 2 * kUserMargin, kUserHeaderHeight));
    container->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    container->setBackgroundColor(gfx::Color::white());
    root->addSubview(container);
    userContainerView = container;

    auto info = ui::View::create(ui::Rect(0, 0, kUserInfoWidth, kUserHeaderHeight));
    container->addSubview(info);
    infoContainerView = info;
    auto back = ui::Button::create(ui::Rect(6, 6, 44, 44));
    back->accessibilityLabel = "back";
    // The header is white: the bar's white arrow is inked.
    back->setImage(padlayout::inkedImage("navbar_back"));
    back->setHidden(true);
    info->addSubview(back);
    backButton = back;
    auto avatar = ui::ImageView::create(ui::Rect((kUserInfoWidth - 80) / 2, 22, 80, 80));
    avatar->accessibilityIdentifier = "avatar";
    avatar->layer()->cornerRadius = 40;
    avatar->setClipsToBounds(true);
    info->addSubview(avatar);
    avatarImageView = avatar;
    auto name = ui::Label::create(ui::Rect(10, 110, kUserInfoWidth - 20, 26));
    name->setFont(gfx::Font::boldSystemFontOfSize(20));
    name->textAlignment = gfx::TextAlignment::Center;
    info->addSubview(name);
    usernameLabel = name;

    followingCountButton = countButton(info, ui::Rect(70, 140, 90, 26), 16, "following", "FOLLOWING");
    followersCountButton =
        countButton(info, ui::Rect(180, 140, 90, 26), 16, "followers", "PAD_USER_DETAILS_FOLLOW_TILE_FOLLOWER");
    for (auto& b : {followingCountButton.lock(), followersCountButton.lock()})
        b->titleLabel()->setFont(gfx::Font::boldSystemFontOfSize(18));

    // Two places shared by five buttons: message, unread badge and empty inbox on the left,
    // relation and invite on the right. updateUIOwnButtons and updateUIRelation hide them so that
    // no two show in one place; a new button here has to join that scheme.
    const ui::Rect left(70, 192, 90, 30), right(180, 192, 90, 30);
    messageButton = outlinedButton(info, left, "message");
    messageButton.lock()->setTitle(core::localized("PAD_USER_MESSAGE"));
    relationButton = outlinedButton(info, right, "relation");
    // Until a relation is known (signed out, or one the page leaves as it
    // is) the button offers to follow rather than showing an empty box.
    showRelation(*relationButton.lock(), "user_info_following_button_image", "FOLLOW");
    auto unread = RLPadUserInboxButton::create(left);
    unread->accessibilityLabel = "inbox";
    info->addSubview(unread);
    inboxUnreadButton = unread;
    inboxEmptyButton = outlinedButton(info, left, "inbox empty");
    inboxEmptyButton.lock()->setTitle(core::localized("PAD_USER_INBOX"));
    inviteButton = outlinedButton(info, right, "invite");
    inviteButton.lock()->setTitle(core::localized("PAD_USER_INVITE"));

    // The three counts split the width left after a margin of 10 on each side: (340 - 20) / 3 is
    // about 106.7 points each. Together with their captions they end at 236 + 58 + 16 = 310,
    // inside the header's 330.
    const double third = (kUserInfoWidth - 20) / 3;
    favCountButton = countButton(info, ui::Rect(10, 236, third, 58), 16, "favourites", "PAD_USER_FAV_CAPTION");
    likeCountButton = countButton(info, ui::Rect(10 + third, 236, third, 58), 16, "likes", "PAD_USER_LIKE_CAPTION");
    wishCountButton = countButton(info, ui::Rect(10 + 2 * third, 236, third, 58), 16, "wishes", "PAD_USER_WISH_CAPTION");
    favCountButton.lock()->setImage(ui::imageNamed("user_info_fav_icon"));
    likeCountButton.lock()->setImage(ui::imageNamed("user_info_like_icon"));
    wishCountButton.lock()->setImage(ui::imageNamed("user_info_wish_icon"));
    for (auto& b : {favCountButton.lock(), likeCountButton.lock(), wishCountButton.lock()})
        b->titleLabel()->setFont(gfx::Font::boldSystemFontOfSize(20));

    auto map = RLPadUserMapContainerView::create(
        ui::Rect(kUserInfoWidth, 0, container->bounds().width() - kUserInfoWidth, kUserHeaderHeight));
    map->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    container->addSubview(map);
    mapContainerView = map;

    // A translucent cover over the whole header, hidden until loadData shows it for a first read.
    auto loading = ui::View::create(container->bounds());
    loading->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    loading->setBackgroundColor(gfx::Color(1, 1, 1, 0.6));
    loading->setHidden(true);
    loading->accessibilityIdentifier = "loading";
    container->addSubview(loading);
    loadingContainerView = loading;

    const double tripsTop = kUserMargin * 2 + kUserHeaderHeight;
    // On a root lower than the header the height would come out negative; it is held at 0.
    auto trips = ui::View::create(
        ui::Rect(kUserMargin, tripsTop, width - 2 * kUserMargin, std::max(0.0, height - tripsTop)));
    trips->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    root->addSubview(trips);
    tripsEmbedView = trips;

    leftPanelEmbedView = padlayout::addLeftPanelContainer(root, 0, padlayout::kDetailPanelWidth);
}

void RLPadUserViewController::viewDidLoad() {
    RLViewController::viewDidLoad();
    auto center = core::NotificationCenter::defaultCenter();
    auto self = sharedAs<RLPadUserViewController>();
    auto model = OstraModel::sharedInstance();
    // No user given means the page stands for the account, whoever that is, and may start with
    // nobody. Just such a page listens for sign-in and sign-out; a page made for a particular user
    // keeps that user when the account changes.
    if (!user) {
        user = model->currentUserInfo();
        observesAccount_ = true;
        center->addObserver(self, &RLPadUserViewController::didSignIn, VNOTIFICATION_AUTH_DID_SIGNIN);
        center->addObserver(self, &RLPadUserViewController::didSignOut, VNOTIFICATION_AUTH_DID_SIGNOUT);
        center->addObserver(self, &RLPadUserViewController::avatarDidChange, V_NOTIFICATION_AVATAR_CHANGED);
    }
    if (auto container = userContainerView.lock(); auto loading = loadingContainerView.lock())
        container->bringSubviewToFront(loading);
    // Outside Chinese the labels are longer, so the texts get smaller and the two count buttons
    // grow towards each other: following from 70-160 to 70-165, followers from 180-270 to 175-270.
    // That leaves 10 points between them, so there is little more to gain.
    if (!model->chinese) {
        for (auto& b : {messageButton.lock(), relationButton.lock(), inboxEmptyButton.lock(), inviteButton.lock()})
            if (b) b->titleLabel()->setFont(gfx::Font::systemFontOfSize(12));
        if (auto b = inboxUnreadButton.lock()) b->titleLabel()->setFont(gfx::Font::fontWithName("RLGotham-Book", 12));
        if (auto b = followingCountButton.lock()) {
            auto f = b->frame();
            f.size.width += 5;
            b->setFrame(f);
        }
        if (auto b = followersCountButton.lock()) {
            auto f = b->frame();
            f.origin.x -= 5;
            f.size.width += 5;
            b->setFrame(f);
        }
    }
    if (auto map = mapContainerView.lock()) {
        // The page owns the map block, which owns the recognizer; a strong pointer in the block
        // would close a circle and the page would never be freed. The button actions below hold
        // the page weakly for the same reason.
        std::weak_ptr<RLPadUserViewController> weak = self;
        map->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
            if (auto page = weak.lock()) page->onDetails(paduser::kPaneAchievements);
        }));
    }
    // These handlers redraw numbers from memory and send no request. Likes and bookmarks share the
    // handler of the follow counts, since one pass refreshes every count.
    center->addObserver(self, &RLPadUserViewController::unreadCountDidChanged, VNOTIFICATION_UNREAD_COUNT_CHANGED);
    center->addObserver(self, &RLPadUserViewController::followCountDidChanged, VNOTIFICATION_FOLLOWING_COUNT_CHANGED);
    center->addObserver(self, &RLPadUserViewController::followCountDidChanged, VNOTIFICATION_FOLLOWERS_COUNT_CHANGED);
    center->addObserver(self, &RLPadUserViewController::followCountDidChanged, VNOTIFICATION_OWN_LIKED_PHOTOS_CHANGED);
    center->addObserver(self, &RLPadUserViewController::followCountDidChanged, VNOTIFICATION_OWN_BOOKMARKED_TRIPS_CHANGED);
    if (user && user == model->currentUserInfo()) {
        center->addObserver(self, &RLPadUserViewController::tripsDidChange, VNOTIFICATION_LOCAL_TRIP_UPDATED);
        center->addObserver(self, &RLPadUserViewController::tripsDidChange, V_REMOVE_TRAVEL_SUCCEED);
    }
    // Makes a button open one pane through onDetails, which does the sign-in check. The identifier
    // is copied into the action, and a button that does not exist is passed over.
    auto wire = [&](const std::weak_ptr<ui::Button>& weakButton, const char* pane) {
        auto button = weakButton.lock();
        if (!button) return;
        std::weak_ptr<RLPadUserViewController> weak = self;
        std::string identifier = pane;
        button->addAction(
            [weak, identifier](const auto&, const auto*) {
                if (auto page = weak.lock()) page->onDetails(identifier);
            },
            ui::ControlEventTouchUpInside);
    };
    wire(followingCountButton, paduser::kPaneFollowing);
    wire(followersCountButton, paduser::kPaneFollower);
    wire(favCountButton, paduser::kPaneFav);
    wire(likeCountButton, paduser::kPaneLike);
    wire(wishCountButton, paduser::kPaneWish);
    wire(inviteButton, paduser::kPaneInvite);
    wire(inboxEmptyButton, paduser::kPaneInbox);
    wire(messageButton, paduser::kPanePM);
    // The badge and the empty inbox button lead to the same pane; they are one button to the
    // reader, in two looks.
    if (auto unread = inboxUnreadButton.lock()) {
        std::weak_ptr<RLPadUserViewController> weak = self;
        unread->addAction(
            [weak](const auto&, const auto*) {
                if (auto page = weak.lock()) page->onDetails(paduser::kPaneInbox);
            },
            ui::ControlEventTouchUpInside);
    }
    if (auto relation = relationButton.lock())
        relation->addTarget(self, &RLPadUserViewController::onRelation, ui::ControlEventTouchUpInside);
    if (auto back = backButton.lock())
        back->addTarget(self, &RLPadUserViewController::onBackToHolder, ui::ControlEventTouchUpInside);
    // Has to follow the choice of `user` above: the segue hands that user to the trips list, and
    // the list would otherwise start with nobody.
    performSegueWithIdentifier(paduser::kSegueUserTrips, ui::Value(self));
}

void RLPadUserViewController::configUI() {
    RLViewController::configUI();
    // Only the page a holder pushed goes back.
    if (auto back = backButton.lock())
        back->setHidden(!std::dynamic_pointer_cast<RLPadUserPageViewController>(parentViewController()));
}

void RLPadUserViewController::viewWillAppear(bool animated) {
    RLViewController::viewWillAppear(animated);
    // On the first appearance this does nothing, as the start-up steps have not run; on later ones
    // it asks for the user and the trips again. The counts and the open pane are redrawn straight
    // away from what is in memory, without waiting for the answer.
    readAgain();
    updateUICounts();
    if (auto content = std::dynamic_pointer_cast<RLViewController>(leftPanelContentViewController.lock()))
        if (content->isViewLoaded()) content->updateUI();
}

void RLPadUserViewController::viewDidShown() { readAgain(); }

void RLPadUserViewController::readAgain() {
    // Not before the first load: the start-up steps run it.
    if (!hasStarted()) return;
    // The account may have changed on another device meanwhile (its name,
    // a trip deleted, its password): the page shows it as it is now.
    loadData();
    if (auto trips = tripsViewController.lock()) trips->refresh();
}

void RLPadUserViewController::viewDidLayoutSubviews() {
    RLViewController::viewDidLayoutSubviews();
    // Repeated after each layout pass, when the header may have a new width, for instance after a
    // rotation.
    if (auto container = userContainerView.lock())
        Shadow::setShadow(container, gfx::Color::black(), 0.2, 6, {0, 0}, {0, 0}, false);
}

void RLPadUserViewController::loadData() {
    RL_ASSERT_MAIN_THREAD();
    // Nobody to show (the own tab while signed out): nothing to ask.
    if (!user) return;
    RLViewController::loadData();
    // Read again, the page keeps showing what it has until the answer.
    if (auto loading = loadingContainerView.lock(); loading && !shown_) loading->setHidden(false);
    std::weak_ptr<RLPadUserViewController> weak = sharedAs<RLPadUserViewController>();
    // Remembers whom the request was for. An answer that comes after a sign-in or sign-out would
    // otherwise mark the new user as shown without their data having been read.
    const auto requested = user;
    OstraUserInfo::userInfo(
        user,
        [weak, requested](std::shared_ptr<OstraUserInfo>) {
            auto self = weak.lock();
            if (!self) return;
            // The cover goes before the user is compared, so it does not stay on the page when an
            // answer is dropped.
            if (auto loading = self->loadingContainerView.lock()) loading->setHidden(true);
            if (self->user != requested) return;
            self->shown_ = true;
            // Draws from the page's own `user`, the object handed to the request, and not from the
            // block's argument.
            self->updateUI();
        },
        [weak](const std::optional<std::string>& message, const std::optional<core::Error>& error) {
            auto self = weak.lock();
            if (!self) return;
            if (auto loading = self->loadingContainerView.lock()) loading->setHidden(true);
            self->updateUIWithError(error ? &*error : nullptr, message.value_or(""));
        },
        shown_ ? OstraUserInfo::Read::Fresh : OstraUserInfo::Read::CachedFirst);
}

void RLPadUserViewController::updateUI() {
    RLViewController::updateUI();
    updateUIAvatar();
    updateUICounts();
    if (auto map = mapContainerView.lock()) map->setUser(user);
    // Comes last, so a pane requested before the page had its data opens over a header already
    // filled in.
    updateUIDirectAccess();
}

void RLPadUserViewController::updateUIAvatar() {
    const auto placeholder = ui::imageNamed("avatar_placeholder.png");
    if (auto avatar = avatarImageView.lock()) {
        if (user && user->avatar_m)
            ZQNetworking::setImageWithURL(avatar, user->avatar_m->absoluteString(), placeholder);
        else
            avatar->setImage(placeholder);
    }
    // Without a user the name is emptied and the placeholder takes the avatar's place, so nothing
    // of a signed-out account stays on the page.
    if (auto name = usernameLabel.lock()) name->setText(user ? user->userName : std::string());
}

// Shows 0 for each count when there is no user. Also brings the buttons in the two shared places
// up to date, which makes it enough to call after any change of counts.
void RLPadUserViewController::updateUICounts() {
    auto title = [](const std::weak_ptr<ui::Button>& weak, int value) {
        if (auto b = weak.lock()) b->setTitle(core::format("%ld", static_cast<long>(value)));
    };
    title(followingCountButton, user ? user->followingCount : 0);
    title(followersCountButton, user ? user->fanCount : 0);
    title(favCountButton, user ? user->recommendations : 0);
    title(likeCountButton, user ? user->likeCount : 0);
    title(wishCountButton, user ? user->toGoCount : 0);
    for (auto& b : {favCountButton.lock(), likeCountButton.lock(), wishCountButton.lock()})
        RoamlightLayout::setVerticalAlignmentWithPadding(b, 12);
    updateUIOwnButtons();
    updateUIRelation();
}

// On the own page exactly one inbox button shows: with 3 unread the badge, with 0 the plain one.
// On another's page, or with nobody to show, both are hidden along with the invitation.
void RLPadUserViewController::updateUIOwnButtons() {
    const bool own = isOwnPage();
    const unsigned unread = OstraModel::sharedInstance()->notification_count();
    if (auto b = inboxUnreadButton.lock()) {
        b->setHidden(!own || unread == 0);
        b->setBadgeTitle(core::format("%ld", static_cast<long>(unread)));
    }
    if (auto b = inboxEmptyButton.lock()) b->setHidden(!own || unread != 0);
    if (auto b = inviteButton.lock()) b->setHidden(!own);
}

// Message and relation are for another user's page; with nobody to show they are hidden like on
// the own page. The early return for that case is also what makes it possible to use `user` below
// without a check.
void RLPadUserViewController::updateUIRelation() {
    const bool own = isOwnPage() || !user;
    auto message = messageButton.lock();
    auto relation = relationButton.lock();
    if (message) message->setHidden(own);
    if (!relation) return;
    relation->setHidden(own);
    if (own) return;
    const char* image = nullptr;
    const char* key = nullptr;
    // 0 looks the same as 1, but a tap treats them differently: onRelation acts on 1 directly and
    // asks the service first on 0.
    switch (user->relation()) {
    case 0:
    case 1:
        image = "user_info_following_button_image";
        key = "FOLLOW";
        break;
    case 2:
        image = "user_info_followed_button_image";
        key = "FOLLOWED";
        break;
    case 4:
        image = "user_info_friend_button_image";
        key = "FRIEND";
        break;
    case 5:
        // The message button was made visible above and is hidden again here. The relation button
        // keeps its last look, which on a new page is the FOLLOW set in loadView.
        if (message) message->setHidden(true);
        return;
    default:
        return;
    }
    showRelation(*relation, image, key);
}

void RLPadUserViewController::updateUIDirectAccess() {
    if (!directAccessInfo) return;
    const ui::Value pane = directAccessInfo->contentId;
    // A request asks for its pane: one already showing stays open (a second
    // message must not close the conversation it belongs to).
    if (!isMissingPane(pane)) {
        const std::string identifier = *pane.get<std::string>();
        // onDetails toggles, so asking for a pane that is already open would close it; both checks
        // are needed to prevent that.
        if (!isLeftPanelShown() || !isContentViewControllerWithID(identifier)) onDetails(identifier);
    }
    // Cleared after onDetails and not before, since prepareForSegue reads the request's data while
    // the pane opens. Each request is used once, so a later updateUI does not open the pane again
    // after the reader has closed it.
    directAccessInfo.reset();
}

void RLPadUserViewController::showAuthView() {
    auto parent = parentViewController();
    if (pad::showAuthViewOn(parent)) return;
    // A tab's page sits in a tab frame whose root hosts the panel.
    pad::showAuthViewOn(parent ? parent->parentViewController() : nullptr);
}

// The one way to a pane for buttons, the map and requests alike, which keeps the sign-in check in
// a single place.
void RLPadUserViewController::onDetails(const std::string& identifier) {
    if (paduser::paneNeedsSignIn(identifier) && !RLAuthService::shared()->isSignedIn()) {
        showAuthView();
        return;
    }
    toggleLeftPanel(identifier);
}

void RLPadUserViewController::onRelation() {
    if (!RLAuthService::shared()->isSignedIn()) {
        showAuthView();
        return;
    }
    auto relation = relationButton.lock();
    if (!relation || !user) return;
    const int known = user->relation();
    // Only 1, 2 and 4 can be acted on; any other value, such as 0, takes the longer way below.
    if (known != 1 && known != 2 && known != 4) {
        // Read while signed out (or before the service said), the page knows
        // no relation to act on: ask for it, then act on the answer once.
        std::weak_ptr<RLPadUserViewController> weak = sharedAs<RLPadUserViewController>();
        auto asked = user;
        user->loadModelWithBlock(
            [weak, asked] {
                auto self = weak.lock();
                // Dropped if the page has gone or shows someone else by now, so the tap cannot act
                // on a different user from the one it was meant for.
                if (!self || self->user != asked) return;
                self->updateUIRelation();
                const int now = asked->relation();
                auto button = self->relationButton.lock();
                // Gives up if the relation is still not one of the three. It does not call
                // onRelation again, which could go on asking without end; the button has been
                // redrawn, and the reader can tap once more.
                if (!button || (now != 1 && now != 2 && now != 4)) return;
                RLRelation::foOrUnfoFriendWithData(*self, asked, button->convertRectToView(button->bounds(), self->view()),
                                                   self->view());
            },
            [] {});
        return;
    }
    // The button's frame is relative to the info block, so it is converted to the coordinates of
    // the page's view, the view handed over with it.
    const auto rect = relation->convertRectToView(relation->bounds(), view());
    RLRelation::foOrUnfoFriendWithData(*this, user, rect, view());
}

void RLPadUserViewController::onBackToHolder() {
    if (auto holder = std::dynamic_pointer_cast<RLPadUserPageViewController>(parentViewController())) holder->onBack();
}

void RLPadUserViewController::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                                              const ui::Value& sender) {
    RLViewController::prepareForSegue(segue, sender);
    const std::string& identifier = segue->identifier();
    auto destination = segue->destinationViewController();
    if (identifier == paduser::kSegueUserTrips) {
        auto trips = std::dynamic_pointer_cast<RLPadUserTripsViewController>(destination);
        auto embed = tripsEmbedView.lock();
        if (!trips || !embed) return;
        tripsViewController = trips;
        // The user has to be set before view() is first called, because that loads the list's view
        // and runs its set-up.
        trips->setUser(user);
        trips->view()->setFrame(embed->bounds());
        trips->view()->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
        embed->addSubview(trips->view());
        return;
    }
    // Left panel panes take their values by key. Each gets the page's user as "user"; the
    // conversation and the web pane need more.
    if (isLeftPanelSegueIdentifier(identifier)) {
        auto pane = pad::topOf(destination);
        if (user) pad::handOver(pane, "user", ui::Value(user));
        if (identifier == paduser::kPanePM) {
            // In a conversation "user" is the signed-in account, so this replaces the page's user
            // handed over just above. The partner is the page's user unless the request names one:
            // a message from A, opened on the own page, gives "user" = the account and
            // "userChatTo" = A.
            if (auto me = OstraModel::sharedInstance()->currentUserInfo()) pad::handOver(pane, "user", ui::Value(me));
            auto partner = user;
            if (directAccessInfo)
                if (auto given = directAccessInfo->data.object<OstraUserInfo>()) partner = given;
            if (partner) pad::handOver(pane, "userChatTo", ui::Value(partner));
        } else if (identifier == paduser::kPaneWeb && directAccessInfo) {
            if (auto url = directAccessInfo->data.get<std::string>()) pad::handOver(pane, "url", ui::Value(*url));
        }
        return;
    }
    // Trips, users and web pages open on the outer stack.
    pad::preparePushSegue(segue, sender);
}

// ---- Notifications ----

void RLPadUserViewController::didSignIn(const core::Notification&) {
    user = OstraModel::sharedInstance()->currentUserInfo();
    shown_ = false;
    auto trips = tripsViewController.lock();
    if (trips) trips->setUser(user);
    hideLeftPanel();
    updateUI();
    loadData();
    if (trips) trips->loadData();
}

// Nothing is loaded here: with no user, updateUI empties the header, and loadData would return at
// once.
void RLPadUserViewController::didSignOut(const core::Notification&) {
    user = nullptr;
    shown_ = false;
    if (auto trips = tripsViewController.lock()) trips->setUser(nullptr);
    updateUI();
    hideLeftPanel();
}

void RLPadUserViewController::avatarDidChange(const core::Notification&) { updateUIAvatar(); }

void RLPadUserViewController::unreadCountDidChanged(const core::Notification&) { updateUIOwnButtons(); }

// Counts can change for any user, so notices about others are ignored. Users are matched by id,
// and the numbers drawn come from the page's own `user`.
void RLPadUserViewController::followCountDidChanged(const core::Notification& notification) {
    auto changed = notification.object.as<OstraUserInfo>();
    if (!changed || !user || changed->userId != user->userId) return;
    updateUICounts();
    // The open pane's title counts the same.
    if (auto content = std::dynamic_pointer_cast<RLViewController>(pad::topOf(leftPanelContentViewController.lock())))
        if (content->isViewLoaded()) content->updateUI();
}

// A changed or removed trip affects both halves: the header's map, stamps and mileage are read
// again, and the list starts over from its first page, since its paging builds on the trips
// already shown.
void RLPadUserViewController::tripsDidChange(const core::Notification&) {
    loadData();
    if (auto trips = tripsViewController.lock()) trips->reloadData();
}
