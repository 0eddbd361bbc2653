// The featured page's user cell (with its follow button), topic and club cells.
#include <algorithm>
#include <cmath>

#include "app/category/UIFont+Gotham.h"
#include "app/category/NSString+Ostra.h"
#include "app/category/UIImageView+CornerShadow.h"
#include "app/category/UILabel+Multiline.h"
#include "app/feed/RLFeaturedCells.h"
#include "app/feed/RLFeaturedList.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/RLUserExperience.h"
#include "app/model/RLUserLevel.h"
#include "app/widgets/RLActionSheet.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/ViewController.h"

namespace {

// Builds and fills three cards that are 300 points wide: a user, a topic and a club. Each create()
// places the subviews in code; updateUI() then reads `data`, fills the views, stores measured
// sizes in layout constraints and asks for a layout pass, and layoutSubviews() turns the stored
// constants into frames. The topic and club cards also compute their own size from the data before
// display, so the fonts, the 270 point text width and the offsets used there have to match those
// in create() and layoutSubviews(). The follow button changes the user object first and the server
// second, and undoes the change if the request fails.
const gfx::Color kUserCellsText = gfx::RGB(51, 51, 51);
const gfx::Color kUserCellsGrey = gfx::RGB(136, 136, 136);
constexpr double kTopicTextWidth = 270;

// A missing address stays missing and does not become an empty string, so the image loader can
// tell that there is nothing to fetch.
std::optional<std::string> userCellsUrl(const std::optional<core::Url>& url) {
    return url ? std::optional(url->absoluteString()) : std::nullopt;
}

// Word-wrapped, 270 wide, padding 1 down, no line limit.
double userCellsStrictHeight(const std::string& text, const gfx::FontPtr& font) {
    return Multiline::strictSizeForText(text, font, gfx::LineBreakMode::WordWrap, gfx::Rect(0, 0, kTopicTextWidth, 0),
                                        gfx::Point(0, 1), 0)
        .height;
}

// Measures with the label's present font and line break mode, so both must be set before the call.
// The font pointer is dereferenced without a check.
double userCellsWidth(const std::shared_ptr<ui::Label>& label, const std::string& text, double height) {
    return gfx::TextMeasurer::current().sizeOfText(text, *label->font(), {0, height}, label->lineBreakMode).width;
}

// A count's integer value: its leading integer ("12abc" is 12).
int64_t userCellsInteger(const std::string& count) {
    const Json value(count);
    return core::toInt(&value);
}

// A count shown with its icon; a missing count or one whose integer is 0 hides both.
void userCellsCount(const std::optional<std::string>& count, const std::shared_ptr<ui::ImageView>& icon,
                    const std::shared_ptr<ui::Label>& label, const std::shared_ptr<ui::LayoutConstraint>& width) {
    // The integer decides only whether the count is shown; the label gets the whole string. "0"
    // hides the pair, while "12abc" passes as 12 and is drawn as "12abc".
    const bool shown = count && userCellsInteger(*count) != 0;
    icon->setHidden(!shown);
    label->setHidden(!shown);
    // A hidden pair keeps its former text and width, so the layout code has to ask isHidden()
    // before it uses the width constant.
    if (!shown) return;
    // The font is set before the text is measured below, because the measurement reads it from the
    // label.
    label->setFont(Gotham::gothamBookWithSize(10));
    label->setText(*count);
    width->setConstant(userCellsWidth(label, *count, 10) + 1);
}

// Sets a label so that it ends at `right`, with its icon 3 points to its left. With right 285,
// width 8 and an icon 14 wide, the label starts at 277 and the icon at 285 - 8 - 3 - 14 = 260.
// Only x and the label's width change, so the vertical positions must be set beforehand.
void userCellsPlaceRight(const std::shared_ptr<ui::ImageView>& icon, const std::shared_ptr<ui::Label>& label,
                         double right, double width) {
    const ui::Rect l = label->frame();
    label->setFrame(ui::Rect(right - width, l.y(), width, l.height()));
    const ui::Rect i = icon->frame();
    icon->setFrame(ui::Rect(right - width - 3 - i.width(), i.y(), i.width(), i.height()));
}

}  // namespace

