/*
 * Runs HttpExchange against a real HTTP server on the loopback address and checks what it reports.
 * A request goes out through Start and the outcome comes back through callbacks while the engine
 * is pumped, so the tests start work, pump until a condition holds and then compare what the
 * callbacks captured. Time-outs run on the engine clock, which the tests move by hand with
 * Engine::Advance instead of sleeping.
 */
#include "engine/net/signalr/HttpExchange.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

using engine::Engine;
using engine::HttpExchange;
using testsupport::HttpReply;
using testsupport::LoopbackHttpServer;

constexpr double kWait = 5;

// gtest builds a new fixture for each test, so routes and recorded requests do not carry over from
// one test to the next. The server is a member while the exchanges are locals of a test body, so
// the exchanges are destroyed first.
class HttpExchangeTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }

    // A timeout of 0 sets no overall limit: the silent-reply test uses it and finds its long poll
    // still running after 70 s.
    HttpExchange::Request Get(const std::string& path, double timeout = 0) {
        HttpExchange::Request request;
        request.url = server.Url(path);
        request.timeout = timeout;
        return request;
    }

    // Yields nullopt if OnDone has not come within kWait, so callers assert the result before they
    // read it. It replaces any OnDone set earlier on the exchange.
    std::optional<HttpExchange::Result> Run(HttpExchange& exchange, HttpExchange::Request request) {
        std::optional<HttpExchange::Result> result;
        exchange.OnDone = [&](const HttpExchange::Result& r) { result = r; };
        exchange.Start(std::move(request));
        EXPECT_FALSE(result);  // never inside the call
        Engine::PumpUntil([&] { return result.has_value(); }, kWait);
        return result;
    }

    LoopbackHttpServer server;
};

TEST_F(HttpExchangeTest, PostsWithHeadersAndCollectsTheReply) {
    server.Route("/send", HttpReply{.status = 200, .body = "{\"I\":\"0\"}"});
    HttpExchange exchange;
    auto request = Get("/send?x=1");
    request.method = "POST";
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"X-Extra", "yes"}};
    request.body = "data=%7B%7D";
    auto result = Run(exchange, request);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->Succeeded()) << result->error;
    EXPECT_EQ(result->body, "{\"I\":\"0\"}");
    auto recorded = server.Requests().at(0);
    EXPECT_EQ(recorded.method, "POST");
    EXPECT_EQ(recorded.target, "/send?x=1");
    EXPECT_EQ(recorded.Header("X-Extra"), "yes");
    EXPECT_EQ(recorded.FormField("data"), "{}");
}

