/*
 * Reads each JSON text along separate routes and compares the results. Read takes the public
 * Deserialize, FromDocument goes straight to the parsed document, and Outcome turns either result
 * into a string, so that records and error messages compare alike. InOnePass asks only whether the
 * single pass managed by itself. The later tests turn to values kept inside an envelope: reading
 * them early as a known type, keeping their text alive, and the room a list takes.
 */
#include "net/wire/JsonReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/wire/BaseDataModel.h"
#include "net/wire/BroadcastDataModel.h"
#include "net/wire/DomReader.h"
#include "net/wire/Json.h"
#include "net/wire/PassReader.h"
#include "net/wire/RoomInfo.h"

// The one-pass reader against the parsed document it stands in for: on every text, reading gives
// what the document alone gives, the same record or the same failure; and the texts the service
// sends are read in the one pass, not handed back to the document.
namespace {

// The gap between the values keeps a number from passing for a position in the list.
enum class Tone { Light = 0, Dark = 5 };
WIRE_ENUM(Tone, Light, Dark)

struct Leaf {
    std::optional<std::string> Name;
    // The default is not zero, so a Count left out of the text can be told from one given as 0.
    int Count = 3;
    bool operator==(const Leaf&) const = default;
};
WIRE_RECORD(Leaf, Name, Count)

struct Every {
    std::optional<std::string> Opt;
    std::string Text;
    bool Flag = false;
    int32_t Small = 0;
    int64_t Big = 0;
    double Real = 0;
    float Ratio = 0;
    Tone Shade = Tone::Light;
    engine::DateTime When;
    std::optional<Leaf> Child;
    std::vector<Leaf> Items;
    std::vector<int> Numbers;
    wire::OrderedMap<std::string> Names;
    wire::JsonValue Any;
    bool operator==(const Every&) const = default;
};
WIRE_RECORD(Every, Opt, Text, Flag, Small, Big, Real, Ratio, Shade, When, Child, Items, Numbers, Names, Any)

// A record written out, or the failure's message: what a reading is compared by.
template <class T>
std::string Outcome(bool ok, const T& value, const std::string& error) {
    // The leading word keeps a failure from ever matching a success. Values are compared as they
    // are written, so differences that writing drops do not show: an infinite Real and a NaN both
    // come out as null.
    return ok ? "read " + wire::Serialize(value) : "failed " + error;
}

template <class T>
std::string FromDocument(const std::string& json) {
    T value{};
    std::string error;
    // Calls the document's reader directly, so the one pass has no part in the expected outcome.
    const bool ok = wire::detail::ReadFromDocument(
        json, json.capacity(), [&](wire::JsonReader& r) { return wire::Read(r, value); }, error);
    return Outcome(ok, value, error);
}

template <class T>
std::string Read(const std::string& json) {
    const wire::Result<T> read = wire::Deserialize<T>(json);
    // The empty record on failure is a placeholder; Outcome prints only the error then.
    return read ? Outcome(true, *read, "") : Outcome(false, T{}, read.Error());
}

template <class T>
bool InOnePass(const std::string& json) {
    T value{};
    // The value is thrown away. False does not tell a bad text from a good one that was left to
    // the document, so this is asked only of texts that must succeed.
    return wire::detail::ReadInOnePass(json, json.capacity(),
                                       [&](wire::JsonReader& r) { return wire::Read(r, value); });
}

template <class T>
void ExpectSameAsTheDocument(const std::vector<std::string>& texts) {
    // Proves that the two routes agree, not that either is right: a mistake they share would pass.
    // Rows may therefore succeed or fail without saying which.
    for (const std::string& json : texts) EXPECT_EQ(Read<T>(json), FromDocument<T>(json)) << json;
}

TEST(JsonReaderTest, RecordsReadAsFromTheDocumentAndInOnePass) {
    // Beyond plain records the rows hold white space between tokens, escapes, an unknown member
    // with nested values to skip, repeated members, nulls, and free JSON followed by more text.
    const std::vector<std::string> texts = {
        R"({"Opt":"a","Text":"b","Flag":true,"Small":-7,"Big":-1234567890123,"Real":0.1,"Ratio":0.7,)"
        R"("Shade":"Dark","When":"2024-03-02T13:05:09Z","Child":{"Name":"c","Count":0},)"
        R"("Items":[{"Name":"a","Count":1},{"Name":null,"Count":2}],"Numbers":[1,2,3],)"
        R"("Names":{"z":"1","a":"2"},"Any":{"k":[1,"x",null,true,1.5e3]}})",
        " { \"Opt\" : \"spaced out\" ,\n\t\"Items\" : [ { } , {\"Count\":9} ] , \"Any\" : [ 1 , 2 ] } ",
        R"({"Opt":"say \"hi\"\\\n\t\u0001 é ₹ \ud83d\ude00","Text":"\/"})",
        R"({"Unknown":{"deep":[1,2,{"x":null,"y":[[[]]]}]},"Opt":"after","Extra":-2.5e-3})",
        R"({"Flag":true,"Flag":false,"Small":1,"Small":2})",
        R"({"Opt":null,"Child":null,"Items":null,"Names":null,"Any":null,"Real":null})",
        R"({"Items":[],"Numbers":[],"Names":{},"Any":{}})",
        R"({"Any":"text"})",
        R"({"Any":12.50})",
        R"({"Any":-0})",
        R"({"Any":true} )",
        "{}",
    };
    ExpectSameAsTheDocument<Every>(texts);
    // Agreement alone would also hold if each text fell back to the document, so the single pass
    // is checked separately.
    for (const std::string& json : texts) EXPECT_TRUE(InOnePass<Every>(json)) << json;
}

