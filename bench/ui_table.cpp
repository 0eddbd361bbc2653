// Scrolling a table of 10,000 self-sized label rows through its whole
// height, one 568-point screen per step, beside the same visible cells laid
// out by hand (no table: heights precomputed, rows found by binary search).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableView.h"

namespace {

using namespace ui;

// Times loading and scrolling of a table whose row heights come from the cells' own content, and
// the cost of placing such cells without it. Setup joins the table to Notes, which fills NoteCell
// rows and measures their heights on a separate sizing cell. The hand-placed loop starts from the
// same Setup, reads the row heights from its table before timing, then reuses a fixed pool of
// NoteCell objects. Both scrolling loops move by the same rule, so a change to the step in one
// must be made in the other.
constexpr int kRows = 10000;
constexpr double kScreen = 568;

// Lengths vary from 4 to 26 words so that rows wrap to different heights. Row 45 gives "Day 3:"
// and 26 words (45 % 23 = 22), starting at words[5], "tea".
std::string textOf(int row) {
    static const char* words[] = {"Kyoto", "temple", "morning", "walk", "旅行", "tea", "river", "lanterns"};
    std::string s = "Day " + std::to_string(row / 20 + 1) + ":";
    for (int i = 0; i < 4 + row % 23; ++i) s += std::string(" ") + words[(row + i) % 8];
    return s;
}

// A wrapping label 8 points from the content's edges.
class NoteCell : public TableViewCell {
public:
    NoteCell(TableViewCellStyle style, std::string id) : TableViewCell(style, std::move(id)) {
        note->numberOfLines = 0;
        note->setFont(gfx::Font::systemFontOfSize(15));
        contentView()->addSubview(note);
        // Puts the content's bottom 8 points below the label's. With the label's top at 8, the
        // content is the text height plus 16.
        contentView()->addConstraint(LayoutConstraint::constraintWithItem(
            contentView(), LayoutAttribute::Bottom, LayoutRelation::Equal, note, LayoutAttribute::Bottom, 1, 8));
    }
    void layoutSubviews() override {
        // The base class lays out first, because the label's width is taken from the content
        // view's bounds afterwards.
        TableViewCell::layoutSubviews();
        double w = contentView()->bounds().width() - 2 * TableViewCell::kMargin;
        note->setFrame({TableViewCell::kMargin, 8, w, std::ceil(note->sizeThatFits({w, 0}).height)});
    }
    std::shared_ptr<Label> note = Label::create();
};

class Notes : public TableViewDataSource, public TableViewDelegate {
public:
    std::vector<std::string> texts;
    int numberOfRowsInSection(TableView&, int) override { return int(texts.size()); }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, const IndexPath& p) override {
        // The cast is unchecked, so "note" must stay registered to NoteCell.
        auto cell = std::static_pointer_cast<NoteCell>(t.dequeueReusableCellWithIdentifier("note", p));
        cell->note->setText(texts[p.row]);
        return cell;
    }
    std::optional<double> heightForRowAtIndexPath(TableView& t, const IndexPath& p) override {
        // The text goes into the sizing cell before it is measured, since that cell still holds
        // the text of the last row asked about.
        auto sizing = std::static_pointer_cast<NoteCell>(t.sizingCellForReuseIdentifier("note"));
        sizing->note->setText(texts[p.row]);
        return sizing->fittingHeightForWidth(t.bounds().width());
    }
};

struct Setup {
    std::shared_ptr<Notes> notes = std::make_shared<Notes>();
    std::shared_ptr<TableView> table = TableView::create({0, 0, 320, kScreen});
    Setup() {
        for (int i = 0; i < kRows; ++i) notes->texts.push_back(textOf(i));
        // The cell class is registered before the first layout, as both Notes callbacks ask the
        // table for "note" cells.
        table->registerClass<NoteCell>("note");
        table->setDataSource(notes);
        table->setDelegate(notes);
        table->layoutIfNeeded();
    }
};

void BM_TableLoad10000SelfSizedRows(benchmark::State& state) {
    Setup s;
    for (auto _ : state) {
        s.table->reloadData();
        benchmark::DoNotOptimize(s.table->contentSize());
    }
}
BENCHMARK(BM_TableLoad10000SelfSizedRows)->Unit(benchmark::kMillisecond);

void BM_TableScrollOneScreenOfSelfSizedRows(benchmark::State& state) {
    Setup s;
    // The largest offset at which a full screen of content is still left.
    double end = s.table->contentSize().height - kScreen;
    double y = 0;
    for (auto _ : state) {
        // Goes back to the top when the next step would pass the end. With 2,000 points of content
        // the end is 1,432, so the offsets run 568, 1136, 0, and the last partial screen is
        // skipped.
        y = y + kScreen > end ? 0 : y + kScreen;
        s.table->setContentOffset({0, y});
        // Forces the layout inside the timed pass, so each step pays for its own new rows.
        s.table->layoutIfNeeded();
        benchmark::DoNotOptimize(s.table->subviews().size());
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_TableScrollOneScreenOfSelfSizedRows)->Unit(benchmark::kMicrosecond);

// Baseline: the same cells and heights, placed by hand.
void BM_HandLayoutOfTheSameVisibleCells(benchmark::State& state) {
    Setup s;
    // Running sums of the heights, with one extra entry for the total. Heights 40 and 60 give 0,
    // 40, 100, so a row's height is the difference between its neighbouring entries.
    std::vector<double> tops(kRows + 1, 0);
    for (int i = 0; i < kRows; ++i) tops[i + 1] = tops[i] + s.table->rectForRowAtIndexPath({0, i}).height();
    auto root = View::create({0, 0, 320, kScreen});
    root->setClipsToBounds(true);
    std::vector<std::shared_ptr<NoteCell>> cells;
    // The pool also limits what is shown: the fill loop stops at 20 rows even if the screen has
    // room for more.
    for (int i = 0; i < 20; ++i) {
        cells.push_back(std::make_shared<NoteCell>(TableViewCellStyle::Default, "note"));
        root->addSubview(cells.back());
    }
    double end = tops.back() - kScreen;
    double y = 0;
    for (auto _ : state) {
        y = y + kScreen > end ? 0 : y + kScreen;
        // Finds the first top beyond y and steps back one, to the row that contains y. With tops
        // 0, 40, 100, y = 39 gives row 0 and y = 40 gives row 1.
        int first = int(std::upper_bound(tops.begin(), tops.end(), y) - tops.begin()) - 1;
        size_t used = 0;
        for (int row = std::max(first, 0); row < kRows && tops[row] < y + kScreen && used < cells.size(); ++row) {
            auto& cell = cells[used++];
            cell->setHidden(false);
            cell->note->setText(s.notes->texts[row]);
            // Content positions become screen positions here, so a first row that is partly
            // scrolled off gets a negative top.
            cell->setFrame({0, tops[row] - y, 320, tops[row + 1] - tops[row]});
            // The label's frame is set only in layoutSubviews, so a reused cell must be laid out
            // again for its new text.
            cell->setNeedsLayout();
        }
        // Cells left over from a screen with more rows would otherwise still show their old text.
        for (size_t i = used; i < cells.size(); ++i) cells[i]->setHidden(true);
        root->layoutIfNeeded();
        benchmark::DoNotOptimize(used);
    }
}
BENCHMARK(BM_HandLayoutOfTheSameVisibleCells)->Unit(benchmark::kMicrosecond);

}  // namespace
