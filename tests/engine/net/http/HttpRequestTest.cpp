/*
 * Runs HTTP requests against loopback servers in this process and checks results, callbacks,
 * awaiting routines, ownership and limits. A request is sent, then frames are pumped until it is
 * done, because replies are handled on the frame thread. Two clocks are involved: sockets take
 * real time, while time-outs follow the engine's clock, which tests move with Engine::Advance.
 * Tests about time therefore wait first for the socket side to reach a known state and only then
 * advance the clock. The engine is global, so the fixture resets it around each test.
 */
#include "engine/net/http/HttpRequest.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/image/Texture2D.h"
#include "engine/net/http/WWWForm.h"
#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <ostream>
#include <thread>

namespace engine {
namespace {

using testsupport::HttpReply;
using testsupport::LoopbackHttpServer;

// Real sockets need real time to answer: frames run until the condition holds or a deadline.
bool PumpUntil(const std::function<bool()>& condition) {
    return Engine::PumpUntil(condition, 10);
}
bool PumpUntilDone(const HttpRequest& request) {
    return PumpUntil([&] { return request.IsDone(); });
}

class HttpRequestTest : public testing::Test {
protected:
    // Resetting on both sides keeps objects, routines and the clock of one test out of the next.
    // The server is a member, so it still runs during TearDown and is destroyed after it.
    void SetUp() override { Engine::Reset(); }
    void TearDown() override { Engine::Reset(); }

    LoopbackHttpServer server;
};

TEST_F(HttpRequestTest, GetDeliversTheBodyAndSendsNoCacheWithTheCallersHeaders) {
    // Routes are matched by path alone: the request below adds a query, which the server still
    // records in the target.
    server.Route("/hello", HttpReply{.body = "héllo"});
    auto request = HttpRequest::Get(server.Url("/hello?x=1"));
    request->SetRequestHeader("User-Agent", "Probe/1.0");
    request->SendWebRequest();
    // An assertion, not an expectation, because the checks that follow mean nothing on an
    // unfinished request.
    ASSERT_TRUE(PumpUntilDone(*request));

    EXPECT_EQ(request->result(), HttpRequest::Result::Success);
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(request->responseCode(), 200);
    EXPECT_EQ(request->text(), "héllo");
    EXPECT_EQ(request->data().size(), request->text().size());
    auto seen = server.Requests().at(0);
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.target, "/hello?x=1");
    EXPECT_EQ(seen.Header("Cache-Control"), "no-cache");
    EXPECT_EQ(seen.Header("User-Agent"), "Probe/1.0");
}

TEST_F(HttpRequestTest, PostSendsTheFormUrlEncodedSoTheServerDecodesTheOriginalValue) {
    // Chosen for characters that a form gives a meaning of their own: an unescaped plus would
    // decode to a space, and an equals sign separates name from value.
    const std::string value = "a+b/c==d é";
    server.Route("/api", HttpReply{.body = "{}"});
    WWWForm form;
    form.AddField("Data", value);
    auto request = HttpRequest::Post(server.Url("/api"), form);
    request->SendWebRequest();
    ASSERT_TRUE(PumpUntilDone(*request));

    ASSERT_EQ(request->result(), HttpRequest::Result::Success);
    auto seen = server.Requests().at(0);
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.Header("Content-Type"), "application/x-www-form-urlencoded");
    // The space is sent as %20, not as a plus, and é as its two UTF-8 bytes C3 A9.
    EXPECT_EQ(seen.body, "Data=a%2Bb%2Fc%3D%3Dd%20%C3%A9");
    EXPECT_EQ(seen.FormField("Data"), value);
}

struct StatusCase {
    int status;
    std::string statusLine;
};
// GoogleTest finds this by argument type, so it must stay in the namespace of StatusCase. A
// failing case is then shown by its status number.
void PrintTo(const StatusCase& c, std::ostream* os) {
    *os << c.status;
}

// Joins the server fixture with a parameter, so each status in the list below runs as its own
// test.
class HttpErrorStatus : public HttpRequestTest, public testing::WithParamInterface<StatusCase> {};

