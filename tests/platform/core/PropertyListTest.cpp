/*
 * Checks reading and writing of property lists as XML and binary, held as Json in memory. Plain
 * typing gives a date as seconds since 1970 and data as Base64 text; Tagged wraps them in $date
 * and $data, the same form the writer takes, so they stay distinct from ordinary numbers and
 * strings. The tests go from fixed input, through round trips, to values and bytes that must be
 * refused with an error. binaryChain() builds nested and cyclic binary lists by hand, and the last
 * test covers files.
 */
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Files.h"
#include "platform/core/PropertyList.h"
#include "tests/support/TempHome.h"

using core::Data;
using core::PropertyList;
using Format = core::PropertyList::Format;
using Typing = core::PropertyList::Typing;

namespace {

Data plistBytes(const std::string& text) { return Data(text.begin(), text.end()); }

// Holds values a reader easily gets wrong: an escaped &, an integer above the signed 64-bit
// maximum, empty containers, and a comment containing a tag that must not open an array.
const char* kXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>name</key><string>杭州 &amp; Hangzhou</string>
	<key>offset</key><integer>-480</integer>
	<key>id</key><integer>18446744073709551615</integer>
	<key>ratio</key><real>0.5</real>
	<key>dst</key><true/>
	<key>hidden</key><false/>
	<key>updated</key><date>2014-05-01T10:00:00Z</date>
	<key>blob</key><data>AAEC/w==</data>
	<!-- a comment with <array> in it -->
	<key>grid</key><array><integer>1</integer><array/><dict/></array>
</dict>
</plist>
)";

// A binary list whose objects are arrays each holding the next one.
Data binaryChain(uint32_t objects, bool lastPointsToFirst) {
    // The parts follow in file order: 8 header bytes, the objects, the offset table and a 32-byte
    // trailer. Three objects without a cycle start at 8, 13 and 18, the table is at 19 and the
    // whole is 63 bytes.
    Data out = plistBytes("bplist00");
    std::vector<uint32_t> offsets;
    auto be32 = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
    };
    for (uint32_t i = 0; i < objects; ++i) {
        offsets.push_back(static_cast<uint32_t>(out.size()));
        bool last = i + 1 == objects;
        if (last && !lastPointsToFirst) {
            out.push_back(0xA0);
            continue;
        }
        out.push_back(0xA1);
        // An array of one element is its marker and one 4-byte reference. The last one refers back
        // to object 0 when a cycle is wanted.
        be32(last ? 0 : i + 1);
    }
    uint32_t table = static_cast<uint32_t>(out.size());
    for (uint32_t o : offsets) be32(o);
    // The trailer is found from the end of the data, so its size must be exact: 6 zero bytes, 2
    // size bytes and three 8-byte numbers, which are the object count, the top object and the
    // table's offset.
    for (int i = 0; i < 6; ++i) out.push_back(0);
    out.push_back(4);  // offset size
    out.push_back(4);  // reference size
    auto be64 = [&](uint64_t v) {
        for (int s = 56; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
    };
    be64(objects);
    be64(0);
    be64(table);
    return out;
}

class PropertyListTest : public ::testing::Test {
protected:
    rltest::TempHome home;
};

TEST_F(PropertyListTest, ReadsXmlWithDatesAndDataPlainOrTagged) {
    auto plain = PropertyList::propertyListWithData(plistBytes(kXml));
    ASSERT_TRUE(plain) << plain.error().message;
    const Json& p = *plain;
    EXPECT_EQ(p["name"], "杭州 & Hangzhou");
    EXPECT_EQ(p["offset"], -480);
    // The value does not fit a signed 64-bit integer, so it must arrive as unsigned to be exact.
    EXPECT_TRUE(p["id"].is_number_unsigned());
    EXPECT_EQ(p["id"].get<uint64_t>(), 18446744073709551615u);
    EXPECT_EQ(p["ratio"], 0.5);
    EXPECT_EQ(p["dst"], true);
    EXPECT_EQ(p["hidden"], false);
    EXPECT_EQ(p["updated"], 1398938400.0);
    EXPECT_EQ(p["blob"], "AAEC/w==");
    EXPECT_EQ(p["grid"], (Json::array({1, Json::array(), Json::object()})));

    auto tagged = PropertyList::propertyListWithData(plistBytes(kXml), Typing::Tagged);
    ASSERT_TRUE(tagged);
    EXPECT_EQ((*tagged)["updated"], (Json{{"$date", 1398938400.0}}));
    EXPECT_EQ((*tagged)["blob"], (Json{{"$data", "AAEC/w=="}}));
}

