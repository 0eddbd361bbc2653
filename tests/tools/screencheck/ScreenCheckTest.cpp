// The runner's screen check on small screens built here: each rule's broken
// screen is caught and named, a clean screen passes.
#include "tests/tools/screencheck/ScreenCheckFixture.h"


// Each kind of control stands clear of the others, so no two share a spot: title at y 30 to 50,
// button at 60 to 90, field at 100 to 130, list from 150. The icon starts at x 100, right of the
// button's end at 80. examine() is called without a rule here, so a finding by whichever rule
// fails the test, and describeAll prints it.
TEST_F(ScreenCheckTest, ACleanScreenPasses) {
    auto title = label("Trips", {20, 30, 100, 20});
    title->textColor = gfx::Color::darkGray();
    button("Go", {20, 60, 60, 30});
    auto field = std::make_shared<ui::TextField>(ui::Rect(20, 100, 200, 30));
    field->placeholder = "Search";
    root->addSubview(field);
    auto icon = ui::ImageView::withImage(roundPicture(gfx::Color::red()));
    icon->setFrame({100, 60, 20, 20});
    root->addSubview(icon);
    table(5, {0, 150, 320, 300});
    // A row under a see-through view outside its list scrolls away from it.
    overlay({0, 140, 320, 20}, std::nullopt);
    auto findings = examine();
    EXPECT_TRUE(findings.empty()) << describeAll(findings);
}

// Each entry builds one small screen and then gives the rule expected to catch it, the class and
// text of the view named, and words from the finding. An entry that ends in std::nullopt must
// pass. Broken screens are followed by near twins that differ in one point, so a change to the
// check that catches too much shows up as well as one that catches too little.
TEST_F(ScreenCheckTest, ControlsAFingerCannotUseAreNamed) {
    const std::vector<Broken> cases = {
        {"a see-through ring view over an avatar button",
         [](ScreenCheckTest& t) {
             auto& s = t;
             // The button's centre is (130, 130) and the ring spans 95 to 165 both ways, so a tap
             // there meets the ring. Paths count subviews from 0 below the window: root is 0, the
             // button 0/0 and the ring, added second, 0/1.
             s.button("Avatar", {100, 100, 60, 60});
             s.overlay({95, 95, 70, 70});
         },
         CheckRule::Reach, "Button", "Avatar", "View 0/1"},
        {"a white ring view holding the avatar's picture over the avatar button",
         [](ScreenCheckTest& t) {
             t.button("Avatar", {100, 100, 60, 60});
             auto ring = t.overlay({100, 100, 60, 60}, kWhite);
             // A radius of 30 on a 60 point square makes a circle. The button's centre is also the
             // circle's centre, so the rounding does not let the tap through.
             ring->setCornerRadius(30);
         },
         CheckRule::Reach, "Button", "Avatar", "View 0/1 lies over its centre"},
        {"the same button under an opaque screen pushed over it",
         [](ScreenCheckTest& t) {
             auto& s = t;
             // The cover is opaque and fills the 320x568 window, so the button is out of sight. A
             // control that cannot be seen is not expected to take a tap.
             s.button("Avatar", {100, 100, 60, 60});
             s.overlay({0, 0, 320, 568}, kWhite);
         },
         std::nullopt},
        {"the same button under a dimmed sheet",
         [](ScreenCheckTest& t) {
             auto& s = t;
             s.button("Avatar", {100, 100, 60, 60});
             // At alpha 0.4 the button still shows through, yet this passes: the dimming spans the
             // whole window and sets the page behind it aside.
             s.overlay({0, 0, 320, 568}, gfx::Color::black().withAlpha(0.4));
         },
         std::nullopt},
        {"the same button under the clear catcher of a popover, over the whole window, its box on it",
         [](ScreenCheckTest& t) {
             t.button("Avatar", {100, 100, 60, 60});
             // The button's centre (130, 130) lies outside the box, which starts at y 300, so it
             // is this clear view that takes the tap. The white box laid over it is what makes the
             // pair a popover; the later case with the clear view alone expects a finding.
             t.overlay({0, 0, 320, 568});
             t.overlay({20, 300, 280, 200}, kWhite);
         },
         std::nullopt},
        {"a page's counter under the small box of a sheet on its clear backdrop, which a tap beside closes",
         [](ScreenCheckTest& t) { t.counterUnderBox(true); }, std::nullopt},
        {"the same box on no backdrop", [](ScreenCheckTest& t) { t.counterUnderBox(false); },
         CheckRule::Reach, "Button", "64", "View 0/1 lies over its centre"},
        {"the same button under a clear view over the whole window with no pane on it, which ends typing",
         [](ScreenCheckTest& t) {
             t.button("Avatar", {100, 100, 60, 60});
             // Same clear view and same size as the popover's catcher, but no pane comes with it.
             // To the user the page looks ready for use, so the button that does not answer is
             // named even though the view has a tap of its own.
             t.overlay({0, 0, 320, 568})->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>());
         },
         CheckRule::Reach, "Button", "Avatar", "View 0/1 lies over its centre"},
        {"the kinds of place under the editor's view that keeps their taps while a text is typed",
         [](ScreenCheckTest& t) {
             // Here the view that takes the tap is the button's own superview, not a sibling above
             // it. That is why the expected words are "holds it and takes the tap" and the path is
             // 0/0, where the other cases say "lies over its centre".
             auto editor = std::make_shared<EndsTyping>(ui::Rect(0, 0, 320, 568));
             t.root->addSubview(editor);
             auto hotel = ui::Button::create({100, 300, 60, 40});
             hotel->setTitle("Hotel");
             hotel->setTitleColor(gfx::Color::black());
             editor->addSubview(hotel);
         },
         CheckRule::Reach, "Button", "Hotel", "EndsTyping 0/0 holds it and takes the tap at its centre"},
        {"a tappable picture under a clear view",
         [](ScreenCheckTest& t) {
             auto& s = t;
             auto picture = ui::ImageView::withImage(roundPicture(gfx::Color::red(), 40));
             picture->setFrame({10, 10, 40, 40});
             // Interaction and a tap recognizer together make the picture something to tap. It has
             // no title, so the finding is expected to carry the accessibility label "heart" as
             // its text.
             picture->userInteractionEnabled = true;
             picture->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>());
             picture->accessibilityLabel = "heart";
             s.root->addSubview(picture);
             s.overlay({0, 0, 100, 100});
         },
         CheckRule::Reach, "ImageView", "heart", "lies over its centre"},
        {"a dimming backdrop, which a tap closes, beside the pane laid on it",
         [](ScreenCheckTest& t) { t.paneOnBackdrop(); }, std::nullopt},
        {"the same backdrop with a clear view over what shows of it beside the pane",
         [](ScreenCheckTest& t) {
             t.paneOnBackdrop();
             // This view covers only x 220 to 320, the strip the pane leaves free. The backdrop's
             // centre was under the pane before, which the case above accepts because the strip
             // could still be tapped. With the strip closed too, the finding names what lies over
             // the centre, the pane's TableView.
             t.overlay({220, 0, 100, 568});
         },
         CheckRule::Reach, "View", "dim", "TableView 0/1/0 lies over its centre"},
        {"a field no wider than nothing",
         [](ScreenCheckTest& t) {
             auto& s = t;
             // The frame is 0 wide and 30 high, which the finding prints as 0x30. A height alone
             // does not save it.
             auto field = std::make_shared<ui::TextField>(ui::Rect(20, 100, 0, 30));
             field->placeholder = "Keyword";
             s.root->addSubview(field);
         },
         CheckRule::Size, "TextField", "Keyword", "it is 0x30"},
        {"a picture button whose image insets leave the picture no size",
         [](ScreenCheckTest& t) {
             auto& s = t;
             auto b = ui::Button::create({20, 100, 20, 20});
             b->setImage(roundPicture(gfx::Color::red()));
             // Insets of 15 on both sides take 30 points from a button 20 wide, leaving -10 for
             // the picture. The button itself has a size, so this is about the picture and not
             // about the frame.
             b->imageEdgeInsets = {15, 15, 15, 15};
             b->accessibilityLabel = "delete";
             s.root->addSubview(b);
         },
         CheckRule::Size, "Button", "delete", "its picture is drawn"},
        {"a send button half off the screen",
         [](ScreenCheckTest& t) { t.button("Send", {290, 500, 60, 30}); },
         CheckRule::Outside, "Button", "Send", "is cut to 30x30 of 60x30"},
        {"a button beyond what its scroll view scrolls to",
         [](ScreenCheckTest& t) {
             auto& s = t;
             auto scroll = ui::ScrollView::create({0, 0, 320, 400});
             // The content ends at y 600 and the button runs from 700 to 730, so no scrolling
             // brings it into view.
             scroll->setContentSize({320, 600});
             s.root->addSubview(scroll);
             auto b = ui::Button::create({20, 700, 60, 30});
             b->setTitle("More");
             scroll->addSubview(b);
         },
         CheckRule::Outside, "Button", "More", "beyond what ScrollView"},
        {"a button below the fold of a scroll view that reaches it",
         [](ScreenCheckTest& t) {
             auto& s = t;
             auto scroll = ui::ScrollView::create({0, 0, 320, 400});
             // Only the content height differs from the case above: 800 reaches past the button's
             // end at 730. Being below the 400 points now in view is no reason to name it.
             scroll->setContentSize({320, 800});
             s.root->addSubview(scroll);
             auto b = ui::Button::create({20, 700, 60, 30});
             b->setTitle("More");
             scroll->addSubview(b);
         },
         std::nullopt},
        {"a panel parked off the screen",
         [](ScreenCheckTest& t) {
             auto& s = t;
             // The panel starts at x 320, exactly the window's right edge, so nothing of it shows.
             // A control wholly off the screen with its panel passes; the Send button above, cut
             // at the edge from 350 to 320, does not.
             auto panel = s.overlay({320, 0, 200, 568}, kWhite);
             auto b = ui::Button::create({20, 20, 60, 30});
             b->setTitle("Close");
             panel->addSubview(b);
         },
         std::nullopt},
        {"a photo's button over part of its row's button",
         [](ScreenCheckTest& t) {
             // The row's centre is (160, 200), and the photo covers y 100 to 260, so the centre
             // does belong to the photo's button. The row still has its strip from y 260 to 300 to
             // be tapped, and the thing in front is a control of its own.
             t.button("", {0, 100, 320, 200})->accessibilityLabel = "row";
             auto photo = t.overlay({15, 100, 290, 160});
             auto button = ui::Button::create({0, 0, 290, 160});
             button->accessibilityLabel = "photo";
             photo->addSubview(button);
         },
         std::nullopt},
        {"a row scrolled under its section's pinned header",
         [](ScreenCheckTest& t) {
             // Below the status bar, whose strip is the clock's.
             auto list = t.table(20, {0, 20, 320, 300});
             auto header = ui::View::create({0, 0, 320, 30});  // see-through, a day's title on it
             t.source->header = header;
             list->setDelegate(t.source);
             list->reloadData();
             // The offset has to be set after the delegate and the reload, since the header comes
             // from the delegate. The layout that follows places the rows and the pinned header
             // before the check looks at them.
             list->setContentOffset({0, 50});  // row 0 centre under the header
             list->layoutIfNeeded();
         },
         std::nullopt},
        {"a row of a list under a clear view inside it",
         [](ScreenCheckTest& t) {
             auto& s = t;
             auto list = s.table(1, {0, 20, 320, 300});
             // The cover is a subview of the list, so it scrolls along with the row and scrolling
             // never frees it. The clear view in ACleanScreenPasses lies outside its list, and
             // there the row can move away. The index inside the list is left open, hence the path
             // that stops at "View 0/0/".
             auto cover = ui::View::create({0, 0, 320, 44});
             list->addSubview(cover);
         },
         CheckRule::Reach, "TableViewCell", "", "View 0/0/"},
    };
    // The lambda asks for all rules, so a screen meant for one rule is also looked at by the
    // others.
    expectFindings(*this, cases, [this] { return examine(); });
}

