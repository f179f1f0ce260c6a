#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <stdexcept>

#include "child.h"
#include "pty.h"

static void
make_pipe(int fds[2])
{
	if (pipe2(fds, O_CLOEXEC) != 0)
		throw std::runtime_error("pipe2 failed");
}

Child::Child(const std::string &binary, const std::vector<std::string> &argv,
    bool gated, const std::function<void()> &setup)
{
	int o[2], e[2], l[2], g[2];
	// A tool that ended early closes its gate: the release then fails
	// with EPIPE, and the test's next expectation says why, instead of
	// SIGPIPE ending the whole test program.
	signal(SIGPIPE, SIG_IGN);
	make_pipe(o);
	make_pipe(e);
	make_pipe(l);
	make_pipe(g);
	std::vector<char *> args;
	for (const std::string &a : argv)
		args.push_back(const_cast<char *>(a.c_str()));
	args.push_back(nullptr);

	pid = fork();
	if (pid < 0)
		throw std::runtime_error("fork failed");
	if (pid == 0) {
		if (dup2(o[1], 1) < 0 || dup2(e[1], 2) < 0 ||
		    dup2(l[1], 3) < 0 || dup2(g[0], 4) < 0)
			_exit(120);
		// As a shell starts a foreground job: default actions and
		// no signal blocked, whatever the test runner had.
		sigset_t none;
		sigemptyset(&none);
		sigprocmask(SIG_SETMASK, &none, nullptr);
		signal(SIGINT, SIG_DFL);
		signal(SIGTERM, SIG_DFL);
		signal(SIGPIPE, SIG_DFL);
		setenv("TTYRATE_SLEEP_LOG", "1", 1);
		if (gated)
			setenv("TTYRATE_SLEEP_GATE", "1", 1);
		else
			unsetenv("TTYRATE_SLEEP_GATE");
		if (setup)
			setup();
		execv(binary.c_str(), args.data());
		_exit(127);
	}
	close(o[1]);
	close(e[1]);
	close(l[1]);
	close(g[0]);
	out = o[0];
	err = e[0];
	log = l[0];
	gate = g[1];
}

Child::~Child()
{
	if (pid > 0 && status < 0) {
		kill(pid, SIGKILL);
		waitpid(pid, nullptr, 0);
	}
	for (int fd : {out, err, log, gate})
		if (fd >= 0)
			close(fd);
}

void
Child::collect()
{
	out_text += read_ready(out);
	err_text += read_ready(err);
	log_text += read_ready(log);
}

int
Child::next_pause(int timeout_ms)
{
	// A log at end of file reads as ready at once, so count in steps.
	for (int waited = 0; waited <= timeout_ms; waited += 10) {
		collect();
		size_t end = log_text.find('\n', log_seen);
		if (end != std::string::npos) {
			int seconds = atoi(log_text.c_str() + log_seen);
			log_seen = end + 1;
			return seconds;
		}
		wait_readable(log, 10);
	}
	return -1;
}

bool
Child::release()
{
	char go = 'g';
	return write(gate, &go, 1) == 1;
}

int
Child::wait(int timeout_ms)
{
	if (status >= 0)
		return status;
	int raw = 0;
	pid_t done = 0;
	for (int waited = 0; done == 0 && waited < timeout_ms; waited++) {
		collect();
		done = waitpid(pid, &raw, WNOHANG);
		struct timespec ms = {0, 1000000};
		if (done == 0)
			nanosleep(&ms, nullptr);
	}
	if (done == 0) {
		kill(pid, SIGKILL);
		waitpid(pid, &raw, 0);
	}
	collect();
	status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
	return status;
}

std::string
Child::stdout_text()
{
	collect();
	return out_text;
}

std::string
Child::stderr_text()
{
	collect();
	return err_text;
}

std::vector<int>
Child::pauses()
{
	collect();
	std::vector<int> all;
	for (size_t at = 0; at < log_text.size();) {
		size_t end = log_text.find('\n', at);
		if (end == std::string::npos)
			break;
		all.push_back(atoi(log_text.c_str() + at));
		at = end + 1;
	}
	return all;
}
