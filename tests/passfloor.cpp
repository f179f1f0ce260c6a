// The benchmark's floor for the link test's CPU time: a plain loop that
// makes the six system calls of a pass that reads a byte (write, select,
// fcntl, read, fcntl, sleep) on a line, and nothing else, until it reads
// "X".
//
//	passfloor DEV

#include <fcntl.h>
#include <stdio.h>
#include <sys/select.h>
#include <unistd.h>

int
main(int argc, char *argv[])
{
	if (argc != 2) {
		fprintf(stderr, "usage: passfloor DEV\n");
		return 2;
	}
	int fd = open(argv[1], O_RDWR);
	if (fd < 0 || fd >= FD_SETSIZE) {
		perror(argv[1]);
		return 1;
	}
	unsigned char tx = '0', rx = 0;
	for (;;) {
		if (write(fd, &tx, 1) != 1)
			return 1;
		tx = static_cast<unsigned char>(tx + 1 < 0x80 ? tx + 1 : '0');
		fd_set readable;
		FD_ZERO(&readable);
		FD_SET(fd, &readable);
		struct timeval timeout = {1, 100000};
		if (select(fd + 1, &readable, nullptr, nullptr, &timeout) > 0) {
			if (fcntl(fd, F_SETFL, O_NONBLOCK) != 0)
				return 1;
			ssize_t n = read(fd, &rx, 1);
			if (fcntl(fd, F_SETFL, 0) != 0)
				return 1;
			if (n == 1 && rx == 'X')
				return 0;
		}
		sleep(1);
	}
}