// An editor raised over the keyboard leaves its lower switches under it:
// out of sight and out of reach until the typing ends, which the check does
// not call a fault; the same switches with the keyboard down are.
TEST_F(ScreenCheckTest, ControlsUnderTheKeyboardWaitForTheTypingToEnd) {
    // The editor ends at y 352 and the Share button runs from 340 to 384. Its centre is at 362, 10
    // points below the editor, so with the keyboard down a tap there misses the editor and its
    // button.
    auto editor = ui::View::create({0, 0, 320, 352});
    root->addSubview(editor);
    auto field = std::make_shared<ui::TextField>(ui::Rect(20, 100, 200, 30));
    field->placeholder = "Review";
    editor->addSubview(field);
    // Its top edge just above the keyboard's, so the keyboard does not cover it whole.
    auto share = ui::Button::create({20, 340, 120, 44});
    share->setTitle("Share");
    share->setTitleColor(gfx::Color::black());
    editor->addSubview(share);
    window->layoutIfNeeded();

    auto findings = examine(CheckRule::Reach);
    ASSERT_EQ(findings.size(), 1u) << describeAll(findings);
    EXPECT_EQ(findings[0].text, "Share");

    // The three assertions are the ground for the next check: the field has the focus, the
    // keyboard is up, and its frame holds the button's centre. Without the last one an empty
    // result could come from a different layout.
    ASSERT_TRUE(field->becomeFirstResponder());
    ASSERT_TRUE(ui::Keyboard::shared().isVisible());
    ASSERT_TRUE(ui::Keyboard::shared().frame().contains(share->convertRectToView(share->bounds(), nullptr).center()));
    EXPECT_TRUE(examine(CheckRule::Reach).empty()) << describeAll(examine(CheckRule::Reach));
    // The keyboard is a shared object, so the typing is ended here rather than left up for
    // whatever runs next.
    field->resignFirstResponder();
}

// A name dialog on a backdrop over the whole window, its field typed into:
// beside its box the finger still meets the backdrop above the keyboard,
// so the bar's button under the backdrop is no fault.
TEST_F(ScreenCheckTest, ADialogsBackdropIsTriedAboveTheKeyboard) {
    // The button's centre is (282, 45), above the box's top at y 100. It is therefore under the
    // clear backdrop and not under the box.
    button("search", {260, 30, 44, 30});
    auto backdrop = overlay({0, 0, 320, 568});
    auto box = ui::View::create({20, 100, 280, 200});
    box->setBackgroundColor(kWhite);
    backdrop->addSubview(box);
    auto field = std::make_shared<ui::TextField>(ui::Rect(20, 80, 240, 40));
    field->placeholder = "User name";
    box->addSubview(field);
    window->layoutIfNeeded();
    // Checked first without the keyboard, so that the second look below differs from this one in
    // the keyboard alone.
    EXPECT_TRUE(examine(CheckRule::Reach).empty()) << describeAll(examine(CheckRule::Reach));

    ASSERT_TRUE(field->becomeFirstResponder());
    ASSERT_TRUE(ui::Keyboard::shared().isVisible());
    // With the keyboard up, the lower part of the backdrop is covered by it. The spot where the
    // backdrop is tried has to be taken above the keyboard for the dialog still to count as one.
    EXPECT_TRUE(examine(CheckRule::Reach).empty()) << describeAll(examine(CheckRule::Reach));
    field->resignFirstResponder();
}

// The test keeps one presented step and changes what is shown from it or how it is stacked,
// calling examine for the Front rule after each change. The order matters: the step stays raised
// from the first zPosition line down to the reset at the end, so the passing cases in between are
// passed by a raised step.
TEST_F(ScreenCheckTest, WhatIsShownInAnswerToTheUserIsInFrontOfWhatItWasShownFrom) {
    // A sign-up step presented over the root screen offers a photo sheet.
    auto step = std::make_shared<ui::ViewController>();
    // Presented without animation, so the step's view can be filled and examined right away.
    ASSERT_TRUE(controller->presentViewController(step, false));
    step->view()->setBackgroundColor(kWhite);
    auto add = ui::Button::create({60, 200, 200, 40});
    add->setTitle("Add your photo");
    add->setTitleColor(gfx::Color::black());
    step->view()->addSubview(add);
    auto sheet = ui::ActionSheet::create("Profile photo", nullptr, "Cancel", std::nullopt, {"Take a photo", "Library"});
    ASSERT_TRUE(sheet->showInView(step->view()));
    EXPECT_TRUE(examine(CheckRule::Front).empty()) << describeAll(examine(CheckRule::Front));

    // The step raised over everything of its window: the sheet lies under it.
    step->view()->layer()->zPosition = 999;
    // The finding is about the sheet, the thing that should be in front. The view that covers it
    // is given in otherPath, here the step's own view.
    auto findings = examine(CheckRule::Front);
    ASSERT_EQ(findings.size(), 1u) << describeAll(findings);
    EXPECT_EQ(findings[0].text, "Profile photo");
    EXPECT_EQ(findings[0].otherPath, runner::viewPath(step->view()));
    EXPECT_NE(findings[0].problem.find("lies over the sheet"), std::string::npos) << findings[0].problem;
    // The same when the step is see-through: its button still takes the
    // finger meant for the sheet's.
    step->view()->setBackgroundColor(std::nullopt);
    // The button now fills y 400 to 568, the bottom of the window, where the sheet's buttons are.
    // With the step's background gone there is only the button to cover the sheet, so otherPath
    // changes from the step's view to the button.
    add->setFrame({0, 400, 320, 168});
    findings = examine(CheckRule::Front);
    ASSERT_EQ(findings.size(), 1u) << describeAll(findings);
    EXPECT_EQ(findings[0].otherPath, runner::viewPath(add));

    // An alert comes over it all in a window of its own, and a sheet shown
    // from the window itself over the step: neither belongs under the step.
    sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex, false);
    step->view()->setBackgroundColor(kWhite);
    // Background and button go back to what they were, but zPosition is still 999. The next two
    // dialogs are thus shown while the step is raised.
    add->setFrame({60, 200, 200, 40});
    // Showing the sheet from the window, not from the step's view, is the difference from the
    // first sheet. It has a place beside the step and not inside what the step was shown from.
    auto share = ui::ActionSheet::create("Share", nullptr, "Cancel", std::nullopt, {"Mail"});
    ASSERT_TRUE(share->showInView(window));
    auto alert = ui::AlertView::create("No network", std::nullopt, nullptr, "OK");
    alert->show();
    EXPECT_TRUE(examine(CheckRule::Front).empty()) << describeAll(examine(CheckRule::Front));

    // A screen the step presents over itself lies under the raised step too.
    alert->dismissWithClickedButtonIndex(0, false);
    share->dismissWithClickedButtonIndex(share->cancelButtonIndex, false);
    step->view()->layer()->zPosition = 999;
    auto photos = std::make_shared<ui::ViewController>();
    // Over full screen, the presenting step's view stays in the window behind the new one. That
    // leaves it there to cover the new screen when raised.
    photos->modalPresentationStyle = ui::ModalPresentationStyle::OverFullScreen;
    ASSERT_TRUE(step->presentViewController(photos, false));
    photos->view()->setBackgroundColor(kWhite);
    findings = examine(CheckRule::Front);
    ASSERT_EQ(findings.size(), 1u) << describeAll(findings);
    // Now the finding is about a screen and not a sheet: path is the presented view, and the words
    // say "the screen ViewController" where the earlier ones said "the sheet".
    EXPECT_EQ(findings[0].path, runner::viewPath(photos->view()));
    EXPECT_NE(findings[0].problem.find("lies over the screen ViewController"), std::string::npos)
        << findings[0].problem;
    // Only the stacking is undone and the same screen passes, so the raise alone caused the
    // finding.
    step->view()->layer()->zPosition = 0;
    EXPECT_TRUE(examine(CheckRule::Front).empty()) << describeAll(examine(CheckRule::Front));
}