TEST_P(HttpErrorStatus, IsAProtocolErrorWithTheBodyStillReadable) {
    server.Route("/page", HttpReply{.status = GetParam().status, .body = "the page says why"});
    auto request = HttpRequest::Get(server.Url("/page"));
    request->SendWebRequest();
    ASSERT_TRUE(PumpUntilDone(*request));

    EXPECT_EQ(request->result(), HttpRequest::Result::ProtocolError);
    EXPECT_EQ(request->responseCode(), GetParam().status);
    EXPECT_EQ(request->error(), GetParam().statusLine);
    EXPECT_EQ(request->text(), "the page says why");
}

INSTANTIATE_TEST_SUITE_P(Statuses, HttpErrorStatus,
                         testing::Values(StatusCase{404, "HTTP/1.1 404 Not Found"},
                                         StatusCase{503, "HTTP/1.1 503 Service Unavailable"}));

TEST_F(HttpRequestTest, RedirectsAreFollowedToTheFinalBody) {
    // This reply has a body of its own, so the check on the text shows that only the last answer's
    // body is delivered.
    server.Route("/old", HttpReply{.status = 302, .headers = {{"Location", "/new"}}, .body = "moved"});
    server.Route("/new", HttpReply{.body = "here"});
    auto request = HttpRequest::Get(server.Url("/old"));
    request->SendWebRequest();
    ASSERT_TRUE(PumpUntilDone(*request));

    EXPECT_EQ(request->result(), HttpRequest::Result::Success);
    EXPECT_EQ(request->text(), "here");
    EXPECT_EQ(server.Requests().back().target, "/new");
}

TEST_F(HttpRequestTest, ProgressFollowsTheBodyAndReachesOne) {
    // The server stops after 1000 of 4000 bytes, which makes the share 0.25.
    server.Route("/package", HttpReply{.body = std::string(4000, 'x'), .pauseAfterBytes = 1000});
    auto request = HttpRequest::Get(server.Url("/package"));
    request->SendWebRequest();
    // No frame has run since sending, so nothing can have been counted yet.
    EXPECT_EQ(request->downloadProgress(), 0);

    // The server holds the rest of the body until resumed, so the share seen here is exact.
    ASSERT_TRUE(PumpUntil([&] { return request->downloadProgress() > 0; }));
    EXPECT_FLOAT_EQ(request->downloadProgress(), 0.25f);
    EXPECT_FALSE(request->IsDone());

    server.Resume();
    ASSERT_TRUE(PumpUntilDone(*request));
    EXPECT_EQ(request->downloadProgress(), 1);
    EXPECT_EQ(request->data().size(), 4000u);
}

TEST_F(HttpRequestTest, AHeaderWithALineBreakIsNotSent) {
    server.Route("/", HttpReply{});
    auto request = HttpRequest::Get(server.Url("/"));
    // Sent as it stands, the value would end the X-Name line and add a second header. Both names
    // are checked below, as the header is dropped whole and not merely cut at the break.
    request->SetRequestHeader("X-Name", "a\r\nX-Injected: 1");
    request->SendWebRequest();
    ASSERT_TRUE(PumpUntilDone(*request));

    auto seen = server.Requests().at(0);
    EXPECT_EQ(seen.Header("X-Name"), "");
    EXPECT_EQ(seen.Header("X-Injected"), "");
}

