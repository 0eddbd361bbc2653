/*
 * Shows a user's achievement counts, passport stamps and total mileage on one scrolling page. The
 * nib built in registerClass() creates the labels and the content view and hands them to the
 * screen; viewDidLoad() styles them and requests the numbers. takeAnswer() then writes the counts,
 * stores stamps and mileage in userinfo, and draws both from there. The content view's height
 * follows from the stamps, so the scroll size is set last.
 */
#include "app/people/RLAchievementsViewController.h"

#include "app/category/RLMileageText.h"
#include "app/category/UIFont+Gotham.h"
#include "app/category/UIView+shadow.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/RLModelValues.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraJsonResponse.h"
#include "app/people/OstraPassportInfo.h"
#include "app/people/PeopleListSupport.h"
#include "app/people/RLAchievementShare.h"
#include "app/photo/UIImageView+ImageCache.h"
#include "app/shell/ShellClasses.h"
#include "app/widgets/OstraComponentsView.h"
#include "app/widgets/OstraViewFactory.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/graphics/Color.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ScrollView.h"

namespace {

constexpr const char* kAchievementsNib = "RLAchievementsViewController";
const gfx::Color kAchievementsBlue = gfx::RGB(74, 189, 204);

std::shared_ptr<ui::Label> achievementsCaption(const ui::Rect& frame, const char* key) {
    auto label = ui::Label::create(frame);
    label->setText(core::localized(key));
    label->setFont(gfx::Font::systemFontOfSize(11));
    label->textColor = gfx::RGB(120, 120, 120);
    label->textAlignment = ui::TextAlignment::Center;
    return label;
}

// Starts at "0", which is what stays on the page for a count the answer lacks. Font and colour
// come later, in viewDidLoad().
std::shared_ptr<ui::Label> achievementsCount(const ui::Rect& frame) {
    auto label = ui::Label::create(frame);
    label->setText("0");
    label->textAlignment = ui::TextAlignment::Center;
    return label;
}

}  // namespace

void RLAchievementsViewController::registerClass() {
    static const bool done = [] {
        // The function-local static around this runs the registration once, so no test for an
        // existing nib is needed here.
        ui::Nib::registerNib(kAchievementsNib, [](const ui::Value& owner) -> std::vector<ui::Value> {
            auto view = ui::View::create(ui::Rect(0, 0, 320, 504));
            auto scroll = ui::ScrollView::create(view->bounds());
            scroll->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
            view->addSubview(scroll);
            // Not added to the scroll view here: takeAnswer() does that with the first answer, so
            // the page stays blank until there are numbers to show.
            auto content = ui::View::create(ui::Rect(0, 0, 320, 420));
            content->setBackgroundColor(gfx::Color::white());
            struct Count {
                std::shared_ptr<ui::Label> label;
                const char* caption;
            };
            std::vector<Count> received;
            const char* const captions[] = {"USER_ACHIEVEMENT_LIKED", "USER_ACHIEVEMENT_BOOKMARKED",
                                            "USER_ACHIEVEMENT_DOWNLOADED", "USER_ACHIEVEMENT_SHARED"};
            for (int i = 0; i < 4; ++i) {
                // Four columns of 80 fill the width of 320; the third, i = 2, starts at x = 160,
                // with its caption below at the same x.
                received.push_back({achievementsCount(ui::Rect(80.0 * i, 20, 80, 34)), captions[i]});
                content->addSubview(received.back().label);
                content->addSubview(achievementsCaption(ui::Rect(80.0 * i, 56, 80, 14), captions[i]));
            }
            auto countries = achievementsCount(ui::Rect(0, 84, 160, 32));
            auto cities = achievementsCount(ui::Rect(160, 84, 160, 32));
            content->addSubview(countries);
            content->addSubview(cities);
            content->addSubview(achievementsCaption(ui::Rect(0, 118, 160, 14), "USER_ACHIEVEMENT_COUNTRIES"));
            content->addSubview(achievementsCaption(ui::Rect(160, 118, 160, 14), "USER_ACHIEVEMENT_CITIES"));
            content->addSubview(achievementsCaption(ui::Rect(0, 280, 320, 14), "USER_ACHIEVEMENT_PASSPORTS"));
            // Position and width are final, but the height of 79 is only a start:
            // placePassportImages() sets it from the number of stamp rows.
            auto area = ui::ImageView::create(ui::Rect(20, 300, 280, 79));
            area->setBackgroundColor(gfx::RGB(250, 250, 250));
            area->layer()->cornerRadius = 6;
            content->addSubview(area);
            // viewDidLoad() uses these labels without a null check, so the screen has to be loaded
            // from this nib with itself as the owner.
            if (auto screen = nibOwner<RLAchievementsViewController>(owner)) {
                screen->sv = scroll;
                screen->contentView = content;
                // The indexes follow the order of captions above; a change there has to be
                // repeated here, or counts appear under the wrong caption.
                screen->likedCountLabel = received[0].label;
                screen->bookmarkedCountLabel = received[1].label;
                screen->downloadedCountLabel = received[2].label;
                screen->sharedCountLabel = received[3].label;
                screen->countryAreaCountLabel = countries;
                screen->cityCountLabel = cities;
                screen->passportsAreaBg = area;
            }
            return {ui::Value(view)};
        });
        shell::registerOlderScreen<RLAchievementsViewController>(kClassName)
            .property("userinfo", &RLAchievementsViewController::userinfo)
            .receive<uint64_t>("userId", [](RLAchievementsViewController& self, uint64_t id) {
                // This user has an id only; stamps and mileage are filled in by takeAnswer().
                self.userinfo = PeopleList::userWithId(id);
            });
        return true;
    }();
    (void)done;
}

