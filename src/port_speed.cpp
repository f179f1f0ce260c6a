// The port speed: any whole number of bits per second through termios2.

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <stdio.h>
#include <sys/ioctl.h>

#include "port_speed.h"

// Where the C libraries differ.  glibc's <sys/ioctl.h> brings TCGETS2 and
// TCSETS2 from <asm/ioctls.h>, musl's does not, so it is included above.
// glibc declares ioctl's request unsigned long, musl int, where 0x802C542A
// does not fit: the request goes over in the type the library declares,
// and the kernel reads the same 32 bits from either.
template <typename Request>
static int
port_ioctl(int (*call)(int, Request, ...), int fd, unsigned long request,
    struct termios2 *tio)
{
	return call(fd, static_cast<Request>(request), tio);
}

int
set_port_speed(int fd, int speed)
{
	struct termios2 tio;
	struct termios2 now;

	// Without a record read from the port there is nothing safe to apply.
	if (port_ioctl(ioctl, fd, TCGETS2, &tio) != 0) {
		perror("ioctl");
		return -1;
	}

	// The input speed code goes too: left set, it would keep an input
	// speed apart from the one asked for.
	tio.c_cflag &= ~static_cast<tcflag_t>(CBAUD | CIBAUD);
	tio.c_cflag |= BOTHER;
	tio.c_ispeed = static_cast<speed_t>(speed);
	tio.c_ospeed = static_cast<speed_t>(speed);

	// TCSETS2 takes effect at once: no drain of output, no flush of input.
	if (port_ioctl(ioctl, fd, TCSETS2, &tio) != 0) {
		perror("ioctl");
		return -1;
	}

	// A UART driver may accept a speed its clock cannot reach and quietly
	// keep the old one, so only the port's own word counts.  For a standard
	// rate the kernel may hand back its B-code: compare speeds, not codes.
	if (port_ioctl(ioctl, fd, TCGETS2, &now) != 0) {
		perror("ioctl");
		return -1;
	}
	if (now.c_ispeed != tio.c_ispeed || now.c_ospeed != tio.c_ospeed) {
		fprintf(stderr,
		    "Speed not applied: the port runs at %u bps in, %u bps out\n",
		    now.c_ispeed, now.c_ospeed);
		return -1;
	}

	puts("Changed successfully.");
	fflush(stdout);
	return 0;
}
