#pragma once
#include "support/vyxdns.h"
#include "support/vyxsock.h"

#include <cstddef>
#include <cstdint>
#include <string>

class CInStream;
class COutStream;

// Splits "http://host:port/path": host (at most 127 characters) and path (at most pathSize - 1,
// "/" when empty), port 80 unless given; 0 for a bad port.
int parseUrl(const char* url, char* host, int32_t* port, char* path, int32_t pathSize);

// One HTTP/1.0 GET or POST that never blocks its caller: start it, then call update once per
// frame until it is done (5) or failed (negative).
class CHttpRequest {
public:
    enum State : int32_t {
        kIdle = 0,
        kLookingUp = 1,
        kConnecting = 2,
        kSending = 3,
        kReceiving = 4,
        kDone = 5,
        kInvalidUrl = -1,
        kLookUpFailed = -2,
        kConnectFailed = -3,
        kSendFailed = -4,
        kReceiveFailed = -5,
        kOutputFailed = -6,
    };

    CHttpRequest();
    ~CHttpRequest();
    CHttpRequest(const CHttpRequest&) = delete;
    CHttpRequest& operator=(const CHttpRequest&) = delete;

    void get(const char* url, COutStream* out);
    // A POST when the body has bytes left, else a GET.
    void post(const char* url, CInStream* body, COutStream* out);
    // Parses a new URL and starts its look-up, keeping the streams and counters.
    void setUrl(const char* url);
    void reset();
    // One step; writes the status text of the resulting state and returns the state.
    int32_t update(char* statusText, size_t statusSize);

    char url[512];
    char workUrl[512];
    char host[256];
    char path[256];
    IpPort server;
    int32_t received = 0;
    int32_t contentLength = -1;
    uint8_t buffer[512];
    char line[512];
    int32_t readPos = 0;
    int32_t fill = 0;
    char text[768];
    int32_t bodyLeft = 0;
    int32_t phase = 0;  // 0 status line, 1 header lines, 2 body
    CInStream* body = nullptr;
    COutStream* out = nullptr;
    int32_t state = kIdle;
    CSocket socket;
    CDnsRequest dns;

private:
    void start(const char* newUrl, CInStream* newBody, COutStream* newOut);
    void fail(int32_t failure, const char* format, const char* argument1, const char* argument2 = nullptr);
    void updateLookUp();
    void updateConnecting();
    void updateSending();
    void updateReceiving();
    // Sends what is left of the request head; false when the socket failed.
    bool sendHead();
    // Sends buffered body bytes, reading the next chunk when the buffer is empty; false when the
    // body stream fell short or the socket failed.
    bool sendBody();
    // -4 when the buffer was refilled (possibly with nothing), -2 when the peer closed and that
    // ends the body, -3 on a failure (state -5 set).
    int32_t refill(bool closedIsEnd);
    // The next byte, or refill's result.
    int32_t getByte(bool closedIsEnd);
    // Handles one complete status or header line.
    void handleLine();
    void writeStatus(char* statusText, size_t statusSize) const;

    std::string mPendingHead;  // request head bytes not yet taken by the socket
    int32_t mLineLength = 0;
};
