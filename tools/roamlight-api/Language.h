#pragma once
// The language the stand-in answers in, as the service does: the reader's
// "Accept-Language" (the newer request stack and the web view send it), else
// the language of the older stack's "User-Agent" ("Roamlight/<v>/zh (...)"),
// else English.
//
// The seeds hold both languages: places their "name" (Chinese) and "name_en",
// and texts.json pairs the service's own texts (section titles, level names,
// pages). An answer is put into the reader's language on its way out: a place
// answered in English has its "name_en" as its "name", and every text the
// phrase book knows in the other language (alone, or as a part of a list
// joined by " · ", ", " ...) is said in the reader's. Keys ending "_en" keep
// their English. Texts the book does not know (user content) stay as written.
#include <filesystem>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "tools/roamlight-api/Http.h"

namespace standin {

enum class Language { English, Chinese };

Language languageOf(const Request& request);

class Phrasebook {
public:
    // The places of places.json and the pairs of texts.json under `seedDir`;
    // a missing or broken file adds nothing.
    static Phrasebook fromSeeds(const std::filesystem::path& seedDir);
    void add(const std::string& english, const std::string& chinese);
    // A place's "name_en" and "name" (Chinese), when both are given.
    void addPlace(const Json& place);
    // `text` in `language`: a known text (blanks about it kept), or a joined
    // list whose parts are all known, or whose known parts are places;
    // anything else as it is.
    std::string say(const std::string& text, Language language) const;
    bool empty() const { return toChinese_.empty(); }

private:
    const std::string* find(const std::string& text, Language language) const;
    std::unordered_map<std::string, std::string> toEnglish_, toChinese_;
    std::unordered_set<std::string> places_;  // names of places, in both languages
};

// The book answers use (set by the server when it starts; empty before).
void setPhrasebook(Phrasebook book);
const Phrasebook& phrasebook();

// `english` in the request's language, for texts a route writes itself.
std::string say(const Request& request, const std::string& english);

// A JSON answer in `language` (see above); any other answer as it is.
Answer inLanguage(Answer answer, Language language);

}  // namespace standin
