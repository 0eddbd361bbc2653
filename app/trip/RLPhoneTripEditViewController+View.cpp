// The trip editor's view tree (nib "RLPhoneTripEditViewController", also the
// scene of "RLPhoneTripEditStoryboard"), built in code:
//
//   view 320 x screen height (the bar is hidden on this screen)
//     table          full size; its header view is headerView
//     toolbarView    top, 64 high over the cover: bgToolbar (alpha follows
//                    scrolling), backButton, trackButton (trackOffBtn /
//                    trackOnBtn), addTextBtn, addPhotoBtn, syncButton,
//                    settingsButton
//   headerView 320 x 318
//     coverVIew      0,0 320x218: imgCoverView, imgBlurCoverView over it
//     avatarImageView 130,70 60x60 (round)
//     editTtitleButton (under the name), tripNameLabel, tripNameEditBtn,
//     tripNameEditBg + tripNameTextField (hidden until editing)
//     tripStartDateLabel, btnChangeCover
//     summaryView    0,218 320x100: map, mapCoverButton, the spinner while
//                    locating and the line saying no position is known
//   geoview, tutorialView0..2: overlays handed to the tutorial manager
#include "app/category/UIFont+Gotham.h"
#include "app/category/UIImage+NoCache.h"
#include "app/map/OstraGMap.h"
#include "app/trip/RLPhoneTripEditViewController.h"
#include "platform/core/Bundle.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