TEST_F(PropertyListTest, WritesAndReadsBackInBothFormats) {
    const Json value = {
        {"timezone", {{"Asia/Shanghai", 28800}, {"America/New_York", -18000}}},
        {"currencies", Json::array({"CNY", "USD", "€"})},
        {"huge", 18446744073709551615u},
        {"negative", -9000000000000000000},
        {"real", 0.1},
        {"flag", true},
        {"when", {{"$date", 1400000000.0}}},
        {"before2001", {{"$date", 946684799.0}}},
        {"bytes", {{"$data", "AP8Q"}}},
        {"empty", Json::object()},
    };
    for (Format format : {Format::Xml, Format::Binary}) {
        SCOPED_TRACE(format == Format::Xml ? "xml" : "binary");
        auto data = PropertyList::dataWithPropertyList(value, format);
        ASSERT_TRUE(data) << data.error().message;
        EXPECT_EQ(PropertyList::formatOf(*data), format);
        // Tagged is needed for equality: with plain typing the date and data entries would come
        // back as a bare number and string.
        auto back = PropertyList::propertyListWithData(*data, Typing::Tagged);
        ASSERT_TRUE(back) << back.error().message;
        EXPECT_EQ(*back, value);
    }
}

TEST_F(PropertyListTest, BinaryKeepsFractionsOfDatesOnBothSidesOf2001) {
    // Binary dates count from 2001-01-01, which is 978307200 here. The three values lie
    // 421692800.125, -43199.75 and -978307099.5 seconds from it, so both signs and fractions are
    // covered.
    for (double when : {1400000000.125, 978307200.0 - 43199.75, 100.5}) {
        SCOPED_TRACE(when);
        auto data = PropertyList::dataWithPropertyList(Json{{"$date", when}}, Format::Binary);
        ASSERT_TRUE(data);
        auto back = PropertyList::propertyListWithData(*data);
        ASSERT_TRUE(back);
        // Moving between the two epochs can cost the last bits of a double, so equality would be
        // too strict.
        EXPECT_NEAR(back->get<double>(), when, 1e-6);
    }
    // XML keeps whole seconds, rounded.
    auto xml = PropertyList::dataWithPropertyList(Json{{"$date", 1400000000.75}}, Format::Xml);
    ASSERT_TRUE(xml);
    EXPECT_EQ(PropertyList::propertyListWithData(*xml)->get<double>(), 1400000001.0);
}

TEST_F(PropertyListTest, ValuesWithoutAPropertyListFormAreRefused) {
    Json deep = Json::array();
    // Wraps the empty array ten times more than the limit, so the case still holds if
    // kMaxPlistDepth changes.
    for (int i = 0; i < core::kMaxPlistDepth + 10; ++i) deep = Json::array({deep});
    const std::vector<std::pair<const char*, Json>> cases = {
        {"null", Json()},
        {"null inside", Json{{"a", nullptr}}},
        {"broken Base64", Json{{"$data", "***"}}},
        {"date out of range", Json{{"$date", 1e300}}},
        {"too deep", deep},
    };
    for (const auto& [what, value] : cases) {
        SCOPED_TRACE(what);
        for (Format format : {Format::Xml, Format::Binary}) {
            auto data = PropertyList::dataWithPropertyList(value, format);
            ASSERT_FALSE(data);
            EXPECT_EQ(data.error().code, static_cast<int>(core::PlistError::Unwritable));
        }
    }
}