// ---- User ----

std::shared_ptr<RLFeaturedUserCell> RLFeaturedUserCell::create() {
    auto cell = std::make_shared<RLFeaturedUserCell>(ui::Rect(0, 0, 300, 270));
    auto content = cell->contentView();
    content->setBackgroundColor(gfx::Color::white());
    cell->coverImageView = featuredcells::picture(ui::Rect(0, 0, 300, 150));
    cell->userHeaderImageView = featuredcells::picture(ui::Rect(120, 110, 60, 60));
    cell->userNameLabel = featuredcells::label(ui::Rect(10, 176, 280, 20), gfx::Font::boldSystemFontOfSize(15), kUserCellsText);
    cell->userNameLabel->textAlignment = gfx::TextAlignment::Center;
    cell->userInfoLabel = featuredcells::label(ui::Rect(10, 198, 280, 16), gfx::Font::systemFontOfSize(11), kUserCellsGrey);
    cell->userInfoLabel->textAlignment = gfx::TextAlignment::Center;
    cell->userContentLabel = featuredcells::label(ui::Rect(15, 218, 270, 16), gfx::Font::systemFontOfSize(12), kUserCellsText);
    cell->userContentLabel->textAlignment = gfx::TextAlignment::Center;
    // A card of fixed height: the user's own words and name take one line each, a long one ends in an ellipsis.
    cell->userContentLabel->fit = ui::LabelFit::MayShortenContent;
    cell->userNameLabel->fit = ui::LabelFit::MayShortenContent;
    cell->userBtn = ui::Button::create(ui::Rect(110, 238, 80, 26));
    cell->userBtn->setBackgroundColor(gfx::RGB(74, 189, 204));
    cell->userBtn->layer()->cornerRadius = 4;
    cell->userBtn->setTitleColor(gfx::Color::white());
    cell->userBtn->titleLabel()->setFont(gfx::Font::systemFontOfSize(13));
    // The look before any relation is known: a user without one (a listing
    // that leaves it out) keeps this title instead of an empty button.
    const std::string follow = core::localized("FOLLOW");
    cell->userBtn->setTitle(follow, ui::ControlStateNormal);
    cell->userBtn->setTitle(follow, ui::ControlStateHighlighted);
    cell->userBtn->accessibilityLabel = follow;
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>{cell->coverImageView, cell->userNameLabel,
                                                                  cell->userInfoLabel, cell->userContentLabel,
                                                                  cell->userBtn})
        content->addSubview(view);
    // Added after the other views so that it lies on top: the avatar spans y 110 to 170 and the
    // cover ends at 150, so 40 points of it overlap the cover.
    content->addSubview(cell->userHeaderImageView);
    // Starts at the label's own width of 270; updateUI() replaces it with the measured width and
    // layoutSubviews() applies it.
    cell->userContentLabelWidthConstraint = featuredcells::constant(cell->userContentLabel, ui::LayoutAttribute::Width, 270);
    return cell;
}

// The 21 extra points go only to a text within the limit; a wider text gets the limit itself, and
// the label then shortens it.
double RLFeaturedUserCell::textWidthFor(double textWidth) {
    return textWidth <= kMaxTextWidth ? textWidth + 21 : kMaxTextWidth;
}

// Connects the button to onRelation(). create() does not do this, so a tap has no effect until
// this method has run.
void RLFeaturedUserCell::awakeFromNib() {
    RLCollectionViewCell::awakeFromNib();
    (void)CornerShadow::setRoundedBorder(userHeaderImageView, 3, gfx::Color(1, 1, 1, 0.5));
    // The button keeps its action and the cell keeps the button, so a strong pointer here would
    // form a cycle and the cell would never be freed.
    std::weak_ptr<RLFeaturedUserCell> weak = sharedAs<RLFeaturedUserCell>();
    userBtn->addAction(
        [weak](auto&&...) {
            if (auto self = weak.lock()) self->onRelation();
        },
        ui::ControlEventTouchUpInside);
}

