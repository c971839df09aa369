/*
 * Checks the request addresses that ConnectionContext derives from an endpoint and its session
 * fields. Each test sets an endpoint first, fills in the public fields and compares whole URLs, so
 * the order of the query parameters is part of what is fixed. Refused endpoints must come with an
 * error text.
 */
#include "engine/net/signalr/ConnectionContext.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::ConnectionContext;
using engine::TransportTypes;

TEST(ConnectionContextTest, BuildsRequestsUnderTheEndpointWithRepeatedSlashesFolded) {
    struct Case {
        const char* uri;
        const char* negotiate;
    };
    // Beyond the folded slashes, these fix that a trailing slash goes, that port 443 is left out
    // for https while 5080 stays, that IPv6 brackets survive, and that the endpoint's own query
    // ("app=1") follows the protocol's parameters.
    const Case cases[] = {
        {"http://host:5080//signalr",
         "http://host:5080/signalr/negotiate?clientProtocol=1.5&connectionData=%5B%5D"},
        {"http://host/signalr/", "http://host/signalr/negotiate?clientProtocol=1.5&connectionData=%5B%5D"},
        {"https://host:443/a//b?app=1",
         "https://host/a/b/negotiate?clientProtocol=1.5&connectionData=%5B%5D&app=1"},
        {"http://[::1]:81/signalr",
         "http://[::1]:81/signalr/negotiate?clientProtocol=1.5&connectionData=%5B%5D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri);
        ConnectionContext context;
        context.connectionData = "[]";
        ASSERT_TRUE(context.SetEndpoint(c.uri));
        EXPECT_EQ(context.NegotiateUrl(), c.negotiate);
    }
}

TEST(ConnectionContextTest, EncodesTheTokenAndTheCursorOfEveryRequest) {
    ConnectionContext context;
    ASSERT_TRUE(context.SetEndpoint("https://host//signalr"));
    context.connectionData = "[{\"name\":\"Event\"}]";
    context.token = "a+b/c==";
    context.messageId = "d-1,0|B";
    context.groupsToken = "g+/=";
    const std::string common =
        "?clientProtocol=1.5&transport=%s&connectionData=%5B%7B%22name%22%3A%22Event%22%7D%5D"
        "&connectionToken=a%2Bb%2Fc%3D%3D";
    auto expected = [&](const std::string& scheme, const std::string& action, const std::string& transport,
                        bool cursor) {
        std::string query = common;
        // Only the "%s" marker is replaced; the string is no printf format, as its other percent
        // signs are encoded bytes that must stay.
        query.replace(query.find("%s"), 2, transport);
        if (cursor) query += "&messageId=d-1%2C0%7CB&groupsToken=g%2B%2F%3D";
        return scheme + "://host/signalr/" + action + query;
    };
    EXPECT_EQ(context.Url("poll", TransportTypes::LongPolling, true),
              expected("https", "poll", "longPolling", true));
    // The message id and groups token are still set here, so their absence from the URL comes from
    // the false argument alone.
    EXPECT_EQ(context.Url("send", TransportTypes::ServerSentEvents, false),
              expected("https", "send", "serverSentEvents", false));
    EXPECT_EQ(context.WebSocketUrl("reconnect", true), expected("wss", "reconnect", "webSockets", true));

    // Clearing empties the token but keeps the endpoint and connectionData. Even with the cursor
    // asked for, the empty message id and groups token add no parameters, while connectionToken
    // stays with no value.
    context.ClearSession();
    EXPECT_EQ(context.Url("connect", TransportTypes::WebSockets, true),
              "https://host/signalr/connect?clientProtocol=1.5&transport=webSockets"
              "&connectionData=%5B%7B%22name%22%3A%22Event%22%7D%5D&connectionToken=");
}

TEST(ConnectionContextTest, RefusesEndpointsThatAreNoHttpAddress) {
    for (const char* uri : {"ws://host/signalr", "host:5080//signalr", "http://", ""}) {
        SCOPED_TRACE(uri);
        ConnectionContext context;
        auto endpoint = context.SetEndpoint(uri);
        EXPECT_FALSE(endpoint);
        EXPECT_FALSE(endpoint.Error().empty());
    }
}

}  // namespace
