// Sockets: addresses, connecting, listening, sending, receiving and name look-ups.
#include "platform/net.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace plat::net {

namespace {

// The four address bytes are already in network order and are copied unchanged; only the port
// needs converting.
sockaddr_in toSockaddr(const Address& address) {
    sockaddr_in result{};
    result.sin_family = AF_INET;
    std::memcpy(&result.sin_addr.s_addr, address.parts, 4);
    result.sin_port = htons(address.port);
    return result;
}

Address fromSockaddr(const sockaddr_in& socketAddress) {
    Address result;
    std::memcpy(result.parts, &socketAddress.sin_addr.s_addr, 4);
    result.port = ntohs(socketAddress.sin_port);
    return result;
}

// The last two codes come from connecting on a non-blocking socket: the attempt has just begun, or
// is still under way.
bool wouldBlock(const int error) {
    return error == EAGAIN || error == EWOULDBLOCK || error == EINPROGRESS || error == EALREADY;
}

// Turns the result of a send or receive into a Status and a byte count, which is 0 unless the
// status is Ok. The error is looked at only for a negative result, since errno means nothing after
// a success. A call cut short by a signal counts as WouldBlock, so the caller simply tries again.
Status transferStatus(const ssize_t result, const int error, size_t& count) {
    count = 0;
    if (result > 0) {
        count = static_cast<size_t>(result);
        return Status::Ok;
    }
    if (result == 0) {
        return Status::PeerClosed;
    }
    if (wouldBlock(error) || error == EINTR) {
        return Status::WouldBlock;
    }
    if (error == ENOTCONN) {
        return Status::NotConnected;
    }
    return Status::Error;
}

// Keeps the list free of duplicates; only the address bytes are compared, not the port.
void addAddress(HostEntry& entry, const Address& address) {
    for (const Address& known : entry.addresses) {
        if (std::memcmp(known.parts, address.parts, 4) == 0) {
            return;
        }
    }
    entry.addresses.push_back(address);
}

}  // namespace

// SOCK_CLOEXEC keeps the socket from leaking into programs started later with exec.
Handle open(const Kind kind) {
    return ::socket(AF_INET, (kind == Kind::Tcp ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, 0);
}

bool close(const Handle socket) {
    return ::close(socket) == 0;
}

// With port 0 the system picks a free port, which localAddress then reports.
bool bind(const Handle socket, const uint16_t port) {
    Address any;
    any.port = port;
    const sockaddr_in address = toSockaddr(any);
    return ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
}

namespace {

// A blocking connect cut short by a signal goes on in the background: wait for it, through any
// further signals, and take its outcome.
Status finishInterruptedConnect(const Handle socket) {
    // A socket becomes writable when its connection attempt ends, whether it succeeded or failed.
    pollfd entry{socket, POLLOUT, 0};
    int ready = 0;
    do {
        ready = ::poll(&entry, 1, -1);
    } while (ready < 0 && errno == EINTR);
    // SO_ERROR holds the outcome of the attempt, 0 for success, so being ready is not enough to
    // report Ok.
    int error = 0;
    socklen_t length = sizeof(error);
    if (ready < 0 || ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
        return Status::Error;
    }
    return Status::Ok;
}

}  // namespace

Status connect(const Handle socket, const Address& peer) {
    const sockaddr_in address = toSockaddr(peer);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
        return Status::Ok;
    }
    // Calling connect again would not restart the attempt but report it as already under way, so
    // its end is awaited instead.
    if (errno == EINTR) {
        return finishInterruptedConnect(socket);
    }
    // On a non-blocking socket Ok also covers a connection still being made; pollNow shows
    // kWritable or kError once it is decided.
    return wouldBlock(errno) ? Status::Ok : Status::Error;
}

bool listen(const Handle socket, const int backlog) {
    return ::listen(socket, backlog) == 0;
}

Handle accept(const Handle socket, Address* const peer) {
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    Handle accepted = kNoSocket;
    do {
        // accept4 overwrites the length, so it is set again for each try.
        length = sizeof(address);
        accepted = ::accept4(socket, reinterpret_cast<sockaddr*>(&address), &length, SOCK_CLOEXEC);
    } while (accepted < 0 && errno == EINTR);
    if (accepted >= 0 && peer != nullptr) {
        *peer = fromSockaddr(address);
    }
    return accepted < 0 ? kNoSocket : accepted;
}

bool localAddress(const Handle socket, Address& result) {
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    // Address holds IPv4 only, so a socket of another family is refused and result left untouched.
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0 || address.sin_family != AF_INET) {
        return false;
    }
    result = fromSockaddr(address);
    return true;
}

bool setBlocking(const Handle socket, const bool blocking) {
    // The current flags are read first so that only O_NONBLOCK changes.
    const int flags = ::fcntl(socket, F_GETFL, 0);
    if (flags < 0) {
        return false;
    }
    const int wanted = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return ::fcntl(socket, F_SETFL, wanted) == 0;
}

bool setBroadcast(const Handle socket, const int32_t value) {
    const int option = value;
    return ::setsockopt(socket, SOL_SOCKET, SO_BROADCAST, &option, sizeof(option)) == 0;
}

