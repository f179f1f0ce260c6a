// The host's end of the board's second UART: listens on a unix socket that
// qemu connects to, answers every byte of the cycle with "." so that each
// pass takes 1 s, and "2" with "X".  Ends when qemu closes the line and
// prints what it received.
//
//	board_farend SOCKET

#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>

int
main(int argc, char *argv[])
{
	if (argc != 2) {
		fprintf(stderr, "usage: %s SOCKET\n", argv[0]);
		return 2;
	}
	sockaddr_un addr{};
	addr.sun_family = AF_UNIX;
	if (strlen(argv[1]) >= sizeof addr.sun_path) {
		fprintf(stderr, "%s: path too long\n", argv[1]);
		return 2;
	}
	strcpy(addr.sun_path, argv[1]);
	unlink(argv[1]);
	int server = socket(AF_UNIX, SOCK_STREAM, 0);
	if (server < 0 || bind(server, reinterpret_cast<sockaddr *>(&addr),
	    sizeof addr) != 0 || listen(server, 1) != 0) {
		perror(argv[1]);
		return 1;
	}
	pollfd p{server, POLLIN, 0};
	if (poll(&p, 1, 60000) != 1) {
		fprintf(stderr, "board_farend: qemu did not connect\n");
		return 1;
	}
	int line = accept(server, nullptr, nullptr);
	if (line < 0) {
		perror("accept");
		return 1;
	}
	std::string got;
	char c;
	while (read(line, &c, 1) == 1) {
		got += c;
		char answer = c == '2' ? 'X' : '.';
		if (write(line, &answer, 1) != 1)
			break;
	}
	printf("far end received: %s\n", got.c_str());
	return 0;
}