std::shared_ptr<OstraUserInfo> RLFeaturedUserCell::user() const { return data.object<OstraUserInfo>(); }

void RLFeaturedUserCell::updateUI() {
    RL_ASSERT_MAIN_THREAD();
    auto shown = user();
    featuredcells::loadImage(coverImageView, shown ? userCellsUrl(shown->cover) : std::nullopt, "trip_list_cell_bg");
    featuredcells::loadImage(userHeaderImageView, shown ? userCellsUrl(shown->avatar_m) : std::nullopt,
                             "avatar_placeholder_26");
    userNameLabel->setText(shown ? shown->userName : std::string());
    // A missing user, experience or level info counts as level 0. The info line is still written
    // for a user without a level, and is empty only when there is no user.
    const int level = shown && shown->experience && shown->experience->levelInfo
                          ? shown->experience->levelInfo->levelValue
                          : 0;
    userInfoLabel->setText(shown ? core::format("%@   %@   %@", Ostra::localizedCount("N_FOLLOWERS_PLURAL", shown->fanCount),
                                                Ostra::localizedCount("N_TRIPS_PLURAL", shown->tripsCount),
                                                core::format("%@%ld", core::localized("LEVEL_ABBREVIATION"), static_cast<long>(level)))
                                 : std::string());
    const std::string text = shown ? shown->description : std::string();
    userContentLabel->setText(text);
    // The width is only stored here, measured at the label's present height. The frame changes in
    // layoutSubviews(), which is why this method ends by asking for layout.
    userContentLabelWidthConstraint->setConstant(
        textWidthFor(userCellsWidth(userContentLabel, text, userContentLabel->frame().height())));
    updateBtn();
    setNeedsLayout();
}

void RLFeaturedUserCell::layoutSubviews() {
    RLCollectionViewCell::layoutSubviews();
    const double width = userContentLabelWidthConstraint->constant();
    const ui::Rect f = userContentLabel->frame();
    // Centres the text label by hand: with a content view 300 wide and a stored width of 200, x
    // becomes (300 - 200) / 2 = 50. The vertical position and height stay as create() set them.
    userContentLabel->setFrame(ui::Rect((contentView()->bounds().width() - width) / 2, f.y(), width, f.height()));
}

// Derives the title from the login state and the relation of the user now in `data`. Without a
// login it is the follow title, whatever the relation. It can be called again at any time, and
// onRelation() does so after each change and each undo.
void RLFeaturedUserCell::updateBtn() {
    std::optional<std::string> title;
    if (!OstraModel::sharedInstance()->currentUserInfo()) {
        title = core::localized("FOLLOW");
    } else if (auto shown = user()) {
        switch (shown->relation()) {
            case 1: title = core::localized("FOLLOW"); break;
            case 2: title = core::localized("FOLLOWED"); break;
            case 4: title = core::localized("FRIEND"); break;
            default: break;  // the title stays as it was
        }
    }
    if (!title) return;
    // Both states get the same title, so the text does not change while the button is pressed; the
    // accessibility label follows it.
    userBtn->setTitle(*title, ui::ControlStateNormal);
    userBtn->setTitle(*title, ui::ControlStateHighlighted);
    userBtn->accessibilityLabel = *title;
}