TEST(JsonReaderTest, ConversionsReadAsFromTheDocument) {
    ExpectSameAsTheDocument<Every>({
        R"({"Opt":12.50,"Text":true,"Flag":"True","Small":"  12 ","Big":9007199254740993,"Ratio":"0.25"})",
        R"({"Opt":-0,"Text":-0.0,"Real":-0,"Small":-0,"Big":4.0,"Ratio":1E2})",
        R"({"Opt":18446744073709551615,"Big":9223372036854775807,"Real":18446744073709551615})",
        R"({"Opt":1.5999999999999999999999,"Real":1.5999999999999999999999,"Ratio":9007199254740993.0})",
        R"({"Opt":0.0100000000000000000000,"Real":0.0100000000000000000000e1,"Big":1e2})",
        R"({"Flag":1,"Flag":0.0,"Small":"0x10","Shade":5,"Shade":"dark","Shade":" Dark "})",
        R"({"Text":null,"Opt":false,"When":"03/02/2024 13:05:09"})",
        R"({"Names":{"a":1,"b":true,"c":null,"a\u0041":"escaped key"}})",
        R"({"Op\u0074":"a name written with an escape","T\u0065xt":"another"})",
    });
}

TEST(JsonReaderTest, FailuresAreTheDocumentsOwn) {
    // The messages are compared too, so the one pass may not report an error in words of its own.
    // The rows under Unknown make sure that a value nobody wants is still judged as the document
    // judges it, down to a bad escape in its name. The numbers step just over a limit:
    // 18446744073709551616 is 2^64, and 9223372036854775808 is one more than an int64_t holds.
    ExpectSameAsTheDocument<Every>({
        "",
        "   ",
        "not json",
        "null",
        "12",
        R"("text")",
        "\xEF\xBB\xBF{}",
        "{} {}",
        "{}}",
        "[]",
        "[1]]",
        R"({"Opt":"a")",
        R"({"Opt" "a"})",
        R"({"Opt":"a",})",
        R"({"Opt":"a" "Text":"b"})",
        R"({"Items":[{},]})",
        R"({"Items":[,{}]})",
        R"({"Unknown":[tru]})",
        R"({"Unknown":nul})",
        R"({"Unknown":[1 2]})",
        R"({"Unknown":{"a" 1}})",
        R"({"Unknown":01})",
        R"({"Unknown":1.})",
        R"({"Unknown":18446744073709551616})",
        R"({"Unknown":1e400})",
        R"({"Unknown":"\q"})",
        R"({"Unknown":"\ud800"})",
        R"({"Unkn\qown":1})",
        "{\"Opt\":\"a\x01\"}",
        "{\"Opt\":\"\xC3\x28\"}",
        R"({"Any":[1,}]})",
        R"({"Opt":{}})",
        R"({"Text":[]})",
        R"({"Flag":"maybe"})",
        R"({"Small":3000000000})",
        R"({"Small":1.5})",
        R"({"Big":9223372036854775808})",
        R"({"Shade":"Dim"})",
        R"({"Shade":null})",
        R"({"When":"someday"})",
        R"({"Child":[]})",
        R"({"Items":[{},{"Count":"x"}]})",
        R"({"Items":{}})",
        R"({"Numbers":[1,"two"]})",
        R"({"Names":{"a":{}}})",
        R"({"Flag":tru})",
        R"({"Opt":nul})",
        R"({"Real":nan})",
    });
}

