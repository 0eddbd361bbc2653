#pragma once
// The screen check's test fixture: a phone window with a screen of its own,
// the small screens the cases build on it, and a table of broken screens
// with what the check must name on each.
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/widgets/RLActivityIndicatorView.h"
#include "platform/core/Files.h"
#include "platform/core/Queues.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/geo/TileMapView.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"
#include "tools/roamlight/Runner.h"
#include "tools/roamlight/ScreenCheck.h"
#include "tools/roamlight/ScreenLanguage.h"

namespace {

using runner::CheckFinding;
using runner::CheckRule;

const gfx::Color kWhite = gfx::Color::white();

// A square picture of one colour where `drawn` says, clear elsewhere.
std::shared_ptr<const gfx::Image> pictureOf(gfx::Color colour, int side,
                                            const std::function<bool(double x, double y)>& drawn) {
    gfx::Image image(side, side);
    auto& px = image.rgba();
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            if (!drawn(x + 0.5, y + 0.5)) continue;
            size_t i = static_cast<size_t>((y * side + x) * 4);
            px[i] = static_cast<uint8_t>(colour.r() * 255);
            px[i + 1] = static_cast<uint8_t>(colour.g() * 255);
            px[i + 2] = static_cast<uint8_t>(colour.b() * 255);
            px[i + 3] = 255;
        }
    return std::make_shared<const gfx::Image>(std::move(image));
}

// A round picture of one colour on a clear ground (a heart, an icon).
std::shared_ptr<const gfx::Image> roundPicture(gfx::Color colour, int side = 20) {
    return pictureOf(colour, side, [side](double x, double y) {
        const double dx = x - side / 2.0, dy = y - side / 2.0;
        return dx * dx + dy * dy <= side * side / 4.0;
    });
}

// A square picture of one colour all over (a bar's, a placeholder).
std::shared_ptr<const gfx::Image> flatPicture(gfx::Color colour, int side = 8) {
    return pictureOf(colour, side, [](double, double) { return true; });
}

// A photo: dark on its left half, light on its right.
std::shared_ptr<const gfx::Image> twoTonePhoto(int side = 40) {
    gfx::Image image(side, side);
    auto& px = image.rgba();
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const auto v = static_cast<uint8_t>(x < side / 2 ? 40 : 230);
            size_t i = static_cast<size_t>((y * side + x) * 4);
            px[i] = px[i + 1] = px[i + 2] = v;
            px[i + 3] = 255;
        }
    return std::make_shared<const gfx::Image>(std::move(image));
}

// A square ring of one colour, `stroke` pixels wide, clear inside and out
// (a speech bubble's outline).
std::shared_ptr<const gfx::Image> ringPicture(gfx::Color colour, int side, int stroke) {
    return pictureOf(colour, side, [side, stroke](double x, double y) {
        return x < stroke || x > side - stroke || y < stroke || y > side - stroke;
    });
}

// A view that keeps the taps of the plain buttons it holds, as one that
// only ends typing does while a text is typed.
class EndsTyping : public ui::View {
public:
    using ui::View::View;
    std::string className() const override { return "EndsTyping"; }
    std::shared_ptr<ui::View> hitTest(ui::Point point, const ui::Event* event) override {
        auto hit = ui::View::hitTest(point, event);
        if (std::dynamic_pointer_cast<ui::Button>(hit)) return sharedAs<ui::View>();
        return hit;
    }
};

// A map's pins: a round picture 20 pt across centred on each place.
struct Pins : geo::TileMapViewDelegate {
    std::shared_ptr<geo::MapLayer> mapViewLayerForAnnotation(geo::TileMapView&, const geo::AnnotationPtr&) override {
        return geo::MarkerLayer::create(roundPicture(gfx::Color::red()));
    }
};

class Rows : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    explicit Rows(int count) : count_(count) {}
    std::shared_ptr<ui::View> header;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, int) override { return header; }
    std::optional<double> heightForHeaderInSection(ui::TableView&, int) override {
        return header ? std::optional<double>(30) : std::nullopt;
    }
    int numberOfRowsInSection(ui::TableView&, int) override { return count_; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override {
        auto cell = ui::TableViewCell::create();
        cell->textLabel()->setText("Row " + std::to_string(path.row));
        return cell;
    }

private:
    int count_;
};

