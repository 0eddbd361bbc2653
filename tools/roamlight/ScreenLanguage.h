#pragma once
// What the screen check's language rule needs: the content the service
// answered and the user typed (texts that may be in any language), and the
// texts of the English strings file that the Chinese interface must not
// show.
//
// Main thread only.
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace runner {

// The texts the app was given rather than wrote: every string of the
// service's JSON answers, and what the user typed. Bounded: past
// kMaxTexts or kMaxBytes the oldest are forgotten. A Han value an answer
// gives beside its English ("name" and "name_en") is kept apart: the
// English interface is to show the English one.
class ContentRecord {
public:
    static constexpr size_t kMaxTexts = 50000;
    static constexpr size_t kMaxBytes = 8 * 1024 * 1024;

    ContentRecord() = default;
    ~ContentRecord();
    ContentRecord(const ContentRecord&) = delete;
    ContentRecord& operator=(const ContentRecord&) = delete;

    // Records every answer the transport delivers from now on, until this
    // record goes.
    void listenToTransport();
    // Records the name of every group the photo library hands the app from
    // now on (its albums are named by the library's owner), until this
    // record goes.
    void listenToPhotoLibrary();
    // The strings of a JSON body (anything else holds none).
    void addAnswer(std::string_view body);
    void add(std::string_view text);
    void addTranslated(std::string_view text);
    // Whether `text` lies within a recorded text.
    bool contains(std::string_view text) const;
    // Whether `text` is a recorded text, whole.
    bool holds(std::string_view text) const { return texts_.count(std::string(text)) > 0; }
    // Whether `text` lies within a Han value given with its English.
    bool hasEnglishVersion(std::string_view text) const;
    size_t size() const { return order_.size(); }

private:
    std::unordered_set<std::string> texts_;
    std::unordered_set<std::string> translated_;
    std::deque<std::string> order_;
    size_t bytes_ = 0;
    bool listening_ = false;
    bool listeningToLibrary_ = false;
};

// The maximal runs of Han characters in a UTF-8 text.
std::vector<std::string> hanRuns(std::string_view text);

// The English interface texts the Chinese interface must not show: the
// values of the English strings file that the Chinese one does not have
// too, with "%@", "%d" and the like standing for any text, and a value of
// plural forms ("%@ day;%@ days") as each form.
class EnglishTexts {
public:
    struct Match {
        std::string key;
        std::string value;
        std::string span;  // the part of the text it matched
    };
    // From the bundle's "en" and "zh-Hans" tables.
    static const EnglishTexts& fromBundle();
    // From two tables of key and value (tests).
    EnglishTexts(const std::vector<std::pair<std::string, std::string>>& english,
                 const std::vector<std::pair<std::string, std::string>>& chinese);

    // The first English text within `text`, whole words at its ends.
    std::optional<Match> find(std::string_view text) const;
    // Whether the Chinese strings use the word themselves ("GPS", "App").
    bool chineseUses(const std::string& word) const { return chineseWords_.count(word) > 0; }

private:
    struct Pattern {
        std::string key, value;
        std::vector<std::string> pieces;  // literal parts, a format between each two
        bool openStart = false, openEnd = false;
    };
    void add(const std::string& key, const std::string& value);
    std::vector<Pattern> patterns_;
    // Patterns by a word of theirs (two or more ASCII letters).
    std::vector<std::pair<std::string, size_t>> byWord_;
    std::unordered_set<std::string> chineseWords_;
};

// The English words of a text in the Chinese interface that came from
// neither content (the parts of it that are whole recorded texts: a name, a
// city) nor the Chinese strings: "by" of "by demo".
std::vector<std::string> strayEnglishWords(std::string_view text, const ContentRecord& content,
                                           const EnglishTexts& english);

}  // namespace runner
