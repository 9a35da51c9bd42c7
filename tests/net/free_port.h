#pragma once
#include <cstdint>

// A UDP port on 127.0.0.1 that nothing uses at this moment, as the system hands one out.
uint16_t free_udp_port();