// Either pointer may be null to skip that size; a size that cannot be read is given as -1. Linux
// doubles a requested size for its own bookkeeping, so a request of 8192 usually reads back as
// 16384.
void bufferSizes(const Handle socket, int32_t* const receiveSize, int32_t* const sendSize) {
    const auto query = [socket](const int name) {
        int value = 0;
        socklen_t length = sizeof(value);
        return ::getsockopt(socket, SOL_SOCKET, name, &value, &length) == 0 ? static_cast<int32_t>(value) : -1;
    };
    if (receiveSize != nullptr) {
        *receiveSize = query(SO_RCVBUF);
    }
    if (sendSize != nullptr) {
        *sendSize = query(SO_SNDBUF);
    }
}

bool setReceiveBufferSize(const Handle socket, const int32_t size) {
    const int value = size;
    return ::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &value, sizeof(value)) == 0;
}

bool setSendBufferSize(const Handle socket, const int32_t size) {
    const int value = size;
    return ::setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &value, sizeof(value)) == 0;
}

// Returns at once because of the zero timeout. The bits can combine, and 0 means that nothing is
// ready.
int pollNow(const Handle socket) {
    pollfd entry{socket, POLLIN | POLLOUT, 0};
    if (::poll(&entry, 1, 0) < 0) {
        return kError;
    }
    int bits = 0;
    // A hang-up counts as readable, so that the caller goes on to receive, takes any remaining
    // data and then sees the end.
    if ((entry.revents & (POLLIN | POLLHUP)) != 0) {
        bits |= kReadable;
    }
    if ((entry.revents & POLLOUT) != 0) {
        bits |= kWritable;
    }
    if ((entry.revents & (POLLERR | POLLNVAL)) != 0) {
        bits |= kError;
    }
    return bits;
}

Status receive(const Handle socket, void* const buffer, const size_t size, Address* const from, size_t& count) {
    // Without a sender to report, 0 bytes means the peer has closed.
    if (from == nullptr) {
        const ssize_t result = ::recv(socket, buffer, size, 0);
        return transferStatus(result, errno, count);
    }
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    const ssize_t result = ::recvfrom(socket, buffer, size, 0, reinterpret_cast<sockaddr*>(&address), &length);
    const Status status = transferStatus(result, errno, count);
    // An empty datagram is a datagram, not a closed peer.
    if (result >= 0) {
        *from = fromSockaddr(address);
        return Status::Ok;
    }
    return status;
}

Status send(const Handle socket, const void* const data, const size_t size, const Address* const to, size_t& count) {
    ssize_t result = 0;
    if (to == nullptr) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE would
        // by default end the program.
        result = ::send(socket, data, size, MSG_NOSIGNAL);
    } else {
        const sockaddr_in address = toSockaddr(*to);
        result = ::sendto(socket, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    }
    // Sending nothing, such as an empty datagram, is a success; transferStatus would report
    // PeerClosed for it.
    if (result == 0) {
        count = 0;
        return Status::Ok;
    }
    // The count may be smaller than size on a stream, leaving the rest for the caller to send.
    return transferStatus(result, errno, count);
}

bool resolveName(const std::string& name, HostEntry& entry) {
    entry = HostEntry{};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type, getaddrinfo would list each address once per type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        return false;
    }
    // Copied into the entry because the list is freed below. When the canonical name differs from
    // the one asked for, the latter is kept as an alias.
    entry.name = found->ai_canonname != nullptr ? found->ai_canonname : name;
    if (name != entry.name) {
        entry.aliases.push_back(name);
    }
    for (const addrinfo* item = found; item != nullptr; item = item->ai_next) {
        if (item->ai_family == AF_INET && item->ai_addrlen >= sizeof(sockaddr_in)) {
            addAddress(entry, fromSockaddr(*reinterpret_cast<const sockaddr_in*>(item->ai_addr)));
        }
    }
    ::freeaddrinfo(found);
    // A name that yields no IPv4 address counts as not found.
    return !entry.addresses.empty();
}

bool resolveAddress(const Address& address, HostEntry& entry) {
    entry = HostEntry{};
    const sockaddr_in socketAddress = toSockaddr(address);
    char host[NI_MAXHOST] = "";
    // NI_NAMEREQD makes an address without a name fail; otherwise its numeric form would come back
    // as the name.
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&socketAddress), sizeof(socketAddress), host, sizeof(host),
                      nullptr, 0, NI_NAMEREQD) != 0) {
        return false;
    }
    entry.name = host;
    Address withoutPort = address;
    // No service is looked up, so the port is cleared, matching the entries from resolveName.
    withoutPort.port = 0;
    entry.addresses.push_back(withoutPort);
    return true;
}

std::string hostName() {
    char name[256] = "";
    // The last byte is held back and stays zero, so even a name that fills the buffer is
    // terminated.
    if (::gethostname(name, sizeof(name) - 1) != 0) {
        return "";
    }
    return name;
}

}  // namespace plat::net
