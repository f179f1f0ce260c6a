// Runs inside the emulated ARM board, beside the tool.
//
//	boardcheck line DEV		the line's settings as the kernel reports them
//	boardcheck speeds TOOL TEXT...	the tool on a pty per speed text, the
//					speed the pty then reports
//	boardcheck cycle TOOL PASSES	the tool on a pty with PASSES-1 bytes and
//					"X" queued, the bytes it sent
//	boardcheck exec PROG ARG...	PROG with the default actions of SIGINT
//					and SIGQUIT, which a shell's background
//					job ignores

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "pty.h"
#include "tio2.h"

static pid_t
spawn(const char *tool, const std::string &path, const char *speed)
{
	pid_t pid = fork();
	if (pid == 0) {
		freopen("/dev/null", "w", stdout);
		execl(tool, tool, path.c_str(), speed, static_cast<char *>(nullptr));
		_exit(127);
	}
	return pid;
}

static int
status_of(pid_t pid)
{
	int raw = 0;
	if (pid < 0 || waitpid(pid, &raw, 0) != pid)
		return -1;
	return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

static int
line(const char *dev)
{
	// Without carrier a blocking open of a -clocal port would never end.
	int fd = open(dev, O_RDWR | O_NONBLOCK | O_NOCTTY);
	if (fd < 0) {
		perror(dev);
		return 1;
	}
	termios2 t = get_tio2(fd);
	printf("ispeed=%u ospeed=%u icanon=%d echo=%d clocal=%d\n", t.c_ispeed,
	    t.c_ospeed, (t.c_lflag & ICANON) != 0, (t.c_lflag & ECHO) != 0,
	    (t.c_cflag & CLOCAL) != 0);
	return 0;
}

// All at once: each run lasts its 2 s pause.
static int
speeds(const char *tool, int count, char **texts)
{
	std::vector<std::unique_ptr<Pty>> lines;
	std::vector<pid_t> pids;
	for (int i = 0; i < count; i++) {
		lines.emplace_back(new Pty);
		lines.back()->send("X");
		pids.push_back(spawn(tool, lines.back()->path, texts[i]));
	}
	for (int i = 0; i < count; i++) {
		int status = status_of(pids[i]);
		termios2 t = get_tio2(lines[i]->slave);
		printf("speed \"%s\": %u in, %u out, status %d\n", texts[i],
		    t.c_ispeed, t.c_ospeed, status);
	}
	return 0;
}

static int
cycle(const char *tool, int passes)
{
	Pty pty;
	pty.send(std::string(static_cast<size_t>(passes - 1), 'a') + "X");
	int status = status_of(spawn(tool, pty.path, "250000"));
	std::string sent = pty.drain();
	printf("cycle: %zu bytes, status %d:", sent.size(), status);
	for (size_t i : {0, 78, 79, 80})
		if (i < sent.size())
			printf(" %zu:%02x", i + 1, static_cast<unsigned char>(sent[i]));
	printf("\n");
	return 0;
}

static int
exec_default(char **argv)
{
	signal(SIGINT, SIG_DFL);
	signal(SIGQUIT, SIG_DFL);
	execvp(argv[0], argv);
	perror(argv[0]);
	return 127;
}

int
main(int argc, char *argv[])
{
	if (argc >= 3 && strcmp(argv[1], "exec") == 0)
		return exec_default(argv + 2);
	if (argc == 3 && strcmp(argv[1], "line") == 0)
		return line(argv[2]);
	if (argc >= 4 && strcmp(argv[1], "speeds") == 0)
		return speeds(argv[2], argc - 3, argv + 3);
	if (argc == 4 && strcmp(argv[1], "cycle") == 0)
		return cycle(argv[2], atoi(argv[3]));
	fprintf(stderr, "usage: boardcheck line DEV | speeds TOOL TEXT... | "
	    "cycle TOOL PASSES | exec PROG ARG...\n");
	return 2;
}
