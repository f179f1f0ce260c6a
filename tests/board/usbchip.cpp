// Plays a USB serial chip inside the arm64 board: a USB device made with
// FunctionFS on dummy_hcd, whose host side is the chip's own Linux driver.
// It has the chip's ids and descriptors and answers the control requests
// the driver sends as the chip answers them; any other request is stalled
// and logged on stderr.  The rate the driver programs is kept in a file
// beside the rate the chip makes of it on the wire, by the chip's formula.
// Bulk data goes both ways between the USB endpoints and a pty, where a
// far end answers.
//
//	usbchip ids CHIP		the gadget's configfs attributes, a line
//					each: NAME VALUE
//	usbchip run CHIP FFS WIRE	plays CHIP on the FunctionFS mounted at
//					FFS; prints the pty's path once the
//					descriptors are in; WIRE holds the lines
//					"programmed: ..." and "wire: RATE"

#include <endian.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/usb/functionfs.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "pty.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A control request the chip answers.  An IN request answers with its
// slot's bytes, or with `answer`; an OUT one keeps its data (its wValue,
// where it has none) in its slot, and may program the rate.
struct Request {
	uint8_t type;		// bmRequestType
	uint8_t request;	// bRequest
	int value;		// wValue, or -1 for any
	int slot;		// -1 for none
	Bytes answer;
	bool rate;
};

// What a rate request programs: its text, and the rate on the wire.
struct Programmed {
	std::string text;
	double wire;
};

struct Chip {
	const char *name;
	unsigned vendor, product, bcd_device, device_class;
	bool interrupt_in;	// an interrupt endpoint beside the bulk ones
	std::vector<Bytes> slots;	// what the slots hold at first
	std::vector<Request> requests;
	Programmed (*programmed)(uint16_t value, uint16_t index, const Bytes &data);
};

uint32_t
le32(const Bytes &data)
{
	uint32_t v = 0;
	for (size_t i = 0; i < 4 && i < data.size(); i++)
		v |= static_cast<uint32_t>(data[i]) << (8 * i);
	return v;
}

std::string
hex(const Bytes &data)
{
	std::string s;
	char b[4];
	for (uint8_t c : data) {
		snprintf(b, sizeof b, "%s%02x", s.empty() ? "" : " ", c);
		s += b;
	}
	return s;
}

// Silicon Labs AN205, table 1: the rates a CP2102 makes, each for the
// asked rates up to its bound.
Programmed
cp2102_rate(uint16_t, uint16_t, const Bytes &data)
{
	static const struct { uint32_t rate, upto; } table[] = {
		{300, 300}, {600, 600}, {1200, 1200}, {1800, 1800},
		{2400, 2400}, {4000, 4000}, {4800, 4803}, {7200, 7207},
		{9600, 9612}, {14400, 14428}, {16000, 16062}, {19200, 19250},
		{28800, 28912}, {38400, 38601}, {51200, 51558}, {56000, 56280},
		{57600, 58053}, {64000, 64111}, {76800, 77608}, {115200, 117028},
		{128000, 129347}, {153600, 156868}, {230400, 237832},
		{250000, 254234}, {256000, 273066}, {460800, 491520},
		{500000, 567138}, {576000, 670254}, {921600, 1053257},
	};
	uint32_t asked = le32(data);
	double wire = 0;
	for (const auto &t : table)
		if (asked <= t.upto) {
			wire = t.rate;
			break;
		}
	return {"SET_BAUDRATE " + std::to_string(asked), wire};
}

// The CH340's prescaler (register 0x12: bits 1:0 ps, bit 2 fact) and
// divisor (register 0x13: 256 - div), written together.
Programmed
ch340_rate(uint16_t, uint16_t index, const Bytes &)
{
	unsigned ps = index & 3u, fact = (index >> 2) & 1u;
	unsigned div = 256u - (index >> 8);
	char text[40];
	snprintf(text, sizeof text, "0x1312 = 0x%04x", index);
	return {text, 48e6 / (std::ldexp(1.0, static_cast<int>(12 - 3 * ps - fact)) * div)};
}

// A PL2303's SET_LINE_REQUEST: bytes 0-3 the rate itself, or a divisor
// of 12 MHz x 32 where byte 3 is 0x80, in the type's own layout.
Programmed
pl2303_rate(const Bytes &data, double (*divisor)(uint32_t))
{
	uint32_t v = le32(data);
	if (data.size() > 3 && data[3] == 0x80)
		return {"SET_LINE_REQUEST " + hex(data), divisor(v & 0xffffffu)};
	return {"SET_LINE_REQUEST " + hex(data), static_cast<double>(v)};
}

