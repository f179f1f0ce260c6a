// ioctl(2) as the unit tests see it: passed through to the kernel, with a
// record of the requests and, when armed, one failure or a driver that
// reports other speeds than it was given.
#ifndef FAKE_IOCTL_H
#define FAKE_IOCTL_H

#include <functional>
#include <string>
#include <vector>

#include "tio2.h"

struct IoctlFake {
	bool armed = false;
	std::vector<std::string> requests;	// "TCGETS2", "TCSETS2", ...
	int fail_call = -1;	// this call (0 = the first) fails ...
	int fail_errno = 0;	// ... with this errno
	termios2 applied{};	// the record of the last TCSETS2
	// Changes what a TCGETS2 after a TCSETS2 reports.
	std::function<void(termios2 &)> read_back;
};

extern IoctlFake ioctl_fake;

#endif
