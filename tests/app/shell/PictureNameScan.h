#pragma once
// The picture names the app's sources give: what its screens ask the bundle
// for by name. Read from the code under <root>/app:
// - the names handed to the image-by-name calls (ui::imageNamed, the
//   uncached ones, core::Bundle::imageNamed) and to the app's own helpers
//   that hand a parameter on to one of them (found in the sources, to any
//   depth, with what they add before or after the name: "_hl", ".png");
//   a name may be a literal, a choice between literals, a constant, a local
//   variable or member given literals elsewhere in the file, a field of a
//   table of rows, or the result of a function named after pictures;
// - the rows of tables whose fields are pictures (a struct field named as
//   a picture, or one handed to an image-by-name call);
// - values given to names of pictures ("kEmptyImage = ...", "image = ...",
//   {"noTripImageName", ...}) and what functions named after pictures
//   return;
// - any literal naming a PNG or JPEG file (except mail attachments' names).
// A name built at run time from parts the scan cannot know (a number, a
// format) is a pattern with "*" for each unknown part:
// "tutorial_item_*_*".
#include <filesystem>
#include <map>
#include <string>

namespace picturescan {

struct PictureSite {
    std::string file;  // relative to the root
    int line = 0;
};

struct PictureNamesFound {
    std::map<std::string, PictureSite> names;     // each with its first use
    std::map<std::string, PictureSite> patterns;  // "tutorial_item_*_*"
};

PictureNamesFound scanPictureNames(const std::filesystem::path& root);

}  // namespace picturescan
