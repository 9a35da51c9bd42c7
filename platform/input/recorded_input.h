#pragma once
#include <cstddef>
#include <vector>

#include "platform/input/input_stream.h"

// Events kept from an earlier run, each stamped with the time it was delivered at, fed back to the
// stream as their times come: the same program then sees them at the same points.
class RecordedInput : public InputSource {
public:
    explicit RecordedInput(std::vector<InputEvent> events) : events_(std::move(events)) {}
    void produce(InputStream& stream) override;
    bool finished() const { return next_ == events_.size(); }
    // The time of the next event to come, or of the last one once all have come.
    uint64_t next_at_ns() const;

private:
    std::vector<InputEvent> events_;
    size_t next_ = 0;
};
