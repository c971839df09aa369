/*
 * Runs a hub connection as a state machine driven by the network pump. Open negotiates, tries the
 * candidate transports in turn until one delivers the init message, sends the start request and
 * goes live; losing the transport then leads to timed attempts to resume it. Network reports
 * change `phase` and `state` at once, while what the user hears is queued by Post and delivered in
 * order by Update. Impl is shared so that it survives a handler that destroys its HubConnection.
 * The driver at the end feeds the same machine without a network.
 */
#include "engine/net/signalr/HubConnection.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <stdexcept>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "engine/core/NetworkPump.h"
#include "engine/core/Time.h"
#include "engine/net/signalr/HubConnectionDriver.h"
#include "engine/net/signalr/LongPollingTransport.h"
#include "engine/net/signalr/ServerSentEventsTransport.h"
#include "engine/net/signalr/WebSocketTransport.h"
#include "engine/net/websocket/IoContext.h"

namespace engine {

namespace json = boost::json;

namespace {

// These are seconds, for the HTTP requests made here. The abort limit is short because an abort
// may outlive the connection that sent it.
constexpr double kNegotiateTimeout = 30;
constexpr double kStartTimeout = 30;
constexpr double kAbortTimeout = 5;
// Between losing a transport and each attempt to resume it. The official clients wait 2 s; a
// server that restarts is usually back well within a second, and a board that should be live
// again within two has no second to spare.
constexpr double kReconnectDelay = 1;
constexpr std::size_t kQuotedTextLimit = 200;

const char* const kDisconnected = "Connection was disconnected before invocation result was received.";
const char* const kReconnecting = "Connection started reconnecting before invocation result was received.";

double Now() {
    return Time::unscaledTime();
}

std::string Quote(std::string_view text) {
    // Keeps an error message bounded: a text of 250 bytes becomes its first 200 followed by "...".
    if (text.size() > kQuotedTextLimit) return std::string(text.substr(0, kQuotedTextLimit)) + "...";
    return std::string(text);
}

// Ids come back as strings; older servers and other clients' habits may make them numbers.
std::optional<std::string> IdText(const json::value* value) {
    if (!value) return std::nullopt;
    if (value->is_string()) return std::string(value->get_string());
    // Numbers become decimal text, so the id 7 finds the same pending call as "7". An id of
    // another kind, such as a fraction, counts as none.
    if (value->is_int64()) return std::to_string(value->get_int64());
    if (value->is_uint64()) return std::to_string(value->get_uint64());
    return std::nullopt;
}

std::string Text(const json::object& object, std::string_view key) {
    const auto* value = object.if_contains(key);
    return value && value->is_string() ? std::string(value->get_string()) : std::string();
}

bool IsOne(const json::object& object, std::string_view key) {
    const auto* value = object.if_contains(key);
    return value && value->is_number() && value->to_number<double>() == 1;
}

HubError HubFailure(std::string message) {
    HubError error;
    error.Message = std::move(message);
    return error;
}

// A client error, except the two that say "later" (408 Request Timeout, 429 Too Many Requests).
bool RefusesForGood(int status) {
    // So 403 and 404 are final, while 503 is not, nor is 0, which stands for no HTTP status.
    return status >= 400 && status < 500 && status != 408 && status != 429;
}

HubValue ValueOf(const json::value* value) {
    // A missing member gives a default HubValue, so callers can pass the result of if_contains
    // unchecked.
    return value ? HubValue::Json(json::serialize(*value)) : HubValue();
}

// The transport of a connection HubConnectionDriver drives: it only records what it is given.
class StandInTransport final : public Transport {
public:
    StandInTransport(TransportTypes type, const ConnectionContext& context, TransportListener& listener,
                     HubConnectionDriver::Record& record)
        : Transport(type, context, listener), m_record(record) {}

    void Connect(bool) override {}
    bool Send(const std::string& text, const std::string&) override {
        m_record.sent.push_back(text);
        return true;
    }
    void Stop() override {}
    // Without this the silence check in CheckTime would not apply to a driven connection.
    bool HasKeepAlive() const override { return m_type != TransportTypes::LongPolling; }
    void SetPollDelay(double seconds) override { m_record.pollDelay = seconds; }

private:
    HubConnectionDriver::Record& m_record;
};

}  // namespace

// Must be held by a shared_ptr, because Attach calls shared_from_this. The phase says what is
// awaited and the state is what users see; Negotiating, AwaitingInit and Starting together span
// the states Negotiating and Connecting.
struct HubConnection::Impl final : TransportListener, std::enable_shared_from_this<Impl> {
    // Where the connection is within its state: which reply or event it waits for.
    enum class Phase {
        Idle,          // Initial, Closed
        Negotiating,   // the negotiate request is out
        AwaitingInit,  // a transport is being tried, until its init message
        Starting,      // the start request is out
        Live,          // Connected
        Waiting,       // Reconnecting, before the next attempt
        Resuming,      // Reconnecting, a reconnect request is out
    };

