/*
 * Keeps the pending events sorted by time and decides when a new point of the clock begins.
 * Sources fill the queue through push during begin_point; next_due then draws from its front
 * through take_front until nothing more is due.
 */
#include "platform/input/input_stream.h"

#include <algorithm>

bool input_event_valid(InputKind kind, uint16_t a, uint32_t b)
{
    constexpr uint16_t USAGES = 512;
    switch (kind) {
    case InputKind::KEY_DOWN:
    case InputKind::KEY_REPEAT:
        return a != 0 && a < USAGES && b <= 1;
    case InputKind::KEY_UP:
    case InputKind::REMOTE_KEY:
        return a != 0 && a < USAGES && b == 0;
    case InputKind::CHARACTER:
        return a != 0 && a < USAGES && b <= 0xFF;
    case InputKind::BIOS_KEY:
        return b == 0;
    case InputKind::MOUSE_MOVE:
        return a < 640 && b < 350;
    case InputKind::MOUSE_BUTTONS:
        return a <= 3 && b == 0;
    case InputKind::DATE:
        return a >= 1980 && a <= 2107 && (b >> 8) >= 1 && (b >> 8) <= 12 && (b & 0xFF) >= 1 && (b & 0xFF) <= 31;
    case InputKind::CATCH_UP:
        return a == 0;
    case InputKind::CLOSE:
        return a == 0 && b == 0;
    case InputKind::LINE_BYTE:
        return a <= 0xFF && b == 0;
    }
    return false;
}

// Sources, callbacks and the pushed_ count outlast a new start.
void InputStream::begin(const StreamStart& start)
{
    start_ = start;
    today_ = start.date;
    now_ns_ = 0;
    last_point_ns_ = 0;
    first_point_ = true;
    events_.clear();
}

void InputStream::push(const InputEvent& event)
{
    // An intercepted event is not counted in pushed_ until it comes back through queue.
    if (intercept) {
        intercept(event);
        return;
    }
    queue(event);
}

void InputStream::queue(const InputEvent& event)
{
    // upper_bound places an event after those of equal time, which keeps the order they were given
    // in.
    auto earlier = [](const InputEvent& x, const InputEvent& y) { return x.at_ns < y.at_ns; };
    events_.insert(std::upper_bound(events_.begin(), events_.end(), event, earlier), event);
    ++pushed_;
}

bool InputStream::begin_point()
{
    // A wait of no time is no point of the clock: what comes then is delivered at the next one.
    if (!first_point_ && now_ns_ == last_point_ns_) {
        return false;
    }
    // first_point_ lets the very first point through even at time 0, where now equals the last
    // point.
    first_point_ = false;
    last_point_ns_ = now_ns_;
    if (source_ != nullptr) {
        source_->produce(*this);
    }
    if (beside_ != nullptr) {
        beside_->produce(*this);
    }
    return true;
}

void InputStream::take_front(InputEvent& event)
{
    event = events_.front();
    events_.pop_front();
    // Stamped with the delivery time, not the time asked for, so a recording replays it at this
    // same point.
    event.at_ns = now_ns_;
    if (on_delivered) {
        on_delivered(event);
    }
}
