// The speed conversion against a plain reference over generated text.

#include <limits.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "speed_arg.h"

namespace {

// strtoll saturates at the 64-bit limits; clamped to 32 bits after that it
// is what the tool must give.
int
reference(const std::string &text)
{
	long long v = strtoll(text.c_str(), nullptr, 10);
	if (v > INT_MAX)
		return INT_MAX;
	if (v < INT_MIN)
		return INT_MIN;
	return static_cast<int>(v);
}

// Text made of the pieces that matter: white space of every kind, signs,
// digit runs short and long, junk after them.
std::string
generate(std::mt19937 &rng)
{
	static const char *const pieces[] = {
		" ", "\t", "\n", "\v", "\f", "\r", "+", "-", "0", "00000000",
		"1", "7", "9", "2147483647", "2147483648", "4294967295",
		"9223372036854775807", "9223372036854775808",
		"99999999999999999999999999", "x", "0x1f", "baud", ".", "\x7f",
		"\xa0", "\xff", "e9",
	};
	std::uniform_int_distribution<size_t> count(0, 6);
	std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
	std::uniform_int_distribution<int> digit('0', '9');
	std::string text;
	for (size_t n = count(rng); n > 0; n--) {
		text += pieces[pick(rng)];
		if (rng() % 4 == 0)
			text += static_cast<char>(digit(rng));
	}
	return text;
}

TEST(ParseSpeed, AgreesWithTheReferenceOnAMillionTexts)
{
	std::mt19937 rng(20261222);
	int mismatches = 0;
	for (int i = 0; i < 1000000 && mismatches < 10; i++) {
		std::string text = generate(rng);
		int want = reference(text);
		int got = parse_speed(text.c_str());
		if (got != want) {
			ADD_FAILURE() << testing::PrintToString(text) << ": got "
			    << got << ", want " << want;
			mismatches++;
		}
	}
	EXPECT_EQ(mismatches, 0);
}

} // namespace
