// Flat records in keyed archives: every kind of value comes back as
// written, a record missing values or holding wrong ones reads as defaults
// with problems noted, and the archive says it holds records.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "tests/support/TempHome.h"

namespace {

using core::Date;
using core::KeyedArchiver;
using core::KeyedUnarchiver;

// Carries nine fields of different kinds through a record, plus what the tests want to know about
// how it was read. A record is a JSON array without names, so a value's place is its only
// identity: flag is at 0, small at 1 and so on to zone at 8.
class RecordSample : public core::Archivable {
public:
    bool flag = false;
    int32_t small = 0;
    int64_t big = 0;
    uint64_t huge = 0;
    double real = 0;
    std::optional<std::string> text;
    std::optional<Date> date;
    std::optional<core::Url> url;
    std::optional<core::TimeZone> zone;
    std::string after;  // a key after the record
    // Read only: whether a record is there (as a key, and to the record
    // reader), and objects under "list".
    bool hasRecord = false, recordExists = false;
    std::vector<std::shared_ptr<RecordSample>> list;

    // The calls between beginRecord and endRecord fix the layout that initWithCoder reads, so a
    // change in their order or number has to be made there too. The key "after" comes once the
    // record is closed, because a key written inside an open one fails the whole archive.
    void encodeWithCoder(KeyedArchiver& coder) const override {
        coder.beginRecord("record");
        coder.recordBool(flag);
        coder.recordInt64(small);
        coder.recordInt64(big);
        coder.recordUInt64(huge);
        coder.recordDouble(real);
        coder.recordString(text);
        coder.recordDate(date);
        coder.recordUrl(url);
        coder.recordTimeZone(zone);
        coder.endRecord();
        coder.encodeString(after, "after");
    }
    // Takes the record's values in the order they were written; each next call moves on one place,
    // so leaving one out would hand its value to the following field. Missing values read as
    // defaults, and the keyed values are read by name, apart from that order.
    static std::shared_ptr<RecordSample> initWithCoder(KeyedUnarchiver& coder) {
        auto s = std::make_shared<RecordSample>();
        KeyedUnarchiver::RecordReader record(coder, "record");
        s->recordExists = record.exists();
        s->flag = record.nextBool();
        s->small = record.nextInt32();
        s->big = record.nextInt64();
        s->huge = record.nextUInt64();
        s->real = record.nextDouble();
        s->text = record.nextOptionalString();
        s->date = record.nextDate();
        s->url = record.nextUrl();
        s->zone = record.nextTimeZone();
        s->after = coder.decodeStringForKey("after");
        // Asked of the coder as well as of the record reader, so that describe can show whether
        // two ways of reading an archive agree on a record that is null, empty or absent.
        s->hasRecord = coder.containsValueForKey("record");
        s->list = coder.decodeArrayOfClass<RecordSample>("list");
        return s;
    }
};
// Archives name the class in "$class" by this name. A name no class goes by, such as
// "NoSuchSample" below, makes the read fail.
RL_ARCHIVABLE_CLASS(RecordSample);

std::string recordArchiveText(const core::Data& data) { return std::string(data.begin(), data.end()); }

// Archives a copy and reads it back. A failed read gives null after noting the failure, so callers
// assert the pointer before they use it.
std::shared_ptr<RecordSample> roundTrip(const RecordSample& sample) {
    auto data = KeyedArchiver::archivedDataWithRootObject(std::make_shared<RecordSample>(sample));
    EXPECT_TRUE(data.ok());
    auto back = KeyedUnarchiver::unarchiveObjectOfClassWithData<RecordSample>(*data);
    EXPECT_TRUE(back.ok()) << (back.ok() ? "" : back.error().message);
    return back.ok() ? *back : nullptr;
}

// An archive of one RecordSample whose object holds `members` as written.
core::Result<std::unique_ptr<KeyedUnarchiver>> readerFor(const std::string& members) {
    // The members are pasted in unchecked, which lets a case hold values the writer would not
    // produce. The last three braces close the object, "$top" and the document. No checksum is
    // added here, and the reader is expected to open such an archive.
    const std::string text =
        R"({"$archiver":"RLKeyedArchiver","$version":1,"$records":1,"$top":{"root":{"$class":"RecordSample",)" +
        members + "}}}";
    return KeyedUnarchiver::forReadingWithData(core::Data(text.begin(), text.end()));
}

// The integers sit at the ends of their ranges, where a detour through a double would round the
// largest uint64_t. The real must come back as the same double, not merely close, and the text
// takes quotes, a line break and characters beyond ASCII through the escaping.
TEST(KeyedArchiveRecord, EveryKindOfValueComesBackAsWritten) {
    RecordSample full;
    full.flag = true;
    full.small = std::numeric_limits<int32_t>::min();
    full.big = std::numeric_limits<int64_t>::min();
    full.huge = std::numeric_limits<uint64_t>::max();
    full.real = -0.1;
    full.text = "Tea \"by\" the lake\n, 拉萨";
    full.date = Date(1400000000.125);
    full.url = core::Url::fromString("http://photos.example.com/p/3.jpg?x=1");
    full.zone = core::TimeZone::timeZoneWithName("Asia/Kathmandu");
    full.after = "after";
    auto back = roundTrip(full);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->flag);
    EXPECT_EQ(full.small, back->small);
    EXPECT_EQ(full.big, back->big);
    EXPECT_EQ(full.huge, back->huge);
    EXPECT_EQ(full.real, back->real);
    EXPECT_EQ(full.text, back->text);
    EXPECT_EQ(full.date, back->date);
    EXPECT_EQ(full.url, back->url);
    EXPECT_EQ(full.zone, back->zone);
    EXPECT_EQ("after", back->after);