    struct PendingCall {
        // A plain pointer: the HubConnection owns the hubs, and its destructor empties `pending`.
        Hub* hub;
        Hub::ResultCallback onResult;
        Hub::ErrorCallback onError;
        Hub::ProgressCallback onProgress;
    };

    explicit Impl(HubConnection& owner) : owner(&owner) {}

    ~Impl() override {
        NetworkPump::Remove(pump);
        if (transport) transport->Stop();
        // The server should still hear of a close made just before the connection went away.
        for (auto& abort : aborts) abort.Detach();
    }

    void Attach() {
        IoContext::Get();  // so that its poll runs before ours in each frame
        // The pump gets weak pointers because a strong one would keep this object alive, and the
        // destructor that removes the pump entry would not run. Update locks it for the whole
        // call, which is what lets a handler destroy the connection.
        std::weak_ptr<Impl> weak = shared_from_this();
        pump = NetworkPump::Add(
            [weak] {
                if (auto self = weak.lock()) self->Update();
            },
            [weak] {
                auto self = weak.lock();
                return self ? self->NextDue() : NetworkPump::kNever;
            });
    }

    // -- operations ------------------------------------------------------------------------

    void Open() {
        if (state != ConnectionStates::Initial && state != ConnectionStates::Closed) return;
        // Comes before the address is checked, so that a bad address still shows as a change from
        // Negotiating to Closed.
        ChangeState(ConnectionStates::Negotiating);
        if (auto endpoint = context.SetEndpoint(owner->m_uri); !endpoint)
            return Fail(endpoint.Error(), false);
        phase = Phase::Negotiating;
        HttpExchange::Request request;
        request.url = context.NegotiateUrl();
        request.headers = context.headers;
        request.timeout = kNegotiateTimeout;
        // Capturing `this` is enough, as `negotiate` is a member and its destruction cancels the
        // exchange silently.
        negotiate.OnDone = [this](const HttpExchange::Result& result) { OnNegotiated(result); };
        negotiate.Start(std::move(request));
    }

    void Close() {
        if (state == ConnectionStates::Initial || state == ConnectionStates::Closed) return;
        Stop(true);
    }

    void Reconnect() {
        if (state == ConnectionStates::Initial || state == ConnectionStates::Closed) return Open();
        // With no delay the next CheckTime resumes at once. While connecting or already
        // reconnecting the request is ignored.
        if (state == ConnectionStates::Connected) BeginReconnecting(0);
    }

    bool Invoke(Hub& hub, std::string method, std::vector<HubValue> arguments, Hub::ResultCallback onResult,
                Hub::ErrorCallback onError, Hub::ProgressCallback onProgress) {
        // A refusal is queued like any other failure, so onError does not run inside the caller's
        // own Call. The lambda refers to onError by reference, so it must not be used once onError
        // has been moved into `pending`.
        auto refuse = [&](std::string message) {
            if (onError) Post([onError, message] { onError(HubFailure(message)); });
            return false;
        };
        if (state != ConnectionStates::Connected || !transport) {
            return refuse("Data cannot be sent because the connection is not connected.");
        }
        json::array args;
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            boost::system::error_code ec;
            json::value argument = json::parse(arguments[i].ToJson(), ec);
            if (ec) return refuse("Argument " + std::to_string(i) + " is not valid JSON.");
            args.push_back(std::move(argument));
        }
        // Ids are not reset when the connection reopens, so a late reply from an earlier session
        // cannot match a newer call. A call refused below just leaves a gap in the numbers.
        std::string id = std::to_string(nextCallId++);
        json::object invocation;
        invocation["H"] = hub.Name();
        invocation["M"] = method;
        invocation["A"] = std::move(args);
        invocation["I"] = id;
        if (!hub.State().empty()) {
            json::object callerState;
            for (const auto& [key, value] : hub.State()) {
                boost::system::error_code ec;
                json::value parsed = json::parse(value.ToJson(), ec);
                if (ec) return refuse("The state entry " + key + " is not valid JSON.");
                callerState[key] = std::move(parsed);
            }
            invocation["S"] = std::move(callerState);
        }
        // Results arrive from the pump at the earliest, so the call may be recorded after sending.
        if (!transport->Send(json::serialize(invocation), id)) {
            return refuse("The transport could not send the call.");
        }
        pending[id] = PendingCall{&hub, std::move(onResult), std::move(onError), std::move(onProgress)};
        return true;
    }

