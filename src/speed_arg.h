#ifndef SPEED_ARG_H
#define SPEED_ARG_H

// Reads a speed argument as atoi(3) would, with the value clamped to the
// range of int instead of overflowing.
int parse_speed(const char *text);

#endif
