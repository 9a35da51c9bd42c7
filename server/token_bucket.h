#pragma once
#include <algorithm>
#include <cstdint>

// A budget that fills at a steady rate, rate tokens every period_ms, up to a ceiling: a burst is
// allowed, a steady excess is not. Times are milliseconds of a steady clock. The tokens are kept in
// units of 1/period_ms, so that a slow rate still fills a little every millisecond.
class TokenBucket {
public:
    TokenBucket(uint64_t capacity, uint64_t rate, uint64_t period_ms, uint64_t now_ms)
        : period_ms_(period_ms), capacity_(capacity * period_ms), rate_(rate), tokens_(capacity_), at_ms_(now_ms)
    {
    }

    // Takes cost tokens if there are as many; false, taking none, where there are not.
    bool take(uint64_t cost, uint64_t now_ms)
    {
        refill(now_ms);
        if (tokens_ < cost * period_ms_) {
            return false;
        }
        tokens_ -= cost * period_ms_;
        return true;
    }
    bool empty(uint64_t now_ms)
    {
        refill(now_ms);
        return tokens_ < period_ms_;
    }
    bool full(uint64_t now_ms)
    {
        refill(now_ms);
        return tokens_ == capacity_;
    }

private:
    void refill(uint64_t now_ms)
    {
        if (now_ms > at_ms_) {
            tokens_ = std::min(capacity_, tokens_ + (now_ms - at_ms_) * rate_);
            at_ms_ = now_ms;
        }
    }

    uint64_t period_ms_;
    uint64_t capacity_;
    uint64_t rate_;
    uint64_t tokens_;
    uint64_t at_ms_;
};
