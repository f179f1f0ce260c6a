// The far end of a board's line, one run of ttyrate after another.  Each
// run has a mode, given in order (the runs after the list are plain):
//	plain	answers the cycle's "0" and "1" with "." so that each pass
//		takes 1 s, and "2" with "X"
//	shared	answers "." to the first nine bytes and "X" to every byte
//		from the tenth on: another reader on the port may take any
//		of them, and the run still ends once that reader is gone
//	intr	for a line in canonical mode: answers "0" with ^C, "2" with
//		"X" and a newline, which make the "X" readable
// A "0" after an "X" begins the next run.  At the end it prints what it
// received, a word a run.
//
//	board_farend SOCKET [MODE...]	on the host: listens on a unix socket
//					that qemu connects to, ends when qemu
//					closes the line
//	board_farend --connect SOCKET [MODE...]
//					on the host: connects to qemu's socket
//					once the board asks, and says so with
//					a "!" on the line
//	board_farend --tty DEV RUNS	inside a board, on a tty already in raw
//					mode: plain runs, ends after its RUNS-th
//					"X"

#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>
#include <vector>

static bool
unix_address(const char *path, sockaddr_un &addr)
{
	addr = sockaddr_un{};
	addr.sun_family = AF_UNIX;
	if (strlen(path) >= sizeof addr.sun_path) {
		fprintf(stderr, "%s: path too long\n", path);
		return false;
	}
	strcpy(addr.sun_path, path);
	return true;
}

static int
accept_qemu(const char *path)
{
	sockaddr_un addr;
	if (!unix_address(path, addr))
		return -1;
	unlink(path);
	int server = socket(AF_UNIX, SOCK_STREAM, 0);
	if (server < 0 || bind(server, reinterpret_cast<sockaddr *>(&addr),
	    sizeof addr) != 0 || listen(server, 1) != 0) {
		perror(path);
		return -1;
	}
	pollfd p{server, POLLIN, 0};
	if (poll(&p, 1, 60000) != 1) {
		fprintf(stderr, "board_farend: qemu did not connect to %s\n", path);
		return -1;
	}
	int line = accept(server, nullptr, nullptr);
	if (line < 0)
		perror("accept");
	return line;
}

static int
connect_qemu(const char *path)
{
	sockaddr_un addr;
	if (!unix_address(path, addr))
		return -1;
	int line = socket(AF_UNIX, SOCK_STREAM, 0);
	if (line < 0 || connect(line, reinterpret_cast<sockaddr *>(&addr),
	    sizeof addr) != 0 || write(line, "!", 1) != 1) {
		perror(path);
		return -1;
	}
	return line;
}

// The answer to byte c, the count-th of its run, in mode `mode`.
static std::string
answer(const std::string &mode, char c, size_t count)
{
	if (mode == "shared")
		return count < 10 ? "." : "X";
	if (mode == "intr")
		return c == '0' ? "\x03" : c == '2' ? "X\n" : "";
	return c == '2' ? "X" : ".";
}

int
main(int argc, char *argv[])
{
	int line = -1;
	long runs = -1;		// to the end of the line
	std::vector<std::string> modes;
	if (argc >= 3 && strcmp(argv[1], "--connect") == 0) {
		line = connect_qemu(argv[2]);
		modes.assign(argv + 3, argv + argc);
	} else if (argc >= 2 && strcmp(argv[1], "--tty") != 0) {
		line = accept_qemu(argv[1]);
		modes.assign(argv + 2, argv + argc);
	} else if (argc == 4) {
		line = open(argv[2], O_RDWR | O_NOCTTY);
		if (line < 0)
			perror(argv[2]);
		runs = atol(argv[3]);
	} else {
		fprintf(stderr, "usage: %s [--connect] SOCKET [MODE...] | --tty DEV RUNS\n",
		    argv[0]);
		return 2;
	}
	if (line < 0)
		return 1;
	std::string got;
	size_t run = 0, count = 0;
	bool stopped = false;	// this run's "X" has been sent
	char c;
	while (runs != 0 && read(line, &c, 1) == 1) {
		if (stopped && c == '0') {
			got += ' ';
			run++;
			count = 0;
			stopped = false;
		}
		got += c;
		count++;
		std::string mode = run < modes.size() ? modes[run] : "plain";
		std::string reply = answer(mode, c, count);
		if (!reply.empty() && write(line, reply.data(), reply.size()) !=
		    static_cast<ssize_t>(reply.size()))
			break;
		if (reply.find('X') != std::string::npos && !stopped) {
			stopped = true;
			if (runs > 0)
				runs--;
		}
	}
	printf("far end received: %s\n", got.c_str());
	return runs > 0;
}
