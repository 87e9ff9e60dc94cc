#pragma once
#include <sys/resource.h>

#include <csignal>

// Files this process writes may grow to the limit at most; larger writes fail as on a full disk.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(const rlim_t limit) {
        ::getrlimit(RLIMIT_FSIZE, &mPrevious);
        mPreviousHandler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit size{limit, mPrevious.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &size);
    }
    ~ScopedFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &mPrevious);
        std::signal(SIGXFSZ, mPreviousHandler);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    rlimit mPrevious{};
    void (*mPreviousHandler)(int) = SIG_DFL;
};
