#pragma once
#include <cstddef>
#include <cstdint>

// The PC speaker as a sound card hears it: timer channel 2 in square wave mode drives the cone
// between two positions. Each output sample is the average of the wave over the sample's time slot,
// so that edges between two samples give an in-between value rather than aliasing noise.
class SquareWave {
public:
    // Tones above this are beyond hearing; sampled they would only alias into noise, so they are
    // silence. The programs use such tones as silence themselves (divisor 1, the 30000 Hz gap).
    static constexpr double AUDIBLE_LIMIT_HZ = 16000.0;
    static constexpr float AMPLITUDE = 0.25f;

    explicit SquareWave(int sample_rate_hz);

    // The speaker from this sample on. The timer takes a new divisor when the running half-cycle
    // has counted out, so a retuned tone goes on without a jump of its phase; a speaker that is
    // switched on starts a fresh cycle; a speaker switched off is silent.
    void set(uint16_t divisor, bool enabled);
    void render(float* samples, size_t count);

private:
    double half_period_samples(uint16_t divisor) const;
    bool audible(double half_period) const { return half_period >= shortest_half_period_; }
    void start_cycle();

    double sample_rate_hz_;
    double shortest_half_period_;
    bool enabled_ = false;
    double half_period_ = 0.0;          // of the half-cycle now sounding, in samples
    double next_half_period_ = 0.0;     // from the divisor last written
    double left_in_half_ = 0.0;
    float level_ = 1.0f;                // +1 or -1
};
