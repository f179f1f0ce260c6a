// The link test: a character cycle out, one byte in a pass, "X" to stop.

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/select.h>
#include <unistd.h>

#include "link_test.h"

ssize_t
port_write(int fd, const void *data, size_t length)
{
	ssize_t n = write(fd, data, length);

	if (n < 0) {
		printf("write failed! (%s)\n", strerror(errno));
		fflush(stdout);
	}
	return n;
}

// Another reader of the port (a getty, a cat left running, a modem
// manager) may take the byte between the wait and the read: a blocking
// read would then hold the test until some other byte came, with a far
// end that only answers, never.  The port blocks again for the writes.
// The open left no status flag but O_NONBLOCK, so F_SETFL needs no F_GETFL.
static ssize_t
read_at_once(int fd, void *buffer, size_t length)
{
	ssize_t result;

	if (fcntl(fd, F_SETFL, O_NONBLOCK) != 0) {
		perror("fcntl");
		return -1;
	}
	result = read(fd, buffer, length);
	if (fcntl(fd, F_SETFL, 0) != 0)
		perror("fcntl");
	return result;
}

ssize_t
port_read_timeout(int fd, void *buffer, size_t length, struct timeval *timeout)
{
	ssize_t result = 0;
	fd_set readable;
	int ready;

	// An fd_set has room for descriptors 0..FD_SETSIZE-1 only; the bit of
	// any other would land outside it.
	if (fd < 0 || fd >= FD_SETSIZE) {
		errno = EBADF;
		perror("select error!!");
		return -1;
	}

	FD_ZERO(&readable);
	FD_SET(fd, &readable);
	ready = select(fd + 1, &readable, nullptr, nullptr, timeout);
	if (ready < 0) {
		perror("select error!!");
		return ready;
	}
	if (ready > 0 && FD_ISSET(fd, &readable))
		result = read_at_once(fd, buffer, length);
	return result;
}

int
run_link_test(int fd)
{
	unsigned char tx = '0';
	unsigned char rx = 0;
	struct timeval timeout;

	puts("Test start");
	fflush(stdout);
	for (;;) {
		// A failed write is reported inside; the cycle moves on regardless.
		(void)port_write(fd, &tx, 1);
		tx = static_cast<unsigned char>(tx + 1);
		if (tx >= 0x80)
			tx = '0';

		// select may change the time-out it is given.
		timeout.tv_sec = 1;
		timeout.tv_usec = 100000;
		// A failed wait is reported inside; a failed read or end of
		// file leaves rx as it was.
		(void)port_read_timeout(fd, &rx, 1, &timeout);
		if (rx == 'X')
			return 0;

		// No signal handlers are installed, so nothing cuts it short.
		(void)sleep(1);
	}
}