    // -- the frame ---------------------------------------------------------------------------

    void Update() {
        // Transports are only ever destroyed here, never inside one of their own callbacks.
        retired.clear();
        std::erase_if(aborts, [](const HttpExchange& exchange) { return !exchange.IsRunning(); });
        // Deadlines are checked before delivery, so the events they cause go out in the same
        // frame.
        if (owner) CheckTime();
        Deliver();
    }

    // When Update has something to do without a socket becoming ready: notifications to
    // deliver, transports to let go (now), or the next deadline CheckTime watches.
    double NextDue() const {
        // Retired transports count even without an owner, as they wait for Update to destroy them.
        if ((owner && !events.empty()) || !retired.empty()) return Now();
        // Has to mirror CheckTime: a deadline watched there but absent here would be noticed only
        // when something else wakes the pump.
        switch (phase) {
            case Phase::AwaitingInit:
                return transportDue;
            case Phase::Live:
                if (transport && transport->HasKeepAlive() && KeepAliveTimeout())
                    return lastMessageAt + *KeepAliveTimeout();
                break;
            case Phase::Waiting:
                // For a connection lost at 100 s with a DisconnectTimeout of 30 s, this is
                // min(130, 101) = 101, the first attempt.
                return std::min(giveUpAt, retryAt);
            case Phase::Resuming:
                return std::min(giveUpAt, transportDue);
            // Negotiating and Starting need no entry, since their HTTP requests carry time-outs of
            // their own.
            default:
                break;
        }
        return NetworkPump::kNever;
    }

    void CheckTime() {
        double now = Now();
        switch (phase) {
            case Phase::AwaitingInit:
                if (now >= transportDue) {
                    // The old transport must be retired first: assigning the new one over it would
                    // destroy it on the spot instead of in the next Update.
                    Retire();
                    TryTransport(candidate + 1, "The transport timed out before the server initialized it.");
                }
                break;
            case Phase::Live:
                if (transport && transport->HasKeepAlive() && KeepAliveTimeout() &&
                    now - lastMessageAt >= *KeepAliveTimeout()) {
                    BeginReconnecting(kReconnectDelay);
                }
                break;
            case Phase::Waiting:
            case Phase::Resuming:
                // Tested before either phase's own deadline, and not moved by failed attempts, so
                // the whole of the reconnecting is bounded however many tries it takes.
                if (now >= giveUpAt) {
                    return Fail("Couldn't reconnect within the configured timeout of " +
                                    std::to_string(static_cast<long long>(
                                        context.negotiation.DisconnectTimeout * 1000)) +
                                    " ms, disconnecting.",
                                false);
                }
                // Resume switches the phase and sets a new transportDue, so the check below
                // measures the new attempt.
                if (phase == Phase::Waiting && now >= retryAt) Resume();
                if (phase == Phase::Resuming && now >= transportDue) {
                    Retire();
                    Wait();
                }
                break;
            default:
                break;
        }
    }

    // Runs the notifications owed, in order. A handler may destroy the connection (owner goes
    // null) or call into it (which may owe more).
    void Deliver() {
        while (owner && !events.empty()) {
            // Taken off the queue before it runs, because the handler may destroy the connection,
            // which clears the queue, or add events of its own.
            auto event = std::move(events.front());
            events.pop_front();
            event();
        }
    }

    // The route by which handlers and call callbacks are reached. Since events run from Deliver,
    // the code here can finish a change of state without user code cutting in.
    void Post(std::function<void()> event) { events.push_back(std::move(event)); }

    // -- connecting --------------------------------------------------------------------------

