#pragma once
#include <cstdint>

// ENet's CONNECT to the port on 127.0.0.1, from a socket of its own that is closed at once: a
// caller that never acknowledges the answer, as one from a spoofed address. connect_id tells
// such callers apart.
void send_half_open_connect(uint16_t port, uint32_t connect_id);
