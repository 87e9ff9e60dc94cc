// HTTP requests: look-up, connecting, sending and reading the reply.
#include "support/CHttpRequest.h"

#include "platform/clock.h"
#include "support/CInStream.h"
#include "support/COutStream.h"
#include "support/stringops.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Runs one HTTP/1.0 request as a state machine that the caller drives by calling update
// repeatedly. Starting a request resets everything, checks and splits the URL and begins the
// look-up; later updates connect, send the head and body, then read the header lines and pass the
// reply body to out. The socket is non-blocking, so a step that cannot go on returns and is tried
// again at the next update. buffer, readPos and fill serve the upload first and the reply
// afterwards.
constexpr size_t kMaxUrlLength = 511;
// Without the terminator, so the host buffer given to parseUrl needs 128 bytes.
constexpr int32_t kMaxHostLength = 127;
// A tenth of a second: 117964 of the game clock's 1,179,648 ticks a second.
constexpr uint64_t kReceiveSliceNs = 117964ull * 1000000000ull / 1179648ull;

// URLs go into the request line and the Host header as they are: nothing that could end a line
// or a field may pass.
bool isSafeUrl(const char* url) {
    const size_t length = std::strlen(url);
    if (length > kMaxUrlLength) {
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        // Unsigned, so that bytes from 128 up pass; as negative values they would fail the test
        // for controls and blanks.
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (c <= 32 || c == 127) {
            return false;
        }
    }
    return true;
}

bool hasExtension(const char* path, const char* extension) {
    // Only the part from the last slash counts, so a dot in a directory name is not taken for an
    // extension.
    const char* const slash = std::strrchr(path, '/');
    const char* const dot = std::strrchr(slash != nullptr ? slash : path, '.');
    return dot != nullptr && strcasecmp(dot + 1, extension) == 0;
}

}  // namespace

int parseUrl(const char* url, char* const host, int32_t* const port, char* const path, const int32_t pathSize) {
    host[0] = '\0';
    if (pathSize > 0) {
        path[0] = '\0';
    }
    *port = 80;
    if (strncasecmp(url, "http:", 5) == 0) {
        url += 5;
    }
    if (std::strncmp(url, "//", 2) == 0) {
        url += 2;
    }
    const size_t hostLength = std::strcspn(url, ":/");
    const size_t kept = hostLength < static_cast<size_t>(kMaxHostLength) ? hostLength : kMaxHostLength;
    std::memcpy(host, url, kept);
    host[kept] = '\0';
    // Skips the whole name even when it was cut, so its tail does not end up in the port or path.
    url += hostLength;
    if (*url == ':') {
        const char* number = url + 1;
        int32_t value = 0;
        if (!scanDecimal(number, value) || value < 1 || value > 65535) {
            return 0;
        }
        *port = value;
        url = number;
    }
    if (pathSize > 0) {
        std::snprintf(path, static_cast<size_t>(pathSize), "%s", url);
        if (path[0] == '\0') {
            std::snprintf(path, static_cast<size_t>(pathSize), "/");
        }
    }
    return 1;
}

CHttpRequest::CHttpRequest() {
    url[0] = '\0';
    workUrl[0] = '\0';
    host[0] = '\0';
    path[0] = '\0';
    line[0] = '\0';
    text[0] = '\0';
    std::memset(buffer, 0, sizeof(buffer));
}

CHttpRequest::~CHttpRequest() {
    reset();
}

void CHttpRequest::reset() {
    socket.close();
    dns.cancel();
    text[0] = '\0';
    line[0] = '\0';
    mLineLength = 0;
    mPendingHead.clear();
    received = 0;
    // -1 means that the length is unknown and the body runs until the server closes the
    // connection.
    contentLength = -1;
    readPos = 0;
    fill = 0;
    bodyLeft = 0;
    phase = 0;
    // The streams are only forgotten, not deleted: they belong to the caller and must outlive the
    // request.
    body = nullptr;
    out = nullptr;
    state = kIdle;
}

void CHttpRequest::get(const char* const newUrl, COutStream* const newOut) {
    start(newUrl, nullptr, newOut);
}

void CHttpRequest::post(const char* const newUrl, CInStream* const newBody, COutStream* const newOut) {
    start(newUrl, newBody, newOut);
}

