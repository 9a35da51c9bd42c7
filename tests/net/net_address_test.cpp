/*
 * Checks, through a table of accepted and refused texts, how parse_host_and_port splits an address
 * into host and port, and that joining an IPv6 address returns no link and an error naming IPv6.
 */
#include <gtest/gtest.h>

#include "game/net/enet_transport.h"
#include "game/options/net_address.h"

namespace {

TEST(NetAddress, NamesIPv4AndIPv6AddressesWithAndWithoutAPort)
{
    struct Case {
        const char* text;
        bool good;
        const char* host;
        uint16_t port;
    };
    // Without brackets, a text with more than one colon is a host as a whole, so fe80::1:2 gets
    // DEFAULT_PORT and not port 2.
    const Case cases[] = {
        {"example.org", true, "example.org", DEFAULT_PORT},
        {"10.0.0.2:7000", true, "10.0.0.2", 7000},
        {"::1", true, "::1", DEFAULT_PORT},
        {"fe80::1:2", true, "fe80::1:2", DEFAULT_PORT},
        {"[::1]:7450", true, "::1", 7450},
        {"[::1]", true, "::1", DEFAULT_PORT},
        {"[::1]7450", false, "", 0},
        {"[::1]:0", false, "", 0},
        {"[]:7450", false, "", 0},
        {"[::1", false, "", 0},
        {":7450", false, "", 0},
        {"host:", false, "", 0},
        {"host:65536", false, "", 0},
    };
    for (const Case& c : cases) {
        std::string host;
        uint16_t port = 0;
        EXPECT_EQ(parse_host_and_port(c.text, host, port), c.good) << c.text;
        // What a refused text leaves in host and port is not checked.
        if (c.good) {
            EXPECT_EQ(host, c.host) << c.text;
            EXPECT_EQ(port, c.port) << c.text;
        }
    }
}

TEST(NetAddress, AnIPv6AddressIsRefusedWithWhyWhereTheNetworkLibrarySpeaksIPv4Only)
{
    std::string error;
    EXPECT_EQ(EnetTransport::join("::1", 7450, 200, error), nullptr);
    EXPECT_NE(error.find("IPv6"), std::string::npos) << error;
}

}  // namespace
