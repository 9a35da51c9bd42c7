#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "server/code_directory.h"

struct redisAsyncContext;
struct redisReply;

// The codes of several relay servers kept in one Redis: each code a key pairfall:code:<code>
// whose value is the address of the server that carries its match, set when the match opens
// (only if no other server holds it), renewed every RENEW_MS for KEY_TTL_S while the match lives,
// and deleted when it is gone. A server that dies lets its codes expire; a Redis that restarts
// empty gets them back at the next renewal.
//
// It speaks to Redis through hiredis's asynchronous context on the server's own loop, never
// waiting: a command is written at once, its answer taken at the next service() (the loop calls it
// every 10 ms). A Redis that is
// down, or does not answer within ANSWER_MS, is said once on standard error and tried again every
// RECONNECT_MS; meanwhile new codes are this server's alone and no other server's code is found.
class SharedCodes : public CodeDirectory {
public:
    static constexpr int KEY_TTL_S = 30;
    static constexpr uint64_t RENEW_MS = 10'000;
    static constexpr uint64_t ANSWER_MS = 2000;
    static constexpr uint64_t RECONNECT_MS = 1000;
    static_assert(3 * RENEW_MS <= uint64_t{KEY_TTL_S} * 1000, "a key outlives two missed renewals");

    // redis is an IPv4 address and port (a name is resolved once, before); own is what other
    // servers send players to.
    SharedCodes(RelayAddress redis, RelayAddress own);
    ~SharedCodes() override;
    SharedCodes(const SharedCodes&) = delete;
    SharedCodes& operator=(const SharedCodes&) = delete;

    // Connects, waiting up to wait_ms of the steady clock (the server's): whether Redis answered.
    bool start(uint64_t wait_ms);

    void claim(uint64_t code, std::function<void(bool ours)> done) override;
    void release(uint64_t code) override;
    void look_up(uint64_t code, std::function<void(std::optional<RelayAddress> there)> done) override;
    void service(uint64_t now_ms) override;

    // Whether Redis answers on the connection now.
    bool connected() const { return answering_; }
    size_t carried() const { return carried_.size(); }

private:
    using Answer = std::function<void(const redisReply* reply)>;
    struct Pending {
        uint64_t sent_ms = 0;
        Answer answer;
    };

    // Sends a command; false when it cannot be sent now.
    bool command(Answer answer, const char* format, ...);
    void connect(uint64_t now_ms);
    // Lets go of the connection: what waits on it is answered as though Redis were not there.
    void drop_connection(const std::string& why);
    void renew_all();
    void answered();
    void flush();
    void say_down(const std::string& why);
    static void on_reply(redisAsyncContext* context, void* reply, void* id);
    static void on_connect(const redisAsyncContext* context, int status);
    static void on_disconnect(const redisAsyncContext* context, int status);

    RelayAddress redis_;
    RelayAddress own_address_;
    std::string own_;
    bool closing_ = false;
    redisAsyncContext* context_ = nullptr;
    bool connected_ = false;
    bool answering_ = false;
    bool want_write_ = false;
    bool said_down_ = false;
    uint64_t now_ms_ = 0;
    uint64_t connect_ms_ = 0;
    uint64_t next_connect_ms_ = 0;
    uint64_t renewed_ms_ = 0;
    uint64_t next_id_ = 1;
    std::map<uint64_t, Pending> pending_;
    std::unordered_set<uint64_t> carried_;
};

// The key of a code in Redis.
std::string shared_code_key(uint64_t code);
// What a key's value says: the server that carries the code, when it reads as an address and is
// another server than own; nothing otherwise. The value is whatever Redis holds, so anything.
std::optional<RelayAddress> code_holder(std::string_view value, const RelayAddress& own);
