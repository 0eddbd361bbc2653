/*
 * Gives the shell small concrete screens whose logs, counters and public fields show which hooks
 * ran and in what order. An answer goes through tripNames, which cuts it down to names or nullopt.
 * The older screen keeps those names in trips and draws them in refresh(), while the newer list
 * turns them back into Json rows that its cells read. Both tables pull from that state through
 * their data source methods, so it has to be changed before reloadData. registerSamples must run
 * before a nib, cell or screen is asked for by name.
 */
#pragma once
// Sample screens on the shell's bases, shared by the shell tests and the
// shell benchmarks: an older screen listing trips from GET /sample/trips/
// (its nib built in code), a newer screen that records its start-up steps
// and keyboard events, and a newer pull-to-refresh list of trip cells.
// Answers look like {"trips": [{"name": "Kyoto"}, ...]}; anything else is
// the screens' empty state with an error text.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/RLInterfaceManager.h"
#include "app/shell/OstraViewControllerBase.h"
#include "app/shell/RLRefreshTableViewController.h"
#include "app/shell/RLTableViewCell.h"
#include "app/shell/ShellClasses.h"
#include "platform/core/Json.h"
#include "platform/ui/Label.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

namespace shellsample {

using Log = std::vector<std::string>;

// The names of an answer's trips; nullopt when the answer is not a list of trips.
inline std::optional<std::vector<std::string>> tripNames(const Json* json) {
    // The pointer may be null, so a caller without a response can pass what it has. A well-formed
    // answer with no trips gives an empty list, not nullopt, and the callers show an error text
    // only for nullopt.
    if (!json || !json->is_object()) return std::nullopt;
    const Json* trips = core::field(*json, "trips");
    if (!trips || !trips->is_array()) return std::nullopt;
    std::vector<std::string> names;
    for (const auto& trip : *trips) {
        // A bad entry is dropped alone instead of spoiling the list: [{"name": "Kyoto"}, 5,
        // {"name": ""}] gives just "Kyoto".
        if (!trip.is_object()) continue;
        auto name = core::stringValue(trip, "name");
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

inline std::shared_ptr<ui::Label> makeLabel(const ui::Rect& frame, double size) {
    auto label = ui::Label::create(frame);
    label->setFont(gfx::Font::systemFontOfSize(size));
    label->textColor = gfx::RGB(92, 92, 92);
    return label;
}

// ---- Older ----

class SampleTripsController : public OstraViewControllerBase, public ui::TableViewDataSource {
public:
    static constexpr const char* kNibName = "SampleTripsView";
    // Stamped on the request in loadModel() so that succeedCallback can tell its own answer from
    // another request's.
    static constexpr int kRequestTag = 7;
    static std::shared_ptr<SampleTripsController> initWithDefaultView() {
        return initWithNibName<SampleTripsController>(kNibName);
    }
    std::string className() const override { return "SampleTripsController"; }

    // Shared, so a copy of the pointer can still be read after the screen is gone.
    std::shared_ptr<Log> log = std::make_shared<Log>();
    // nullopt means nothing has been loaded yet, an empty list means loaded with nothing to show.
    // isModelLoaded() rests on that difference.
    std::optional<std::vector<std::string>> trips;
    bool alwaysLoaded = false;  // a screen with nothing to fetch
    std::string path = "/sample/trips/";
    std::string errorText;
    std::vector<double> keyboardHeights;
    // Outlets.
    std::shared_ptr<ui::Label> headerLabel;
    std::shared_ptr<ui::Label> emptyLabel;
    std::shared_ptr<ui::TableView> tripTable;

    bool isModelLoaded() override {
        log->push_back("isModelLoaded");
        return alwaysLoaded || trips.has_value();
    }
    // Only sends; the outcome arrives later in one of the callbacks below.
    void loadModel() override {
        log->push_back("loadModel");
        auto request = requestWithUrl(ostraAPIBase() + path);
        request->tag = kRequestTag;
        startAsyncRequest(request);
    }
    void modelDidLoad() override {
        OstraViewControllerBase::modelDidLoad();
        log->push_back("modelDidLoad");
        refresh();
    }
    // Only stores the outcome; the drawing is left to modelDidLoad(). The log entry comes before
    // the tag check, so an answer that is then ignored is logged too.
    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override {
        log->push_back("succeed");
        if (!request || request->tag != kRequestTag) return;
        auto names = tripNames(response ? response->responseDictionary() : nullptr);
        // A good answer also wipes the error text left by an earlier failure.
        errorText = names ? "" : "No trips to show";
        // A malformed answer becomes an empty list, not nullopt, so the model counts as loaded
        // from here on.
        trips = names.value_or(std::vector<std::string>{});
    }
    // Leaves trips as it was: after a first failure the model still counts as not loaded, and
    // after a later one the earlier rows stay. It draws the error text itself by calling
    // refresh().
    void failCallback(std::shared_ptr<OstraRequest>, const core::Error*, std::shared_ptr<OstraResponse>) override {
        log->push_back("fail");
        errorText = "Trips could not be loaded";
        refresh();
    }
    void cancelCallback(std::shared_ptr<OstraRequest>) override { log->push_back("cancel"); }
    void keyboardHeightChanged(double height, double) override { keyboardHeights.push_back(height); }

    void refresh() {
        // The outlets are null until the nib has been built, and an answer can come before that.
        if (!isViewLoaded()) return;
        size_t count = trips ? trips->size() : 0;
        // Only a count of one takes the singular: "0 trips", "1 trip", "2 trips".
        headerLabel->setText(std::to_string(count) + (count == 1 ? " trip" : " trips"));
        emptyLabel->setHidden(count > 0);
        // The text is set even while the label is hidden, so an error is visible only when there
        // are no rows.
        emptyLabel->setText(errorText.empty() ? "No trips yet" : errorText);
        tripTable->reloadData();
    }

    // Zero rows while trips is nullopt keeps cellForRowAtIndexPath, which dereferences trips
    // unchecked, from being asked for a row.
    int numberOfRowsInSection(ui::TableView&, int) override { return trips ? int(trips->size()) : 0; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& p) override {
        auto cell = table.dequeueReusableCellWithIdentifier("trip", p);
        cell->textLabel()->setText((*trips)[p.row]);
        return cell;
    }

    static void registerNib() {
        ui::Nib::registerNib(kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
            auto view = ui::View::create({0, 0, 320, 504});
            auto header = makeLabel({15, 10, 290, 24}, 17);
            // Starting at 44 with a height of 460, the table ends at 504, the bottom of the view,
            // and the mask stretches it with the view.
            auto table = ui::TableView::create({0, 44, 320, 460});
            table->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
            table->registerClass<ui::TableViewCell>("trip");
            auto empty = makeLabel({20, 200, 280, 40}, 15);
            empty->textAlignment = gfx::TextAlignment::Center;
            // Hidden until the first refresh() decides whether there is anything to list.
            empty->setHidden(true);
            view->addSubview(header);
            view->addSubview(table);
            view->addSubview(empty);
            // With an owner of another class the view is still built, but no outlet or data source
            // is connected.
            if (auto screen = nibOwner<SampleTripsController>(owner)) {
                screen->headerLabel = header;
                screen->emptyLabel = empty;
                screen->tripTable = table;
                table->setDataSource(screen);
            }
            return {ui::Value(view)};
        });
    }
};

// ---- Newer ----

class SampleNewerScreen : public RLViewController {
public:
    static constexpr const char* kClassName = "SampleNewerScreen";
    std::string className() const override { return kClassName; }

    std::shared_ptr<Log> log = std::make_shared<Log>();
    // Read once, in configUI(), so it has to be set before the view is configured.
    bool wantsKeyboard = false;
    std::shared_ptr<ui::TextField> field;
    std::shared_ptr<ui::Button> sendButton;
    int dismissals = 0;

    void viewDidLoad() override {
        // The base runs first, so hooks it calls from its own viewDidLoad are logged ahead of this
        // entry.
        RLViewController::viewDidLoad();
        log->push_back("viewDidLoad");
    }
    void configUI() override {
        RLViewController::configUI();
        log->push_back("configUI");
        // The field and the button exist only from here on; dismissKeyboard() dereferences the
        // field and must not be called earlier.
        field = ui::TextField::create({20, 20, 280, 32});
        sendButton = ui::Button::create({20, 300, 80, 40});
        view()->addSubview(field);
        view()->addSubview(sendButton);
        if (wantsKeyboard) registerKeyboard();
    }
    void updateUI() override {
        RLViewController::updateUI();
        log->push_back("updateUI");
    }
    void loadData() override {
        RLViewController::loadData();
        log->push_back("loadData");
    }
    void keyboardWillShow(const core::Notification&) override { log->push_back("keyboardWillShow"); }
    void keyboardWillHide(const core::Notification&) override { log->push_back("keyboardWillHide"); }
    void dismissKeyboard() override {
        ++dismissals;
        field->resignFirstResponder();
    }
    // Taps on the send button keep the keyboard.
    bool shouldDismissKeyboard(const ui::Touch& touch) override { return touch.view.lock() != sendButton; }
};

class SampleTripCell : public RLTableViewCell {
public:
    // One name serves as the nib's name, the cell's reuse identifier and the key in the class
    // registry, so the three stay in step.
    static constexpr const char* kClassName = "SampleTripCell";
    static constexpr double kHeight = 60;
    using RLTableViewCell::RLTableViewCell;
    std::string className() const override { return kClassName; }

    std::shared_ptr<ui::Label> nameLabel;
    int layouts = 0;

    void updateUI() override {
        // Without Json data the text is blanked, so a reused cell does not go on showing its
        // former row's name.
        nameLabel->setText(data.get<Json>() ? core::stringValue(*data.get<Json>(), "name") : "");
        RLTableViewCell::updateUI();
    }
    // Counts instead of laying out and does not call the base, so the label keeps the frame the
    // nib gave it.
    void layoutUI() override { ++layouts; }
    static double heightWithData(const ui::Value&, const std::shared_ptr<ui::TableView>&) { return kHeight; }

    static void registerNib() {
        ui::Nib::registerNib(kClassName, [](const ui::Value&) -> std::vector<ui::Value> {
            auto cell = std::make_shared<SampleTripCell>(ui::TableViewCellStyle::Default, kClassName);
            cell->setFrame({0, 0, 320, kHeight});
            // 18 points above and 24 of height leave 18 below in a cell 60 high, which centres the
            // label.
            cell->nameLabel = makeLabel({15, 18, 290, 24}, 16);
            cell->contentView()->addSubview(cell->nameLabel);
            return {ui::Value(cell)};
        });
    }
};

class SampleTripTable : public RLRefreshTableViewController {
public:
    static constexpr const char* kClassName = "SampleTripTable";
    std::string className() const override { return kClassName; }

    std::shared_ptr<Log> log = std::make_shared<Log>();
    // What the table shows, one object with a "name" per row. Row counts, cells and heights all
    // index into it.
    std::vector<Json> rows;
    bool fetch = true;  // false: the rows given are the data
    std::string errorText;

    // Cells are known before the table first asks (at its first layout).
    void viewDidLoad() override {
        RLRefreshTableViewController::viewDidLoad();
        RLTableViewCell::registerTableView<SampleTripCell>(table());
    }
    void loadData() override {
        RLRefreshTableViewController::loadData();
        log->push_back("loadData");
        if (!fetch) {
            // Ends in the same updateUI() as a good answer, so the given rows are drawn without a
            // request.
            updateUI();
            return;
        }
        // The request can outlive the screen. A strong reference in the callbacks would keep the
        // screen alive until the answer came.
        std::weak_ptr<SampleTripTable> weak = sharedAs<SampleTripTable>();
        // Straight from the network: a cached page is no refresh.
        RLInterfaceManager::shared()->get(
            "sample/trips/", Json::object(), false,
            [weak](const std::shared_ptr<RLJSONRequestOperation>&, Json& json) {
                auto self = weak.lock();
                if (!self) return;
                // Cleared before the answer is judged, so a malformed one ends as an empty list
                // with an error text, by way of updateUI() and not updateUIWithError().
                self->rows.clear();
                auto names = tripNames(&json);
                self->errorText = names ? "" : "No trips to show";
                for (const auto& name : names.value_or(std::vector<std::string>{}))
                    self->rows.push_back({{"name", name}});
                self->updateUI();
            },
            [weak](const std::optional<std::string>& message, const std::optional<core::Error>& error) {
                auto self = weak.lock();
                if (!self) return;
                // The rows are left alone, so a failed refresh does not empty a list already
                // loaded.
                self->errorText = message.value_or("Trips could not be loaded");
                // The error goes on as a pointer into the callback's argument, null when there is
                // none, and is valid only during this call.
                self->updateUIWithError(error ? &*error : nullptr, self->errorText);
            });
    }
    void updateUI() override {
        RLRefreshTableViewController::updateUI();
        log->push_back("updateUI");
        // The table may not exist yet; the rows are then read when it first asks.
        if (auto t = table()) t->reloadData();
    }

    int numberOfRowsInSection(ui::TableView&, int) override { return int(rows.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& p) override {
        auto cell = std::dynamic_pointer_cast<SampleTripCell>(
            table.dequeueReusableCellWithIdentifier(RLTableViewCell::reuseIdentifierOf<SampleTripCell>(), p));
        // The cast gives null when the table hands out a cell of another class.
        if (!cell) return nullptr;
        // The data goes in before updateUI(), which reads it. The screen is handed over weakly, so
        // the cell does not keep its own screen alive.
        cell->data = rows[p.row];
        cell->setViewController(weakAs<ui::ViewController>());
        cell->updateUI();
        return cell;
    }
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override {
        return SampleTripCell::heightWithData(rows[p.row], table());
    }
};

// Registers the shell's classes and the samples (once per process: the
// registry, nibs and storyboards outlive test resets).
inline void registerSamples() {
    // The initialiser of a static local runs on the first call only, so each later call does
    // nothing.
    static bool done = [] {
        shell::registerShellClasses();
        SampleTripsController::registerNib();
        shell::registerOlderScreen<SampleTripsController>("SampleTripsController");
        SampleTripCell::registerNib();
        ui::ClassRegistry::shared().registerClass<SampleTripCell, RLTableViewCell>(SampleTripCell::kClassName);
        shell::registerNewerScreen<SampleNewerScreen>(SampleNewerScreen::kClassName);
        shell::registerNewerScreen<SampleTripTable>(SampleTripTable::kClassName);
        return true;
    }();
    (void)done;
}

// `count` trips named "Trip 1", "Trip 2", ...
inline Json sampleTrips(int count) {
    // Begun as an array so that a count of zero still gives a list, which tripNames reads as empty
    // and not as malformed.
    Json trips = Json::array();
    for (int i = 1; i <= count; ++i) trips.push_back({{"name", "Trip " + std::to_string(i)}});
    return Json{{"trips", trips}};
}

}  // namespace shellsample