// Handles a tap in three ways: without a login it shows the login prompt and stops, relation 1
// follows at once, and relation 2 asks for confirmation before unfollowing. Other relations, such
// as 4, cause no change.
void RLFeaturedUserCell::onRelation() {
    RL_ASSERT_MAIN_THREAD();
    auto model = OstraModel::sharedInstance();
    if (!model->currentUserInfo()) {
        (void)model->showLoginPrompt();
        return;
    }
    auto shown = user();
    if (!shown) return;
    std::weak_ptr<RLFeaturedUserCell> weak = sharedAs<RLFeaturedUserCell>();
    // Shown at once; put back only when the server refuses.
    auto change = [weak, shown](int to, bool follow) {
        // Read when the change runs, not when the button was tapped, since the relation may have
        // moved on while the sheet was open. Following from 1 sets 2, and a failure puts 1 back.
        const int before = shown->relation();
        shown->setRelation(to);
        if (auto self = weak.lock()) self->updateBtn();
        auto restore = [weak, shown, before] {
            shown->setRelation(before);
            if (auto self = weak.lock()) self->updateBtn();
        };
        if (follow)
            shown->followWithBlock([] {}, restore);
        else
            shown->unFollowWithBlock([] {}, restore);
    };
    if (shown->relation() == 1) {
        change(2, true);
    } else if (shown->relation() == 2) {
        // The sheet goes over the visible screen's view, or over the cell's own window when no
        // screen is reported.
        auto visible = model->visibleViewController();
        auto view = visible ? visible->view() : window();
        RLActionSheet::showWithTitle(
            std::nullopt, view, core::localized("CANCEL"), core::localized("CANCEL_FOLLOW"), {},
            [change](int buttonIndex, RLActionSheet& sheet) {
                // Only the destructive button unfollows; any other index leaves the relation
                // alone. `change` is copied into the handler, so it works even if the cell is gone
                // by then.
                if (buttonIndex == sheet.destructiveButtonIndex) change(1, false);
            },
            nullptr);
    }
}

// ---- Topic ----

std::shared_ptr<RLFeaturedTopicCell> RLFeaturedTopicCell::create() {
    auto cell = std::make_shared<RLFeaturedTopicCell>(ui::Rect(0, 0, 300, 270));
    auto content = cell->contentView();
    content->setBackgroundColor(gfx::Color::white());
    cell->photoImageView = featuredcells::picture(ui::Rect(0, 0, 300, 170));
    cell->content = featuredcells::label(ui::Rect(15, 180, kTopicTextWidth, 50), gfx::Font::systemFontOfSize(13), kUserCellsText);
    cell->content->numberOfLines = 0;
    cell->content->lineBreakMode = gfx::LineBreakMode::WordWrap;
    cell->content->autoresizingMask = ui::ViewAutoresizingFlexibleHeight;
    cell->commentImage = ui::ImageView::withImage(ui::imageNamed("feed_comment"));
    cell->commentImage->setFrame(ui::Rect(0, 0, 14, 12));
    cell->likeImage = ui::ImageView::withImage(ui::imageNamed("feed_like"));
    cell->likeImage->setFrame(ui::Rect(0, 0, 14, 12));
    cell->commentCountLabel = featuredcells::label(ui::Rect(0, 0, 0, 10), Gotham::gothamBookWithSize(10), kUserCellsGrey);
    cell->likeCountLabel = featuredcells::label(ui::Rect(0, 0, 0, 10), Gotham::gothamBookWithSize(10), kUserCellsGrey);
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>{cell->photoImageView, cell->content,
                                                                  cell->commentImage, cell->commentCountLabel,
                                                                  cell->likeImage, cell->likeCountLabel})
        content->addSubview(view);
    // Both count widths start at 0, like the label frames, until userCellsCount() stores a
    // measured one.
    cell->comCountLabelConstraintWidth = featuredcells::constant(cell->commentCountLabel, ui::LayoutAttribute::Width, 0);
    cell->likeCountLabelConstraintWidth = featuredcells::constant(cell->likeCountLabel, ui::LayoutAttribute::Width, 0);
    return cell;
}