namespace {

// The event each tap handler below is wired to: it fires when the finger lifts inside the button,
// so sliding off before lifting cancels the tap.
constexpr unsigned kTap = ui::ControlEventTouchUpInside;
const ui::Color kTeal = ui::Color::fromBytes(77, 201, 213);
const ui::Color kToolbarText = ui::Color::fromBytes(92, 92, 92);

// The background is cleared because these labels lie over the cover picture; a filled one would
// cut a box out of it.
std::shared_ptr<ui::Label> whiteLabel(const ui::Rect& frame, double size, bool bold) {
    auto label = ui::Label::create(frame);
    label->setBackgroundColor(ui::Color::clear());
    label->textColor = ui::Color::white();
    label->textAlignment = ui::TextAlignment::Center;
    label->setFont(bold ? Gotham::defaultBoldWithSize(size) : Gotham::defaultWithSize(size));
    return label;
}

// The button has a picture and no title, so the accessibility label is the only text that names it
// to a screen reader.
std::shared_ptr<ui::Button> iconButton(const ui::Rect& frame, const std::string& image, const std::string& label) {
    auto button = ui::Button::create(frame);
    button->setImage(NoCache::imageNamedWithoutCache(image));
    button->accessibilityLabel = label;
    return button;
}

// A one-time overlay: a dimmed screen with a bubble (the stretchable image
// under tag 10), a text and the confirm and cancel buttons.
std::shared_ptr<ui::View> tutorialPage(const std::shared_ptr<RLPhoneTripEditViewController>& editor, int page,
                                       double bubbleTop) {
    // The overlay starts at screen size, but displayTutorialPage gives it a new frame from the
    // editor's view just before showing it.
    const ui::Rect screen = ui::Screen::mainScreen().bounds();
    auto overlay = ui::View::create(screen);
    overlay->setBackgroundColor(ui::Color::black().withAlpha(0.6));
    auto bubble = ui::ImageView::create({20, bubbleTop, 280, 150});
    bubble->setImage(NoCache::imageNamedWithoutCache("trip_edit_tutorial_bubble.png"));
    // displayTutorialPage finds the bubble by this tag, swaps in a stretchable copy of its image
    // and sets the tag to 0. The image is therefore converted once, however often the page is
    // shown.
    bubble->tag = 10;
    overlay->addSubview(bubble);
    auto text = ui::Label::create({36, bubbleTop + 16, 248, 72});
    text->setBackgroundColor(ui::Color::clear());
    text->numberOfLines = 0;
    text->textAlignment = ui::TextAlignment::Center;
    text->textColor = kToolbarText;
    text->setFont(Gotham::defaultWithSize(15));
    // The page number is part of the key, so page 1 reads TRIP_EDIT_TUTORIAL_1. A further page
    // needs its own text and confirm keys in the string table.
    text->setText(core::localized("TRIP_EDIT_TUTORIAL_" + std::to_string(page)));
    overlay->addSubview(text);
    // The editor keeps the overlay, and the overlay keeps its buttons and their closures. A strong
    // pointer in a closure would close that circle and the editor would never be freed.
    std::weak_ptr<RLPhoneTripEditViewController> weak = editor;
    auto confirm = ui::Button::create({164, bubbleTop + 100, 110, 34});
    confirm->setBackgroundColor(kTeal);
    // Half of the 34 height, which turns the short sides into half circles; change both together.
    confirm->setCornerRadius(17);
    confirm->setTitle(core::localized("TRIP_EDIT_TUTORIAL_CONFIRM_" + std::to_string(page)));
    confirm->setTitleColor(ui::Color::white());
    // The page number is captured by value, so one handler serves the three overlays and decides
    // by page what happens next. Once the editor is gone the tap does nothing.
    confirm->addAction(
        [weak, page](auto&&...) {
            if (auto self = weak.lock()) self->onTutorialConfirm(page);
        },
        kTap);
    overlay->addSubview(confirm);
    auto cancel = ui::Button::create({46, bubbleTop + 100, 110, 34});
    cancel->setTitle(core::localized("TRIP_EDIT_TUTORIAL_CANCEL"));
    cancel->setTitleColor(kToolbarText);
    cancel->addAction(
        [weak, page](auto&&...) {
            if (auto self = weak.lock()) self->onTutorialCancel(page);
        },
        kTap);
    overlay->addSubview(cancel);
    return overlay;
}

// The geotag hint: what recording a track needs, a toggle that turns the
// hint off for good and a close button.
std::shared_ptr<ui::View> geoHint(const std::shared_ptr<RLPhoneTripEditViewController>& editor) {
    const ui::Rect screen = ui::Screen::mainScreen().bounds();
    auto overlay = ui::View::create(screen);
    overlay->setBackgroundColor(ui::Color::black().withAlpha(0.6));
    // Centred for a screen 320 wide: 30 + 260 + 30. On a screen 568 high the card runs from 184 to
    // 384.
    auto card = ui::View::create({30, screen.height() / 2 - 100, 260, 200});
    card->setBackgroundColor(ui::Color::white());
    card->setCornerRadius(8);
    auto text = ui::Label::create({16, 16, 228, 96});
    text->numberOfLines = 0;
    text->textColor = kToolbarText;
    text->setFont(Gotham::defaultWithSize(14));
    text->setText(core::localizedFormat("GEO_TAG_HINT", core::localized("APP_DISPLAY_NAME")));
    card->addSubview(text);
    auto skip = ui::Button::create({16, 116, 228, 28});
    skip->setImage(NoCache::imageNamedWithoutCache("trip_edit_check.png"));
    // The ticked picture belongs to the selected state, so changing that state is enough to change
    // the box; no handler has to swap images.
    skip->setImage(NoCache::imageNamedWithoutCache("trip_edit_check_on.png"), ui::ControlStateSelected);
    skip->setTitle(core::localized("GEO_TAG_SKIP"));
    skip->setTitleColor(kToolbarText);
    skip->addTarget(editor, &RLPhoneTripEditViewController::geoSkip, kTap);
    card->addSubview(skip);
    auto close = ui::Button::create({75, 152, 110, 34});
    close->setBackgroundColor(kTeal);
    close->setCornerRadius(17);
    close->setTitle(core::localized("GOT_IT"));
    close->setTitleColor(ui::Color::white());
    close->addTarget(editor, &RLPhoneTripEditViewController::geoDismiss, kTap);
    card->addSubview(close);
    overlay->addSubview(card);
    // The function returns just the overlay, so the toggle is handed over through the editor,
    // where its state can be read or set later.
    if (editor) editor->geoSkipButton = skip;
    return overlay;
}

}  // namespace

