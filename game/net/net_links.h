#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/net/transport.h"

// The connections a side of a match makes, each on what its machine has: ENet over UDP in the
// window (enet_transport.cpp), the browser's WebSocket in the page (websocket_link.cpp), which
// reaches only the relay server. Each returns nullptr with the reason in error; LINK_STOPPED when
// keep_waiting, asked between waits of LINK_WAIT_MS, said to stop.
using KeepWaiting = std::function<bool()>;

inline constexpr uint32_t LINK_WAIT_MS = 50;
inline constexpr const char* LINK_STOPPED = "stopped";

// The relay server at name:port, within timeout_ms.
std::unique_ptr<Transport> connect_to_server(const std::string& name, uint16_t port, uint32_t timeout_ms,
                                             const KeepWaiting& keep_waiting, std::string& error);
// Direct play: the host listening on the port for one player, the guest connecting to it.
std::unique_ptr<Transport> wait_for_guest(uint16_t port, const std::string& bind_address,
                                          const KeepWaiting& keep_waiting, std::string& error);
std::unique_ptr<Transport> connect_to_host(const std::string& name, uint16_t port, uint32_t timeout_ms,
                                           const KeepWaiting& keep_waiting, std::string& error);
// A pause before a link is tried again: the thread sleeps in the window, the page gives the browser
// the processor.
void pause_before_retry(uint32_t ms);
// This machine's own addresses (IPv4, not loopback), for the host's player to give to a friend.
std::string own_addresses();
