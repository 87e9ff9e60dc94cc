// HTTP requests against a loopback server: URLs, GET and POST bodies, refusals and send errors.
#include "platform/clock.h"
#include "support/CHttpRequest.h"
#include "support/CInStreamMemory.h"
#include "support/COutStreamMemory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// Drives a client request object against small servers on the loopback address and compares what
// it sends, stores and reports with fixed expectations. The URL cases call the parser directly;
// the others start a scripted server on its own thread, point a request at its port and call
// update through runUntil until the request ends. The server collects the request's bytes, sends
// its pieces and then closes or holds the connection, so a test decides whether length, closing or
// an error ends the exchange. The fixture brackets each request test with initDns and killDns. A
// server's request text may be read only after its thread has been joined.
struct UrlCase {
    const char* url;
    int result;
    const char* host;
    int32_t port;
    const char* path;
};

class ParseUrlTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(ParseUrlTest, SplitsHostPortAndPath) {
    const UrlCase c = GetParam();
    char host[256];
    char path[256];
    int32_t port = 0;
    ASSERT_EQ(parseUrl(c.url, host, &port, path, sizeof(path)), c.result) << c.url;
    // For a refused URL just the return value is checked; the host, port and path columns of those
    // rows are not read.
    if (c.result == 1) {
        EXPECT_STREQ(host, c.host);
        EXPECT_EQ(port, c.port);
        EXPECT_STREQ(path, c.path);
    }
}

// The accepted rows show the defaults: without a port it is 80, without a path it is "/", and the
// scheme may be missing or in capitals. The refused rows have port 0, port 70000, which is above
// the 65535 a port can hold, or a colon with no digits after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseUrlTest,
    ::testing::Values(UrlCase{"http://example.test/", 1, "example.test", 80, "/"},
                      UrlCase{"example.test:8080/", 1, "example.test", 8080, "/"},
                      UrlCase{"HTTP://host.test:81/a/b.cgi?x=1", 1, "host.test", 81, "/a/b.cgi?x=1"},
                      UrlCase{"//host.test", 1, "host.test", 80, "/"},
                      UrlCase{"host.test:0/", 0, "", 0, ""},
                      UrlCase{"host.test:70000/", 0, "", 0, ""},
                      UrlCase{"host.test:/x", 0, "", 0, ""},
                      UrlCase{"host.test:", 0, "", 0, ""}));

TEST(ParseUrl, KeepsAtMost127HostCharactersAndTheGivenPathSize) {
    const std::string url = "http://" + std::string(200, 'h') + "/" + std::string(50, 'p');
    char host[256];
    // The URL's path is 51 characters long, the slash and 50 letters. A 16-byte buffer holds 15 of
    // them and the terminator, so the slash and 14 letters remain, and cutting still counts as
    // success.
    char path[16];
    int32_t port = 0;
    ASSERT_EQ(parseUrl(url.c_str(), host, &port, path, sizeof(path)), 1);
    EXPECT_EQ(std::strlen(host), 127u);
    EXPECT_EQ(std::string(path), "/" + std::string(14, 'p'));
}

// A one-connection loopback server: reads the request, answers with scripted pieces.
class LoopbackServer {
public:
    struct Piece {
        std::string bytes;
        bool waitForRelease = false;  // hold before sending this piece
    };

    explicit LoopbackServer(std::vector<Piece> pieces, bool closeAtEnd = true)
        : mPieces(std::move(pieces)), mCloseAtEnd(closeAtEnd) {
        EXPECT_EQ(mListener.openTcp(), 1);
        // Binding to port 0 lets the system pick a free port, which getLocalAddress then reads
        // back for the test's URL. Listening starts before the thread does, so a client can
        // connect even if serve has not reached accept yet.
        EXPECT_EQ(mListener.bind(0), 1);
        EXPECT_EQ(mListener.listen(), 1);
        IpPort local;
        mListener.getLocalAddress(local);
        port = local.port;
        mThread = std::thread([this] { serve(); });
    }

    ~LoopbackServer() {
        // Release comes before the join, because serve may be waiting for it at a held piece or at
        // the end, and the join would then never return.
        release();
        mThread.join();
    }

