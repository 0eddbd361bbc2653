/*
 * Puts the texts of a JSON answer into the reader's language, English or Chinese, by looking them
 * up in a book of pairs. Phrasebook::fromSeeds fills a book from seed files, and setPhrasebook
 * puts it in a slot that threads share under a mutex. inLanguage and say() get the current book
 * from phrasebook() and read it without the lock, since a book in the slot is const. A text the
 * book does not know stays as it is.
 */
#include "tools/roamlight-api/Language.h"

#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/Strings.h"

namespace standin {

namespace {

bool startsChinese(std::string_view untrimmed) {
    const std::string tag = core::trimSpacesAndTabs(untrimmed);
    // The third character keeps longer codes out: "zh-CN", "zh_TW" and "zh;q=0.8" are Chinese,
    // "zha" is not.
    return tag.size() >= 2 && (tag[0] == 'z' || tag[0] == 'Z') && (tag[1] == 'h' || tag[1] == 'H') &&
           (tag.size() == 2 || tag[2] == '-' || tag[2] == '_' || tag[2] == ';');
}

// Lists the service joins place names with.
constexpr std::string_view kJoins[] = {" · ", " • ", ", ", "、", " / "};

std::mutex& bookMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<const Phrasebook>& bookSlot() {
    // Starts as an empty book, so phrasebook() has one to return before any setPhrasebook. Hold
    // bookMutex while touching the slot.
    static std::shared_ptr<const Phrasebook> book = std::make_shared<Phrasebook>();
    return book;
}

Json readSeed(const std::filesystem::path& path) {
    // A missing or malformed seed file counts as an empty one: the book lacks its pairs and
    // nothing is reported.
    auto text = core::readText(path);
    if (!text) return Json::object();
    auto parsed = core::parseJson(*text);
    return parsed.ok() ? *parsed : Json::object();
}

void addPlacesOf(Phrasebook& book, const Json& node) {
    if (node.is_array()) {
        for (const auto& item : node) addPlacesOf(book, item);
    } else if (node.is_object()) {
        book.addPlace(node);
        for (const auto& [key, value] : node.items())
            if (value.is_structured()) addPlacesOf(book, value);
    }
}

bool keepsEnglish(std::string_view key) { return key.size() > 3 && key.substr(key.size() - 3) == "_en"; }

void localize(Json& node, Language language, const Phrasebook& book) {
    if (node.is_array()) {
        for (auto& item : node) localize(item, language, book);
        return;
    }
    if (node.is_string()) {
        node = book.say(node.get<std::string>(), language);
        return;
    }
    if (!node.is_object()) return;
    if (language == Language::English) {
        // A place carries both names: in English its name is the English one.
        const auto name = node.find("name"), english = node.find("name_en");
        // Done before the walk below, so the place's own "name_en" is used rather than the book's
        // pair, which may come from another place of the same name.
        if (name != node.end() && english != node.end() && name->is_string() && english->is_string() &&
            !english->get<std::string>().empty())
            *name = *english;
    }
    // Values under keys ending in "_en" are left alone, else a Chinese reader would get "name_en"
    // in Chinese as well.
    for (auto it = node.begin(); it != node.end(); ++it)
        if (!keepsEnglish(it.key())) localize(it.value(), language, book);
}

}  // namespace

Language languageOf(const Request& request) {
    if (auto accept = request.header("Accept-Language"); accept && !core::trimSpacesAndTabs(*accept).empty()) {
        // Only the first tag counts and weights are not read: "en-US,zh;q=0.9" is English. A
        // header that is not blank settles it without the agent.
        const std::string first = core::split(*accept, ",").front();
        return startsChinese(first) ? Language::Chinese : Language::English;
    }
    // The older stack names its language in its agent: "Roamlight/<version>/<zh|en> (...)".
    if (auto agent = request.header("User-Agent"); agent && agent->rfind("Roamlight/", 0) == 0) {
        const auto parts = core::split(agent->substr(0, agent->find(' ')), "/");
        if (parts.size() >= 3 && startsChinese(parts[2])) return Language::Chinese;
    }
    return Language::English;
}

Phrasebook Phrasebook::fromSeeds(const std::filesystem::path& seedDir) {
    Phrasebook book;
    // The order of the files is their rank: add() keeps the first pair of a text, so places.json
    // prevails over trips.json, and both over texts.json.
    addPlacesOf(book, readSeed(seedDir / "places.json"));
    // The trips' sights named in both languages (their addresses name them too).
    addPlacesOf(book, readSeed(seedDir / "trips.json"));
    const Json texts = readSeed(seedDir / "texts.json");
    for (const auto& pair : core::arrayValue(texts, "texts")) {
        const std::string en = core::stringValue(pair, "en"), zh = core::stringValue(pair, "zh");
        if (!en.empty() && !zh.empty()) book.add(en, zh);
    }
    return book;
}

void Phrasebook::add(const std::string& english, const std::string& chinese) {
    // The first pair of a text wins: a name two places share keeps one translation.
    toChinese_.emplace(english, chinese);
    // Each direction keeps its own first pair. After ("Spring", "春") and ("Spring", "泉"), both
    // Chinese texts give "Spring", but "Spring" gives "春".
    toEnglish_.emplace(chinese, english);
}

void Phrasebook::addPlace(const Json& place) {
    const std::string zh = core::stringValue(place, "name"), en = core::stringValue(place, "name_en");
    if (zh.empty() || en.empty() || zh == en) return;
    add(en, zh);
    places_.insert(en);
    places_.insert(zh);
}

const std::string* Phrasebook::find(const std::string& text, Language language) const {
    const auto& table = language == Language::Chinese ? toChinese_ : toEnglish_;
    auto it = table.find(text);
    return it == table.end() ? nullptr : &it->second;
}

std::string Phrasebook::say(const std::string& text, Language language) const {
    if (text.empty()) return text;
    if (const std::string* known = find(text, language)) return *known;
    // A known text with blanks about it keeps its blanks.
    const std::string inner = core::trimSpacesAndTabs(text);
    if (inner.size() != text.size() && !inner.empty()) {
        if (const std::string* known = find(inner, language)) {
            const size_t before = text.find(inner);
            return text.substr(0, before) + *known + text.substr(before + inner.size());
        }
    }
    for (std::string_view join : kJoins) {
        if (text.find(join) == std::string::npos) continue;
        const auto parts = core::split(text, join);
        std::string out;
        // A part the book lacks clears `whole` but not `onlyPlaces`, which falls only to a known
        // text that is no place. With 苏黎世 known as a place, "苏黎世, Bern" is therefore translated in
        // part.
        bool changed = false, whole = true, onlyPlaces = true;
        for (size_t i = 0; i < parts.size(); ++i) {
            const std::string* known = find(parts[i], language);
            changed = changed || known;
            whole = whole && known;
            onlyPlaces = onlyPlaces && (!known || places_.count(parts[i]));
            if (i) out += join;
            out += known ? *known : parts[i];
        }
        // A list of places may name one the book does not know ("苏黎世,
        // Bern"); a title that only begins with a known text ("Kyoto in
        // autumn, Tokyo on the way") is said whole or not at all.
        if (changed && (whole || onlyPlaces)) return out;
    }
    return text;
}

void setPhrasebook(Phrasebook book) {
    std::lock_guard lock(bookMutex());
    bookSlot() = std::make_shared<const Phrasebook>(std::move(book));
}

const Phrasebook& phrasebook() {
    std::lock_guard lock(bookMutex());
    // Replaced only when a server starts; a started server's book lives on.
    static thread_local std::shared_ptr<const Phrasebook> held;
    // This reference keeps the book alive once the lock is gone. The result holds until the same
    // thread calls phrasebook() again after a replacement, so don't store it or hand it to another
    // thread.
    held = bookSlot();
    return *held;
}

std::string say(const Request& request, const std::string& english) {
    return phrasebook().say(english, languageOf(request));
}

Answer inLanguage(Answer answer, Language language) {
    // Tests the start only, so "application/json; charset=utf-8" passes. An open file has an empty
    // body and goes back untouched.
    if (answer.contentType.rfind("application/json", 0) != 0 || answer.body.empty()) return answer;
    const Phrasebook& book = phrasebook();
    auto parsed = core::parseJson(answer.body);
    if (!parsed.ok()) return answer;
    Json body = std::move(*parsed);
    localize(body, language, book);
    answer.body = body.dump(-1, ' ', false, Json::error_handler_t::replace);
    return answer;
}

}  // namespace standin
