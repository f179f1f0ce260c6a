// A pause that takes no time, linked into a test build of the tool in place
// of the C library's sleep(3).  Each pause writes its length as a line to
// descriptor 3 when TTYRATE_SLEEP_LOG is set; when TTYRATE_SLEEP_GATE is set
// it then waits for one byte on descriptor 4, so that a test can hold the
// tool at any pause, and ends the process with status 111 when the gate is
// closed.

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

enum { LOG_FD = 3, GATE_FD = 4, GATE_CLOSED = 111 };

unsigned int
sleep(unsigned int seconds)
{
	// Read at every pause: a static would bring in the C++ runtime's
	// guard for it, which the musl build does not have.
	const bool logged = getenv("TTYRATE_SLEEP_LOG") != nullptr;
	const bool gated = getenv("TTYRATE_SLEEP_GATE") != nullptr;
	char line[16];
	char go;

	if (logged) {
		int n = snprintf(line, sizeof line, "%u\n", seconds);
		if (n < 0 || write(LOG_FD, line, static_cast<size_t>(n)) != n)
			_exit(GATE_CLOSED);
	}
	if (gated && read(GATE_FD, &go, 1) != 1)
		_exit(GATE_CLOSED);
	return 0;
}
