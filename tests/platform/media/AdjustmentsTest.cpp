// Edits kept with a library photo: the chain written into its XMP packet,
// read back, and applied to the upright picture; chains that cannot be read
// are refused, never guessed at.
#include <gtest/gtest.h>

#include "platform/core/Files.h"
#include "platform/graphics/Image.h"
#include "platform/media/Adjustments.h"
#include "platform/media/Asset.h"
#include "tests/support/TempHome.h"

namespace {

using media::Adjustment;
using Kind = media::Adjustment::Kind;

// 40 x 20: the left half red, the right half blue.
gfx::Image halves() {
    gfx::Image image = gfx::Image::fromColor({1, 0, 0, 1}, 40, 20);
    // The rectangle is x, y, width, height. With one colour on each side, the single pixel at (1,
    // 1) shows which part of the picture a crop or turn brought to the top left.
    image.draw(gfx::Image::fromColor({0, 0, 1, 1}, 20, 20), {20, 0, 20, 20});
    return image;
}

// The renderer takes the packet as bytes, while the reader takes it as a string.
core::Data packetData(const std::string& packet) { return core::Data(packet.begin(), packet.end()); }

TEST(Adjustments, AChainWrittenIsReadBackAndAppliedStepByStep) {
    struct Case {
        const char* what;
        media::AdjustmentChain chain;
        int width, height;
        gfx::RGBA topLeft;  // the pixel at (1, 1) of the result
    };
    // Crop values are x, y, width and height as fractions of the picture. A clockwise quarter turn
    // brings the red bottom left corner to the top left; turning back brings the blue top right
    // one. Contrast 0.5 halves the distance from the middle: 0.5 + 0.5 x 0.5 = 0.75 for red, 0.25
    // for the others. The last case pins the order of steps: turning first would make 20 x 40, and
    // the crop would then leave 10 x 40 instead of 20 x 20.
    const Case cases[] = {
        {"no edits", {}, 40, 20, {1, 0, 0, 1}},
        {"crop to the right half", {{Kind::Crop, {0.5, 0, 0.5, 1}}}, 20, 20, {0, 0, 1, 1}},
        {"a quarter turn clockwise", {{Kind::Rotate, {90}}}, 20, 40, {1, 0, 0, 1}},
        {"a half turn", {{Kind::Rotate, {180}}}, 40, 20, {0, 0, 1, 1}},
        {"a quarter turn back", {{Kind::Rotate, {-90}}}, 20, 40, {0, 0, 1, 1}},
        {"no saturation: grey", {{Kind::Saturation, {0}}}, 40, 20, {0.2126, 0.2126, 0.2126, 1}},
        {"darker", {{Kind::Exposure, {-0.5}}}, 40, 20, {0.5, 0, 0, 1}},
        {"less contrast", {{Kind::Contrast, {0.5}}}, 40, 20, {0.75, 0.25, 0.25, 1}},
        {"crop then turn", {{Kind::Crop, {0, 0, 0.5, 1}}, {Kind::Rotate, {270}}}, 20, 20, {1, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string packet = media::adjustmentPacket(c.chain);
        EXPECT_NE(packet.find(media::kAdjustmentNamespace), std::string::npos);
        auto read = media::readAdjustmentPacket(packet);
        ASSERT_TRUE(read.ok()) << read.error().message;
        // Fatal, since the loop below indexes the chain that was read by the length of the one
        // written.
        ASSERT_EQ(read->size(), c.chain.size());
        for (size_t i = 0; i < c.chain.size(); ++i) {
            EXPECT_EQ((*read)[i].kind, c.chain[i].kind);
            // All four slots are compared, so the ones a kind does not use, such as the last three
            // of a turn, must also come back unchanged.
            for (int v = 0; v < 4; ++v) EXPECT_DOUBLE_EQ((*read)[i].values[v], c.chain[i].values[v]);
        }
        // Rendering starts from the packet rather than the chain, so it covers parsing and
        // applying together.
        auto edited = media::renderAdjustments(halves(), packetData(packet));
        ASSERT_TRUE(edited.ok()) << edited.error().message;
        EXPECT_EQ(edited->pixelWidth(), c.width);
        EXPECT_EQ(edited->pixelHeight(), c.height);
        // Turns must end up in the pixels themselves, not in an orientation flag, or the sizes
        // checked above would mean something else.
        EXPECT_EQ(edited->orientation(), gfx::Orientation::Up);
        const gfx::RGBA p = edited->pixel(1, 1);
        EXPECT_NEAR(p.r, c.topLeft.r, 0.01);
        EXPECT_NEAR(p.g, c.topLeft.g, 0.01);
        EXPECT_NEAR(p.b, c.topLeft.b, 0.01);
    }
}

TEST(Adjustments, EditsApplyToThePictureAsItIsSeen) {
    // Stored turned (as a camera stores a portrait photo): the crop takes the
    // left half of what is seen, the top of the stored pixels.
    gfx::Image stored = halves();
    stored.setOrientation(gfx::Orientation::Left);
    ASSERT_EQ(stored.uprightPixelWidth(), 20);
    // Full width and half the height of the picture as seen, which is 20 x 40, so the result is 20
    // x 20. Cropping the stored 40 x 20 pixels directly would give 40 x 10.
    auto edited = media::applyAdjustments(stored, {{Kind::Crop, {0, 0, 1, 0.5}}});
    ASSERT_TRUE(edited.ok());
    EXPECT_EQ(edited->pixelWidth(), 20);
    EXPECT_EQ(edited->pixelHeight(), 20);
    EXPECT_EQ(stored.rotatedToUp().pixel(1, 1).b, edited->pixel(1, 1).b);
}

TEST(Adjustments, ChainsThatCannotBeReadAreRefusedAndOtherPacketsMeanNoEdits) {
    // Wraps a filter list in a packet that declares the namespace, so the list alone decides
    // whether it can be read. One case below cuts this text at 140 characters, and the cut has to
    // fall inside the Filters value; changing the wrapper or the length of the namespace moves it.
    auto packetWith = [](const std::string& filters) {
        return std::string("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF><rdf:Description xmlns:rledit=\"") +
               media::kAdjustmentNamespace + "\" rledit:Filters=\"" + filters + "\"/></rdf:RDF></x:xmpmeta>";
    };
    std::string many;
    // The <= writes one step more than the limit. Each step is valid by itself, which leaves the
    // count as the only reason to refuse.
    for (size_t i = 0; i <= media::kMaxAdjustmentSteps; ++i) many += "exposure 0.01;";
    struct Case {
        const char* what;
        std::string packet;
        bool readable;
        size_t steps;
    };
    // A packet with no Filters attribute means no edits and reads as an empty chain, but once the
    // attribute is there, anything wrong in it refuses the whole packet. The crop beyond the
    // picture starts at 0.5 and is 0.6 wide, reaching 1.1 where 1 is the edge. The rledit prefix
    // without its namespace declaration is an error too, not a packet without edits.
    const Case cases[] = {
        {"another editor's packet", "<x:xmpmeta><rdf:Description xmp:CreatorTool=\"Photo editor\"/></x:xmpmeta>", true, 0},
        {"an empty packet", "", true, 0},
        {"spaces and empty steps", packetWith(" ; exposure  0.1 ;; "), true, 1},
        {"an unknown step", packetWith("sharpen 2"), false, 0},
        {"too few numbers", packetWith("crop 0 0 1"), false, 0},
        {"a word for a number", packetWith("contrast high"), false, 0},
        {"a number out of its range", packetWith("saturation 9"), false, 0},
        {"not a number at all", packetWith("exposure nan"), false, 0},
        {"a crop beyond the picture", packetWith("crop 0.5 0 0.6 1"), false, 0},
        {"a crop of nothing", packetWith("crop 0.2 0.2 0 0.5"), false, 0},
        {"a turn that is no quarter", packetWith("rotate 45"), false, 0},
        {"an attribute that never ends", packetWith("exposure 0.1").substr(0, 140), false, 0},
        {"too many steps", packetWith(many), false, 0},
        {"the attribute without our namespace",
         "<rdf:Description rledit:Filters=\"exposure 0.1\"/>", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto read = media::readAdjustmentPacket(c.packet);
        EXPECT_EQ(read.ok(), c.readable);
        if (read.ok()) {
            EXPECT_EQ(read->size(), c.steps);
        } else {
            EXPECT_EQ(read.error().domain, media::kAdjustmentErrorDomain);
        }
        // Rendering must agree with the reader: an unreadable packet gives an error, not the
        // picture without its edits.
        EXPECT_EQ(media::renderAdjustments(halves(), packetData(c.packet)).ok(), c.readable);
    }
    // The chain is empty here, so the failure comes from the missing picture and not from a step.
    EXPECT_FALSE(media::applyAdjustments(gfx::Image(), {}).ok()) << "no picture";
}

TEST(Adjustments, APacketPutIntoAJpegIsTheLibraryPhotosAdjustments) {
    rltest::TempHome home;
    auto jpeg = halves().jpegData(0.9);
    ASSERT_TRUE(jpeg.ok());
    // The crop would halve the width from 40 to 20, which makes it easy to see below whether it
    // was applied to the stored picture.
    const std::string packet = media::adjustmentPacket({{Kind::Crop, {0.5, 0, 0.5, 1}}});
    auto withPacket = media::jpegWithPacket(*jpeg, packet);
    ASSERT_TRUE(withPacket.ok());
    const auto file = home.root() / "edited.jpg";
    ASSERT_TRUE(core::writeAtomically(file, *withPacket).ok());
    auto asset = std::make_shared<media::Asset>(file, "edited.jpg");
    // The asset hands the packet over as text among its metadata; the caller still has to parse
    // it.
    auto kept = core::optionalString(asset->metadata(), "AdjustmentXMP");
    ASSERT_TRUE(kept.has_value());
    auto chain = media::readAdjustmentPacket(*kept);
    ASSERT_TRUE(chain.ok());
    ASSERT_EQ(chain->size(), 1u);
    EXPECT_EQ(chain->front().kind, Kind::Crop);
    // The pixels are as taken.
    auto full = asset->defaultRepresentation().fullResolutionImage();
    ASSERT_TRUE(full.ok());
    // 40, not 20: the full resolution image comes without the crop, and applying the chain is a
    // separate step.
    EXPECT_EQ(full->pixelWidth(), 40);

    EXPECT_FALSE(media::jpegWithPacket(core::Data{1, 2, 3, 4}, packet).ok()) << "not a JPEG";
    // A JPEG segment states its length in two bytes, at most 65535, so 70000 characters cannot fit
    // into one and the call fails instead of cutting the packet short.
    EXPECT_FALSE(media::jpegWithPacket(*jpeg, std::string(70000, 'x')).ok()) << "longer than a segment";
}

}  // namespace
