// The price field with its currency wheel and the date and time-zone sheet,
// over the bundle's tables and over broken ones.
#include <algorithm>
#include <cctype>

#include <gtest/gtest.h>

#include "app/itineraryscreen/OstraDatePickerView.h"
#include "app/itineraryscreen/OstraPriceInputView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Files.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/Storyboard.h"
#include "tests/app/itineraryscreen/ItineraryStage.h"

namespace itinerarytest {
namespace {

// A host screen for the price field: the view it covers and lifts.
struct PriceHost : OstraPriceInputViewDelegate {
    // Below a bar of 64, as a screen's view lies.
    std::shared_ptr<ui::View> host = ui::View::create({0, 64, 320, 504});
    std::vector<std::pair<float, std::string>> told;
    void priceViewDidSetPrice(float price, const std::string& unit) override { told.emplace_back(price, unit); }
    std::shared_ptr<ui::View> priceInputHostView() override { return host; }
};

class InputsTest : public ItineraryStage {
protected:
    // A bundle of its own holding only these data files.
    void ownBundle(const std::vector<std::pair<std::string, std::string>>& files) {
        const auto bundle = home.root() / "Bundle";
        ASSERT_TRUE(core::createDirectories(bundle / "data").ok());
        for (const auto& [name, text] : files) ASSERT_TRUE(core::writeAtomically(bundle / "data" / name, text).ok());
        core::Bundle::setRoot(bundle);
    }
    std::shared_ptr<OstraPriceInputView> priceView(double top, const std::shared_ptr<PriceHost>& host) {
        auto view = OstraPriceInputView::create({15, top, 290, 44});
        view->delegate = host;
        host->host->addSubview(view);
        window->addSubview(host->host);
        return view;
    }
};

TEST_F(InputsTest, PriceTextAndCurrencyLines) {
    ownBundle({{"currencies.data", "USD,US dollar\nUS,Made-up money\nCNY\n"}});
    auto host = std::make_shared<PriceHost>();
    auto view = priceView(200, host);
    ASSERT_EQ((std::vector<std::string>{"USD,US dollar", "US,Made-up money", "CNY", ""}), view->currencies);

    view->setCount(0);
    EXPECT_EQ("", view->price());
    EXPECT_EQ("0.0", view->countLabel->placeholder);
    view->setCount(350);
    EXPECT_EQ("350.00", view->price());

    // The comma is part of the match: "US" is not "USD".
    for (const auto& [code, row] : std::vector<std::pair<std::string, int>>{
             {"USD", 0}, {"US", 1}, {"CNY", 0}, {"EUR", 0}, {"", 0}})
        EXPECT_EQ(row, view->indexForCurrency(code)) << code;

    // The wheel: opened at the unit's row, 150 high at the bottom of the host.
    view->setUnit("US");
    view->changeUnit();
    auto wheel = view->wheel();
    ASSERT_TRUE(wheel);
    EXPECT_EQ(1, wheel->selectedRowInComponent(0));
    EXPECT_EQ(view->titleForRow(*wheel, 0, 0), std::optional<std::string>("USD,US dollar"))
        << "a code the strings do not name shows its line whole";
    EXPECT_EQ(504 - 150, wheel->convertRectToView(wheel->bounds(), host->host).origin.y);
    // A line without a comma is its own code; the empty last line empties the unit.
    wheel->spinToRow(2, 0);
    EXPECT_EQ("CNY", view->unit());
    wheel->spinToRow(3, 0);
    EXPECT_EQ("", view->unit());
    wheel->spinToRow(0, 0);
    view->countLabel->setText("12.5abc");
    view->unitDone();
    ASSERT_EQ(1u, host->told.size());
    EXPECT_FLOAT_EQ(12.5f, host->told[0].first);
    EXPECT_EQ("USD", host->told[0].second);
}

// The bundle's wheel speaks the interface's language only: the code and the
// currency's name, never the other language's name beside it.
TEST_F(InputsTest, TheCurrencyWheelNamesEachCurrencyInTheInterfacesLanguage) {
    struct Case {
        const char* language;
        std::string swissRow;
        bool hanExpected;
    };
    for (const auto& c : std::vector<Case>{{"en", "CHF  Swiss franc", false}, {"zh-Hans", "CHF  瑞士法郎", true}}) {
        SCOPED_TRACE(c.language);
        useLanguage(c.language);
        auto host = std::make_shared<PriceHost>();
        auto view = priceView(200, host);
        view->setUnit("CHF");
        settle();
        std::shared_ptr<ui::View> currencyButton;
        for (const auto& sub : view->subviews())
            if (sub->accessibilityLabel == "currency") currencyButton = sub;
        ASSERT_TRUE(currencyButton);
        ASSERT_TRUE(ui::sim::tap(currencyButton));
        settle();
        auto wheel = view->wheel();
        ASSERT_TRUE(wheel);
        const int chosen = wheel->selectedRowInComponent(0);
        EXPECT_EQ(view->titleForRow(*wheel, chosen, 0), std::optional<std::string>(c.swissRow));
        int named = 0;
        for (int row = 0; row < wheel->numberOfRowsInComponent(0); ++row) {
            const std::string title = view->titleForRow(*wheel, row, 0).value_or("");
            if (title.empty()) continue;  // the table's empty last line
            ++named;
            EXPECT_EQ(title.find(','), std::string::npos) << title;
            const bool han = std::any_of(title.begin(), title.end(), [](char ch) { return (ch & 0x80) != 0; });
            EXPECT_EQ(han, c.hanExpected) << title;
            // The name after the code is in the interface's language alone: an
            // English name in Chinese has Latin letters after the code.
            const std::string name = title.substr(title.find("  ") + 2);
            const bool latin = std::any_of(name.begin(), name.end(), [](char ch) { return std::isalpha(static_cast<unsigned char>(ch)); });
            EXPECT_EQ(latin, !c.hanExpected) << title;
        }
        EXPECT_GT(named, 1);
        host->host->removeFromSuperview();
    }
    useLanguage("en");
}

// The keyboard (216 high on a 568 screen, its top at 352) would cover the
// field: the screen rises just enough to leave the field 8 above it, and
// never so far that its top leaves the window.
TEST_F(InputsTest, OnlyAFieldTheKeyboardWouldCoverLiftsTheScreen) {
    ownBundle({{"currencies.data", "CHF,Swiss franc"}});
    for (const auto& [top, lifted] : std::vector<std::pair<double, double>>{
             {120, 0}, {149.5, 0}, {200, 0}, {270, -34}, {400, -64}}) {
        auto host = std::make_shared<PriceHost>();
        auto view = priceView(top, host);
        EXPECT_TRUE(view->textFieldShouldBeginEditing(*view->countLabel));
        settle();
        EXPECT_DOUBLE_EQ(lifted, host->host->transform().ty) << top;
        view->countLabel->setText("80");
        view->priceDone();
        settle();
        EXPECT_DOUBLE_EQ(0, host->host->transform().ty) << top;
        ASSERT_EQ(1u, host->told.size()) << top;
        EXPECT_EQ("", host->told[0].second) << top;
        EXPECT_FLOAT_EQ(80, host->told[0].first) << top;
        host->host->removeFromSuperview();
    }
}

// While the price is typed, a tap elsewhere on the screen reaches the
// control it lands on and ends the price: the screen goes back down and the
// delegate hears the price. A tap on the field itself goes on typing.
TEST_F(InputsTest, ATapElsewhereWhileThePriceIsTypedReachesItsControlAndEndsThePrice) {
    ownBundle({{"currencies.data", "CHF,Swiss franc"}});
    auto host = std::make_shared<PriceHost>();
    auto view = priceView(270, host);
    view->setUnit("CHF");
    int pressed = 0;
    auto other = ui::Button::create({15, 20, 290, 44});
    other->addAction([&](const std::shared_ptr<ui::Control>&, const ui::Event*) { ++pressed; },
                     ui::ControlEventTouchUpInside);
    host->host->addSubview(other);
    settle();
    ASSERT_TRUE(ui::sim::tap(view->countLabel));
    settle();
    ASSERT_TRUE(view->countLabel->isFirstResponder());
    ASSERT_TRUE(view->countLabel->insertText("80"));
    EXPECT_DOUBLE_EQ(-34, host->host->transform().ty) << "risen above the keyboard";
    ASSERT_TRUE(ui::sim::tap(view->countLabel));
    settle();
    EXPECT_TRUE(view->countLabel->isFirstResponder()) << "a tap on the field goes on typing";
    EXPECT_TRUE(host->told.empty());
    ASSERT_TRUE(ui::sim::tap(other)) << "nothing lies over the control";
    settle();
    EXPECT_EQ(pressed, 1) << "one tap: the control's";
    EXPECT_FALSE(view->countLabel->isFirstResponder());
    EXPECT_DOUBLE_EQ(0, host->host->transform().ty);
    ASSERT_EQ(host->told.size(), 1u);
    EXPECT_FLOAT_EQ(80, host->told[0].first);
    EXPECT_EQ("CHF", host->told[0].second);
    // The price ended: later taps are the controls' alone.
    ASSERT_TRUE(ui::sim::tap(other));
    settle();
    EXPECT_EQ(pressed, 2);
    EXPECT_EQ(host->told.size(), 1u);
}

TEST_F(InputsTest, ABrokenOrMissingCurrencyTableGivesAnEmptyWheel) {
    for (const auto& files : std::vector<std::vector<std::pair<std::string, std::string>>>{
             {}, {{"currencies.data", std::string("CNY,\xff\xfe broken")}}}) {
        ownBundle(files);
        auto host = std::make_shared<PriceHost>();
        auto view = priceView(200, host);
        EXPECT_TRUE(view->currencies.empty());
        view->changeUnit();
        ASSERT_TRUE(view->wheel());
        EXPECT_EQ(0, view->wheel()->numberOfRowsInComponent(0));
        view->unitDone();
        EXPECT_EQ(1u, host->told.size());
        host->host->removeFromSuperview();
        core::Bundle::setRoot(home.root() / "Other");
    }
}

// ---- The date and time-zone sheet ----

struct SheetListener : OstraDatePickerViewDelegate {
    std::vector<std::string> heard;
    void datePickerViewPickDate(OstraDatePickerViewBase&, core::Date) override { heard.push_back("date"); }
    void datePickerViewPickTimezone(OstraDatePickerViewBase&, const core::TimeZone& zone) override {
        heard.push_back(zone.name());
    }
};

std::string zonePlist(const std::vector<std::array<std::string, 3>>& rows) {
    std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>timezones</key><array>";
    for (const auto& r : rows)
        body += "<dict><key>tz_name</key><string>" + r[0] + "</string><key>tz_ofst</key><string>" + r[1] +
                "</string><key>places</key><string>" + r[2] + "</string></dict>";
    return body + "</array></dict></plist>\n";
}

class DateSheetTest : public InputsTest {
protected:
    std::shared_ptr<OstraDatePickerView> loadSheet(const std::shared_ptr<SheetListener>& listener) {
        auto objects = ui::Nib::loadNibNamed("OstraDatePickerView", ui::Value());
        auto sheet = objects.empty() ? nullptr : objects.front().object<OstraDatePickerView>();
        if (!sheet) return nullptr;
        sheet->delegate = listener;
        sheet->showInView(window);
        settle();
        return sheet;
    }
};

TEST_F(DateSheetTest, TheZoneWheelReturnsThePresetOrTheChosenRow) {
    ownBundle({{"timezone.plist", zonePlist({{"Europe/Zurich", "GMT+01:00", "Zürich, Bern"},
                                             {"Asia/Shanghai", "GMT+08:00", "Shanghai"},
                                             {"Asia/Tokyo", "A", "B"}})}});
    auto listener = std::make_shared<SheetListener>();
    auto sheet = loadSheet(listener);
    ASSERT_TRUE(sheet);
    ASSERT_EQ(3u, OstraDatePickerView::zoneTable().size());
    auto row = std::dynamic_pointer_cast<ui::Label>(sheet->zoneWheel->viewForRow(2, 0));
    ASSERT_TRUE(row);
    EXPECT_EQ("A  B", row->text());

    // A preset name opens at its row (its owner opens the zones so); OK
    // returns it, the sheet stays for its owner to remove.
    sheet->setSelectTimeZoneName("Asia/Shanghai");
    sheet->doClickTimeZoneBtn();
    EXPECT_EQ(1, sheet->zoneWheel->selectedRowInComponent(0));
    EXPECT_TRUE(sheet->picker->isHidden());
    ASSERT_TRUE(ui::sim::tap(sheet->okBtn));
    // Another row by a finger.
    sheet->zoneWheel->spinToRow(0, 0);
    ASSERT_TRUE(ui::sim::tap(sheet->okBtn));
    // A name not in the table leaves the wheel where it was.
    sheet->setSelectTimeZoneName("Mars/Olympus");
    sheet->doClickTimeZoneBtn();
    EXPECT_EQ(0, sheet->zoneWheel->selectedRowInComponent(0));
    EXPECT_EQ(0, sheet->selectTimeZone);
    // The date picker answers with the date.
    ASSERT_TRUE(ui::sim::tap(sheet->dateBtn));
    ASSERT_TRUE(ui::sim::tap(sheet->okBtn));
    EXPECT_EQ((std::vector<std::string>{"Asia/Shanghai", "Europe/Zurich", "date"}), listener->heard);
    EXPECT_TRUE(sheet->superview() != nullptr);

    // Cancel takes the sheet away and tells nobody.
    ASSERT_TRUE(ui::sim::tap(sheet->cancelBtn));
    settle();
    EXPECT_EQ(nullptr, sheet->superview());
    EXPECT_EQ(3u, listener->heard.size());
}

TEST_F(DateSheetTest, BadTablesAndRowsSendNothing) {
    struct Case {
        const char* name;
        std::string plist;
        size_t rows;
    };
    const std::vector<Case> cases = {
        {"missing", "", 0},
        {"not a property list", "timezones = none", 0},
        {"a list at the root", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>", 0},
        {"a zone the platform does not know", zonePlist({{"Nowhere/Atlantis", "GMT+13:00", "Atlantis"}}), 1},
    };
    for (const auto& c : cases) {
        if (c.plist.empty()) ownBundle({});
        else ownBundle({{"timezone.plist", c.plist}});
        auto listener = std::make_shared<SheetListener>();
        auto sheet = loadSheet(listener);
        ASSERT_TRUE(sheet) << c.name;
        EXPECT_EQ(c.rows, OstraDatePickerView::zoneTable().size()) << c.name;
        EXPECT_EQ(static_cast<int>(c.rows), sheet->zoneWheel->numberOfRowsInComponent(0)) << c.name;
        sheet->doClickTimeZoneBtn();
        ASSERT_TRUE(ui::sim::tap(sheet->okBtn)) << c.name;
        // A row chosen before the shared table was read again, shorter.
        sheet->selectTimeZone = 5;
        ASSERT_TRUE(ui::sim::tap(sheet->okBtn)) << c.name;
        EXPECT_TRUE(listener->heard.empty()) << c.name;
        sheet->removeFromSuperview();
        core::Bundle::setRoot(home.root() / "Other");
    }
}

TEST_F(DateSheetTest, TheBundledTableNamesZonesThePlatformKnows) {
    // The app's own table: every row makes a zone.
    OstraDatePickerView::reloadZoneTable();
    ASSERT_FALSE(OstraDatePickerView::zoneTable().empty());
    for (const auto& entry : OstraDatePickerView::zoneTable())
        EXPECT_TRUE(core::TimeZone::timeZoneWithName(entry.name).has_value()) << entry.name;
    // And the bundled currency table has codes before its commas.
    const auto lines = OstraPriceInputView::readCurrencies();
    ASSERT_FALSE(lines.empty());
    for (const auto& line : lines) {
        if (line.empty()) continue;
        EXPECT_EQ(3u, line.find(',')) << line;
    }
}

}  // namespace
}  // namespace itinerarytest
