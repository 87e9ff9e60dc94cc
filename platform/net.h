#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// IPv4 sockets and host look-ups over the system's BSD sockets.
namespace plat::net {

using Handle = int;
constexpr Handle kNoSocket = -1;

enum class Kind { Tcp, Udp };

// An IPv4 address in network order (a.b.c.d) and a port in host order.
struct Address {
    uint8_t parts[4] = {0, 0, 0, 0};
    uint16_t port = 0;
};

// What a transfer did: the count is valid for Ok only.
enum class Status { Ok, WouldBlock, NotConnected, PeerClosed, Error };

Handle open(Kind kind);
bool close(Handle socket);
// Binds to the port on any local address (0: any port).
bool bind(Handle socket, uint16_t port);
// Connects; Ok also while a non-blocking connection is in progress.
Status connect(Handle socket, const Address& peer);
bool listen(Handle socket, int backlog);
// The accepted connection, or kNoSocket.
Handle accept(Handle socket, Address* peer);
bool localAddress(Handle socket, Address& address);
bool setBlocking(Handle socket, bool blocking);
bool setBroadcast(Handle socket, int32_t value);
// -1 in an output whose query fails.
void bufferSizes(Handle socket, int32_t* receiveSize, int32_t* sendSize);
bool setReceiveBufferSize(Handle socket, int32_t size);
bool setSendBufferSize(Handle socket, int32_t size);

// Without waiting: bit 0 readable, bit 1 writable, bit 2 error.
constexpr int kReadable = 1;
constexpr int kWritable = 2;
constexpr int kError = 4;
int pollNow(Handle socket);

// A datagram with its sender when from is given, else bytes of the stream.
Status receive(Handle socket, void* buffer, size_t size, Address* from, size_t& count);
// To the address (datagram) when given, else on the connection. Never raises SIGPIPE.
Status send(Handle socket, const void* data, size_t size, const Address* to, size_t& count);

// What the system knows of a host.
struct HostEntry {
    std::string name;
    std::vector<std::string> aliases;
    std::vector<Address> addresses;
};

// Blocking look-ups; false when the system found nothing.
bool resolveName(const std::string& name, HostEntry& entry);
bool resolveAddress(const Address& address, HostEntry& entry);
std::string hostName();

}  // namespace plat::net
