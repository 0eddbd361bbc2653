#include "app/model/RLCommentPages.h"

#include <algorithm>
#include <unordered_set>

#include "app/model/OstraCommentInfo.h"

std::string RLCommentPages::query(bool firstPage) const {
    return "start=" + std::to_string(firstPage ? 0 : fromServer_) + "&count=" + std::to_string(pageSize_);
}

bool RLCommentPages::nearEnd(double offsetY, double visibleHeight, double contentHeight) {
    return offsetY + 2 * visibleHeight >= contentHeight;
}

void RLCommentPages::countFrom(std::optional<int> total, size_t pageSize) {
    loading = false;
    if (total) {
        total_ = std::max(0, *total);
        return;
    }
    // A full page may have more behind it.
    total_ = static_cast<int>(fromServer_) + (pageSize >= static_cast<size_t>(pageSize_) ? 1 : 0);
}

void RLCommentPages::takeFirstPage(List& held, List page, std::optional<int> total) {
    fromServer_ = page.size();
    sentHere_ = 0;
    held = std::move(page);
    countFrom(total, held.size());
}

void RLCommentPages::takeNextPage(List& held, List page, std::optional<int> total) {
    const size_t got = page.size();
    // The comments sent from here step aside: the page comes before them,
    // and one the page holds takes its place there.
    sentHere_ = std::min(sentHere_, held.size());
    List sent(held.end() - static_cast<std::ptrdiff_t>(sentHere_), held.end());
    held.resize(held.size() - sentHere_);
    std::unordered_set<uint64_t> ids;
    for (const auto& c : held)
        if (c && c->commentId) ids.insert(c->commentId);
    for (auto& c : page) {
        if (!c || (c->commentId && !ids.insert(c->commentId).second)) continue;
        std::erase_if(sent, [&](const auto& s) { return s && s->commentId && s->commentId == c->commentId; });
        held.push_back(std::move(c));
    }
    sentHere_ = sent.size();
    held.insert(held.end(), sent.begin(), sent.end());
    fromServer_ += got;
    countFrom(total, got);
    // An empty page ends the thread whatever its count said.
    if (got == 0) total_ = std::min(total_, static_cast<int>(fromServer_));
}

void RLCommentPages::addSent(List& held, std::shared_ptr<OstraCommentInfo> comment) {
    if (!comment) return;
    // With the whole thread held the new comment is the server's last too.
    if (hasMore())
        ++sentHere_;
    else
        ++fromServer_;
    ++total_;
    held.push_back(std::move(comment));
}

bool RLCommentPages::remove(List& held, const std::shared_ptr<OstraCommentInfo>& comment) {
    auto at = std::find(held.begin(), held.end(), comment);
    if (at == held.end()) return false;
    const auto index = static_cast<size_t>(at - held.begin());
    if (index + sentHere_ >= held.size() && sentHere_ > 0)
        --sentHere_;
    else if (fromServer_ > 0)
        --fromServer_;
    total_ = std::max(0, total_ - 1);
    held.erase(at);
    return true;
}
