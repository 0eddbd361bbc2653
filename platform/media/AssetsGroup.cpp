/*
 * Serves the photos of one folder by scanning the disk afresh for each request, so counts, posters
 * and enumerations follow files that came or went in between. The private files() scans and sorts,
 * and the public readers build on it, turning paths into assets identified by their path below the
 * library folder. With the AllVideos filter a group acts as empty, while the other two filters
 * give the same list.
 */
#include "platform/media/AssetsGroup.h"

#include <algorithm>
#include <cctype>

#include "platform/core/Files.h"
#include "platform/core/Strings.h"
#include "platform/media/PhotoLibrary.h"

namespace media {

namespace fs = std::filesystem;

namespace {

bool isPhotoFile(const fs::path& p) {
    const std::string ext = core::asciiLowercase(p.extension().string());
    return ext == ".jpg" || ext == ".jpeg" || ext == ".png";
}

bool hidden(const fs::path& p) {
    const std::string n = p.filename().string();
    return !n.empty() && n[0] == '.';
}

// Falls back to the bare file name when no relative path can be formed. The generic form uses
// forward slashes, so ids derived from it do not depend on the platform's separator.
std::string relativeToLibrary(const fs::path& file) {
    std::error_code ec;
    fs::path rel = fs::relative(file, PhotoLibrary::folder(), ec);
    return ec || rel.empty() ? file.filename().string() : rel.generic_string();
}

}  // namespace

AssetsGroup::AssetsGroup(std::string name, AssetsGroupType type, fs::path folder, bool recursive)
    : name_(std::move(name)), type_(type), folder_(std::move(folder)), recursive_(recursive) {}

// An album "Trips" feeds "group:Trips:2" into the id; the prefix sets it apart from a photo's
// path, the number from another group type on the same folder.
core::Url AssetsGroup::url() const {
    return *core::Url::fromString("assets-library://group/?id=" +
                                  Asset::idForRelativePath("group:" + relativeToLibrary(folder_) + ":" + std::to_string(type_)));
}

std::vector<fs::path> AssetsGroup::files() const {
    std::vector<std::pair<double, fs::path>> found;
    std::error_code ec;
    if (!fs::is_directory(folder_, ec)) return {};
    auto consider = [&](const fs::directory_entry& e) {
        std::error_code ec2;
        if (!e.is_regular_file(ec2) || hidden(e.path()) || !isPhotoFile(e.path())) return;
        found.emplace_back(core::modificationDate(e.path()).value_or(0), e.path());
    };
    if (recursive_) {
        for (auto it = fs::recursive_directory_iterator(folder_, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_directory() && hidden(it->path())) {
                // Without this the next increment would still descend, and photos inside a hidden
                // folder would be listed.
                it.disable_recursion_pending();
                continue;
            }
            consider(*it);
        }
    } else {
        for (auto it = fs::directory_iterator(folder_, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
            consider(*it);
    }
    // The times were read once during the scan, so the order stays consistent even if a file
    // changes meanwhile.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second.generic_string() < b.second.generic_string();
    });
    std::vector<fs::path> out;
    out.reserve(found.size());
    for (auto& f : found) out.push_back(std::move(f.second));
    return out;
}

int AssetsGroup::numberOfAssets() const {
    if (filter_ == AssetsFilter::AllVideos) return 0;
    return int(files().size());
}

std::vector<std::shared_ptr<Asset>> AssetsGroup::assets() const {
    std::vector<std::shared_ptr<Asset>> out;
    if (filter_ == AssetsFilter::AllVideos) return out;
    for (const auto& f : files()) out.push_back(std::make_shared<Asset>(f, relativeToLibrary(f)));
    return out;
}

gfx::Image AssetsGroup::posterImage() const {
    auto list = files();
    if (list.empty() || filter_ == AssetsFilter::AllVideos) return gfx::Image();
    return Asset(list.back(), relativeToLibrary(list.back())).thumbnail();
}

void AssetsGroup::enumerateAssets(const AssetBlock& block, bool reverse) const {
    if (!block) return;
    // The list is complete before the first call, so a block that adds files does not disturb the
    // walk.
    auto list = assets();
    if (reverse) std::reverse(list.begin(), list.end());
    bool stop = false;
    for (size_t i = 0; i < list.size(); ++i) {
        // The index is the asset's place in the group, whichever way we walk.
        int index = reverse ? int(list.size() - 1 - i) : int(i);
        block(list[i], index, stop);
        if (stop) return;
    }
    block(nullptr, -1, stop);
}

}  // namespace media
