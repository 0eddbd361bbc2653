#pragma once
// What every route handler works with: the store, the folders under the
// data folder, and the shared answer builders (Dictionaries.h). Route files
// add their handlers to the router in one register function each
// (Routes.h); the server owns one Service for its life.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/roamlight-api/Auth.h"
#include "tools/roamlight-api/Http.h"
#include "tools/roamlight-api/Store.h"
#include "tools/roamlight-api/WriteBound.h"

namespace standin {

struct Service {
    Store& store;
    std::filesystem::path dataDir;   // everything the stand-in writes lives below it
    std::filesystem::path mediaDir;  // uploaded and seeded files: <dataDir>/media
    std::filesystem::path routeMapDir;  // route map files "<id>.mbtiles", read only (not under dataDir)
    std::shared_ptr<PasswordGuard> passwords = std::make_shared<PasswordGuard>();
    // Comments and messages of one user (ServerOptions::textsPerSecond).
    std::shared_ptr<WriteBound> texts = std::make_shared<WriteBound>(0, 0);

    // "<base>/media/<key>": where an upload or seeded photo is served.
    static std::string mediaUrl(const Request& request, const std::string& key);
    // A key the media folder accepts: 1-200 of [A-Za-z0-9._-], not starting
    // with "." (no folder parts, no hidden files).
    static bool isSafeKey(const std::string& key);
    // Where uploads are written before they take their key: <dataDir>/incoming,
    // emptied at start (a kill mid-upload leaves its file there).
    std::filesystem::path incomingDir() const { return dataDir / "incoming"; }

    enum class Stored { Yes, BadKey, KeyTaken, NotAdmitted, Failed };
    // Writes an upload under the media folder and records it for `owner`.
    // The bytes are written whole to the incoming folder first; the key is
    // then claimed (as `use` allows), `admit` asked (when given: it may use
    // up a token and refuse), and the file moved into place, all under the
    // store's lock, so two uploads of one key never both win and a refused
    // one changes nothing. Anything but Yes leaves no file behind.
    Stored storeUpload(const std::string& key, const std::string& bytes, const std::string& contentType,
                       uint64_t owner, KeyUse use, const std::function<bool()>& admit = nullptr);
    // Removes what killed uploads left: the incoming folder's files and
    // temporary files of atomic writes in the media folder.
    void removeLeftoverUploads();
};

// File bytes as a string, copied in one piece (an element-wise copy of a
// photo or map file is slow in a Debug build, and seeding copies hundreds).
std::string bytesText(const std::vector<uint8_t>& bytes);

// The file at `path` as a file answer read from the disk as it is sent
// (Answer::file of an OpenFile, its modification time as "Last-Modified");
// nullopt when it cannot be read.
std::optional<Answer> fileAnswer(const std::filesystem::path& path, std::string contentType);

// Seconds since 1970, now.
double nowSeconds();

// The answer to a password try that must wait `seconds` more (429, "Retry-After").
Answer tooManyTries(const Request& request, double seconds);
// A comment or message of a user writing faster than Service::texts lets
// (429 with "Retry-After" and a prompt in the reader's language); nullopt
// when it may go on, and is then counted.
std::optional<Answer> refuseWritingTooFast(Service& service, const Request& request);

// A form or query value read as a number; nullopt when absent or not a number
// (trailing text is refused, so "12abc" is no id).
std::optional<uint64_t> idField(const Request& request, std::string_view name);
std::optional<double> numberField(const Request& request, std::string_view name);
// A whole text as a finite number ("12.5", "-3"), else nullopt.
std::optional<double> numberText(std::string_view text);

}  // namespace standin
