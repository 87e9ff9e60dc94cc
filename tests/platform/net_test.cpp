// Sockets: blocking calls go on through signals.
#include "platform/net.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<int> gSignals{0};

void countSignal(int) {
    gSignals.fetch_add(1);
}

// The loopback address of a listening socket.
plat::net::Address loopback(const plat::net::Handle listener) {
    plat::net::Address address;
    EXPECT_TRUE(plat::net::localAddress(listener, address));
    address.parts[0] = 127;
    address.parts[3] = 1;
    return address;
}

TEST(NetTest, BlockingCallsGoOnThroughSignals) {
    // A handler without SA_RESTART: every signal cuts a blocking call short with EINTR.
    struct sigaction action {};
    struct sigaction previous {};
    action.sa_handler = countSignal;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

    const plat::net::Handle listener = plat::net::open(plat::net::Kind::Tcp);
    ASSERT_TRUE(plat::net::bind(listener, 0));
    ASSERT_TRUE(plat::net::listen(listener, 0));
    const plat::net::Address address = loopback(listener);
    // One waiting connection fills the accept queue, so the listener drops further handshakes
    // and the next blocking connect waits for a retransmission.
    const plat::net::Handle filler = plat::net::open(plat::net::Kind::Tcp);
    plat::net::setBlocking(filler, false);
    plat::net::connect(filler, address);
    for (int i = 0; i < 1000 && (plat::net::pollNow(filler) & plat::net::kWritable) == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // Signals the waiting thread until its call returns; after a good number of them the queue is
    // emptied, so the waiting connection can complete.
    std::atomic<bool> finished{false};
    const pthread_t waiting = pthread_self();
    std::thread signaller([&] {
        bool emptied = false;
        while (!finished.load()) {
            pthread_kill(waiting, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (!emptied && gSignals.load() >= 50) {
                plat::net::setBlocking(listener, false);
                for (plat::net::Handle accepted = plat::net::accept(listener, nullptr); accepted != plat::net::kNoSocket;
                     accepted = plat::net::accept(listener, nullptr)) {
                    plat::net::close(accepted);
                }
                plat::net::setBlocking(listener, true);
                emptied = true;
            }
        }
    });
    const plat::net::Handle client = plat::net::open(plat::net::Kind::Tcp);
    const plat::net::Status connected = plat::net::connect(client, address);
    // The listener's blocking accept takes the waiting connection through the same signals.
    const plat::net::Handle accepted = connected == plat::net::Status::Ok ? plat::net::accept(listener, nullptr)
                                                                          : plat::net::kNoSocket;
    finished.store(true);
    signaller.join();
    sigaction(SIGUSR1, &previous, nullptr);

    EXPECT_EQ(connected, plat::net::Status::Ok) << "a signal during the connect must not fail it";
    EXPECT_GE(gSignals.load(), 50);
    EXPECT_NE(accepted, plat::net::kNoSocket);
    plat::net::close(filler);
    plat::net::close(client);
    plat::net::close(accepted);
    plat::net::close(listener);
}

}  // namespace