TEST_F(HttpExchangeTest, EndingsThatAreNoSuccess) {
    server.Route("/missing", HttpReply{.status = 404, .body = "nope"});
    server.Route("/large", HttpReply{.body = std::string(100, 'x')});
    struct Case {
        const char* name;
        std::string url;
        std::size_t maxBody;
        // Tells how far the exchange got: 0 when no reply came, but 200 for the oversized body,
        // whose status had already arrived when its 100 bytes broke the limit of 10.
        int status;
        const char* errorFragment;  // empty: no error, only a status
    };
    const Case cases[] = {
        {"an error status", server.Url("/missing"), 1024, 404, ""},
        {"a body over the limit", server.Url("/large"), 10, 200, "too large"},
        {"nobody listening", "http://127.0.0.1:1/", 1024, 0, "connect"},
        {"not an http address", "ftp://127.0.0.1/", 1024, 0, "scheme"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpExchange exchange;
        HttpExchange::Request request;
        request.url = c.url;
        request.maxBody = c.maxBody;
        auto result = Run(exchange, request);
        ASSERT_TRUE(result);
        EXPECT_FALSE(result->Succeeded());
        EXPECT_EQ(result->status, c.status);
        // An empty fragment is found in any string, so for the 404 this line proves nothing and
        // the next one does the work: the error must be empty exactly when no fragment is given.
        EXPECT_NE(result->error.find(c.errorFragment), std::string::npos) << result->error;
        EXPECT_EQ(result->error.empty(), std::string(c.errorFragment).empty());
    }
}

TEST_F(HttpExchangeTest, StreamsTheBodyAsItArrives) {
    // The first event, "data: one" plus two line feeds, is 9 + 2 = 11 bytes, so the server pauses
    // exactly between the two events.
    server.Route("/events", HttpReply{.body = "data: one\n\ndata: two\n\n", .pauseAfterBytes = 11});
    HttpExchange exchange;
    std::string streamed;
    std::optional<int> status;
    std::optional<HttpExchange::Result> result;
    exchange.OnResponse = [&](int s) { status = s; };
    exchange.OnData = [&](std::string_view data) { streamed.append(data); };
    exchange.OnDone = [&](const HttpExchange::Result& r) { result = r; };
    exchange.Start(Get("/events"));
    ASSERT_TRUE(Engine::PumpUntil([&] { return streamed == "data: one\n\n"; }, kWait)) << streamed;
    EXPECT_EQ(status, 200);
    EXPECT_FALSE(result);
    server.Resume();
    ASSERT_TRUE(Engine::PumpUntil([&] { return result.has_value(); }, kWait));
    EXPECT_EQ(streamed, "data: one\n\ndata: two\n\n");
    EXPECT_TRUE(result->body.empty());
    EXPECT_TRUE(result->Succeeded());
}

TEST_F(HttpExchangeTest, TimesOutOnTheEngineClock) {
    server.Route("/hold", HttpReply{.neverAnswer = true});
    HttpExchange exchange;
    std::optional<HttpExchange::Result> result;
    exchange.OnDone = [&](const HttpExchange::Result& r) { result = r; };
    exchange.Start(Get("/hold", 10));
    ASSERT_TRUE(Engine::PumpUntil([&] { return !server.Requests().empty(); }, kWait));
    // 9.5 s is within the limit of 10 s, and the further second below brings the total to 10.5 s.
    Engine::Advance(9.5);
    EXPECT_FALSE(result);
    Engine::Advance(1);
    ASSERT_TRUE(Engine::PumpUntil([&] { return result.has_value(); }, kWait));
    EXPECT_NE(result->error.find("timed out"), std::string::npos);
}

TEST_F(HttpExchangeTest, ASilentReplyStallsOutUnlessTheRequestWaitsOnPurpose) {
    server.Route("/hold", HttpReply{.neverAnswer = true});
    HttpExchange stalled, poll;
    std::optional<HttpExchange::Result> stalledResult, pollResult;
    stalled.OnDone = [&](const HttpExchange::Result& r) { stalledResult = r; };
    poll.OnDone = [&](const HttpExchange::Result& r) { pollResult = r; };
    stalled.Start(Get("/hold"));
    HttpExchange::Request held = Get("/hold");
    held.stallTimeout = 0;  // as a long poll asks
    poll.Start(std::move(held));
    ASSERT_TRUE(Engine::PumpUntil([&] { return server.Requests().size() == 2; }, kWait));

    Engine::Advance(9.8);  // the default stall time-out is 10 s
    EXPECT_FALSE(stalledResult);
    Engine::Advance(0.4);
    ASSERT_TRUE(Engine::PumpUntil([&] { return stalledResult.has_value(); }, kWait));
    EXPECT_NE(stalledResult->error.find("timed out"), std::string::npos);
    // That makes 70.2 s of silence in total, and the exchange with its stall limit set to 0 is
    // still running.
    Engine::Advance(60);
    EXPECT_FALSE(pollResult);
    EXPECT_TRUE(poll.IsRunning());
}

TEST_F(HttpExchangeTest, CancelledOrDestroyedExchangesReportNothing) {
    server.Route("/slow", HttpReply{.body = "late", .delaySeconds = 0.05});
    int reports = 0;
    HttpExchange cancelled;
    cancelled.OnDone = [&](const HttpExchange::Result&) { ++reports; };
    cancelled.Start(Get("/slow"));
    {
        HttpExchange destroyed;
        destroyed.OnDone = [&](const HttpExchange::Result&) { ++reports; };
        destroyed.Start(Get("/slow"));
    }
    cancelled.Cancel();
    EXPECT_FALSE(cancelled.IsRunning());
    // The condition never holds, so the pump uses up its 0.2 s, well beyond the 0.05 s the server
    // waits before replying; a stray report would show up in the count.
    Engine::PumpUntil([] { return false; }, 0.2);
    EXPECT_EQ(reports, 0);
}

}  // namespace
