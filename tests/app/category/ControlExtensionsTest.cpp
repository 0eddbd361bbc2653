// The UIKit-side extensions: block actions, one-colour images, alignment
// insets, content insets, URL validity and the edited picture of a library photo.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/category/NSURL+Validate.h"
#include "app/category/UIButton+Block.h"
#include "app/category/UIButton+RoamlightLayout.h"
#include "app/category/UIImage+Color.h"
#include "app/category/UIImage+EditedImage.h"
#include "app/category/UILabel+AlignmentRect.h"
#include "app/category/UIScrollView+RLPosition.h"
#include "platform/core/Device.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/GestureSimulator.h"
#include "tests/support/TempHome.h"

namespace {

// Drives each extension through real controls, images and files and compares exact results. The
// control tests tap or lay out views, the image tests count pixels at a chosen screen scale, and
// the inset tests compare the sums or parsed values side by side. The last tests write JPEG files
// to a temporary home and read them back as library assets, with and without an edit packet.
// Screen scale and the installed adjustment renderer are shared settings, so tests set them before
// the calls that depend on them.
TEST(ButtonBlock, OneBlockPerButtonRunsOncePerEvent) {
    rltest::TempHome home;
    auto button = ui::Button::create({0, 0, 44, 44});
    int first = 0, second = 0;
    Block::handleControlEvent(button, ui::ControlEventTouchUpInside, [&] { ++first; });
    ASSERT_TRUE(ui::sim::tap(button));
    EXPECT_EQ(first, 1);

    // A new block replaces the old one; registering the same event again does not double it.
    Block::handleControlEvent(button, ui::ControlEventTouchUpInside | ui::ControlEventValueChanged, [&] { ++second; });
    ASSERT_TRUE(ui::sim::tap(button));
    // The tap gives one run and this event another, so `second` is 2. A doubled touch registration
    // would make it 3.
    button->sendActionsForControlEvents(ui::ControlEventValueChanged);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);

    auto plain = ui::Button::create();
    // A button without a block and a null button are both accepted and do nothing.
    Block::callActionBlock(plain);  // no block: nothing
    Block::callActionBlock(nullptr);

    // The block does not keep the button alive, and a freed button leaves nothing behind.
    std::weak_ptr<ui::Button> weak = button;
    button.reset();
    EXPECT_TRUE(weak.expired());
}

TEST(RoamlightLayout, TheImageStandsAboveTheTitleHoweverOftenTheLayoutIsSet) {
    // The user page sets it at every refresh of its counts.
    rltest::TempHome home;
    core::Device::setScreenScale(2);
    auto button = ui::Button::create({0, 0, 106, 60});
    button->setImage(Color::imageWithColor(gfx::Color(1, 0, 0), {22, 22}));
    button->titleLabel()->setFont(gfx::Font::boldSystemFontOfSize(20));
    button->setTitle("6");
    ui::Rect image, title;
    for (int time = 1; time <= 3; ++time) {
        SCOPED_TRACE(time);
        // The layout is set again on a button it has already shifted. Offsets worked out from the
        // shifted frames would add up, so the frames of passes 2 and 3 must equal those of the
        // pass before.
        RoamlightLayout::setVerticalAlignmentWithPadding(button, 12);
        button->layoutIfNeeded();
        const ui::Rect imageNow = button->imageView()->frame(), titleNow = button->titleLabel()->frame();
        // The button is 60 points high, so its middle is at 30; the vertical middles of image and
        // title must fall on either side of it.
        const double imageMid = imageNow.y() + imageNow.height() / 2, titleMid = titleNow.y() + titleNow.height() / 2;
        EXPECT_LT(imageMid, 30) << "the image in the upper half";
        EXPECT_GT(titleMid, 30) << "the title in the lower half";
        EXPECT_LT(titleMid, 60 - 10) << "the title's text inside the button";
        // The first pass has no earlier frames to compare with.
        if (time > 1) {
            EXPECT_EQ(imageNow, image);
            EXPECT_EQ(titleNow, title);
        }
        image = imageNow;
        title = titleNow;
    }
}