// Public: the tables of broken screens build on it.
class ScreenCheckTest : public ::testing::Test {
public:
    ScreenCheckTest() {
        // Exact text sizes: 0.5 x the point size a character.
        gfx::TextMeasurer::install(std::make_shared<gfx::FixedTextMeasurer>());
        ui::Screen::mainScreen().usePhone();
        window = ui::Window::create();
        window->setBackgroundColor(kWhite);
        controller = std::make_shared<ui::ViewController>();
        window->setRootViewController(controller);
        window->makeKeyAndVisible();
        root = controller->view();
        root->setBackgroundColor(kWhite);
    }

    void clearScreen() {
        auto subviews = root->subviews();
        for (const auto& view : subviews) view->removeFromSuperview();
    }

    std::vector<CheckFinding> examine() {
        window->layoutIfNeeded();
        return check.examine();
    }

    // The findings of one rule.
    std::vector<CheckFinding> examine(CheckRule rule) {
        std::vector<CheckFinding> out;
        for (auto& f : examine())
            if (f.rule == rule) out.push_back(f);
        return out;
    }

    std::shared_ptr<ui::Button> button(const std::string& title, ui::Rect frame) {
        auto b = ui::Button::create(frame);
        b->setTitle(title);
        b->setTitleColor(gfx::Color::black());
        root->addSubview(b);
        return b;
    }

    std::shared_ptr<ui::Label> label(const std::string& text, ui::Rect frame) {
        auto l = ui::Label::create(frame);
        l->setText(text);
        l->setFont(gfx::Font::systemFontOfSize(10));  // 5 pt a character, 12 pt a line
        root->addSubview(l);
        return l;
    }

    // A list scrolled so that its caption shows at (20, 20) on the screen.
    void captionInList() {
        auto list = ui::ScrollView::create({0, 0, 320, 300});
        list->setContentSize({320, 600});
        auto caption = ui::Label::create({20, 60, 200, 20});
        caption->setText("Lakes and rails");
        caption->setFont(gfx::Font::systemFontOfSize(10));
        list->addSubview(caption);
        list->setContentOffset({0, 40});
        root->addSubview(list);
    }
    // That caption under a fixed bar's title, the bar filled with teal of
    // this opacity.
    void captionUnderBar(double barOpacity) {
        captionInList();
        auto bar = overlay({0, 0, 320, 44}, gfx::Color::fromBytes(0, 128, 128).withAlpha(barOpacity));
        auto title = ui::Label::create({20, 20, 200, 20});
        title->setText("Record track");
        title->setFont(gfx::Font::systemFontOfSize(10));
        bar->addSubview(title);
    }

    std::shared_ptr<ui::View> overlay(ui::Rect frame, std::optional<gfx::Color> fill = std::nullopt) {
        auto v = ui::View::create(frame);
        v->setBackgroundColor(fill);
        root->addSubview(v);
        return v;
    }