// 199 points cover the photo, gaps and counts, and the text adds at most 50. A text 32 high gives
// 231, and one 80 high gives 249, which leaves it a band of 50.
ui::Size RLFeaturedTopicCell::sizeForContentHeight(std::optional<double> contentHeight) {
    // A topic without a text has no text band: the counts follow the photo.
    if (!contentHeight) return {300, 199};
    return {300, *contentHeight <= 50 ? *contentHeight + 199 : 249};
}

ui::Size RLFeaturedTopicCell::sizeWithData(const ui::Value& data) {
    auto topic = data.object<RLToppicEvent>();
    // An empty text is treated like a missing one, so the card gets 199 points and no blank band
    // for a line that has no words.
    if (!topic || !topic->content || topic->content->empty()) return sizeForContentHeight(std::nullopt);
    // Wrapped over as many lines as it takes, as the label draws it.
    const double height = gfx::TextMeasurer::current()
                              .sizeOfText(*topic->content, *gfx::Font::systemFontOfSize(13), {kTopicTextWidth, 0},
                                          gfx::LineBreakMode::WordWrap)
                              .height;
    // Rounded up because a fraction lost here could cut the last line: 31.2 becomes 32. The font
    // size of 13 and the width of 270 used above must stay equal to those of the label in
    // create().
    return sizeForContentHeight(std::ceil(height));
}

void RLFeaturedTopicCell::updateUI() {
    auto topic = data.object<RLToppicEvent>();
    featuredcells::loadImage(photoImageView, topic ? userCellsUrl(topic->coverUrl) : std::nullopt, "trip_list_cell_bg");
    userCellsCount(topic ? topic->commentCount : std::nullopt, commentImage, commentCountLabel,
                   comCountLabelConstraintWidth);
    userCellsCount(topic ? topic->likeCount : std::nullopt, likeImage, likeCountLabel, likeCountLabelConstraintWidth);
    content->setText(topic ? topic->content.value_or("") : std::string());
    setNeedsLayout();
}

void RLFeaturedTopicCell::layoutSubviews() {
    RLCollectionViewCell::layoutSubviews();
    // For a card 231 high, `bottom` is 213: the text gets 213 - 181 = 32 points from y 178 down to
    // 210, and the counts start at 215.
    const double bottom = contentView()->bounds().height() - 18;
    const ui::Rect text = content->frame();
    // The text's own height above the counts (the cell is 199 points plus it).
    content->setFrame(ui::Rect(text.x(), 178, text.width(), std::max(0.0, bottom - 181)));
    // The vertical positions come first because userCellsPlaceRight() keeps the y it finds.
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>{commentImage, commentCountLabel, likeImage,
                                                                  likeCountLabel}) {
        const ui::Rect f = view->frame();
        view->setFrame(ui::Rect(f.x(), bottom + 2, f.width(), f.height()));
    }
    // The counts are laid out from the right edge inwards, likes first. In a card 300 wide they
    // start at 285; a like label 8 wide puts its icon at 260, so the comment count ends at 250.
    // With the likes hidden, the comments take the 285 edge themselves.
    double right = contentView()->bounds().width() - 15;
    if (!likeCountLabel->isHidden()) {
        userCellsPlaceRight(likeImage, likeCountLabel, right, likeCountLabelConstraintWidth->constant());
        right = likeImage->frame().x() - 10;
    }
    if (!commentCountLabel->isHidden())
        userCellsPlaceRight(commentImage, commentCountLabel, right, comCountLabelConstraintWidth->constant());
}

// ---- Club ----

