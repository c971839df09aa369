/*
 * Checks how a SignalR negotiate reply in JSON is turned into NegotiationData, and which replies
 * are refused. The tests start from one good reply and swap a single fragment of its text, so a
 * changed result can be put down to that fragment. Refusals are checked by a piece of the error
 * text as well as by the failure itself.
 */
#include "engine/net/signalr/NegotiationData.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::NegotiationData;

// The other tests patch this by exact text, so "20.0", the quoted "2.0", "Url" and the token must
// stay spelled as they are. DisconnectTimeout is written as 30 without a fraction, which also
// covers whole numbers.
const char* const kReply =
    "{\"Url\":\"/signalr\",\"ConnectionToken\":\"AQ+/"
    "==\",\"ConnectionId\":\"1b7f\",\"KeepAliveTimeout\":20.0,"
    "\"DisconnectTimeout\":30,\"ConnectionTimeout\":110.0,\"TryWebSockets\":true,\"ProtocolVersion\":\"2.0\","
    "\"TransportConnectTimeout\":5.0,\"LongPollDelay\":0.0}";

// Changes the first match only. If the fragment is absent, find gives npos and replace throws
// std::out_of_range, so a stale fragment fails the test instead of leaving the reply unpatched.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
}

TEST(NegotiationDataTest, ReadsAClassicReply) {
    auto data = NegotiationData::Parse(kReply);
    ASSERT_TRUE(data) << data.Error();
    EXPECT_EQ(data->Url, "/signalr");
    EXPECT_EQ(data->ConnectionToken, "AQ+/==");
    EXPECT_EQ(data->ConnectionId, "1b7f");
    EXPECT_EQ(data->KeepAliveTimeout, 20.0);
    EXPECT_EQ(data->DisconnectTimeout, 30.0);
    EXPECT_EQ(data->ConnectionTimeout, 110.0);
    EXPECT_TRUE(data->TryWebSockets);
    EXPECT_EQ(data->ProtocolVersion, "2.0");
    EXPECT_EQ(data->TransportConnectTimeout, 5.0);
}

TEST(NegotiationDataTest, KeepAliveNullOrZeroMeansNoKeepAliveWatch) {
    for (const char* value : {"null", "0", "\"x\"", "-3"}) {
        SCOPED_TRACE(value);
        auto data = NegotiationData::Parse(Replace(kReply, "20.0", value));
        // A useless keep-alive value must not cost the whole reply: parsing still succeeds and
        // only this field tests false.
        ASSERT_TRUE(data);
        EXPECT_FALSE(data->KeepAliveTimeout);
    }
}

TEST(NegotiationDataTest, AcceptsOnlyTheProtocolVersionsItSpeaks) {
    struct Case {
        const char* version;
        bool accepted;
    };
    const Case cases[] = {{"1.4", true},    {"1.5", true},          {"2.0", true},   {"2.1", true},
                          {"1.3", false},   {"1.2", false},         {"2.2", false},  {"3.0", false},
                          {"2", false},     {"abc", false},         {"1.5x", false}, {"", false},
                          {"0.104", false}, {"2147483647.1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        auto data = NegotiationData::Parse(Replace(kReply, "\"2.0\"", std::string("\"") + c.version + "\""));
        EXPECT_EQ(data.Ok(), c.accepted);
        if (!c.accepted) {
            EXPECT_NE(data.Error().find("isn't compatible"), std::string::npos) << data.Error();
        }
    }
}

TEST(NegotiationDataTest, RefusesWhatIsNoUsableClassicReply) {
    struct Case {
        const char* name;
        std::string json;
        const char* errorFragment;
    };
    // The first case cuts the reply after 40 characters, inside the token string. The last keeps
    // the ConnectionToken key but gives it a number, which must count as having no token.
    const Case cases[] = {
        {"truncated", std::string(kReply).substr(0, 40), "JSON object"},
        {"an array", "[1]", "JSON object"},
        {"a newer server", Replace(kReply, "\"Url\"", "\"availableTransports\":[],\"Url\""), "ASP.NET Core"},
        {"a refusal", Replace(kReply, "\"Url\"", "\"Error\":\"Go away\",\"Url\""), "Go away"},
        {"no token", Replace(kReply, "\"AQ+/==\"", "5"), "token"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto data = NegotiationData::Parse(c.json);
        EXPECT_FALSE(data);
        EXPECT_NE(data.Error().find(c.errorFragment), std::string::npos) << data.Error();
    }
}

}  // namespace
