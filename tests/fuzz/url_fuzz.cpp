// URLs given to the HTTP client: parseUrl on any input keeps within its buffers; then the input
// follows a loopback server's address and port in a whole request, which must either refuse the URL
// or send exactly one well-formed request head for the path it parsed and receive the reply.
#include "support/CHttpRequest.h"
#include "support/COutStreamMemory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

[[noreturn]] void failed(const char* const what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

CSocket& listener() {
    static CSocket socket;
    static bool ready = false;
    if (!ready) {
        if (socket.openTcp() == 0 || socket.bind(0) == 0 || socket.listen() == 0) {
            failed("no loopback listener");
        }
        ready = true;
    }
    return socket;
}

void checkParse(const char* const url) {
    for (const int32_t pathSize : {0, 1, 16, 256}) {
        char host[256];
        char path[258];
        std::memset(host, 'g', sizeof(host));
        std::memset(path, 'g', sizeof(path));
        int32_t port = -1;
        if (parseUrl(url, host, &port, path, pathSize) == 1 && (port < 1 || port > 65535)) {
            failed("a URL parsed with a port outside 1..65535");
        }
        if (std::memchr(host, 0, 128) == nullptr || (pathSize > 0 && std::memchr(path, 0, pathSize) == nullptr) ||
            path[pathSize] != 'g' || path[256] != 'g') {
            failed("parseUrl left its buffers");
        }
    }
}

// Steps the request until it leaves the given state or a bound is reached.
int32_t stepWhile(CHttpRequest& request, const int32_t state) {
    char status[1024];
    int32_t now = request.update(status, sizeof(status));
    for (int i = 0; i < 200000 && now == state; ++i) {
        if (state == CHttpRequest::kLookingUp) {
            std::this_thread::yield();
        }
        now = request.update(status, sizeof(status));
    }
    return now;
}

// The server's side: the request head, then a short reply.
std::string serve(const char* const reply) {
    CSocket server;
    if (listener().accept(server, nullptr) == 0) {
        failed("the request's connection was not accepted");
    }
    std::string head;
    char buffer[512];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 8192) {
        const int got = server.receive(buffer, sizeof(buffer), nullptr);
        if (got < 0) {
            break;
        }
        head.append(buffer, static_cast<size_t>(got));
    }
    server.send(reply, static_cast<int>(std::strlen(reply)), nullptr);
    server.close();
    return head;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size > 1024) {
        return 0;
    }
    const std::string input(reinterpret_cast<const char*>(data), size);
    checkParse(input.c_str());

    IpPort local;
    listener().getLocalAddress(local);
    const std::string prefix = "http://127.0.0.1:" + std::to_string(local.port);
    const std::string url = prefix + input;
    char host[256];
    char path[256];
    int32_t port = 0;
    // Only requests that stay on the loopback server are made: no name is ever looked up.
    if (parseUrl(url.c_str(), host, &port, path, sizeof(path)) == 0 || std::strcmp(host, "127.0.0.1") != 0 ||
        port != local.port) {
        return 0;
    }
    COutStreamMemory out;
    CHttpRequest request;
    request.get(url.c_str(), &out);
    if (request.state == CHttpRequest::kInvalidUrl) {
        return 0;
    }
    int32_t state = stepWhile(request, CHttpRequest::kLookingUp);
    state = stepWhile(request, CHttpRequest::kConnecting);
    state = stepWhile(request, CHttpRequest::kSending);
    if (state != CHttpRequest::kReceiving) {
        failed("a loopback request was not sent");
    }
    const std::string head = serve("HTTP/1.0 200 OK\r\nContent-length: 2\r\n\r\nok");
    const std::string requestLine = "GET " + std::string(request.path) + " HTTP/1.0\r\n";
    if (head.compare(0, requestLine.size(), requestLine) != 0 || std::strcmp(request.path, path) != 0 ||
        head.find("\r\n\r\n") != head.size() - 4 || std::strpbrk(request.path, " \r\n") != nullptr) {
        failed("the request head is not the one request line for the parsed path");
    }
    state = stepWhile(request, CHttpRequest::kReceiving);
    if (state != CHttpRequest::kDone || out.length() != 2 || std::memcmp(out.data(), "ok", 2) != 0) {
        failed("the reply was not received");
    }
    return 0;
}
