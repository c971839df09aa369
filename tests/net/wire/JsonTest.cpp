/*
 * Fixes how values are written as JSON and what is accepted when they are read back. Two small
 * records, Inner and Sample, hold the kinds of members under test; ReadOk reads a text that must
 * succeed, and the failing texts go to Deserialize directly. The fixture sets a local time zone
 * away from UTC, on which the expected dates depend. The last tests follow free JSON kept in a
 * JsonValue and read into records later.
 */
#include "net/wire/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "tests/engine/time/LocalTimeZone.h"

namespace {

// Values 1 to 4 have no name, which the test of unnamed values uses.
enum class Shade { Light = 0, Dark = 5 };
WIRE_ENUM(Shade, Light, Dark)

struct Inner {
    std::optional<std::string> Name;
    // Not zero, so a member left at its default differs from one read as 0.
    int Count = 3;
    bool operator==(const Inner&) const = default;
};
WIRE_RECORD(Inner, Name, Count)

struct Sample {
    bool Flag = false;
    int Int = 0;
    int64_t Big = 0;
    float Ratio = 0;
    double Real = 0;
    std::optional<std::string> Text;
    Shade Tone = Shade::Light;
    engine::DateTime When;
    std::optional<Inner> Child;
    std::vector<Inner> Items;
    wire::OrderedMap<int> Counts;
    wire::JsonValue Any;
    bool operator==(const Sample&) const = default;
};
WIRE_RECORD(Sample, Flag, Int, Big, Ratio, Real, Text, Tone, When, Child, Items, Counts, Any)

template <class T>
T ReadOk(std::string_view json) {
    wire::Result<T> r = wire::Deserialize<T>(json);
    // Not an ASSERT, which cannot leave a function that returns a value. A failure is reported
    // with its text, and the caller goes on with a default T.
    EXPECT_TRUE(r) << json << ": " << r.Error();
    return r ? *r : T{};
}

// Local time is India's (+05:30) so that local and universal readings differ.
class JsonTest : public ::testing::Test {
private:
    // In this notation the sign is reversed: minus 5:30 lies east of Greenwich, five and a half
    // hours ahead of UTC.
    engine::LocalTimeZone m_zone{"IST-5:30"};
};

TEST_F(JsonTest, ADefaultRecordIsWrittenCompactlyWithEveryField) {
    // The members come in their declared order. The date has no Z because a default DateTime has
    // no stated kind.
    EXPECT_EQ(wire::Serialize(Sample{}),
              R"({"Flag":false,"Int":0,"Big":0,"Ratio":0,"Real":0,"Text":null,"Tone":"Light",)"
              R"("When":"0001-01-01T00:00:00","Child":null,"Items":[],"Counts":{},"Any":null})");
}

TEST_F(JsonTest, FloatingValuesTakeTheirShortestRoundTripForm) {
    struct Case {
        double value;
        const char* json;
    };
    // Whole values lose their fraction, but negative zero keeps one, since a bare -0 could be read
    // as an integer without a sign. NaN and the infinities have no form in JSON and become null,
    // so they do not survive a round trip.
    for (const Case& c : {Case{0.1, "0.1"},
                          {1.0, "1"},
                          {-2.5, "-2.5"},
                          {1e21, "1e+21"},
                          {123456.789, "123456.789"},
                          {5e-324, "5e-324"},
                          {-0.0, "-0.0"},
                          {2.2222226222226223e19, "2.2222226222226223e+19"},
                          {-1e20, "-1e+20"},
                          {std::numeric_limits<double>::quiet_NaN(), "null"},
                          {std::numeric_limits<double>::infinity(), "null"},
                          {-std::numeric_limits<double>::infinity(), "null"}})
        EXPECT_EQ(wire::Serialize(c.value), c.json);
    // The float is shortened as a float; widened to double first it would show digits such as
    // 0.699999988.
    EXPECT_EQ(wire::Serialize(0.7f), "0.7");
    EXPECT_EQ(wire::Serialize(std::numeric_limits<float>::infinity()), "null");
    // Several of these are whole numbers beyond 64-bit integers. The last is 2^63 + 2048 below
    // zero, the first double under the smallest int64_t.
    for (double v : {0.1, 1.0 / 3, 6.02214076e23, -1e-300, 1.8e19, 2.2222226222226223e19, -3e19,
                     -1.2222226222222e19, -9223372036854777856.0})
        EXPECT_EQ(ReadOk<double>(wire::Serialize(v)), v);
    // Zero and negative zero compare equal, so only the sign bit can show the difference.
    EXPECT_TRUE(std::signbit(ReadOk<double>(wire::Serialize(-0.0)))) << "negative zero keeps its sign";
}

TEST_F(JsonTest, EnumerationsAreWrittenByNameAndReadFromNameOrNumber) {
    EXPECT_EQ(wire::Serialize(Shade::Dark), R"("Dark")");
    // A value without a name is written as its number, so it is not lost.
    EXPECT_EQ(wire::Serialize(static_cast<Shade>(3)), "3");
    EXPECT_EQ(ReadOk<Shade>(R"("Dark")"), Shade::Dark);
    EXPECT_EQ(ReadOk<Shade>(R"("dark")"), Shade::Dark);
    EXPECT_EQ(ReadOk<Shade>("5"), Shade::Dark);
    EXPECT_EQ(ReadOk<Shade>(R"("5")"), Shade::Dark);
    // An unknown name and null are errors; neither falls back to the first value.
    EXPECT_FALSE(wire::Deserialize<Shade>(R"("Dim")"));
    EXPECT_FALSE(wire::Deserialize<Shade>("null"));
    EXPECT_EQ(wire::EnumText(Shade::Light), "Light");
}

TEST_F(JsonTest, DateTimesAreWrittenInUniversalTimeUnlessUnspecified) {
    using engine::DateTime, engine::DateTimeKind;
    struct Case {
        DateTime value;
        const char* json;
    };
    // The 999 milliseconds are cut off, not rounded up to second 10. Local 13:05:09 less 5:30 is
    // 07:35:09 in UTC, and a time of unspecified kind is written as it stands, without Z.
    for (const Case& c :
         {Case{DateTime(2024, 3, 2, 13, 5, 9, 999, DateTimeKind::Utc), R"("2024-03-02T13:05:09Z")"},
          {DateTime(2024, 3, 2, 13, 5, 9, DateTimeKind::Local), R"("2024-03-02T07:35:09Z")"},
          {DateTime(2024, 3, 2, 13, 5, 9), R"("2024-03-02T13:05:09")"}})
        EXPECT_EQ(wire::Serialize(c.value), c.json);
}

TEST_F(JsonTest, DateTimesAreReadWithTheirKind) {
    using engine::DateTime, engine::DateTimeKind;
    struct Case {
        const char* json;
        DateTime expected;
        DateTimeKind kind;
    };
    // An offset is turned into local time: 13:05:09+01:00 is 12:05:09 in UTC and 17:35:09 at
    // +05:30. The form with slashes puts the month first, so 03/02 is the second of March.
    for (const Case& c :
         {Case{R"("2024-03-02T13:05:09Z")", DateTime(2024, 3, 2, 13, 5, 9), DateTimeKind::Utc},
          {R"(" 2024-03-02T13:05:09 ")", DateTime(2024, 3, 2, 13, 5, 9), DateTimeKind::Unspecified},
          {R"("2024-03-02T13:05:09+01:00")", DateTime(2024, 3, 2, 17, 35, 9), DateTimeKind::Local},
          {R"("03/02/2024 13:05:09")", DateTime(2024, 3, 2, 13, 5, 9), DateTimeKind::Unspecified},
          {R"("2024-03-02")", DateTime(2024, 3, 2), DateTimeKind::Unspecified}}) {
        const DateTime read = ReadOk<DateTime>(c.json);
        EXPECT_EQ(read, c.expected) << c.json;
        // Checked separately because DateTime equality leaves the kind out: the expected values
        // are built without one.
        EXPECT_EQ(read.Kind(), c.kind) << c.json;
    }
    // 20240302 without quotes is a number, not a date, and February has no 30th even in a leap
    // year.
    for (const char* json : {R"("someday")", "20240302", "null", R"("2024-02-30")"})
        EXPECT_FALSE(wire::Deserialize<DateTime>(json)) << json;
}

TEST_F(JsonTest, MembersAreMatchedByExactNameAndTheRestIsSkipped) {
    const Sample s = ReadOk<Sample>(
        R"({"flag":true,"Int":5,"Unknown":{"Int":9},"Child":{"Name":"c","Extra":[1]},"Int":6,"Items":[{},{"Count":1}]})");
    // The text says "flag" in lower case. Member names must match exactly, unlike the names of
    // enumeration values.
    EXPECT_FALSE(s.Flag);
    // The Int inside Unknown must not reach the outer record either.
    EXPECT_EQ(s.Int, 6);  // the last of a repeated member wins
    ASSERT_TRUE(s.Child);
    EXPECT_EQ(s.Child->Name, "c");
    EXPECT_EQ(s.Child->Count, 3);  // absent: the default stays
    EXPECT_EQ(s.Items, (std::vector<Inner>{{std::nullopt, 3}, {std::nullopt, 1}}));
}

TEST_F(JsonTest, ScalarsConvertBetweenTextsNumbersAndBooleans) {
    const Sample s = ReadOk<Sample>(
        R"({"Flag":"True","Int":"  12 ","Big":9007199254740993,"Ratio":"0.25","Real":7,"Text":12.50})");
    EXPECT_TRUE(s.Flag);
    EXPECT_EQ(s.Int, 12);
    // This is 2^53 + 1; on a way through double it would arrive as 9007199254740992.
    EXPECT_EQ(s.Big, 9007199254740993);
    EXPECT_EQ(s.Ratio, 0.25f);
    EXPECT_EQ(s.Real, 7.0);
    // The number is converted, not copied: 12.50 loses its closing zero.
    EXPECT_EQ(s.Text, "12.5");
    EXPECT_EQ(ReadOk<Sample>(R"({"Text":false})").Text, "False");
    EXPECT_EQ(ReadOk<Sample>(R"({"Int":4.0})").Int, 4);
}

TEST_F(JsonTest, MismatchedValuesFailWithAMessageNamingThePath) {
    struct Case {
        const char* json;
        const char* path;
    };
    // The path is built from member names, map keys and list positions counted from zero, so
    // 'Items[1].Count' is the second item. A null is refused for an int, and 3000000000 is past
    // its range of 2147483647.
    for (const Case& c : {Case{R"({"Int":null})", "'Int'"},
                          {R"({"Int":3000000000})", "'Int'"},
                          {R"({"Int":"twelve"})", "'Int'"},
                          {R"({"Flag":[]})", "'Flag'"},
                          {R"({"Text":{}})", "'Text'"},
                          {R"({"Items":[{},{"Count":"x"}]})", "'Items[1].Count'"},
                          {R"({"Child":{"Count":true}})", "'Child.Count'"},
                          {R"({"Counts":{"a":"b"}})", "'Counts.a'"},
                          {R"({"Items":{}})", "'Items'"}}) {
        const wire::Result<Sample> r = wire::Deserialize<Sample>(c.json);
        ASSERT_FALSE(r) << c.json;
        EXPECT_NE(r.Error().find(c.path), std::string::npos) << c.json << " gave: " << r.Error();
    }
}

TEST_F(JsonTest, NullEmptiesOptionalsListsAndMaps) {
    const Sample s = ReadOk<Sample>(R"({"Text":null,"Child":null,"Items":null,"Counts":null,"Any":null})");
    // Null gives the same as leaving these members out: no value, or an empty list or map.
    EXPECT_EQ(s, Sample{});
}

TEST_F(JsonTest, MapsKeepTheOrderOfTheirKeys) {
    wire::OrderedMap<int> counts;
    // The keys go in out of alphabetical order, so a map that sorts would write alpha first.
    counts["zeta"] = 1;
    counts["alpha"] = 2;
    counts["quote\"key"] = 3;
    EXPECT_EQ(wire::Serialize(counts), R"({"zeta":1,"alpha":2,"quote\"key":3})");
    const auto back = ReadOk<wire::OrderedMap<int>>(wire::Serialize(counts));
    EXPECT_EQ(back, counts);
}

