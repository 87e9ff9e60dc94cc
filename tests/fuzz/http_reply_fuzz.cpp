// Feeds arbitrary server replies to the HTTP request's receiving steps over a loopback connection.
#include "support/CHttpRequest.h"
#include "support/COutStreamMemory.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Each input travels as a real loopback reply. One listening socket is opened on first use and
// kept for the process, while every input gets its own connected pair. The bytes are sent and the
// server end closed before the request, placed by hand in its receiving state, is updated until it
// leaves that state or the loop's cap is reached.
CSocket& listener() {
    static CSocket socket;
    static bool ready = false;
    if (!ready) {
        if (socket.openTcp() == 0 || socket.bind(0) == 0 || socket.listen() == 0) {
            std::abort();
        }
        ready = true;
    }
    return socket;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IpPort local;
    listener().getLocalAddress(local);
    // Only the address is replaced, so the port reported by the listener still leads back to it.
    local.address.set(127, 0, 0, 1);
    CHttpRequest request;
    if (request.socket.openTcp() == 0 || request.socket.connect(local) == 0) {
        std::abort();
    }
    CSocket server;
    if (listener().accept(server, nullptr) == 0) {
        std::abort();
    }
    size_t sent = 0;
    while (sent < size) {
        const int n = server.send(data + sent, static_cast<int>(size - sent), nullptr);
        if (n <= 0) {
            break;
        }
        sent += static_cast<size_t>(n);
    }
    server.close();

    COutStreamMemory out;
    // Without blocking, an update that finds nothing to read returns, which keeps the loop's cap
    // of 100000 updates effective.
    request.socket.setBlocking(0);
    std::snprintf(request.path, sizeof(request.path), "/fuzz");
    std::snprintf(request.host, sizeof(request.host), "127.0.0.1");
    request.out = &out;
    request.phase = 0;
    request.state = CHttpRequest::kReceiving;
    char status[1024];
    for (int i = 0; i < 100000 && request.update(status, sizeof(status)) == CHttpRequest::kReceiving; ++i) {
    }
    if (request.contentLength >= 0 && request.state == CHttpRequest::kDone && out.length() != request.contentLength) {
        std::abort();  // a finished body must be exactly the announced length
    }
    return 0;
}
