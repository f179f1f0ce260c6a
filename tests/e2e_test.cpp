// The tool end to end: the real executable, and its build with instant
// pauses, on pseudo-terminals whose master plays the far end.

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "child.h"
#include "e2e.h"
#include "pty.h"
#include "tio2.h"

namespace {

std::string
usage(const std::string &name)
{
	return name + " device speed\n\nSet speed for a serial device.\n"
	    "For instance:\n    " + name + " /dev/ttyUSB0 250000\n";
}

std::string
name_of(const std::string &text)
{
	std::string name;
	for (char c : text)
		name += isalnum(static_cast<unsigned char>(c)) ? c : '_';
	return name;
}

// ---- the command line -------------------------------------------------

struct UsageCase {
	std::string name;
	std::string argv0;
	std::vector<std::string> args;
};

void
PrintTo(const UsageCase &c, std::ostream *os)
{
	*os << c.name;
}

class Usage : public testing::TestWithParam<UsageCase> {};

TEST_P(Usage, PrintsUsageAndEnds255WithoutOpening)
{
	const UsageCase &c = GetParam();
	std::vector<std::string> argv{c.argv0};
	argv.insert(argv.end(), c.args.begin(), c.args.end());
	Child tool(TOOL, argv);
	EXPECT_EQ(tool.wait(), 255);
	EXPECT_EQ(tool.stdout_text(), usage(c.argv0));
	// A device that does not exist is not even looked at.
	EXPECT_EQ(tool.stderr_text(), "");
}

INSTANTIATE_TEST_SUITE_P(Counts, Usage, testing::Values(
    UsageCase{"none", "ttyrate", {}},
    UsageCase{"one", "./bin/ttyrate", {"/nonexistent/tty"}},
    UsageCase{"three", "/opt/odd name", {"/nonexistent/tty", "250000", "x"}}),
    [](const auto &info) { return info.param.name; });

// ---- a device that cannot be opened ------------------------------------

struct OpenCase {
	std::string name;
	std::string path;
	std::string error;
};

void
PrintTo(const OpenCase &c, std::ostream *os)
{
	*os << c.name;
}

class OpenFailure : public testing::TestWithParam<OpenCase> {};

TEST_P(OpenFailure, ReportsThePathAndEnds1AtOnce)
{
	const OpenCase &c = GetParam();
	Child tool(FAST, {"ttyrate", c.path, "250000"});
	EXPECT_EQ(tool.wait(), 1);
	EXPECT_EQ(tool.stderr_text(), c.path + ": " + c.error + "\n");
	EXPECT_EQ(tool.stdout_text(), "");
	EXPECT_TRUE(tool.pauses().empty()) << "no pause, no link test";
}

INSTANTIATE_TEST_SUITE_P(Paths, OpenFailure, testing::Values(
    OpenCase{"missing", "/nonexistent/ttyUSB9", "No such file or directory"},
    OpenCase{"directory", "/", "Is a directory"}),
    [](const auto &info) { return info.param.name; });

// Faults only a dynamic tool can be handed, through a preloaded library.
#ifdef FAULT_PRELOAD_LIB
std::function<void()>
preload(const char *fault, const std::string &value)
{
	return [=] {
		setenv("LD_PRELOAD", FAULT_PRELOAD_LIB, 1);
		setenv(fault, value.c_str(), 1);
	};
}

// The open made, the descriptor cannot be made blocking again: reported
// with the path, as a failing open.
TEST(OpenFailureFcntl, ReportsThePathAndEnds1AtOnce)
{
	Pty line;
	Child tool(FAST, {"ttyrate", line.path, "250000"}, false,
	    preload("TTYRATE_FAULT_SETFL", "-1 0"));
	EXPECT_EQ(tool.wait(), 1);
	EXPECT_EQ(tool.stderr_text(), line.path + ": Invalid argument\n");
	EXPECT_EQ(tool.stdout_text(), "");
	EXPECT_TRUE(tool.pauses().empty()) << "no pause, no link test";
	EXPECT_EQ(line.drain(), "");
}

// A port whose blocking open would wait for a carrier that never comes.
TEST(OpenHeld, TheOpenGoesThroughAtOnce)
{
	Pty line;
	line.send("X");
	Child tool(FAST, {"ttyrate", line.path, "250000"}, false,
	    preload("TTYRATE_FAULT_OPEN_HOLD", line.path));
	EXPECT_EQ(tool.wait(2000), 0);
	EXPECT_EQ(tool.stdout_text(), CHANGED + START);
	EXPECT_EQ(tool.stderr_text(), "");
}

// The port's flags around the read cannot change: reported, and the read
// is never made blocking.
struct FlagCase {
	std::string name;
	std::string fault;	// TTYRATE_FAULT_SETFL
	std::string far_end;
	std::string err;	// after the first pass
	std::string left;	// on the line after the first pass
};

void
PrintTo(const FlagCase &c, std::ostream *os)
{
	*os << c.name;
}

class ReadFlags : public testing::TestWithParam<FlagCase> {};

TEST_P(ReadFlags, AFailureIsReportedAndNothingBlocks)
{
	const FlagCase &c = GetParam();
	Pty line;
	line.send(c.far_end);
	Child tool(FAST, {"ttyrate", line.path, "250000"}, true,
	    preload("TTYRATE_FAULT_SETFL", c.fault));
	EXPECT_EQ(tool.next_pause(), 2);
	tool.release();
	EXPECT_EQ(tool.next_pause(), 1) << "the pass did not go on";
	EXPECT_EQ(tool.stderr_text(), c.err);
	EXPECT_EQ(read_ready(line.slave), c.left);
	EXPECT_EQ(tool.stdout_text(), CHANGED + START);
}

INSTANTIATE_TEST_SUITE_P(Fcntl, ReadFlags, testing::Values(
    FlagCase{"non_blocking_fails", std::to_string(O_NONBLOCK) + " 0", "X",
        "fcntl: Invalid argument\n", "X"},
    FlagCase{"blocking_again_fails", "0 1", "aX", "fcntl: Invalid argument\n", "X"}),
    [](const auto &info) { return info.param.name; });
#endif

// The test side: releasing a tool that has already ended fails, and the
// test program lives on to say so.
TEST(OpenFailureGated, ReleaseAfterTheEndFails)
{
	Child tool(FAST, {"ttyrate", "/nonexistent/ttyUSB9", "250000"}, true);
	EXPECT_EQ(tool.wait(), 1);
	EXPECT_FALSE(tool.release());
}

// ---- runs that end on "X" ----------------------------------------------

struct StopCase {
	std::string name;
	std::string far_end;	// queued on the line before the tool starts
	size_t passes;		// the pass that reads "X"
	std::function<void()> setup = nullptr;	// in the tool's process
};

void
PrintTo(const StopCase &c, std::ostream *os)
{
	*os << c.name;
}

class Stop : public testing::TestWithParam<StopCase> {};

TEST_P(Stop, EndsZeroInThePassThatReadsX)
{
	const StopCase &c = GetParam();
	Pty line;
	line.send(c.far_end);
	Child tool(FAST, {"ttyrate", line.path, "250000"}, false, c.setup);
	ASSERT_EQ(tool.wait(), 0);
	EXPECT_EQ(tool.stdout_text(), CHANGED + START);
	EXPECT_EQ(tool.stderr_text(), "");
	const std::string sent = line.drain();
	EXPECT_EQ(sent, cycle(c.passes));
	if (sent.size() > 80) {
		EXPECT_EQ(sent[79], '\x7f') << "the 80th byte";
		EXPECT_EQ(sent[80], '0') << "the 81st byte";
	}
	// 2 s before the test, 1 s after every pass but the last.
	std::vector<int> pauses(c.passes, 1);
	pauses[0] = 2;
	EXPECT_EQ(tool.pauses(), pauses);
}

INSTANTIATE_TEST_SUITE_P(FarEnd, Stop, testing::Values(
    StopCase{"x_at_once", "X", 1},
    StopCase{"three_bytes_then_x", "abcX", 4},
    StopCase{"lower_case_x_goes_on", "xX", 2},
    StopCase{"a_hundred_passes", std::string(100, 'a') + "X", 101},
    // With standard input closed the port's descriptor is 0, a valid one.
    StopCase{"port_at_descriptor_0", "aX", 2, [] { close(0); }}),
    [](const auto &info) { return info.param.name; });

// ---- the speed argument, as the port reports it afterwards ---------------

struct SpeedCase {
	std::string text;
	unsigned speed;
};

void
PrintTo(const SpeedCase &c, std::ostream *os)
{
	*os << testing::PrintToString(c.text);
}

class Speed : public testing::TestWithParam<SpeedCase> {};

TEST_P(Speed, TheLineRunsAtTheConvertedSpeed)
{
	const SpeedCase &c = GetParam();
	Pty line;
	line.send("X");
	Child tool(FAST, {"ttyrate", line.path, c.text});
	ASSERT_EQ(tool.wait(), 0);
	EXPECT_EQ(tool.stdout_text(), CHANGED + START);
	termios2 tio = get_tio2(line.slave);
	EXPECT_EQ(tio.c_ospeed, c.speed);
	EXPECT_EQ(tio.c_ispeed, c.speed);
	EXPECT_EQ(tio.c_cflag & (CBAUD | CIBAUD), static_cast<tcflag_t>(BOTHER));
}

INSTANTIATE_TEST_SUITE_P(Text, Speed, testing::Values(
    SpeedCase{"250000", 250000},
    SpeedCase{"  +250000", 250000},
    SpeedCase{"\t\n\v\f\r 74880", 74880},
    SpeedCase{"250000baud", 250000},
    SpeedCase{"00031250", 31250},
    SpeedCase{"baud", 0},
    SpeedCase{"", 0},
    SpeedCase{"+-5", 0},
    SpeedCase{"0x3D090", 0},
    SpeedCase{"-1", 4294967295u},
    SpeedCase{"2147483647", 2147483647u},
    SpeedCase{"2147483648", 2147483647u},
    SpeedCase{"99999999999999999999", 2147483647u},
    SpeedCase{"-2147483648", 2147483648u},
    SpeedCase{"-99999999999999999999", 2147483648u}),
    [](const auto &info) { return "s" + name_of(info.param.text); });

// Every setting but the speed is as the line had it; an input speed set
// apart from the output speed follows the new one.
TEST(Settings, AllButTheSpeedStayAsTheyWere)
{
	Pty line;
	termios2 before = get_tio2(line.slave);
	before.c_iflag |= IGNPAR | INPCK | IXOFF | IMAXBEL;
	before.c_oflag |= OPOST | ONLCR;
	before.c_lflag |= NOFLSH | ECHOE | ECHOK;
	before.c_cflag &= ~static_cast<tcflag_t>(CBAUD | CIBAUD | CSIZE);
	before.c_cflag |= B9600 | (B9600 << IBSHIFT) | CS7 | PARENB | PARODD |
	    CSTOPB | CRTSCTS | CLOCAL | HUPCL;
	before.c_cc[VINTR] = 1;
	before.c_cc[VQUIT] = 2;
	before.c_cc[VERASE] = 3;
	before.c_cc[VKILL] = 4;
	before.c_cc[VEOF] = 5;
	set_tio2(line.slave, before);
	before = get_tio2(line.slave);
	ASSERT_EQ(before.c_ispeed, 9600u);
	line.send("X");

	Child tool(FAST, {"ttyrate", line.path, "250000"});
	ASSERT_EQ(tool.wait(), 0);
	EXPECT_EQ(tool.stdout_text(), CHANGED + START);

	termios2 after = get_tio2(line.slave);
	EXPECT_EQ(after.c_iflag, before.c_iflag);
	EXPECT_EQ(after.c_oflag, before.c_oflag);
	EXPECT_EQ(after.c_cflag, (before.c_cflag & ~static_cast<tcflag_t>(
	    CBAUD | CIBAUD)) | BOTHER);
	EXPECT_EQ(after.c_lflag, before.c_lflag);
	EXPECT_EQ(after.c_line, before.c_line);
	for (int i = 0; i < NCCS; i++)
		EXPECT_EQ(after.c_cc[i], before.c_cc[i]) << "c_cc[" << i << "]";
	EXPECT_EQ(after.c_ispeed, 250000u);
	EXPECT_EQ(after.c_ospeed, 250000u);
}

// ---- runs that go on: the test holds the tool at each pause -------------

// Standard output is a pipe here, fully buffered: each line must still
// be there when it happens.
TEST(Runs, MessagesReachAPipeWhenTheyHappen)
{
	Pty line;
	line.send("x");
	Child tool(FAST, {"ttyrate", line.path, "250000"}, true);
	EXPECT_EQ(tool.next_pause(), 2);
	EXPECT_EQ(tool.stdout_text(), CHANGED);
	EXPECT_EQ(line.drain(), "");
	tool.release();
	EXPECT_EQ(tool.next_pause(), 1);
	EXPECT_EQ(tool.stdout_text(), CHANGED + START);
	for (int pass = 2; pass <= 3; pass++) {
		tool.release();
		EXPECT_EQ(tool.next_pause(), 1);
	}
	EXPECT_EQ(line.drain(), "012") << "a lone \"x\" does not stop the test";
	EXPECT_EQ(tool.stderr_text(), "");
}

TEST(Runs, FarEndHangsUp)
{
	Pty line;
	Child tool(FAST, {"ttyrate", line.path, "250000"}, true);
	EXPECT_EQ(tool.next_pause(), 2);
	line.hang_up();
	std::string out = CHANGED + START;
	for (int pass = 1; pass <= 3; pass++) {
		tool.release();
		EXPECT_EQ(tool.next_pause(), 1) << "pass " << pass;
		out += WRITE_EIO;
		EXPECT_EQ(tool.stdout_text(), out) << "pass " << pass;
	}
	EXPECT_EQ(tool.stderr_text(), "");
}

// A line that holds its output back stalls the write, which goes on when
// the line is released: the port blocks, whatever the open needed.
TEST(Runs, StalledLineHoldsTheWrite)
{
	Pty line;
	Child tool(FAST, {"ttyrate", line.path, "250000"}, true);
	EXPECT_EQ(tool.next_pause(), 2);
	line.hold_output(true);
	tool.release();
	EXPECT_EQ(tool.next_pause(300), -1) << "the pass went on";
	EXPECT_EQ(line.drain(), "");
	line.hold_output(false);
	EXPECT_EQ(line.receive(1, 1000), "0");
	line.send("X");
	EXPECT_EQ(tool.wait(), 0);
	EXPECT_EQ(tool.stdout_text(), CHANGED + START);
	EXPECT_EQ(tool.stderr_text(), "");
}

// In the instant-pause build a silent pass is the wait alone: 1.1 s, with
// the time-out filled afresh for every wait.
TEST(Runs, EachWaitLasts1100ms)
{
	using clock = std::chrono::steady_clock;
	Pty line;
	Child tool(FAST, {"ttyrate", line.path, "250000"});
	ASSERT_EQ(line.receive(1, 2000), "0");
	std::vector<long> waits;
	for (const char *next : {"1", "2"}) {
		clock::time_point t = clock::now();
		ASSERT_EQ(line.receive(1, 2000), next);
		waits.push_back(std::chrono::duration_cast<
		    std::chrono::milliseconds>(clock::now() - t).count());
	}
	line.send("X");
	EXPECT_EQ(tool.wait(3000), 0);
	for (long ms : waits) {
		EXPECT_GE(ms, 1070);
		EXPECT_LE(ms, 1130);
	}
}

TEST(Runs, PortAboveDescriptor1023)
{
	Pty line;
	line.send("X");
	// Descriptors 0..1023 are taken, so the tool's open returns 1024.
	auto crowd = [] {
		struct rlimit room = {2048, 2048};
		int null = open("/dev/null", O_RDWR);
		if (setrlimit(RLIMIT_NOFILE, &room) != 0 || null < 0)
			_exit(121);
		for (int fd = 5; fd < 1024; fd++)
			if (fd != null && dup2(null, fd) != fd)
				_exit(122);
	};
	Child tool(FAST, {"ttyrate", line.path, "250000"}, true, crowd);
	EXPECT_EQ(tool.next_pause(), 2);
	EXPECT_EQ(tool.stdout_text(), CHANGED);
	std::string err;
	for (int pass = 1; pass <= 2; pass++) {
		tool.release();
		EXPECT_EQ(tool.next_pause(), 1) << "pass " << pass;
		err += "select error!!: Bad file descriptor\n";
	}
	EXPECT_EQ(tool.stderr_text(), err);
	EXPECT_EQ(line.drain(), "01");
}

// ---- a port shared with another program -------------------------------

// Another reader (a getty, a cat left running) takes bytes between the
// tool's wait and its read; the far end answers every byte.  The passes
// go on, none longer than one wait.
TEST(SharedPort, TheCycleGoesOnWhenAnotherReaderTakesTheByte)
{
	Pty line;
	pid_t reader = fork();
	ASSERT_GE(reader, 0);
	if (reader == 0) {
		char c;
		while (read(line.slave, &c, 1) >= 0)
			;
		_exit(0);
	}
	Child tool(FAST, {"ttyrate", line.path, "250000"});
	std::string sent;
	for (int pass = 0; pass < 12; pass++) {
		std::string byte = line.receive(1, 1500);
		if (byte.empty())
			break;
		sent += byte;
		line.send(".");
	}
	kill(reader, SIGKILL);
	waitpid(reader, nullptr, 0);
	EXPECT_EQ(sent, cycle(12));
	line.send("X");
	EXPECT_EQ(tool.wait(3000), 0);
	EXPECT_EQ(tool.stderr_text(), "");
}

// Started as a session leader without a terminal, the tool does not take
// the port as its controlling terminal: a ^C from the far end on a line
// in canonical mode does not end it.
TEST(SessionLeader, ThePortIsNoControllingTerminal)
{
	Pty line(false);
	Child tool(FAST, {"ttyrate", line.path, "250000"}, true,
	    [] { setsid(); });
	ASSERT_EQ(tool.next_pause(), 2);
	std::ifstream stat("/proc/" + std::to_string(tool.pid) + "/stat");
	std::string all((std::istreambuf_iterator<char>(stat)), {});
	std::istringstream fields(all.substr(all.rfind(')') + 2));
	std::string state, ppid, pgrp, session, tty_nr;
	fields >> state >> ppid >> pgrp >> session >> tty_nr;
	EXPECT_EQ(session, std::to_string(tool.pid)) << "not a session leader";
	EXPECT_EQ(tty_nr, "0");
	line.send("\x03");
	ASSERT_TRUE(tool.release());
	EXPECT_EQ(tool.next_pause(), 1) << "ended by the far end's ^C";
	line.send("X\n");
	ASSERT_TRUE(tool.release());
	EXPECT_EQ(tool.wait(), 0);
	EXPECT_EQ(tool.stdout_text(), CHANGED + START);
}

// ---- the real pauses ---------------------------------------------------

// 2 s to the first byte, 2.1 s for a pass the far end leaves silent, 1 s
// for a pass it answers at once, and an "X" ends the tool within its wait.
TEST(RealTime, PausesAndWait)
{
	using clock = std::chrono::steady_clock;
	auto ms_since = [](clock::time_point t) {
		return std::chrono::duration_cast<std::chrono::milliseconds>(
		    clock::now() - t).count();
	};
	Pty line;
	clock::time_point start = clock::now();
	Child tool(TOOL, {"ttyrate", line.path, "250000"});

	ASSERT_EQ(line.receive(1, 4000), "0");
	long first = ms_since(start);
	clock::time_point t = clock::now();
	ASSERT_EQ(line.receive(1, 4000), "1");
	long silent = ms_since(t);
	line.send("a");
	t = clock::now();
	ASSERT_EQ(line.receive(1, 4000), "2");
	long answered = ms_since(t);
	t = clock::now();
	line.send("X");
	EXPECT_EQ(tool.wait(3000), 0);
	long stop = ms_since(t);

	EXPECT_GE(first, 1950);
	EXPECT_LT(first, 2400);
	EXPECT_GE(silent, 2050);
	EXPECT_LT(silent, 2300);
	EXPECT_GE(answered, 950);
	EXPECT_LT(answered, 1200);
	EXPECT_LT(stop, 200);
	EXPECT_EQ(tool.stdout_text(), CHANGED + START);
	EXPECT_EQ(tool.stderr_text(), "");
}

} // namespace
