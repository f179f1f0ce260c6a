// The link test's two port operations on a pty.

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>

#include "link_test.h"
#include "pty.h"

namespace {

struct Captured {
	ssize_t result;
	std::string out, err;
};

template <typename F>
Captured
capture(F f)
{
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	ssize_t r = f();
	std::string out = testing::internal::GetCapturedStdout();
	return {r, out, testing::internal::GetCapturedStderr()};
}

TEST(PortWrite, SendsOneByteSilently)
{
	Pty line;
	char byte = 'A';
	Captured c = capture([&] { return port_write(line.slave, &byte, 1); });
	EXPECT_EQ(c.result, 1);
	EXPECT_EQ(c.out, "");
	EXPECT_EQ(line.receive(1, 1000), "A");
}

TEST(PortWrite, ReportsAFailureOnStandardOutput)
{
	Pty line;
	line.hang_up();
	char byte = 'A';
	struct {
		int fd;
		std::string out;
	} cases[] = {
		{line.slave, "write failed! (Input/output error)\n"},
		{-1, "write failed! (Bad file descriptor)\n"},
	};
	for (const auto &w : cases) {
		Captured c = capture([&] { return port_write(w.fd, &byte, 1); });
		EXPECT_EQ(c.result, -1);
		EXPECT_EQ(c.out, w.out);
		EXPECT_EQ(c.err, "");
	}
}

// Each case: what the far end does, the wait's result, the byte read.
struct ReadCase {
	std::string name;
	std::string queued;	// on the line before the wait
	bool hang_up;
	ssize_t result;
	bool times_out;		// or returns at once
	char byte;		// 0: the buffer is left as it was
	std::string left;	// still queued afterwards
};

void
PrintTo(const ReadCase &c, std::ostream *os)
{
	*os << c.name;
}

class ReadTimeout : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadTimeout, ReadsAtMostOneByte)
{
	const ReadCase &c = GetParam();
	Pty line;
	line.send(c.queued);
	if (c.hang_up)
		line.hang_up();
	char buffer = '\0';
	struct timeval timeout = {0, 50000};
	auto start = std::chrono::steady_clock::now();
	Captured r = capture([&] {
		return port_read_timeout(line.slave, &buffer, 1, &timeout);
	});
	auto took = std::chrono::steady_clock::now() - start;

	EXPECT_EQ(r.result, c.result);
	EXPECT_EQ(buffer, c.byte);
	EXPECT_EQ(r.out, "");
	EXPECT_EQ(r.err, "");
	if (c.times_out)
		EXPECT_GE(took, std::chrono::milliseconds(45));
	else
		EXPECT_LT(took, std::chrono::milliseconds(45));
	if (!c.hang_up) {
		// What was not read is still there for the next pass.
		EXPECT_EQ(read_ready(line.slave), c.left);
	}
}

INSTANTIATE_TEST_SUITE_P(FarEnd, ReadTimeout, testing::Values(
    ReadCase{"byte_waiting", "QR", false, 1, false, 'Q', "R"},
    ReadCase{"silent", "", false, 0, true, '\0', ""},
    // Readable at once, but at end of file.
    ReadCase{"hung_up", "", true, 0, false, '\0', ""}),
    [](const auto &info) { return info.param.name; });

TEST(ReadTimeoutAtEndOfFile, ReturnsZeroAtOnce)
{
	int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
	ASSERT_GE(null, 0);
	char buffer = 'k';
	struct timeval timeout = {5, 0};
	auto start = std::chrono::steady_clock::now();
	Captured r = capture([&] {
		return port_read_timeout(null, &buffer, 1, &timeout);
	});
	EXPECT_LT(std::chrono::steady_clock::now() - start,
	    std::chrono::milliseconds(500)) << "waited for the time-out";
	EXPECT_EQ(r.result, 0);
	EXPECT_EQ(buffer, 'k');
	EXPECT_EQ(r.err, "");
	close(null);
}

// A failing wait, and descriptors that do not fit the descriptor set:
// reported, nothing read, and no bit set outside the set.
TEST(ReadTimeoutFailure, ReportsTheWait)
{
	Pty line;
	line.send("X");
	struct rlimit was;
	ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &was), 0);
	struct rlimit room = {4096, was.rlim_max > 4096 ? was.rlim_max : 4096};
	ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &room), 0);
	ASSERT_EQ(dup2(line.slave, 1024), 1024);
	ASSERT_EQ(dup2(line.slave, 4000), 4000);
	const int closed = 1000;
	ASSERT_EQ(fcntl(closed, F_GETFD), -1);

	for (int fd : {closed, -1, 1024, 4000}) {
		char buffer = '\0';
		struct timeval timeout = {0, 50000};
		Captured r = capture([&] {
			return port_read_timeout(fd, &buffer, 1, &timeout);
		});
		EXPECT_EQ(r.result, -1) << "fd " << fd;
		EXPECT_EQ(r.err, "select error!!: Bad file descriptor\n") << "fd " << fd;
		EXPECT_EQ(buffer, '\0') << "fd " << fd;
	}
	close(1024);
	close(4000);
	EXPECT_EQ(setrlimit(RLIMIT_NOFILE, &was), 0);
	EXPECT_EQ(read_ready(line.slave), "X");
}

} // namespace
