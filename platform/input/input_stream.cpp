#include "platform/input/input_stream.h"

#include <algorithm>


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
    if (intercept) {
        intercept(event);
        return;
    }
    queue(event);
}

void InputStream::queue(const InputEvent& event)
{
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
    event.at_ns = now_ns_;
    if (on_delivered) {
        on_delivered(event);
    }
}
