/*
 * Helpers that request handlers share: keeping uploaded files, reading numbers from request
 * fields, and building 429 answers. An upload is first written in full to the incoming folder,
 * then moved into the media folder and recorded within one store transaction, so a refused key
 * never touches the file already stored under it. The field readers give nullopt for a missing
 * value as well as a malformed one, so callers can't tell the two apart. Both 429 builders put the
 * same whole number of seconds in the prompt and in Retry-After.
 */
#include "tools/roamlight-api/Service.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>

#include "platform/core/Date.h"
#include "platform/core/FileStamp.h"
#include "platform/core/Files.h"
#include "tools/roamlight-api/Language.h"
#include "tools/roamlight-api/OpenFile.h"

namespace standin {

std::string Service::mediaUrl(const Request& request, const std::string& key) { return request.baseUrl + "/media/" + key; }

bool Service::isSafeKey(const std::string& key) {
    // The key becomes a file name and the end of a URL. Refusing a leading dot rules out "." and
    // "..", and the character check below rules out path separators, so "a..b" passes but "../b"
    // does not.
    if (key.empty() || key.size() > 200 || key.front() == '.') return false;
    return std::all_of(key.begin(), key.end(), [](char c) {
        // The cast matters: isalnum is undefined for a negative char, which bytes above 127 can
        // be.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
    });
}

Service::Stored Service::storeUpload(const std::string& key, const std::string& bytes, const std::string& contentType,
                                     uint64_t owner, KeyUse use, const std::function<bool()>& admit) {
    if (!isSafeKey(key)) return Stored::BadKey;
    if (!core::createDirectories(mediaDir).ok() || !core::createDirectories(incomingDir()).ok()) return Stored::Failed;
    static std::atomic<uint64_t> counter{0};
    // The counter gives simultaneous uploads of one key their own staged files, such as "a.jpg.1"
    // and "a.jpg.2".
    const std::filesystem::path staged = incomingDir() / (key + "." + std::to_string(++counter));
    if (!core::writeAtomically(staged, bytes).ok()) return Stored::Failed;
    Stored outcome = Stored::Failed;
    const Upload upload{key, key, contentType.empty() ? "application/octet-stream" : contentType, owner, bytes.size()};
    try {
        store.transaction([&] {
            if (!store.mayTakeUploadKey(key, owner, use)) {
                outcome = Stored::KeyTaken;
                return;
            }
            // Asked only once the key check has passed; an empty function admits the upload.
            if (admit && !admit()) {
                outcome = Stored::NotAdmitted;
                return;
            }
            std::error_code ec;
            // Replaces a file already stored under this key. On failure the outcome is still
            // Failed and no row is written.
            std::filesystem::rename(staged, mediaDir / key, ec);
            if (ec) return;
            store.putUpload(upload);
            outcome = Stored::Yes;
        });
    } catch (const StoreError&) {
        outcome = Stored::Failed;
    }
    if (outcome != Stored::Yes) {
        std::error_code ec;
        std::filesystem::remove(staged, ec);  // gone already when it was moved
    }
    return outcome;
}

void Service::removeLeftoverUploads() {
    std::error_code ec;
    // Deletes whatever is in the folder, so it must not run while an upload is staged there. If
    // the folder can't be opened, the loop has no entries.
    for (const auto& entry : std::filesystem::directory_iterator(incomingDir(), ec))
        std::filesystem::remove(entry.path(), ec);
    core::removeLeftoverTemporaryFiles(mediaDir);
}

std::string bytesText(const std::vector<uint8_t>& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::optional<Answer> fileAnswer(const std::filesystem::path& path, std::string contentType) {
    return Answer::file(OpenFile::open(path), std::move(contentType));
}

double nowSeconds() { return core::Date::now().timeIntervalSince1970(); }

Answer tooManyTries(const Request& request, double seconds) {
    const std::string wait = std::to_string(static_cast<long long>(std::ceil(seconds)));
    Answer answer = Answer::error(429, kErrorTooManyTries,
                                  languageOf(request) == Language::Chinese ? "尝试次数过多，请 " + wait + " 秒后再试。"
                                                           : "Too many tries. Try again in " + wait + " seconds.");
    answer.headers.emplace_back("Retry-After", wait);
    return answer;
}

std::optional<Answer> refuseWritingTooFast(Service& service, const Request& request) {
    // A positive result is the time still to wait; zero or less lets the text through.
    const double wait = service.texts->take(request.userId, nowSeconds());
    if (wait <= 0) return std::nullopt;
    // Rounded up so that a client obeying the header doesn't return early: 0.2 becomes 1, 1.5
    // becomes 2.
    const std::string seconds = std::to_string(std::max(1LL, static_cast<long long>(std::ceil(wait))));
    Answer answer = Answer::error(
        429, kErrorWritingTooFast,
        languageOf(request) == Language::Chinese ? "你写得太快了，请 " + seconds + " 秒后再发。"
                                                 : "You are writing too fast. Wait " + seconds +
                                                       (seconds == "1" ? " second" : " seconds") + ", then send it again.");
    answer.headers.emplace_back("Retry-After", seconds);
    return answer;
}

std::optional<uint64_t> idField(const Request& request, std::string_view name) {
    auto text = request.value(name);
    if (!text || text->empty()) return std::nullopt;
    uint64_t value = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    // The whole text must be digits that fit 64 bits: "12a" stops at the "a" and is refused, as
    // are "-1" and " 12".
    if (ec != std::errc() || end != text->data() + text->size()) return std::nullopt;
    return value;
}

std::optional<double> numberText(std::string_view text) {
    if (text.empty()) return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also accepts "inf" and "nan", hence the isfinite check.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<double> numberField(const Request& request, std::string_view name) {
    auto text = request.value(name);
    return text ? numberText(*text) : std::nullopt;
}

}  // namespace standin