// The test walks through pairs of things shown together. One dialog alone must pass, two at once
// give one finding, and a pane on a backdrop is not counted as a dialog.
TEST_F(ScreenCheckTest, OneDialogIsOnScreenAtATime) {
    // A hint over the editor: the window dimmed, a bubble and its button.
    auto hint = overlay({0, 0, 320, 568}, gfx::Color::black().withAlpha(0.6));
    auto bubble = ui::Label::create({20, 300, 280, 60});
    bubble->setText("Your trip's settings are here");
    bubble->setBackgroundColor(kWhite);
    hint->addSubview(bubble);
    auto settings = ui::Button::create({170, 370, 110, 34});
    settings->setTitle("Settings");
    hint->addSubview(settings);
    EXPECT_TRUE(examine(CheckRule::Dialogs).empty()) << describeAll(examine(CheckRule::Dialogs));

    // A share prompt comes over it.
    auto alert = ui::AlertView::create(std::nullopt, "New stamp: Switzerland! Share it?", nullptr, "Later",
                                       {"Share now"});
    alert->show();
    auto findings = examine(CheckRule::Dialogs);
    ASSERT_EQ(findings.size(), 1u) << describeAll(findings);
    // The finding is told from the newcomer's side: text is the alert's message, otherText the
    // hint's bubble. The alert has no title, so its message stands for it.
    EXPECT_EQ(findings[0].text, "New stamp: Switzerland! Share it?");
    EXPECT_EQ(findings[0].otherText, "Your trip's settings are here");

    // Answered, the hint is alone again; gone, so is the alert.
    alert->dismissWithClickedButtonIndex(0, false);
    EXPECT_TRUE(examine(CheckRule::Dialogs).empty()) << describeAll(examine(CheckRule::Dialogs));
    // The hint is taken off the screen but the local shared pointer keeps it, bubble and button
    // included. It is put back unchanged further down.
    hint->removeFromSuperview();
    alert = ui::AlertView::create(std::nullopt, "New stamp: Switzerland! Share it?", nullptr, "Later", {"Share now"});
    alert->show();
    EXPECT_TRUE(examine(CheckRule::Dialogs).empty()) << describeAll(examine(CheckRule::Dialogs));
    alert->dismissWithClickedButtonIndex(0, false);

    // A pane on a backdrop that closes it is no dialog: a sheet from it is
    // the only one.
    paneOnBackdrop();
    auto sheet = ui::ActionSheet::create("Follow", nullptr, "Cancel", std::nullopt, {"Add a friend"});
    ASSERT_TRUE(sheet->showInView(root));
    EXPECT_TRUE(examine(CheckRule::Dialogs).empty()) << describeAll(examine(CheckRule::Dialogs));
    // A sheet over a hint is two.
    sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex, false);
    // Clears the pane away so that the sheet below meets the hint alone.
    clearScreen();
    root->addSubview(hint);
    sheet = ui::ActionSheet::create("Photo", nullptr, "Cancel", std::nullopt, {"Library"});
    ASSERT_TRUE(sheet->showInView(root));
    findings = examine(CheckRule::Dialogs);
    ASSERT_EQ(findings.size(), 1u) << describeAll(findings);
    EXPECT_EQ(findings[0].text, "Photo");
}

// Asking for a missing picture leaves a note that the next look for the Picture rule turns into a
// finding. The findings come in the order the pictures were asked for, and a name already reported
// is not reported again.
TEST_F(ScreenCheckTest, PicturesTheBundleLacksAreNamedOnceAndProbesAreNot) {
    EXPECT_EQ(ui::imageNamed("no_such_picture_anywhere"), nullptr);
    // A probe tries for a variant that may well not exist, so its miss is expected. It stands
    // between two real requests, and the findings below show that it leaves no trace.
    EXPECT_EQ(ui::probeImageNamed("no_such_variant_en"), nullptr);
    EXPECT_EQ(ui::imageNamed("no_such_picture_anywhere.png"), nullptr);
    // Three misses but two findings. The name with ".png" counts as a second name, because names
    // are kept as they were asked for.
    auto findings = examine(CheckRule::Picture);
    ASSERT_EQ(findings.size(), 2u) << describeAll(findings);
    EXPECT_EQ(findings[0].text, "no_such_picture_anywhere");
    EXPECT_EQ(findings[1].text, "no_such_picture_anywhere.png");
    // No view is tied to the missing picture, so the class is left blank.
    EXPECT_EQ(findings[0].viewClass, "");
    // Asked for again: already named.
    (void)ui::imageNamed("no_such_picture_anywhere");
    EXPECT_TRUE(examine(CheckRule::Picture).empty());
    // A picture the bundle does have comes back as an image and adds no finding.
    EXPECT_NE(ui::imageNamed("avatar_placeholder"), nullptr);
    EXPECT_TRUE(examine(CheckRule::Picture).empty());
}

