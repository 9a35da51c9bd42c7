#include "relay_clients.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

int left_ms(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Never negative, because poll() takes a negative timeout as waiting without end.
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

EnetRelayClient::EnetRelayClient(uint16_t port, const std::string& local_address)
{
    // ENet is initialised once for the process, and later clients reuse the result.
    static const bool ready = enet_initialize() == 0;
    if (!ready) {
        return;
    }
    ENetAddress local{};
    enet_address_set_host_ip(&local, local_address.c_str());
    // Port 0 lets the system choose a free one.
    local.port = 0;
    host_ = enet_host_create(&local, 1, 2, 0, 0);
    if (host_ == nullptr) {
        return;
    }
    host_->maximumPacketSize = 4 << 20;
    ENetAddress server{};
    enet_address_set_host_ip(&server, "127.0.0.1");
    server.port = port;
    peer_ = enet_host_connect(host_, &server, 2, 0);
    ENetEvent event{};
    // The first event within 3 seconds must be the connection itself; a refusal arrives as a
    // disconnect event.
    connected_ = peer_ != nullptr && enet_host_service(host_, &event, 3000) > 0 && event.type == ENET_EVENT_TYPE_CONNECT;
    enet_host_flush(host_);
    if (connected_) {
        // Started last, since an ENet host must not be used by two threads at once and the
        // constructor uses it without the lock.
        service_ = std::thread([this] { serve(); });
    }
}

EnetRelayClient::~EnetRelayClient()
{
    stopping_ = true;
    if (service_.joinable()) {
        // The thread uses host_, so it must have ended before the host is touched here without the
        // lock.
        service_.join();
    }
    if (host_ != nullptr) {
        // Goodbye, as the game says it.
        if (peer_ != nullptr && !gone_) {
            enet_peer_disconnect_now(peer_, 1);
        }
        enet_host_destroy(host_);
    }
}

void EnetRelayClient::serve()
{
    while (!stopping_) {
        {
            const std::lock_guard lock(mutex_);
            ENetEvent event{};
            // A timeout of 0 takes only what is already there, so the lock is not held while
            // waiting and send() and receive() get their turn.
            while (!gone_ && enet_host_service(host_, &event, 0) > 0) {
                if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                    // Copied, because the packet's memory is released on the next line.
                    packets_.emplace_back(event.packet->data, event.packet->data + event.packet->dataLength);
                    enet_packet_destroy(event.packet);
                } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                    gone_ = true;
                }
            }
        }
        arrived_.notify_all();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void EnetRelayClient::send(std::span<const uint8_t> packet, bool reliable)
{
    const std::lock_guard lock(mutex_);
    if (!connected_ || gone_) {
        return;
    }
    ENetPacket* p = enet_packet_create(packet.data(), packet.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    // ENet owns the packet once it is queued. Unreliable packets have channel 1 to themselves, so
    // they do not wait behind a reliable one being sent again.
    enet_peer_send(peer_, reliable ? 0 : 1, p);
    enet_host_flush(host_);
}

std::optional<std::vector<uint8_t>> EnetRelayClient::receive(int timeout_ms)
{
    std::unique_lock lock(mutex_);
    // The wait releases the mutex so that serve() can add packets. A lost connection also ends it,
    // but packets that came before the loss are still handed out first.
    arrived_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return !packets_.empty() || gone_; });
    if (packets_.empty()) {
        return std::nullopt;
    }
    std::vector<uint8_t> packet = std::move(packets_.front());
    packets_.pop_front();
    return packet;
}

bool EnetRelayClient::closed_by_server(int timeout_ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (left_ms(deadline) > 0) {
        // Packets taken here are thrown away, so a test must receive those it wants beforehand.
        // The call takes mutex_ itself and has to come before the lock below.
        receive(left_ms(deadline));
        const std::lock_guard lock(mutex_);
        if (gone_ && packets_.empty()) {
            return true;
        }
    }
    const std::lock_guard lock(mutex_);
    return gone_;
}

WebSocketRelayClient::WebSocketRelayClient(uint16_t port, const std::string& local_address)
{
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, local_address.c_str(), &local.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    // Binding before connecting sets the source address the server sees; the zero port is filled
    // in by the system.
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        connect(fd_, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
        return;
    }
    const std::string request = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
                                "Sec-WebSocket-Protocol: pairfall-relay\r\n\r\n";
    send_raw({reinterpret_cast<const uint8_t*>(request.data()), request.size()});
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    const uint8_t end[] = {'\r', '\n', '\r', '\n'};
    auto header_end = in_.end();
    // Searched from the start after each read, because the blank line may be split between two
    // reads and appending invalidates iterators into in_.
    while ((header_end = std::search(in_.begin(), in_.end(), std::begin(end), std::end(end))) == in_.end() &&
           read_some(left_ms(deadline))) {
    }
    if (header_end == in_.end()) {
        return;
    }
    const std::string header(in_.begin(), header_end);
    // The answer to the key of RFC 6455's own example.
    connected_ = header.starts_with("HTTP/1.1 101") &&
                 header.find("s3pPLMBiTxaQ9kYGzzhZRbK+xOo=") != std::string::npos;
    // Bytes after the header may already belong to the first frames, so they stay for receive().
    in_.erase(in_.begin(), header_end + 4);
}

