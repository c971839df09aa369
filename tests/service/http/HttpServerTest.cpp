/*
 * Runs a real HttpServer on a loopback port and checks its answers from the outside. The fixture
 * starts the server on its own thread and picks a scripted behaviour by request path, while the
 * test thread sends requests through a separate io_context and compares status, headers and body.
 * A promise carries the news that a held stream has ended from the handler to the test.
 */
#include "service/http/HttpServer.h"

#include <gtest/gtest.h>

#include <future>

#include "service/http/AsyncSignal.h"
#include "tests/service/support/TestSockets.h"
#include "tests/support/ServerThread.h"

namespace service::http {
namespace {

namespace asio = boost::asio;

// A server on its own thread whose handler routes on the path:
//   /echo...   answers the folded, decoded path and the query field q
//   /throw     fails inside the handler
//   /silent    answers nothing
//   /stream    three chunks
//   /hold      a stream held open until the peer hangs up, which is then reported
class HttpServerTest : public ::testing::Test {
protected:
    HttpServerTest() {
        HttpLimits limits;
        limits.bodyBytes = 1024;
        server = std::make_shared<HttpServer>(
            thread.io().get_executor(), [this](HttpExchange& e) { return Handle(e); }, limits);
        // The result converts to false on success. Port 0 lets the system choose a free port,
        // which the tests read back with LocalEndpoint.
        EXPECT_FALSE(server->Listen({asio::ip::make_address("127.0.0.1"), 0}));
        server->Start();
        thread.Start();
    }
    ~HttpServerTest() override {
        // The handler captures this, so the server is stopped, and then its thread, before the
        // members it uses are destroyed.
        thread.Call([&] { server->Stop(); });
        thread.Stop();
    }

    asio::awaitable<void> Handle(HttpExchange& exchange) {
        const std::string& path = exchange.path();
        // Tested before any route, so /echo?q=%zz gets invalid and not an echo.
        if (!exchange.valid()) {
            co_await exchange.Reply(Status::bad_request, "text/plain", "invalid");
        } else if (path.rfind("/echo", 0) == 0) {
            co_await exchange.Reply(Status::ok, "text/plain", path + "|" + exchange.query().Get("q"));
        } else if (path == "/throw") {
            throw std::runtime_error("handler fault");
        } else if (path == "/stream") {
            co_await exchange.BeginStream(Status::ok, "text/plain");
            for (std::string chunk : {"one ", "two ", "three"}) co_await exchange.WriteChunk(chunk);
            co_await exchange.EndStream();
        } else if (path == "/hold") {
            co_await exchange.BeginStream(Status::ok, "text/plain");
            co_await exchange.WriteChunk("held");
            AsyncSignal signal(exchange.executor());
            exchange.WatchPeerClose([&] { signal.Notify(); });
            // The wait gives up after 10 seconds, beyond the 5 the test allows, so running out of
            // time is not mistaken for a noticed hang-up.
            co_await signal.Wait(std::chrono::steady_clock::now() + std::chrono::seconds(10));
            co_await exchange.EndStream();
            // A promise takes one value, so a test can let only one /hold stream finish.
            peerClosed.set_value();
        }
    }

    testsupport::ServerThread thread;
    std::shared_ptr<HttpServer> server;
    std::promise<void> peerClosed;
    asio::io_context clientIo;
};

TEST_F(HttpServerTest, PathsAreDecodedWithRunsOfSlashesFolded) {
    testing::TestHttp http(clientIo, server->LocalEndpoint().port());
    // Each run of slashes becomes one and the trailing slash stays; in q the + turns into a space
    // and %2B into a plus.
    auto reply = http.Get("//echo//a%20b/?q=x+y%2Bz");
    EXPECT_EQ(reply.status, 200u);
    EXPECT_EQ(reply.body, "/echo/a b/|x y+z");
    EXPECT_EQ(http.Get("/echo?q=%zz").body, "invalid");
}

TEST_F(HttpServerTest, AFailingOrSilentHandlerGets500AndTheServerGoesOn) {
    testing::TestHttp http(clientIo, server->LocalEndpoint().port());
    EXPECT_EQ(http.Get("/throw").status, 500u);
    EXPECT_EQ(http.Get("/silent").status, 500u);
    EXPECT_EQ(http.Get("/echo").status, 200u);
}

TEST_F(HttpServerTest, ABodyOverTheLimitIsRefused) {
    testing::TestHttp http(clientIo, server->LocalEndpoint().port());
    // 2048 bytes exceed the fixture's limit of 1024, 512 do not.
    EXPECT_EQ(http.Post("/echo", std::string(2048, 'x')).status, 413u);
    EXPECT_EQ(http.Post("/echo", std::string(512, 'x')).status, 200u);
}

TEST_F(HttpServerTest, AStreamedBodyArrivesWholeAndInOrder) {
    testing::TestStream stream(clientIo, server->LocalEndpoint().port(), testing::Verb::get, "/stream");
    ASSERT_TRUE(stream.ReadToEnd());
    EXPECT_EQ(stream.body(), "one two three");
    EXPECT_EQ(stream.header("Transfer-Encoding"), "chunked");
}

TEST_F(HttpServerTest, APeerHangingUpOnAHeldStreamIsNoticed) {
    testing::TestStream stream(clientIo, server->LocalEndpoint().port(), testing::Verb::get, "/hold");
    // Waiting for the first chunk makes sure the handler has opened the stream before the client
    // hangs up.
    ASSERT_TRUE(stream.ReadUntil([](const std::string& body) { return body == "held"; }));
    stream.Close();
    EXPECT_EQ(peerClosed.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
}

}  // namespace
}  // namespace service::http