// Registers the builder under the class name that initWithDefaultView passes to initWithNibName.
// registerClasses calls this before it registers the storyboard scene, because making that scene
// loads this nib.
void registerPhoneTripEditNib() {
    ui::Nib::registerNib(
        RLPhoneTripEditViewController::kClassName, [](const ui::Value& owner) -> std::vector<ui::Value> {
            using E = RLPhoneTripEditViewController;
            // This can be null. The tree is then still built and returned, but the block that
            // fills the fields and wires the buttons is skipped.
            auto editor = OstraViewControllerBase::nibOwner<E>(owner);
            const ui::Rect screen = ui::Screen::mainScreen().bounds();
            const double width = 320, height = screen.height();
            auto view = ui::View::create({0, 0, width, height});
            view->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;

            // The table goes in first and the toolbar last, and later subviews are drawn above
            // earlier ones. The rows can so scroll under the toolbar.
            auto table = ui::TableView::create({0, 0, width, height}, ui::TableViewStyle::Plain);
            table->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
            view->addSubview(table);

            // The header.
            auto header = ui::View::create({0, 0, width, E::kHeaderHeight});
            header->setBackgroundColor(ui::Color::fromBytes(251, 247, 237));
            auto cover = ui::View::create({0, 0, width, E::kCoverHeight});
            // Both cover pictures fill by aspect and may be larger than the cover; without
            // clipping they would spill over the map strip below.
            cover->setClipsToBounds(true);
            auto coverImage = ui::ImageView::create(cover->bounds());
            coverImage->setContentMode(ui::ContentMode::ScaleAspectFill);
            // scrollViewDidScroll resizes just the cover when the table is pulled down. This mask
            // makes the picture follow: a pull of 50 makes the cover, and with it the picture, 268
            // high instead of 218.
            coverImage->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
            cover->addSubview(coverImage);
            auto blurImage = ui::ImageView::create(cover->bounds());
            blurImage->setContentMode(ui::ContentMode::ScaleAspectFill);
            blurImage->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
            // Added after the sharp picture, so it hides it while opaque. Pulling the table down
            // fades this one out and lets the sharp one through.
            cover->addSubview(blurImage);
            header->addSubview(cover);

            // Centred on the 320 width, as 130 + 60 / 2 = 160. viewDidLoad rounds it to a circle,
            // taking the radius from this frame.
            auto avatar = ui::ImageView::create({130, 70, 60, 60});
            avatar->setContentMode(ui::ContentMode::ScaleAspectFill);
            avatar->setBackgroundColor(ui::Color::colorWithWhite(0.85));
            header->addSubview(avatar);
            // A clear button with a larger area than the name's text. It lies below the name
            // label, which is added later and takes the touches that fall on it.
            auto editTitle = ui::Button::create({20, 134, 280, 34});
            editTitle->accessibilityLabel = "edit name";
            header->addSubview(editTitle);
            // As wide as the pencil after it allows; a long name gets a
            // smaller face before it is cut.
            auto name = whiteLabel({E::kNameLeft, 136, width - 2 * E::kNameLeft, 30}, 18, true);
            // The label needs this for the tap recognizer that viewDidLoad adds to it; otherwise a
            // tap on the name itself would not reach that recognizer.
            name->userInteractionEnabled = true;
            name->lineBreakMode = gfx::LineBreakMode::TruncateTail;
            name->adjustsFontSizeToFitWidth = true;
            name->minimumScaleFactor = E::kNameMinimumScale;
            header->addSubview(name);
            // The x of 0 does not last: adjustTripNameEditBtnFrame moves the pencil behind the
            // name's text and keeps the y and size set here.
            auto pencil = iconButton({0, 144, 14, 14}, "trip_edit_pencil_white.png", "edit name");
            header->addSubview(pencil);
            auto fieldBg = ui::ImageView::create({30, 136, 260, 30});
            fieldBg->setBackgroundColor(ui::Color::black().withAlpha(0.35));
            fieldBg->setCornerRadius(4);
            // Background and field are shown together by doEditTripName and hidden together by
            // textFieldShouldReturn. The field sits 8 points inside the background on either side.
            fieldBg->setHidden(true);
            header->addSubview(fieldBg);
            auto field = ui::TextField::create({38, 136, 244, 30});
            field->textColor = ui::Color::white();
            field->placeholderColor = ui::Color::white().withAlpha(0.5);
            field->setFont(Gotham::defaultBoldWithSize(16));
            field->textAlignment = ui::TextAlignment::Center;
            field->setHidden(true);
            header->addSubview(field);
            auto date = whiteLabel({40, 168, 240, 16}, 12, false);
            header->addSubview(date);
            auto changeCover = ui::Button::create({220, 188, 90, 24});
            changeCover->setBackgroundColor(ui::Color::black().withAlpha(0.4));
            changeCover->setCornerRadius(13);
            changeCover->setTitle(core::localized("CHANGE_COVER"));
            changeCover->setTitleColor(ui::Color::white());
            changeCover->titleLabel()->setFont(Gotham::defaultWithSize(12));
            // Stays hidden until configCoverButton has counted at least two photos in the trip.
            changeCover->setHidden(true);
            header->addSubview(changeCover);

            auto summary = ui::View::create({0, E::kCoverHeight, width, E::kMapHeight});
            summary->setClipsToBounds(true);
            auto map = OstraGMap::create({0, 0, width, E::kMapHeight});
            summary->addSubview(map);
            // Covers the map exactly, so touches go to this button and not to the map, whose
            // panning would compete with the table's scrolling. viewDidLoad gives it its picture
            // and its action.
            auto mapCover = ui::Button::create({0, 0, width, E::kMapHeight});
            mapCover->accessibilityLabel = "trip map";
            summary->addSubview(mapCover);
            auto mapSpinner = ui::ActivityIndicator::withStyle(ui::ActivityIndicatorStyle::Gray);
            // The middle of the strip: with a width of 320 and a map height of 100 the 20 x 20
            // spinner sits at 150, 40. It is added after the cover button, so it stays visible
            // above it.
            mapSpinner->setFrame({width / 2 - 10, E::kMapHeight / 2 - 10, 20, 20});
            summary->addSubview(mapSpinner);
            // Said once the device has told it has no position.
            auto mapStatus = ui::Label::create({60, E::kMapHeight / 2 - 12, width - 120, 24});
            mapStatus->setBackgroundColor(ui::Color::black().withAlpha(0.55));
            mapStatus->setCornerRadius(12);
            mapStatus->setClipsToBounds(true);
            mapStatus->textColor = ui::Color::white();
            mapStatus->textAlignment = ui::TextAlignment::Center;
            mapStatus->setFont(Gotham::defaultWithSize(12));
            mapStatus->setText(core::localized("LOCATION_UNKNOWN"));
            // updateMapFailed shows this line. startLocateUser and updateMapWithLocation hide it
            // again.
            mapStatus->setHidden(true);
            summary->addSubview(mapStatus);
            header->addSubview(summary);

            // The toolbar: over the cover at the top, its background showing
            // once the cover has scrolled away.
            auto toolbar = ui::View::create({0, 0, width, E::kToolbarHeight});
            toolbar->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
            // A view of its own behind the buttons, so that scrolling can change its alpha without
            // fading the buttons, which are its siblings and not its children.
            auto toolbarBg = ui::View::create(toolbar->bounds());
            toolbarBg->setBackgroundColor(kTeal);
            toolbarBg->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
            toolbar->addSubview(toolbarBg);
            // With the toolbar 64 high this is 20, leaving a 44 high row for the buttons.
            const double row = E::kToolbarHeight - 44;  // under the status bar
            auto back = iconButton({0, row, 40, 44}, "trip_edit_back.png", "back");
            toolbar->addSubview(back);
            auto track = ui::Button::create({40, row + 5, E::kTrackSwitchWidth, 34});
            track->accessibilityLabel = "tracking";
            auto trackOff = ui::Button::create({0, 0, 118, 34});
            trackOff->setImage(NoCache::imageNamedWithoutCache("trip_edit_track_off.png"));
            trackOff->setTitle(core::localized("TRACK_OFF"));
            trackOff->setTitleColor(ui::Color::white());
            trackOff->titleLabel()->setFont(Gotham::defaultWithSize(12));
            // The two faces of the switch are buttons for their image and title layout alone. They
            // refuse touches so that the tap lands on the enclosing track button, which carries
            // the action.
            trackOff->userInteractionEnabled = false;
            track->addSubview(trackOff);
            auto trackOn = ui::Button::create({0, 0, 67, 34});
            trackOn->setImage(NoCache::imageNamedWithoutCache("trip_edit_track_on.png"));
            trackOn->setTitleColor(ui::Color::white());
            trackOn->titleLabel()->setFont(Gotham::defaultBoldWithSize(12));
            trackOn->userInteractionEnabled = false;
            // The switch starts with its off face; viewDidAppear then calls trackIsOn or
            // trackIsOff according to the location service.
            trackOn->setHidden(true);
            track->addSubview(trackOn);
            toolbar->addSubview(track);
            // Four icons, each 38 wide, fill the right end without gaps: 168, 206, 244 and 282,
            // ending at 320. A wider one pushes the last off the edge.
            auto addText = iconButton({168, row + 2, 38, 40}, "trip_edit_add_text.png", core::localized("ADD_TEXT"));
            auto addPhoto = iconButton({206, row + 2, 38, 40}, "trip_edit_add_photo.png", core::localized("ADD_PHOTO"));
            auto sync = iconButton({244, row + 2, 38, 40}, "trip_edit_sync.png", "upload now");
            auto settings = iconButton({282, row + 2, 38, 40}, "trip_edit_settings.png", "settings");
            for (const auto& b : {addText, addPhoto, sync, settings}) toolbar->addSubview(b);
            view->addSubview(toolbar);

            if (editor) {
                editor->table = table;
                // The header is not added to the view here. modelDidLoad makes it the table's
                // header view, and until then the editor's fields keep it alive.
                editor->headerView = header;
                editor->coverVIew = cover;
                editor->imgCoverView = coverImage;
                editor->imgBlurCoverView = blurImage;
                editor->avatarImageView = avatar;
                editor->editTtitleButton = editTitle;
                editor->tripNameLabel = name;
                editor->tripNameEditBtn = pencil;
                editor->tripNameEditBg = fieldBg;
                editor->tripNameTextField = field;
                editor->tripStartDateLabel = date;
                // The resting place of the date label. Name editing moves the label down by 4 and
                // puts it back from this value, so repeated edits cannot make it drift.
                editor->tripStartDateLabelY = date->frame().y();
                editor->btnChangeCover = changeCover;
                editor->summaryView = summary;
                editor->overviewUIView = header;
                editor->map = map;
                editor->mapCoverButton = mapCover;
                editor->mapProgress = mapSpinner;
                editor->mapStatusLabel = mapStatus;
                editor->toolbarView = toolbar;
                editor->bgToolbar = toolbarBg;
                editor->trackButton = track;
                editor->trackOffBtn = trackOff;
                editor->trackOnBtn = trackOn;
                editor->addTextBtn = addText;
                editor->addPhotoBtn = addPhoto;
                editor->syncButton = sync;
                editor->settingsButton = settings;
                editor->backButton = back;
                // The hint and the tutorial pages are built with the editor but left out of the
                // view tree; they are put on screen later.
                editor->geoview = geoHint(editor);
                // On a screen 568 high the bubble's top is 568 - 64 - 170 = 334, near the lower
                // end. Page 1 uses 70 instead, just under the 64 high toolbar.
                editor->tutorialView0 = tutorialPage(editor, 0, height - E::kToolbarHeight - 170);
                editor->tutorialView1 = tutorialPage(editor, 1, 70);
                editor->tutorialView2 = tutorialPage(editor, 2, height - E::kToolbarHeight - 170);

                // The clear button, the pencil and the tap on the label itself (added in
                // viewDidLoad) lead to the same method, so editing starts alike from each.
                editTitle->addTarget(editor, &E::doEditTripName, kTap);
                pencil->addTarget(editor, &E::doEditTripName, kTap);
                changeCover->addTarget(editor, &E::onChangeCover, kTap);
                track->addTarget(editor, &E::doSwitchTrackStatus, kTap);
                addText->addTarget(editor, &E::doAddPost, kTap);
                addPhoto->addTarget(editor, &E::onChoosePhotos, kTap);
                sync->addTarget(editor, &E::doUpload, kTap);
                settings->addTarget(editor, &E::onSettings, kTap);
                back->addTarget(editor, &E::vBack, kTap);
            }
            // The view is the one object handed back; the header and the overlays are reached
            // through the editor's fields alone.
            return {ui::Value(view)};
        });
}
