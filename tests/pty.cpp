/*
 * Opens pseudo-terminal pairs and plays the far end of the line for the tests. The constructor
 * gets a master, unlocks its slave and opens that by path; in raw mode it then reads the line's
 * termios2 record, changes it and writes it back. From there bytes pass through the master, with
 * poll deciding when to read. Failures in set-up, settings or sending throw, while a failed read
 * just ends the collecting.
 */
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "pty.h"
#include "tio2.h"

termios2
get_tio2(int fd)
{
	termios2 tio{};
	if (ioctl(fd, TCGETS2, &tio) != 0)
		throw std::runtime_error("TCGETS2 on a test pty failed");
	return tio;
}

void
set_tio2(int fd, const termios2 &tio)
{
	termios2 copy = tio;
	if (ioctl(fd, TCSETS2, &copy) != 0)
		throw std::runtime_error("TCSETS2 on a test pty failed");
}

void
make_raw(termios2 &tio)
{
	tio.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP |
	    INLCR | IGNCR | ICRNL | IXON);
	tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
	tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG |
	    IEXTEN);
	tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
	tio.c_cflag |= CS8;
	tio.c_cc[VMIN] = 1;
	tio.c_cc[VTIME] = 0;
}

bool
wait_readable(int fd, int timeout_ms)
{
	pollfd p{fd, POLLIN, 0};
	return poll(&p, 1, timeout_ms) > 0;
}

std::string
read_ready(int fd)
{
	std::string got;
	char buf[4096];
	while (wait_readable(fd, 0)) {
		ssize_t n = read(fd, buf, sizeof buf);
		// poll also reports a hang-up as ready, and it stays so; without this break the loop would
		// spin at end of file.
		if (n <= 0)
			break;
		got.append(buf, static_cast<size_t>(n));
	}
	return got;
}

Pty::Pty(bool raw)
{
	// Close-on-exec: a tool holding a copy of the master would keep the
	// line up after the test hangs up.
	master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
	if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
		throw std::runtime_error("cannot open a pty");
	const char *name = ptsname(master);
	if (name == nullptr)
		throw std::runtime_error("ptsname failed");
	path = name;
	slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
	if (slave < 0)
		throw std::runtime_error("cannot open the pty slave");
	if (!raw)
		return;
	termios2 tio = get_tio2(slave);
	make_raw(tio);
	set_tio2(slave, tio);
}

Pty::~Pty()
{
	hang_up();
	if (slave >= 0)
		close(slave);
}

void
Pty::send(const std::string &bytes)
{
	if (write(master, bytes.data(), bytes.size()) !=
	    static_cast<ssize_t>(bytes.size()))
		throw std::runtime_error("write to the pty master failed");
}

std::string
Pty::receive(size_t count, int timeout_ms)
{
	std::string got;
	char buf[256];
	while (got.size() < count && wait_readable(master, timeout_ms)) {
		// Never asks for more than is missing, so later bytes stay queued for the next call: a
		// count of 300 reads at most 256, then the rest. The time-out starts afresh with each
		// wait.
		size_t want = count - got.size();
		ssize_t n = read(master, buf, want < sizeof buf ? want : sizeof buf);
		if (n <= 0)
			break;
		got.append(buf, static_cast<size_t>(n));
	}
	return got;
}

std::string
Pty::drain()
{
	return read_ready(master);
}

void
Pty::hang_up()
{
	if (master >= 0)
		close(master);
	// Lets the destructor call this again after a test has hung up, without closing a descriptor
	// number that may since have been reused.
	master = -1;
}

void
Pty::hold_output(bool held)
{
	if (ioctl(slave, TCXONC, held ? TCOOFF : TCOON) != 0)
		throw std::runtime_error("TCXONC on a test pty failed");
}
