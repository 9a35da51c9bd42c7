/*
 * Keeps this server's codes as expiring keys in Redis and finds the server behind a code held
 * elsewhere. service() drives it: it connects, lets hiredis read and write, drops a silent
 * connection and renews the keys. claim(), release() and look_up() go through command(), which
 * files an answer in pending_ under a number that on_reply() gets back with the reply. context_,
 * connected_ and answering_ mark three steps: a connection begun, made, and proved by a reply.
 * Without Redis, claims and look-ups are answered at once, so a callback may run before the call
 * that took it returns.
 */
#include "server/shared_codes.h"

#include <hiredis/async.h>
#include <hiredis/hiredis.h>
#include <poll.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>

#include "game/options/invite_code.h"

namespace {

constexpr const char* PROGRAM = "pairfall-server";

}  // namespace

std::string shared_code_key(uint64_t code) { return "pairfall:code:" + invite_code_text(code).substr(1); }

// This server's own address counts as no holder, since a player sent there would only come back
// here.
std::optional<RelayAddress> code_holder(std::string_view value, const RelayAddress& own)
{
    const std::optional<RelayAddress> there = parse_relay_address(value);
    if (!there || *there == own) {
        return std::nullopt;
    }
    return there;
}

// own_ is built from own_address_, not from own, which has been moved from by then; this relies on
// own_address_ being declared before own_ in the class.
SharedCodes::SharedCodes(RelayAddress redis, RelayAddress own) : redis_(std::move(redis)), own_address_(std::move(own)),
    own_(relay_address_text(own_address_))
{
}

SharedCodes::~SharedCodes()
{
    closing_ = true;
    // Freeing the context calls on_reply() with a null reply for each command still waiting. With
    // pending_ empty these find nothing, so no callback reaches its caller during destruction.
    pending_.clear();
    if (redisAsyncContext* context = context_) {
        context_ = nullptr;
        redisAsyncFree(context);
    }
}

bool SharedCodes::start(uint64_t wait_ms)
{
    const auto now = [] {
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count());
    };
    const uint64_t until = now() + wait_ms;
    service(now());
    // Ends early when a connection attempt fails, as context_ is then null; service() can go on
    // trying after start() has returned false.
    while (context_ != nullptr && !answering_ && now() < until) {
        pollfd watched{context_->c.fd, static_cast<short>(connected_ ? POLLIN : POLLOUT), 0};
        poll(&watched, 1, 10);
        service(now());
    }
    return answering_;
}

void SharedCodes::say_down(const std::string& why)
{
    if (!said_down_ && !closing_) {
        std::fprintf(stderr,
                     "%s: Redis at %s: %s; until it answers, new codes are handed out here alone and codes of other "
                     "servers are not found\n",
                     PROGRAM, relay_address_text(redis_).c_str(), why.c_str());
        std::fflush(stderr);
        said_down_ = true;
    }
}

void SharedCodes::connect(uint64_t now_ms)
{
    connect_ms_ = now_ms;
    redisAsyncContext* context = redisAsyncConnect(redis_.host.c_str(), redis_.port);
    if (context == nullptr || context->err != 0) {
        say_down(context != nullptr ? context->errstr : "no memory for the connection");
        if (context != nullptr) {
            redisAsyncFree(context);
        }
        next_connect_ms_ = now_ms + RECONNECT_MS;
        return;
    }
    context->data = this;
    context->ev.data = this;
    // hiredis calls these hooks when it has output to write and when it has none left; service()
    // reads the flag. No read hook is needed because service() polls for input each time.
    context->ev.addWrite = [](void* self) { static_cast<SharedCodes*>(self)->want_write_ = true; };
    context->ev.delWrite = [](void* self) { static_cast<SharedCodes*>(self)->want_write_ = false; };
    redisAsyncSetConnectCallback(context, on_connect);
    redisAsyncSetDisconnectCallback(context, on_disconnect);
    context_ = context;
    connected_ = false;
    want_write_ = false;
}

void SharedCodes::on_connect(const redisAsyncContext* context, int status)
{
    auto& self = *static_cast<SharedCodes*>(context->data);
    if (status != REDIS_OK) {
        // hiredis lets go of the context itself.
        self.context_ = nullptr;
        self.connected_ = self.answering_ = false;
        self.say_down(context->errstr);
        self.next_connect_ms_ = self.now_ms_ + RECONNECT_MS;
        return;
    }
    // Set before the commands below, since command() refuses to send while this is false.
    self.connected_ = true;
    // A connection is not yet an answer (the system accepts it for a Redis that is stopped): it
    // is said to answer at its first reply.
    self.command(nullptr, "PING");
    // Codes handed out while it was away, or lost with a Redis that restarted empty, go in now.
    self.renew_all();
}

void SharedCodes::answered()
{
    if (answering_) {
        return;
    }
    answering_ = true;
    if (said_down_ && !closing_) {
        std::fprintf(stderr, "%s: Redis at %s answers again: the codes of the matches here are put back\n", PROGRAM,
                     relay_address_text(redis_).c_str());
        std::fflush(stderr);
    }
    said_down_ = false;
}

void SharedCodes::on_disconnect(const redisAsyncContext* context, int)
{
    auto& self = *static_cast<SharedCodes*>(context->data);
    self.context_ = nullptr;
    self.connected_ = self.answering_ = false;
    self.say_down(context->err != 0 ? context->errstr : "the connection was closed");
    self.next_connect_ms_ = self.now_ms_ + RECONNECT_MS;
}

