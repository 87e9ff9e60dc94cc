// Whether this process can use the full device to make writes fail.
#include "FullDevice.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::string fullDeviceUnavailable() {
    const int fd = ::open(kFullDevice, O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::string(kFullDevice) + " cannot be opened for writing: " + std::strerror(errno);
    }
    const char byte = 'x';
    const ssize_t written = ::write(fd, &byte, 1);
    const int error = errno;
    ::close(fd);
    if (written >= 0 || error != ENOSPC) {
        return std::string(kFullDevice) + " does not refuse writes as a full device";
    }
    return {};
}