std::shared_ptr<RLAchievementsViewController> RLAchievementsViewController::initWithDefaultView() {
    // Comes first because the next line loads the nib that this call registers.
    registerClass();
    return initWithNibName<RLAchievementsViewController>(kAchievementsNib);
}

void RLAchievementsViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    view()->setBackgroundColor(gfx::Color::white());
    setOstraTitle(core::localized("TRAVEL_ACHIEVEMENTS"));
    auto model = OstraModel::existingInstance();
    // Tests for the same object, not the same id: the share button appears only when the screen
    // was given the model's own current user. A user made from the "userId" key is a new object
    // and gets no button.
    if (userinfo && model && model->currentUserInfo() == userinfo) {
        auto button = OstraViewFactory::shareButton();
        button->addTarget(sharedAs<RLAchievementsViewController>(), &RLAchievementsViewController::share,
                          ui::ControlEventTouchUpInside);
        navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(button));
    }
    for (const auto& label : {likedCountLabel, bookmarkedCountLabel, downloadedCountLabel, sharedCountLabel}) {
        label->setFont(Gotham::gothamBookWithSize(29));
        label->textColor = kAchievementsBlue;
        label->setBackgroundColor(gfx::Color::clear());
    }
    for (const auto& label : {countryAreaCountLabel, cityCountLabel}) {
        label->setFont(Gotham::gothamBookWithSize(26));
        label->textColor = kAchievementsBlue;
        label->setBackgroundColor(gfx::Color::clear());
    }
    // Without a user there is nobody to ask about, so no request starts and the content view is
    // never attached by an answer.
    if (!userinfo) return;
    // Shown before the request starts; each of the two blocks below hides it again.
    showWVProgressHUD();
    auto request = requestWithUrl(
        ostraAPIBase() + "/" + core::format("users/%llu/achievement/", static_cast<unsigned long long>(userinfo->userId)));
    request->disableCache = true;
    // The blocks hold the screen weakly, so a running request does not keep a closed screen alive;
    // an answer that arrives afterwards is dropped.
    std::weak_ptr<RLAchievementsViewController> weak = sharedAs<RLAchievementsViewController>();
    request->setSucceedBlock([weak](std::shared_ptr<OstraJsonResponse> response) {
        auto self = weak.lock();
        if (!self) return;
        self->hideWVProgressHUD();
        const Json* answer = response ? response->responseDictionary() : nullptr;
        // A missing answer is treated as an empty object, so the page still appears, with the
        // counts it had and the stamps already held.
        self->takeAnswer(answer ? *answer : Json::object());
    });
    request->setFailedBlock([weak](const core::Error*, std::shared_ptr<OstraJsonResponse>) {
        if (auto self = weak.lock()) self->hideWVProgressHUD();
    });
    startAsyncRequest(request);
}

