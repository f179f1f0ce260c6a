// Peak resident set of a command, for the benchmark:
//
//	peakrss CMD [ARG...]	prints the command's peak RSS in kB
//
// The peak is the command's VmHWM, read from /proc as the command ends
// (stopped there by ptrace, its memory still mapped).  The rusage of a
// child will not do: it counts the process the child was forked from, and
// at exit the kernel reads its own approximate counters, which give 0 for
// a process of a few pages.

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

static long
hwm_kb(pid_t pid)
{
	char path[64], line[256];
	long kb = -1;
	snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(pid));
	FILE *f = fopen(path, "r");
	if (f == nullptr)
		return -1;
	while (fgets(line, sizeof line, f) != nullptr)
		if (strncmp(line, "VmHWM:", 6) == 0)
			kb = atol(line + 6);
	fclose(f);
	return kb;
}

int
main(int argc, char *argv[])
{
	if (argc < 2) {
		fprintf(stderr, "usage: peakrss CMD [ARG...]\n");
		return 2;
	}
	pid_t pid = fork();
	if (pid < 0) {
		perror("fork");
		return 1;
	}
	if (pid == 0) {
		int null = open("/dev/null", O_WRONLY);
		if (null < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0 ||
		    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
			_exit(126);
		execv(argv[1], argv + 1);
		_exit(127);
	}
	long peak = -1;
	int status = 0;
	bool started = false;
	while (waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {
		int sig = WSTOPSIG(status);
		if (!started && sig == SIGTRAP) {
			// Stopped at the exec: from here on, stop at the exit.
			started = true;
			if (ptrace(PTRACE_SETOPTIONS, pid, nullptr,
			    PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL) != 0) {
				perror("ptrace");
				return 1;
			}
			sig = 0;
		} else if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
			peak = hwm_kb(pid);
			sig = 0;
		}
		if (ptrace(PTRACE_CONT, pid, nullptr, sig) != 0) {
			perror("ptrace");
			return 1;
		}
	}
	if (peak < 0) {
		fprintf(stderr, "peakrss: no peak read for %s\n", argv[1]);
		return 1;
	}
	printf("%ld\n", peak);
	return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