    void OnNegotiated(const HttpExchange::Result& result) {
        if (phase != Phase::Negotiating) return;
        if (!result.Succeeded()) {
            std::string detail =
                result.error.empty() ? "HTTP " + std::to_string(result.status) : result.error;
            return Fail("Error during negotiation request: " + detail, false);
        }
        auto data = NegotiationData::Parse(result.body);
        if (!data) return Fail(data.Error(), false);
        context.negotiation = *data;
        context.token = data->ConnectionToken;
        candidates.clear();
        // A forced transport is the sole candidate, even WebSockets when the server's reply does
        // not offer them, so there is no fallback.
        if (forced) {
            candidates.push_back(*forced);
        } else {
            if (data->TryWebSockets) candidates.push_back(TransportTypes::WebSockets);
            candidates.push_back(TransportTypes::ServerSentEvents);
            candidates.push_back(TransportTypes::LongPolling);
        }
        ChangeState(ConnectionStates::Connecting);
        TryTransport(0, {});
    }

    // Starts one candidate and returns; its failure or time-out calls this again with the next
    // index. With two candidates, losing the second gives index 2 and ends the connection, quoting
    // the last error.
    void TryTransport(std::size_t index, const std::string& previousError) {
        if (index >= candidates.size()) {
            std::string message =
                "No transport could be initialized successfully. Try specifying a different transport or "
                "none at all for auto initialization.";
            if (!previousError.empty()) message += " Last error: " + previousError;
            return Fail(message, true);
        }
        candidate = index;
        phase = Phase::AwaitingInit;
        transportDue = Now() + context.negotiation.TransportConnectTimeout;
        lastMessageAt = Now();
        // Phase and transport are set before Connect, because reports are checked against both.
        transport = MakeTransport(candidates[index]);
        transport->Connect(false);
    }

    void OnInit() {
        // Leaving AwaitingInit also ends the watch on transportDue; from here the start request's
        // own time-out applies.
        phase = Phase::Starting;
        HttpExchange::Request request;
        request.url = context.Url("start", transport->Type(), false);
        request.headers = context.headers;
        request.timeout = kStartTimeout;
        start.OnDone = [this](const HttpExchange::Result& result) { OnStarted(result); };
        start.Start(std::move(request));
    }

    void OnStarted(const HttpExchange::Result& result) {
        if (phase != Phase::Starting) return;
        boost::system::error_code ec;
        // A failed request leaves `reply` null, and the tests below run in an order that reads the
        // object only once it is known to be one.
        json::value reply = result.Succeeded() ? json::parse(result.body, ec) : json::value();
        if (!result.Succeeded() || ec || !reply.is_object() ||
            Text(reply.get_object(), "Response") != "started") {
            return Fail("Error during start request. Stopping the connection.", true);
        }
        Started();
    }

    // The order here decides what handlers see: the state change, then OnConnected, then the
    // messages buffered while connecting. HubConnectionDriver also enters here, skipping
    // negotiation and the start request.
    void Started() {
        phase = Phase::Live;
        lastMessageAt = Now();
        ChangeState(ConnectionStates::Connected);
        Post([this] { owner->OnConnected.Raise(*owner); });
        Flush();
    }

    // -- reconnecting ------------------------------------------------------------------------

    void BeginReconnecting(double delay) {
        // Several signs of a loss may arrive together, such as silence and a transport report. The
        // first one leaves Connected and the rest stop here.
        if (state != ConnectionStates::Connected) return;
        double now = Now();
        // Silent for longer than the server keeps a connection: it is gone there, so resuming
        // cannot work (a suspended device shows this when it wakes).
        if (auto keepAlive = KeepAliveTimeout();
            keepAlive && now - lastMessageAt >= context.negotiation.DisconnectTimeout + *keepAlive) {
            return Fail("The client has been inactive since " + std::to_string(lastMessageAt) +
                            " s and it has exceeded the inactivity timeout. Stopping the connection.",
                        true);
        }
        Retire();
        // Set here and nowhere else, so it counts from the loss and not from the latest attempt.
        giveUpAt = now + context.negotiation.DisconnectTimeout;
        retryAt = now + delay;
        phase = Phase::Waiting;
        ChangeState(ConnectionStates::Reconnecting);
        Post([this] { owner->OnReconnecting.Raise(*owner); });
        // Calls still open are failed now and not carried over, so a result that arrives after
        // resuming finds no call.
        FailPending(kReconnecting);
    }

    void Resume() {
        phase = Phase::Resuming;
        transportDue = Now() + context.negotiation.TransportConnectTimeout;
        // Uses the transport that worked before; resuming does not fall back to other candidates.
        transport = MakeTransport(candidates[candidate]);
        transport->Connect(true);
    }