TEST_F(JsonTest, TextsAreEscapedAndUnescaped) {
    const std::string text = "say \"hi\"\\\n\t\x01 — é ₹";
    // Only quotes, backslashes and control characters are escaped; other characters stay as UTF-8.
    EXPECT_EQ(wire::Serialize(text), R"("say \"hi\"\\\n\t\u0001 — é ₹")");
    EXPECT_EQ(ReadOk<std::string>(wire::Serialize(text)), text);
    EXPECT_EQ(ReadOk<std::string>(R"("\u00e9\ud83d\ude00")"), "é😀");
}

TEST_F(JsonTest, ARecordRoundTripsThroughItsText) {
    Sample s;
    s.Flag = true;
    s.Int = -7;
    s.Big = -1234567890123;
    s.Ratio = 0.7f;
    s.Real = 1.0 / 3;
    // An empty text is a value and must not come back as no text. The zero Count of the child
    // likewise must not turn into the default 3.
    s.Text = "";
    s.Tone = Shade::Dark;
    s.When = engine::DateTime(2024, 3, 2, 13, 5, 9, engine::DateTimeKind::Utc);
    s.Child = Inner{"child", 0};
    s.Items = {{"a", 1}, {std::nullopt, 2}};
    s.Counts["x"] = 1;
    s.Any = wire::ToJsonValue(std::vector<int>{1, 2});
    const Sample back = ReadOk<Sample>(wire::Serialize(s));
    EXPECT_EQ(back, s);
    EXPECT_EQ(back.When.Kind(), engine::DateTimeKind::Utc);
}