TEST_F(HttpRequestTest, ConnectionFailuresHaveDistinctErrorTexts) {
    server.Route("/silent", HttpReply{.neverAnswer = true});
    // Once stopped, its address has nobody listening, so connecting is refused.
    LoopbackHttpServer stopped;
    stopped.Stop();
    struct Case {
        std::shared_ptr<HttpRequest> request;
        std::string error;
    };
    std::vector<Case> cases = {
        {HttpRequest::Get(stopped.Url("/")), "Cannot connect to destination host"},
        // A label longer than 63 bytes is refused by the resolver without asking a DNS server.
        {HttpRequest::Get("http://" + std::string(70, 'a') + ".invalid/"), "Cannot resolve destination host"},
        {HttpRequest::Get(server.Url("/silent")), "Request timeout"},
        {HttpRequest::Get(server.Url("/silent")), "Request aborted"},
    };
    // Only the third request gets this short limit. The fourth goes to the same silent route but
    // is ended by Abort, so the two texts can be told apart.
    cases[2].request->SetTimeout(2);
    for (auto& c : cases) c.request->SendWebRequest();
    cases[3].request->Abort();

    // The time-out runs on the frame clock, so virtual time brings it about.
    Engine::Advance(1.9);
    EXPECT_FALSE(cases[2].request->IsDone());
    Engine::Advance(0.2);
    // Refused connections and failed lookups are reported in real time, so these two are waited
    // for. The other two are not: the clock and Abort have ended them.
    ASSERT_TRUE(PumpUntil([&] { return cases[0].request->IsDone() && cases[1].request->IsDone(); }));
    for (auto& c : cases) {
        EXPECT_EQ(c.request->result(), HttpRequest::Result::ConnectionError) << c.error;
        EXPECT_EQ(c.request->error(), c.error);
    }
}

