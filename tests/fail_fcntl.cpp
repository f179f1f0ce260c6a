// Preloaded into the dynamic tool by a test: fcntl(F_SETFL) fails with
// EINVAL, as on a descriptor whose flags cannot change; the rest goes to
// the kernel.

#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" int
fcntl(int fd, int cmd, ...)
{
	va_list ap;
	va_start(ap, cmd);
	long arg = va_arg(ap, long);
	va_end(ap);
	if (cmd == F_SETFL) {
		errno = EINVAL;
		return -1;
	}
	return static_cast<int>(syscall(SYS_fcntl, fd, cmd, arg));
}
