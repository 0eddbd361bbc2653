#include "tests/tools/standin/StandInTestSupport.h"

#include <cstdlib>
#include <stdexcept>

#include "platform/core/Files.h"
#include "platform/graphics/Image.h"
#include "platform/http/Transport.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace standintest {

namespace {

std::filesystem::path newTempDir(const char* stem) {
    std::string tmpl = (std::filesystem::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    return tmpl;
}

standin::ServerOptions withSeeds(standin::ServerOptions options) {
    options.seedDir = RL_STANDIN_SEED_DIR;
    options.photoDir = RL_STANDIN_PHOTO_DIR;
    return options;
}

}  // namespace

StandIn::StandIn(standin::ServerOptions options) : options_(withSeeds(std::move(options))) {
    outerDir_ = newTempDir("roamlight-standin");
    dataDir_ = outerDir_ / "data";
    options_.dataDir = dataDir_;
    start();
}

StandIn::~StandIn() {
    server_.reset();
    std::error_code ec;
    std::filesystem::remove_all(outerDir_, ec);
}

void StandIn::start() {
    server_ = std::make_unique<standin::Server>(options_);
    auto started = server_->start();
    if (!started.ok()) throw std::runtime_error("the stand-in did not start: " + started.error().message);
    base_ = server_->baseUrl();
}

void StandIn::restart() {
    server_.reset();
    start();
}

std::string StandIn::url(const std::string& path) const { return base_ + "/" + path; }

std::vector<SeedUser> seedUsers() {
    auto text = core::readText(std::filesystem::path(RL_STANDIN_SEED_DIR) / "users.json");
    auto parsed = core::parseJson(text.value_or(""));
    std::vector<SeedUser> out;
    if (!parsed.ok()) return out;
    for (const auto& u : *parsed)
        out.push_back({core::idValue(u, "id"), core::stringValue(u, "name"), core::stringValue(u, "password")});
    return out;
}

SeedUser demoUser() { return seedUsers().at(0); }

Client::Client(std::string base, std::shared_ptr<http::CookieStorage> cookies)
    : baseUrl(std::move(base)), cookies_(cookies ? std::move(cookies) : std::make_shared<http::CookieStorage>()) {}

void Client::start(const std::string& method, const std::string& path, Pairs form, std::vector<http::FilePart> files,
                   std::shared_ptr<std::optional<http::Response>> into) {
    http::Request request;
    request.method = method;
    request.url = baseUrl + "/" + path;
    request.formFields = std::move(form);
    request.fileParts = std::move(files);
    request.cookieStorage = cookies_;
    http::TransferCallbacks callbacks;
    callbacks.completion = [into](http::Response r) { *into = std::move(r); };
    http::Transport::shared().start(std::move(request), std::move(callbacks));
}

http::Response Client::send(const std::string& method, const std::string& path, Pairs form,
                            std::vector<http::FilePart> files) {
    auto answer = std::make_shared<std::optional<http::Response>>();
    start(method, path, std::move(form), std::move(files), answer);
    if (!rltest::runUntil([&] { return answer->has_value(); }, 30, method + " /" + path)) return {};
    return **answer;
}

http::Response Client::signIn(const std::string& name, const std::string& password) {
    return post("accounts/login/", {{"username", name}, {"password", password}});
}

Json jsonOf(const http::Response& response) {
    auto parsed = core::parseJson(response.bodyText());
    return parsed.ok() ? *parsed : Json();
}

std::string jpegBytes(int width, int height, uint8_t shade) {
    auto image = gfx::Image::fromColor({shade / 255.0, 1 - shade / 255.0, 0.5, 1}, width, height);
    auto data = image.jpegData(0.85);
    return data.ok() ? std::string(data->begin(), data->end()) : std::string();
}

}  // namespace standintest