TEST_F(JsonTest, AnyJsonIsKeptCompactAndReadIntoRecordsLater) {
    const Sample s = ReadOk<Sample>("{\"Any\" : [ {\"Name\" : \"a b\" , \"Count\":2} ,\n {} ]}");
    EXPECT_TRUE(s.Any.IsArray());
    // White space between tokens is dropped, while the blank inside "a b" belongs to the text and
    // stays.
    EXPECT_EQ(s.Any.Json(), R"([{"Name":"a b","Count":2},{}])");
    EXPECT_EQ(ReadOk<std::vector<Inner>>(s.Any.Json()), (std::vector<Inner>{{"a b", 2}, {std::nullopt, 3}}));
    for (const char* scalar : {"\"text\"", "12.5", "true", "null"}) {
        std::string json = R"({"Any":)";
        json += scalar;
        json += "}";
        EXPECT_EQ(ReadOk<Sample>(json).Any.Json(), scalar);
    }
}

TEST_F(JsonTest, AKeptPayloadSurvivesTheParsesAfterIt) {
    std::vector<wire::JsonValue> kept;
    // Each round's text is gone before the next begins, and the payloads are read only after all
    // twelve parses. A JsonValue that pointed into its source text or a reused buffer would give
    // the wrong item here.
    for (int i = 0; i < 12; ++i) {
        std::string json = R"({"Any":[{"Name":"n)";
        json += std::to_string(i) + R"(","Count":)" + std::to_string(i) + "}]}";
        kept.push_back(ReadOk<Sample>(json).Any);
    }
    for (int i = 0; i < 12; ++i) {
        const std::vector<Inner> items = ReadOk<std::vector<Inner>>(kept[i].Json());
        EXPECT_EQ(wire::Deserialize<std::vector<Inner>>(kept[i])->at(0),
                  (Inner{std::string("n") + std::to_string(i), i}));
        EXPECT_EQ(items, *wire::Deserialize<std::vector<Inner>>(kept[i]));
    }
}

TEST_F(JsonTest, ParsingAnyJsonChecksEveryValue) {
    const wire::Result<wire::JsonValue> ok = wire::JsonValue::Parse(" { \"a\" : [1, \"x y\", null] } ");
    ASSERT_TRUE(ok) << ok.Error();
    EXPECT_EQ(ok->Json(), R"({"a":[1,"x y",null]})");
    // Parse has to look into nested values at once, so that a bad one fails here and not at a
    // later reading.
    for (const char* bad : {"[tru]", "{\"a\":}", "[1,]", "", "{} {}", "[\"\\q\"]"})
        EXPECT_FALSE(wire::JsonValue::Parse(bad)) << bad;
}

}  // namespace