TEST(ImageWithColor, OnePointPerPixelOfTheScreenScale) {
    rltest::TempHome home;
    gfx::Color red(1, 0, 0);
    struct Case {
        double scale;
        gfx::Size size;
        // The pixel size is points times scale: 3 by 2 points at scale 3 gives 9 by 6 pixels, and
        // half a point at scale 2 still gives one whole pixel.
        int pixelWidth, pixelHeight;
    } cases[] = {{2, {1, 1}, 2, 2}, {1, {1, 1}, 1, 1}, {3, {3, 2}, 9, 6}, {2, {0.5, 0.5}, 1, 1}};
    for (const auto& c : cases) {
        core::Device::setScreenScale(c.scale);
        auto image = Color::imageWithColor(red, c.size);
        EXPECT_EQ(image->pixelWidth(), c.pixelWidth) << c.scale;
        EXPECT_EQ(image->pixelHeight(), c.pixelHeight) << c.scale;
        EXPECT_EQ(image->scale(), c.scale);
        EXPECT_DOUBLE_EQ(image->pixel(0, 0).r, 1.0);
        EXPECT_DOUBLE_EQ(image->pixel(0, 0).g, 0.0);
    }
    core::Device::setScreenScale(2);
    // Without a size the image is one point wide, whatever the scale.
    EXPECT_EQ(Color::imageWithColor(red)->width(), 1.0);
    // This variant ignores the screen scale: 4 points give 4 pixels although the scale is 2.
    EXPECT_EQ(Color::impl2_imageWithColor(red, {4, 4})->pixelWidth(), 4);
    // A zero, negative or huge side gives an empty image and not a null pointer, so the result can
    // be used without a null check.
    EXPECT_TRUE(Color::imageWithColor(red, {0, 5})->empty());
    EXPECT_TRUE(Color::imageWithColor(red, {-1, -1})->empty());
    EXPECT_TRUE(Color::imageWithColor(red, {1e9, 1})->empty());
}

TEST(AlignmentRect, OnlyPlainLabelsWithConstraintsGetInsets) {
    rltest::TempHome home;
    struct OwnLabel : ui::Label {};
    auto font = gfx::Font::systemFontOfSize(17);
    // Half of the extra line height, rounded up before halving. A 17 point font with a line height
    // of 20.3 would give ceil(3.3) / 2 = 2.
    double d = std::ceil(font->lineHeight() - font->pointSize()) / 2;
    // With d at 0 the computed insets would equal the empty ones, and the comparisons below would
    // prove nothing.
    ASSERT_GT(d, 0);

    auto label = std::make_shared<ui::Label>();
    label->setFont(font);
    label->setText("Trip");
    EXPECT_EQ(AlignmentRect::alignmentRectInsets(label, true), (gfx::EdgeInsets{d, 0, d, 0}));
    EXPECT_EQ(AlignmentRect::alignmentRectInsets(label, false), gfx::EdgeInsets{});

    // Held through a ui::Label pointer with the same font and text, so only the object's runtime
    // type can explain the empty insets.
    std::shared_ptr<ui::Label> sub = std::make_shared<OwnLabel>();
    sub->setFont(font);
    sub->setText("Trip");
    EXPECT_EQ(AlignmentRect::alignmentRectInsets(sub, true), gfx::EdgeInsets{});

    auto empty = std::make_shared<ui::Label>();
    // A label without text gets no insets, even with constraints.
    EXPECT_EQ(AlignmentRect::alignmentRectInsets(empty, true), gfx::EdgeInsets{});

    // A set string takes the place of the computed insets; an empty one brings the computed insets
    // back.
    AlignmentRect::setalignmentRectInsetsString(label, "{1, 2, 3, 4}");
    EXPECT_EQ(AlignmentRect::alignmentRectInsetsString(label), "{1, 2, 3, 4}");
    EXPECT_EQ(AlignmentRect::alignmentRectInsets(label, true), (gfx::EdgeInsets{1, 2, 3, 4}));
    AlignmentRect::setalignmentRectInsetsString(label, "");
    EXPECT_EQ(AlignmentRect::alignmentRectInsets(label, true), (gfx::EdgeInsets{d, 0, d, 0}));
    // Clearing reads back as nullopt.
    AlignmentRect::setalignmentRectInsetsString(label, std::nullopt);
    EXPECT_EQ(AlignmentRect::alignmentRectInsetsString(label), std::nullopt);

    // Spaces around the numbers, fractions and negative values are accepted.
    EXPECT_EQ(AlignmentRect::edgeInsetsFromString("{1.5,-2, 3 ,4}"), (gfx::EdgeInsets{1.5, -2, 3, 4}));
    // Numbers read before the bad part are kept and the remaining sides are 0, so a broken string
    // yields partial insets and no error.
    EXPECT_EQ(AlignmentRect::edgeInsetsFromString("{7, x}"), (gfx::EdgeInsets{7, 0, 0, 0}));
    EXPECT_EQ(AlignmentRect::edgeInsetsFromString("garbage"), gfx::EdgeInsets{});
    EXPECT_EQ(AlignmentRect::edgeInsetsFromString(""), gfx::EdgeInsets{});
}

