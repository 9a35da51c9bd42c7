#pragma once

// The window's close button. As a rule a close ends the program at its next poll or wait. A program
// that asks first (asks set) is told instead: requested is set for it to answer in its own time.
struct WindowClose {
    bool asks = false;
    bool requested = false;
    // From the first level's start to the last level's end, whether or not the program asks: a
    // page warns before it is left then.
    bool in_match = false;
};