// The order matters: userinfo is filled before the stamps and the mileage are drawn from it, and
// the scroll size is read only after placePassportImages() has set the height of the content view.
void RLAchievementsViewController::takeAnswer(const Json& answer) {
    const Json empty = Json::object();
    const Json& json = answer.is_object() ? answer : empty;
    const std::pair<const char*, std::shared_ptr<ui::Label>> counts[] = {
        {"been_liked_count", likedCountLabel},
        {"been_recommended_count", bookmarkedCountLabel},
        {"been_downloaded_count", downloadedCountLabel},
        {"been_shared_count", sharedCountLabel}};
    // A count that cannot be read leaves its label as it was.
    for (const auto& [key, label] : counts)
        if (auto count = RLModelValues::countTextOf(json, key)) label->setText(*count);
    if (auto count = RLModelValues::countOf(json, "countries_count")) {
        const int n = *count;
        // A third digit needs a smaller font to fit the column: 99 stays at the size 26 set in
        // viewDidLoad(), 100 is drawn at 18.
        if (n >= 100) countryAreaCountLabel->setFont(Gotham::gothamBookWithSize(18));
        countryAreaCountLabel->setText(core::format("%d", n));
    }
    if (auto count = RLModelValues::countOf(json, "cities_count")) {
        const int n = *count;
        // The larger limit has to be tested first, as 1200 also passes the second test: 1200 is
        // drawn at 16, 350 at 18, and 80 keeps its size.
        if (n >= 1000)
            cityCountLabel->setFont(Gotham::gothamBookWithSize(16));
        else if (n >= 100)
            cityCountLabel->setFont(Gotham::gothamBookWithSize(18));
        cityCountLabel->setText(core::format("%d", n));
    }
    if (userinfo) {
        // A broken list of stamps keeps the ones held.
        if (const Json* passports = core::field(json, "passports"); passports && passports->is_array())
            userinfo->fillPassports(*passports);
        userinfo->fillMileage(core::field(json, "mileage"));
    }
    renderPassports();
    renderTotalMileage();
    // True for the first answer only; later ones find the content view already in place.
    if (contentView->superview() != sv) sv->addSubview(contentView);
    sv->setContentSize(contentView->frame().size);
}

void RLAchievementsViewController::renderPassports() {
    for (const auto& image : passportImages) image->removeFromSuperview();
    passportImages.clear();
    if (!userinfo) return;
    for (const auto& passport : userinfo->passports) {
        auto image = ui::ImageView::create(ui::Rect(0, 0, 30, 30));
        image->setContentMode(ui::ContentMode::ScaleAspectFill);
        Shadow::round(image);
        // An empty entry still gets its round image, without name or picture, and so keeps its
        // place in the grid.
        if (passport) {
            image->accessibilityLabel = passport->name;
            if (passport->iconUrl)
                ImageCache::setImageWithUrlFromImageCache(image, passport->iconUrl->absoluteString(), nullptr);
        }
        contentView->addSubview(image);
        passportImages.push_back(image);
    }
    // Called once the images are subviews of contentView, because addShadowFor() inserts each ring
    // below its image there.
    placePassportImages(passportImages);
}