    void Wait() {
        phase = Phase::Waiting;
        retryAt = Now() + kReconnectDelay;
    }

    // -- transport reports -------------------------------------------------------------------

    void TransportOpened(engine::Transport& from) override {
        // On a first connection opening the transport means nothing yet: the init message is what
        // moves it on.
        if (&from != transport.get() || phase != Phase::Resuming) return;
        phase = Phase::Live;
        lastMessageAt = Now();
        ChangeState(ConnectionStates::Connected);
        Post([this] { owner->OnReconnected.Raise(*owner); });
    }

    void TransportLost(engine::Transport& from, const std::string& error, int refusal) override {
        // Reports from a transport already retired are ignored. It still exists until the next
        // Update, so comparing its address is sound.
        if (&from != transport.get()) return;
        switch (phase) {
            case Phase::AwaitingInit:
                Retire();
                // The error is not raised on its own here; it is quoted if no candidate is left.
                return TryTransport(candidate + 1, error);
            case Phase::Starting:
                return Fail(error, true);
            case Phase::Live:
                PostError(error);
                return BeginReconnecting(kReconnectDelay);
            case Phase::Resuming:
                // A server that refuses to resume will refuse every later attempt too (a token it
                // no longer accepts, another user): a new connection is what can work, so the
                // connection ends now instead of when the disconnect time-out runs out.
                if (RefusesForGood(refusal)) {
                    return Fail("The server refused to resume the connection (HTTP " +
                                    std::to_string(refusal) + "): " + error + " Stopping the connection.",
                                false);
                }
                Retire();
                PostError(error);
                return Wait();
            default:
                return;
        }
    }

    void TransportSendFailed(engine::Transport& from, const std::string& callId,
                             const std::string& error) override {
        if (&from != transport.get()) return;
        // Reported twice on purpose of the interface: to the connection's OnError here, and to the
        // call's own onError below if it is still pending.
        PostError(error);
        auto found = pending.find(callId);
        if (found == pending.end()) return;
        if (auto onError = std::move(found->second.onError)) {
            Post([onError, error] { onError(HubFailure(error)); });
        }
        pending.erase(found);
    }

    void TransportMessage(engine::Transport& from, std::string_view text) override {
        if (&from != transport.get()) return;
        // Any text counts as a sign of life, even one that cannot be parsed.
        lastMessageAt = Now();
        boost::system::error_code ec;
        json::value parsed = json::parse(text, ec);
        if (ec || !parsed.is_object()) {
            return PostError("Unrecognized message from the server: " + Quote(text));
        }
        json::object& message = parsed.get_object();
        if (message.empty()) return;  // a keep-alive
        // A bare result or progress report, such as {"I":"3","R":5}, has no cursor and is itself
        // the hub message. Anything with "C" is an envelope, with its hub messages in "M".
        if (!message.contains("C") && (message.contains("I") || message.contains("P"))) {
            return Route(std::move(parsed));
        }
        OnPersistentResponse(message);
    }

    void OnPersistentResponse(json::object& message) {
        // The cursor is stored before the messages are handled, so a resume begun further down
        // already asks from the new position.
        if (const auto* cursor = message.if_contains("C"); cursor && cursor->is_string()) {
            context.messageId = cursor->get_string();
        }
        if (const auto* groups = message.if_contains("G"); groups && groups->is_string()) {
            context.groupsToken = groups->get_string();
        }
        if (const auto* delay = message.if_contains("L"); delay && delay->is_number()) {
            double milliseconds = delay->to_number<double>();
            // The server sends milliseconds: 2000 becomes a delay of 2 s, and negative values are
            // ignored.
            if (milliseconds >= 0) transport->SetPollDelay(milliseconds / 1000);
        }
        if (std::string error = Text(message, "E"); !error.empty()) {
            // The server's own verdict: resuming would meet the same answer.
            return Fail(error, false);
        }
        auto* items = message.if_contains("M");
        bool init = IsOne(message, "S") && items && items->is_array();
        // Moves to Starting before the items are routed; they are buffered all the same, as the
        // state is not yet Connected.
        if (init && phase == Phase::AwaitingInit) OnInit();
        if (items && items->is_array()) {
            for (auto& item : items->get_array()) Route(std::move(item));
        }
        // Comes last so that the messages in this reply are delivered before the reconnect begins.
        if (IsOne(message, "T") && transport->Type() == TransportTypes::LongPolling) {
            BeginReconnecting(0);
        }
    }

