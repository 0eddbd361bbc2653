// Screens ask the bundle for their pictures by name, and a name the bundle
// lacks shows nothing without a word: a button that works but cannot be
// seen, a row without its icon. So every picture name the app's sources give
// (PictureNameScan.h), and every name they build at run time over the values
// the code gives it, must be a picture of the bundle: on the phone, and on
// the tablet for the tablet's own screens.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/model/OstraPOI.h"
#include "app/shell/OstraTutorialController.h"
#include "app/shell/RLTutorialViewController.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "tests/app/shell/PictureNameScan.h"
#include "tests/support/TempHome.h"

namespace shelltest {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> pictureNamesRange(int from, int to) {
    std::vector<std::string> values;
    for (int v = from; v <= to; ++v) values.push_back(std::to_string(v));
    return values;
}

// The names built at run time, each pattern with the values the code fills
// its holes ("*") with, in order; a pattern of two holes takes every pair.
struct PictureNamePattern {
    const char* pattern;
    std::function<std::vector<std::vector<std::string>>()> values;
};

std::vector<PictureNamePattern> pictureNamePatterns() {
    auto one = [](std::vector<std::string> v) { return std::vector<std::vector<std::string>>{std::move(v)}; };
    std::vector<std::string> categories;
    for (int c : OstraPOI::iconCategories()) categories.push_back(std::to_string(c));
    return {
        // Frames from 0 while the bundle has them: the eight drawn.
        {"black_activity_indicator_*", [=] { return one(pictureNamesRange(0, 7)); }},
        // The kinds of a point's basic information (the rows' texts know 1 to 9).
        {"dest_basicinfo_icon*", [=] { return one(pictureNamesRange(1, 9)); }},
        // The place page's tools, by the service's type.
        {"dest_place_toolbar_icon_*", [=] { return one(pictureNamesRange(1, 8)); }},
        {"dest_place_toolbar_icon_hl_*", [=] { return one(pictureNamesRange(1, 8)); }},
        // The tablet binder's place rows, by category.
        {"image_binder_poi_*", [=] { return one(categories); }},
        {"image_binder_poi_*_sl", [=] { return one(categories); }},
        // Privacy: everyone, friends, only me.
        {"trip_edit_waypoint_privacy_*", [=] { return one(pictureNamesRange(0, 2)); }},
        {"trip_edit_waypoint_privacy_button_image_*", [=] { return one(pictureNamesRange(0, 2)); }},
        {"tutorial_item_*_*",
         [=] {
             return std::vector<std::vector<std::string>>{
                 pictureNamesRange(0, RLTutorialViewController::kPageCount - 1), pictureNamesRange(0, 1)};
         }},
        {"tutorial_item_*_0", [=] { return one(pictureNamesRange(0, OstraTutorialController::kPageCount - 1)); }},
        {"user_achievement_map_*_annotation", [=] { return one({"been", "wish"}); }},
        {"userinfo_tutorial_indicator_*.png", [=] { return one(pictureNamesRange(0, 12)); }},
    };
}

// The pattern filled with each combination of its values.
std::vector<std::string> pictureNamesExpanded(const std::string& pattern,
                                              const std::vector<std::vector<std::string>>& values) {
    std::vector<std::string> names{""};
    size_t hole = 0;
    for (char c : pattern) {
        if (c != '*') {
            for (auto& n : names) n += c;
            continue;
        }
        std::vector<std::string> next;
        const auto& options = hole < values.size() ? values[hole] : values.back();
        for (const auto& n : names)
            for (const auto& v : options) next.push_back(n + v);
        names = std::move(next);
        ++hole;
    }
    return names;
}

bool pictureNameInBundle(const std::string& name, core::Idiom idiom) {
    core::Device::setIdiom(idiom);
    const bool found = core::Bundle::imageNamed(name).has_value();
    core::Device::setIdiom(core::Idiom::Phone);
    return found;
}

std::string pictureNamesJoined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += "  " + l + "\n";
    return out;
}

