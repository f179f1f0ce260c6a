// What the end-to-end tests share: the executables and the tool's lines.
#ifndef E2E_H
#define E2E_H

#include <string>

const std::string TOOL = TTYRATE_BIN;
const std::string FAST = TTYRATE_FAST_BIN;	// pauses take no time
const std::string CHANGED = "Changed successfully.\n";
const std::string START = "Test start\n";

// The system's texts, as the C library the tool was built on words them.
// Those the suite meets that the two libraries word alike it spells out.
#ifdef TTYRATE_MUSL
const std::string ENOTTY_TEXT = "Not a tty";
const std::string EIO_TEXT = "I/O error";
#else
const std::string ENOTTY_TEXT = "Inappropriate ioctl for device";
const std::string EIO_TEXT = "Input/output error";
#endif
const std::string NOT_A_TTY = "ioctl: " + ENOTTY_TEXT + "\n";
const std::string WRITE_EIO = "write failed! (" + EIO_TEXT + ")\n";

// The bytes of the cycle from its start: "0" up to 0x7f, then "0" again.
inline std::string
cycle(size_t count)
{
	std::string bytes;
	for (size_t i = 0; i < count; i++)
		bytes += static_cast<char>('0' + i % 80);
	return bytes;
}

#endif