// Lays the stamps out row by row, kPerRow to a row and kStampStep apart, then fits the background
// and the content view to the number of rows. With one stamp more than kPerRow, lastRow is 1 and
// rows is 2.
void RLAchievementsViewController::placePassportImages(const std::vector<std::shared_ptr<ui::ImageView>>& images) {
    const int count = static_cast<int>(images.size());
    const int lastRow = count % kPerRow;
    for (int i = 0; i < count; ++i) {
        double x = 42 + kStampStep * (i % kPerRow);
        // Integer division gives the row, the remainder in the line above the column.
        const double y = 317 + kStampStep * (i / kPerRow);
        // A last row that is not full is centred.
        if (lastRow > 0 && i >= count - lastRow) x += static_cast<int>(kStampStep * (kPerRow - lastRow) / 2);
        images[static_cast<size_t>(i)]->setFrame(ui::Rect(x, y, 30, 30));
        addShadowFor(images[static_cast<size_t>(i)]);
    }
    // A partly filled row counts as a whole one. With no stamps rows is 0, the background is 38
    // high, and the content ends at 300 + 38 + 25 = 363.
    const int rows = count / kPerRow + (lastRow > 0 ? 1 : 0);
    ui::Rect area = passportsAreaBg->frame();
    area.size.height = rows * kStampStep + 38;
    passportsAreaBg->setFrame(area);
    ui::Rect content = contentView->frame();
    content.size.height = area.maxY() + 25;
    contentView->setFrame(content);
}

// Puts a light disc behind the stamp, 2 points wider on each side: an image at (42, 317) of size
// 30 gets a ring at (40, 315) of size 34. The image needs its final frame before this call.
void RLAchievementsViewController::addShadowFor(const std::shared_ptr<ui::ImageView>& image) {
    const ui::Rect frame = image->frame();
    auto ring = ui::View::create(ui::Rect(frame.x() - 2, frame.y() - 2, 34, 34));
    ring->setBackgroundColor(gfx::RGB(242, 242, 242));
    Shadow::round(ring);
    ring->accessibilityLabel = "stamp ring";
    contentView->insertSubviewBelow(ring, image);
}

// Builds the whole row anew for each answer, removing the previous one first so that two do not
// lie on top of each other.
void RLAchievementsViewController::renderTotalMileage() {
    if (mileageRow) mileageRow->removeFromSuperview();
    mileageRow = OstraComponentsView::create();
    // Makes one text item of the row in the shared blue; x and y become its margin.
    auto item = [](gfx::FontPtr font, std::string text, double x, double y) {
        auto attr = std::make_shared<OstraAttrItem>();
        attr->font = std::move(font);
        attr->text = std::move(text);
        attr->color = kAchievementsBlue;
        attr->margin = gfx::Point(x, y);
        return attr;
    };
    auto cup = std::make_shared<OstraAttrItem>();
    cup->image = ui::imageNamed("blue_mileagecup_20.png");
    mileageRow->appendItem(cup);
    mileageRow->appendItem(item(Gotham::defaultWithSize(14), core::localized("TOTAL_MILEAGES"), 6, 0));
    // Reads the mileage that takeAnswer() has just stored, or "0" when there is no user.
    mileageRow->appendItem(item(Gotham::gothamBookWithSize(20), userinfo ? userinfo->mileage : "0", 14, 0));
    // "KM" is English: the Chinese interface reads its own unit, as every mileage there does.
    const std::string unit =
        RLMileageText::interfaceLanguage() == RLMileageText::Language::Chinese ? RLMileageText::unit() : "KM";
    mileageRow->appendItem(item(Gotham::gothamBookWithSize(11, unit), unit, 4, 1));
    mileageRow->renderWithLeft(0, 150, 22);
    ui::Rect frame = mileageRow->frame();
    // The row is laid out from the left edge first because its width depends on the texts; only
    // then can it be centred in the 320 points. A row 200 wide moves to x = 60.
    frame.origin.x = (320 - frame.width()) / 2;
    mileageRow->setFrame(frame);
    contentView->addSubview(mileageRow);
}

// Reached from the button that viewDidLoad() adds for the current user; the text and the link are
// put together in RLAchievementShare.
void RLAchievementsViewController::share() {
    if (userinfo) RLAchievementShare::shareAchievements(userinfo->userId);
}

// Releases the views that the nib assigned, after the teardown of the base class; userinfo is left
// alone, as it was handed in and is not part of the view.
void RLAchievementsViewController::unload_and_dealoc() {
    OstraViewControllerBase::unload_and_dealoc();
    likedCountLabel = bookmarkedCountLabel = downloadedCountLabel = sharedCountLabel = nullptr;
    countryAreaCountLabel = cityCountLabel = nullptr;
    sv = nullptr;
    contentView = nullptr;
    passportsAreaBg = nullptr;
}