    // A hub message, held back until the connection is up.
    void Route(json::value item) {
        if (state != ConnectionStates::Connected) {
            buffered.push_back(std::move(item));
            return;
        }
        Dispatch(item);
    }

    void Flush() {
        auto items = std::move(buffered);
        buffered.clear();
        for (auto& item : items) Dispatch(item);
    }

    void Dispatch(const json::value& item) {
        if (!item.is_object()) return;  // raw connection data: not for hubs
        const json::object& message = item.get_object();
        // Progress carries an id too, so it is told apart first.
        if (const auto* progress = message.if_contains("P"); progress && progress->is_object()) {
            auto id = IdText(progress->get_object().if_contains("I"));
            auto found = id ? pending.find(*id) : pending.end();
            if (found == pending.end() || !found->second.onProgress) return;
            // Copied and not moved, because the same call may report progress again.
            Post([onProgress = found->second.onProgress,
                  value = ValueOf(progress->get_object().if_contains("D"))] { onProgress(value); });
            return;
        }
        if (auto id = IdText(message.if_contains("I"))) return Complete(*id, message);
        std::string hubName = Text(message, "H"), method = Text(message, "M");
        if (hubName.empty() || method.empty()) return;
        // Messages for a hub that was not named when the connection was made are dropped.
        Hub* hub = owner->GetHub(hubName);
        if (!hub) return;
        // Merged now and not on delivery, so the handler, which runs later, finds the new state.
        MergeState(*hub, message);
        HubMethodCall call{hubName, method, {}};
        if (const auto* args = message.if_contains("A"); args && args->is_array()) {
            for (const auto& arg : args->get_array()) call.Arguments.push_back(ValueOf(&arg));
        }
        // Looked up when delivered, so that a handler removed meanwhile is not called.
        Post([hub, call = std::move(call)] {
            if (const auto* handler = hub->Handler(call.Method)) {
                // The handler runs from a copy, because it may call Off or On for its own name and
                // so destroy the stored one.
                auto run = *handler;
                run(*hub, call);
            }
        });
    }

    void Complete(const std::string& id, const json::object& reply) {
        auto found = pending.find(id);
        if (found == pending.end()) return;
        PendingCall call = std::move(found->second);
        // Removed before anything is posted, so a repeated reply finds nothing and each call ends
        // once.
        pending.erase(found);
        MergeState(*call.hub, reply);
        // The presence of "E" marks a failure, whatever its type; if it is not a string the
        // message is empty. "H", a hub name in other messages, is here the flag for a hub
        // exception.
        if (reply.contains("E")) {
            HubError error;
            error.Message = Text(reply, "E");
            const auto* hubException = reply.if_contains("H");
            error.IsHubException = hubException && hubException->is_bool() && hubException->get_bool();
            error.Data = ValueOf(reply.if_contains("D"));
            if (call.onError) Post([onError = call.onError, error] { onError(error); });
            return;
        }
        if (call.onResult) {
            Post([onResult = call.onResult, value = ValueOf(reply.if_contains("R"))] { onResult(value); });
        }
    }

    static void MergeState(Hub& hub, const json::object& message) {
        const auto* changes = message.if_contains("S");
        if (!changes || !changes->is_object()) return;
        // Entries are added or overwritten; keys the server leaves out keep their values.
        for (const auto& [key, value] : changes->get_object()) {
            hub.SetState(std::string(key), ValueOf(&value));
        }
    }

    // -- endings -----------------------------------------------------------------------------

    void Fail(const std::string& error, bool abort) {
        // Queued before Stop, so OnError is heard before OnClosed.
        PostError(error);
        Stop(abort);
    }

    void Stop(bool abort) {
        // Has to come first: the abort address needs the transport type and the session's context,
        // which the steps below take away.
        if (abort && !context.token.empty()) SendAbort();
        negotiate.Cancel();
        start.Cancel();
        Retire();
        // With the phase Idle, the time checks and late HTTP results have nothing left to act on.
        phase = Phase::Idle;
        buffered.clear();
        FailPending(kDisconnected);
        context.ClearSession();
        ChangeState(ConnectionStates::Closed);
        Post([this] { owner->OnClosed.Raise(*owner); });
    }