class PictureNames : public ::testing::Test {
protected:
    void SetUp() override {
        core::Device::setIdiom(core::Idiom::Phone);
        core::Device::setScreenScale(2);
    }
    void write(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    rltest::TempHome home;
};

TEST_F(PictureNames, EveryPictureTheAppNamesIsInTheBundle) {
    const auto found = picturescan::scanPictureNames(rltest::sourceDir());
    // The scan itself reads the sources, each way a name is given: a
    // literal, a helper that adds "_hl.png", a table of categories, a
    // tab table whose suffix is a variable, the tablet's storyboards, the
    // icon of a place's type.
    for (const char* known : {"gray_arrow.png", "userinfo_pm_hl.png", "poicell_food.png", "root_tabbar_me_hl_en",
                              "trip_edit_tutorial_bubble", "tabbar_trips_button_image",
                              "icon_place_country_white"})
        ASSERT_TRUE(found.names.count(known)) << known << " is no longer found";

    std::vector<std::string> missing;
    auto check = [&](const std::string& name, const picturescan::PictureSite& site) {
        // The tablet's own screens find its "~ipad" pictures; the others must
        // have one the phone finds (which the tablet finds too).
        const bool pad = site.file.rfind("app/pad/", 0) == 0;
        if (!pictureNameInBundle(name, pad ? core::Idiom::Pad : core::Idiom::Phone))
            missing.push_back(name + " (" + site.file + ":" + std::to_string(site.line) + ")");
    };
    for (const auto& [name, site] : found.names) check(name, site);

    const auto patterns = pictureNamePatterns();
    std::vector<std::string> unknown;
    for (const auto& [pattern, site] : found.patterns) {
        auto known = std::find_if(patterns.begin(), patterns.end(), [&](const auto& p) { return pattern == p.pattern; });
        if (known == patterns.end()) {
            unknown.push_back(pattern + " (" + site.file + ":" + std::to_string(site.line) + ")");
            continue;
        }
        for (const auto& name : pictureNamesExpanded(pattern, known->values())) check(name, site);
    }
    for (const auto& p : patterns)
        EXPECT_TRUE(found.patterns.count(p.pattern)) << p.pattern << " is no longer built: drop it here";
    EXPECT_TRUE(unknown.empty()) << "picture names built at run time whose values this test does not know (add them "
                                    "to pictureNamePatterns):\n"
                                 << pictureNamesJoined(unknown);
    EXPECT_TRUE(missing.empty()) << missing.size() << " pictures the bundle lacks:\n" << pictureNamesJoined(missing);
}

TEST_F(PictureNames, EachWayOfNamingAPictureIsFound) {
    // A small source tree of its own per case; the names found, sorted.
    struct Case {
        const char* name;
        std::map<std::string, std::string> files;  // path under app/ -> code
        std::set<std::string> names;
        std::set<std::string> patterns = {};
    };
    const Case cases[] = {
        {"literals, a choice between two, a constant of another file",
         {{"x/A.h", "struct A { static constexpr const char* kMark = \"a_mark\"; };\n"},
          {"x/A.cpp", "void f(bool on) {\n  v->setImage(ui::imageNamed(on ? \"a_on\" : \"a_off.png\"));\n"
                      "  w->setImage(NoCache::imageNamedWithoutCache(A::kMark));\n}\n"}},
         {"a_on", "a_off.png", "a_mark"}},
        {"a helper adding endings, called from another file",
         {{"x/B.h", "ui::ImagePtr pressable(const char* base);\n"},
          {"x/B.cpp", "ui::ImagePtr pressable(const char* base) {\n  b->setImage(ui::imageNamed(base + std::string(\".png\")));\n"
                      "  b->setImage(ui::imageNamed(std::string(base) + \"_hl.png\"));\n}\n"},
          {"y/C.cpp", "void g() { pressable(\"c_button\"); }\n"}},
         {"c_button.png", "c_button_hl.png"}},
        {"a local variable given its values in a switch",
         {{"x/D.cpp", "void f(int r) {\n  const char* normal = nullptr;\n  switch (r) {\n"
                      "    case 1: normal = \"d_follow\"; break;\n    default: normal = \"d_friend\"; break;\n  }\n"
                      "  b->setImage(ui::imageNamed(normal));\n}\n"}},
         {"d_follow", "d_friend"}},
        {"a table's picture field, and the endings its users add",
         {{"x/E.cpp", "struct Tab {\n  const char* title;\n  const char* image;\n};\n"
                      "constexpr Tab kTabs[] = {\n  {\"TRIPS\", \"e_trips\"},\n  {\"ME\", \"e_me\"},\n};\n"
                      "void f() {\n  for (const auto& t : kTabs) b->setImage(ui::imageNamed(std::string(t.image) + \"_hl\"));\n}\n"}},
         {"e_trips_hl", "e_me_hl"}},
        {"what a function or constant named after pictures gives, by the telling word of its name",
         {{"x/F.cpp", "const char* emptyImageName(int k) {\n  if (k) return \"f_empty\";\n  return \"f_none\";\n}\n"
                      "std::optional<std::string> P::placeTypeIconName() const {\n  switch (placeType()) {\n"
                      "    case 1: return \"f_country\";\n    default: return std::nullopt;\n  }\n}\n"
                      "const char* iconTypeKey(int k) { return \"f_kind\"; }\n"
                      "constexpr const char* kKeyCover = \"f_key\";\nconstexpr const char* kEmptyImage = \"f_blank\";\n"}},
         {"f_empty", "f_none", "f_country", "f_blank"}},
        {"a name built from a number",
         {{"x/G.cpp", "void f(int k) { v->setImage(ui::imageNamed(core::format(\"g_icon_%d\", k))); }\n"}},
         {},
         {"g_icon_*"}},
        {"a property given by name",
         {{"x/H.cpp", "auto s = make({{\"noTripImageName\", ui::Value(std::string(own ? \"h_mine\" : \"h_other\"))}});\n"}},
         {"h_mine", "h_other"}},
        {"no pictures: comments, attachments, another class's create, keys",
         {{"x/I.h", "struct Header { static std::shared_ptr<Header> create(const Rect& f, const std::string& arrow); };\n"
                    "struct Row { static std::shared_ptr<Row> create(int style, const std::string& id) { return make(id); } };\n"},
          {"x/I.cpp", "std::shared_ptr<Header> Header::create(const Rect& f, const std::string& arrow) {\n"
                      "  a->setImage(ui::imageNamed(arrow));\n}\n"
                      "void f() {\n  // ui::imageNamed(\"i_comment\")\n  composer->addAttachmentData(png, \"image/png\", \"track.png\");\n"
                      "  auto cell = ui::TableViewCell::create(style, \"i_cell\");\n"
                      "  Json{{\"image_date\", std::string(\"No_Date\")}};\n  Header::create(r, \"i_arrow\");\n}\n"}},
         {"i_arrow"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path root = home.root() / "sources";
        fs::remove_all(root);
        for (const auto& [path, code] : c.files) write(root / "app" / path, code);
        const auto found = picturescan::scanPictureNames(root);
        std::set<std::string> names, patterns;
        for (const auto& [name, site] : found.names) names.insert(name);
        for (const auto& [pattern, site] : found.patterns) patterns.insert(pattern);
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(patterns, c.patterns);
    }
}

TEST_F(PictureNames, APatternTakesEveryCombinationOfItsValues) {
    EXPECT_EQ(pictureNamesExpanded("t_*_*", {{"0", "1"}, {"a", "b"}}),
              (std::vector<std::string>{"t_0_a", "t_0_b", "t_1_a", "t_1_b"}));
    EXPECT_EQ(pictureNamesExpanded("p_*.png", {{"7"}}), std::vector<std::string>{"p_7.png"});
}

}  // namespace
}  // namespace shelltest
