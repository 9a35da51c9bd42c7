#pragma once
#include <cstdlib>
#include <string>

// How many times a crash test kills its writer: a few seconds' worth in the suite, as many as
// PAIRFALL_CRASH_RUNS asks for in a long run (scripts/crash-writes).
inline int crash_runs(int in_the_suite)
{
    const char* asked = std::getenv("PAIRFALL_CRASH_RUNS");
    return asked != nullptr ? std::stoi(asked) : in_the_suite;
}
