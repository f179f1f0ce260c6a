#ifndef LINK_TEST_H
#define LINK_TEST_H

#include <sys/time.h>
#include <sys/types.h>

// Sends the cycle "0".."\x7f" one byte a pass until the far end sends "X";
// then returns 0.  It does not return otherwise.
int run_link_test(int fd);

// One write(2); a failure is reported on standard output.
ssize_t port_write(int fd, const void *data, size_t length);

// Waits up to *timeout for fd to turn readable, then reads at most length
// bytes.  Returns the read's result, 0 when the time ran out, or the wait's
// negative result when the wait failed.
ssize_t port_read_timeout(int fd, void *buffer, size_t length,
    struct timeval *timeout);

#endif
