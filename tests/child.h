// The tool run as a child process with its output on pipes.
#ifndef CHILD_H
#define CHILD_H

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

struct Child {
	pid_t pid = -1;
	int out = -1;		// the tool's standard output
	int err = -1;		// its standard error
	int log = -1;		// one line per pause: its length in seconds
	int gate = -1;		// one byte lets one pause end
	int status = -1;	// exit status, or 128 + signal

	// argv[0] is the name the tool is invoked by; `setup` runs in the
	// child just before exec.
	Child(const std::string &binary, const std::vector<std::string> &argv,
	    bool gated = false, const std::function<void()> &setup = nullptr);
	~Child();
	Child(const Child &) = delete;
	Child &operator=(const Child &) = delete;

	// Waits for the next pause and returns its length, -1 if none came.
	int next_pause(int timeout_ms = 5000);
	// Lets the current pause end; false when the tool has already ended.
	bool release();
	// Waits for the end (killing the child after timeout_ms); the status.
	int wait(int timeout_ms = 5000);
	std::string stdout_text();	// what has arrived so far
	std::string stderr_text();
	std::vector<int> pauses();	// all pauses logged so far

private:
	std::string out_text, err_text, log_text;
	size_t log_seen = 0;
	void collect();
};

#endif