    // Nil values and numbers JSON cannot hold.
    for (double odd : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
        RecordSample empty;
        empty.real = odd;
        empty.date = Date(odd);
        auto nil = roundTrip(empty);
        ASSERT_TRUE(nil);
        // NaN is unequal even to itself, so it is recognised by isnan and only the infinities are
        // compared by value.
        EXPECT_EQ(std::isnan(odd), std::isnan(nil->real));
        if (!std::isnan(odd)) {
            EXPECT_EQ(odd, nil->real);
        }
        ASSERT_TRUE(nil->date);
        EXPECT_EQ(std::isnan(odd), std::isnan(nil->date->timeIntervalSince1970()));
        EXPECT_FALSE(nil->text);
        EXPECT_FALSE(nil->url);
        EXPECT_FALSE(nil->zone);
    }
}

TEST(KeyedArchiveRecord, TheArchiveSaysItHoldsRecordsAndOthersDoNot) {
    auto data = KeyedArchiver::archivedDataWithRootObject(std::make_shared<RecordSample>());
    ASSERT_TRUE(data.ok());
    // Pins the start of the archive byte for byte: the order of the header keys, no spaces, and
    // the mark 2 that a new archive with records carries.
    EXPECT_TRUE(
        recordArchiveText(*data).starts_with(R"({"$archiver":"RLKeyedArchiver","$version":1,"$records":2,"$top":)"));

    KeyedArchiver plain;
    plain.encodeInt64(1, "n");
    EXPECT_FALSE(plain.usesRecords());
    EXPECT_EQ(std::string::npos, recordArchiveText(*plain.encodedData()).find("$records"));

    // Only the marks this reader knows are accepted: the one it writes and the one before it.
    for (const char* mark : {"0", "3", "-1", "\"2\"", "2.5"}) {
        // The mark is pasted in as JSON, so "2" in quotes arrives as a text and 2.5 as a fraction;
        // neither may be taken for the number 2.
        const std::string other =
            std::string(R"({"$archiver":"RLKeyedArchiver","$version":1,"$records":)") + mark + R"(,"$top":{}})";
        auto reader = KeyedUnarchiver::forReadingWithData(core::Data(other.begin(), other.end()));
        ASSERT_FALSE(reader.ok()) << mark;
        EXPECT_EQ(static_cast<int>(core::ArchiveError::Damaged), reader.error().code) << mark;
    }
    for (const char* mark : {"1", "2"}) {
        const std::string known =
            std::string(R"({"$archiver":"RLKeyedArchiver","$version":1,"$records":)") + mark + R"(,"$top":{}})";
        EXPECT_TRUE(KeyedUnarchiver::forReadingWithData(core::Data(known.begin(), known.end())).ok()) << mark;
    }
}