// TA: mantissa bits 10:0, exponent bits 15:13 (its high bits) and 16.
double
ta_divisor(uint32_t w)
{
	unsigned m = w & 0x7ffu, e = ((w >> 13) & 7u) << 1 | ((w >> 16) & 1u);
	return m ? 384e6 / (m * std::ldexp(1.0, static_cast<int>(e))) : 0;
}

// H and HX: mantissa bits 8:0, exponent of 4 bits 11:9.
double
h_divisor(uint32_t w)
{
	unsigned m = w & 0x1ffu, e = (w >> 9) & 7u;
	return m ? 384e6 / (m * std::ldexp(1.0, static_cast<int>(2 * e))) : 0;
}

// A G takes the rate itself only.
double
no_divisor(uint32_t)
{
	return 0;
}

Programmed
pl2303_ta_rate(uint16_t, uint16_t, const Bytes &data)
{
	return pl2303_rate(data, ta_divisor);
}

Programmed
pl2303_h_rate(uint16_t, uint16_t, const Bytes &data)
{
	return pl2303_rate(data, h_divisor);
}

Programmed
pl2303_g_rate(uint16_t, uint16_t, const Bytes &data)
{
	return pl2303_rate(data, no_divisor);
}

Request
ack(uint8_t type, uint8_t request, int value = -1, int slot = -1)
{
	return {type, request, value, slot, {}, false};
}

Request
reply(uint8_t type, uint8_t request, int value, Bytes answer)
{
	return {type, request, value, -1, answer, false};
}

// Vendor requests to the interface (CP210x) or the device, class
// requests to the interface (PL2303).
enum : uint8_t {
	VOUT_IF = 0x41, VIN_IF = 0xc1, VOUT = 0x40, VIN = 0xc0,
	COUT = 0x21, CIN = 0xa1,
};

const std::vector<Request> pl2303_requests = {
	reply(VIN, 0x01, -1, {0x00}),		// vendor read; 0x8080 tells a TA
	ack(VOUT, 0x01),			// vendor write
	{COUT, 0x20, -1, 0, {}, true},		// SET_LINE_REQUEST
	{CIN, 0x21, -1, 0, {}, false},		// GET_LINE_REQUEST
	ack(COUT, 0x22),			// SET_CONTROL_REQUEST
	ack(COUT, 0x23),			// BREAK_REQUEST
};

// 9600 8N1.
const Bytes pl2303_line = {0x80, 0x25, 0x00, 0x00, 0x00, 0x00, 0x08};

const Chip chips[] = {
	{"cp2102", 0x10c4, 0xea60, 0x0100, 0x00, false,
	    {{0x00, 0x08}, Bytes(16), {0x80, 0x25, 0x00, 0x00}},
	    {
		ack(VOUT_IF, 0x00),			// IFC_ENABLE
		ack(VOUT_IF, 0x03, -1, 0),		// SET_LINE_CTL
		{VIN_IF, 0x04, -1, 0, {}, false},	// GET_LINE_CTL
		ack(VOUT_IF, 0x05),			// SET_BREAK
		ack(VOUT_IF, 0x07),			// SET_MHS
		reply(VIN_IF, 0x08, -1, {0x00}),	// GET_MDMSTS
		reply(VIN_IF, 0x10, -1, Bytes(19)),	// GET_COMM_STATUS: queues empty
		ack(VOUT_IF, 0x12),			// PURGE
		ack(VOUT_IF, 0x13, -1, 1),		// SET_FLOW
		{VIN_IF, 0x14, -1, 1, {}, false},	// GET_FLOW
		ack(VOUT_IF, 0x19),			// SET_CHARS
		{VIN_IF, 0x1d, -1, 2, {}, false},	// GET_BAUDRATE
		{VOUT_IF, 0x1e, -1, 2, {}, true},	// SET_BAUDRATE
		reply(VIN, 0xff, 0x370b, {0x02}),	// the part number: CP2102
	    },
	    cp2102_rate},
	{"ch340", 0x1a86, 0x7523, 0x0254, 0x00, true, {},
	    {
		reply(VIN, 0x5f, -1, {0x31, 0x00}),	// version
		ack(VOUT, 0xa1),			// init
		{VOUT, 0x9a, 0x1312, -1, {}, true},	// prescaler and divisor
		ack(VOUT, 0x9a),			// other registers
		ack(VOUT, 0xa4),			// modem control
		// Registers: the break register (a stall would make the
		// driver take another prescaler), the modem status.
		reply(VIN, 0x95, -1, {0x00, 0x00}),
	    },
	    ch340_rate},
	{"pl2303-ta", 0x067b, 0x2303, 0x0300, 0x00, true, {pl2303_line},
	    pl2303_requests, pl2303_ta_rate},
	{"pl2303-h", 0x067b, 0x2303, 0x0300, 0x02, true, {pl2303_line},
	    pl2303_requests, pl2303_h_rate},
	{"pl2303-g", 0x067b, 0x2303, 0x0400, 0x00, true, {pl2303_line},
	    [] {
		    std::vector<Request> r = pl2303_requests;
		    r.push_back(reply(VIN, 0x81, -1, {0x00}));	// the G's vendor read
		    r.push_back(ack(VOUT, 0x80));		// and write
		    return r;
	    }(),
	    pl2303_g_rate},
};

