// Sockets and IP addresses.
#include "support/vyxsock.h"

#include "platform/net.h"
#include "support/fatal.h"
#include "support/stringops.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Reads numbers separated by the given literal characters, like a scanf format of %d's.
int scanNumbers(const char* text, const char* separators, int32_t* values, const int count) {
    int read = 0;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            if (*text != separators[i - 1]) {
                return read;
            }
            ++text;
        }
        if (!scanDecimal(text, values[i])) {
            return read;
        }
        ++read;
    }
    return read;
}

bool validPart(const int value) {
    // Checked before the narrowing to a byte, which would turn 256 into 0.
    return value >= 0 && value <= 255;
}

void copyName(char (&target)[128], const std::string& source) {
    // A longer name is cut to 127 characters plus the terminator.
    std::snprintf(target, sizeof(target), "%s", source.c_str());
}

}  // namespace

int initSockets() {
    debugPrint("initSockets\n");
    return 0;
}

int killSockets() {
    debugPrint("killSockets\n");
    return 0;
}

int IpAddr::set(const int a, const int b, const int c, const int d) {
    // All four parts are checked before the first is stored, so a failed call leaves the address
    // unchanged.
    if (!validPart(a) || !validPart(b) || !validPart(c) || !validPart(d)) {
        return 0;
    }
    parts[0] = static_cast<uint8_t>(a);
    parts[1] = static_cast<uint8_t>(b);
    parts[2] = static_cast<uint8_t>(c);
    parts[3] = static_cast<uint8_t>(d);
    return 1;
}

int IpAddr::parse(const char* const text) {
    int32_t values[4];
    if (text == nullptr || scanNumbers(text, "...", values, 4) != 4) {
        return 0;
    }
    return set(values[0], values[1], values[2], values[3]);
}

void IpAddr::fromString(const char* const text) {
    if (parse(text) == 0) {
        // A null text is replaced because passing null for "%s" is undefined.
        FATAL_ERROR("Invalid dotted decimal string: %s", text != nullptr ? text : "(null)");
    }
}

void IpAddr::fromParts(const int a, const int b, const int c, const int d) {
    if (set(a, b, c, d) == 0) {
        FATAL_ERROR("Invalid IP values: %d, %d, %d, %d", a, b, c, d);
    }
}

void IpAddr::toString(char* const buffer, const size_t size) const {
    std::snprintf(buffer, size, "%u.%u.%u.%u", parts[0], parts[1], parts[2], parts[3]);
}

void IpAddr::get(int* const a, int* const b, int* const c, int* const d) const {
    if (a != nullptr) {
        *a = parts[0];
    }
    if (b != nullptr) {
        *b = parts[1];
    }
    if (c != nullptr) {
        *c = parts[2];
    }
    if (d != nullptr) {
        *d = parts[3];
    }
}

uint32_t IpAddr::value() const {
    uint32_t stored = 0;
    std::memcpy(&stored, parts, 4);
    return stored;
}

uint32_t IpAddr::hostValue() const {
    // The parts are widened to unsigned first; as a plain int, a part of 128 or more shifted by 24
    // would not fit.
    return (static_cast<uint32_t>(parts[0]) << 24) | (static_cast<uint32_t>(parts[1]) << 16) |
           (static_cast<uint32_t>(parts[2]) << 8) | parts[3];
}

void IpAddr::setHostValue(const uint32_t n) {
    // The reverse of hostValue, highest byte first: 0x7F000001 becomes 127.0.0.1.
    parts[0] = static_cast<uint8_t>(n >> 24);
    parts[1] = static_cast<uint8_t>(n >> 16);
    parts[2] = static_cast<uint8_t>(n >> 8);
    parts[3] = static_cast<uint8_t>(n);
}

bool IpAddr::operator==(const IpAddr& other) const {
    return std::memcmp(parts, other.parts, 4) == 0;
}

IpPort::IpPort(const IpAddr& address, const int32_t port) : address(address), port(port) {
}

void IpPort::toSockaddr(plat::net::Address& out) const {
    std::memcpy(out.parts, address.parts, 4);
    // Only the low 16 bits are kept. parse limits the port to 0..65535, but the constructor takes
    // the value unchecked, so its callers must keep to that range.
    out.port = static_cast<uint16_t>(port);
}

void IpPort::fromSockaddr(const plat::net::Address& in) {
    std::memcpy(address.parts, in.parts, 4);
    port = in.port;
}

void IpPort::toString(char* const buffer, const size_t size) const {
    std::snprintf(buffer, size, "%u.%u.%u.%u:%d", address.parts[0], address.parts[1], address.parts[2],
                  address.parts[3], port);
}

