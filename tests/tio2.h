// The kernel's termios2 record for tests; never mixed with <termios.h>.
#ifndef TIO2_H
#define TIO2_H

#include <asm/termbits.h>

termios2 get_tio2(int fd);
void set_tio2(int fd, const termios2 &tio);
// Raw mode without echo, as `stty raw -echo` leaves a line.
void make_raw(termios2 &tio);

#endif
