// Sockets and addresses: parsing, printing, TCP and UDP transfers and refusals.
#include "TestFolder.h"
#include "platform/clock.h"
#include "platform/net.h"
#include "support/vyxsock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

// Checks address and port text against tables, then runs real TCP and UDP traffic over loopback,
// and finally the host look-up and the filling of its result. Sockets bind to port 0 and read back
// the port the system chose, so the tests need no fixed port to be free. Set-up calls give 1 for
// success and 0 for failure, while transfers give a byte count, 0 for nothing yet or a negative
// code. Waits on non-blocking sockets are bounded, so a lost transfer fails the test and does not
// hang it.
struct AddrCase {
    const char* text;
    int result;
    const char* printed;  // what toString gives after a successful parse
};

class IpAddrParseTest : public ::testing::TestWithParam<AddrCase> {};

TEST_P(IpAddrParseTest, AcceptsFourPartsInRange) {
    const AddrCase c = GetParam();
    IpAddr address;
    // A known starting address, so a refused parse can be shown to have changed nothing.
    address.set(9, 9, 9, 9);
    EXPECT_EQ(address.parse(c.text), c.result) << c.text;
    char text[32];
    address.toString(text, sizeof(text));
    EXPECT_STREQ(text, c.result != 0 ? c.printed : "9.9.9.9") << "a refused text leaves the address unchanged";
}

// A blank before a number and text after the fourth number are accepted. Too few parts, a minus
// sign, 256 and a digit run too long for an int are refused. The printed column is not used for
// refused rows.
INSTANTIATE_TEST_SUITE_P(Cases, IpAddrParseTest,
                         ::testing::Values(AddrCase{"1.2.3.4", 1, "1.2.3.4"},
                                           AddrCase{"10.0.0.256", 0, ""},
                                           AddrCase{"255.255.255.255", 1, "255.255.255.255"},
                                           AddrCase{"1.2.3", 0, ""},
                                           AddrCase{"-1.2.3.4", 0, ""},
                                           AddrCase{"1. 2.3.4", 1, "1.2.3.4"},
                                           AddrCase{"127.0.0.1 trailing", 1, "127.0.0.1"},
                                           AddrCase{"99999999999999999999.1.1.1", 0, ""},
                                           AddrCase{"", 0, ""},
                                           AddrCase{"a.b.c.d", 0, ""}));

TEST(IpAddr, ValuesAreStoredInNetworkOrder) {
    IpAddr address;
    ASSERT_EQ(address.set(1, 2, 3, 4), 1);
    EXPECT_EQ(address.hostValue(), 0x01020304u);
    const uint32_t stored = address.value();
    // Compares memory, not the number: the bytes lie as 1, 2, 3, 4 on any machine, so on a
    // little-endian one the stored integer differs from hostValue.
    EXPECT_EQ(std::memcmp(&stored, "\x01\x02\x03\x04", 4), 0);
    IpAddr other;
    other.setHostValue(0x01020304u);
    EXPECT_TRUE(other == address);
    int a = 0;
    int d = 0;
    // Parts the caller does not want are passed as null.
    address.get(&a, nullptr, nullptr, &d);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(d, 4);
    EXPECT_EQ(kIpBroadcast.hostValue(), 0xFFFFFFFFu);
    EXPECT_EQ(kIpAny.hostValue(), 0u);
}

TEST(IpAddr, CheckingFormsStopOnBadInput) {
    const DeathTestFolder inFolder;
    // Where parse and set return 0, these forms end the process with status 1. Each statement
    // therefore runs in a child process, whose error output is searched for the message.
    EXPECT_EXIT(IpAddr().fromString("1.2.3"), ExitedWithCode(1), HasSubstr("Invalid dotted decimal string: 1.2.3"));
    EXPECT_EXIT(IpAddr().fromParts(1, 2, 3, 256), ExitedWithCode(1), HasSubstr("Invalid IP values: 1, 2, 3, 256"));
}

struct PortCase {
    const char* text;
    int result;
};

class IpPortParseTest : public ::testing::TestWithParam<PortCase> {};

TEST_P(IpPortParseTest, NeedsFiveValidNumbers) {
    IpPort port;
    EXPECT_EQ(port.parse(GetParam().text), GetParam().result) << GetParam().text;
}

// Ports 0 and 65535 are the accepted ends of the range. A missing port, a separator other than a
// colon or a bad address refuses the whole text.
INSTANTIATE_TEST_SUITE_P(Cases, IpPortParseTest,
                         ::testing::Values(PortCase{"1.2.3.4:80", 1}, PortCase{"1.2.3.4:70000", 0},
                                           PortCase{"1.2.3.4:65535", 1}, PortCase{"1.2.3.4:0", 1},
                                           PortCase{"1.2.3.4", 0}, PortCase{"1.2.3.4:-1", 0},
                                           PortCase{"1.2.3.400:80", 0}, PortCase{"1.2.3.4;80", 0}));