void CHttpRequest::start(const char* const newUrl, CInStream* const newBody, COutStream* const newOut) {
    // Must come before the assignments below, since it clears out and body.
    reset();
    out = newOut;
    body = newBody;
    setUrl(newUrl);
}

void CHttpRequest::setUrl(const char* const newUrl) {
    const char* const given = newUrl != nullptr ? newUrl : "";
    if (!isSafeUrl(given)) {
        url[0] = '\0';
        state = kInvalidUrl;
        std::snprintf(text, sizeof(text), "Invalid URL: %s", given);
        return;
    }
    std::snprintf(url, sizeof(url), "%s", given);
    std::snprintf(workUrl, sizeof(workUrl), "%s", given);
    int32_t port = 80;
    if (parseUrl(workUrl, host, &port, path, sizeof(path)) == 0) {
        state = kInvalidUrl;
        std::snprintf(text, sizeof(text), "Invalid URL: %s", url);
        return;
    }
    server.port = port;
    state = kLookingUp;
    dns.lookupName(host);
}

// Leaves the socket open; update closes it once the handler returns. A format with a single %s
// simply ignores the second argument.
void CHttpRequest::fail(const int32_t failure, const char* const format, const char* const argument1,
                        const char* const argument2) {
    state = failure;
    std::snprintf(text, sizeof(text), format, argument1, argument2);
}

// Runs one handler per call, so a state entered during this call is first worked on in the next.
// Once the request is done or has failed, further calls only report the status.
int32_t CHttpRequest::update(char* const statusText, const size_t statusSize) {
    switch (state) {
        case kLookingUp:
            updateLookUp();
            break;
        case kConnecting:
            updateConnecting();
            break;
        case kSending:
            updateSending();
            break;
        case kReceiving:
            updateReceiving();
            break;
        default:
            break;
    }
    if (state < 0) {
        socket.close();
    }
    writeStatus(statusText, statusSize);
    return state;
}

void CHttpRequest::writeStatus(char* const statusText, const size_t statusSize) const {
    if (statusText == nullptr || statusSize == 0) {
        return;
    }
    switch (state) {
        case kIdle:
            statusText[0] = '\0';
            break;
        case kLookingUp:
            std::snprintf(statusText, statusSize, "Looking up %s...", host);
            break;
        case kConnecting: {
            char address[32];
            server.toString(address, sizeof(address));
            std::snprintf(statusText, statusSize, "Contacting %s...", address);
            break;
        }
        case kSending:
            std::snprintf(statusText, statusSize, "Requesting %s...", path);
            break;
        case kReceiving: {
            // In 64 bits, because received * 100 would overflow 32 bits above about 21 million
            // bytes. 300 of 1200 bytes give 25.
            const int64_t percent = contentLength > 0 ? int64_t{received} * 100 / contentLength : 0;
            if (contentLength > 0 && percent > 0 && percent < 100) {
                std::snprintf(statusText, statusSize, "Received %d%% of %s... ", static_cast<int>(percent), path);
            } else {
                std::snprintf(statusText, statusSize, "Receiving %s...", path);
            }
            break;
        }
        case kDone:
            std::snprintf(statusText, statusSize, "Done");
            break;
        default:
            std::snprintf(statusText, statusSize, "%s", text);
            break;
    }
}

void CHttpRequest::updateLookUp() {
    SHostInfo info;
    const int32_t lookUp = dns.getResult(&info);
    if (lookUp == CDnsRequest::kPending) {
        return;
    }
    if (lookUp != CDnsRequest::kDone || info.addressCount < 1) {
        fail(kLookUpFailed, "DNS error resolving %s", host);
        return;
    }
    std::snprintf(host, sizeof(host), "%s", info.name);
    // Only the first address is tried.
    server.address = info.addresses[0];
    // Set before the socket calls so that fail can replace it.
    state = kConnecting;
    // The socket is made non-blocking before connect, which would otherwise stall the caller until
    // the server answers.
    if (socket.openTcp() == 0 || socket.setBlocking(0) == 0 || socket.bind(0) == 0 || socket.connect(server) == 0) {
        fail(kConnectFailed, "Error connecting socket to %s", host);
    }
}

