// set_port_speed on a pty, with the kernel's answers bent where a pty
// cannot show what a UART driver does.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "fake_ioctl.h"
#include "port_speed.h"
#include "pty.h"
#include "tio2.h"

namespace {

using Requests = std::vector<std::string>;
const Requests GET = {"TCGETS2"};
const Requests GET_SET = {"TCGETS2", "TCSETS2"};
const Requests GET_SET_GET = {"TCGETS2", "TCSETS2", "TCGETS2"};
// Both speed fields sit in c_cflag, so they are cleared together: a bit left over in either would
// change how the kernel reads the line's speed.
const tcflag_t SPEED_CODES = CBAUD | CIBAUD;

struct Case {
	std::string name;
	tcflag_t codes;		// the line's speed codes beforehand
	int speed;
	// Counted from 0 over the three requests: 0 fails the first read, 1 the apply, 2 the
	// read-back. The failed request still belongs in the expected list, so 1 goes with GET_SET.
	int fail_call;		// -1: none
	int fail_errno;
	// Null in the rows where the pty's own answer is to stand.
	std::function<void(termios2 &)> read_back;
	int result;
	std::string out;
	std::string err;
	Requests requests;
};

// googletest finds this by argument-dependent lookup and prints the name for a failed case instead
// of the struct's raw bytes.
void
PrintTo(const Case &c, std::ostream *os)
{
	*os << c.name;
}

// A driver whose clock cannot reach the speed keeps 115200.
void
keep_115200(termios2 &t)
{
	t.c_cflag = (t.c_cflag & ~SPEED_CODES) | B115200;
	t.c_ispeed = t.c_ospeed = 115200;
}

void
keep_input_9600(termios2 &t)
{
	// The output rate stays as set, so a check of c_ospeed alone would miss this.
	t.c_ispeed = 9600;
}

void
keep_output_9600(termios2 &t)
{
	t.c_ospeed = 9600;
}

// Above 2^31: the report must not show it as a negative number.
void
report_3000000000(termios2 &t)
{
	// Printed as a signed 32-bit int this would come out as -1294967296.
	t.c_ispeed = t.c_ospeed = 3000000000u;
}

// The kernel may answer a standard rate with its B-code.
void
as_b115200(termios2 &t)
{
	// The numeric speeds are left alone: the case expects success, so the outcome must rest on
	// them and not on finding BOTHER again.
	t.c_cflag = (t.c_cflag & ~SPEED_CODES) | B115200;
}

const std::string CHANGED = "Changed successfully.\n";

class SetPortSpeed : public testing::TestWithParam<Case> {
protected:
	// The fake is a global that outlives the case; one that stops early must not leave it armed
	// for the next.
	void TearDown() override { ioctl_fake = IoctlFake{}; }
};

TEST_P(SetPortSpeed, AppliesTheSpeedAloneAndSaysWhatHappened)
{
	const Case &c = GetParam();
	Pty line;
	termios2 before = get_tio2(line.slave);
	before.c_cflag = (before.c_cflag & ~SPEED_CODES) | c.codes;
	before.c_ispeed = before.c_ospeed = 31250;	// used by BOTHER only
	set_tio2(line.slave, before);
	// Read again so that the comparison below rests on what the kernel kept, which may differ from
	// the record handed to it.
	before = get_tio2(line.slave);

	// Armed only now: the set-up above makes TCGETS2 and TCSETS2 calls of its own, which the
	// expected lists do not count.
	ioctl_fake.armed = true;
	ioctl_fake.fail_call = c.fail_call;
	ioctl_fake.fail_errno = c.fail_errno;
	ioctl_fake.read_back = c.read_back;
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	int result = set_port_speed(line.slave, c.speed);
	std::string out = testing::internal::GetCapturedStdout();
	std::string err = testing::internal::GetCapturedStderr();
	ioctl_fake.armed = false;

	EXPECT_EQ(result, c.result);
	EXPECT_EQ(out, c.out);
	EXPECT_EQ(err, c.err);
	EXPECT_EQ(ioctl_fake.requests, c.requests);
	// A single request means the first read failed and no record was applied. apply_fails makes
	// two, so its record is still compared.
	if (c.requests.size() < 2)
		return;

	// The record applied is the one read, but for the speed.
	const termios2 &a = ioctl_fake.applied;
	EXPECT_EQ(a.c_iflag, before.c_iflag);
	EXPECT_EQ(a.c_oflag, before.c_oflag);
	// In input_speed_apart, B115200 | (B9600 << IBSHIFT) must become BOTHER alone; with a zero
	// input code the input follows the output speed.
	EXPECT_EQ(a.c_cflag, (before.c_cflag & ~SPEED_CODES) | BOTHER);
	EXPECT_EQ(a.c_lflag, before.c_lflag);
	EXPECT_EQ(a.c_line, before.c_line);
	for (int i = 0; i < NCCS; i++)
		EXPECT_EQ(a.c_cc[i], before.c_cc[i]) << "c_cc[" << i << "]";
	// The cast matters for minus_one, where -1 becomes 4294967295 in both fields.
	EXPECT_EQ(a.c_ispeed, static_cast<speed_t>(c.speed));
	EXPECT_EQ(a.c_ospeed, static_cast<speed_t>(c.speed));
}

// The rows cover starting codes that must be wiped, odd speeds, a failure at each request, and
// read-backs that differ from what was set. Each name becomes part of a test name, so it must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SetPortSpeed, testing::Values(
    Case{"from_b9600", B9600, 250000, -1, 0, nullptr, 0, CHANGED, "", GET_SET_GET},
    Case{"extension_bit_code", B115200, 250000, -1, 0, nullptr, 0, CHANGED, "", GET_SET_GET},
    Case{"all_five_bits", B4000000, 74880, -1, 0, nullptr, 0, CHANGED, "", GET_SET_GET},
    Case{"from_bother", BOTHER, 1000000, -1, 0, nullptr, 0, CHANGED, "", GET_SET_GET},
    Case{"input_speed_apart", B115200 | (B9600 << IBSHIFT), 250000, -1, 0, nullptr, 0,
        CHANGED, "", GET_SET_GET},
    Case{"zero", B9600, 0, -1, 0, nullptr, 0, CHANGED, "", GET_SET_GET},
    Case{"minus_one", B9600, -1, -1, 0, nullptr, 0, CHANGED, "", GET_SET_GET},
    Case{"read_fails", B9600, 250000, 0, EIO, nullptr, -1,
        "", "ioctl: Input/output error\n", GET},
    Case{"apply_fails", B9600, 250000, 1, EINVAL, nullptr, -1,
        "", "ioctl: Invalid argument\n", GET_SET},
    Case{"read_back_fails", B9600, 250000, 2, EIO, nullptr, -1,
        "", "ioctl: Input/output error\n", GET_SET_GET},
    Case{"driver_keeps_old_speed", B115200, 3000000, -1, 0, keep_115200, -1, "",
        "Speed not applied: the port runs at 115200 bps in, 115200 bps out\n",
        GET_SET_GET},
    Case{"input_speed_kept", B9600, 250000, -1, 0, keep_input_9600, -1, "",
        "Speed not applied: the port runs at 9600 bps in, 250000 bps out\n",
        GET_SET_GET},
    Case{"output_speed_kept", B9600, 250000, -1, 0, keep_output_9600, -1, "",
        "Speed not applied: the port runs at 250000 bps in, 9600 bps out\n",
        GET_SET_GET},
    Case{"reports_above_2_to_the_31", B9600, 3000000, -1, 0, report_3000000000, -1, "",
        "Speed not applied: the port runs at 3000000000 bps in, 3000000000 bps out\n",
        GET_SET_GET},
    Case{"standard_rate_as_b_code", B9600, 115200, -1, 0, as_b115200, 0, CHANGED, "",
        GET_SET_GET}),
    [](const auto &info) { return info.param.name; });

// Descriptors that are no terminal: the read fails, nothing is applied.
TEST(SetPortSpeedOnNoTty, ReportsTheReadAndAppliesNothing)
{
	int null = open("/dev/null", O_RDWR | O_CLOEXEC);
	ASSERT_GE(null, 0);
	struct {
		int fd;
		std::string err;
	} cases[] = {
		{null, "ioctl: Inappropriate ioctl for device\n"},
		{-1, "ioctl: Bad file descriptor\n"},
	};
	for (const auto &c : cases) {
		// A fresh fake for each descriptor, so the requests compared with GET are this round's
		// alone.
		ioctl_fake = IoctlFake{};
		ioctl_fake.armed = true;
		testing::internal::CaptureStdout();
		testing::internal::CaptureStderr();
		EXPECT_EQ(set_port_speed(c.fd, 250000), -1);
		EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
		EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
		EXPECT_EQ(ioctl_fake.requests, GET);
	}
	// A plain TEST has no TearDown from the fixture above, so the fake is reset by hand.
	ioctl_fake = IoctlFake{};
	close(null);
}

} // namespace
