// The far end of a virtual serial line, for the demo: makes a pty pair,
// puts the line in raw mode without echo, runs the tool on it, reads the
// character cycle, answers "X" after a few bytes and shows the speed the
// line then reports.  Ends with the tool's exit status.
//
//	farend TOOL SPEED [BYTES]

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "pty.h"
#include "tio2.h"

static int
fail(const char *what)
{
	fprintf(stderr, "far end: %s\n", what);
	return 2;
}

int
main(int argc, char *argv[])
{
	if (argc < 3 || argc > 4) {
		fprintf(stderr, "usage: %s TOOL SPEED [BYTES]\n", argv[0]);
		return 2;
	}
	const int bytes = argc == 4 ? atoi(argv[3]) : 3;
	Pty line;
	printf("far end: virtual serial line %s, raw mode, no echo\n",
	    line.path.c_str());
	printf("far end: running %s %s %s\n", argv[1], line.path.c_str(), argv[2]);
	fflush(stdout);

	pid_t tool = fork();
	if (tool < 0)
		return fail("fork failed");
	if (tool == 0) {
		execl(argv[1], argv[1], line.path.c_str(), argv[2],
		    static_cast<char *>(nullptr));
		perror(argv[1]);
		_exit(127);
	}

	for (int i = 0; i < bytes; i++) {
		// The tool sends its first byte after 2 s, then one a pass.
		std::string got = line.receive(1, 5000);
		if (got.empty()) {
			kill(tool, SIGTERM);
			waitpid(tool, nullptr, 0);
			return fail("nothing came from the tool");
		}
		printf("far end: received '%c'\n", got[0]);
		fflush(stdout);
	}
	printf("far end: sending 'X'\n");
	fflush(stdout);
	line.send("X");

	int status = 0;
	if (waitpid(tool, &status, 0) != tool)
		return fail("waitpid failed");
	if (!WIFEXITED(status))
		return fail("the tool did not end by itself");
	printf("far end: ttyrate ended with status %d\n", WEXITSTATUS(status));
	termios2 tio = get_tio2(line.slave);
	printf("far end: the line reports %u bps in, %u bps out\n",
	    tio.c_ispeed, tio.c_ospeed);
	return WEXITSTATUS(status);
}