void CHttpRequest::updateConnecting() {
    const int bits = socket.poll();
    // Bit 4 reports an error and outranks bit 2, which says that the socket can take data.
    if ((bits & 4) != 0) {
        fail(kConnectFailed, "Error contacting %s", host);
        return;
    }
    if ((bits & 2) == 0) {
        return;
    }
    int32_t length = 0;
    if (body != nullptr) {
        // Measures from the current position to the end and seeks back, so a 100-byte stream
        // standing at 40 sends its last 60 bytes.
        const int32_t begin = body->tell();
        if (begin >= 0 && body->seek(0, 2) != 0) {
            const int32_t end = body->tell();
            body->seek(begin, 0);
            length = end > begin ? end - begin : 0;
        }
    }
    state = kSending;
    // Replies of scripts may differ each time, so caches on the way are told not to answer with a
    // stored copy.
    const char* const extraLine = hasExtension(path, "cgi") || hasExtension(path, "asp") ? "Cache-Control: no-cache\r\n" : "";
    char head[1024];
    // A missing body, one with nothing left and one that cannot be measured all have length 0 and
    // go out as GET.
    if (length == 0) {
        std::snprintf(head, sizeof(head), "GET %s HTTP/1.0\r\nHost: %s:%d\r\n%sConnection: close\r\n\r\n", path, host,
                      server.port, extraLine);
    } else {
        std::snprintf(head, sizeof(head), "POST %s HTTP/1.0\r\nHost: %s:%d\r\n%sContent-length: %d\r\n\r\n", path, host,
                      server.port, extraLine, length);
    }
    // Kept in a member because sending may take several updates, and the local array is gone by
    // then.
    mPendingHead = head;
    bodyLeft = length;
    // Equal positions mean an empty buffer, so sendBody begins by reading from body.
    readPos = 0;
    fill = 0;
    if (!sendHead()) {
        fail(kSendFailed, "Error requesting %s", path);
    }
}

// True means no error, not that all is sent; an empty mPendingHead tells that.
bool CHttpRequest::sendHead() {
    while (!mPendingHead.empty()) {
        const int sent = socket.send(mPendingHead.data(), static_cast<int>(mPendingHead.size()), nullptr);
        if (sent > 0) {
            // The socket may take only part of the text; the rest stays at the front for the next
            // try.
            mPendingHead.erase(0, static_cast<size_t>(sent));
            continue;
        }
        // A socket that cannot take the bytes yet (0) is tried again at the next update.
        return sent == 0;
    }
    return true;
}

bool CHttpRequest::sendBody() {
    if (readPos == fill) {
        // bodyLeft counts unsent bytes. The buffer is empty at this point, so it is also what
        // remains to be read.
        const int32_t wanted = bodyLeft < static_cast<int32_t>(sizeof(buffer)) ? bodyLeft : static_cast<int32_t>(sizeof(buffer));
        const int32_t got = body != nullptr ? body->read(buffer, wanted) : 0;
        // A short read is a failure, because the head has already promised the full length.
        if (got != wanted) {
            return false;
        }
        readPos = 0;
        fill = got;
    }
    const int sent = socket.send(buffer + readPos, fill - readPos, nullptr);
    if (sent > 0) {
        readPos += sent;
        bodyLeft -= sent;
        return true;
    }
    // The error of a reset that came after this update's poll is reported here, and only here.
    return sent == 0;
}

void CHttpRequest::updateSending() {
    const int bits = socket.poll();
    if ((bits & 4) != 0) {
        fail(kSendFailed, "Error requesting %s", host);
        return;
    }
    if (!mPendingHead.empty()) {
        if ((bits & 2) != 0 && !sendHead()) {
            fail(kSendFailed, "Error requesting %s", path);
        }
        // The body waits for a later update even if the head has just gone out completely.
        return;
    }
    // A GET arrives here with bodyLeft 0 as soon as its head is sent. The buffer then changes over
    // from upload to reply.
    if (bodyLeft <= 0) {
        line[0] = '\0';
        mLineLength = 0;
        readPos = 0;
        fill = 0;
        phase = 0;
        state = kReceiving;
        return;
    }
    if ((bits & 2) != 0 && !sendBody()) {
        fail(kSendFailed, "Error requesting %s", host);
    }
}