    // Tells the server the connection is over; nobody waits for the answer.
    void SendAbort() {
        // Between attempts to resume there is no transport, so the type comes from the candidate
        // in use, or is WebSockets if none was chosen yet.
        TransportTypes type = transport            ? transport->Type()
                              : candidates.empty() ? TransportTypes::WebSockets
                                                   : candidates[candidate];
        HttpExchange::Request request;
        request.method = "POST";
        request.url = context.Url("abort", type, false);
        request.headers = context.headers;
        request.timeout = kAbortTimeout;
        // A driven connection records the address and sends nothing.
        if (driven) return driven->requests.push_back(request.url);
        aborts.emplace_back().Start(std::move(request));
    }

    void FailPending(const char* message) {
        auto calls = std::move(pending);
        // A moved-from map is in an unspecified state, so it is cleared explicitly.
        pending.clear();
        for (auto& [id, call] : calls) {
            if (call.onError) {
                // The event keeps just the pointer, so `message` must outlive it, as the string
                // constants at the top do.
                Post([onError = std::move(call.onError), message] { onError(HubFailure(message)); });
            }
        }
    }

    // -- helpers -----------------------------------------------------------------------------

    void ChangeState(ConnectionStates next) {
        ConnectionStates previous = state;
        if (previous == next) return;
        // State() changes at once but the notification waits, so a handler may find the connection
        // further on than the `next` it is given. That is why both values travel in the event.
        state = next;
        Post([this, previous, next] { owner->OnStateChanged.Raise(*owner, previous, next); });
    }

    void PostError(const std::string& error) {
        Post([this, error] { owner->OnError.Raise(*owner, error); });
    }

    // Leaves `transport` null, so later reports from the stopped one fail the address comparison.
    // Destruction is left to Update because this may run inside one of the transport's own
    // callbacks.
    void Retire() {
        if (!transport) return;
        transport->Stop();
        retired.push_back(std::move(transport));
    }

    std::unique_ptr<engine::Transport> MakeTransport(TransportTypes type) {
        if (driven) return std::make_unique<StandInTransport>(type, context, *this, *driven);
        switch (type) {
            case TransportTypes::WebSockets:
                return std::make_unique<WebSocketTransport>(context, *this);
            case TransportTypes::ServerSentEvents:
                return std::make_unique<ServerSentEventsTransport>(context, *this);
            case TransportTypes::LongPolling:
                break;
        }
        return std::make_unique<LongPollingTransport>(context, *this);
    }

    // Empty when the server gave no keep-alive; the checks for silence are then skipped
    // altogether.
    const std::optional<double>& KeepAliveTimeout() const { return context.negotiation.KeepAliveTimeout; }

    // Null once the HubConnection is gone; Update and Deliver test it before going on.
    HubConnection* owner;
    NetworkPump::Id pump = 0;
    ConnectionContext context;
    ConnectionStates state = ConnectionStates::Initial;
    Phase phase = Phase::Idle;
    std::optional<TransportTypes> forced;
    std::vector<TransportTypes> candidates;
    // Index into `candidates`, kept after connecting because Resume and SendAbort read it.
    std::size_t candidate = 0;
    std::unique_ptr<engine::Transport> transport;
    std::vector<std::unique_ptr<engine::Transport>> retired;
    HttpExchange negotiate;
    HttpExchange start;
    std::list<HttpExchange> aborts;
    double transportDue = 0;
    double retryAt = 0;
    double giveUpAt = 0;
    double lastMessageAt = 0;
    std::map<std::string, PendingCall> pending;
    long long nextCallId = 0;
    std::vector<json::value> buffered;
    std::deque<std::function<void()>> events;
    // Set by HubConnectionDriver: there is no network, only the stand-in's record of it.
    std::unique_ptr<HubConnectionDriver::Record> driven;
};

HubConnection::HubConnection(std::string uri, std::vector<std::string> hubNames) : m_uri(std::move(uri)) {
    for (auto& name : hubNames) m_hubs.push_back(std::make_unique<Hub>(Hub::Key(), *this, std::move(name)));
    m_impl = std::make_shared<Impl>(*this);
    json::array hubs;
    for (const auto& hub : m_hubs) hubs.push_back(json::object{{"name", hub->Name()}});
    // For one hub called "chat" this is [{"name":"chat"}].
    m_impl->context.connectionData = json::serialize(hubs);
    // Cannot be part of Impl's constructor: shared_from_this works only once the shared_ptr
    // exists.
    m_impl->Attach();
}