    void release() { mReleased.store(true); }
    std::string request() {
        // The join makes mRequest complete and free of concurrent writes before it is copied. A
        // server that holds a piece or keeps its connection open must be released first, or this
        // waits forever.
        mThread.join();
        // An empty thread takes the joined one's place, because the destructor joins again and
        // joining a thread that is not joinable throws.
        mThread = std::thread([] {});
        return mRequest;
    }

    int32_t port = 0;

private:
    void serve() {
        // The connection is local to this function, so returning from it is what ends the
        // connection for the client.
        CSocket connection;
        if (mListener.accept(connection, nullptr) == 0) {
            return;
        }
        char chunk[4096];
        size_t headEnd = std::string::npos;
        size_t wanted = 0;
        // The bytes so far are examined before each receive, so the loop stops as soon as the
        // request is whole. Another receive at that point could block, as the client is then
        // waiting for the answer.
        while (true) {
            if (headEnd == std::string::npos) {
                headEnd = mRequest.find("\r\n\r\n");
                if (headEnd != std::string::npos) {
                    const size_t lengthAt = mRequest.find("Content-length: ");
                    // The body starts 4 bytes after headEnd, past the blank line, and the number
                    // 16 characters after the start of the length header. With headEnd at 80 and a
                    // length of 3000, wanted is 3084. Without that header the request ends with
                    // its head. The search is case-sensitive and relies on the spelling the client
                    // sends.
                    wanted = headEnd + 4 + (lengthAt != std::string::npos ? std::stoul(mRequest.substr(lengthAt + 16)) : 0);
                }
            }
            if (headEnd != std::string::npos && mRequest.size() >= wanted) {
                break;
            }
            const int got = connection.receive(chunk, sizeof(chunk), nullptr);
            if (got <= 0) {
                break;
            }
            mRequest.append(chunk, static_cast<size_t>(got));
        }
        for (const Piece& piece : mPieces) {
            // Pieces go out in order, so a held piece also holds back those after it.
            while (piece.waitForRelease && !mReleased.load()) {
                plat::clock::sleepFor(0.001);
            }
            connection.send(piece.bytes.data(), static_cast<int>(piece.bytes.size()), nullptr);
            // The short pause makes it likely that the client receives the pieces in separate
            // reads.
            plat::clock::sleepFor(0.002);
        }
        // Holding the connection open proves that the client ends by itself: were it waiting for
        // the close, its test would run out of rounds.
        while (!mCloseAtEnd && !mReleased.load()) {
            plat::clock::sleepFor(0.001);
        }
    }

    CSocket mListener;
    std::vector<Piece> mPieces;
    bool mCloseAtEnd;
    // Atomic because the test's thread sets it while the server's thread polls it. mRequest needs
    // no such care, as it is read after the join.
    std::atomic<bool> mReleased{false};
    std::string mRequest;
    std::thread mThread;
};

std::string localUrl(const int32_t port, const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

// Updates until the request ends (or a condition holds); the last status text.
std::string runUntil(CHttpRequest& request, const std::function<bool()>& stop = nullptr) {
    char status[256] = "";
    // At most 5000 rounds with a sleep of a millisecond or more each, so a request that hangs
    // gives up after some seconds and fails the caller's checks. The stop condition is tested
    // after an update, so the returned text belongs to the state that met it.
    for (int i = 0; i < 5000; ++i) {
        const int32_t state = request.update(status, sizeof(status));
        if (state == CHttpRequest::kDone || state < 0 || (stop && stop())) {
            break;
        }
        plat::clock::sleepFor(0.001);
    }
    return status;
}

std::string written(const COutStreamMemory& out) {
    // The length is passed explicitly, since the stream's bytes are not taken to end in a zero.
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.length()));
}

class HttpTest : public ::testing::Test {
protected:
    // The look-up service is started anew for each test. TearDown runs after the test body's
    // locals are destroyed, so no request is left when killDns is called.
    void SetUp() override { initDns(); }
    void TearDown() override { killDns(); }
};

TEST_F(HttpTest, GetWithContentLengthEndsWhenAllBytesArrived) {
    // The server keeps the connection open, so the 5 bytes counted by the header are what can end
    // this request. The header's capital L, unlike in the other tests, must be recognised too.
    LoopbackServer server({{"HTTP/1.0 200 OK\r\nServer: t\r\nContent-Length: 5\r\n\r\nhello"}}, false);
    COutStreamMemory out;
    CHttpRequest request;
    request.get(localUrl(server.port, "/file.txt").c_str(), &out);
    EXPECT_EQ(runUntil(request), "Done");
    EXPECT_EQ(request.state, CHttpRequest::kDone);
    EXPECT_EQ(written(out), "hello");
    // The server waits at its end for this release, and request() joins its thread, so the order
    // of these two calls matters.
    server.release();
    EXPECT_EQ(server.request(), "GET /file.txt HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(server.port) +
                                    "\r\nConnection: close\r\n\r\n");
}