TEST(JsonReaderTest, DeepValuesAreTheDocumentsToRead) {
    // One hundred nested arrays, and two thousand below. Whatever the document makes of such
    // depth, a value or an error, Deserialize has to give the same.
    const std::string deep = R"({"Any":)" + std::string(100, '[') + std::string(100, ']') + "}";
    const std::string tooDeep = R"({"Any":)" + std::string(2000, '[') + std::string(2000, ']') + "}";
    ExpectSameAsTheDocument<Every>({deep, tooDeep});
}

TEST(JsonReaderTest, TheEnvelopesOfTheWireAreReadInOnePass) {
    BaseDataModel envelope;
    envelope.Type = RequestType::API;
    envelope.Method = "market-list";
    envelope.Status = true;
    // A hundred equal records make Data a long payload inside a small envelope.
    envelope.Data = wire::ToJsonValue(std::vector<Leaf>(100, Leaf{"Golden Star", 7}));
    const std::string json = wire::Serialize(envelope);
    EXPECT_TRUE(InOnePass<BaseDataModel>(json));
    ExpectSameAsTheDocument<BaseDataModel>({json});
    const wire::Result<BaseDataModel> read = wire::Deserialize<BaseDataModel>(json);
    ASSERT_TRUE(read) << read.Error();
    EXPECT_EQ(*read, envelope);
    // The payload was kept as JSON, so its own text must be fit for the single pass in turn.
    EXPECT_TRUE(InOnePass<std::vector<Leaf>>(read->Data.Json()));
    EXPECT_EQ(*wire::Deserialize<std::vector<Leaf>>(read->Data),
              std::vector<Leaf>(100, Leaf{"Golden Star", 7}));

    const std::string push = R"({"RoomId":"r","LobbyId":null,"Method":"result","Data":{"MarketId":"3"}})";
    EXPECT_TRUE(InOnePass<BroadcastDataModel>(push));
    EXPECT_TRUE(InOnePass<RoomInfo>(R"({"Msg":"joined","LobbyId":"l","RoomId":"r"})"));
}

