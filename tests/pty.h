// A pseudo-terminal pair: the test holds the master as the far end, the
// tool opens the slave by its path.
#ifndef PTY_H
#define PTY_H

#include <string>

struct Pty {
	int master = -1;
	int slave = -1;		// kept open so the line keeps its settings
	std::string path;

	// The line in raw mode without echo, or as a new pty starts: canonical,
	// with echo and signal characters.
	explicit Pty(bool raw = true);
	~Pty();
	Pty(const Pty &) = delete;
	Pty &operator=(const Pty &) = delete;

	void send(const std::string &bytes);
	// What the tool sent: waits up to timeout_ms for `count` bytes.
	std::string receive(size_t count, int timeout_ms);
	// Everything the tool has sent so far.
	std::string drain();
	void hang_up();
	// The line holds the tool's output back, as flow control does, or
	// lets it go again.
	void hold_output(bool held);
};

// Waits up to timeout_ms for fd to turn readable; true when it did.
bool wait_readable(int fd, int timeout_ms);
// Whatever fd holds now, read without waiting (up to end of file).
std::string read_ready(int fd);

#endif