void SharedCodes::on_reply(redisAsyncContext* context, void* reply, void* id)
{
    auto& self = *static_cast<SharedCodes*>(context->data);
    if (reply != nullptr) {
        self.answered();
    }
    const auto found = self.pending_.find(reinterpret_cast<uintptr_t>(id));
    if (found == self.pending_.end()) {
        return;
    }
    // Taken out of pending_ before it is called, because an answer may send again: a refused claim
    // makes RelayServer draw another code and claim that at once.
    const Answer answer = std::move(found->second.answer);
    self.pending_.erase(found);
    if (answer) {
        answer(static_cast<const redisReply*>(reply));
    }
}

void SharedCodes::drop_connection(const std::string& why)
{
    say_down(why);
    if (redisAsyncContext* context = context_) {
        // Cleared before the free, whose callbacks may try to send: command() then returns false,
        // and a new claim is settled at once instead of being queued on a dying context.
        context_ = nullptr;
        connected_ = answering_ = false;
        // Whatever waits on it is answered now, as though Redis were not there.
        redisAsyncFree(context);
    }
    next_connect_ms_ = now_ms_ + RECONNECT_MS;
}

// True means that answer is kept for the reply and is not called from within; false means it will
// never be called, and the caller must settle the matter itself. The numbers only grow, so the
// first entry of pending_ is the oldest.
bool SharedCodes::command(Answer answer, const char* format, ...)
{
    if (context_ == nullptr || !connected_) {
        return false;
    }
    const uint64_t id = next_id_++;
    va_list arguments;
    va_start(arguments, format);
    const int sent = redisvAsyncCommand(context_, on_reply, reinterpret_cast<void*>(static_cast<uintptr_t>(id)), format,
                                        arguments);
    va_end(arguments);
    if (sent != REDIS_OK) {
        return false;
    }
    pending_.emplace(id, Pending{now_ms_, std::move(answer)});
    // Written at once, as far as the socket takes it: the buffer's own writer, which lets go of
    // nothing on a fault (the next service() finds it), so that no answer is given from here.
    int done = 0;
    redisBufferWrite(&context_->c, &done);
    return true;
}

void SharedCodes::renew_all()
{
    renewed_ms_ = now_ms_;
    // Set again, not only given a new time: a Redis that restarted has lost them.
    for (const uint64_t code : carried_) {
        command(nullptr, "SET %s %s EX %d", shared_code_key(code).c_str(), own_.c_str(), KEY_TTL_S);
    }
}

void SharedCodes::claim(uint64_t code, std::function<void(bool ours)> done)
{
    // NX makes Redis answer nil when the key exists, whatever address it holds. A lost connection
    // or an error reply counts as ours, so a match can open without Redis.
    const bool asked = command(
        [this, code, done](const redisReply* reply) {
            // Only a Redis that answered that another server holds the code makes it not ours.
            const bool ours = reply == nullptr || reply->type != REDIS_REPLY_NIL;
            // Entered before done() runs, because done() may release the code straight away when
            // the opener has left, and release() acts only on codes in carried_.
            if (ours) {
                carried_.insert(code);
            }
            done(ours);
        },
        "SET %s %s NX EX %d", shared_code_key(code).c_str(), own_.c_str(), KEY_TTL_S);
    if (!asked) {
        carried_.insert(code);
        done(true);
    }
}

void SharedCodes::release(uint64_t code)
{
    // If DEL cannot be sent, the key runs out by itself within KEY_TTL_S.
    if (carried_.erase(code) > 0) {
        command(nullptr, "DEL %s", shared_code_key(code).c_str());
    }
}

void SharedCodes::look_up(uint64_t code, std::function<void(std::optional<RelayAddress> there)> done)
{
    const bool asked = command(
        [this, done](const redisReply* reply) {
            if (reply != nullptr && reply->type == REDIS_REPLY_STRING) {
                done(code_holder(std::string_view(reply->str, reply->len), own_address_));
            } else {
                done(std::nullopt);
            }
        },
        "GET %s", shared_code_key(code).c_str());
    if (!asked) {
        done(std::nullopt);
    }
}

void SharedCodes::service(uint64_t now_ms)
{
    now_ms_ = now_ms;
    if (context_ == nullptr && now_ms >= next_connect_ms_) {
        connect(now_ms);
    }
    if (context_ != nullptr) {
        pollfd watched{context_->c.fd, static_cast<short>(POLLIN | (want_write_ || !connected_ ? POLLOUT : 0)), 0};
        if (poll(&watched, 1, 0) > 0) {
            if ((watched.revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
                redisAsyncHandleRead(context_);
            }
            // Reading may have ended the connection and cleared context_, so it is tested again.
            if (context_ != nullptr && (watched.revents & POLLOUT) != 0) {
                redisAsyncHandleWrite(context_);
            }
        }
    }
    if (context_ != nullptr && !connected_ && now_ms >= connect_ms_ + ANSWER_MS) {
        drop_connection("no connection within " + std::to_string(ANSWER_MS / 1000) + " s");
    }
    // Only the oldest command needs a look. One sent at 5000 gets the connection dropped at 7000,
    // and the next attempt comes from 8000 on.
    if (context_ != nullptr && !pending_.empty() && now_ms >= pending_.begin()->second.sent_ms + ANSWER_MS) {
        drop_connection("no answer within " + std::to_string(ANSWER_MS / 1000) + " s");
    }
    if (connected_ && now_ms >= renewed_ms_ + RENEW_MS) {
        renew_all();
    }
    // What was asked since is written now, without waiting for the socket to say it may be.
    if (context_ != nullptr && want_write_) {
        redisAsyncHandleWrite(context_);
    }
}
