// Signing up (the live checks of a new e-mail and user name, the new
// account) and the signed-in user's avatar and cover picture.
#include <algorithm>
#include <functional>

#include "platform/core/Digest.h"
#include "platform/core/Strings.h"
#include "platform/graphics/Exif.h"
#include "tools/roamlight-api/Auth.h"
#include "tools/roamlight-api/Dictionaries.h"
#include "tools/roamlight-api/Routes.h"
#include "tools/roamlight-api/Service.h"

namespace standin {

namespace {

// Answers the two live availability checks, creates accounts and stores profile pictures. The
// checks and the sign-up share emailProblem and nameProblem, which give nullopt for a usable value
// and otherwise the finished refusal. The sign-up asks them twice, first to refuse early and then
// inside the store's transaction, where the result counts because the account is added under the
// same lock. Both picture routes go through storeProfilePicture, which stores the file first and
// then names its key in the user's document.
inline constexpr int kErrorEmailTaken = 40021;
inline constexpr int kErrorInvalidField = 40023;

bool looksLikeEmail(const std::string& text) {
    const auto at = text.find('@');
    return at != std::string::npos && at > 0 && text.find('.', at) != std::string::npos &&
           text.find(' ') == std::string::npos;
}

bool emailTaken(Service& service, const std::string& email) {
    auto users = service.store.users();
    return std::any_of(users.begin(), users.end(), [&](const UserRecord& u) {
        return core::asciiLowercase(u.email) == core::asciiLowercase(email);
    });
}

// Folds ASCII case as the renaming of a social account does; the two must agree, or a rename could
// take a name that a sign-up refuses.
bool nameTaken(Service& service, const std::string& name) {
    auto users = service.store.users();
    return std::any_of(users.begin(), users.end(),
                       [&](const UserRecord& u) { return core::asciiLowercase(u.name) == core::asciiLowercase(name); });
}

// The longest e-mail address there is.
constexpr size_t kMaxEmailBytes = 254;

// An empty address fails the shape test, so a request without the field gets the invalid-field
// error. The length is counted in bytes.
std::optional<Answer> emailProblem(Service& service, const std::string& email) {
    if (email.size() > kMaxEmailBytes || !looksLikeEmail(email))
        return Answer::error(400, kErrorInvalidField, "That is not an e-mail address.");
    if (emailTaken(service, email)) return Answer::error(400, kErrorEmailTaken, "That e-mail address is taken.");
    return std::nullopt;
}

std::optional<Answer> nameProblem(Service& service, const std::string& name) {
    if (!validName(name))
        return Answer::error(400, kErrorInvalidField,
                             "A user name has 2 to 30 letters, digits, \"_\", \"-\" or \".\".");
    if (nameTaken(service, name)) return Answer::error(400, kErrorNameTaken, "That user name is taken.");
    return std::nullopt;
}

// Keeps the picture of the part `part` (a JPEG or PNG) as the signed-in
// user's `docKey` and answers `answer` of the address it is served at.
Answer storeProfilePicture(Service& service, Request& req, const std::string& part, const std::string& docKey,
                           const std::function<Json(const std::string& url)>& answer) {
    // The bytes must parse as a picture with a width above zero before anything is stored.
    const UploadPart* file = req.file(part);
    if (!file) return Answer::error(400, kErrorBadRequest, "No picture was sent.");
    auto exif = gfx::Exif::readBytes(file->bytes);
    if (!exif.ok() || exif->pixelWidth <= 0) return Answer::error(400, kErrorBadRequest, "That is no picture.");
    // For the part "avatar" of user 7 this gives "avatar_7_", 16 hex digits and ".jpg". The same
    // picture sent again gives the same key, which OwnOrNew admits.
    const std::string key =
        part + "_" + std::to_string(req.userId) + "_" + core::sha1Hex(file->bytes).substr(0, 16) + ".jpg";
    // The key is the user's own (their id and the picture's digest).
    if (service.storeUpload(key, file->bytes, "image/jpeg", req.userId, KeyUse::OwnOrNew) != Service::Stored::Yes)
        return Answer::error(500, kErrorBadRequest, "The picture was not stored.");
    // Done only after the file is stored: a failed store leaves the document naming the earlier
    // picture.
    if (!service.store.editUserDoc(req.userId, [&](Json& doc) { doc[docKey] = key; }))
        return Answer::error(404, kErrorNotFound, "No such user");
    return Answer::json(answer(Service::mediaUrl(req, key)));
}

}  // namespace

void addSignUpRoutes(Router& router, Service& service) {
    router.get("accounts/check_email/", Access::Public, [&service](Request& req) {
        if (auto problem = emailProblem(service, req.queryValue("email").value_or(""))) return *problem;
        return Answer::json({{"ok", true}});
    });
    router.get("accounts/check_username/", Access::Public, [&service](Request& req) {
        if (auto problem = nameProblem(service, req.queryValue("username").value_or(""))) return *problem;
        return Answer::json({{"ok", true}});
    });
    router.post("accounts/signup/", Access::Public, [&service](Request& req) {
        const std::string email = req.formValue("email").value_or("");
        const std::string name = req.formValue("username").value_or("");
        const std::string password = req.formValue("password").value_or("");
        // This first round runs outside the lock and spares a doomed sign-up the password hashing.
        if (auto problem = emailProblem(service, email)) return *problem;
        if (auto problem = nameProblem(service, name)) return *problem;
        if (password.empty()) return Answer::error(400, kErrorInvalidField, "Please choose a password.");
        if (auto problem = newPasswordProblem(password)) return Answer::error(400, kErrorInvalidField, *problem);
        UserRecord user;
        user.name = name;
        user.email = email;
        // The salt comes first because the hash is computed from it, and both are made before the
        // transaction so that hashing does not hold the lock.
        user.salt = newSalt();
        user.hash = passwordHash(password, user.salt);
        user.doc = {{"bio", ""}, {"level", 1}, {"points", 0}, {"sns_sync", Json::object()}};
        // Checked again and added under one lock: two sign-ups at once never
        // both take a name or an e-mail address.
        std::optional<Answer> refused;
        service.store.transaction([&] {
            if ((refused = emailProblem(service, email)) || (refused = nameProblem(service, name))) return;
            // addUser can still refuse by giving no id. user.id is set only on success, and the
            // code after the transaction relies on it.
            if (auto id = service.store.addUser(user)) user.id = *id;
            else refused = Answer::error(400, kErrorNameTaken, "That user name is taken.");
        });
        if (refused) return *refused;
        // The new account is signed in: the answer carries its session, as a sign-in's does.
        Answer answer = Answer::json(userDict(service, user.id, user.id, req, Detail::Full));
        // The session starts only after the refusals have returned, so a refused sign-up leaves
        // none behind. The cookie runs out kSessionSeconds from now.
        answer.headers.emplace_back("Set-Cookie",
                                    sessionCookie(startSession(service.store, user.id), nowSeconds() + kSessionSeconds));
        return answer;
    });
    router.post("accounts/upload_avatar/", Access::SignedIn, [&service](Request& req) {
        // One stored picture serves all three sizes, so the answer repeats its address.
        return storeProfilePicture(service, req, "avatar", "avatar_key", [](const std::string& url) {
            return Json{{"avatar_s", url}, {"avatar_m", url}, {"avatar_l", url}};
        });
    });
    router.post("accounts/upload_usercover/", Access::SignedIn, [&service](Request& req) {
        return storeProfilePicture(service, req, "cover", "cover_key", [](const std::string& url) {
            return Json{{"url", url}};
        });
    });
}

}  // namespace standin