// The interface and its endpoints, full speed: bulk in, bulk out, and
// an interrupt in where the chip has one; the chip's driver finds them
// by their kind.
struct __attribute__((packed)) Descriptors {
	usb_functionfs_descs_head_v2 head;
	uint32_t fs_count;
	usb_interface_descriptor interface;
	usb_endpoint_descriptor_no_audio endpoints[3];
};

bool
write_descriptors(int ep0, const Chip &chip)
{
	Descriptors d{};
	uint8_t count = chip.interrupt_in ? 3 : 2;
	size_t size = sizeof d - (3 - count) * sizeof d.endpoints[0];
	d.head.magic = htole32(FUNCTIONFS_DESCRIPTORS_MAGIC_V2);
	d.head.length = htole32(static_cast<uint32_t>(size));
	// The drivers send vendor requests to the device, not the interface.
	d.head.flags = htole32(FUNCTIONFS_HAS_FS_DESC | FUNCTIONFS_ALL_CTRL_RECIP);
	d.fs_count = htole32(1u + count);
	d.interface = {sizeof d.interface, USB_DT_INTERFACE, 0, 0, count, 0xff, 0, 0, 0};
	const uint8_t address[] = {USB_DIR_IN | 1, USB_DIR_OUT | 2, USB_DIR_IN | 3};
	for (uint8_t i = 0; i < count; i++) {
		bool bulk = i < 2;
		d.endpoints[i] = {sizeof d.endpoints[i], USB_DT_ENDPOINT, address[i],
		    static_cast<uint8_t>(bulk ? USB_ENDPOINT_XFER_BULK : USB_ENDPOINT_XFER_INT),
		    htole16(bulk ? 64 : 16), static_cast<uint8_t>(bulk ? 0 : 1)};
	}
	struct __attribute__((packed)) {
		usb_functionfs_strings_head head;
	} strings{{htole32(FUNCTIONFS_STRINGS_MAGIC), htole32(sizeof strings), 0, 0}};
	if (write(ep0, &d, size) != static_cast<ssize_t>(size) ||
	    write(ep0, &strings, sizeof strings) != static_cast<ssize_t>(sizeof strings)) {
		perror("usbchip: ep0");
		return false;
	}
	return true;
}

// Copies from one descriptor to the other for ever, in a process of its
// own.  An endpoint fails while the host has the function disabled: it is
// tried again.
void
pump(int from, int to)
{
	if (fork() != 0)
		return;
	char buf[512];
	for (;;) {
		ssize_t n = read(from, buf, sizeof buf);
		if (n <= 0) {
			usleep(10000);
			continue;
		}
		for (ssize_t done = 0; done < n;) {
			ssize_t w = write(to, buf + done, static_cast<size_t>(n - done));
			if (w > 0)
				done += w;
			else
				usleep(10000);
		}
	}
}

void
record(const char *wire, const Programmed &p)
{
	std::string tmp = std::string(wire) + ".new";
	FILE *f = fopen(tmp.c_str(), "w");
	if (!f) {
		perror(tmp.c_str());
		return;
	}
	fprintf(f, "programmed: %s\nwire: %.0f\n", p.text.c_str(), std::round(p.wire));
	if (fclose(f) != 0 || rename(tmp.c_str(), wire) != 0)
		perror(wire);
}

// The host gave up the request before the answer came: dummy_hcd ends a
// stale one with EOVERFLOW when the next SETUP comes, FunctionFS with
// EIDRM.  pl2303 waits 100 ms for a read, which a loaded machine can miss;
// its driver goes on without it, as it does with a slow chip.
bool
given_up(ssize_t n)
{
	return n < 0 && (errno == EOVERFLOW || errno == EIDRM);
}