std::shared_ptr<RLFeaturedClubCell> RLFeaturedClubCell::create() {
    // The height of 243 belongs to a title 15 high and a text 24 high, the frames given below.
    // sizeWithData() relies on these three numbers.
    auto cell = std::make_shared<RLFeaturedClubCell>(ui::Rect(0, 0, 300, 243));
    auto content = cell->contentView();
    content->setBackgroundColor(gfx::Color::white());
    cell->photoImageView = featuredcells::picture(ui::Rect(0, 0, 300, 170));
    // White because it lies on the photo, which reaches down to 170 while this label ends at 164.
    // It must be added after the photo to stay visible.
    cell->personCountLabel = featuredcells::label(ui::Rect(180, 146, 110, 18), gfx::Font::systemFontOfSize(12), gfx::Color::white());
    cell->personCountLabel->textAlignment = gfx::TextAlignment::Right;
    cell->clubName = featuredcells::label(ui::Rect(15, 180, kTopicTextWidth, 15), gfx::Font::systemFontOfSize(15), kUserCellsText);
    cell->clubName->numberOfLines = 0;
    cell->clubName->lineBreakMode = gfx::LineBreakMode::WordWrap;
    cell->content = featuredcells::label(ui::Rect(15, 200, kTopicTextWidth, 24), gfx::Font::systemFontOfSize(11), kUserCellsGrey);
    cell->content->numberOfLines = 0;
    cell->content->lineBreakMode = gfx::LineBreakMode::WordWrap;
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>{cell->photoImageView, cell->personCountLabel,
                                                                  cell->clubName, cell->content})
        content->addSubview(view);
    cell->titleConstraintHeight = featuredcells::constant(cell->clubName, ui::LayoutAttribute::Height, 15);
    return cell;
}

// Takes the base card of 243 and replaces its 24 points of text and 15 of title with the measured
// heights. A text of 40 and a title of 19 give 16 + 4 + 243 = 263. The font sizes 11 and 15 must
// match the labels in create().
ui::Size RLFeaturedClubCell::sizeWithData(const ui::Value& data) {
    auto club = data.object<RLClubEvent>();
    const double a = userCellsStrictHeight(club ? club->text.value_or("") : "", gfx::Font::systemFontOfSize(11));
    const double b = userCellsStrictHeight(club ? club->title.value_or("") : "", gfx::Font::systemFontOfSize(15));
    return {300, (a - 24) + (b - 15) + 243};
}

void RLFeaturedClubCell::updateUI() {
    auto club = data.object<RLClubEvent>();
    featuredcells::loadImage(photoImageView, club ? userCellsUrl(club->coverUrl) : std::nullopt, "trip_list_cell_bg");
    personCountLabel->setText(club ? core::format("%@ %@", club->attendance_count.value_or(""),
                                                  core::localized("FEATURED_CLUB_CELL_PERSON"))
                                   : std::string());
    std::string title = club ? club->title.value_or("") : std::string();
    const auto first = title.find_first_not_of(" \t");
    // Cuts spaces and tabs at both ends, but not line breaks: "  Club " has its first letter at 2
    // and its last at 5, so 4 characters are kept. A title of blanks alone becomes empty, and
    // testing for that first matters because substr() throws when given npos as a start.
    title = first == std::string::npos ? std::string() : title.substr(first, title.find_last_not_of(" \t") - first + 1);
    clubName->setText(title);
    // Measured from the trimmed title, the one actually drawn; layoutSubviews() uses it as the
    // label's height and places the text below it.
    titleConstraintHeight->setConstant(userCellsStrictHeight(title, gfx::Font::systemFontOfSize(15)));
    content->setText(club ? club->text.value_or("") : std::string());
    setNeedsLayout();
}

void RLFeaturedClubCell::layoutSubviews() {
    RLCollectionViewCell::layoutSubviews();
    const ui::Rect name = clubName->frame();
    clubName->setFrame(ui::Rect(name.x(), 178, name.width(), titleConstraintHeight->constant()));
    // The text starts 6 points under the title, so a taller title pushes it down. In a card 263
    // high with a title of 19, the title ends at 197, the text starts at 203 and gets 263 - 203 -
    // 10 = 50 points.
    const double top = clubName->frame().maxY() + 6;
    const ui::Rect text = content->frame();
    // The floor of 0 prevents a negative height when the card is too short for its title.
    content->setFrame(ui::Rect(text.x(), top, text.width(), std::max(0.0, contentView()->bounds().height() - top - 10)));
}
