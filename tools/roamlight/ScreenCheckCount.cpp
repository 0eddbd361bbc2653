// The check's rule for counts over lists: count.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "platform/core/Format.h"
#include "platform/http/Transport.h"
#include "platform/core/Queues.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "tools/roamlight/Runner.h"
#include "tools/roamlight/ScreenCheckRules.h"
#include "tools/roamlight/ScreenScene.h"

namespace runner {

namespace {

// A title this far above a list at most heads it (a bar's, a pane's).
constexpr double kHeadingGap = 24;

// How a heading states a count: after its title in brackets ("Following
// (2)", "关注（2）"), or before one word naming what is counted ("5
// comments", "5 条评论").
enum class CountForm { Bracketed, BeforeAWord };
struct StatedCount {
    int count = 0;
    CountForm form = CountForm::Bracketed;
};

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool startsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// The digits (at most four) at the start of `text`, taken off it.
std::optional<int> leadingNumber(std::string_view& text) {
    size_t n = 0;
    while (n < text.size() && n < 5 && text[n] >= '0' && text[n] <= '9') ++n;
    if (n == 0 || n > 4) return std::nullopt;
    const int value = std::stoi(std::string(text.substr(0, n)));
    text.remove_prefix(n);
    return value;
}

std::optional<StatedCount> statedCount(std::string_view text) {
    text = trimmed(text);
    // Bracketed: "Title (N)".
    for (const auto& [open, close] : {std::pair<std::string_view, std::string_view>{"(", ")"}, {"（", "）"}}) {
        if (!endsWith(text, close)) continue;
        std::string_view inner = text.substr(0, text.size() - close.size());
        const size_t at = inner.rfind(open);
        if (at == std::string_view::npos || trimmed(inner.substr(0, at)).empty()) continue;
        std::string_view digits = trimmed(inner.substr(at + open.size()));
        auto count = leadingNumber(digits);
        if (count && digits.empty()) return StatedCount{*count, CountForm::Bracketed};
    }
    // "N word": one word of letters, or of characters beyond ASCII.
    auto count = leadingNumber(text);
    if (!count) return std::nullopt;
    if (startsWith(text, " ")) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    const bool letters = std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
    const bool wide = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (!letters && !wide) return std::nullopt;
    return StatedCount{*count, CountForm::BeforeAWord};
}

// The list a node lies in directly (no list between them), or nullptr.
std::shared_ptr<ui::ScrollView> listHolding(const Scene& scene, int node) {
    for (int k = scene.nodes()[static_cast<size_t>(node)].parent; k >= 0; k = scene.nodes()[static_cast<size_t>(k)].parent) {
        const auto& view = scene.nodes()[static_cast<size_t>(k)].view;
        if (std::dynamic_pointer_cast<ui::TableView>(view) || std::dynamic_pointer_cast<ui::CollectionView>(view))
            return std::static_pointer_cast<ui::ScrollView>(view);
    }
    return nullptr;
}

bool isCell(const std::shared_ptr<ui::View>& view) {
    return std::dynamic_pointer_cast<ui::TableViewCell>(view) || std::dynamic_pointer_cast<ui::CollectionViewCell>(view);
}

bool holdsText(const Scene& scene, int node) {
    for (int k = node; k < scene.nodes()[static_cast<size_t>(node)].end; ++k)
        if (!shownText(scene.nodes()[static_cast<size_t>(k)].view).empty()) return true;
    return false;
}

// The entries a row shows: the tiles laid side by side in it (views of one
// class and size, no control or text of their own, each holding a text),
// else the row itself.
int entriesOfRow(const Scene& scene, int cell) {
    const auto& nodes = scene.nodes();
    int most = 1;
    for (int k = cell; k < nodes[static_cast<size_t>(cell)].end; ++k) {
        int tiles = 0;
        std::string kind;
        gfx::Size size;
        bool alike = true;
        for (int c = k + 1; c < nodes[static_cast<size_t>(k)].end; c = nodes[static_cast<size_t>(c)].end) {
            const auto& child = nodes[static_cast<size_t>(c)];
            const auto& view = child.view;
            if (child.shown.isEmpty() || std::dynamic_pointer_cast<ui::Control>(view) ||
                std::dynamic_pointer_cast<ui::Label>(view) || c + 1 >= child.end || !holdsText(scene, c))
                continue;
            const gfx::Size own = child.rect.size;
            if (tiles == 0) {
                kind = view->className();
                size = own;
            } else if (view->className() != kind || std::abs(own.width - size.width) > 1 ||
                       std::abs(own.height - size.height) > 1) {
                alike = false;
            }
            ++tiles;
        }
        if (alike && tiles >= 2) most = std::max(most, tiles);
    }
    return most;
}

struct ListRows {
    int entries = 0;
    std::vector<int> bySection;  // entries by section
};

ListRows rowsShown(const Scene& scene, int list) {
    const auto& nodes = scene.nodes();
    const auto& view = nodes[static_cast<size_t>(list)].view;
    auto table = std::dynamic_pointer_cast<ui::TableView>(view);
    auto grid = std::dynamic_pointer_cast<ui::CollectionView>(view);
    ListRows rows;
    rows.bySection.assign(static_cast<size_t>(table ? table->numberOfSections() : grid->numberOfSections()), 0);
    for (int k = list + 1; k < nodes[static_cast<size_t>(list)].end; ++k) {
        const auto& node = nodes[static_cast<size_t>(k)];
        if (!isCell(node.view) || listHolding(scene, k) != view) continue;
        std::optional<ui::IndexPath> path;
        if (table) path = table->indexPathForCell(std::static_pointer_cast<ui::TableViewCell>(node.view));
        else path = grid->indexPathForCell(std::static_pointer_cast<ui::CollectionViewCell>(node.view));
        if (!path || path->section < 0 || path->section >= static_cast<int>(rows.bySection.size())) continue;
        const int entries = entriesOfRow(scene, k);
        rows.entries += entries;
        rows.bySection[static_cast<size_t>(path->section)] += entries;
    }
    return rows;
}

int rowsInSection(const std::shared_ptr<ui::View>& view, int section) {
    if (auto table = std::dynamic_pointer_cast<ui::TableView>(view)) return table->numberOfRowsInSection(section);
    return std::static_pointer_cast<ui::CollectionView>(view)->numberOfItemsInSection(section);
}

// Whether the list is wholly loaded: nothing loads, and every row it has
// is in view (it scrolls no further than what shows).
bool whollyLoaded(const Scene& scene, int list, const ListRows& rows) {
    if (http::Transport::shared().activeTransfers() > 0 || core::backgroundWorkPending()) return false;
    const auto& view = scene.nodes()[static_cast<size_t>(list)].view;
    auto scroll = std::static_pointer_cast<ui::ScrollView>(view);
    const auto& node = scene.nodes()[static_cast<size_t>(list)];
    if (scroll->contentSize().height > node.shown.height() + 1 || scroll->contentSize().width > node.shown.width() + 1)
        return false;
    for (int k = list; k < node.end; ++k)
        if (turnsAsLoading(scene.nodes()[static_cast<size_t>(k)].view)) return false;
    int rowsHeld = 0;
    for (size_t s = 0; s < rows.bySection.size(); ++s) rowsHeld += rowsInSection(view, static_cast<int>(s));
    // Every row is drawn (tiles may make them more entries, never fewer).
    int cells = 0;
    for (int k = list + 1; k < node.end; ++k)
        if (isCell(scene.nodes()[static_cast<size_t>(k)].view) && listHolding(scene, k) == view) ++cells;
    return cells == rowsHeld;
}

void judge(const Scene& scene, CountMemory& memory, int heading, int count, int shown, bool loaded, int list,
           std::vector<CheckFinding>& findings) {
    const auto& nodes = scene.nodes();
    const bool judged = memory.judges(nodes[static_cast<size_t>(heading)].view,
                                      nodes[static_cast<size_t>(list)].view.get(), count, shown);
    if (!judged || shown == count || (shown < count && !loaded)) return;
    auto finding = findingAbout(
        CheckRule::Count, nodes[static_cast<size_t>(heading)].view,
        core::format("it states %d, but %@ under it shows %d %@", count, describeView(nodes[static_cast<size_t>(list)].view),
                     shown, shown == 1 ? "entry" : "entries"));
    setOther(finding, nodes[static_cast<size_t>(list)].view);
    findings.push_back(std::move(finding));
}

// Whether no other text stands beside the node over the list's width: a
// count among others ("5 days", "622 km", "5 likes") is a figure, not a
// heading.
bool aloneOnItsLine(const Scene& scene, int node, int list) {
    const auto& nodes = scene.nodes();
    const gfx::Rect own = nodes[static_cast<size_t>(node)].rect;
    const gfx::Rect span = nodes[static_cast<size_t>(list)].rect;
    for (size_t j = 0; j < nodes.size(); ++j) {
        const int k = static_cast<int>(j);
        if (nodes[j].window != nodes[static_cast<size_t>(node)].window || scene.isWithin(k, node) ||
            scene.isWithin(node, k) || shownText(nodes[j].view).empty() || nodes[j].shown.isEmpty())
            continue;
        const gfx::Rect other = nodes[j].rect;
        const double band = std::min(own.maxY(), other.maxY()) - std::max(own.minY(), other.minY());
        if (band < std::min(own.height(), other.height()) / 2) continue;
        if (other.maxX() <= span.minX() || other.minX() >= span.maxX()) continue;
        return false;
    }
    return true;
}

// The count a text of the node states as a heading over the list, once
// (a button's title is its label's).
std::optional<int> headingCount(const Scene& scene, int node, int list) {
    const auto& nodes = scene.nodes();
    // A header's text scrolled out of sight heads nothing the eye reads (nor
    // are the figures beside it seen, to tell it for one of them).
    if (!eyeSees(scene, node)) return std::nullopt;
    const std::string text = shownText(nodes[static_cast<size_t>(node)].view);
    if (text.empty()) return std::nullopt;
    for (int k = node + 1; k < nodes[static_cast<size_t>(node)].end; ++k)
        if (shownText(nodes[static_cast<size_t>(k)].view) == text) return std::nullopt;
    auto stated = statedCount(text);
    if (!stated || (stated->form == CountForm::BeforeAWord && !aloneOnItsLine(scene, node, list))) return std::nullopt;
    return stated->count;
}

// The texts heading the list from just above it (its bar's title, a
// pane's title), nearest first.
std::vector<int> headingsAbove(const Scene& scene, int list) {
    const auto& nodes = scene.nodes();
    const gfx::Rect area = nodes[static_cast<size_t>(list)].shown;
    std::vector<int> out;
    for (size_t k = 0; k < nodes.size(); ++k) {
        const int index = static_cast<int>(k);
        const auto& node = nodes[k];
        if (node.window != nodes[static_cast<size_t>(list)].window || scene.isWithin(index, list) || node.shown.isEmpty())
            continue;
        if (node.shown.maxY() > area.minY() + 1 || node.shown.maxY() < area.minY() - kHeadingGap) continue;
        if (node.shown.minX() < area.minX() - 1 || node.shown.maxX() > area.maxX() + 1) continue;
        if (shownText(node.view).empty() || !eyeSees(scene, index)) continue;
        out.push_back(index);
    }
    return out;
}

}  // namespace

bool CountMemory::judges(const std::shared_ptr<ui::View>& heading, const ui::View* list, int count, int entries) {
    if (said_.size() > 256)
        std::erase_if(said_, [](const auto& entry) { return entry.second.heading.expired(); });
    Said& before = said_[heading.get()];
    const bool kept = before.heading.lock() == heading && before.list == list && before.entries == entries;
    // It agreed with these very entries, or moved from them before.
    const bool inPlace = kept && count != entries && (before.inPlace || before.count == before.entries);
    before = Said{heading, list, count, entries, inPlace};
    return !inPlace;
}

void checkCounts(const Scene& scene, CountMemory& memory, std::vector<CheckFinding>& findings) {
    const auto& nodes = scene.nodes();
    for (size_t i = 0; i < nodes.size(); ++i) {
        const int list = static_cast<int>(i);
        const auto& view = nodes[i].view;
        auto table = std::dynamic_pointer_cast<ui::TableView>(view);
        if (!table && !std::dynamic_pointer_cast<ui::CollectionView>(view)) continue;
        if (!eyeSees(scene, list)) continue;
        const ListRows rows = rowsShown(scene, list);
        const bool loaded = whollyLoaded(scene, list, rows);
        // Its sections' headers count their sections.
        if (table) {
            for (int s = 0; s < static_cast<int>(rows.bySection.size()); ++s) {
                auto header = table->headerViewForSection(s);
                const int top = header ? scene.indexOf(header.get()) : -1;
                if (top < 0) continue;
                for (int k = top; k < nodes[static_cast<size_t>(top)].end; ++k)
                    if (auto count = headingCount(scene, k, list))
                        judge(scene, memory, k, *count, rows.bySection[static_cast<size_t>(s)], loaded, list, findings);
            }
            if (auto header = table->tableHeaderView()) {
                const int top = scene.indexOf(header.get());
                for (int k = top; top >= 0 && k < nodes[static_cast<size_t>(top)].end; ++k)
                    if (auto count = headingCount(scene, k, list))
                        judge(scene, memory, k, *count, rows.entries, loaded, list, findings);
            }
        }
        for (int heading : headingsAbove(scene, list))
            if (auto count = headingCount(scene, heading, list))
                judge(scene, memory, heading, *count, rows.entries, loaded, list, findings);
    }
}

}  // namespace runner