// Two rules share this table: Fit for a text that loses part of itself, Overlap for one drawn
// across another or crossed by a picture. Many pairs move one view by a few points to set the
// limit from both sides, so the frames are not to be rounded or tidied.
TEST_F(ScreenCheckTest, TextsCutOrDrawnOverEachOtherAreNamed) {
    const std::vector<Broken> cases = {
        {"a one-line label too narrow for its text",
         [](ScreenCheckTest& t) { t.label("Rail journeys", {20, 20, 40, 20}); },
         CheckRule::Fit, "Label", "Rail journeys", "65 pt wide on one line, 24 pt high wrapped to the frame, which gives 40x20"},
        {"the same label showing a name it may shorten",
         [](ScreenCheckTest& t) {
             // Same text and 40x20 frame as the case above. Only the label's fit differs, by which
             // the screen says that the text is content and may lose its end.
             t.label("Rail journeys", {20, 20, 40, 20})->fit =
                 ui::LabelFit::MayShortenContent;
         },
         std::nullopt},
        {"a two-line label too low for its second line",
         [](ScreenCheckTest& t) {
             auto l = t.label("Rail journeys across", {20, 20, 60, 14});
             // By the first case two lines of this font take 24 points. The frame is 14 high, so
             // the second line is allowed by the count but has no room.
             l->numberOfLines = 2;
         },
         CheckRule::Fit, "Label", "Rail journeys across", "cut"},
        {"a two-line label with room for both",
         [](ScreenCheckTest& t) {
             auto l = t.label("Rail journeys", {20, 20, 40, 30});
             // The 24 points the wrapped text needs fit into the 30 given, so the 40 point width
             // that cut the one-line label is no trouble here.
             l->numberOfLines = 2;
         },
         std::nullopt},
        {"a bar title too long for the bar",
         [](ScreenCheckTest& t) {
             auto& s = t;
             auto bar = ui::NavigationBar::create();
             bar->setFrame({0, 20, 320, 44});
             auto item = std::make_shared<ui::NavigationItem>();
             item->setTitle("A title far too long to be shown whole in the bar at the top of it, even on two lines of its smallest letters");
             bar->pushNavigationItem(item);
             s.root->addSubview(bar);
         },
         CheckRule::Fit, "ChromeLabel", "A title far too long to be shown whole in the bar at the top of it, even on two lines of its smallest letters",
         "the text is cut"},
        {"the same title, a trip's name the screen lets the bar shorten",
         [](ScreenCheckTest& t) {
             auto bar = ui::NavigationBar::create();
             bar->setFrame({0, 20, 320, 44});
             auto item = std::make_shared<ui::NavigationItem>();
             item->setTitle("A title far too long to be shown whole in the bar at the top of it");
             // The bar makes its own label for the title, so the permission to shorten is given on
             // the navigation item.
             item->setTitleFit(ui::LabelFit::MayShortenContent);
             bar->pushNavigationItem(item);
             t.root->addSubview(bar);
         },
         std::nullopt},
        {"a bar title a little too wide for the bar, shown whole in a smaller font",
         [](ScreenCheckTest& t) {
             auto bar = ui::NavigationBar::create();
             bar->setFrame({0, 20, 320, 44});
             auto item = std::make_shared<ui::NavigationItem>();
             // At 323 points the title is just wider than the whole 320 point bar. The bar draws
             // it smaller, so the check has to measure the font really used, not the bar's normal
             // one.
             item->setTitle("Friends on Sina Weibo and more of them");  // 323 pt at the bar's 17
             bar->pushNavigationItem(item);
             t.root->addSubview(bar);
         },
         std::nullopt},
        {"a row's caption scrolled under its section's pinned title",
         [](ScreenCheckTest& t) {
             auto list = t.table(20, {0, 20, 320, 300});
             auto header = ui::View::create({0, 0, 320, 30});
             auto title = ui::Label::create({10, 0, 200, 30});
             title->setText("DAY 1");
             header->addSubview(title);
             t.source->header = header;
             list->setDelegate(t.source);
             list->reloadData();
             // The offset of 40 is more than the header's 30 points. The header is therefore held
             // at the top with the first row passing beneath its title, as happens in normal
             // scrolling.
             list->setContentOffset({0, 40});
             list->layoutIfNeeded();
         },
         std::nullopt},
        {"a list's caption seen through a half-clear bar over it",
         [](ScreenCheckTest& t) { t.captionUnderBar(0.3); },
         CheckRule::Overlap, "Label", "Lakes and rails", "text=\"Record track\" is drawn over its text"},
        {"the same caption slid under an opaque bar", [](ScreenCheckTest& t) { t.captionUnderBar(1); },
         std::nullopt},
        {"a toast's own dark box over a list's caption",
         [](ScreenCheckTest& t) {
             t.captionInList();
             // At alpha 0.8 the box all but hides the caption, and the note is laid on the box.
             // Covering a text with a plate is accepted, where the half-clear bar above lets both
             // texts be read at once.
             auto box = t.overlay({10, 10, 220, 40}, gfx::Color::black().withAlpha(0.8));
             auto note = ui::Label::create({10, 10, 200, 20});
             note->setText("Waypoint updated");
             note->setFont(gfx::Font::systemFontOfSize(10));
             note->textColor = gfx::Color::white();
             box->addSubview(note);
         },
         std::nullopt},
        {"a dot's count drawn over a caption",
         [](ScreenCheckTest& t) {
             auto& s = t;
             // The count's frame starts at x 30, only 10 points after the caption's, so its digits
             // land on the caption's letters.
             s.label("5 days", {20, 20, 100, 20});
             s.label("12", {30, 22, 20, 20});
         },
         CheckRule::Overlap, "Label", "5 days", "Label 0/1 text=\"12\" is drawn over its text"},
        {"a comment indented with blanks to follow its author's name",
         [](ScreenCheckTest& t) {
             // Both labels start at x 20, so their frames overlap fully. The six leading blanks
             // move the comment's first letter past the name, and what counts is where glyphs are
             // drawn.
             t.label("Anna: ", {20, 20, 100, 20});
             t.label("      What a view!", {20, 20, 200, 20});
         },
         std::nullopt},
        {"a comment indented too little for its author's name",
         [](ScreenCheckTest& t) {
             // The same pair with two blanks, too few to clear "Anna: ". Frames are as before;
             // only the glyphs moved.
             t.label("Anna: ", {20, 20, 100, 20});
             t.label("  What a view!", {20, 20, 200, 20});
         },
         CheckRule::Overlap, "Label", "Anna: ", "Label 0/1 text=\"  What a view!\" is drawn over its text"},
        {"a close button's cross drawn over the end of a pane's title", [](ScreenCheckTest& t) { t.titleWithCross(70); },
         CheckRule::Overlap, "Label", "Messages (47)", "the picture of Button 0/1 label=\"close\" is drawn over its text"},
        {"the same cross beside the title", [](ScreenCheckTest& t) { t.titleWithCross(90); }, std::nullopt},
        {"a title written on a photo",
         [](ScreenCheckTest& t) {
             // The photo spans 200 points each way and the title, at x 20 to 170 and y 90 to 110,
             // lies wholly on it. A picture as the ground of a text is accepted, unlike the arrow
             // in a later case that lies only under the text's start.
             auto photo = ui::ImageView::withImage(roundPicture(gfx::Color::darkGray(), 200));
             photo->setFrame({0, 0, 200, 200});
             t.root->addSubview(photo);
             t.label("Lakes and rails", {20, 90, 150, 20})->textColor = kWhite;
         },
         std::nullopt},
        {"a list's caption slid under an opaque bar with an icon over it",
         [](ScreenCheckTest& t) {
             // The icon at x 30 to 50 and y 10 to 30 is over the list's caption by position. The
             // opaque bar between them hides the caption, so there is no text left for the icon to
             // cross.
             t.captionInList();
             auto bar = t.overlay({0, 0, 320, 30}, gfx::Color::fromBytes(0, 128, 128));
             auto icon = ui::ImageView::withImage(roundPicture(kWhite));
             icon->setFrame({30, 10, 20, 20});
             bar->addSubview(icon);
         },
         std::nullopt},
        {"a comment count in the clear middle of its bubble's outline drawn over it",
         [](ScreenCheckTest& t) { t.countUnderBubble(114); }, std::nullopt},
        {"the same count across the outline", [](ScreenCheckTest& t) { t.countUnderBubble(95); },
         CheckRule::Overlap, "Label", "3", "the picture of ImageView 0/1 label=\"comments\" is drawn over its text"},
        {"a hint's picture over the screen's caption, the hint holding the finger over the whole window",
         [](ScreenCheckTest& t) {
             t.label("2 likes", {20, 200, 100, 20});
             // The arrow does cross the "2 likes" caption, at y 190 to 230 over 200 to 220. It is
             // excused because the hint's button fills the window: the page behind waits until the
             // hint is gone.
             auto hint = t.overlay({0, 0, 320, 568});
             auto arrow = ui::ImageView::withImage(roundPicture(gfx::Color::black(), 40));
             arrow->setFrame({20, 190, 40, 40});
             hint->addSubview(arrow);
             auto dismiss = ui::Button::create({0, 0, 320, 568});
             dismiss->accessibilityLabel = "dismiss hint";
             hint->addSubview(dismiss);
         },
         std::nullopt},
        {"a hint's picture over most of the screen, closed by a tap on it",
         [](ScreenCheckTest& t) {
             t.label("Kyoto in autumn", {20, 200, 100, 20});
             auto hint = ui::ImageView::withImage(roundPicture(gfx::Color::darkGray(), 400));
             // The picture covers y 64 to 568, 504 of the window's 568 points, and not all of it.
             // With a tap of its own it still counts as a hint laid over the page, not as a
             // picture that strayed onto the caption.
             hint->setFrame({0, 64, 320, 504});
             hint->userInteractionEnabled = true;
             hint->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>());
             t.root->addSubview(hint);
         },
         std::nullopt},
        {"an arrow a row's layer draws under the start of its centred text",
         [](ScreenCheckTest& t) { t.rowWithArrow(112); }, CheckRule::Overlap, "Label", "Pull up for more",
         "its text is drawn over the picture of layer \"arrow\" of View 0/0"},
        {"the same arrow left of the text", [](ScreenCheckTest& t) { t.rowWithArrow(100); }, std::nullopt},
        {"a distance and a note cut in their middle, though the label may shorten its end",
         [](ScreenCheckTest& t) {
             auto l = t.label("136KM / Be the first to go", {20, 20, 80, 20});
             // MayShortenContent allows the end of the text to go. Cut in the middle, the label
             // would lose the end of the distance and the start of the note, so the permission
             // does not cover it.
             l->lineBreakMode = gfx::LineBreakMode::TruncateMiddle;
             l->fit = ui::LabelFit::MayShortenContent;
         },
         CheckRule::Fit, "Label", "136KM / Be the first to go", "the text is cut inside, not at its end"},
        {"a line of cities cut at its end under the omission mark that says so",
         [](ScreenCheckTest& t) { t.citiesWithMark(92); }, std::nullopt},
        {"the same mark over the middle of the line", [](ScreenCheckTest& t) { t.citiesWithMark(60); },
         CheckRule::Overlap, "Label", "Tokyo, Kamakura, Hakone, Shizuoka", "label=\"omission\" is drawn over its text"},
        {"a comment of two lines running past the bottom of its row",
         [](ScreenCheckTest& t) { t.commentInRow({62, 50, 200, 62}); },
         CheckRule::Fit, "Label", "A long day of walking by the lake, then a boat back to town",
         "the text is cut by View 0/0: its lines take"},
        {"the same comment with room in its row", [](ScreenCheckTest& t) { t.commentInRow({62, 30, 200, 40}); },
         std::nullopt},
        {"two captions whose frames meet but texts do not",
         [](ScreenCheckTest& t) {
             auto& s = t;
             // The frames share x 60 to 120. "5 days" is drawn from the left of its frame and
             // "Kyoto" against the right edge at 160, so the letters stay apart.
             s.label("5 days", {20, 20, 100, 20});
             s.label("Kyoto", {60, 20, 100, 20})->textAlignment = gfx::TextAlignment::Right;
         },
         std::nullopt},
    };
    expectFindings(*this, cases, [this] { return examine(); });
}