// The problems column is the count the reader must have noted. Values that are missing or null
// cost nothing, so [true,3] with seven places absent has 0. A record that is not an array counts
// once as a whole, while nine unusable values count one each.
TEST(KeyedArchiveRecord, ShortOrWrongRecordsReadAsDefaultsWithProblems) {
    struct Case {
        const char* what;
        std::string members;
        size_t problems;
    } cases[] = {
        {"no record", R"("after":"a")", 0},
        {"null record", R"("record":null)", 0},
        {"empty record", R"("record":[])", 0},
        {"shorter record", R"("record":[true,3])", 0},
        {"not an array", R"("record":{"x":1})", 1},
        {"wrong kinds", R"("record":["yes",1e300,"2",-1,"x",5,"d",7,8])", 9},
        {"bad url and zone", R"("record":[false,0,0,0,0,null,null,"not a url","Nowhere/Town"])", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto reader = readerFor(c.members);
        ASSERT_TRUE(reader.ok()) << reader.error().message;
        auto object = (*reader)->decodeObjectOfClass<RecordSample>("root");
        ASSERT_TRUE(object);
        EXPECT_EQ(c.problems, (*reader)->problems().size());
        if (std::string(c.what) != "shorter record") {
            EXPECT_FALSE(object->flag);
            EXPECT_EQ(0, object->small);
        } else {
            EXPECT_TRUE(object->flag);
            EXPECT_EQ(3, object->small);
        }
        EXPECT_EQ(0, object->big);
        EXPECT_EQ(0u, object->huge);
        EXPECT_FALSE(object->text);
        EXPECT_FALSE(object->date);
        EXPECT_FALSE(object->url);
        EXPECT_FALSE(object->zone);
    }
}

TEST(KeyedArchiveRecord, KeysInsideARecordAndRecordsLeftOpenFailTheArchive) {
    // The misuse is reported by encodedData rather than by the call that caused it. Here the
    // record is closed properly, so the key inside it is the one thing wrong.
    KeyedArchiver keyInside;
    keyInside.beginRecord("record");
    keyInside.encodeInt64(1, "n");
    keyInside.endRecord();
    EXPECT_FALSE(keyInside.encodedData().ok());

    KeyedArchiver open;
    open.beginRecord("record");
    open.recordBool(true);
    EXPECT_FALSE(open.encodedData().ok());

    KeyedArchiver outside;
    outside.recordBool(true);
    EXPECT_FALSE(outside.encodedData().ok());
}

// Arrays of objects as the writer leaves them are read one element at a
// time; the answers are those of reading the whole document.
TEST(KeyedArchiveRecord, ArraysReadElementByElementAnswerAsTheWholeDocument) {
    // Builds a document whose root is an array of the given raw elements, with or without the
    // records mark. The checksum is added last, over the finished text; sealed("") gives an empty
    // array under "root".
    auto sealed = [](const std::string& elements, bool records = true) {
        std::string text = std::string(R"({"$archiver":"RLKeyedArchiver","$version":1,)") +
                           (records ? R"("$records":1,)" : "") + R"("$top":{"root":[)" + elements + "]}}";
        core::Data data(text.begin(), text.end());
        KeyedArchiver::appendChecksum(data);
        return data;
    };
    // Texts holding the characters that split elements.
    std::vector<std::shared_ptr<RecordSample>> samples;
    // A split that looked for commas or brackets without following the quotes would cut these
    // texts apart. The lone backslash is written as two before the closing quote, which must not
    // be mistaken for an escaped one.
    for (const char* text : {"a,]}\"[{", "\\", "", "拉萨, [x]"}) {
        auto sample = std::make_shared<RecordSample>();
        sample->text = text;
        sample->after = std::string(text) + "}";
        samples.push_back(sample);
    }
    auto data = KeyedArchiver::archivedDataWithRootObject(samples);
    ASSERT_TRUE(data.ok());
    auto back = KeyedUnarchiver::unarchiveArrayOfClassWithData<RecordSample>(*data);
    ASSERT_TRUE(back.ok()) << back.error().message;
    ASSERT_EQ(samples.size(), back->size());
    for (size_t i = 0; i < samples.size(); ++i) {
        EXPECT_EQ(samples[i]->text, (*back)[i]->text);
        EXPECT_EQ(samples[i]->after, (*back)[i]->after);
    }

    // Without an error the read must succeed with count elements. Elements that are not valid JSON
    // give Broken; those that parse but are no object of a known class, or refer to an id that
    // does not exist, give NotAnArchive.
    struct Case {
        const char* what;
        core::Data data;
        std::optional<core::ArchiveError> error;
        size_t count;
    } cases[] = {
        {"empty", sealed(""), std::nullopt, 0},
        {"nulls are left out", sealed(R"(null,{"$class":"RecordSample","after":"x"},null)"), std::nullopt, 1},
        {"without records", sealed(R"({"$class":"RecordSample","after":"x"})", false), std::nullopt, 1},
        {"broken element", sealed(R"({"$class":"RecordSample","after":tru})"), core::ArchiveError::Broken, 0},
        {"empty element", sealed(R"({"$class":"RecordSample"},,)"), core::ArchiveError::Broken, 0},
        {"unbalanced", sealed(R"({"$class":"RecordSample"}]],[)"), core::ArchiveError::Broken, 0},
        {"unknown class", sealed(R"({"$class":"NoSuchSample"})"), core::ArchiveError::NotAnArchive, 0},
        {"not an object", sealed(R"(3)"), core::ArchiveError::NotAnArchive, 0},
        {"dangling reference", sealed(R"({"$ref":7})"), core::ArchiveError::NotAnArchive, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto read = KeyedUnarchiver::unarchiveArrayOfClassWithData<RecordSample>(c.data);
        if (c.error) {
            ASSERT_FALSE(read.ok());
            EXPECT_EQ(static_cast<int>(*c.error), read.error().code) << read.error().message;
        } else {
            ASSERT_TRUE(read.ok()) << read.error().message;
            EXPECT_EQ(c.count, read->size());
        }
    }

    // An object two elements share comes back shared.
    auto shared = std::make_shared<RecordSample>();
    auto twice = KeyedArchiver::archivedDataWithRootObject(std::vector<std::shared_ptr<RecordSample>>{shared, shared});
    ASSERT_TRUE(twice.ok());
    auto both = KeyedUnarchiver::unarchiveArrayOfClassWithData<RecordSample>(*twice);
    ASSERT_TRUE(both.ok());
    ASSERT_EQ(2u, both->size());
    // Compares the pointers, so two separate objects with equal fields would fail.
    EXPECT_EQ((*both)[0], (*both)[1]);
}

// Elements are mostly read straight from the archive's bytes, without a JSON
// tree: every value must come out as the JSON reader makes it, and an element
// it cannot read must fail the same way.
std::string describe(const RecordSample& s) {
    auto real = [](double d) { return std::isnan(d) ? std::string("nan") : std::to_string(d); };
    // Flattens the fields into one line so that two objects can be compared, and a difference
    // read, as text. A sample read from [true,3] starts with "1|3|0|0|0.000000|". The nil marker
    // keeps an unset text apart from an empty one.
    std::string out = std::to_string(s.flag) + "|" + std::to_string(s.small) + "|" + std::to_string(s.big) + "|" +
                      std::to_string(s.huge) + "|" + real(s.real) + "|" + s.text.value_or("<nil>") + "|" +
                      (s.date ? real(s.date->timeIntervalSince1970()) : "<nil>") + "|" +
                      (s.url ? s.url->absoluteString() : "<nil>") + "|" + (s.zone ? s.zone->name() : "<nil>") + "|" +
                      s.after + "|" + std::to_string(s.hasRecord) + std::to_string(s.recordExists) + "|[";
    for (const auto& item : s.list) out += describe(*item) + ";";
    return out + "]";
}

TEST(KeyedArchiveRecord, ElementsReadFromTheBytesAnswerAsTheJsonReader) {
    // No answers are listed, as the JSON reader supplies them: each case is read both ways and the
    // results must agree. The cases range from valid values, odd spacing, repeated keys and wrong
    // kinds to text that is not JSON at all.
    const char* cases[] = {
        R"("record":[true,-2147483648,-9223372036854775808,18446744073709551615,-0.1,"plain",1400000000.125,"http://a.example.com/p.jpg","Asia/Kathmandu"],"after":"x")",
        R"("record":[1,-0,123456789012345678,1234567890123456789,1e2,"",0,null,null])",
        R"("record":[0.5,2.5,-7.9,3.99e1,-1.5E-3,"esc \"q\" \\ \n \u00e9 \ud83d\ude00","1",1,2])",
        R"("record":[false,2147483648,9223372036854775808,-1,{"$real":"nan"},"拉萨",{"$real":"-inf"},"not a url","Nowhere/Town"])",
        R"("record":["yes",1e300,"2",-1,"x",5,"d",7,8])",
        R"("record" : [ true , 3 ] , "after" : "spaced" )",
        R"("record":[null,null,null,null,null,null,null,null,null])",
        R"("record":[],"list":[{"$class":"RecordSample","record":[true,7],"after":"in"},null])",
        R"("list":[1,"two",null])",
        R"("record":[[1],2],"after":"nested")",
        R"("record":{"x":1},"after":"object")",
        R"("after":"a","record":[true],"record":[false])",
        R"("record":[true,12345678901234567890123],"after":"big")",
        R"("record":[true,1e400])",
        R"("record":[01])",
        R"("record":[1.])",
        R"("record":[-])",
        R"("record":[nul])",
        R"("record":[truex])",
        R"("record":["open)",
        R"("record":[1,,2])",
        R"("record":[1 2])",
        R"("record":[1],)",
        R"("$$record":[1,2],"after":"dollar")",
        "\"record\":[\"tab\there\"]",
        "\"record\":[true,\"bad \xff byte\"]",
    };
    for (const char* members : cases) {
        SCOPED_TRACE(members);
        const std::string element = std::string(R"({"$class":"RecordSample",)") + members + "}";
        std::string whole =
            R"({"$archiver":"RLKeyedArchiver","$version":1,"$records":1,"$top":{"root":[)" + element + "]}}";
        core::Data sealed(whole.begin(), whole.end());
        KeyedArchiver::appendChecksum(sealed);
        auto fromBytes = KeyedUnarchiver::unarchiveArrayOfClassWithData<RecordSample>(sealed);

        const std::string single =
            R"({"$archiver":"RLKeyedArchiver","$version":1,"$records":1,"$top":{"root":)" + element + "}}";
        auto reader = KeyedUnarchiver::forReadingWithData(core::Data(single.begin(), single.end()));
        // Where the document does not even open, the array read must fail with the same code, and
        // there is no object to compare.
        if (!reader.ok()) {
            ASSERT_FALSE(fromBytes.ok());
            EXPECT_EQ(reader.error().code, fromBytes.error().code) << fromBytes.error().message;
            continue;
        }
        auto fromTree = (*reader)->decodeObjectOfClass<RecordSample>("root");
        ASSERT_TRUE(fromTree);
        ASSERT_TRUE(fromBytes.ok()) << fromBytes.error().message;
        ASSERT_EQ(1u, fromBytes->size());
        EXPECT_EQ(describe(*fromTree), describe(*fromBytes->front()));
    }
}


