#include "half_open.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

void send_half_open_connect(uint16_t port, uint32_t connect_id)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    // ENet's protocol header (peer id 0xFFF: none yet, no sent time) and its CONNECT command
    // (command 2, acknowledge flag, channel 0xFF, reliable sequence number 1), in network order.
    std::vector<uint8_t> packet = {0x0F, 0xFF, 0x82, 0xFF, 0x00, 0x01};
    const auto u16 = [&packet](uint16_t v) { packet.insert(packet.end(), {uint8_t(v >> 8), uint8_t(v)}); };
    const auto u32 = [&packet, &u16](uint32_t v) { u16(uint16_t(v >> 16)); u16(uint16_t(v)); };
    u16(0);            // outgoing peer id
    packet.push_back(0xFF);   // incoming session id
    packet.push_back(0xFF);   // outgoing session id
    u32(1400);         // MTU
    u32(32768);        // window size
    u32(2);            // channels
    u32(0);            // incoming bandwidth
    u32(0);            // outgoing bandwidth
    u32(5000);         // packet throttle interval
    u32(2);            // throttle acceleration
    u32(2);            // throttle deceleration
    u32(connect_id);
    u32(0);            // data
    sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
    close(fd);
}
