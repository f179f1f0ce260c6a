// Preloaded into the dynamic tool by a test, to bend two calls the way a
// driver or the C library could; the rest goes to the kernel.
//	TTYRATE_FAULT_SETFL="ARG SKIP"	fcntl(F_SETFL, ARG) fails with
//		EINVAL, but for the first SKIP such calls (ARG -1: any F_SETFL)
//	TTYRATE_FAULT_OPEN_HOLD=PATH	an open of PATH without O_NONBLOCK
//		waits for ever, as on a port that waits for its carrier

#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

static int setfl_seen;

static int
fault_fcntl(int fd, int cmd, long arg)
{
	const char *fault = getenv("TTYRATE_FAULT_SETFL");
	long want = 0;
	int skip = 0;
	if (cmd == F_SETFL && fault != nullptr &&
	    sscanf(fault, "%ld %d", &want, &skip) == 2 &&
	    (want == -1 || want == arg) && setfl_seen++ >= skip) {
		errno = EINVAL;
		return -1;
	}
	return static_cast<int>(syscall(SYS_fcntl, fd, cmd, arg));
}

static int
fault_open(const char *path, int flags, mode_t mode)
{
	const char *held = getenv("TTYRATE_FAULT_OPEN_HOLD");
	if (held != nullptr && strcmp(path, held) == 0 && !(flags & O_NONBLOCK))
		for (;;)
			pause();
	return static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

#define VA_ARG(last, type, value) do { \
	va_list ap; \
	va_start(ap, last); \
	value = va_arg(ap, type); \
	va_end(ap); \
} while (0)

extern "C" int
fcntl(int fd, int cmd, ...)
{
	long arg;
	VA_ARG(cmd, long, arg);
	return fault_fcntl(fd, cmd, arg);
}

extern "C" int
fcntl64(int fd, int cmd, ...)
{
	long arg;
	VA_ARG(cmd, long, arg);
	return fault_fcntl(fd, cmd, arg);
}

extern "C" int
open(const char *path, int flags, ...)
{
	mode_t mode;
	VA_ARG(flags, unsigned, mode);
	return fault_open(path, flags, mode);
}

extern "C" int
open64(const char *path, int flags, ...)
{
	mode_t mode;
	VA_ARG(flags, unsigned, mode);
	return fault_open(path, flags, mode);
}
