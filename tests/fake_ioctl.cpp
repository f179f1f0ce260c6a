/*
 * Takes the place of the C library's ioctl: unarmed, calls go straight to the kernel unrecorded;
 * armed, ioctl_fake logs each request and may fail it or alter its result.
 */
#include <errno.h>
#include <stdarg.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

#include "fake_ioctl.h"

IoctlFake ioctl_fake;

static std::string
request_name(unsigned long request)
{
	switch (request) {
	case TCGETS2: return "TCGETS2";
	case TCSETS2: return "TCSETS2";
	case TCSETSW2: return "TCSETSW2";
	case TCSETSF2: return "TCSETSF2";
	default: return std::to_string(request);
	}
}

int
ioctl(int fd, unsigned long request, ...) noexcept
{
	va_list ap;
	va_start(ap, request);
	void *arg = va_arg(ap, void *);
	va_end(ap);
	if (!ioctl_fake.armed)
		return static_cast<int>(syscall(SYS_ioctl, fd, request, arg));

	std::vector<std::string> &seen = ioctl_fake.requests;
	// Counted before this request is logged, so the first is 0 and a fail_call of -1 matches none.
	int call = static_cast<int>(seen.size());
	bool set_before = std::find(seen.begin(), seen.end(), "TCSETS2") != seen.end();
	ioctl_fake.requests.push_back(request_name(request));
	// Copied ahead of the failure check, so a TCSETS2 made to fail is recorded too.
	if (request == TCSETS2)
		ioctl_fake.applied = *static_cast<termios2 *>(arg);
	if (call == ioctl_fake.fail_call) {
		errno = ioctl_fake.fail_errno;
		return -1;
	}
	int r = static_cast<int>(syscall(SYS_ioctl, fd, request, arg));
	// In TCGETS2, TCSETS2, TCGETS2 only the third call's result can be altered.
	if (r == 0 && request == TCGETS2 && set_before && ioctl_fake.read_back)
		ioctl_fake.read_back(*static_cast<termios2 *>(arg));
	return r;
}
