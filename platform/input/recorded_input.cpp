/*
 * Feeds recorded events by moving next_ along the list, which must be in time order to come out on
 * time.
 */
#include "platform/input/recorded_input.h"

void RecordedInput::produce(InputStream& stream)
{
    while (next_ < events_.size() && events_[next_].at_ns <= stream.now_ns()) {
        stream.push(events_[next_++]);
    }
}

uint64_t RecordedInput::next_at_ns() const
{
    if (events_.empty()) {
        return 0;
    }
    return events_[next_ < events_.size() ? next_ : events_.size() - 1].at_ns;
}