TEST(IpPort, PrintsAddressAndPort) {
    IpPort port;
    ASSERT_EQ(port.parse("10.1.2.3:8080"), 1);
    char text[32];
    port.toString(text, sizeof(text));
    EXPECT_STREQ(text, "10.1.2.3:8080");
}

IpPort loopback(const int32_t port) {
    IpAddr address;
    address.set(127, 0, 0, 1);
    return IpPort(address, port);
}

// A listening socket on a free loopback port.
struct Listener {
    // The port is read back after bind, because binding to 0 leaves the choice to the system. The
    // checks are EXPECT since the ASSERT forms return from the function, which a constructor does
    // not allow.
    Listener() {
        EXPECT_EQ(socket.openTcp(), 1);
        EXPECT_EQ(socket.bind(0), 1);
        EXPECT_EQ(socket.listen(), 1);
        IpPort local;
        EXPECT_EQ(socket.getLocalAddress(local), 1);
        port = local.port;
    }
    CSocket socket;
    int32_t port = 0;
};

// Waits up to a second for a non-blocking receive to bring something other than "nothing yet".
int receiveSoon(CSocket& socket, char* buffer, const int size) {
    for (int i = 0; i < 1000; ++i) {
        const int result = socket.receive(buffer, size, nullptr);
        // Negative results are handed back as well, so callers can wait for the peer closing and
        // not only for data.
        if (result != 0) {
            return result;
        }
        plat::clock::sleepFor(0.001);
    }
    return 0;
}

TEST(Socket, ClosedSocketResults) {
    CSocket socket;
    EXPECT_EQ(socket.isOpen(), 0);
    EXPECT_EQ(socket.close(), 1);
    // 4 is the error bit on its own: a closed socket is neither readable nor writable.
    EXPECT_EQ(socket.poll(), 4);
    int32_t receiveSize = 0;
    int32_t sendSize = 0;
    EXPECT_EQ(socket.getBufferSizes(&receiveSize, &sendSize), 0);
    // A failed query still writes both outputs, replacing the zeros with -1.
    EXPECT_EQ(receiveSize, -1);
    EXPECT_EQ(sendSize, -1);
    EXPECT_EQ(socket.setBufferSizes(8192, 8192), 0);
    char byte = 0;
    EXPECT_EQ(socket.send(&byte, 1, nullptr), -1);
}