int IpPort::parse(const char* const text) {
    int32_t values[5];
    if (text == nullptr || scanNumbers(text, "...:", values, 5) != 5 || values[4] < 0 || values[4] > 65535) {
        return 0;
    }
    // The address is built in a temporary, so a failure changes neither the address nor the port.
    IpAddr parsed;
    if (parsed.set(values[0], values[1], values[2], values[3]) == 0) {
        return 0;
    }
    address = parsed;
    port = values[4];
    return 1;
}

CSocket::~CSocket() {
    // The object owns its handle; close does nothing when the socket was never opened or has been
    // transferred away.
    close();
}

int CSocket::openTcp() {
    // An earlier socket is closed first, since overwriting its handle would leak it.
    close();
    handle = plat::net::open(plat::net::Kind::Tcp);
    return handle != -1 ? 1 : 0;
}

int CSocket::openUdp() {
    close();
    handle = plat::net::open(plat::net::Kind::Udp);
    return handle != -1 ? 1 : 0;
}

int CSocket::isOpen() const {
    return handle != -1 ? 1 : 0;
}

int CSocket::close() {
    if (handle == -1) {
        return 1;
    }
    const bool closed = plat::net::close(handle);
    // The handle is forgotten even when closing fails, so a later close or the destructor cannot
    // close a number the system may have given to another socket. Closing twice is therefore
    // harmless and the second call returns 1.
    handle = -1;
    return closed ? 1 : 0;
}

int CSocket::bind(const int32_t port) {
    // The range is checked before the cast to 16 bits, which would turn 65536 into port 0.
    if (port < 0 || port > 65535) {
        return 0;
    }
    return plat::net::bind(handle, static_cast<uint16_t>(port)) ? 1 : 0;
}

int CSocket::connect(const IpPort& peer) {
    plat::net::Address address;
    peer.toSockaddr(address);
    return plat::net::connect(handle, address) == plat::net::Status::Ok ? 1 : 0;
}

int CSocket::listen() {
    return plat::net::listen(handle, 1) ? 1 : 0;
}

int CSocket::accept(CSocket& connection, IpPort* const peer) {
    plat::net::Address address;
    const int accepted = plat::net::accept(handle, &address);
    if (accepted == plat::net::kNoSocket) {
        return 0;
    }
    // The connection's old socket is closed only once a new one has been accepted, so a failed
    // accept leaves both connection and peer as they were.
    connection.close();
    connection.handle = accepted;
    if (peer != nullptr) {
        peer->fromSockaddr(address);
    }
    return 1;
}

int CSocket::getLocalAddress(IpPort& out) const {
    plat::net::Address address;
    if (!plat::net::localAddress(handle, address)) {
        return 0;
    }
    out.fromSockaddr(address);
    return 1;
}

int CSocket::setBlocking(const int flag) {
    return plat::net::setBlocking(handle, flag != 0) ? 1 : 0;
}

int CSocket::setBroadcast(const int32_t value) {
    return plat::net::setBroadcast(handle, value) ? 1 : 0;
}

int CSocket::getBufferSizes(int32_t* const receiveSize, int32_t* const sendSize) const {
    if (handle == -1) {
        if (receiveSize != nullptr) {
            *receiveSize = -1;
        }
        if (sendSize != nullptr) {
            *sendSize = -1;
        }
        return 0;
    }
    plat::net::bufferSizes(handle, receiveSize, sendSize);
    // A size of -1 means it could not be read. Only the sizes asked for count, so a null pointer
    // does not make the call fail.
    return (receiveSize == nullptr || *receiveSize != -1) && (sendSize == nullptr || *sendSize != -1) ? 1 : 0;
}

int CSocket::setBufferSizes(const int32_t receiveSize, const int32_t sendSize) {
    if (handle == -1) {
        return 0;
    }
    // A size of 0 or less leaves that buffer alone. The receive size is set first and stays
    // changed if setting the send size then fails.
    if (receiveSize > 0 && !plat::net::setReceiveBufferSize(handle, receiveSize)) {
        return 0;
    }
    if (sendSize > 0 && !plat::net::setSendBufferSize(handle, sendSize)) {
        return 0;
    }
    return 1;
}

int CSocket::poll() const {
    if (handle == -1) {
        return plat::net::kError;
    }
    return plat::net::pollNow(handle);
}

