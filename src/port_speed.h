#ifndef PORT_SPEED_H
#define PORT_SPEED_H

// Gives the open port fd the line speed `speed` both ways and prints the outcome.
// Returns 0 when the port runs at that speed, -1 otherwise.
int set_port_speed(int fd, int speed);

#endif
