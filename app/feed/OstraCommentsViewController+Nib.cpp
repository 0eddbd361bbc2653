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
#include "app/feed/OstraCommentBar.h"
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

// Runs before a screen is made from kNibName: it stores a builder for the view tree, then the
// class under its name with the values that can be handed to it.
void OstraCommentsViewController::registerClass() {
    ui::Nib::registerNib(kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        auto screen = nibOwner<OstraCommentsViewController>(owner);
        // The 64 points taken off leave the area below the bar: a 568-point screen gives 504. The
        // table and the reply bar are both placed from this height, so they meet without a gap.
        const double height = ui::Screen::mainScreen().bounds().height() - 64;
        auto view = ui::View::create({0, 0, 320, height});
        view->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;

        auto table = ui::TableView::create({0, 0, 320, height - kBarHeight});
        table->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
        view->addSubview(table);

        auto bar = CommentBar::build(height);
        view->addSubview(bar.bar);

        // This part and the text part are not added to the view here. They stay loose until
        // buildDetailView puts them into the header, and the text container's height of 100 is
        // replaced there by placeTextPart.
        auto photoPart = ui::View::create({15, 0, 290, 218});
        photoPart->setBackgroundColor(gfx::Color::white());
        auto photo = OstraPhotoView::create();
        photoPart->addSubview(photo);
        auto textPart = ui::View::create({0, 0, 320, 100});
        textPart->setBackgroundColor(gfx::Color::clear());
        auto container = ui::View::create({15, 0, 290, 100});
        container->setBackgroundColor(gfx::Color::white());
        textPart->addSubview(container);

        // Without an owner of this class the view is still built and returned, but nothing is
        // wired. The photo and text parts then have no holder and go away with this call, since
        // only the view is returned.
        if (screen) {
            // The screen holds these buttons through its fields, so a strong pointer in their tap
            // handlers would form a cycle and keep the screen from being freed.
            std::weak_ptr<OstraCommentsViewController> weak = screen;
            screen->table = table;
            screen->replyView = bar.bar;
            screen->avatar = bar.avatar;
            screen->inputView = bar.input;
            screen->likeBtn = bar.like;
            screen->returnBtn = bar.send;
            screen->processIndicator = bar.indicator;
            screen->photoWaypoint = photoPart;
            screen->photo = photo;
            screen->textWaypoint = textPart;
            screen->textContainer = container;
            // The screen's destructor takes both links back, so the table makes no calls to a
            // screen that is gone.
            table->setDataSource(screen);
            table->setDelegate(screen);
            CommentBar::onTap(bar.like, [weak] {
                if (auto s = weak.lock()) s->doClickLike();
            });
            CommentBar::onTap(bar.send, [weak] {
                if (auto s = weak.lock()) s->renturnSend();
            });
            CommentBar::onTap(bar.write, [weak] {
                if (auto s = weak.lock()) s->doClickReply();
            });
        }
        return {ui::Value(view)};
    });
    // The waypoint goes through setWaypoint rather than straight into a field; the three flags are
    // bound to their members directly.
    shell::registerOlderScreen<OstraCommentsViewController>(kClassName)
        .receive<std::shared_ptr<OstraWaypoint>>(
            "waypoint", [](OstraCommentsViewController& screen,
                           std::shared_ptr<OstraWaypoint> waypoint) { screen.setWaypoint(std::move(waypoint)); })
        .property("showCommentsAtBegining", &OstraCommentsViewController::showCommentsAtBegining)
        .property("scrollToBottom", &OstraCommentsViewController::scrollToBottom)
        .property("needReload", &OstraCommentsViewController::needReload);
}
