#pragma once
// A trip's comment thread held a page at a time, oldest first, as the phone's
// comments screen and the tablet's comments panel read it: the first page
// replaces what is held, each next page starts where the server's order
// held so far ends, and the screen asks for it while its last rows come
// near (`nearEnd`), one page in flight at a time.
//
// A comment sent from the screen is added at the end at once, though pages
// before it may still be on the server: pages arriving later go in before
// such comments, and a comment already held (by id) is not taken twice, so
// the sent one is met once when its page comes.
//
// The thread's size is the answer's "comment_count"; an answer without it
// counts one more page while its page came full.
//
// A trip's thread is read a page at a time here too (`tripPage`); a
// waypoint's replies come with its likers (OstraWaypoint::loadWaypointComments)
// and are held the same way, `kRepliesPageSize` at a time.
//
// Main loop only.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class OstraCommentInfo;
class OstraTrip;
namespace core {
class Error;
}

class RLCommentPages {
public:
    using List = std::vector<std::shared_ptr<OstraCommentInfo>>;
    // Comments in one answer of a trip's thread: the most the service sends at once.
    static constexpr int kPageSize = 1000;
    // Replies in one answer of a waypoint's thread.
    static constexpr int kRepliesPageSize = 50;

    explicit RLCommentPages(int pageSize = kPageSize) : pageSize_(pageSize) {}

    // The query of the next page ("start=<n>&count=<page size>"; the first
    // page's start is 0).
    [[nodiscard]] std::string query(bool firstPage) const;
    [[nodiscard]] int pageSize() const { return pageSize_; }
    // Whether the server holds comments past those held.
    [[nodiscard]] bool hasMore() const { return static_cast<long>(fromServer_) < total_; }
    // Whether a further page should be asked for now.
    [[nodiscard]] bool wantsNext() const { return hasMore() && !loading; }
    // Whether rows within a screen of the end show.
    [[nodiscard]] static bool nearEnd(double offsetY, double visibleHeight, double contentHeight);

    // A page in flight (set by the screen when it asks, cleared by take).
    bool loading = false;

    void takeFirstPage(List& held, List page, std::optional<int> total);
    void takeNextPage(List& held, List page, std::optional<int> total);
    // A comment sent from here, at the end.
    void addSent(List& held, std::shared_ptr<OstraCommentInfo> comment);
    // The comment gone from `held`; false when it was not there.
    bool remove(List& held, const std::shared_ptr<OstraCommentInfo>& comment);

    // GET "trips/<id>/comments/?<query>" through the newer client (two-step:
    // the stored page, then the fresh one, each to `success` on the main
    // loop): a page of the trip's thread and its "comment_count" when the
    // answer has it. Failure gets the client's (message, error).
    using PageBlock = std::function<void(List page, std::optional<int> total)>;
    using FailureBlock =
        std::function<void(const std::optional<std::string>& message, const std::optional<core::Error>& error)>;
    static void tripPage(const std::shared_ptr<OstraTrip>& trip, const std::string& query, PageBlock success,
                         FailureBlock failure);

private:
    void countFrom(std::optional<int> total, size_t pageSize);

    int pageSize_;
    int total_ = 0;
    // Comments of the server's order held: the next page starts there.
    size_t fromServer_ = 0;
    // Comments sent from here at the end of the list.
    size_t sentHere_ = 0;
};
