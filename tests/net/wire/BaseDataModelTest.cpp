/*
 * Pins down the JSON form of the request and reply envelope: what is written and in which order,
 * what is accepted on reading, and what fails with a message. The write test and the round trip
 * start from one sample request, while the reading tests use literal JSON. Results are tested for
 * success before their value is used, since a failed read carries only an error.
 */
#include "net/wire/BaseDataModel.h"

#include <gtest/gtest.h>

#include "net/wire/ApiDataModel.h"
#include "net/wire/Json.h"

namespace {

// Sets only Method and Data, so the expected text of the first test also shows the defaults of the
// other members, such as "RPC" for Type and 0 for ActionCode.
BaseDataModel MarketListRequest() {
    BaseDataModel envelope;
    envelope.Method = "market-list";
    envelope.Data = wire::ToJsonValue(wire::OrderedMap<std::string>{{"UserId", "42"}});
    return envelope;
}

TEST(BaseDataModelTest, AFreshRequestIsWrittenWithEveryMemberInFieldOrder) {
    EXPECT_EQ(wire::Serialize(MarketListRequest()),
              R"({"Type":"RPC","RoomId":null,"LobbyId":null,"Method":"market-list","Message":null,)"
              R"("Data":{"UserId":"42"},"Status":false,"ActionCode":0})");
}

TEST(BaseDataModelTest, ReadsBackWhatItWrites) {
    BaseDataModel sent = MarketListRequest();
    sent.Type = RequestType::EVENT;
    // The quotes here and the line break in Message have to be escaped on writing and restored on
    // reading; the accented letter covers text beyond ASCII.
    sent.RoomId = "room \"7\"";
    sent.Message = "línea\nnueva";
    sent.Status = true;
    sent.ActionCode = -3;
    const wire::Result<BaseDataModel> back = wire::Deserialize<BaseDataModel>(wire::Serialize(sent));
    ASSERT_TRUE(back) << back.Error();
    EXPECT_EQ(*back, sent);
}

TEST(BaseDataModelTest, TypeIsReadFromAMemberNameOrANumber) {
    struct Case {
        const char* json;
        RequestType expected;
    };
    // Names match in any case, as "api" gives API. Numbers stand for members, 0 for API and 2 for
    // EVENT, and an absent Type keeps the default RPC.
    for (const Case& c : {Case{R"({"Type":0})", RequestType::API},
                          {R"({"Type":"EVENT"})", RequestType::EVENT},
                          {R"({"Type":"api"})", RequestType::API},
                          {R"({"Type":2})", RequestType::EVENT},
                          {R"({})", RequestType::RPC}}) {
        const wire::Result<BaseDataModel> read = wire::Deserialize<BaseDataModel>(c.json);
        ASSERT_TRUE(read) << c.json << ": " << read.Error();
        EXPECT_EQ(read->Type, c.expected) << c.json;
    }
}

TEST(BaseDataModelTest, AReplyWithAnUnknownMemberAndNoStatusStillReads) {
    const wire::Result<BaseDataModel> read = wire::Deserialize<BaseDataModel>(
        R"({ "Type" : "API", "Extra" : {"deep":[1,2,{"x":null}]}, "Method":"market-list",)"
        R"( "Data" : [ {"MarketId" : "1"} ], "ActionCode":7 })");
    ASSERT_TRUE(read) << read.Error();
    EXPECT_EQ(read->Method, "market-list");
    EXPECT_FALSE(read->Status);
    EXPECT_EQ(read->ActionCode, 7);
    EXPECT_FALSE(read->Message.has_value());
    // The payload is kept as compact JSON for the consumer to read into its own records.
    EXPECT_EQ(read->Data.Json(), R"([{"MarketId":"1"}])");
}

TEST(BaseDataModelTest, ADamagedEnvelopeFailsWithAMessage) {
    // Covers empty and non-JSON text, an unknown enum name, values of the wrong kind, a fraction
    // for an integer, text after the object, a bare null and a missing closing brace.
    for (const char* json :
         {"", "not json", R"({"Type":"NOPE"})", R"({"Status":"maybe"})", R"({"ActionCode":1.5})",
          R"({"Method":{}})", R"({"Type":1} trailing)", "null", R"({"Method":"x")"}) {
        const wire::Result<BaseDataModel> read = wire::Deserialize<BaseDataModel>(json);
        EXPECT_FALSE(read) << json;
        EXPECT_FALSE(read.Error().empty()) << json;
    }
}

TEST(BaseDataModelTest, TheFailureNamesTheMember) {
    const wire::Result<BaseDataModel> read = wire::Deserialize<BaseDataModel>(R"({"Type":"NOPE"})");
    ASSERT_FALSE(read);
    // The name is looked for with its single quotes, so a message that merely contains the word
    // Type does not pass.
    EXPECT_NE(read.Error().find("'Type'"), std::string::npos) << read.Error();
}

TEST(BaseDataModelTest, AnApiReplyBodyCarriesTheCipherText) {
    const wire::Result<ApiDataModel> body = wire::Deserialize<ApiDataModel>(R"({"Data":"GW/tRk0y=="})");
    ASSERT_TRUE(body) << body.Error();
    // The text comes back character for character; reading the body does not decode it.
    EXPECT_EQ(body->Data, "GW/tRk0y==");
    EXPECT_EQ(wire::Serialize(ApiDataModel{}), R"({"Data":null})");
}

}  // namespace
