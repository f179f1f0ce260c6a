// ttyrate: set a serial line to any speed, then test the link until "X".

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include "link_test.h"
#include "port_speed.h"
#include "speed_arg.h"

int
main(int argc, char *argv[])
{
	int fd;

	if (argc != 3) {
		printf("%s device speed\n\nSet speed for a serial device.\n"
		    "For instance:\n    %s /dev/ttyUSB0 250000\n", argv[0], argv[0]);
		return -1;
	}

	// A port with modem control on (-clocal) would hold a blocking open
	// until the far end raised its carrier; O_NONBLOCK lets the open
	// through, and the port blocks again right after.  O_NOCTTY: started
	// as a session leader (setsid, a service, cron), the tool would
	// otherwise take the port as its controlling terminal, and a ^C or a
	// hang-up from the far end would end it by a signal.
	fd = open(argv[1], O_RDWR | O_NOCTTY | O_NONBLOCK);
	if (fd < 0) {
		perror(argv[1]);
		return 1;
	}
	// O_NONBLOCK is the only status flag the open set.
	if (fcntl(fd, F_SETFL, 0) != 0) {
		perror(argv[1]);
		return 1;
	}

	// The outcome is reported inside; the test runs either way.
	(void)set_port_speed(fd, parse_speed(argv[2]));

	// No signal handlers are installed, so nothing cuts it short.
	(void)sleep(2);

	// The descriptor is released at exit; the new speed stays in force.
	return run_link_test(fd);
}