const Request *
find(const Chip &chip, const usb_ctrlrequest &setup)
{
	for (const Request &r : chip.requests)
		if (r.type == setup.bRequestType && r.request == setup.bRequest &&
		    (r.value < 0 || r.value == le16toh(setup.wValue)))
			return &r;
	return nullptr;
}

// Answers the control requests for ever.
int
serve(const Chip &chip, int ep0, const char *wire)
{
	std::vector<Bytes> slots = chip.slots;
	for (;;) {
		usb_functionfs_event ev;
		ssize_t n = read(ep0, &ev, sizeof ev);
		// EIDRM: the host gave up a request and sent another, or
		// reset the device; the next event comes all the same.
		if (n < 0 && (errno == EINTR || errno == EIDRM))
			continue;
		if (n != static_cast<ssize_t>(sizeof ev)) {
			fprintf(stderr, "%s: ep0 event: %s\n", chip.name, strerror(errno));
			return 1;
		}
		if (ev.type != FUNCTIONFS_SETUP)
			continue;
		const usb_ctrlrequest &s = ev.u.setup;
		uint16_t value = le16toh(s.wValue), index = le16toh(s.wIndex);
		uint16_t length = le16toh(s.wLength);
		bool in = s.bRequestType & USB_DIR_IN;
		const Request *r = find(chip, s);
		if (!r) {
			fprintf(stderr, "%s: stalled %02x %02x %04x %04x %u\n", chip.name,
			    s.bRequestType, s.bRequest, value, index, length);
			// Reading in the data stage of an IN request, or writing
			// in that of an OUT one, stalls it.
			if ((in ? read(ep0, nullptr, 0) : write(ep0, nullptr, 0)) >= 0)
				fprintf(stderr, "%s: the stall did not take\n", chip.name);
			continue;
		}
		if (in) {
			const Bytes &a = r->slot >= 0 ? slots[static_cast<size_t>(r->slot)] : r->answer;
			size_t size = a.size() < length ? a.size() : length;
			ssize_t w = write(ep0, a.data(), size);
			if (w != static_cast<ssize_t>(size) && !given_up(w))
				fprintf(stderr, "%s: answer to %02x %02x: %s\n", chip.name,
				    s.bRequestType, s.bRequest, strerror(errno));
			continue;
		}
		Bytes data(length);
		ssize_t got = read(ep0, data.data(), length);
		if (got != static_cast<ssize_t>(length)) {
			if (!given_up(got))
				fprintf(stderr, "%s: data of %02x %02x: %s\n", chip.name,
				    s.bRequestType, s.bRequest, strerror(errno));
			continue;
		}
		if (r->slot >= 0)
			slots[static_cast<size_t>(r->slot)] = length ? data :
			    Bytes{static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
		if (r->rate)
			record(wire, chip.programmed(value, index, data));
	}
}

} // namespace

int
main(int argc, char *argv[])
{
	const Chip *chip = nullptr;
	for (const Chip &c : chips)
		if (argc >= 3 && strcmp(argv[2], c.name) == 0)
			chip = &c;
	if (chip && argc == 3 && strcmp(argv[1], "ids") == 0) {
		printf("idVendor 0x%04x\nidProduct 0x%04x\nbcdDevice 0x%04x\n"
		    "bDeviceClass 0x%02x\n", chip->vendor, chip->product,
		    chip->bcd_device, chip->device_class);
		return 0;
	}
	if (!chip || argc != 5 || strcmp(argv[1], "run") != 0) {
		fprintf(stderr, "usage: usbchip ids CHIP | run CHIP FFS WIRE\n");
		return 2;
	}
	std::string ffs = argv[3];
	int ep0 = open((ffs + "/ep0").c_str(), O_RDWR);
	if (ep0 < 0) {
		perror((ffs + "/ep0").c_str());
		return 1;
	}
	if (!write_descriptors(ep0, *chip))
		return 1;
	int in = open((ffs + "/ep1").c_str(), O_RDWR);
	int out = open((ffs + "/ep2").c_str(), O_RDWR);
	if (in < 0 || out < 0) {
		perror("usbchip: endpoints");
		return 1;
	}
	// The chip's line, whose far side stays open in raw mode.
	Pty line;
	pump(out, line.master);
	pump(line.master, in);
	printf("%s\n", line.path.c_str());
	fflush(stdout);
	return serve(*chip, ep0, argv[4]);
}
