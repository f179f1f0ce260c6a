// The speed argument: decimal text to a signed 32-bit number.

#include <limits.h>

#include "speed_arg.h"

int
parse_speed(const char *text)
{
	const char *p = text;
	bool negative = false;
	// 64 bits on ILP32 as on LP64; it stops growing once past the range
	// of int, so a long run of digits cannot overflow it.
	long long value = 0;

	// The "C" locale's white space: the tool never sets a locale.
	while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
		p++;
	if (*p == '+' || *p == '-')
		negative = *p++ == '-';
	for (; *p >= '0' && *p <= '9'; p++)
		if (value <= INT_MAX)
			value = value * 10 + (*p - '0');
	if (negative)
		value = -value;
	if (value > INT_MAX)
		return INT_MAX;
	if (value < INT_MIN)
		return INT_MIN;
	return static_cast<int>(value);
}
