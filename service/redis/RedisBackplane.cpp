/*
 * Carries hub messages between nodes through one Redis stream. Publish queues a message in
 * m_outbox, Flush sends it on the publishing connection, and the reply removes it. The reading
 * connection first finds the end of the stream, then Read repeats a blocking XREAD, decodes
 * entries with Entry, moves m_position and hands them to m_deliver, so a node also hears its own
 * messages. Since answers from the publishing connection, as the reading one may be blocked.
 * Callbacks hold weak pointers, so a shared_ptr must own the object before Start; no lock guards
 * the state, so calls and callbacks must not overlap.
 */
#include "service/redis/RedisBackplane.h"

#include <charconv>

namespace service::redis {

namespace asio = boost::asio;
using signalr::BackplaneMessage;

namespace {

// The stream keeps about this many messages (trimmed as Redis finds it cheap: "~").
constexpr const char* kStreamLength = "100000";
// A reconnect that missed more than this many messages starts afresh instead of replaying them.
constexpr std::size_t kReplayLimit = 20000;
// Messages kept while the publisher is down; older ones go first when more come.
constexpr std::size_t kUnsentLimit = 100000;
// An id becomes one number with the sequence in the low 20 bits, which allows sequences up to
// 1,048,575 within a millisecond.
constexpr int kSequenceBits = 20;

// These letters are stored in the stream and read back by Entry, possibly on another node, so both
// ends must change together.
const char* KindText(BackplaneMessage::To to) {
    switch (to) {
        case BackplaneMessage::To::Connection:
            return "c";
        case BackplaneMessage::To::Group:
            return "g";
        case BackplaneMessage::To::All:
            break;
    }
    return "a";
}

}  // namespace

// Packs "ms-seq" so that comparing two numbers orders them as Redis orders the ids; Since relies
// on that.
std::optional<std::uint64_t> RedisBackplane::ParseId(std::string_view text) {
    auto dash = text.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    std::uint64_t ms = 0, seq = 0;
    auto a = std::from_chars(text.data(), text.data() + dash, ms);
    auto b = std::from_chars(text.data() + dash + 1, text.data() + text.size(), seq);
    // Both halves must be digits to their end, so "5-", "-3" and "5-3x" are refused. The bounds
    // keep the sequence out of the millisecond bits and the result below 2^63.
    if (a.ec != std::errc() || a.ptr != text.data() + dash || b.ec != std::errc() ||
        b.ptr != text.data() + text.size() || seq >= (1u << kSequenceBits) || ms >= (1ull << 43)) {
        return std::nullopt;
    }
    // "5-3" gives 5 * 1048576 + 3 = 5242883.
    return (ms << kSequenceBits) | seq;
}

// Undoes ParseId: 5242883 shifted right by 20 is 5 and its low 20 bits are 3, giving "5-3". Zero
// gives "0-0", which lies before every entry.
std::string RedisBackplane::IdText(std::uint64_t id) {
    return std::to_string(id >> kSequenceBits) + "-" + std::to_string(id & ((1u << kSequenceBits) - 1));
}

std::shared_ptr<RedisBackplane> RedisBackplane::Open(asio::any_io_executor executor,
                                                     const std::string& address, LogSink log,
                                                     std::string stream) {
    constexpr std::string_view kScheme = "redis://";
    if (!address.starts_with(kScheme)) return nullptr;
    std::string rest = address.substr(kScheme.size());
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    auto colon = rest.rfind(':');
    std::string host = colon == std::string::npos ? rest : rest.substr(0, colon);
    int port = 6379;
    if (colon != std::string::npos) {
        // The whole rest must be a number, so "6380x" and an empty port are refused. from_chars
        // accepts a minus sign, hence the lower bound as well.
        auto [end, ec] = std::from_chars(rest.data() + colon + 1, rest.data() + rest.size(), port);
        if (ec != std::errc() || end != rest.data() + rest.size() || port <= 0 || port > 65535)
            return nullptr;
    }
    if (host.empty()) return nullptr;
    return std::make_shared<RedisBackplane>(std::move(executor), std::move(host), port, std::move(log),
                                            std::move(stream));
}

RedisBackplane::RedisBackplane(asio::any_io_executor executor, std::string host, int port, LogSink log,
                               std::string stream)
    : m_executor(executor),
      m_host(std::move(host)),
      m_port(port),
      m_log(std::move(log)),
      m_stream(std::move(stream)),
      m_publisherRetry(executor),
      m_readerRetry(executor) {}

// By now the weak pointers have expired, so nothing that closing sets off can reach this object.
RedisBackplane::~RedisBackplane() {
    Stop();
}

// The position survives Stop, so a later Start reads on from the last message heard instead of
// jumping to the end of the stream.
void RedisBackplane::Start(Deliver deliver) {
    m_deliver = std::move(deliver);
    m_stopped = false;
    ConnectPublisher();
    ConnectReader();
}

// m_stopped is set first: a callback that still runs while the connections close sees it and
// starts no new attempt. Unsent messages stay in the outbox.
void RedisBackplane::Stop() {
    m_stopped = true;
    m_ready = false;
    m_publisherRetry.cancel();
    m_readerRetry.cancel();
    if (m_publisher) m_publisher->Close();
    if (m_reader) m_reader->Close();
}

void RedisBackplane::ConnectPublisher() {
    m_publisher = std::make_shared<RedisConnection>(m_executor);
    std::weak_ptr<RedisBackplane> weak = weak_from_this();
    // The backplane owns the connection, so a strong pointer in its callbacks would keep both
    // alive for good. OnClosed reports the loss of an established connection; a failed attempt
    // comes through the Connect callback instead, so one failure starts one retry.
    m_publisher->OnClosed = [weak] {
        if (auto self = weak.lock()) {
            self->m_ready = false;
            self->m_log("backplane: lost the publishing connection to Redis; trying again");
            self->Retry(true);
        }
    };
    m_publisher->Connect(m_host, m_port, [weak](bool ok) {
        auto self = weak.lock();
        if (!self || self->m_stopped) return;
        if (!ok) return self->Retry(true);
        // Whichever of the two connections is up last sets m_ready. Start connects the publisher
        // before the reader exists, hence the null check.
        self->m_ready = self->m_reader && self->m_reader->connected() && self->m_positioned;
        // Delivery is at least once: an entry that Redis stored but whose reply was lost is added
        // again under a new id.
        self->m_sending = 0;  // what was under way on the lost connection goes again
        self->Flush();
    });
}

void RedisBackplane::ConnectReader() {
    m_reader = std::make_shared<RedisConnection>(m_executor);
    std::weak_ptr<RedisBackplane> weak = weak_from_this();
    m_reader->OnClosed = [weak] {
        if (auto self = weak.lock()) {
            self->m_ready = false;
            self->m_log("backplane: lost the reading connection to Redis; trying again");
            self->Retry(false);
        }
    };
    m_reader->Connect(m_host, m_port, [weak](bool ok) {
        auto self = weak.lock();
        if (!self || self->m_stopped) return;
        if (!ok) return self->Retry(false);
        // After a reconnect the old position still holds. Asking for the end of the stream again
        // would skip what was published during the outage.
        if (self->m_positioned) {
            self->m_ready = self->m_publisher && self->m_publisher->connected();
            return self->Read();
        }
        // A node that starts hears what is published from now on: where the stream ends.
        self->m_reader->Command(
            {"XREVRANGE", self->m_stream, "+", "-", "COUNT", "1"}, [weak](std::optional<RedisReply> reply) {
                // No reply means the connection went; m_positioned is still false, so the next
                // connection asks again.
                auto self = weak.lock();
                if (!self || !reply) return;
                // An empty stream leaves m_position at 0, so reading starts before the first entry
                // and nothing is missed.
                if (reply->kind == RedisReply::Kind::Array && !reply->elements.empty() &&
                    !reply->elements[0].elements.empty()) {
                    self->m_position = ParseId(reply->elements[0].elements[0].text).value_or(0);
                }
                self->m_positioned = true;
                self->m_ready = self->m_publisher && self->m_publisher->connected();
                self->Read();
            });
    });
}

// Each connection has its own timer, and setting the expiry again cancels a wait still pending on
// it. Going through the timer also means a failed connection is not replaced, and so destroyed,
// inside its own callback.
void RedisBackplane::Retry(bool publisher) {
    if (m_stopped) return;
    auto& timer = publisher ? m_publisherRetry : m_readerRetry;
    timer.expires_after(std::chrono::seconds(1));
    timer.async_wait([weak = weak_from_this(), publisher](boost::system::error_code ec) {
        auto self = weak.lock();
        // cancel comes too late for a wait that has already expired, so m_stopped is checked here
        // too.
        if (ec || !self || self->m_stopped) return;
        if (publisher) {
            self->ConnectPublisher();
        } else {
            self->ConnectReader();
        }
    });
}

// The "*" lets Redis number the entry; that number becomes message.id when the entry is read back.
// The names k, t, h and p are the ones Entry looks for.
void RedisBackplane::Publish(BackplaneMessage message) {
    std::vector<std::string> command{"XADD",        m_stream,
                                     "MAXLEN",      "~",
                                     kStreamLength, "*",
                                     "k",           KindText(message.to),
                                     "t",           std::move(message.target),
                                     "h",           std::move(message.hub),
                                     "p",           std::move(message.payload)};
    m_outbox.push_back(std::move(command));
    // Drops the oldest message, but not while any are under way: replies remove from the front, so
    // dropping there would make the next reply remove the wrong message.
    if (m_outbox.size() > kUnsentLimit && m_sending == 0) m_outbox.pop_front();
    Flush();
}

void RedisBackplane::Flush() {
    // Each message stays in the outbox until Redis took it: one lost with the connection goes
    // again, in its place, over the next.
    while (m_sending < m_outbox.size() && m_publisher && m_publisher->connected()) {
        // Redis answers a connection's commands in order, so a reply belongs to the front of the
        // outbox. With three messages sent, the first reply leaves two queued and m_sending at 2.
        m_publisher->Command(m_outbox[m_sending], [weak = weak_from_this()](std::optional<RedisReply> reply) {
            auto self = weak.lock();
            // Without a reply the message stays queued and m_sending stays as it is until the next
            // connection resets it.
            if (!self || !reply || self->m_sending == 0) return;
            if (reply->kind == RedisReply::Kind::Error)
                self->m_log("backplane: Redis refused a message: " + reply->text);
            // A refused message is removed as well, otherwise the following replies would be
            // matched to the wrong messages.
            self->m_outbox.pop_front();
            --self->m_sending;
        });
        ++m_sending;
    }
}

// The reply starts the next XREAD, so one is outstanding at a time and the loop ends by itself
// once stopped or disconnected.
void RedisBackplane::Read() {
    if (m_stopped || !m_reader || !m_reader->connected()) return;
    // Asks for up to 2000 entries after m_position, waiting at most 1000 ms. Naming the last id
    // heard, and not the current end, also catches entries added between two reads.
    m_reader->Command({"XREAD", "COUNT", "2000", "BLOCK", "1000", "STREAMS", m_stream, IdText(m_position)},
                      [weak = weak_from_this()](std::optional<RedisReply> reply) {
                          auto self = weak.lock();
                          if (!self || !reply) return;  // gone: OnClosed reconnects
                          // [[stream, [[id, [field, value, ...]], ...]]], or nil after the block time.
                          if (reply->kind == RedisReply::Kind::Array) {
                              for (const auto& stream : reply->elements) {
                                  if (stream.elements.size() < 2) continue;
                                  for (const auto& entry : stream.elements[1].elements) {
                                      auto message = self->Entry(entry);
                                      if (!message) continue;
                                      // Moved before delivery, so Position() called from inside
                                      // m_deliver already counts this message.
                                      self->m_position = message->id;
                                      if (self->m_deliver) self->m_deliver(*message);
                                  }
                              }
                          } else if (reply->kind == RedisReply::Kind::Error) {
                              self->m_log("backplane: Redis refused to read the stream: " + reply->text);
                          }
                          self->Read();
                      });
}

// Decodes an [id, [field, value, ...]] pair for both Read and Since. An entry of another shape or
// with an id ParseId refuses gives nothing, and callers pass over it.
std::optional<BackplaneMessage> RedisBackplane::Entry(const RedisReply& entry) const {
    if (entry.elements.size() < 2) return std::nullopt;
    auto id = ParseId(entry.elements[0].text);
    if (!id) return std::nullopt;
    BackplaneMessage message;
    message.id = *id;
    const auto& fields = entry.elements[1].elements;
    // Fields and values alternate. A trailing name without a value is ignored, and so are unknown
    // names.
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
        const std::string& name = fields[i].text;
        const std::string& value = fields[i + 1].text;
        if (name == "k") {
            message.to = value == "c"   ? BackplaneMessage::To::Connection
                         : value == "g" ? BackplaneMessage::To::Group
                                        : BackplaneMessage::To::All;
        } else if (name == "t") {
            message.target = value;
        } else if (name == "h") {
            message.hub = value;
        } else if (name == "p") {
            message.payload = value;
        }
    }
    return message;
}

