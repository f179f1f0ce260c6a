// The tool when the world misbehaves: floods, hang-ups, signals, devices
// that are no serial port, memory checked by valgrind.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "child.h"
#include "e2e.h"
#include "pty.h"
#include "tio2.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

struct TempDir {
	fs::path path;
	TempDir()
	{
		char name[] = "/tmp/ttyrate-test.XXXXXX";
		if (mkdtemp(name) == nullptr)
			throw std::runtime_error("mkdtemp failed");
		path = name;
		fs::permissions(path, fs::perms::owner_all | fs::perms::group_exec |
		    fs::perms::others_exec);
	}
	~TempDir() { fs::remove_all(path); }
};

std::string
contents(const fs::path &file)
{
	std::ifstream in(file, std::ios::binary);
	std::stringstream all;
	all << in.rdbuf();
	return all.str();
}

// A field of /proc/PID/status, in kB.
long
status_kb(pid_t pid, const std::string &field)
{
	std::ifstream in("/proc/" + std::to_string(pid) + "/status");
	for (std::string line; std::getline(in, line);)
		if (line.rfind(field + ":", 0) == 0)
			return std::stol(line.substr(field.size() + 1));
	return -1;
}

// User and system time so far, in clock ticks.
long
cpu_ticks(pid_t pid)
{
	std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
	std::string all((std::istreambuf_iterator<char>(in)), {});
	std::istringstream rest(all.substr(all.rfind(')') + 2));
	std::string field;
	long utime = 0, stime = 0;
	for (int i = 3; i <= 15 && rest >> field; i++) {
		if (i == 14)
			utime = std::stol(field);
		if (i == 15)
			stime = std::stol(field);
	}
	return utime + stime;
}

// ---- a far end that floods ------------------------------------------------

TEST(Flood, OneByteAPassAndXOnlyWhenRead)
{
	const size_t before_x = 8000;
	Pty line;
	Child tool(FAST, {"ttyrate", line.path, "250000"}, true);
	ASSERT_EQ(tool.next_pause(), 2);
	line.send(std::string(before_x, 'a') + "X" + std::string(100, 'b'));
	long rss_early = 0;
	for (size_t pass = 1; pass <= before_x; pass++) {
		tool.release();
		ASSERT_EQ(tool.next_pause(), 1) << "pass " << pass;
		if (pass == 10)
			rss_early = status_kb(tool.pid, "VmRSS");
		// The line must be read too, or the tool's writes would fill it.
		if (pass % 1000 == 0) {
			ASSERT_EQ(line.drain(), cycle(pass).substr(pass - 1000));
		}
	}
	EXPECT_LE(status_kb(tool.pid, "VmRSS"), rss_early) << "memory grew";
	tool.release();
	EXPECT_EQ(tool.wait(), 0) << "the pass that reads the X ends the test";
	EXPECT_EQ(line.drain(), cycle(before_x + 1).substr(before_x));
	EXPECT_EQ(tool.stdout_text(), CHANGED + START);
	EXPECT_EQ(tool.stderr_text(), "");
	// What came after the X is still queued: nothing was read past it.
	EXPECT_EQ(read_ready(line.slave), std::string(100, 'b'));
}

// ---- a far end that hangs up, in real time ------------------------------

TEST(HangUp, ReportsEachWriteWithoutSpinning)
{
	Pty line;
	Child tool(TOOL, {"ttyrate", line.path, "250000"});
	ASSERT_EQ(line.receive(1, 4000), "0");
	line.hang_up();
	long ticks = cpu_ticks(tool.pid);
	std::this_thread::sleep_for(milliseconds(3500));
	// One failed write a second, and next to no CPU meanwhile.
	EXPECT_LE(cpu_ticks(tool.pid) - ticks, 5);
	std::string out = tool.stdout_text();
	EXPECT_EQ(out, CHANGED + START + [] {
		std::string lines;
		for (int i = 0; i < 3; i++)
			lines += WRITE_EIO;
		return lines;
	}());
	EXPECT_EQ(tool.stderr_text(), "");
	EXPECT_EQ(tool.wait(0), 128 + SIGKILL) << "still running";
}

// ---- stopped and continued inside the wait ------------------------------

struct StopContCase {
	std::string name;
	std::string while_stopped;	// sent by the far end meanwhile
	int status;			// -1: the test goes on to its pause
};

void
PrintTo(const StopContCase &c, std::ostream *os)
{
	*os << c.name;
}

class StopCont : public testing::TestWithParam<StopContCase> {};

TEST_P(StopCont, TheWaitGoesOn)
{
	const StopContCase &c = GetParam();
	Pty line;
	Child tool(FAST, {"ttyrate", line.path, "250000"}, true);
	ASSERT_EQ(tool.next_pause(), 2);
	tool.release();
	ASSERT_EQ(line.receive(1, 2000), "0");
	std::this_thread::sleep_for(milliseconds(100));	// inside the wait
	ASSERT_EQ(kill(tool.pid, SIGSTOP), 0);
	std::this_thread::sleep_for(milliseconds(300));
	if (!c.while_stopped.empty())
		line.send(c.while_stopped);
	ASSERT_EQ(kill(tool.pid, SIGCONT), 0);
	if (c.status < 0)
		EXPECT_EQ(tool.next_pause(), 1);
	else
		EXPECT_EQ(tool.wait(), c.status);
	EXPECT_EQ(tool.stderr_text(), "") << "no select error";
	EXPECT_EQ(tool.stdout_text(), CHANGED + START);
}

