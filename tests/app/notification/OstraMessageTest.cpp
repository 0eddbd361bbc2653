// Private messages: reading, archives, grouping into conversation rows,
// placing new pages, and the request parameters and result.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/notification/OstraMessage.h"
#include "platform/core/Format.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "tests/support/TempHome.h"

namespace {

// The content is derived from the id, so id 3 carries "m3". Grouping depends on the sender and the
// time, which is why the tables vary just those.
Json messageItem(uint64_t id, uint64_t sender, double t) {
    return Json{{"id", id}, {"sender_id", sender}, {"date_added", t}, {"content", "m" + std::to_string(id)}};
}

// A row list as text: "D<t>" for a date, "<id>" for a message, "[<id> <id>]" for a group.
std::string shape(const std::vector<OstraMessageRow>& rows) {
    // The text form lets a whole row list be compared in one string. A date at 0, a group of
    // messages 1 and 2, and a lone message 3 read as "D0 [1 2] 3".
    std::string out;
    for (const auto& row : rows) {
        if (!out.empty()) out += " ";
        switch (row.kind) {
            case OstraMessageRow::Kind::Date:
                // Seconds are printed without decimals. A date row that holds no date prints "D?",
                // so it shows up as a mismatch instead of being dereferenced.
                out += "D" + (row.date ? core::format("%.0f", row.date->timeIntervalSince1970()) : std::string("?"));
                break;
            case OstraMessageRow::Kind::Message:
                out += std::to_string(row.message->remoteId);
                break;
            case OstraMessageRow::Kind::Group: {
                out += "[";
                for (size_t i = 0; i < row.group.size(); ++i)
                    out += (i ? " " : "") + std::to_string(row.group[i]->remoteId);
                out += "]";
                break;
            }
        }
    }
    return out;
}

class OstraMessageTest : public ::testing::Test {
protected:
    rltest::TempHome home;
};

TEST_F(OstraMessageTest, ReadsAMessageAndToleratesBadValues) {
    // The ids are picked to break on a detour through double or a signed type: 2^53 + 1 arrives as
    // text, and 2^64 - 1 is the largest unsigned 64-bit value. The raw JSON text keeps both
    // exactly as a server would write them.
    auto m = OstraMessage::messageFromDict(Json::parse(
        R"({"content": "hi", "date_added": 1400000000.5, "sender_id": "9007199254740993", "id": 18446744073709551615,
            "has_readed": true})"));
    EXPECT_EQ(m->content, "hi");
    EXPECT_EQ(m->date, core::Date(1400000000.5));
    EXPECT_EQ(m->senderId, 9007199254740993ULL);
    EXPECT_EQ(m->remoteId, 18446744073709551615ULL);
    EXPECT_TRUE(m->read);
    // The dictionary names no receiver, so the field keeps its zero.
    EXPECT_EQ(m->receiverId, 0u);

    // The bad inputs are, in turn: missing keys, JSON null, the literal text "<null>", values of
    // the wrong type, and a root that is not an object. Reading must still give a message with
    // default fields, not a null pointer or an exception.
    for (const char* json : {R"({})", R"({"content": null, "date_added": null, "sender_id": null, "id": null})",
                             R"({"content": "<null>", "date_added": "<null>", "sender_id": "<null>", "id": "<null>"})",
                             R"({"content": 5, "date_added": [1], "sender_id": {"a": 1}, "has_readed": [true]})",
                             R"("text")"}) {
        SCOPED_TRACE(json);
        auto empty = OstraMessage::messageFromDict(Json::parse(json));
        EXPECT_EQ(empty->content, "");
        // A missing date stays empty. It must not turn into time 0, which is a real date that
        // grouping would use.
        EXPECT_FALSE(empty->date);
        EXPECT_EQ(empty->senderId, 0u);
        EXPECT_EQ(empty->remoteId, 0u);
        EXPECT_FALSE(empty->read);
    }
}

TEST_F(OstraMessageTest, ArchiveRoundTripAndMissingNumbers) {
    // A quarter of a second is exact in binary, so the dates can be compared for equality after
    // the round trip.
    auto m = OstraMessage::messageFromDict(messageItem(9007199254740993ULL, 3, 1400000000.25));
    // Set by hand, because the dictionary built above has no receiver or read flag and the
    // defaults would prove nothing about the archive.
    m->receiverId = 18446744073709551615ULL;
    m->read = true;
    auto data = core::KeyedArchiver::archivedDataWithRootObject(m);
    ASSERT_TRUE(data.ok());
    auto back = core::KeyedUnarchiver::unarchiveObjectOfClassWithData<OstraMessage>(*data);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ((*back)->content, m->content);
    EXPECT_EQ((*back)->date, m->date);
    EXPECT_EQ((*back)->senderId, 3u);
    EXPECT_EQ((*back)->receiverId, 18446744073709551615ULL);
    EXPECT_EQ((*back)->remoteId, 9007199254740993ULL);
    EXPECT_TRUE((*back)->read);

    // An archive written out by hand with just the class name and the content. It stands for data
    // stored without the number keys, which must load with zeros and no date instead of failing.
    Json doc = {{"$archiver", "RLKeyedArchiver"},
                {"$version", 1},
                {"$top", {{"root", {{"$class", "OstraMessage"}, {"content", "old"}}}}}};
    std::string text = doc.dump();
    auto old = core::KeyedUnarchiver::unarchiveObjectOfClassWithData<OstraMessage>(core::Data(text.begin(), text.end()));
    ASSERT_TRUE(old.ok());
    EXPECT_EQ((*old)->senderId, 0u);
    EXPECT_EQ((*old)->remoteId, 0u);
    EXPECT_FALSE((*old)->date);
}

TEST_F(OstraMessageTest, GroupingTable) {
    // One case is a list of items and the text form of the rows expected from it.
    struct Case {
        const char* name;
        Json items;
        bool needDate;
        const char* rows;
    };
    // A date row between messages needs both a change of sender and a long gap. One sender at 0
    // and 1000 stays a single group, while a second sender at 1000 after a message at 100 gets
    // D1000. needDate matters for a lone message: with false it has no date row, yet two messages
    // from different senders still start with one.
    const Case cases[] = {
        {"empty", Json::array(), true, ""},
        {"one with date", Json::array({messageItem(1, 1, 0)}), true, "D0 1"},
        {"one without date", Json::array({messageItem(1, 1, 0)}), false, "1"},
        {"run then other after a gap", Json::array({messageItem(1, 1, 0), messageItem(2, 1, 100), messageItem(3, 2, 1000)}), true,
         "D0 [1 2] D1000 3"},
        {"one sender far apart", Json::array({messageItem(1, 1, 0), messageItem(2, 1, 1000)}), true, "D0 [1 2]"},
        {"other sender soon after", Json::array({messageItem(1, 1, 0), messageItem(2, 2, 100)}), true, "D0 1 2"},
        {"date row whatever needDate says", Json::array({messageItem(1, 1, 0), messageItem(2, 2, 100)}), false, "D0 1 2"},
        {"alternating", Json::array({messageItem(1, 1, 0), messageItem(2, 2, 10), messageItem(3, 1, 20)}), true, "D0 1 2 3"},
        {"single then run", Json::array({messageItem(1, 1, 0), messageItem(2, 2, 10), messageItem(3, 2, 20)}), true, "D0 1 [2 3]"},
        {"run, other, run after gap",
         Json::array({messageItem(1, 1, 0), messageItem(2, 1, 10), messageItem(3, 2, 20), messageItem(4, 1, 400), messageItem(5, 1, 410)}), true,
         "D0 [1 2] 3 D400 [4 5]"},
    };
    for (const auto& c : cases) {
        // Names the failing case in the report, since the assertion itself is the same line for
        // the whole table.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shape(OstraMessage::groupArr(c.items, c.needDate)), c.rows);
    }
}

TEST_F(OstraMessageTest, PlacingNewMessagesTable) {
    auto rows = [](const Json& items) { return OstraMessage::groupArr(items, true); };
    // Ends with a single message from sender 2 at 100, so the cases below measure their gap from
    // 100.
    const auto single = rows(Json::array({messageItem(1, 1, 0), messageItem(2, 2, 100)}));               // D0 1 2
    // Ends with a group from sender 1 whose last message is at 20, for the case where an existing
    // group has to grow.
    const auto grouped = rows(Json::array({messageItem(1, 2, 0), messageItem(2, 1, 10), messageItem(3, 1, 20)}));  // D0 1 [2 3]
    struct Case {
        const char* name;
        std::vector<OstraMessageRow> current;
        Json items;
        const char* rows;
        bool changed;
    };
    // One new message is measured against the last one shown: at 160 the gap is 60 and it joins or
    // follows directly, at 401 the gap is 301 and a date row comes first. Two new messages are
    // grouped among themselves and bring their own date row, so message 5 does not join message 2
    // although both are from sender 2 and 60 seconds apart.
    const Case cases[] = {
        {"nothing new", single, Json::array(), "D0 1 2", false},
        {"empty conversation starts with a date", {}, Json::array({messageItem(5, 1, 50)}), "D50 5", true},
        {"same sender soon: single becomes a group", single, Json::array({messageItem(5, 2, 160)}), "D0 1 [2 5]", true},
        {"same sender soon: group grows", grouped, Json::array({messageItem(5, 1, 80)}), "D0 1 [2 3 5]", true},
        {"other sender soon: appended alone", single, Json::array({messageItem(5, 1, 160)}), "D0 1 2 5", true},
        {"after a gap: date row", single, Json::array({messageItem(5, 2, 401)}), "D0 1 2 D401 5", true},
        {"two new soon: date row then their rows", single, Json::array({messageItem(5, 2, 160), messageItem(6, 2, 170)}),
         "D0 1 2 D160 [5 6]", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<OstraMessageRow> result;
        // The return value tells whether anything was placed. With no new items it is false, but
        // the result must still hold the current rows.
        EXPECT_EQ(OstraMessage::getResultArryByItems(c.items, c.current, result), c.changed);
        EXPECT_EQ(shape(result), c.rows);
    }
    EXPECT_EQ(shape(single), "D0 1 2") << "the caller's rows are not changed";
}

TEST_F(OstraMessageTest, RequestPathAndParameters) {
    // An id given as text goes into the path unchanged, and one given as a number is written out
    // as digits.
    EXPECT_EQ(OstraMessage::requestPath(Json{{"user_id", "9007199254740993"}}), "message/9007199254740993");
    EXPECT_EQ(OstraMessage::requestPath(Json{{"user_id", 7}, {"isSend", true}, {"content", "hi"}}), "message/7/send/");
    // Bounds of zero or null are dropped, and the user id is left out because the path already
    // carries it. The page size of 20 is added without being asked for.
    EXPECT_EQ(OstraMessage::requestParameters(Json{{"user_id", 7}, {"since_id", 0}, {"before_id", nullptr}}),
              (Json{{"count", 20}}));
    // A bound given as text is turned into a number: "5" becomes 5.
    EXPECT_EQ(OstraMessage::requestParameters(Json{{"user_id", 7}, {"since_id", 9007199254740993ULL}, {"before_id", "5"}}),
              (Json{{"count", 20}, {"since_id", 9007199254740993ULL}, {"before_id", 5}}));
    // When sending, the user id is repeated among the parameters. isSend only picks the path and
    // must not reach the server.
    EXPECT_EQ(OstraMessage::requestParameters(Json{{"user_id", 7}, {"content", "hi"}, {"isSend", true}}),
              (Json{{"count", 20}, {"content", "hi"}, {"user_id", 7}}));
}

TEST_F(OstraMessageTest, ResultOfAnAnswer) {
    // Two senders ten seconds apart, so the conversation starts as D1000 10 11.
    const auto current = OstraMessage::groupArr(Json::array({messageItem(10, 1, 1000), messageItem(11, 2, 1010)}), true);
    // Older messages go in front, with their own date row at the very top.
    auto older = OstraMessage::resultForAnswer(
        Json{{"user_id", 2}, {"before_id", 10}},  current,
        Json{{"items", Json::array({messageItem(3, 1, 10), messageItem(4, 1, 20)})}, {"oldest_id", 3}, {"sender", {{"id", 2}}}});
    // Messages 3 and 4 share a sender and form a group under D10. The old D1000 row stays, so the
    // two pages remain separated by their dates.
    EXPECT_EQ(shape(older.messages), "D10 [3 4] D1000 10 11");
    // Loading an older page must not move the reader to the bottom. The case with since_id below
    // expects the opposite.
    EXPECT_FALSE(older.scroll);
    EXPECT_EQ(older.oldest_id, 3);
    EXPECT_EQ(older.sender, (Json{{"id", 2}}));

    auto newer = OstraMessage::resultForAnswer(Json{{"user_id", 2}, {"since_id", 11}}, current,
                                               Json{{"items", Json::array({messageItem(12, 2, 1020)})}});
    // Message 12 comes ten seconds after message 11 from the same sender, so the last single row
    // turns into a group and no date is added.
    EXPECT_EQ(shape(newer.messages), "D1000 10 [11 12]");
    EXPECT_TRUE(newer.scroll);
    EXPECT_TRUE(newer.sender.is_null()) << "no sender: the null object";
    EXPECT_TRUE(newer.oldest_id.is_null());

    // Answers with nothing usable in them: no items key, an empty list, null, text in place of the
    // list, and an answer that is not an object at all.
    for (const Json& answer : {Json::object(), Json{{"items", Json::array()}}, Json{{"items", nullptr}},
                               Json{{"items", "x"}}, Json::array()}) {
        SCOPED_TRACE(answer.dump());
        auto none = OstraMessage::resultForAnswer(Json{{"user_id", 2}}, current, answer);
        EXPECT_EQ(shape(none.messages), "D1000 10 11");
        EXPECT_FALSE(none.scroll);
        auto noneOlder = OstraMessage::resultForAnswer(Json{{"user_id", 2}, {"before_id", 10}}, current, answer);
        // The before_id branch must not put an extra date row on top when there is nothing to go
        // under it.
        EXPECT_EQ(shape(noneOlder.messages), "D1000 10 11");
    }
}

}  // namespace
