// The comments screen's view tree ("OstraCommentsView") and its
// registration by class name.
//
//   view 320 x 504 (below the bar)
//     table          0, 0, 320 x 458 (flexible height)
//     replyView      0, 458, 320 x 46, on the bottom edge: avatar (8, 6.6,
//                    32 x 32, under a button to the full-page editor), the growing input (46, 5.5, 216 wide), the
//                    like button and, in its place while typing, the send
//                    button (266, 5, 48 x 36, at the bar's bottom)
//   photoWaypoint    15, 0, 290 x 218 holding photo (an OstraPhotoView)
//   textWaypoint     0, 0, 320 x 100 holding textContainer (15, 0, 290 wide,
//                    white)
#include "app/category/UIImage+NoCache.h"
#include "app/category/UIView+shadow.h"
#include "app/feed/OstraCommentsViewController.h"
#include "app/model/OstraWaypoint.h"
#include "app/photo/OstraPhotoView.h"
#include "app/shell/ShellClasses.h"
#include "platform/core/Bundle.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

namespace {

const gfx::Color kCommentsNibTeal = gfx::RGB(74, 189, 204);

template <class Method>
void onTap(const std::shared_ptr<ui::Button>& button, const std::weak_ptr<OstraCommentsViewController>& screen,
           Method action) {
    button->addAction(
        [screen, action](auto&&...) {
            if (auto s = screen.lock()) ((*s).*action)();
        },
        ui::ControlEventTouchUpInside);
}

}  // namespace

void OstraCommentsViewController::registerClass() {
    ui::Nib::registerNib(kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        auto screen = nibOwner<OstraCommentsViewController>(owner);
        const double height = ui::Screen::mainScreen().bounds().height() - 64;
        auto view = ui::View::create({0, 0, 320, height});
        view->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;

        auto table = ui::TableView::create({0, 0, 320, height - kBarHeight});
        table->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
        view->addSubview(table);

        auto bar = ui::View::create({0, height - kBarHeight, 320, kBarHeight});
        bar->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin;
        bar->setBackgroundColor(gfx::RGB(243, 243, 243));
        auto rule = ui::View::create({0, 0, 320, 0.5});
        rule->setBackgroundColor(gfx::RGB(220, 220, 220));
        rule->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
        bar->addSubview(rule);
        auto avatar = ui::ImageView::create({8, 6.6, 32, 32});
        avatar->setContentMode(ui::ContentMode::ScaleAspectFill);
        avatar->autoresizingMask = ui::ViewAutoresizingFlexibleTopMargin;
        bar->addSubview(avatar);
        // The avatar opens the full-page editor, for a longer comment.
        auto write = ui::Button::create(avatar->frame());
        write->autoresizingMask = ui::ViewAutoresizingFlexibleTopMargin;
        write->accessibilityLabel = "write comment";
        bar->addSubview(write);
        auto input = RLGrowingTextView::create({46, 5.5, 214, 35});
        input->accessibilityLabel = "comment input";
        bar->addSubview(input);
        auto like = ui::Button::create({266, 5, 48, 36});
        like->autoresizingMask = ui::ViewAutoresizingFlexibleTopMargin;
        like->setImage(NoCache::imageNamedWithoutCache("comment_bar_like.png"));
        like->setImage(NoCache::imageNamedWithoutCache("comment_bar_like_hl.png"), ui::ControlStateSelected);
        like->accessibilityLabel = "like";
        bar->addSubview(like);
        auto indicator = ui::ActivityIndicator::withStyle(ui::ActivityIndicatorStyle::Gray);
        indicator->setHidesWhenStopped(true);
        indicator->stopAnimating();
        indicator->setFrame({14, 8, 20, 20});
        like->addSubview(indicator);
        auto send = ui::Button::create({266, 5, 48, 36});
        send->autoresizingMask = ui::ViewAutoresizingFlexibleTopMargin;
        send->setBackgroundColor(kCommentsNibTeal);
        Shadow::round(send, 4);
        send->setTitle(core::localized("SEND"));
        send->setTitleColor(gfx::Color::white());
        send->titleLabel()->setFont(gfx::Font::boldSystemFontOfSize(14));
        send->accessibilityLabel = "send";
        send->setHidden(true);
        bar->addSubview(send);
        view->addSubview(bar);

        auto photoPart = ui::View::create({15, 0, 290, 218});
        photoPart->setBackgroundColor(gfx::Color::white());
        auto photo = OstraPhotoView::create();
        photoPart->addSubview(photo);
        auto textPart = ui::View::create({0, 0, 320, 100});
        textPart->setBackgroundColor(gfx::Color::clear());
        auto container = ui::View::create({15, 0, 290, 100});
        container->setBackgroundColor(gfx::Color::white());
        textPart->addSubview(container);

        if (screen) {
            std::weak_ptr<OstraCommentsViewController> weak = screen;
            screen->table = table;
            screen->replyView = bar;
            screen->avatar = avatar;
            screen->inputView = input;
            screen->likeBtn = like;
            screen->returnBtn = send;
            screen->processIndicator = indicator;
            screen->photoWaypoint = photoPart;
            screen->photo = photo;
            screen->textWaypoint = textPart;
            screen->textContainer = container;
            table->setDataSource(screen);
            table->setDelegate(screen);
            onTap(like, weak, &OstraCommentsViewController::doClickLike);
            onTap(send, weak, &OstraCommentsViewController::renturnSend);
            onTap(write, weak, &OstraCommentsViewController::doClickReply);
        }
        return {ui::Value(view)};
    });
    shell::registerOlderScreen<OstraCommentsViewController>(kClassName)
        .receive<std::shared_ptr<OstraWaypoint>>(
            "waypoint", [](OstraCommentsViewController& screen,
                           std::shared_ptr<OstraWaypoint> waypoint) { screen.setWaypoint(std::move(waypoint)); })
        .property("showCommentsAtBegining", &OstraCommentsViewController::showCommentsAtBegining)
        .property("scrollToBottom", &OstraCommentsViewController::scrollToBottom)
        .property("needReload", &OstraCommentsViewController::needReload);
}