TEST_F(HttpTest, WithoutContentLengthTheServerClosingEndsTheBody) {
    LoopbackServer server({{"HTTP/1.0 200 OK\r\n\r\nfirst "}, {"second"}});
    COutStreamMemory out;
    CHttpRequest request;
    request.get(localUrl(server.port, "/").c_str(), &out);
    EXPECT_EQ(runUntil(request), "Done");
    EXPECT_EQ(written(out), "first second");
}

TEST_F(HttpTest, ScriptPathsAskForNoCache) {
    LoopbackServer server({{"HTTP/1.0 200 OK\r\nContent-length: 0\r\n\r\n"}});
    COutStreamMemory out;
    CHttpRequest request;
    // The capital extension checks that the script test ignores case.
    request.get(localUrl(server.port, "/run/Query.CGI").c_str(), &out);
    runUntil(request);
    EXPECT_THAT(server.request(), HasSubstr("\r\nCache-Control: no-cache\r\nConnection: close\r\n\r\n"));
}

TEST_F(HttpTest, PostSendsTheWholeBodyInChunks) {
    std::string payload;
    // Cycling letters instead of one repeated letter, so that chunks sent in the wrong order would
    // change the text.
    for (int i = 0; i < 3000; ++i) {
        payload += static_cast<char>('a' + i % 26);
    }
    LoopbackServer server({{"HTTP/1.0 201 Created\r\nContent-length: 2\r\n\r\nok"}});
    CInStreamMemory body(payload.data(), static_cast<int32_t>(payload.size()));
    COutStreamMemory out;
    CHttpRequest request;
    request.post(localUrl(server.port, "/upload").c_str(), &body, &out);
    EXPECT_EQ(runUntil(request), "Done");
    EXPECT_EQ(written(out), "ok");
    const std::string sent = server.request();
    EXPECT_THAT(sent, StartsWith("POST /upload HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(server.port) +
                                 "\r\nContent-length: 3000\r\n\r\n"));
    // The payload holds no line breaks, so the first blank line is the end of the head and the
    // rest must equal the body exactly.
    EXPECT_EQ(sent.substr(sent.find("\r\n\r\n") + 4), payload);
}

TEST_F(HttpTest, PostWithAnEmptyBodyIsAGet) {
    LoopbackServer server({{"HTTP/1.0 200 OK\r\nContent-length: 0\r\n\r\n"}});
    CInStreamMemory body("", 0);
    COutStreamMemory out;
    CHttpRequest request;
    request.post(localUrl(server.port, "/").c_str(), &body, &out);
    runUntil(request);
    EXPECT_THAT(server.request(), StartsWith("GET / HTTP/1.0\r\n"));
}

struct RefusalCase {
    const char* response;
    const char* status;
};

// Deriving from HttpTest brings its DNS set-up along; the parameter then has to come from
// WithParamInterface, as the base is a plain fixture.
class HttpRefusalTest : public HttpTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(HttpRefusalTest, ServerRefusalsEndInStateMinusFive) {
    LoopbackServer server({{GetParam().response}});
    COutStreamMemory out;
    CHttpRequest request;
    request.get(localUrl(server.port, "/x").c_str(), &out);
    EXPECT_EQ(runUntil(request), GetParam().status);
    EXPECT_EQ(request.state, CHttpRequest::kReceiveFailed);
    EXPECT_EQ(request.socket.isOpen(), 0);
}

// The first three rows are judged by status code, with a text supplied when the server gives none.
// The last two are cut off by the server's closing: one after 5 of 10 promised body bytes, one in
// the middle of the head.
INSTANTIATE_TEST_SUITE_P(
    Cases, HttpRefusalTest,
    ::testing::Values(RefusalCase{"HTTP/1.0 404 Not Found\r\n\r\n", "404: Not Found"},
                      RefusalCase{"HTTP/1.0 302 Found\r\nLocation: /y\r\n\r\n", "Not implemented: 302: Found"},
                      RefusalCase{"HTTP/1.0 500\r\n\r\n", "500: Unknown error"},
                      RefusalCase{"garbage\r\n\r\n", "Invalid HTTP header returned by server"},
                      RefusalCase{"HTTP/1.0 200 OK\r\nContent-length: 10\r\n\r\nshort", "Error receiving /x from 127.0.0.1"},
                      RefusalCase{"HTTP/1.0 200 OK\r\nServer: closes early", "Error receiving /x from 127.0.0.1"}));