// Two commands answer one question. The first callback fills the shared `messages` or leaves it
// unset; the second runs after it, as replies keep their order, and is the one that calls
// `recent`. An empty list means nothing was missed, while nullopt means the gap can't be filled
// from here.
void RedisBackplane::Since(std::uint64_t id, Recent recent) {
    if (!m_publisher || !m_publisher->connected()) return recent(std::nullopt);
    // The messages first, then whether any after `id` were trimmed before they were read: checked
    // in that order, a trim in between can only make the answer "not all", never a silent gap.
    auto messages = std::make_shared<std::optional<std::vector<BackplaneMessage>>>();
    std::weak_ptr<RedisBackplane> weak = weak_from_this();
    // The "(" excludes `id` itself, which the client already has.
    m_publisher->Command({"XRANGE", m_stream, "(" + IdText(id), "+", "COUNT", std::to_string(kReplayLimit)},
                         [weak, messages](std::optional<RedisReply> reply) {
                             auto self = weak.lock();
                             if (!self || !reply || reply->kind != RedisReply::Kind::Array) return;
                             // A full batch may have been cut off at the limit, so it counts as
                             // incomplete: 19,999 missed entries can be replayed, 20,000 can't.
                             if (reply->elements.size() >= kReplayLimit) return;
                             messages->emplace();
                             for (const auto& entry : reply->elements) {
                                 if (auto message = self->Entry(entry)) (*messages)->push_back(*message);
                             }
                         });
    m_publisher->Command({"XINFO", "STREAM", m_stream},
                         [id, messages, recent](std::optional<RedisReply> reply) {
                             if (!*messages || !reply) return recent(std::nullopt);
                             if (reply->kind == RedisReply::Kind::Error) {
                                 // No stream yet: nothing was ever published, so nothing was missed.
                                 return recent((*messages)->empty() ? std::move(*messages) : std::nullopt);
                             }
                             std::optional<std::uint64_t> deleted, first;
                             // XINFO replies with one flat list of alternating names and values,
                             // hence the step of two.
                             for (std::size_t i = 0; i + 1 < reply->elements.size(); i += 2) {
                                 const std::string& name = reply->elements[i].text;
                                 const RedisReply& value = reply->elements[i + 1];
                                 if (name == "max-deleted-entry-id") deleted = ParseId(value.text);
                                 if (name == "first-entry" && value.elements.size() >= 1)
                                     first = ParseId(value.elements[0].text);
                             }
                             // Redis 7 says which was the newest message trimmed; older servers only where
                             // the stream begins, which holds `id` itself when nothing after it is gone.
                             bool complete = deleted ? *deleted <= id : (!first || *first <= id);
                             recent(complete ? std::move(*messages) : std::nullopt);
                         });
}

}  // namespace service::redis