// A long array is read from its file a piece at a time: elements cut by a
// piece's end (inside a text, an escape or a nested value) come back as
// from memory, and a fault far into the file fails the read as a whole.
TEST(KeyedArchiveRecord, ArraysReadFromAFileInPiecesAnswerAsFromMemory) {
    rltest::TempHome home;
    const auto file = core::AppHome::documents() / "points";
    // In memory this is 21 bytes, with a backslash and an n rather than a line break. The writer
    // escapes each quote and backslash once more, so a piece's end has many escapes it may fall
    // into.
    const std::string awkward = "\\\"a,]}[{\\\\\"拉萨, \\n";
    // Each shift moves every piece's end by a byte against the elements.
    for (size_t shift : {0, 1, 2}) {
        SCOPED_TRACE(shift);
        std::vector<std::shared_ptr<RecordSample>> samples;
        auto first = std::make_shared<RecordSample>();
        first->text = std::string(shift, 'x');
        samples.push_back(first);
        for (int i = 0; i < 3000; ++i) {
            auto sample = std::make_shared<RecordSample>();
            // Repeats of 21 bytes until the length is reached give texts of 210 to 315 bytes, so
            // the elements differ in length and piece ends fall at varying places in them.
            std::string text;
            while (text.size() < 200 + size_t(i % 97)) text += awkward;
            sample->text = text;
            sample->big = i;
            sample->after = std::to_string(i) + "}";
            if (i % 500 == 0) sample->list.push_back(std::make_shared<RecordSample>(*sample));
            samples.push_back(sample);
        }
        auto data = KeyedArchiver::archivedDataWithRootObject(samples);
        ASSERT_TRUE(data.ok());
        // More than 1 MB, so with pieces of 256 KB the read has to cross several ends.
        ASSERT_GT(data->size(), 1u << 20);
        ASSERT_TRUE(core::writeAtomically(file, *data));
        auto fromFile = KeyedUnarchiver::unarchiveArrayOfClassWithFile<RecordSample>(file);
        auto fromMemory = KeyedUnarchiver::unarchiveArrayOfClassWithData<RecordSample>(*data);
        ASSERT_TRUE(fromFile.ok()) << fromFile.error().message;
        ASSERT_TRUE(fromMemory.ok());
        ASSERT_EQ(samples.size(), fromFile->size());
        for (size_t i = 0; i < samples.size(); ++i)
            ASSERT_EQ(describe(*(*fromMemory)[i]), describe(*(*fromFile)[i])) << i;
        EXPECT_EQ(samples.back()->text, fromFile->back()->text);
    }

    // An element listed twice is written once and referred to after: it
    // comes back as one object in both places, also when the mark of the
    // shared one is cut by the end of a piece (256 KB).
    {
        // Has to equal the size of the pieces the reader takes. With another value the mark could
        // lie whole inside a piece, and the test would pass without trying the cut.
        constexpr size_t kPiece = 256 * 1024;
        auto shared = std::make_shared<RecordSample>();
        shared->after = "shared";
        // Puts the padding at 0, then 3000 fresh samples with the shared one after numbers 2000
        // and 2999, counted from 0. That places it at 2002 and 3002 in a list of 3003. The padding
        // text is set even when empty, so its quotes are there and each pad byte moves what
        // follows by exactly one.
        auto listed = [&](size_t pad) {
            std::vector<std::shared_ptr<RecordSample>> list;
            auto padding = std::make_shared<RecordSample>();
            padding->text = std::string(pad, 'x');
            list.push_back(padding);
            for (int i = 0; i < 3000; ++i) {
                list.push_back(std::make_shared<RecordSample>());
                if (i == 2000 || i == 2999) list.push_back(shared);
            }
            auto data = KeyedArchiver::archivedDataWithRootObject(list);
            return std::string(data->begin(), data->end());
        };
        const size_t mark = listed(0).find(R"("$id":)");
        ASSERT_LT(mark, kPiece);
        // Places the 6-byte mark 3 bytes before the piece's end, so half of it is in one piece and
        // half in the next. If mark were 100,000, the padding would be 262,144 - 100,000 - 3 =
        // 162,141 bytes.
        const std::string text = listed(kPiece - mark - 3);
        ASSERT_EQ(text.find(R"("$id":)"), kPiece - 3);
        ASSERT_TRUE(core::writeAtomically(file, text));
        auto back = KeyedUnarchiver::unarchiveArrayOfClassWithFile<RecordSample>(file);
        ASSERT_TRUE(back.ok()) << back.error().message;
        ASSERT_EQ(3003u, back->size());
        EXPECT_EQ("shared", (*back)[2002]->after);
        EXPECT_EQ((*back)[2002], (*back)[3002]);
    }

    // Faults after the first pieces: the file is kept aside, nothing is answered.
    std::vector<std::shared_ptr<RecordSample>> many;
    for (int i = 0; i < 12000; ++i) many.push_back(std::make_shared<RecordSample>());
    auto data = KeyedArchiver::archivedDataWithRootObject(many);
    ASSERT_TRUE(data.ok());
    std::string text(data->begin(), data->end());
    ASSERT_GT(text.size(), 600u * 1024);
    const size_t late = text.find(R"({"$class":"RecordSample")", text.size() - 2000);
    ASSERT_NE(late, std::string::npos);
    // An edit breaks the checksum, which would hide the fault meant to be found. This takes the
    // checked part, puts back the closing brace it comes without and adds a new checksum, so that
    // the read gets as far as the edited element.
    auto resealed = [](std::string body) {
        body = std::string(*KeyedArchiver::checkedBytes(body)) + "}";
        core::Data out(body.begin(), body.end());
        KeyedArchiver::appendChecksum(out);
        return std::string(out.begin(), out.end());
    };
    std::string flipped = text;
    // Picks a digit that differs from the byte there, so the text does change. The checksum is
    // left as it was, which is why the answer is Damaged.
    flipped[text.size() / 2] = flipped[text.size() / 2] == '1' ? '2' : '1';
    std::string unknown = text;
    // The 11 characters skipped are {"$class":" and the two names are both 12 long, so no other
    // byte moves.
    unknown.replace(late + 11, 12, "NoSuchSample");
    std::string broken = text;
    broken.replace(late, 1, "[");
    const struct {
        const char* what;
        std::string text;
        core::ArchiveError error;
    } faults[] = {
        {"a byte changed", flipped, core::ArchiveError::Damaged},
        {"cut short", text.substr(0, text.size() - 100), core::ArchiveError::Broken},
        {"an unknown class late", resealed(unknown), core::ArchiveError::NotAnArchive},
        {"a broken element late", resealed(broken), core::ArchiveError::Broken},
        {"empty", "", core::ArchiveError::Empty},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.what);
        // Written anew for each case, since a failed read moves the file away.
        ASSERT_TRUE(core::writeAtomically(file, f.text));
        auto read = KeyedUnarchiver::unarchiveArrayOfClassWithFile<RecordSample>(file);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(static_cast<int>(f.error), read.error().code) << read.error().message;
        // The file has gone from its place and lies beside it as ".broken-1" with its bytes
        // unchanged. Removing that copy lets the next case find the same name free.
        EXPECT_FALSE(core::fileExists(file));
        EXPECT_EQ(core::readText(file.string() + ".broken-1"), f.text);
        core::fs::remove(file.string() + ".broken-1");
    }

    // A file that cannot be read, or is not there, is left where it is.
    ASSERT_TRUE(core::writeAtomically(file, text));
    core::simulateUnreadable(file);
    auto unreadable = KeyedUnarchiver::unarchiveArrayOfClassWithFile<RecordSample>(file);
    // Switched off before the assertions, because a failed one returns at once and would leave the
    // simulation on.
    core::simulateUnreadable(std::nullopt);
    ASSERT_FALSE(unreadable.ok());
    EXPECT_EQ(static_cast<int>(core::ArchiveError::Unreadable), unreadable.error().code);
    EXPECT_TRUE(core::fileExists(file));
    auto missing = KeyedUnarchiver::unarchiveArrayOfClassWithFile<RecordSample>(file.parent_path() / "none");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(static_cast<int>(core::ArchiveError::NoFile), missing.error().code);
}

}  // namespace