TEST_F(HttpRequestTest, TheCallbackFormKeepsTheRequestAliveAndCallsBackOnce) {
    server.Route("/", HttpReply{.body = "ok"});
    int calls = 0;
    std::string body;
    // A weak pointer watches the request without keeping it alive, which would hide what this test
    // is about.
    std::weak_ptr<HttpRequest> weak;
    {
        auto request = HttpRequest::Get(server.Url("/"));
        weak = request;
        // The block ends right after this call and drops the test's own reference, so from there
        // the transfer itself must keep the request alive.
        request->SendWebRequest([&](HttpRequest& done) {
            ++calls;
            body = done.text();
        });
    }
    ASSERT_TRUE(PumpUntil([&] { return calls > 0; }));
    // Gives a second, unwanted call a few frames in which to happen before the count is checked.
    Engine::AdvanceFrames(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(body, "ok");
    EXPECT_TRUE(weak.expired());
}

// Awaits one request in a routine and notes where and when it resumed. The routine's local
// variable holds the strong reference and pending only watches, so stopping the routine lets the
// request go. The url has to be set before Fetch starts, and a filled body is the sign that the
// routine has finished.
class Fetcher : public Component {
    ENGINE_COMPONENT(Fetcher)
public:
    std::string url;
    std::weak_ptr<HttpRequest> pending;
    std::thread::id resumedOn;
    int64_t resumedInFrame = 0;
    std::string body;

    Routine Fetch() {
        auto request = HttpRequest::Get(url);
        // Stored before the await, so a test can observe the request while the routine is
        // suspended.
        pending = request;
        co_await request->SendWebRequest();
        resumedOn = std::this_thread::get_id();
        resumedInFrame = Time::frameCount();
        // Assigned last, because tests wait on body and then read the two values above.
        body = request->text();
    }
};

TEST_F(HttpRequestTest, ARoutineAwaitingARequestResumesOnTheFrameThread) {
    server.Route("/", HttpReply{.body = "ok"});
    auto* fetcher = GameObject::Create("Fetcher")->AddComponent<Fetcher>();
    fetcher->url = server.Url("/");
    fetcher->StartCoroutine(fetcher->Fetch());

    ASSERT_TRUE(PumpUntil([&] { return !fetcher->body.empty(); }));
    // The pump runs on the test's own thread, so the routine must have resumed there and not on a
    // network thread.
    EXPECT_EQ(fetcher->resumedOn, std::this_thread::get_id());
    EXPECT_EQ(fetcher->body, "ok");
}

TEST_F(HttpRequestTest, StoppingTheAwaitingRoutineEndsItsRequest) {
    server.Route("/silent", HttpReply{.neverAnswer = true});
    auto* fetcher = GameObject::Create("Fetcher")->AddComponent<Fetcher>();
    fetcher->url = server.Url("/silent");
    fetcher->StartCoroutine(fetcher->Fetch());
    // Waits until the server has the request, so that what is stopped is a transfer under way and
    // not one yet to be sent.
    ASSERT_TRUE(PumpUntil([&] { return server.Requests().size() == 1; }));

    fetcher->StopAllCoroutines();
    // Checked before another frame runs: destroying the suspended routine releases its local
    // reference at once, and nothing else may hold the request.
    EXPECT_TRUE(fetcher->pending.expired());
    Engine::AdvanceFrames(2);
    EXPECT_TRUE(fetcher->body.empty());
}

// A server the test answers by hand, on the frame thread, at the moment it chooses.
class HandServer {
public:
    HandServer() {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        // Zeroed, so the port is 0 and the system picks a free one. getsockname then reads the
        // chosen port back, which is why it comes after bind.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(m_listener, 1);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~HandServer() {
        if (m_connection >= 0) ::close(m_connection);
        ::close(m_listener);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

    // Whether a whole request has arrived; never waits.
    bool HasRequest() {
        // Accepts one connection and keeps it. Both sockets are non-blocking, so with no client
        // accept4 returns -1 and the next call tries again; the flag is repeated because on Linux
        // an accepted socket does not inherit it.
        if (m_connection < 0) m_connection = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK);
        char chunk[4096];
        // Reads until nothing is waiting (-1) or the peer has closed (0). The pieces are collected
        // in m_request across calls, so a request that arrives in parts is still recognised.
        for (ssize_t n; m_connection >= 0 && (n = ::read(m_connection, chunk, sizeof chunk)) > 0;)
            m_request.append(chunk, static_cast<size_t>(n));
        // A blank line ends the headers. That is the end of the whole request only because it is a
        // GET without a body.
        return m_request.find("\r\n\r\n") != std::string::npos;
    }
    // The whole reply, into the socket's buffer at once.
    void Answer(const std::string& body) {
        // The Content-Length tells the client where the body ends, since the connection stays open
        // until this object is destroyed.
        const std::string reply =
            "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        // Needs an accepted connection, so HasRequest must have returned true before. A short
        // write would leave the client waiting for the rest, so it fails the test.
        ASSERT_EQ(::write(m_connection, reply.data(), reply.size()), static_cast<ssize_t>(reply.size()));
    }

private:
    int m_listener = -1;
    int m_connection = -1;
    unsigned short m_port = 0;
    std::string m_request;
};

// Runs a given function once, inside the component update of a frame, which lets a test act in the
// middle of that frame.
class FrameAction : public Component {
    ENGINE_COMPONENT(FrameAction)
public:
    std::function<void()> onUpdate;

protected:
    void Update() override {
        // The function is taken out before it is called, so later updates find nothing to run, and
        // the function may set a new one without it being erased.
        if (auto action = std::exchange(onUpdate, nullptr)) action();
    }
};

TEST_F(HttpRequestTest, AReplyArrivingDuringAFrameIsHandledBeforeTheNextFrame) {
    HandServer hand;
    auto* fetcher = GameObject::Create("Fetcher")->AddComponent<Fetcher>();
    fetcher->url = hand.Url();
    fetcher->StartCoroutine(fetcher->Fetch());
    // The real clock: connecting and sending take the sockets' own time.
    FrameLoop loop;
    // The request must be fully received before the answering component is created, as its first
    // update writes to the accepted connection.
    ASSERT_TRUE(loop.RunUntil([&] { return hand.HasRequest(); }, 10));

    // The reply lands while a frame is busy with its components.
    int64_t answeredInFrame = 0;
    GameObject::Create("Answerer")->AddComponent<FrameAction>()->onUpdate = [&] {
        hand.Answer("late");
        // Frame counts above 0 also serve as the signal that the answer has been written.
        answeredInFrame = Time::frameCount();
    };
    ASSERT_TRUE(loop.RunUntil([&] { return answeredInFrame > 0; }, 10));
    EXPECT_TRUE(fetcher->body.empty());  // that frame had no time to read it

    ASSERT_TRUE(loop.RunUntil([&] { return !fetcher->body.empty(); }, 10));
    EXPECT_EQ(fetcher->body, "late");
    // Equal counts mean that the routine resumed after the answering frame's updates but before
    // the next frame began.
    EXPECT_EQ(fetcher->resumedInFrame, answeredInFrame);
}

// Adds no behaviour; its lifetime is all that the request is tied to.
class Owner : public Component {
    ENGINE_COMPONENT(Owner)
};

TEST_F(HttpRequestTest, ARequestWhoseOwnerIsDestroyedDeliversNothing) {
    // Headers go out at once; the body waits for Resume, so the owner dies mid-transfer.
    server.Route("/slow", HttpReply{.body = "late", .pauseAfterBytes = 0});
    auto* object = GameObject::Create("Owner");
    int calls = 0;
    std::weak_ptr<HttpRequest> weak;
    {
        auto request = HttpRequest::Get(server.Url("/slow"));
        weak = request;
        // The owner is passed along with the callback, so destroying its object must silence the
        // call even though the transfer is under way.
        request->SendWebRequest(object->AddComponent<Owner>(), [&](HttpRequest&) { ++calls; });
    }
    // The request has reached the server, so the owner is destroyed during the transfer and not
    // before it.
    ASSERT_TRUE(PumpUntil([&] { return server.Requests().size() == 1; }));

    Object::Destroy(object);
    Engine::AdvanceFrames(1);  // destruction takes effect at the end of the frame
    server.Resume();
    // Resuming only now gives the reply a chance to arrive after the owner is gone. Expiry shows
    // that the request was released and is not merely still waiting.
    ASSERT_TRUE(PumpUntil([&] { return weak.expired(); }));
    Engine::AdvanceFrames(3);
    EXPECT_EQ(calls, 0);
}

// Built from an iterator range, as PNG data contains zero bytes that would end a C string early.
std::string Png(int width, int height) {
    Texture2D texture(width, height);
    auto bytes = texture.EncodeToPNG();
    return std::string(bytes.begin(), bytes.end());
}

TEST_F(HttpRequestTest, GetTextureDecodesTheBodyOnlyWhenItIsAnImage) {
    server.Route("/image.png", HttpReply{.body = Png(3, 2)});
    server.Route("/page", HttpReply{.body = "<html>not an image</html>"});
    // The body is a valid image, so the missing texture below is due to the status alone. The page
    // is the reverse: a good status with a body that is no image.
    server.Route("/gone.png", HttpReply{.status = 404, .body = Png(3, 2)});
    auto image = HttpRequest::GetTexture(server.Url("/image.png"));
    auto page = HttpRequest::GetTexture(server.Url("/page"));
    auto gone = HttpRequest::GetTexture(server.Url("/gone.png"));
    for (auto* request : {&image, &page, &gone}) (*request)->SendWebRequest();
    ASSERT_TRUE(PumpUntil([&] { return image->IsDone() && page->IsDone() && gone->IsDone(); }));

    EXPECT_EQ(image->result(), HttpRequest::Result::Success);
    ASSERT_NE(image->texture(), nullptr);
    EXPECT_EQ(image->texture()->width(), 3);
    EXPECT_EQ(image->texture()->height(), 2);
    EXPECT_EQ(page->result(), HttpRequest::Result::DataProcessingError);
    EXPECT_EQ(page->texture(), nullptr);
    EXPECT_EQ(gone->result(), HttpRequest::Result::ProtocolError);
    EXPECT_EQ(gone->texture(), nullptr);
}

// -- limits: every request ends, every reply is bounded ---------------------------------------

TEST_F(HttpRequestTest, AServerThatAcceptsAndNeverAnswersStallsOutOnTheFrameClock) {
    server.Route("/silent", HttpReply{.neverAnswer = true});
    auto request = HttpRequest::Get(server.Url("/silent"));
    request->SendWebRequest();
    // The clock is moved only once the server has the request, so the stall measured is the wait
    // for an answer and not the time to connect.
    ASSERT_TRUE(PumpUntil([&] { return !server.Requests().empty(); }));

    Engine::Advance(9.8);  // the default stall time-out is 10 s
    EXPECT_FALSE(request->IsDone());
    // 9.8 + 0.4 = 10.2 seconds passes the limit of 10. Done is then asserted without pumping,
    // since the clock alone must end the request.
    Engine::Advance(0.4);
    ASSERT_TRUE(request->IsDone());
    EXPECT_EQ(request->result(), HttpRequest::Result::ConnectionError);
    EXPECT_EQ(request->error(), "Request timeout");
    EXPECT_EQ(request->limitReached(), HttpRequest::Limit::StallTimeout);
    EXPECT_TRUE(request->timedOut());
}

TEST_F(HttpRequestTest, ABodyThatDripsABytePerTwoSecondsIsNoStallButEndsAtTheDeadline) {
    // All of the body is held back at first, and Drip then lets out one byte per round.
    server.Route("/drip", HttpReply{.body = std::string(100, 'x'), .pauseAfterBytes = 0});
    auto request = HttpRequest::Get(server.Url("/drip"));
    request->SetTimeout(30);
    request->SendWebRequest();
    // Each gap of 2 seconds is well under the 10 second stall limit, but 15 rounds of 2 reach the
    // deadline of 30.
    for (int sent = 1; sent <= 15; ++sent) {
        server.Drip(1);
        // Each byte is in before the clock moves on, as it would be on a real network.
        ASSERT_TRUE(PumpUntil([&] { return request->downloadProgress() * 100 > sent - 0.5f; }));
        // In the last round this is checked after 14 advances, at 28 seconds; the advance that
        // follows brings the clock to 30.
        EXPECT_FALSE(request->IsDone()) << "after " << sent << " bytes";
        Engine::Advance(2);
    }
    ASSERT_TRUE(request->IsDone());
    EXPECT_EQ(request->error(), "Request timeout");
    // The error text is the same as for a stall, so only the limit tells the two apart.
    EXPECT_EQ(request->limitReached(), HttpRequest::Limit::Deadline);
}

TEST_F(HttpRequestTest, AReplyOverTheCapIsRefusedByItsLengthOrByItsRunningTotal) {
    // The announced body is held back: only its Content-Length can have refused it.
    server.Route("/announced", HttpReply{.body = std::string(5000, 'x'), .pauseAfterBytes = 0});
    // Without an announced length, the excess can be noticed only by counting the bytes as they
    // arrive.
    server.Route("/unannounced", HttpReply{.body = std::string(5000, 'x'), .withoutLength = true});
    // Exactly as long as the cap, which is still allowed.
    server.Route("/fits", HttpReply{.body = std::string(1000, 'x'), .withoutLength = true});
    auto announced = HttpRequest::Get(server.Url("/announced"));
    auto unannounced = HttpRequest::Get(server.Url("/unannounced"));
    auto fits = HttpRequest::Get(server.Url("/fits"));
    for (auto* request : {&announced, &unannounced, &fits}) {
        (*request)->SetMaxBodyBytes(1000);
        (*request)->SendWebRequest();
    }
    ASSERT_TRUE(PumpUntil([&] { return announced->IsDone() && unannounced->IsDone() && fits->IsDone(); }));

    for (auto* request : {&announced, &unannounced}) {
        EXPECT_EQ((*request)->result(), HttpRequest::Result::ConnectionError) << (*request)->url();
        EXPECT_EQ((*request)->error(), "Reply too large");
        EXPECT_EQ((*request)->limitReached(), HttpRequest::Limit::BodyCap);
        EXPECT_FALSE((*request)->timedOut());
        // Bytes received before the refusal are not handed out as a partial body.
        EXPECT_TRUE((*request)->text().empty());
    }
    EXPECT_EQ(fits->result(), HttpRequest::Result::Success);
    EXPECT_EQ(fits->text().size(), 1000u);
}

}  // namespace
}  // namespace engine