TEST_F(HttpTest, ReportsTheShareReceived) {
    // The first piece carries 250 of 1000 bytes, which is the 25% expected below. The other 750
    // are held until release, so the share cannot move on before it is checked.
    LoopbackServer server({{"HTTP/1.0 200 OK\r\nContent-length: 1000\r\n\r\n" + std::string(250, 'x')},
                           {std::string(750, 'y'), true}});
    COutStreamMemory out;
    CHttpRequest request;
    request.get(localUrl(server.port, "/big").c_str(), &out);
    const std::string status = runUntil(request, [&] { return request.received == 250; });
    EXPECT_EQ(status, "Received 25% of /big... ");
    server.release();
    // The same request is carried on from where the first runUntil left it.
    EXPECT_EQ(runUntil(request), "Done");
    EXPECT_EQ(out.length(), 1000);
}

TEST_F(HttpTest, OverlongLinesAndExtraBodyBytesStayInBounds) {
    const std::string longHeader = "X-Long: " + std::string(5000, 'z') + "\r\n";
    // The status line and a header of thousands of characters come before the length header, which
    // must still be found after them. The connection stays open, so the count of 4 has to end the
    // body and keep the extra bytes out.
    LoopbackServer server({{"HTTP/1.0 200 " + std::string(3000, 'R') + "\r\n" + longHeader +
                            "Content-length: 4\r\n\r\nbodyEXTRA-BYTES-NOT-WANTED"}},
                          false);
    COutStreamMemory out;
    CHttpRequest request;
    request.get(localUrl(server.port, "/").c_str(), &out);
    EXPECT_EQ(runUntil(request), "Done");
    EXPECT_EQ(written(out), "body");
}

// Takes one connection and reads nothing from it; closing it then, with the request's bytes
// unread, resets the connection.
class ResettingServer {
public:
    ResettingServer() {
        EXPECT_EQ(mListener.openTcp(), 1);
        EXPECT_EQ(mListener.bind(0), 1);
        EXPECT_EQ(mListener.listen(), 1);
        IpPort local;
        mListener.getLocalAddress(local);
        port = local.port;
        mThread = std::thread([this] {
            CSocket connection;
            if (mListener.accept(connection, nullptr) == 0) {
                return;
            }
            // The connection is kept open and unread until the test asks for the reset, which lets
            // the client get into its body first.
            while (!mReset.load()) {
                plat::clock::sleepFor(0.001);
            }
            connection.close();
        });
    }
    ~ResettingServer() {
        resetNow();
    }

    void resetNow() {
        mReset.store(true);
        // The destructor calls this again after a test has done so, hence the joinable check. The
        // join also means that the connection is already closed when resetNow returns.
        if (mThread.joinable()) {
            mThread.join();
        }
    }

    int32_t port = 0;

private:
    CSocket mListener;
    std::atomic<bool> mReset{false};
    std::thread mThread;
};

TEST_F(HttpTest, AResetDuringThePostBodyIsASendError) {
    // A body of 1,048,576 bytes, large enough that the updates can be stopped with a first part
    // sent and the rest still waiting.
    const std::string payload(1 << 20, 'p');
    ResettingServer server;
    CInStreamMemory body(payload.data(), static_cast<int32_t>(payload.size()));
    COutStreamMemory out;
    CHttpRequest request;
    request.post(localUrl(server.port, "/upload").c_str(), &body, &out);
    runUntil(request, [&] {
        return request.state == CHttpRequest::kSending && request.bodyLeft < static_cast<int32_t>(payload.size());
    });
    ASSERT_EQ(request.state, CHttpRequest::kSending) << "part of the body is out, most of it still to go";

    server.resetNow();
    // The close on the server's side takes a moment to show on this socket, so bit 4 of the poll
    // is awaited rather than expected at once.
    for (int i = 0; i < 5000 && (request.socket.poll() & 4) == 0; ++i) {
        plat::clock::sleepFor(0.001);
    }
    ASSERT_EQ(request.socket.poll() & 4, 4) << "the reset has arrived";
    // The reset came after an update's poll: that update's send takes the error, and from then
    // on the poll shows none.
    const char byte = 'p';
    EXPECT_EQ(request.socket.send(&byte, 1, nullptr), -1);
    ASSERT_EQ(request.socket.poll() & 4, 0);

    // The poll's error bit is clear by now, so the update cannot learn of the loss from it and
    // must still end as a send failure with the socket closed.
    EXPECT_EQ(runUntil(request), "Error requesting 127.0.0.1");
    EXPECT_EQ(request.state, CHttpRequest::kSendFailed);
    EXPECT_EQ(request.socket.isOpen(), 0);
}