    // A pane slid in over a dimmed screen (all but a strip on its left), on
    // a backdrop that closes it when tapped beside it.
    void paneOnBackdrop() {
        auto dim = overlay({40, 0, 280, 568}, gfx::Color::black().withAlpha(0.4));
        dim->accessibilityLabel = "dim";
        dim->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>());
        auto pane = overlay({40, 0, 180, 568}, kWhite);
        auto list = ui::TableView::create({0, 60, 180, 508});  // empty until a search
        pane->addSubview(list);
    }

    // A load-more row's centred text ("Pull up for more", 120 to 200 on the
    // screen) and an arrow a layer of the row draws at `arrowX`, under it.
    void rowWithArrow(double arrowX) {
        auto row = overlay({0, 100, 320, 40});
        auto text = ui::Label::create({0, 10, 320, 20});
        text->setText("Pull up for more");
        text->setFont(gfx::Font::systemFontOfSize(10));
        text->textAlignment = gfx::TextAlignment::Center;
        row->addSubview(text);
        auto arrow = ui::Layer::layer();
        arrow->name = "arrow";
        arrow->setFrame({arrowX, 14, 14, 10});
        arrow->contents = flatPicture(gfx::Color::gray());
        row->layer()->addSublayer(arrow);
    }

    // A pane's title with a close button's cross drawn after it at `crossX`.
    void titleWithCross(double crossX) {
        label("Messages (47)", {20, 20, 100, 20});
        auto close = ui::Button::create({crossX, 20, 20, 20});
        close->setImage(roundPicture(gfx::Color::black()));
        close->accessibilityLabel = "close";
        root->addSubview(close);
    }

    // A comment of two lines in a row 73 pt high that clips it.
    void commentInRow(ui::Rect frame) {
        auto row = overlay({0, 100, 320, 73}, gfx::Color::white());
        row->setClipsToBounds(true);
        auto comment = ui::Label::create(frame);
        comment->setText("A long day of walking by the lake, then a boat back to town");
        comment->setFont(gfx::Font::systemFontOfSize(10));
        comment->numberOfLines = 0;
        row->addSubview(comment);
    }

    // A line of cities cut where its frame ends, and a mark drawn over it at `markX`.
    void citiesWithMark(double markX) {
        auto cities = label("Tokyo, Kamakura, Hakone, Shizuoka", {20, 20, 100, 20});
        cities->lineBreakMode = gfx::LineBreakMode::Clip;
        cities->fit = ui::LabelFit::MayShortenContent;
        auto omission = ui::ImageView::withImage(roundPicture(gfx::Color::gray(), 12));
        omission->setFrame({markX, 24, 12, 12});
        omission->accessibilityLabel = "omission";
        root->addSubview(omission);
    }

    // A comment count and a bubble's outline drawn after it.
    void countUnderBubble(double countY) {
        label("3", {115, countY, 10, 12});
        auto bubble = ui::ImageView::withImage(ringPicture(gfx::Color::black(), 40, 3));
        bubble->setFrame({100, 100, 40, 40});
        bubble->accessibilityLabel = "comments";
        root->addSubview(bubble);
    }

    // A page's counter under a sheet's small box, on a clear backdrop over
    // the whole window or on none.
    void counterUnderBox(bool onBackdrop) {
        button("64", {100, 370, 60, 40});
        if (onBackdrop) overlay({0, 0, 320, 568});
        auto box = overlay({20, 300, 200, 100}, gfx::Color::white());
        auto title = ui::ChromeLabel::create("Followed", gfx::Font::systemFontOfSize(10), gfx::Color::gray());
        title->setFrame({0, 0, 200, 40});
        box->addSubview(title);
    }

    std::shared_ptr<ui::TableView> table(int rows, ui::Rect frame) {
        auto t = ui::TableView::create(frame);
        source = std::make_shared<Rows>(rows);
        t->setDataSource(source);
        root->addSubview(t);
        t->reloadData();
        return t;
    }

    rltest::TempHome home;
    runner::ScreenCheck check;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> controller;
    std::shared_ptr<ui::View> root;
    std::shared_ptr<Rows> source;
};

std::string describeAll(const std::vector<CheckFinding>& findings) {
    std::string out;
    for (const auto& f : findings) out += runner::describeFinding(f) + "\n";
    return out;
}

// A broken screen, and what the check must name on it (nothing for a
// screen that only looks broken).
struct Broken {
    const char* name;
    std::function<void(ScreenCheckTest&)> build;
    std::optional<CheckRule> rule;
    const char* viewClass = "";
    const char* text = "";
    const char* says = "";
};

void expectFindings(ScreenCheckTest& test, const std::vector<Broken>& cases,
                    const std::function<std::vector<CheckFinding>()>& examine) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test.clearScreen();
        c.build(test);
        auto findings = examine();
        if (!c.rule) {
            EXPECT_TRUE(findings.empty()) << describeAll(findings);
            continue;
        }
        // Every case is tried, whichever fails.
        EXPECT_EQ(findings.size(), 1u) << describeAll(findings);
        if (findings.size() != 1u) continue;
        const auto& f = findings.front();
        EXPECT_EQ(f.rule, *c.rule);
        EXPECT_EQ(f.viewClass, c.viewClass);
        EXPECT_EQ(f.text, c.text);
        EXPECT_NE(f.path, "");
        EXPECT_NE(runner::describeFinding(f).find(c.says), std::string::npos) << runner::describeFinding(f);
        EXPECT_EQ(f.screen, "ViewController");
    }
}

}  // namespace
