// The far end of a board's line: answers every byte of the cycle with "."
// so that each pass takes 1 s, and "2" with "X"; then prints what it
// received.
//
//	board_farend SOCKET		on the host: listens on a unix socket
//					that qemu connects to, ends when qemu
//					closes the line
//	board_farend --tty DEV RUNS	inside a board, on a tty already in raw
//					mode: ends after its RUNS-th "X"

#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>

static int
accept_qemu(const char *path)
{
	sockaddr_un addr{};
	addr.sun_family = AF_UNIX;
	if (strlen(path) >= sizeof addr.sun_path) {
		fprintf(stderr, "%s: path too long\n", path);
		return -1;
	}
	strcpy(addr.sun_path, path);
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

int
main(int argc, char *argv[])
{
	int line = -1;
	long runs = -1;		// to the end of the line
	if (argc == 2) {
		line = accept_qemu(argv[1]);
	} else if (argc == 4 && strcmp(argv[1], "--tty") == 0) {
		line = open(argv[2], O_RDWR | O_NOCTTY);
		if (line < 0)
			perror(argv[2]);
		runs = atol(argv[3]);
	} else {
		fprintf(stderr, "usage: %s SOCKET | --tty DEV RUNS\n", argv[0]);
		return 2;
	}
	if (line < 0)
		return 1;
	std::string got;
	char c;
	while (runs != 0 && read(line, &c, 1) == 1) {
		got += c;
		char answer = c == '2' ? 'X' : '.';
		if (write(line, &answer, 1) != 1)
			break;
		if (answer == 'X' && runs > 0)
			runs--;
	}
	printf("far end received: %s\n", got.c_str());
	return runs > 0;
}