TEST(RLPosition, AdjustsEachSideOfTheContentInsetOnly) {
    rltest::TempHome home;
    auto scroll = ui::ScrollView::create({0, 0, 320, 480});
    scroll->setContentInset({20, 0, 10, 0});
    scroll->scrollIndicatorInsets = {5, 0, 0, 0};
    RLPosition::adjustContentInsets(scroll, {64, 1, -10, 2});
    // Each side is the old inset plus the change: 20 + 64 = 84, 0 + 1 = 1, 10 - 10 = 0, 0 + 2 = 2.
    EXPECT_EQ(scroll->contentInset(), (gfx::EdgeInsets{84, 1, 0, 2}));
    EXPECT_EQ(scroll->scrollIndicatorInsets, (gfx::EdgeInsets{5, 0, 0, 0}));
    // A null scroll view is ignored.
    RLPosition::adjustContentInsets(nullptr, {1, 1, 1, 1});
}

TEST(Validate, EmptyOrUnparsedUrlsAreNotValid) {
    // fromString gives an optional, and isValid takes it as it is, so text that does not parse
    // counts as not valid.
    EXPECT_FALSE(Validate::isValid(core::Url::fromString("")));
    EXPECT_FALSE(Validate::isValid(core::Url::fromString("no scheme here")));
    EXPECT_TRUE(Validate::isValid(core::Url::fromString("http://example.com/trips/1")));
    // The app's own scheme is as valid as http, and an unwrapped Url is accepted too.
    EXPECT_TRUE(Validate::isValid(*core::Url::fromString("roamlight://browsetrip?id=3")));
}

TEST(EditedImage, FullPictureWithTheRepresentationsOrientation) {
    rltest::TempHome home;
    auto dir = home.root() / "Pictures";
    std::filesystem::create_directories(dir);
    gfx::Image source = gfx::Image::fromColor({0, 0.5, 1, 1}, 32, 24);
    source.setOrientation(gfx::Orientation::Right);
    auto jpeg = source.jpegData(0.9);
    ASSERT_TRUE(jpeg.ok());
    ASSERT_TRUE(core::writeAtomically(dir / "a.jpg", *jpeg).ok());
    auto asset = std::make_shared<media::Asset>(dir / "a.jpg", "a.jpg");

    auto picture = EditedImage::fullEditedImage(asset->defaultRepresentation());
    ASSERT_TRUE(picture.has_value());
    // The pixels stay 32 by 24 and are not turned to 24 by 32; the rotation travels only as the
    // orientation value.
    EXPECT_EQ(picture->pixelWidth(), 32);
    EXPECT_EQ(picture->pixelHeight(), 24);
    EXPECT_EQ(picture->orientation(), gfx::Orientation::Right);
    EXPECT_EQ(picture->scale(), 1.0);

    // The file exists but cannot be decoded, which must end in no picture.
    ASSERT_TRUE(core::writeAtomically(dir / "b.jpg", std::string("not a jpeg")).ok());
    auto broken = std::make_shared<media::Asset>(dir / "b.jpg", "b.jpg");
    EXPECT_FALSE(EditedImage::fullEditedImage(broken->defaultRepresentation()).has_value());
}