TEST_F(HttpTest, AnOutputThatRefusesTheBodyEndsTheRequest) {
    LoopbackServer server({{"HTTP/1.0 200 OK\r\nContent-length: 10\r\n\r\n0123456789"}}, false);
    char small[4] = {};
    // The stream writes into the 4 bytes given here, while the body has 10. The server stays open,
    // so it is the refused write that must end the request.
    COutStreamMemory out(small, sizeof(small));
    CHttpRequest request;
    request.get(localUrl(server.port, "/ten").c_str(), &out);
    runUntil(request);
    EXPECT_EQ(request.state, CHttpRequest::kOutputFailed);
    EXPECT_EQ(request.socket.isOpen(), 0);
    EXPECT_EQ(std::string(small, sizeof(small)), "0123") << "what fitted was written";
    server.release();
}

TEST_F(HttpTest, RefusedConnectionIsAConnectError) {
    int32_t unusedPort = 0;
    {
        // The probe gets a free port from the system, notes its number and never listens. It goes
        // out of scope before the request starts, so nothing should answer there.
        CSocket probe;
        probe.openTcp();
        probe.bind(0);
        IpPort local;
        probe.getLocalAddress(local);
        unusedPort = local.port;
    }
    COutStreamMemory out;
    CHttpRequest request;
    request.get(localUrl(unusedPort, "/").c_str(), &out);
    const std::string status = runUntil(request);
    EXPECT_EQ(request.state, CHttpRequest::kConnectFailed);
    // Either wording is accepted; the state checked above is the same for both.
    EXPECT_THAT(status, ::testing::AnyOf("Error contacting 127.0.0.1", "Error connecting socket to 127.0.0.1"));
}

TEST_F(HttpTest, InvalidUrlsAreRefusedBeforeAnyLookUp) {
    // Port 0, a space, a line break that would add a header of its own, a tab, and a path of 601
    // characters.
    const std::vector<std::string> urls = {"http://host.test:0/", "http://host.test/a b",
                                           "http://host.test/\r\nX-Injected: 1", "http://host.test/\tx",
                                           "http://host.test/" + std::string(600, 'a')};
    for (const std::string& url : urls) {
        COutStreamMemory out;
        CHttpRequest request;
        request.get(url.c_str(), &out);
        char status[1024];
        EXPECT_EQ(request.update(status, sizeof(status)), CHttpRequest::kInvalidUrl) << url;
        EXPECT_THAT(status, StartsWith("Invalid URL: ")) << url;
        // An idle look-up shows that the URL was refused before any name was handed to DNS.
        EXPECT_EQ(request.dns.state.load(), CDnsRequest::kIdle) << url;
    }
}

TEST_F(HttpTest, IdleAndResetRequestsShowNoText) {
    CHttpRequest request;
    // The buffer starts with text in it, so the check shows that update writes an empty string and
    // does not just leave the buffer alone.
    char status[64] = "x";
    EXPECT_EQ(request.update(status, sizeof(status)), CHttpRequest::kIdle);
    EXPECT_STREQ(status, "");
    COutStreamMemory out;
    request.get("http://localhost:9/", &out);
    // The reset comes before any update, so it has to take back the pending URL as well as leave
    // the look-up idle.
    request.reset();
    std::strcpy(status, "x");
    EXPECT_EQ(request.update(status, sizeof(status)), CHttpRequest::kIdle);
    EXPECT_STREQ(status, "");
    EXPECT_EQ(request.dns.state.load(), CDnsRequest::kIdle);
}

}  // namespace