int CSocket::receive(void* const buffer, const int size, IpPort* const from) {
    // A negative size must be refused here, as the cast to size_t would make it a huge length.
    if (handle == -1 || size < 0) {
        return -1;
    }
    plat::net::Address sender;
    size_t count = 0;
    const plat::net::Status status =
        plat::net::receive(handle, buffer, static_cast<size_t>(size), from != nullptr ? &sender : nullptr, count);
    // The results are a byte count, 0 when nothing is waiting or the socket is not connected, -2
    // when the peer has closed, and -1 for an error. The sender is filled in only when data was
    // received.
    switch (status) {
        case plat::net::Status::Ok:
            if (from != nullptr) {
                from->fromSockaddr(sender);
            }
            return static_cast<int>(count);
        case plat::net::Status::PeerClosed:
            return -2;
        case plat::net::Status::WouldBlock:
        case plat::net::Status::NotConnected:
            return 0;
        case plat::net::Status::Error:
            break;
    }
    return -1;
}

int CSocket::send(const void* const data, const int size, const IpPort* const to) {
    if (handle == -1 || size < 0) {
        return -1;
    }
    plat::net::Address address;
    if (to != nullptr) {
        to->toSockaddr(address);
    }
    size_t count = 0;
    const plat::net::Status status =
        plat::net::send(handle, data, static_cast<size_t>(size), to != nullptr ? &address : nullptr, count);
    // Unlike receive, a closed peer or a missing connection is not told apart from other errors:
    // both give -1.
    switch (status) {
        case plat::net::Status::Ok:
            return static_cast<int>(count);
        case plat::net::Status::WouldBlock:
            // Full send buffers are no failure: the caller tries again later.
            return 0;
        default:
            return -1;
    }
}

void CSocket::transfer(CSocket& other) {
    // The target's own socket is closed before its handle is replaced. Ownership then moves over
    // and this object is left closed, so only one of the two will close the socket.
    other.close();
    other.handle = handle;
    handle = -1;
}

void fillHostInfo(SHostInfo* const info, const plat::net::HostEntry& entry) {
    std::memset(info, 0, sizeof(*info));
    copyName(info->name, entry.name);
    for (const std::string& alias : entry.aliases) {
        if (info->aliasCount >= 4) {
            break;
        }
        // Stored names hold at most 127 characters, so only that many are compared; a longer alias
        // still matches its own shortened copy. Aliases that repeat the host name or an earlier
        // alias take up none of the four places.
        bool known = std::strncmp(alias.c_str(), info->name, sizeof(info->name) - 1) == 0;
        for (int i = 0; i < info->aliasCount && !known; ++i) {
            known = std::strncmp(alias.c_str(), info->aliases[i], sizeof(info->aliases[i]) - 1) == 0;
        }
        if (!known) {
            copyName(info->aliases[info->aliasCount++], alias);
        }
    }
    for (const plat::net::Address& address : entry.addresses) {
        if (info->addressCount >= 12) {
            break;
        }
        IpAddr candidate;
        std::memcpy(candidate.parts, address.parts, 4);
        bool known = false;
        for (int i = 0; i < info->addressCount && !known; ++i) {
            // A repeated address is skipped, so the twelve places go to different addresses in the
            // order they were delivered.
            known = info->addresses[i] == candidate;
        }
        if (!known) {
            info->addresses[info->addressCount++] = candidate;
        }
    }
}

int lookupHost(const char* const name, SHostInfo* const info) {
    std::memset(info, 0, sizeof(*info));
    if (name == nullptr) {
        return 0;
    }
    IpAddr literal;
    // A dotted address is answered directly without asking the resolver, with the text itself as
    // the host name.
    if (literal.parse(name) != 0) {
        copyName(info->name, name);
        info->addresses[0] = literal;
        info->addressCount = 1;
        return 1;
    }
    plat::net::HostEntry entry;
    if (!plat::net::resolveName(name, entry)) {
        return 0;
    }
    fillHostInfo(info, entry);
    // A host without addresses counts as a failure, so after a return of 1 addresses[0] can be
    // read, as the look-up thread does for its log line.
    return info->addressCount > 0 ? 1 : 0;
}

int lookupHostAddress(const IpAddr& address, SHostInfo* const info) {
    // Cleared first so that a failed look-up leaves zeros rather than an earlier result.
    std::memset(info, 0, sizeof(*info));
    plat::net::Address query;
    std::memcpy(query.parts, address.parts, 4);
    plat::net::HostEntry entry;
    if (!plat::net::resolveAddress(query, entry)) {
        return 0;
    }
    fillHostInfo(info, entry);
    return info->addressCount > 0 ? 1 : 0;
}

int lookupLocalHost(SHostInfo* const info) {
    // The string is kept in a local because the pointer from c_str must stay valid during the
    // look-up.
    const std::string name = plat::net::hostName();
    return lookupHost(name.c_str(), info);
}