HubConnection::~HubConnection() {
    // The pump may be running this connection's Update right now (a handler destroying its
    // connection); it holds the state alive, and a null owner makes it stop.
    m_impl->owner = nullptr;
    // Queued events and pending calls hold plain pointers to the hubs, which are destroyed with
    // this object.
    m_impl->events.clear();
    m_impl->pending.clear();
}

void HubConnection::Open() {
    m_impl->Open();
}
void HubConnection::Close() {
    m_impl->Close();
}
void HubConnection::Reconnect() {
    m_impl->Reconnect();
}
ConnectionStates HubConnection::State() const {
    return m_impl->state;
}

Hub* HubConnection::GetHub(std::string_view name) {
    for (auto& hub : m_hubs) {
        if (hub->HasName(name)) return hub.get();
    }
    return nullptr;
}

void HubConnection::SetTransport(std::optional<TransportTypes> transport) {
    // Read when a negotiation reply arrives, so a connection already past that point keeps its
    // transport.
    m_impl->forced = transport;
}

std::optional<TransportTypes> HubConnection::Transport() const {
    // Empty while waiting between attempts to resume, as well as before connecting and after
    // closing.
    if (m_impl->transport) return m_impl->transport->Type();
    return std::nullopt;
}

void HubConnection::SetHeader(std::string name, std::string value) {
    m_impl->context.headers.emplace_back(std::move(name), std::move(value));
}

const std::string& HubConnection::ConnectionId() const {
    return m_impl->context.negotiation.ConnectionId;
}

bool HubConnection::Invoke(Hub& hub, std::string method, std::vector<HubValue> arguments,
                           Hub::ResultCallback onResult, Hub::ErrorCallback onError,
                           Hub::ProgressCallback onProgress) {
    return m_impl->Invoke(hub, std::move(method), std::move(arguments), std::move(onResult),
                          std::move(onError), std::move(onProgress));
}

// -- the driver ------------------------------------------------------------------------------

HubConnectionDriver::Record& HubConnectionDriver::Connect(HubConnection& connection, TransportTypes type,
                                                          const NegotiationData& negotiation) {
    HubConnection::Impl& impl = *connection.m_impl;
    impl.driven = std::make_unique<Record>();
    if (auto endpoint = impl.context.SetEndpoint(connection.m_uri); !endpoint)
        throw std::invalid_argument("HubConnectionDriver: " + endpoint.Error());
    impl.context.negotiation = negotiation;
    impl.context.token = negotiation.ConnectionToken;
    impl.candidates = {type};
    impl.candidate = 0;
    impl.ChangeState(ConnectionStates::Connecting);
    impl.transport = impl.MakeTransport(type);
    impl.Started();
    return *impl.driven;
}

bool HubConnectionDriver::Receive(HubConnection& connection, std::string_view text) {
    HubConnection::Impl& impl = *connection.m_impl;
    // False means there was no transport to report from, as after a close or between attempts.
    // True says the report was passed on, not that it had an effect; notifications still wait for
    // the next Update.
    if (!impl.transport) return false;
    impl.TransportMessage(*impl.transport, text);
    return true;
}

bool HubConnectionDriver::Opened(HubConnection& connection) {
    HubConnection::Impl& impl = *connection.m_impl;
    if (!impl.transport) return false;
    impl.TransportOpened(*impl.transport);
    return true;
}

bool HubConnectionDriver::Lost(HubConnection& connection, const std::string& error, int refusal) {
    HubConnection::Impl& impl = *connection.m_impl;
    if (!impl.transport) return false;
    impl.TransportLost(*impl.transport, error, refusal);
    return true;
}

bool HubConnectionDriver::SendFailed(HubConnection& connection, const std::string& callId,
                                     const std::string& error) {
    HubConnection::Impl& impl = *connection.m_impl;
    if (!impl.transport) return false;
    impl.TransportSendFailed(*impl.transport, callId, error);
    return true;
}

std::string HubConnectionDriver::ReconnectUrl(const HubConnection& connection) {
    const HubConnection::Impl& impl = *connection.m_impl;
    // `at` throws when no candidate has been chosen yet, so call this after Connect.
    return impl.context.Url("reconnect", impl.candidates.at(impl.candidate), true);
}

const std::string& HubConnectionDriver::MessageId(const HubConnection& connection) {
    return connection.m_impl->context.messageId;
}

const std::string& HubConnectionDriver::GroupsToken(const HubConnection& connection) {
    return connection.m_impl->context.groupsToken;
}

}  // namespace engine
