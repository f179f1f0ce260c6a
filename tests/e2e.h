// What the end-to-end tests share: the executables and the tool's lines.
#ifndef E2E_H
#define E2E_H

#include <string>

const std::string TOOL = TTYRATE_BIN;
const std::string FAST = TTYRATE_FAST_BIN;	// pauses take no time
const std::string CHANGED = "Changed successfully.\n";
const std::string START = "Test start\n";
const std::string NOT_A_TTY = "ioctl: Inappropriate ioctl for device\n";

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