// Overwrites the buffer, so its bytes must be used up first. Returns -4 when the receive worked,
// even with no bytes, -2 when the connection closed and that ends the reply, and -3 after storing
// a failure.
int32_t CHttpRequest::refill(const bool closedIsEnd) {
    readPos = 0;
    fill = 0;
    if (socket.isOpen() != 0 && (socket.poll() & 4) == 0) {
        const int count = socket.receive(buffer, sizeof(buffer), nullptr);
        if (count >= 0) {
            fill = count;
            return -4;
        }
        // A close is a proper end only where the caller says so; inside the header or before a
        // known length is reached it means a cut reply.
        if (count == -2 && closedIsEnd) {
            return -2;
        }
    }
    fail(kReceiveFailed, "Error receiving %s from %s", path, host);
    return -3;
}

// Takes from the buffer and receives only when that is empty. A negative result is that of refill,
// with -4 meaning no byte has arrived yet.
int32_t CHttpRequest::getByte(const bool closedIsEnd) {
    if (readPos < fill) {
        return buffer[readPos++];
    }
    const int32_t refilled = refill(closedIsEnd);
    if (refilled == -4 && readPos < fill) {
        return buffer[readPos++];
    }
    return refilled;
}

// phase 0 expects the status line, 1 reads header fields and 2 is the body, which no longer comes
// through here.
void CHttpRequest::handleLine() {
    if (phase == 0) {
        int32_t code = -1;
        char reason[256] = "Unknown error";
        // Skips the first word, then reads number and reason: "HTTP/1.0 404 Not Found" gives 404
        // and "Not Found". Without a number code stays -1, and without a reason the default text
        // remains.
        std::sscanf(line, "%*[^ ]%d %255[^\n]", &code, reason);
        if (code == -1) {
            state = kReceiveFailed;
            std::snprintf(text, sizeof(text), "Invalid HTTP header returned by server");
        } else if (code >= 400) {
            state = kReceiveFailed;
            std::snprintf(text, sizeof(text), "%d: %s", code, reason);
        } else if (code >= 300) {
            state = kReceiveFailed;
            std::snprintf(text, sizeof(text), "Not implemented: %d: %s", code, reason);
        } else {
            contentLength = -1;
            phase = 1;
        }
        return;
    }
    // The empty line ends the header.
    if (line[0] == '\0') {
        phase = 2;
        received = 0;
        return;
    }
    if (strncasecmp(line, "Content-length:", 15) == 0) {
        const char* number = line + 15;
        int32_t value = 0;
        // A value that does not scan leaves the length unknown.
        if (scanDecimal(number, value)) {
            contentLength = value;
        }
    }
}

void CHttpRequest::updateReceiving() {
    const uint64_t started = plat::clock::monotonicNs();
    while (state == kReceiving) {
        if (phase < 2) {
            const int32_t c = getByte(false);
            if (c < 0) {
                return;  // nothing more yet, or the failure is already stored
            }
            // Dropping carriage returns lets lines end in either "\r\n" or "\n".
            if (c == '\r') {
                continue;
            }
            if (c != '\n') {
                // The excess of an overlong line is discarded, with one place kept for the
                // terminator.
                if (mLineLength < static_cast<int32_t>(sizeof(line)) - 1) {
                    line[mLineLength++] = static_cast<char>(c);
                }
                continue;
            }
            line[mLineLength] = '\0';
            handleLine();
            mLineLength = 0;
            line[0] = '\0';
            continue;
        }
        // Body bytes that arrived in the same block as the header are still in the buffer, so they
        // are written before anything new is received.
        int32_t available = fill - readPos;
        // Bytes beyond the announced length are not passed on.
        if (contentLength >= 0 && available > contentLength - received) {
            available = contentLength - received;
        }
        if (available > 0) {
            // A request without an output fails at the first body byte, but a reply with an empty
            // body still completes.
            if (out == nullptr || out->write(buffer + readPos, available) != available) {
                state = kOutputFailed;
                socket.close();
                return;
            }
            readPos += available;
            received += available;
        }
        // Tested even when nothing was written, so a length of 0 finishes at once.
        if (contentLength >= 0 && received >= contentLength) {
            state = kDone;
            socket.close();
            return;
        }
        // Returns after about a tenth of a second so that a fast download does not hold up the
        // caller. The buffer has been written out by now, so stopping here loses nothing.
        if (plat::clock::monotonicNs() - started > kReceiveSliceNs) {
            return;
        }
        const int32_t refilled = refill(contentLength < 0);
        if (refilled == -2) {
            state = kDone;
            socket.close();
            return;
        }
        // Either a failure is stored or no data is waiting; looping on would only spin until the
        // time is up.
        if (refilled != -4 || fill == 0) {
            return;
        }
    }
}