INSTANTIATE_TEST_SUITE_P(FarEnd, StopCont, testing::Values(
    StopContCase{"silent", "", -1},
    StopContCase{"x_while_stopped", "X", 0}),
    [](const auto &info) { return info.param.name; });

// ---- ended from outside: the default end, and the speed stays ------------

class EndedBy : public testing::TestWithParam<int> {};

TEST_P(EndedBy, TheSpeedStaysInForce)
{
	Pty line;
	Child tool(FAST, {"ttyrate", line.path, "250000"}, true);
	ASSERT_EQ(tool.next_pause(), 2);
	tool.release();
	ASSERT_EQ(tool.next_pause(), 1);
	ASSERT_EQ(kill(tool.pid, GetParam()), 0);
	EXPECT_EQ(tool.wait(), 128 + GetParam());
	termios2 tio = get_tio2(line.slave);
	EXPECT_EQ(tio.c_ospeed, 250000u);
	EXPECT_EQ(tio.c_ispeed, 250000u);
}

INSTANTIATE_TEST_SUITE_P(Signal, EndedBy, testing::Values(SIGTERM, SIGINT),
    [](const auto &info) { return info.param == SIGTERM ? "SIGTERM" : "SIGINT"; });

// ---- devices that are no serial port ------------------------------------

struct NotSerialCase {
	std::string name;
	std::function<std::string(const TempDir &)> make;	// the path
	std::string holds;	// what the file holds after three passes
};

void
PrintTo(const NotSerialCase &c, std::ostream *os)
{
	*os << c.name;
}

class NotSerial : public testing::TestWithParam<NotSerialCase> {};

// The speed step fails, the link test runs all the same and never ends.
TEST_P(NotSerial, ReportsTheSpeedStepAndTestsOn)
{
	const NotSerialCase &c = GetParam();
	TempDir dir;
	const std::string path = c.make(dir);
	Child tool(FAST, {"ttyrate", path, "250000"}, true);
	EXPECT_EQ(tool.next_pause(), 2);
	for (int pass = 1; pass <= 3; pass++) {
		tool.release();
		EXPECT_EQ(tool.next_pause(), 1) << "pass " << pass;
	}
	EXPECT_EQ(tool.stderr_text(), NOT_A_TTY);
	EXPECT_EQ(tool.stdout_text(), START);
	if (!c.holds.empty()) {
		EXPECT_EQ(contents(path), c.holds);
	}
}

INSTANTIATE_TEST_SUITE_P(Devices, NotSerial, testing::Values(
    NotSerialCase{"dev_null", [](const TempDir &) { return "/dev/null"; }, ""},
    NotSerialCase{"file_named_with_spaces", [](const TempDir &d) {
	    std::string path = d.path / "a plain file";
	    std::ofstream(path).put('\n');
	    return path;
    }, "012"}),
    [](const auto &info) { return info.param.name; });

// A FIFO opened for reading and writing is a loopback: the tool reads its
// own cycle and ends when its own "X" comes round, in pass 41.
TEST(NotSerialFifo, EndsOnItsOwnX)
{
	TempDir dir;
	const std::string path = dir.path / "loop back";
	ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
	Child tool(FAST, {"ttyrate", path, "250000"});
	EXPECT_EQ(tool.wait(), 0);
	std::vector<int> pauses(41, 1);
	pauses[0] = 2;
	EXPECT_EQ(tool.pauses(), pauses);
	EXPECT_EQ(tool.stderr_text(), NOT_A_TTY);
	EXPECT_EQ(tool.stdout_text(), START);
}

// A device the user may not open; as root, the tool runs as nobody, from
// a copy that nobody can reach wherever the build tree lies.
TEST(NotOpened, PermissionDenied)
{
	TempDir dir;
	const std::string path = dir.path / "ttyS9";
	const std::string tool_copy = dir.path / "ttyrate";
	std::ofstream(path).put('\n');
	fs::permissions(path, geteuid() == 0 ? fs::perms::owner_read |
	    fs::perms::owner_write : fs::perms::none);
	fs::copy_file(FAST, tool_copy);
	fs::permissions(tool_copy, fs::perms::owner_all | fs::perms::group_exec |
	    fs::perms::others_exec | fs::perms::group_read | fs::perms::others_read);
	auto unprivileged = [] {
		if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
			_exit(123);
	};
	Child tool(tool_copy, {"ttyrate", path, "250000"}, false, unprivileged);
	EXPECT_EQ(tool.wait(), 1);
	EXPECT_EQ(tool.stderr_text(), path + ": Permission denied\n");
	EXPECT_EQ(tool.stdout_text(), "");
	EXPECT_TRUE(tool.pauses().empty());
}

// ---- the whole run under valgrind ---------------------------------------

#ifndef TTYRATE_SANITIZED
TEST(Valgrind, NoErrorsFromStartToX)
{
	Pty line;
	line.send("X");
	Child tool("/usr/bin/valgrind", {"valgrind", "-q", "--error-exitcode=99",
	    "--leak-check=full", "--errors-for-leak-kinds=all", TOOL, line.path,
	    "250000"});
	EXPECT_EQ(tool.wait(30000), 0);
	EXPECT_EQ(tool.stdout_text(), CHANGED + START);
	EXPECT_EQ(tool.stderr_text(), "");
}
#endif

} // namespace