// The status bar's clock is drawn over whatever lies under it: a text
// scrolled under it meets it, and it must read on what lies behind it.
TEST_F(ScreenCheckTest, TheStatusBarClockIsATextOverTheScreen) {
    // Style and visibility of the status bar belong to the shared application, not to the screen
    // built here. Each case sets both, and the end of the test puts them back.
    auto app = ui::Application::sharedApplication();
    // A case with no rule must give no finding at all. With a rule, the single finding must be of
    // that rule, and its description must contain the words in says.
    struct Case {
        const char* name;
        ui::StatusBarStyle style;
        bool hidden;
        std::function<void(ScreenCheckTest&)> build;
        std::optional<CheckRule> rule;
        const char* says = "";
    };
    // Its channels differ from black's by more than a tenth, yet black reads not on it.
    const auto darkPanel = [](ScreenCheckTest& t) { t.overlay({0, 0, 320, 300}, gfx::Color::fromBytes(26, 30, 34)); };
    // The caption spans x 120 to 200, around the window's middle at 160, and y 4 to 18, so it lies
    // right behind the clock's digits.
    const auto captionUnderClock = [](ScreenCheckTest& t) { t.label("Lakes and rails", {120, 4, 80, 14}); };
    // The status strip is 20 points high. "Cities" from y 15 to 27 reaches into it and is named;
    // from y 21 it is just clear. "Lv. 1" at the side is named as well though no digit touches it,
    // so for the clock the whole strip counts. The dark panel's bytes 26, 30, 34 are 1A, 1E, 22 in
    // the expected colour.
    const std::vector<Case> cases = {
        {"a caption of the grid scrolled under the clock", ui::StatusBarStyle::Default, false, captionUnderClock,
         CheckRule::Overlap, "StatusBarClock text=\"9:41\" is drawn over its text"},
        {"the same caption with the status bar hidden", ui::StatusBarStyle::Default, true, captionUnderClock,
         std::nullopt},
        {"a caption scrolled into the status bar's strip under the clock's glyphs, the page clear behind",
         ui::StatusBarStyle::Default, false, [](ScreenCheckTest& t) { t.label("Cities", {0, 15, 320, 12}); },
         CheckRule::Overlap, "StatusBarClock text=\"9:41\" is drawn over its text"},
        {"the same caption at the side of the strip, away from the clock's glyphs", ui::StatusBarStyle::Default, false,
         [](ScreenCheckTest& t) { t.label("Lv. 1", {270, 12, 40, 12}); }, CheckRule::Overlap,
         "StatusBarClock text=\"9:41\" is drawn over its text"},
        {"the same caption just below the strip", ui::StatusBarStyle::Default, false,
         [](ScreenCheckTest& t) { t.label("Cities", {0, 21, 320, 12}); }, std::nullopt},
        {"the same caption slid under an opaque bar drawn over the strip", ui::StatusBarStyle::Default, false,
         [](ScreenCheckTest& t) {
             t.label("Cities", {0, 15, 320, 12});
             t.overlay({0, 0, 320, 64}, gfx::Color::fromBytes(200, 230, 230));
         },
         std::nullopt},
        {"a black clock on a dark panel", ui::StatusBarStyle::Default, false, darkPanel, CheckRule::Contrast,
         "its text (#000000) is drawn on #1A1E22"},
        {"a white clock on the same panel", ui::StatusBarStyle::LightContent, false, darkPanel, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied before each build, as the cases share one fixture and a view left over would add
        // findings of its own.
        clearScreen();
        app->setStatusBarStyle(c.style);
        app->setStatusBarHidden(c.hidden);
        c.build(*this);
        // All rules are asked, so a caption meant for the Overlap rule must not set off Contrast
        // as well; the count below would be 2.
        auto findings = examine();
        if (!c.rule) {
            EXPECT_TRUE(findings.empty()) << describeAll(findings);
            continue;
        }
        ASSERT_EQ(findings.size(), 1u) << describeAll(findings);
        EXPECT_EQ(findings[0].rule, *c.rule);
        EXPECT_NE(runner::describeFinding(findings[0]).find(c.says), std::string::npos)
            << runner::describeFinding(findings[0]);
        // Named as the clock, whichever view the finding is about.
        EXPECT_TRUE(findings[0].viewClass == "StatusBarClock" || findings[0].otherClass == "StatusBarClock");
        EXPECT_TRUE(findings[0].text == "9:41" || findings[0].otherText == "9:41");
    }
    app->setStatusBarStyle(ui::StatusBarStyle::Default);
    app->setStatusBarHidden(false);
}

// A route map framed by the screen so that its end pin lies half beyond
// its edge; the same pin half out after the user's pan is the user's doing.
TEST_F(ScreenCheckTest, APinCutByItsMapsEdgeWhereTheScreenFramedItIsNamed) {
    // One map goes through three states: framed by code, panned by a finger, framed by code again.
    // The pins stay the same, so the findings depend on who chose the framing.
    auto pins = std::make_shared<Pins>();
    auto map = geo::TileMapView::create({0, 100, 320, 200}, nullptr);
    map->delegate = pins;
    root->addSubview(map);
    // Zoom and centre have to be settled and laid out before the pins are made, because the pins'
    // coordinates are worked out from pixels of this framing.
    map->setZoom(6);
    map->setCenterCoordinate({47.0, 8.3}, false);
    map->layoutIfNeeded();
    // The centre is read back from the map and kept, so that the last step can return to just this
    // framing after the pan.
    const geo::Coordinate framed = map->centerCoordinate();
    // In a 320x200 map the pixel (160, 100) is the middle, so this pin is well inside. The other
    // is put at x 0, which leaves half of its picture beyond the left edge.
    auto inside = std::make_shared<geo::PointAnnotation>(map->pixelToCoordinate({160, 100}), "Lucerne");
    auto atEdge = std::make_shared<geo::PointAnnotation>(map->pixelToCoordinate({0, 100}), "Geneva");
    map->addAnnotations({inside, atEdge});

    auto findings = examine(CheckRule::Outside);
    // The finding names the map and not the pin's view; the pin is told by its title in the
    // description.
    ASSERT_EQ(findings.size(), 1u) << describeAll(findings);
    EXPECT_EQ(findings[0].viewClass, "TileMapView");
    EXPECT_NE(runner::describeFinding(findings[0]).find("the pin \"Geneva\" is cut by its edge"), std::string::npos)
        << runner::describeFinding(findings[0]);

    // Panned down along the edge by a finger, the pin is still cut, by the user.
    ASSERT_TRUE(ui::sim::pan(map, {160, 60}, {160, 90}));
    map->layoutIfNeeded();
    // Makes sure that the pan was taken as the user's before the empty result is read as its
    // effect.
    ASSERT_TRUE(map->framedByUser());
    findings = examine(CheckRule::Outside);
    EXPECT_TRUE(findings.empty()) << describeAll(findings);

    // A reset frames it as the screen chose again.
    map->setCenterCoordinate(framed, false);
    findings = examine(CheckRule::Outside);
    // Setting the centre from code takes the framing back from the user, so the same cut pin is
    // named again.
    EXPECT_EQ(findings.size(), 1u) << describeAll(findings);
}

// The indicator and the still picture lie over the same label in turn. Something that goes away by
// itself is excused, a picture that stays is not.
TEST_F(ScreenCheckTest, ALoadingAnimationOverATextIsNoOverlap) {
    check.loadingGrace = 0.1;
    // The label spans x 130 to 190 and y 278 to 290. Its centre (160, 284) is the middle of the
    // window, and the still picture further down is centred on the same point.
    label("Reviews", {130, 278, 60, 12});
    auto indicator = RLBlackActivityIndicatorView::shared()->displayInView(root);
    ASSERT_TRUE(indicator);
    EXPECT_TRUE(examine(CheckRule::Overlap).empty()) << describeAll(examine(CheckRule::Overlap));
    // The same picture as a screen's own lies over the text.
    RLActivityIndicatorView::remove();
    auto still = ui::ImageView::withImage(roundPicture(gfx::Color::black(), 40));
    // A 40 point square from (140, 264) reaches to (180, 304), right across the label's letters.
    still->setFrame({140, 264, 40, 40});
    root->addSubview(still);
    auto findings = examine(CheckRule::Overlap);
    ASSERT_EQ(findings.size(), 1u) << describeAll(findings);
    EXPECT_EQ(findings[0].text, "Reviews");
}

TEST_F(ScreenCheckTest, WorkAlreadyPostedRunsBeforeTheLook) {
    // A grid's first photo has come; its "more" footer, still at the top
    // under it, moves under the photos on the next turn.
    auto footer = label("Pull up for more", {20, 80, 100, 20});
    // The photo covers x 10 to 160 and y 70 to 220, and the footer at y 80 to 100 lies inside
    // that. Looked at now, the screen would be named for an overlap the user never gets to see.
    auto photo = ui::ImageView::withImage(roundPicture(gfx::Color::darkGray(), 150));
    photo->setFrame({10, 70, 150, 150});
    root->addSubview(photo);
    // The move is only queued here and runs when the main loop turns. examine must let that turn
    // pass before it looks; then the footer is at y 240, below the photo's end at 220.
    core::RunLoop::main().post([footer] { footer->setFrame({20, 240, 100, 20}); });
    EXPECT_TRUE(examine(CheckRule::Overlap).empty()) << describeAll(examine(CheckRule::Overlap));
    // Left there, it is an overlap.
    footer->setFrame({20, 80, 100, 20});
    // Nothing is queued this time, so the same position is now a lasting one and is named. This
    // shows that the empty result above came from the move.
    EXPECT_EQ(examine(CheckRule::Overlap).size(), 1u);
}

// The first half runs in English and looks for Chinese, the second runs in Chinese and looks for
// English. In both, a text is excused when the service's answers or the user supplied it, so the
// labels and the recorded answers have to be read together.
TEST_F(ScreenCheckTest, TextsInTheOtherLanguageAreNamedButContentIsNot) {
    core::setPreferredLanguages({"en"});
    label("完成", {20, 20, 100, 20});
    auto city = label("Kyoto 京都", {20, 50, 100, 20});
    label("by 小林", {20, 80, 100, 20});
    label("瑞士", {20, 110, 100, 20});  // named in English by the service as well
    // Content is matched in parts: the label's 京都 is found inside the answer's 京都府, and 小林 inside
    // the owner's full name. Both labels therefore pass.
    check.content().addAnswer(R"({"trips":[{"city":"京都府","owner":{"name":"小林 一茶"}}]})");
    // The country comes with an English name beside it, so the app could have shown that one. The
    // plain mention under "trip" does not excuse it, and the label is named.
    check.content().addAnswer(R"({"countries":[{"name":"瑞士","name_en":"Switzerland"}],"trip":{"country":"瑞士"}})");
    auto findings = examine(CheckRule::Language);
    ASSERT_EQ(findings.size(), 2u) << describeAll(findings);
    EXPECT_EQ(findings[0].text, "完成");
    EXPECT_EQ(findings[1].text, "瑞士");
    clearScreen();
    label("完成", {20, 20, 100, 20});
    EXPECT_NE(findings[0].problem.find("English interface"), std::string::npos);
    // Typed by the user, it is content as well.
    check.content().add("完成");
    // One and the same label passes once its text is recorded as content. The record is asked at
    // the time of the look, not when the label is made.
    EXPECT_TRUE(examine(CheckRule::Language).empty());

    clearScreen();
    // From here the roles are swapped: Chinese labels are right and English ones need a reason.
    core::setPreferredLanguages({"zh-Hans"});
    label("Done", {20, 20, 100, 20});
    label("完成", {20, 50, 100, 20});
    label("Swiss Alps", {20, 80, 100, 20});  // a trip's name
    label("12 Countries and areas", {20, 110, 200, 20});
    // English the app writes itself around content, and English the Chinese strings use too.
    label("by 小林", {20, 140, 100, 20});
    label("Globetrotter Lv. 6", {20, 170, 200, 20});
    label("Shanghai · Jiaxing", {20, 200, 200, 20});
    label("GPS 已开启", {20, 230, 200, 20});
    label("213km", {20, 260, 200, 20});
    label("“What a light on the water!”", {20, 290, 200, 20});
    // A quoted comment whose words an English string also has ("%d views").
    label("“What a view!”", {20, 320, 200, 20});
    // This answer covers the trip's name, the level, both cities and the two quoted comments. The
    // quotation marks on the labels and the dot between the cities are not in it, so the labels
    // are matched by their words and not as whole strings.
    check.content().addAnswer(
        R"({"comment":"What a light on the water!","reply":"What a view!","trip":{"name":"Swiss Alps"},"user":{"name":"小林","level":"Globetrotter"},"cities":["Shanghai","Jiaxing"]})");
    findings = examine(CheckRule::Language);
    // "Lv." is the Chinese strings' own abbreviation, the level's name an answer's.
    ASSERT_EQ(findings.size(), 3u) << describeAll(findings);
    EXPECT_EQ(findings[0].text, "Done");
    EXPECT_NE(findings[0].problem.find("the English text \"Done\" ("), std::string::npos) << findings[0].problem;
    EXPECT_EQ(findings[1].text, "12 Countries and areas");
    EXPECT_EQ(findings[2].text, "by 小林");
    EXPECT_NE(findings[2].problem.find("the English text \"by\" (REVIEW_BY)"), std::string::npos)
        << findings[2].problem;
    // A trip of the service called so is content.
    check.content().addAnswer(R"([{"title":"Done"}])");
    findings = examine(CheckRule::Language);
    ASSERT_EQ(findings.size(), 2u) << describeAll(findings);
    EXPECT_EQ(findings[0].text, "12 Countries and areas");
}

// The same three labels are examined before and after the library lists its groups. No album name
// is given to the record by hand, so the change can only come from listening to the library.
TEST_F(ScreenCheckTest, AlbumsThePhotoLibraryNamesAreTheUsersContent) {
    core::setPreferredLanguages({"zh-Hans"});
    // A folder inside the photo library stands for an album the user made, and its folder name is
    // the album's name.
    ASSERT_TRUE(core::createDirectories(media::PhotoLibrary::folder() / "Shanghai").ok());
    // The device names its own album in its language; the user's folder keeps
    // the name the user gave it.
    label(media::PhotoLibrary::savedPhotosName(), {20, 20, 200, 20});
    label("Shanghai (3)", {20, 50, 200, 20});
    label("Shanghai nights", {20, 80, 200, 20});  // no album's name
    EXPECT_EQ(examine(CheckRule::Language).size(), 2u);

    // Once the library has handed the app its groups, their names are content.
    check.content().listenToPhotoLibrary();
    // Set by the callback: a null group marks the end of the list, so listed turns true on that
    // last call and stays false for the real groups.
    bool listed = false;
    media::PhotoLibrary::create()->enumerateGroups(
        media::kAssetsGroupAll, [&](const std::shared_ptr<media::AssetsGroup>& group, bool&) { listed = !group; },
        [](const core::Error& error) { ADD_FAILURE() << error.description(); });
    // The groups come back through callbacks, so the loop is run until the end mark has been seen.
    // Looking earlier could find only part of the names recorded.
    ASSERT_TRUE(rltest::runUntil([&] { return listed; }));
    auto findings = examine(CheckRule::Language);
    ASSERT_EQ(findings.size(), 1u) << describeAll(findings);
    // "Shanghai (3)" passes as the album's name with a count. "Shanghai nights" holds the same
    // name, but the extra word belongs to no album.
    EXPECT_EQ(findings[0].text, "Shanghai nights");
}

// The first list gives the English strings by key, the second the Chinese ones. "%@ day;%@ days"
// holds two forms under one key, so "1 day" and "3 days" both lead to DAYS. "GPS" reads the same
// in both lists and so tells nothing about the language.
TEST(ScreenCheckEnglishTexts, FormatsMatchAsPatternsAtWordEdges) {
    runner::EnglishTexts texts({{"BY", "by %@"},
                                {"DAYS", "%@ day;%@ days"},
                                {"LEVEL", "Walker Lv. %d"},
                                {"OK", "OK"},
                                {"SAME", "GPS"},
                                {"NUMBER", "10K"}},
                               {{"BY", "%@ 的"}, {"DAYS", "%@ 天"}, {"LEVEL", "行者 %d 级"}, {"OK", "好"}, {"SAME", "GPS"}});
    struct Case {
        const char* text;
        const char* key;  // "" for none
    };
    // "Lobby 1" and "BOOK" contain "by" and "OK" inside a longer word and must not match. In
    // "去OK吧" Chinese characters stand on both sides, and those count as edges, so OK is found.
    for (const Case& c : {Case{"by 张三", "BY"}, Case{"Lobby 1", ""}, Case{"3 days", "DAYS"}, Case{"1 day", "DAYS"},
                          Case{"Walker Lv. 1", "LEVEL"}, Case{"OK", "OK"}, Case{"BOOK", ""}, Case{"GPS 已开启", ""},
                          Case{"10K", ""}, Case{"去OK吧", "OK"}}) {
        SCOPED_TRACE(c.text);
        auto match = texts.find(c.text);
        // The key's first character is tested: a blank key means that no match is wanted, and a
        // match that comes anyway is printed by its key.
        if (!*c.key) {
            EXPECT_FALSE(match) << match->key;
        } else {
            // The match is optional, so it is asserted before it is read on the next line.
            ASSERT_TRUE(match);
            EXPECT_EQ(match->key, c.key);
        }
    }
    // The span starts at the matched word and not at the start of the text. "Written" stays out,
    // and %@ takes in both words of the name.
    EXPECT_EQ(texts.find("Written by Anna Lee")->span, "by Anna Lee");
}

// strayEnglishWords gives back the words that are left once codes and addresses are set aside. The
// cases come in two groups, texts that leave nothing and look-alikes that must still leave their
// words.
TEST(ScreenCheckEnglishTexts, CodesAndAddressesAreNoEnglishWords) {
    const runner::EnglishTexts english({{"NEW", "NEW"}}, {{"NEW", "新"}});
    // The record is left with nothing in it, so no word can be excused as content and the result
    // depends on the form of the word alone.
    const runner::ContentRecord content;
    struct Case {
        const char* text;
        std::vector<std::string> stray;
    };
    // A code must stand as a whole word in capitals: "cny" and "GMTX" stay as words, and so does
    // "ABC", which looks like a code but is none. "https" is dropped only as part of an address.
    // Around the address in the last case, both ordinary words are kept in their order.
    const Case cases[] = {
        // A time zone by its offset, a currency by its code.
        {"GMT+8", {}},
        {"UTC", {}},
        {"GMT-3:30", {}},
        {"CNY 680", {}},
        {"680 CHF / 晚", {}},
        // Addresses, with or without a scheme.
        {"网址: https://kornhauskeller.example/", {}},
        {"见 www.example.org 和 mailto://a@b.example", {}},
        // Words that look like codes are still words.
        {"GMT time", {"time"}},
        {"GMTX", {"GMTX"}},
        {"cny", {"cny"}},
        {"NEW 新", {"NEW"}},
        {"ABC", {"ABC"}},
        {"https 网址", {"https"}},
        {"visit https://a.example/ now", {"visit", "now"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The vectors are compared whole, so order and number of the words count as well as the
        // words.
        EXPECT_EQ(runner::strayEnglishWords(c.text, content, english), c.stray);
    }
}

TEST(ScreenCheckContent, RecordsTheStringsOfAnswersWithinItsBounds) {
    runner::ContentRecord record;
    // Strings are picked out at whatever depth they lie here, in the list and in the object within
    // it. The number 12 is no string, and "42" is a string without a word in it.
    record.addAnswer(R"({"a":["北京市",{"b":"Kyoto"}],"n":12,"url":"42"})");
    // Not JSON, so nothing of it is recorded, although it has Chinese text in it. The broken
    // answer further down is likewise passed over without ending the test.
    record.addAnswer("<html>上海</html>");
    // A name given in English as well is not the content to show in English.
    record.addAnswer(R"({"name":"瑞士","name_en":"Switzerland"})");
    record.addAnswer(R"({"broken":)");
    // Found as a part of the recorded 北京市; the text asked for need not be the whole entry.
    EXPECT_TRUE(record.contains("北京"));
    EXPECT_TRUE(record.contains("Kyoto"));
    EXPECT_FALSE(record.contains("上海"));
    // The Chinese name is kept apart from the content because an English one came with it.
    // hasEnglishVersion answers for it, and the English name itself is ordinary content.
    EXPECT_FALSE(record.contains("瑞士"));
    EXPECT_TRUE(record.hasEnglishVersion("瑞士"));
    EXPECT_TRUE(record.contains("Switzerland"));
    // The three are 北京市, Kyoto and Switzerland.
    EXPECT_EQ(record.size(), 3u);  // digits alone are no words
    // With the 3 texts from before, kMaxTexts + 13 have been put in, so 13 have to go: those 3 and
    // "name 0" to "name 9". That makes "name 10" the oldest one left, which the check below relies
    // on.
    for (size_t i = 0; i < runner::ContentRecord::kMaxTexts + 10; ++i) record.add("name " + std::to_string(i));
    EXPECT_EQ(record.size(), runner::ContentRecord::kMaxTexts);
    EXPECT_FALSE(record.contains("北京"));  // the oldest went first
    EXPECT_TRUE(record.contains("name 10"));
    // Each unbroken run of Chinese characters comes out as one piece. Latin letters, blanks and
    // the exclamation mark only separate them.
    EXPECT_EQ(runner::hanRuns("Kyoto 京都 and 大阪!"), (std::vector<std::string>{"京都", "大阪"}));
}

// The rule asks whether the end of a list can be scrolled clear of what lies over it. The test
// changes one thing at a time: the inset, the number of rows, a row held below the end, and then
// whether something modal stands before the list.
TEST_F(ScreenCheckTest, AListWhoseLastRowStaysUnderABarIsNamed) {
    auto list = table(20, {0, 0, 320, 568});
    // The list runs to y 568 and the bar starts at 519. Scrolled to its end, the last row still
    // lies 49 points under the bar, which is the figure the finding gives.
    overlay({0, 519, 320, 49}, gfx::Color::colorWithWhite(0.97));  // a tab bar
    auto findings = examine(CheckRule::LastRow);
    ASSERT_EQ(findings.size(), 1u) << describeAll(findings);
    EXPECT_EQ(findings[0].viewClass, "TableView");
    EXPECT_NE(findings[0].problem.find("[0, 19] ends 49 pt beyond"), std::string::npos) << findings[0].problem;
    EXPECT_NE(findings[0].problem.find("under View 0/1"), std::string::npos) << findings[0].problem;
    // Room made for the bar, it scrolls out from under it.
    list->setContentInset({0, 0, 49, 0});
    EXPECT_TRUE(examine(CheckRule::LastRow).empty());
    // A short list shows whole.
    clearScreen();
    // Three rows in a frame that ends at 519, where the bar would begin: there is nothing to
    // scroll and nothing in the way.
    table(3, {0, 0, 320, 519});
    EXPECT_TRUE(examine(CheckRule::LastRow).empty());
    // A footer row kept below the end by a negative inset (it shows only while
    // the list is pulled up) is not the last row; the row above it is judged.
    clearScreen();
    auto pulled = table(20, {0, 0, 320, 519});
    // The height is read from the list, so the inset below hides exactly one row whatever height
    // the table's rows have.
    const double rowHeight = pulled->rectForRowAtIndexPath(ui::IndexPath::forRow(19, 0)).height();
    // A negative bottom inset ends the scrolling one row early. Row 19 then stays below the frame
    // and row 18 is the last that can be brought into view.
    pulled->setContentInset({0, 0, -rowHeight, 0});
    EXPECT_TRUE(examine(CheckRule::LastRow).empty()) << describeAll(examine(CheckRule::LastRow));
    // The bar spans y 470 to 519, over the end of the list's frame. Row 18 comes to rest there, so
    // it is the row named, and not row 19.
    overlay({0, 470, 320, 49}, gfx::Color::colorWithWhite(0.97));
    findings = examine(CheckRule::LastRow);
    ASSERT_EQ(findings.size(), 1u) << describeAll(findings);
    EXPECT_NE(findings[0].problem.find("[0, 18]"), std::string::npos) << findings[0].problem;
    // A hint dims the window over the list until a tap anywhere closes it:
    // the list is judged again once nothing modal holds the finger.
    clearScreen();
    table(20, {0, 0, 320, 568});
    overlay({0, 300, 320, 268}, gfx::Color::black().withAlpha(0.8));
    // The dimming alone does not stop the rule; the list is named as before. This is the starting
    // point for the catcher added next.
    ASSERT_EQ(examine(CheckRule::LastRow).size(), 1u);
    // An untitled button as large as root takes the finger across the whole page, so the list
    // behind it is not judged for now.
    auto catcher = button("", root->bounds());
    EXPECT_TRUE(examine(CheckRule::LastRow).empty()) << describeAll(examine(CheckRule::LastRow));
    // One that leaves the list's middle free to take the finger does not hide it.
    catcher->setFrame({0, 300, 320, 268});
    // The catcher now starts at y 300. The list's middle is at y 284, so a finger there reaches
    // the list again and the finding is back.
    EXPECT_EQ(examine(CheckRule::LastRow).size(), 1u);
    // A step the user must finish: a card on a clear view put straight on the
    // window. The card takes the finger at the list's middle; the list is
    // under it only when that view covers the whole window.
    clearScreen();
    table(20, {0, 0, 320, 568});
    overlay({0, 519, 320, 49}, gfx::Color::colorWithWhite(0.97));
    // The step leaves the top 20 points free. Its card is at y 110 to 330 in the window and covers
    // the list's middle at (160, 284), and even so the list is still judged, because the step does
    // not fill the window.
    auto step = ui::View::create({0, 20, 320, 548});
    auto card = ui::View::create({20, 90, 280, 220});
    card->setBackgroundColor(kWhite);
    step->addSubview(card);
    window->addSubview(step);
    EXPECT_EQ(examine(CheckRule::LastRow).size(), 1u);
    // With the step moved up to fill the window the card sits at y 90 to 310, still over the
    // middle. The full cover is what has changed, and the list is now left alone.
    step->setFrame(window->bounds());
    EXPECT_TRUE(examine(CheckRule::LastRow).empty()) << describeAll(examine(CheckRule::LastRow));
    // The step hangs on the window and not on root, so it is taken off by hand.
    step->removeFromSuperview();
}

// An indicator is named when it still turns after the grace and nothing is under way that could
// stop it. The test goes through what excuses it: being stopped, stopping in time, a page load,
// and work on a queue. After each of the last two it checks that the excuse ends with the work.
TEST_F(ScreenCheckTest, ALoadingIndicatorThatOutlivesItsRequestsIsNamed) {
    check.loadingGrace = 0.5;
    auto spinner = ui::ActivityIndicator::withStyle(ui::ActivityIndicatorStyle::Gray);
    spinner->setFrame({150, 270, 20, 20});
    root->addSubview(spinner);
    EXPECT_TRUE(examine(CheckRule::Loading).empty());  // stopped, it hides
    // Nothing will stop this one and no request is open, so waiting out the grace of 0.5 seconds
    // does not help it.
    spinner->startAnimating();
    auto findings = examine(CheckRule::Loading);
    ASSERT_EQ(findings.size(), 1u) << describeAll(findings);
    EXPECT_EQ(findings[0].viewClass, "ActivityIndicator");
    // One that stops within the grace is not named.
    spinner->removeFromSuperview();
    auto brief = ui::ActivityIndicator::withStyle(ui::ActivityIndicatorStyle::Gray);
    brief->setFrame({150, 270, 20, 20});
    root->addSubview(brief);
    brief->startAnimating();
    // The stop comes after 0.2 seconds, within the grace of 0.5. It runs on the main loop, so
    // examine has to keep that loop turning while it waits.
    core::RunLoop::main().postAfter(0.2, [brief] { brief->stopAnimating(); });
    EXPECT_TRUE(examine(CheckRule::Loading).empty());

    // A page on its way feeds the indicator, from the moment it is asked
    // for: the engine starts it from its own processes, seconds later on a
    // busy machine, while the check's clock runs on.
    rltest::ApiFixture api;
    // The route never answers, so the load stays open for as long as the test needs it and cannot
    // end by chance during the look.
    api.on("GET", "/slow", rltest::ApiFixture::Reply::neverAnswers());
    auto web = ui::WebView::create({0, 300, 320, 200});
    root->addSubview(web);
    brief->startAnimating();
    web->loadRequest(ui::WebRequest::requestWithURL(api.url("/slow")));
    // Asserted straight after the request, with no turn of the loop between: the load has to count
    // from the moment it is asked for.
    ASSERT_TRUE(web->isLoadUnderway());
    EXPECT_TRUE(examine(CheckRule::Loading).empty()) << describeAll(examine(CheckRule::Loading));
    web->stopLoading();
    // Stopping takes effect some time later, so the test waits for the load to be over. Until then
    // the indicator would still be excused and the count below would be 0.
    ASSERT_TRUE(rltest::runUntil([&] { return !web->isLoadUnderway(); }, rltest::kWebEngineWait,
                                 "the stopped page to end"));
    EXPECT_EQ(examine(CheckRule::Loading).size(), 1u);

    // So does work on a queue, whose answer may stop the indicator.
    std::promise<void> release;
    // A shared future can be copied into the queued lambda, which a plain std::future cannot. The
    // promise stays with the test and decides when the work ends.
    std::shared_future<void> released = release.get_future().share();
    core::SerialQueue queue("check-test");
    // The block sits on the queue until the promise is set, so there is work pending for the whole
    // of the next look.
    queue.async([released] { released.wait(); });
    EXPECT_TRUE(examine(CheckRule::Loading).empty()) << describeAll(examine(CheckRule::Loading));
    release.set_value();
    // Setting the promise only lets the block go on. The wait makes sure that it is finished
    // before the indicator is expected to be named.
    ASSERT_TRUE(rltest::runUntil([] { return !core::backgroundWorkPending(); }, 10, "the queue's work to end"));
    EXPECT_EQ(examine(CheckRule::Loading).size(), 1u);
}

// Each case puts a text or picture on some ground and states both colours as the finding prints
// them. What counts is the nearest thing really drawn behind: a plate, a button's picture, a bar's
// picture or a photo, and not just the page's background.
TEST_F(ScreenCheckTest, ColoursThatVanishIntoWhatLiesBehindAreNamed) {
    const std::vector<Broken> cases = {
        {"a white caption on a white row",
         [](ScreenCheckTest& t) {
             t.label("Kyoto", {20, 20, 100, 20})->textColor = gfx::Color::white();
         },
         CheckRule::Contrast, "Label", "Kyoto", "its text (#FFFFFF) is drawn on #FFFFFF"},
        {"a grey caption on a white row",
         [](ScreenCheckTest& t) {
             t.label("Kyoto", {20, 20, 100, 20})->textColor = gfx::Color::gray();
         },
         std::nullopt},
        {"a white caption on a dark plate",
         [](ScreenCheckTest& t) {
             auto& s = t;
             // The plate comes before the label and is 200x60, so the whole caption lies on it and
             // its white is judged against dark grey and not against the page.
             s.overlay({0, 0, 200, 60}, gfx::Color::darkGray());
             s.label("Kyoto", {20, 20, 100, 20})->textColor = gfx::Color::white();
         },
         std::nullopt},
        {"a white heart on a white row",
         [](ScreenCheckTest& t) {
             auto& s = t;
             auto b = ui::Button::create({20, 20, 30, 30});
             // White at 0.98 gives 249.9 of 255 and is printed as F9, that is 249. It is not quite
             // the white of the row but far too close to be seen.
             b->setImage(roundPicture(gfx::Color::colorWithWhite(0.98)));
             b->accessibilityLabel = "want to go";
             s.root->addSubview(b);
         },
         CheckRule::Contrast, "ImageView", "", "its picture (#F9F9F9 to #F9F9F9) is drawn on #FFFFFF"},
        {"a white title on a button's dark plate",
         [](ScreenCheckTest& t) {
             auto b = t.button("Follow", {20, 20, 80, 30});
             b->setTitleColor(gfx::Color::white());
             // The plate is the button's background image, not a view of the screen's own. The
             // title passes only if that image is taken as its ground.
             b->setBackgroundImage(flatPicture(gfx::Color::darkGray()));
         },
         std::nullopt},
        {"a white title on a button's white plate",
         [](ScreenCheckTest& t) {
             auto b = t.button("Follow", {20, 20, 80, 30});
             b->setTitleColor(gfx::Color::white());
             // The same button with a white plate. The finding is about the Label inside the
             // button, so the class expected is not Button.
             b->setBackgroundImage(flatPicture(gfx::Color::white()));
         },
         CheckRule::Contrast, "Label", "Follow", "its text (#FFFFFF) is drawn on #FFFFFF"},
        {"a teal Cancel on a bar whose picture is teal",
         [](ScreenCheckTest& t) {
             // The bytes 74, 189 and 204 are 4A, BD and CC, the colour printed for both the text
             // and its ground. One constant serves both, so the two are exactly equal.
             const auto teal = gfx::Color::fromBytes(74, 189, 204);
             auto bar = ui::NavigationBar::create();
             bar->setFrame({0, 20, 320, 44});
             bar->setBackgroundImage(flatPicture(teal));
             auto cancel = ui::Button::create({0, 0, 80, 44});
             cancel->setTitle("Cancel");
             cancel->setTitleColor(teal);
             auto item = std::make_shared<ui::NavigationItem>();
             item->setLeftBarButtonItem(ui::BarButtonItem::withCustomView(cancel));
             bar->pushNavigationItem(item);
             t.root->addSubview(bar);
         },
         CheckRule::Contrast, "Label", "Cancel", "its text (#4ABDCC) is drawn on #4ABDCC"},
        {"a white name on a pale placeholder",
         [](ScreenCheckTest& t) {
             t.overlay({0, 0, 320, 100}, gfx::Color::darkGray());
             // The dark panel beneath would let white be read, but this picture covers it
             // completely. Its 0.95 gives 242 of 255, printed F2, and it is this that the name is
             // judged on.
             auto cover = ui::ImageView::withImage(flatPicture(gfx::Color::colorWithWhite(0.95)));
             cover->setFrame({0, 0, 320, 100});
             cover->setContentMode(gfx::ContentMode::ScaleAspectFill);
             t.root->addSubview(cover);
             t.label("Lake Zurich", {20, 40, 100, 20})->textColor = kWhite;
         },
         CheckRule::Contrast, "Label", "Lake Zurich", "drawn on #F2F2F2"},
        {"a white name across a photo's dark and light halves",
         [](ScreenCheckTest& t) {
             auto photo = ui::ImageView::withImage(twoTonePhoto());
             photo->setFrame({0, 0, 320, 100});
             t.root->addSubview(photo);
             // The label runs from x 140 to 240 and crosses from one half of the photo to the
             // other. Part of the name can be read on the dark half, so a photo of mixed tones is
             // not named.
             t.label("Lake Zurich", {140, 40, 100, 20})->textColor = kWhite;
         },
         std::nullopt},
        {"a white back button on a white bar",
         [](ScreenCheckTest& t) {
             auto& s = t;
             auto bar = ui::NavigationBar::create();
             bar->setFrame({0, 20, 320, 44});
             bar->barTintColor = gfx::Color::white();
             bar->tintColor = gfx::Color::white();
             auto back = std::make_shared<ui::NavigationItem>();
             back->setTitle("Me");
             bar->pushNavigationItem(back);
             // The second item is what brings up the back button, which carries the title of the
             // item before it, "Me". Its colour comes from the bar's tint, white here like the bar
             // itself.
             bar->pushNavigationItem(std::make_shared<ui::NavigationItem>());
             s.root->addSubview(bar);
         },
         CheckRule::Contrast, "ChromeButton", "Me", "drawn on #FFFFFF"},
    };
    // Only the Contrast rule is asked here, unlike in the other tables, so these screens need not
    // be free of what other rules would name.
    expectFindings(*this, cases, [this] { return examine(CheckRule::Contrast); });
}