TEST(JsonReaderTest, DataReadWithTheEnvelopeIsWhatReadingItsTextGives) {
    // Passed to Deserialize, this names the type that the JSON values met on the way are to be
    // read as. The plain reading below goes without it and serves as the measure.
    const auto leaves = wire::ReadValuesAs<std::vector<Leaf>>();
    const std::vector<std::string> texts = {
        R"({"Method":"m","Data":[{"Name":"a","Count":1},{"Name":null,"Extra":[1,{"x":2}]}],"Status":true})",
        R"({"Data":[],"Method":"m"})",
        R"({"Data":null})",
        R"({"Status":true})",
        R"({"Data":{"Name":"not a list"}})",
        R"({"Data":[{"Count":"x"}]})",
        R"({"Data":[{"Count":1}],"Status":"maybe"})",
        R"({"Data":[{"Count":1} 2]})",
    };
    for (const std::string& json : texts) {
        const wire::Result<BaseDataModel> read = wire::Deserialize<BaseDataModel>(json, leaves);
        const wire::Result<BaseDataModel> plain = wire::Deserialize<BaseDataModel>(json);
        // Data that is no list of Leaf must not change what becomes of the envelope: it succeeds
        // or fails just as in the plain reading, and the mismatch shows when Data is read.
        ASSERT_EQ(read.Ok(), plain.Ok()) << json;
        if (!read) {
            EXPECT_EQ(read.Error(), plain.Error()) << json;
            continue;
        }
        EXPECT_EQ(*read, *plain) << json;
        // The copy is read first and the original after it, so a reading that used up something
        // the two share would show in the second result.
        const BaseDataModel copy = *read;
        const wire::Result<std::vector<Leaf>> taken = wire::Deserialize<std::vector<Leaf>>(copy.Data);
        const wire::Result<std::vector<Leaf>> again = wire::Deserialize<std::vector<Leaf>>(read->Data);
        const wire::Result<std::vector<Leaf>> fromText = wire::Deserialize<std::vector<Leaf>>(plain->Data);
        for (const auto* r : {&taken, &again}) {
            ASSERT_EQ(r->Ok(), fromText.Ok()) << json;
            // The first star gives the Result, which is true when it holds a value; the second
            // gives the list inside.
            if (*r)
                EXPECT_EQ(**r, *fromText) << json;
            else
                EXPECT_EQ(r->Error(), fromText.Error()) << json;
        }
    }
    // Another type asked of the value reads its text.
    const wire::Result<BaseDataModel> read = wire::Deserialize<BaseDataModel>(texts[0], leaves);
    // The early reading was for a list of Leaf, so neither JsonValue nor a list of JsonValue can
    // be served from it.
    EXPECT_EQ(wire::Deserialize<wire::JsonValue>(read->Data.Json())->Json(), read->Data.Json());
    EXPECT_EQ(wire::Deserialize<std::vector<wire::JsonValue>>(read->Data)->size(), 2u);
}

TEST(JsonReaderTest, ATextHandedOverIsKeptByTheValuesReadFromIt) {
    std::string json = R"({"Method":"m","Data":[{"Name":"a"}],"Status":true})";
    // The string is moved in, so from here on Data cannot lean on the caller's variable for its
    // text.
    const wire::Result<BaseDataModel> read = wire::Deserialize<BaseDataModel>(std::move(json));
    ASSERT_TRUE(read) << read.Error();
    EXPECT_EQ(read->Data.Json(), R"([{"Name":"a"}])");
    EXPECT_EQ(wire::Deserialize<std::vector<Leaf>>(read->Data)->at(0).Name, "a");
}

TEST(JsonReaderTest, AListGuessedTooLongKeepsOnlyTheRoomItNeeds) {
    // Two small elements and a long text after them: the guess from the first element is far off.
    const std::string json = R"({"Numbers":[1,2],"Opt":")" + std::string(20000, 'x') + R"("})";
    const wire::Result<Every> read = wire::Deserialize<Every>(json);
    ASSERT_TRUE(read) << read.Error();
    EXPECT_EQ(read->Numbers, (std::vector<int>{1, 2}));
    // At two characters an element, the 20,000 that follow would suggest room for some 10,000
    // numbers. The bound leaves space for ordinary growth but not for such a guess.
    EXPECT_LE(read->Numbers.capacity(), 32u);
}

}  // namespace
