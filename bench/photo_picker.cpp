// The photo screens against what they stand on, each beside its baseline:
// - opening an album of 2,000 photos in the multi-photo picker's grid (the
//   background read of the album and the first screen of thumbnails)
//   against the photo library enumerating the same album alone;
// - saving a 4032 x 3024 photo with metadata (orientation and GPS
//   corrected) to the album against a bare libjpeg encode of its pixels
//   plus the EXIF write of the same fields.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "app/photo/PIKAssetTablePicker.h"
#include "app/photo/UIImage+Save.h"
#include "bench/BareJpeg.h"
#include "platform/core/Files.h"
#include "platform/graphics/Exif.h"
#include "platform/media/AssetsGroup.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "tests/support/ImageSamples.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

// Measures two jobs, opening a big album and saving a camera photo, each followed by its bare
// counterpart on the same input. Both album benchmarks write the same 2,000 files before their
// loops; both saving benchmarks start from one decoded photo kept for the process, with matching
// date, place and orientation. The temporary home is made first, since album files are written
// after it. The app's side finishes by callback or background read, so its rounds turn the run
// loop until the result is there.
constexpr int kAlbumPhotos = 2000;

// An album folder of 2,000 camera-sized JPEGs (one photo's bytes under many names).
std::shared_ptr<media::AssetsGroup> bigAlbum() {
    const auto folder = media::PhotoLibrary::folder() / "Trip";
    (void)core::createDirectories(folder);
    const std::string jpeg = rltest::sampleJpeg(1024, 768, 0.85);
    // Counting from 10000 keeps the names at one length, IMG_10000 to IMG_11999, so sorting by
    // name also gives the order of writing.
    for (int i = 0; i < kAlbumPhotos; ++i)
        (void)core::writeAtomically(folder / ("IMG_" + std::to_string(10000 + i) + ".JPG"), jpeg);
    auto group = std::make_shared<media::AssetsGroup>("Trip", media::kAssetsGroupAlbum, folder, true);
    group->setAssetsFilter(media::AssetsFilter::AllPhotos);
    return group;
}

void BM_OpenAlbum_PickerGrid(benchmark::State& state) {
    rltest::TempHome home;
    ui::Screen::mainScreen().usePhone(true);
    auto group = bigAlbum();
    size_t thumbnails = 0;
    for (auto _ : state) {
        // A new grid each round, so that every round reads the album afresh instead of showing one
        // already loaded.
        auto grid = PIKAssetTablePicker::create();
        grid->assetGroup = group;
        grid->view()->setFrame({0, 0, 320, 504});
        // No controller presents the grid here, so its appearance is announced by hand, after the
        // group and the frame are set.
        grid->viewWillAppear(false);
        if (!rltest::runUntil([&] { return grid->isLoaded(); })) state.SkipWithError("the album was not read");
        grid->tableView()->layoutIfNeeded();
        // Reset each round, so the counter tells what the last opening showed and not a sum over
        // all rounds.
        thumbnails = 0;
        for (const auto& cell : grid->tableView()->visibleCells())
            if (auto row = std::dynamic_pointer_cast<PIKAssetCell>(cell)) thumbnails += row->rowAssets().size();
    }
    state.counters["thumbnails shown"] = double(thumbnails);
}
BENCHMARK(BM_OpenAlbum_PickerGrid)->Unit(benchmark::kMillisecond);

void BM_OpenAlbum_Baseline_LibraryEnumeration(benchmark::State& state) {
    rltest::TempHome home;
    auto group = bigAlbum();
    for (auto _ : state) {
        int found = 0;
        // Only calls that carry an asset are counted, so a closing call with null would not
        // disturb the check against 2,000.
        group->enumerateAssets([&](std::shared_ptr<media::Asset> asset, int, bool&) { found += asset != nullptr; });
        if (found != kAlbumPhotos) state.SkipWithError("not every photo was listed");
    }
}
BENCHMARK(BM_OpenAlbum_Baseline_LibraryEnumeration)->Unit(benchmark::kMillisecond);

const gfx::Image& cameraPhoto() {
    static const gfx::Image photo = [] {
        auto decoded = gfx::Image::decode(core::Data([] {
            std::string s = rltest::sampleJpeg(4032, 3024, 0.92);
            return std::vector<std::uint8_t>(s.begin(), s.end());
        }()));
        // If the sample cannot be decoded, a blank image of the same size takes its place, so the
        // pixel count stays 4032 x 3024.
        gfx::Image img = decoded.ok() ? *decoded : gfx::Image(4032, 3024);
        img.setOrientation(gfx::Orientation::Right);
        return img;
    }();
    return photo;
}

geo::Location shanghai() {
    // The time is 2014-10-02 00:31:44 UTC, which is 08:31:44 at UTC+8, the DateTimeOriginal used
    // below. The 8 here returns as `dop` in the bare benchmark.
    geo::Location l({31.24, 121.49}, 8, core::Date::dateWithTimeIntervalSince1970(1412209904));
    l.altitude = 12;
    return l;
}

void BM_SavePhoto_WithMetadata(benchmark::State& state) {
    rltest::TempHome home;
    const Json metadata = {{"{Exif}", {{"DateTimeOriginal", "2014:10:02 08:31:44"}}}};
    for (auto _ : state) {
        bool done = false;
        Save::saveWithMetadata(cameraPhoto(), metadata, shanghai(), [&](bool) { done = true; });
        if (!rltest::runUntil([&] { return done; })) state.SkipWithError("the album did not answer");
    }
}
BENCHMARK(BM_SavePhoto_WithMetadata)->Unit(benchmark::kMillisecond);

void BM_SavePhoto_Baseline_BareEncodeAndExif(benchmark::State& state) {
    rltest::TempHome home;
    const gfx::Image& photo = cameraPhoto();
    barejpeg::Rgb rgb;
    rgb.width = photo.pixelWidth();
    rgb.height = photo.pixelHeight();
    rgb.pixels.resize(size_t(rgb.width) * rgb.height * 3);
    // Drops the alpha of each pixel: pixel 1 is read from values 4-6 and written to 3-5. Done
    // before the loop, so the conversion is not timed.
    for (size_t i = 0, n = size_t(rgb.width) * rgb.height; i < n; ++i)
        for (int c = 0; c < 3; ++c) rgb.pixels[i * 3 + c] = photo.rgba()[i * 4 + c];
    gfx::Exif exif;
    exif.dateTimeOriginal = "2014:10:02 08:31:44";
    // 6 is the EXIF value for an image to be turned 90 degrees clockwise for display, the
    // counterpart of the photo's Right.
    exif.orientation = 6;
    gfx::GpsPosition gps;
    gps.latitude = 31.24;
    gps.longitude = 121.49;
    gps.altitude = 12;
    gps.dop = 8;
    // EXIF keeps GPS time in UTC, so this is eight hours behind the local time given above.
    gps.timeStamp = "00:31:44";
    gps.dateStamp = "2014:10:02";
    exif.gps = gps;
    for (auto _ : state) {
        // Encoding is repeated each round, while the pixels and the EXIF fields are reused
        // unchanged.
        auto written = exif.write(barejpeg::encodeData(rgb, 92));
        if (!written.ok()) state.SkipWithError("EXIF not written");
        benchmark::DoNotOptimize(written);
    }
}
BENCHMARK(BM_SavePhoto_Baseline_BareEncodeAndExif)->Unit(benchmark::kMillisecond);

}  // namespace
