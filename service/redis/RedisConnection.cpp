/*
 * Runs one hiredis asynchronous connection on an Asio executor. Connect creates the context and
 * installs a Watch, which waits on the socket and calls hiredis when it is ready; hiredis then
 * reports through OnConnect, OnReply and OnDisconnect, which find their object in context->data.
 * Command passes its callback through hiredis as a heap pointer that OnReply frees. Close clears
 * context->data first, so later reports reach nobody. A hiredis context is not thread-safe, so
 * calls and the executor's handlers must not run at the same time.
 */
#include "service/redis/RedisConnection.h"

#include <hiredis/async.h>
#include <hiredis/hiredis.h>

#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/post.hpp>

namespace service::redis {

namespace asio = boost::asio;

namespace {

// hiredis frees the reply once the callback returns, so whatever is kept must be copied. Arrays
// recurse, as stream replies nest several levels deep.
RedisReply Copy(const redisReply* reply) {
    RedisReply copy;
    switch (reply->type) {
        case REDIS_REPLY_STRING:
        case REDIS_REPLY_STATUS:
            copy.kind = RedisReply::Kind::Text;
            // Copied by length, since a value may contain zero bytes.
            copy.text.assign(reply->str, reply->len);
            break;
        case REDIS_REPLY_ERROR:
            copy.kind = RedisReply::Kind::Error;
            copy.text.assign(reply->str, reply->len);
            break;
        case REDIS_REPLY_INTEGER:
            copy.kind = RedisReply::Kind::Integer;
            copy.integer = reply->integer;
            break;
        case REDIS_REPLY_ARRAY:
            copy.kind = RedisReply::Kind::Array;
            copy.elements.reserve(reply->elements);
            for (std::size_t i = 0; i < reply->elements; ++i)
                copy.elements.push_back(Copy(reply->element[i]));
            break;
        // Nil lands here, and so does any reply type not listed above.
        default:
            copy.kind = RedisReply::Kind::Nil;
    }
    return copy;
}

}  // namespace

// hiredis's event hooks on an Asio descriptor of its socket: hiredis says when it wants to read
// or write, the executor waits for the socket and calls hiredis back. The descriptor only lends
// the socket (hiredis closes it), and the watch outlives the context by as long as a wait is
// pending on it.
struct RedisConnection::Watch : std::enable_shared_from_this<Watch> {
    Watch(const asio::any_io_executor& executor, redisAsyncContext* context)
        : socket(executor, context->c.fd), context(context) {}

    void WaitRead() {
        // hiredis asks for reading again and again. The flag keeps a single wait pending, so one
        // readiness leads to one read.
        if (waitingRead) return;
        waitingRead = true;
        socket.async_wait(asio::posix::descriptor_base::wait_read, [self = shared_from_this()](auto ec) {
            self->waitingRead = false;
            // Three reasons to do nothing: the wait was cancelled, the context is gone, or DelRead
            // came after the wait began.
            if (ec || !self->context || !self->reading) return;
            redisAsyncHandleRead(self->context);
            // Handling the read may have run Cleanup, so the context is checked again. If hiredis
            // has already asked for another read, WaitRead returns at once.
            if (self->context && self->reading) self->WaitRead();
        });
    }
    void WaitWrite() {
        if (waitingWrite) return;
        waitingWrite = true;
        socket.async_wait(asio::posix::descriptor_base::wait_write, [self = shared_from_this()](auto ec) {
            self->waitingWrite = false;
            if (ec || !self->context || !self->writing) return;
            redisAsyncHandleWrite(self->context);
            // hiredis withdraws its wish to write once its output is sent. Waiting on regardless
            // would spin, as an idle socket is nearly always writable.
            if (self->context && self->writing) self->WaitWrite();
        });
    }

    static Watch* Of(void* data) { return static_cast<Watch*>(data); }
    static void AddRead(void* data) {
        Of(data)->reading = true;
        Of(data)->WaitRead();
    }
    // Leaves a pending wait in place: it does nothing when it fires, or serves an AddRead that
    // comes before then.
    static void DelRead(void* data) { Of(data)->reading = false; }
    static void AddWrite(void* data) {
        Of(data)->writing = true;
        Of(data)->WaitWrite();
    }
    static void DelWrite(void* data) { Of(data)->writing = false; }
    // hiredis calls this while freeing the context, before it closes the socket. Letting go of
    // `self` comes last because it destroys the watch when no wait still holds it.
    static void Cleanup(void* data) {
        Watch* watch = Of(data);
        watch->context = nullptr;
        watch->reading = watch->writing = false;
        watch->socket.release();  // ends pending waits; the socket stays hiredis's to close
        watch->self.reset();
    }

