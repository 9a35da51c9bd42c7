/*
 * Resets the stream for a run and keeps its queue sorted by time, since delivery takes from the
 * front.
 */
#include "platform/input_stream.h"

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
    auto earlier = [](const InputEvent& x, const InputEvent& y) { return x.at_ns < y.at_ns; };
    // upper_bound places an event behind those of equal time, so they keep their push order.
    events_.insert(std::upper_bound(events_.begin(), events_.end(), event, earlier), event);
}