// A JPEG with an XMP packet, as a photo edited in the system's editor carries it.
core::Data withXmpPacket(const core::Data& jpeg, const std::string& packet) {
    const std::string head = "http://ns.adobe.com/xap/1.0/";
    // The segment length counts its own two bytes, the identifier, the zero after it and the
    // packet, but not the two marker bytes. The identifier has 28 characters, so a packet of 300
    // bytes gives 2 + 28 + 1 + 300 = 331. The field has 16 bits, so the sum must stay within
    // 65535.
    const size_t length = 2 + head.size() + 1 + packet.size();
    core::Data out(jpeg.begin(), jpeg.begin() + 2);  // SOI
    // The APP1 marker, then the length with its high byte first: 331 is written as 0x01, 0x4b.
    out.insert(out.end(), {0xff, 0xe1, std::uint8_t(length >> 8), std::uint8_t(length)});
    out.insert(out.end(), head.begin(), head.end());
    // The zero byte ends the identifier; the packet starts right after it.
    out.push_back(0);
    out.insert(out.end(), packet.begin(), packet.end());
    // The rest of the JPEG follows unchanged, so the picture itself is not encoded again.
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

TEST(EditedImage, EditsApplyWhenARendererIsInstalledAndLeaveThePlainPhotoOtherwise) {
    rltest::TempHome home;
    auto dir = home.root() / "Pictures";
    std::filesystem::create_directories(dir);
    const std::string packet =
        "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
        "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
        "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:CreatorTool=\"Photo editor\"/></rdf:RDF></x:xmpmeta>"
        "<?xpacket end=\"w\"?>";
    auto jpeg = gfx::Image::fromColor({1, 0, 0, 1}, 40, 30).jpegData(0.9);
    ASSERT_TRUE(jpeg.ok());
    ASSERT_TRUE(core::writeAtomically(dir / "edited.jpg", withXmpPacket(*jpeg, packet)).ok());
    auto asset = std::make_shared<media::Asset>(dir / "edited.jpg", "edited.jpg");
    // Makes sure the packet is found as an adjustment. Otherwise the plain photo would come back
    // in the first case for the wrong reason.
    ASSERT_TRUE(core::optionalString(asset->metadata(), "AdjustmentXMP").has_value());

    // Half the photo's width, so a width of 20 or 40 tells whether the renderer or the plain photo
    // supplied the picture.
    const gfx::Image blue = gfx::Image::fromColor({0, 0, 1, 1}, 20, 15);
    struct Case {
        const char* what;
        std::optional<EditedImage::AdjustmentRenderer> renderer;
        std::optional<int> width;  // nullopt: no picture
    } cases[] = {
        {"no renderer: the plain photo", std::nullopt, 40},
        {"a renderer: its picture",
         [&](const gfx::Image& image, const core::Data& adjustments) -> core::Result<gfx::Image> {
             // The renderer receives the decoded photo at full size together with the packet's
             // bytes.
             EXPECT_EQ(image.pixelWidth(), 40);
             EXPECT_NE(std::string(adjustments.begin(), adjustments.end()).find("xmp:CreatorTool=\"Photo editor\""),
                       std::string::npos);
             return blue;
         },
         20},
        {"a renderer that fails: nothing",
         [](const gfx::Image&, const core::Data&) -> core::Result<gfx::Image> {
             // An error from the renderer gives no picture at all; the unedited photo is not used
             // in its place.
             return core::Error("test", 1, "unknown filter");
         },
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case replaces the renderer of the one before. A missing renderer is passed as
        // nullptr, which installs none.
        EditedImage::setAdjustmentRenderer(c.renderer.value_or(nullptr));
        auto picture = EditedImage::fullEditedImage(asset->defaultRepresentation());
        // Stops the test on a mismatch, so the picture is only dereferenced below when it exists.
        ASSERT_EQ(picture.has_value(), c.width.has_value());
        if (c.width) {
            EXPECT_EQ(picture->pixelWidth(), *c.width);
        }
    }
}

}  // namespace