WebSocketRelayClient::~WebSocketRelayClient()
{
    if (fd_ >= 0) {
        close(fd_);
    }
}

void WebSocketRelayClient::send_raw(std::span<const uint8_t> bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        // One call may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to
        // a closed connection into an error instead of a signal that would end the test program.
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        sent += static_cast<size_t>(n);
    }
}

void WebSocketRelayClient::send_frame(uint8_t opcode, std::span<const uint8_t> payload, bool final, bool masked,
                                      std::optional<uint64_t> claimed_length)
{
    std::vector<uint8_t> frame;
    frame.push_back(static_cast<uint8_t>((final ? 0x80 : 0) | opcode));
    // A claimed length changes only the length field; the payload is still sent as it is.
    const uint64_t length = claimed_length.value_or(payload.size());
    const uint8_t mask_bit = masked ? 0x80 : 0;
    // Up to 125 the length fits in the second byte. A length of 300 is sent as 126, 0x01, 0x2C,
    // and 65536 as 127 and eight bytes, highest first.
    if (length < 126) {
        frame.push_back(static_cast<uint8_t>(mask_bit | length));
    } else if (length <= 0xFFFF) {
        frame.push_back(mask_bit | 126);
        frame.push_back(static_cast<uint8_t>(length >> 8));
        frame.push_back(static_cast<uint8_t>(length));
    } else {
        frame.push_back(mask_bit | 127);
        for (int shift = 56; shift >= 0; shift -= 8) {
            frame.push_back(static_cast<uint8_t>(length >> shift));
        }
    }
    const uint8_t mask[4] = {0x12, 0x34, 0x56, 0x78};
    if (masked) {
        frame.insert(frame.end(), std::begin(mask), std::end(mask));
    }
    for (size_t i = 0; i < payload.size(); ++i) {
        // The four mask bytes repeat over the payload, so byte 5 is XORed with mask[1], 0x34.
        frame.push_back(masked ? payload[i] ^ mask[i % 4] : payload[i]);
    }
    send_raw(frame);
}

// The reliable flag is ignored, as TCP delivers everything in order; 0x2 marks a binary message.
void WebSocketRelayClient::send(std::span<const uint8_t> packet, bool) { send_frame(0x2, packet); }

bool WebSocketRelayClient::read_some(int timeout_ms)
{
    pollfd wait{fd_, POLLIN, 0};
    // False means either a timeout or an ended connection, and only the latter sets gone_.
    if (gone_ || poll(&wait, 1, timeout_ms) <= 0) {
        return false;
    }
    uint8_t buffer[65536];
    const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) {
        gone_ = true;
        return false;
    }
    in_.insert(in_.end(), buffer, buffer + n);
    return true;
}

std::optional<std::vector<uint8_t>> WebSocketRelayClient::receive(int timeout_ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    std::vector<uint8_t> message;
    for (;;) {
        // One whole frame from the server (never masked).
        size_t header = 2;
        // Parsing starts again at the front of in_ after each read, as even the length field may
        // be incomplete. The bytes 82 7E 01 2C mean a header of 4 and a length of 300, so 304
        // bytes are needed.
        uint64_t length = in_.size() >= 2 ? (in_[1] & 0x7F) : 0;
        bool whole = in_.size() >= 2;
        if (whole && length == 126) {
            header = 4;
            whole = in_.size() >= header;
            length = whole ? (uint64_t(in_[2]) << 8 | in_[3]) : 0;
        } else if (whole && length == 127) {
            header = 10;
            whole = in_.size() >= header;
            length = 0;
            for (size_t i = 2; whole && i < 10; ++i) {
                length = length << 8 | in_[i];
            }
        }
        if (whole && in_.size() >= header + length) {
            const uint8_t opcode = in_[0] & 0x0F;
            const bool final = (in_[0] & 0x80) != 0;
            if (opcode == 0x8) {
                gone_ = true;
                return std::nullopt;
            }
            if (opcode == 0x2 || opcode == 0x0) {
                message.insert(message.end(), in_.begin() + static_cast<long>(header),
                               in_.begin() + static_cast<long>(header + length));
            }
            in_.erase(in_.begin(), in_.begin() + static_cast<long>(header + length));
            // Pings carry the final bit too and may come between the parts of a message, so the
            // opcode is checked as well. Such frames are dropped unanswered.
            if (final && (opcode == 0x2 || opcode == 0x0)) {
                return message;
            }
            continue;
        }
        if (!read_some(left_ms(deadline))) {
            return std::nullopt;
        }
    }
}

bool WebSocketRelayClient::closed_by_server(int timeout_ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!gone_ && left_ms(deadline) > 0) {
        // Messages read here are discarded; a close frame or the end of the TCP stream sets gone_.
        receive(left_ms(deadline));
    }
    return gone_;
}
