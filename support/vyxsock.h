#pragma once
#include <cstddef>
#include <cstdint>

namespace plat::net {
struct Address;
struct HostEntry;
}  // namespace plat::net

// IPv4 sockets and blocking host look-ups.

// Starts and stops the socket system; each answers 0 on success.
int initSockets();
int killSockets();

// An IPv4 address a.b.c.d, stored in that order (network order). Unset until assigned.
class IpAddr {
public:
    IpAddr() = default;

    // 1 and stored when every part lies in 0..255, else 0 and unchanged.
    int set(int a, int b, int c, int d);
    // Reads "%d.%d.%d.%d"; 1 when four numbers were read and accepted.
    int parse(const char* text);
    // As parse and set, but a bad text or part is a fatal error.
    void fromString(const char* text);
    void fromParts(int a, int b, int c, int d);

    // Writes "%u.%u.%u.%u".
    void toString(char* buffer, size_t size) const;
    void get(int* a, int* b, int* c, int* d) const;
    uint32_t value() const;
    uint32_t hostValue() const;
    void setHostValue(uint32_t n);
    bool operator==(const IpAddr& other) const;

    uint8_t parts[4];
};

// 255.255.255.255
inline constexpr IpAddr kIpBroadcast = [] {
    IpAddr address{};
    for (uint8_t& part : address.parts) {
        part = 255;
    }
    return address;
}();
inline constexpr IpAddr kIpAny{};  // 0.0.0.0

// An address and a port (0..65535, host order).
class IpPort {
public:
    IpPort() = default;
    IpPort(const IpAddr& address, int32_t port);

    void toSockaddr(plat::net::Address& out) const;
    void fromSockaddr(const plat::net::Address& in);
    // Writes "%u.%u.%u.%u:%d".
    void toString(char* buffer, size_t size) const;
    // Reads "%d.%d.%d.%d:%d"; 1 only when all five numbers are read and valid.
    int parse(const char* text);

    IpAddr address{};
    int32_t port = 0;
};

// A TCP or UDP socket. Results: 1 success, 0 failure, unless stated.
class CSocket {
public:
    CSocket() = default;
    ~CSocket();
    // A socket owns its handle: copies would close it twice.
    CSocket(const CSocket&) = delete;
    CSocket& operator=(const CSocket&) = delete;

    int openTcp();
    int openUdp();
    int isOpen() const;
    int close();
    int bind(int32_t port);
    // A non-blocking connection still in progress counts as success.
    int connect(const IpPort& peer);
    int listen();
    int accept(CSocket& connection, IpPort* peer);
    int getLocalAddress(IpPort& out) const;
    int setBlocking(int flag);
    int setBroadcast(int32_t value);
    // -1 in an output when the socket is closed or the query fails.
    int getBufferSizes(int32_t* receiveSize, int32_t* sendSize) const;
    int setBufferSizes(int32_t receiveSize, int32_t sendSize);
    // Bit 0 readable, bit 1 writable, bit 2 error; 4 when closed.
    int poll() const;
    // Bytes read; -2 when the peer closed, 0 when nothing waits or not connected, -1 on errors.
    int receive(void* buffer, int size, IpPort* from);
    // Bytes sent; 0 when a non-blocking socket cannot take any yet (would-block), -1 on errors.
    int send(const void* data, int size, const IpPort* to);
    // Gives this socket's handle to the other socket.
    void transfer(CSocket& other);

    int handle = -1;
};

// What a look-up found.
struct SHostInfo {
    char name[128];
    int32_t aliasCount;
    char aliases[4][128];
    int32_t addressCount;
    IpAddr addresses[12];
};

// Blocking look-ups; 1 when at least one address was found.
int lookupHost(const char* name, SHostInfo* info);
int lookupHostAddress(const IpAddr& address, SHostInfo* info);
int lookupLocalHost(SHostInfo* info);
// Copies what the system reported, without duplicates, within the record's limits.
void fillHostInfo(SHostInfo* info, const plat::net::HostEntry& entry);