TEST(Socket, TcpConnectionCarriesBytesAndReportsThePeerClosing) {
    Listener listener;
    CSocket client;
    ASSERT_EQ(client.openTcp(), 1);
    ASSERT_EQ(client.connect(loopback(listener.port)), 1);
    CSocket server;
    IpPort peer;
    // Connecting before accepting works on a single thread because the system completes the
    // connection in the listening queue.
    ASSERT_EQ(listener.socket.accept(server, &peer), 1);
    char text[32];
    peer.address.toString(text, sizeof(text));
    EXPECT_STREQ(text, "127.0.0.1");

    // Without this the next receive would block, as nothing has been sent yet.
    ASSERT_EQ(server.setBlocking(0), 1);
    char buffer[16] = {};
    EXPECT_EQ(server.receive(buffer, sizeof(buffer), nullptr), 0) << "nothing waiting yet";
    // Only the writable bit is tested, so other bits do not matter.
    EXPECT_EQ(server.poll() & 2, 2) << "a connected socket is writable";

    EXPECT_EQ(client.send("hello", 5, nullptr), 5);
    EXPECT_EQ(receiveSoon(server, buffer, sizeof(buffer)), 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");

    EXPECT_EQ(client.close(), 1);
    // The five bytes have been read already, so the close is the next thing to arrive. It is told
    // by -2, apart from the 0 of "nothing yet".
    EXPECT_EQ(receiveSoon(server, buffer, sizeof(buffer)), -2);
}

TEST(Socket, RefusedConnectionFailsOrRaisesTheErrorBit) {
    int32_t unusedPort = 0;
    {
        // Finds a port that was free a moment ago. The block ends before the connects below, so
        // that nothing listens there by then.
        Listener probe;
        unusedPort = probe.port;
    }
    CSocket blocking;
    ASSERT_EQ(blocking.openTcp(), 1);
    EXPECT_EQ(blocking.connect(loopback(unusedPort)), 0);

    CSocket nonBlocking;
    ASSERT_EQ(nonBlocking.openTcp(), 1);
    ASSERT_EQ(nonBlocking.setBlocking(0), 1);
    // A non-blocking connect may return 1 while the attempt is still under way, and the refusal
    // then shows up only in poll. If it fails at once there is nothing left to wait for.
    if (nonBlocking.connect(loopback(unusedPort)) == 1) {
        int bits = 0;
        for (int i = 0; i < 1000 && (bits & 4) == 0; ++i) {
            bits = nonBlocking.poll();
            plat::clock::sleepFor(0.001);
        }
        EXPECT_EQ(bits & 4, 4) << "a refused non-blocking connection shows the error bit";
    }
}

TEST(Socket, UdpDatagramsReportTheirSender) {
    CSocket receiver;
    ASSERT_EQ(receiver.openUdp(), 1);
    ASSERT_EQ(receiver.bind(0), 1);
    IpPort receiverAddress;
    ASSERT_EQ(receiver.getLocalAddress(receiverAddress), 1);
    CSocket sender;
    ASSERT_EQ(sender.openUdp(), 1);
    ASSERT_EQ(sender.bind(0), 1);
    IpPort senderAddress;
    ASSERT_EQ(sender.getLocalAddress(senderAddress), 1);

    const IpPort target = loopback(receiverAddress.port);
    EXPECT_EQ(sender.send("ping", 4, &target), 4);
    char buffer[16] = {};
    IpPort from;
    int received = 0;
    for (int i = 0; i < 1000 && received == 0; ++i) {
        ASSERT_EQ(receiver.setBlocking(0), 1);
        received = receiver.receive(buffer, sizeof(buffer), &from);
        plat::clock::sleepFor(0.001);
    }
    EXPECT_EQ(received, 4);
    EXPECT_EQ(from.port, senderAddress.port);
    EXPECT_EQ(receiver.setBroadcast(1), 1);
}

TEST(Socket, BufferSizesAreSetAndRead) {
    CSocket socket;
    ASSERT_EQ(socket.openTcp(), 1);
    // The send size is passed as 0 and afterwards only has to be positive.
    EXPECT_EQ(socket.setBufferSizes(65536, 0), 1);
    int32_t receiveSize = 0;
    int32_t sendSize = 0;
    EXPECT_EQ(socket.getBufferSizes(&receiveSize, &sendSize), 1);
    // At least, not exactly, because a system may grant more than was asked for.
    EXPECT_GE(receiveSize, 65536);
    EXPECT_GT(sendSize, 0);
    EXPECT_EQ(socket.getBufferSizes(nullptr, nullptr), 1);
}

TEST(Socket, TransferMovesTheHandle) {
    CSocket first;
    ASSERT_EQ(first.openTcp(), 1);
    const int handle = first.handle;
    CSocket second;
    // The target already owns a socket, so the transfer has to replace a handle and not just fill
    // an empty place.
    ASSERT_EQ(second.openUdp(), 1);
    first.transfer(second);
    EXPECT_EQ(first.isOpen(), 0);
    EXPECT_EQ(second.handle, handle);
}

TEST(HostLookup, DottedNameNeedsNoQuery) {
    SHostInfo info;
    ASSERT_EQ(lookupHost("127.0.0.1", &info), 1);
    // For dotted text the name is the text itself, with one address and no aliases.
    EXPECT_STREQ(info.name, "127.0.0.1");
    EXPECT_EQ(info.addressCount, 1);
    EXPECT_EQ(info.addresses[0].hostValue(), 0x7F000001u);
    EXPECT_EQ(info.aliasCount, 0);
}

TEST(HostLookup, FindsLocalhost) {
    SHostInfo info;
    ASSERT_EQ(lookupHost("localhost", &info), 1);
    bool loopbackFound = false;
    for (int i = 0; i < info.addressCount; ++i) {
        loopbackFound = loopbackFound || info.addresses[i].hostValue() == 0x7F000001u;
    }
    EXPECT_TRUE(loopbackFound);
}

TEST(HostLookup, FillKeepsDistinctEntriesWithinLimits) {
    plat::net::HostEntry entry;
    entry.name = "main";
    // The name itself and the second "a" are dropped, leaving a, b, c, d and e. Only four aliases
    // are kept, so e is left out.
    entry.aliases = {"main", "a", "b", "a", "c", "d", "e"};
    for (int i = 0; i < 20; ++i) {
        plat::net::Address address;
        address.parts[0] = 10;
        // The last part runs 0 to 14 and then 0 to 4 again, giving 15 distinct addresses, more
        // than the 12 that are kept.
        address.parts[3] = static_cast<uint8_t>(i % 15);
        entry.addresses.push_back(address);
    }
    entry.addresses.insert(entry.addresses.begin() + 1, entry.addresses[0]);
    SHostInfo info;
    fillHostInfo(&info, entry);
    EXPECT_STREQ(info.name, "main");
    ASSERT_EQ(info.aliasCount, 4);
    EXPECT_STREQ(info.aliases[0], "a");
    EXPECT_STREQ(info.aliases[3], "d");
    ASSERT_EQ(info.addressCount, 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(info.addresses[i].parts[3], i) << "duplicates are skipped, order kept";
    }
    entry.name = std::string(300, 'n');
    fillHostInfo(&info, entry);
    // A name of 300 characters is cut to 127.
    EXPECT_EQ(std::strlen(info.name), 127u);
}

}  // namespace
