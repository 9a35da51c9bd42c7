#pragma once
#include <cstdint>
#include <functional>
#include <optional>

#include "game/net/relay_address.h"

// Where the codes of several relay servers are kept, so that a match opened through one is joined
// and watched through any: each code names the server that carries its match. The relay asks it
// off its hot path; every answer comes through a callback: from a later service(), or at once,
// inside the call that asked, when the directory cannot ask anyone.
// Whatever the directory cannot reach, it answers as a server alone would: a new code is this
// server's, a code it does not know is no code.
class CodeDirectory {
public:
    virtual ~CodeDirectory() = default;
    // Claims a new code for this server: true when it is ours now, false when another server holds
    // it already (the relay draws another).
    virtual void claim(uint64_t code, std::function<void(bool ours)> done) = 0;
    // The code's match has gone from this server: it is no longer said to be here.
    virtual void release(uint64_t code) = 0;
    // The server that carries the code, when that is another one than this.
    virtual void look_up(uint64_t code, std::function<void(std::optional<RelayAddress> there)> done) = 0;
    // Its own business (answers, renewals, reconnecting); called every few milliseconds.
    virtual void service(uint64_t now_ms) = 0;
};