    asio::posix::stream_descriptor socket;
    redisAsyncContext* context;
    bool reading = false, writing = false, waitingRead = false, waitingWrite = false;
    std::shared_ptr<Watch> self;  // the context's hold on its watch, until Cleanup
};

RedisConnection::RedisConnection(asio::any_io_executor executor) : m_executor(std::move(executor)) {}

// Detaches the context, so that hiredis can't call back into a destroyed object.
RedisConnection::~RedisConnection() {
    Close();
}

// Drops an earlier connection and starts a new one without waiting for it. `done` may run before
// this returns if the attempt fails at once; a Close before the outcome is known leaves it
// uncalled.
void RedisConnection::Connect(const std::string& host, int port, std::function<void(bool ok)> done) {
    Close();
    m_onConnected = std::move(done);
    redisAsyncContext* context = redisAsyncConnect(host.c_str(), port);
    // A context that carries an error still has to be freed; a null one means the allocation
    // failed.
    if (!context || context->err) {
        m_error = context ? context->errstr : "out of memory";
        if (context) redisAsyncFree(context);
        // Taken out of the member before the call, so `done` may call Connect again and its new
        // callback isn't overwritten.
        auto onConnected = std::exchange(m_onConnected, nullptr);
        if (onConnected) onConnected(false);
        return;
    }
    m_context = context;
    context->data = this;
    auto watch = std::make_shared<Watch>(m_executor, context);
    // A deliberate cycle: hiredis holds just a raw pointer to the watch, so the watch owns itself
    // until Cleanup.
    watch->self = watch;
    context->ev.data = watch.get();
    context->ev.addRead = &Watch::AddRead;
    context->ev.delRead = &Watch::DelRead;
    context->ev.addWrite = &Watch::AddWrite;
    context->ev.delWrite = &Watch::DelWrite;
    context->ev.cleanup = &Watch::Cleanup;
    // The hooks first: setting the connect callback already asks to wait for writing.
    redisAsyncSetDisconnectCallback(context, &RedisConnection::OnDisconnect);
    redisAsyncSetConnectCallback(context, &RedisConnection::OnConnect);
}

// Without a context the callback gets nothing, before this returns. While connecting, commands are
// accepted and hiredis sends them once the connection is up.
void RedisConnection::Command(const std::vector<std::string>& args, Callback callback) {
    if (!m_context) {
        if (callback) callback(std::nullopt);
        return;
    }
    // The pointers lead into args, which is enough: hiredis formats the command into its own
    // buffer during the call. Lengths allow zero bytes in an argument.
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    for (const auto& arg : args) {
        argv.push_back(arg.data());
        lengths.push_back(arg.size());
    }
    auto* pending = new Callback(std::move(callback));
    if (redisAsyncCommandArgv(m_context, &RedisConnection::OnReply, pending, static_cast<int>(argv.size()),
                              argv.data(), lengths.data()) != REDIS_OK) {
        // A refused command never reaches OnReply, so the callback is freed and answered here.
        std::unique_ptr<Callback> owned(pending);
        if (*owned) (*owned)(std::nullopt);
    }
}

void RedisConnection::Close() {
    if (!m_context) return;
    // Cleared before freeing, which can run callbacks: a Close from one of them then returns at
    // once. OnClosed stays silent, as it is meant for losses and not for a chosen end.
    redisAsyncContext* context = std::exchange(m_context, nullptr);
    // From here on hiredis's callbacks find no connection to report to; pending commands are
    // answered with nothing.
    context->data = nullptr;
    m_connected = false;
    redisAsyncFree(context);
}

void RedisConnection::OnConnect(const redisAsyncContext* context, int status) {
    auto* self = static_cast<RedisConnection*>(context->data);
    if (!self) return;
    if (status != REDIS_OK) {
        // hiredis frees the context after this call.
        self->m_error = context->errstr;
        self->m_context = nullptr;
    } else {
        self->m_connected = true;
    }
    // Moved to a local, and self isn't touched after the call, so the callback may destroy this
    // connection.
    auto onConnected = std::exchange(self->m_onConnected, nullptr);
    if (onConnected) onConnected(status == REDIS_OK);
}

void RedisConnection::OnDisconnect(const redisAsyncContext* context, int) {
    auto* self = static_cast<RedisConnection*>(context->data);
    if (!self) return;
    // hiredis frees the context after this call.
    if (context->errstr && context->err) self->m_error = context->errstr;
    self->m_context = nullptr;
    bool wasConnected = std::exchange(self->m_connected, false);
    // A connection that was never established has already reported through Connect. The call is
    // posted because hiredis is still tearing the context down; the post holds its own copy of
    // OnClosed, which still runs if this object is gone by then.
    if (wasConnected && self->OnClosed) asio::post(self->m_executor, self->OnClosed);
}

void RedisConnection::OnReply(redisAsyncContext* context, void* reply, void* privdata) {
    // Takes back the pointer made in Command, so it is freed on every path. After Close,
    // context->data is null and the callback is dropped uncalled.
    std::unique_ptr<Callback> callback(static_cast<Callback*>(privdata));
    if (!context->data || !*callback) return;
    // hiredis passes a null reply for commands still pending when the connection goes down;
    // callers see that as nullopt, distinct from a Nil reply.
    if (reply) {
        (*callback)(Copy(static_cast<redisReply*>(reply)));
    } else {
        (*callback)(std::nullopt);
    }
}

}  // namespace service::redis