TEST_F(PropertyListTest, BadInputIsAnErrorNeverACrash) {
    // 100000 levels could exhaust the stack of a reader that recursed without a limit.
    std::string deepXml = R"(<?xml version="1.0"?><plist version="1.0">)";
    for (int i = 0; i < 100000; ++i) deepXml += "<array>";
    for (int i = 0; i < 100000; ++i) deepXml += "</array>";
    deepXml += "</plist>";
    auto good = *PropertyList::dataWithPropertyList(Json{{"a", Json::array({1, 2, "x"})}}, Format::Binary);
    // Losing 5 bytes cuts into the trailer, so the last 32 bytes no longer line up with its
    // fields.
    Data truncatedBinary(good.begin(), good.begin() + static_cast<long>(good.size() - 5));
    std::string xml = kXml;

    const std::vector<std::pair<const char*, Data>> cases = {
        {"empty", Data()},
        {"garbage", plistBytes("this is not a property list")},
        {"truncated XML", plistBytes(xml.substr(0, xml.size() / 2))},
        {"truncated binary", truncatedBinary},
        {"binary header only", plistBytes("bplist00")},
        {"deep XML", plistBytes(deepXml)},
        {"deep binary", binaryChain(100000, false)},
        {"cyclic binary", binaryChain(3, true)},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        auto result = PropertyList::propertyListWithData(bytes);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().domain, core::kPlistErrorDomain);
    }
    // A short chain of the same shape is fine.
    auto chain = PropertyList::propertyListWithData(binaryChain(3, false));
    ASSERT_TRUE(chain) << chain.error().message;
    EXPECT_EQ(*chain, Json::array({Json::array({Json::array()})}));
}

TEST_F(PropertyListTest, EveryTruncationAndRandomDamageIsSurvived) {
    const Json value = {{"k", Json::array({1, -2, 3.5, "text", true, {{"$date", 1.0}}, {{"$data", "AAE="}}})},
                        {"d", {{"x", 18446744073709551615u}}}};
    // A fixed seed gives the same damage on each run, so a failure can be repeated.
    std::mt19937 random(20140501);
    for (Format format : {Format::Xml, Format::Binary}) {
        Data good = *PropertyList::dataWithPropertyList(value, format);
        for (size_t cut = 0; cut < good.size(); ++cut) {
            auto r = PropertyList::propertyListWithData(Data(good.begin(), good.begin() + static_cast<long>(cut)));
            // Success is allowed, since a cut may take nothing but trailing white space. What
            // matters is that the call returns and that an error carries the right domain.
            if (!r) {
                EXPECT_EQ(r.error().domain, core::kPlistErrorDomain);
            }
        }
        for (int round = 0; round < 2000; ++round) {
            Data bad = good;
            for (int flips = 0; flips < 3; ++flips) bad[random() % bad.size()] = static_cast<uint8_t>(random());
            auto r = PropertyList::propertyListWithData(bad);
            if (!r) {
                EXPECT_EQ(r.error().domain, core::kPlistErrorDomain);
            }
        }
    }
}

TEST_F(PropertyListTest, FilesAreReadInPlaceAndWrittenAtomically) {
    auto path = core::AppHome::documents() / "offset.plist";
    auto missing = PropertyList::propertyListWithContentsOfFile(path);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, static_cast<int>(core::PlistError::Unreadable));

    ASSERT_TRUE(PropertyList::writePropertyList(Json{{"v", 1}}, path, Format::Binary));
    core::simulateCrashOnNextWrite(true);
    // The failed write must leave the first file whole, so the next read still gives 1 and not 2
    // or a fragment.
    EXPECT_FALSE(PropertyList::writePropertyList(Json{{"v", 2}}, path, Format::Binary));
    EXPECT_EQ((*PropertyList::propertyListWithContentsOfFile(path))["v"], 1);

    // A broken bundle file is reported and left where it is.
    ASSERT_TRUE(core::writeAtomically(path, std::string("<plist><dict><key>v</key>")));
    auto broken = PropertyList::propertyListWithContentsOfFile(path);
    ASSERT_FALSE(broken);
    // The message has to name the file, or someone reading it could not tell which one is broken.
    EXPECT_NE(broken.error().message.find("offset.plist"), std::string::npos);
    EXPECT_TRUE(core::fileExists(path));
}

}  // namespace
