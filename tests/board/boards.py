"""The boards of the board tests, one entry each, and the UART models whose
registers tell the rate on the wire.  tests/board/run boots them all.

A board: the QEMU machine and its wiring ("{console}" stands for QEMU's
stdio, "{LINE}" for the unix socket of that line's far end on the host,
"{monitor}" for QEMU's monitor), the kernel (the flavour of Debian's
linux-image-FLAVOUR, the DTB in the package and its edits with fdtput),
the kernel's console, and the lines under test.  A line: its name, its
device in the board, the model that reads its wire rate, its steps, shell
calls of tests/board/init (prepare, run, shared, leader, connect and any
command), and where its far end is: on the host, listening for QEMU
("host"), on the host, connecting to QEMU once the board asks ("late"), or
in the board.  setup and after run in the board before and after the
lines; tools are further files for the board, from the tree, and files
ones from Debian packages.  The packages come from the system's Debian,
or from Debian 13 where suite says "trixie".  A board ends by powering
off, or by "monitor": QEMU is quit through its monitor.
"""

import collections

Line = collections.namedtuple("Line", "name dev model steps far_end",
                              defaults=("host",))


def trace(event, pattern, rate):
    """A model read from a QEMU trace event: the pattern's numbers in the
    event's text give the rate."""
    return {"event": event, "pattern": pattern, "rate": rate}


def monitor(reads, rate):
    """A model read from its registers through QEMU's monitor: each read is
    an xp command, the words it shows give the rate."""
    return {"reads": reads, "rate": rate}


def uart16550(rate):
    """A 16550 model: RATE of the baud rate QEMU derives from the divisor."""
    return trace("serial_update_parameters", r"baudrate=(\d+)", rate)


def pl011(clock):
    """A PL011 without a clock wired into QEMU: the rate from the divisors
    and the clock the DT gives the kernel."""
    return trace("pl011_baudrate_change", r"ibrd: (\d+), fbrd: (\d+)",
                 lambda i, f: 4 * clock / (64 * i + f) if i else 0)


# i.MX UFCR bits 9:7: the reference clock's divider.
IMX_RFDIV = {0: 6, 1: 5, 2: 4, 3: 3, 4: 2, 5: 1, 6: 7}

MODELS = {
    # QEMU's base 115200 is the kernel's base_baud.
    "16550": uart16550(lambda n: n),
    # The DesignWare 8250 of the H3 runs on 24 MHz, base_baud 1500000;
    # QEMU computes its rate as 115200 / divisor, which gives the divisor.
    "dw-16550": uart16550(lambda n: 1500000 / round(115200 / n)),
    "pl011-24": pl011(24e6),
    # The Raspberry Pi's PL011 runs on 48 MHz.
    "pl011-48": pl011(48e6),
    # riscv64 virt's ns16550a: QEMU's base is 399193 whatever the DT says;
    # the kernel's uartclk is the DT's 3686400.
    "16550-virt": uart16550(lambda n: 3686400 / (16 * round(399193 / n))),
    # The driver writes div = DIV_ROUND_UP(uartclk, baud) - 1.
    "sifive": monitor(["xp /1wx 0x10011018"],
                      lambda div: 66666656 / (div + 1)),
    "ftdi": trace("usb_serial_set_baud", r"baud rate (\d+)", lambda n: n),
    # The DT gives the UART QEMU's own 50 MHz.
    "cadence": trace("cadence_uart_baudrate", r"baudrate (\d+)",
                     lambda n: n),
    # QEMU 7.2 reads UBIR back at 0xac and UBMR at 0xa8.
    "imx": monitor(["xp /1wx 0x02020090", "xp /3wx 0x020200a4"],
                   lambda ufcr, _a4, ubmr, ubir:
                   80e6 / IMX_RFDIV[(ufcr >> 7) & 7] * (ubir + 1) /
                   (16 * (ubmr + 1))),
    # UBRDIV is 16 bits wide; QEMU's own trace assumes 24 MHz.
    "samsung": monitor(["xp /2wx 0x13800028"],
                       lambda ubrdiv, ufracval:
                       12e6 / (16 * ((ubrdiv & 0xffff) + 1) +
                               (ufracval & 0xf))),
}


def runs(*speeds):
    return ["run %s" % s for s in speeds]


# The instant-pause build on a pty in the board, 80 bytes and "X" queued.
CYCLE_CHECK = "/boardcheck cycle /ttyrate_fastpause 81 | sed 's/^/BOARD /'"

# The SoC UARTs, each run from 9600.
SOC_SPEEDS = runs(250000, 74880, 115200, 1500000, 3000000)

# The USB serial chips of tests/board/usbchip.cpp, each from 9600.
CHIPS = ["cp2102", "ch340", "pl2303-ta", "pl2303-h", "pl2303-g"]
CHIP_SPEEDS = runs(250000, 74880, 115200, 1000000, 31250, 3000000, 921600)

# The 16550s, below and above their divisors.
UART16550_SPEEDS = SOC_SPEEDS + runs(31250, 100000)

# riscv64: Debian 13's kernel under QEMU's OpenSBI, the dynamic file beside
# the static one, with the C library it needs.
RISCV64 = dict(arch="riscv64", suite="trixie", kernel="riscv64", dtb=None, edits=[],
               tools={"ttyrate-glibc": "build-riscv64/out/ttyrate"},
               files=[("libc6", "usr/lib/riscv64-linux-gnu/libc.so.6", "lib/libc.so.6"),
                      ("libc6", "usr/lib/ld-linux-riscv64-lp64d.so.1",
                       "lib/ld-linux-riscv64-lp64d.so.1")],
               setup=[], after=[])


def glibc_run(line):
    return ["TOOL=/ttyrate-glibc run 115200 %s-glibc" % line]


def riscv64_virt(line, wiring):
    """riscv64 virt with one line under test: the 16550s' trace event
    names no device, and one board with both lines would take twice as
    long."""
    return dict(RISCV64, name="virt-riscv64-" + line.name, console="hvc0",
                # A virtconsole at the end of its input stalls the guest:
                # the runner keeps QEMU's stdin open.
                qemu=["qemu-system-riscv64", "-M", "virt", "-smp", "2", "-m", "512",
                      "-bios", "default", "-nic", "none",
                      "-chardev", "{console},id=console", "-device", "virtio-serial-pci",
                      "-device", "virtconsole,chardev=console"] + wiring,
                lines=[line])


BOARDS = [
    dict(name="vexpress-a9", arch="armhf", kernel="armmp",
         dtb="vexpress-v2p-ca9.dtb", edits=[], console="ttyAMA0",
         qemu=["qemu-system-arm", "-M", "vexpress-a9", "-m", "256",
               "-audiodev", "none,id=quiet", "-global", "pl041.audiodev=quiet",
               "-serial", "{console}", "-serial", "unix:{pl011}"],
         lines=[Line("pl011", "/dev/ttyAMA1", "pl011-24",
                     ["prepare"] + runs(250000, 3000000, 115200, 74880) +
                     # Modem control on and no carrier from the far end:
                     # the open goes through all the same.
                     ["stty -F $DEV -clocal", "run 250000 pl011-clocal",
                      # The file for every 32-bit ARM core, on ARMv7 too.
                      "TOOL=/ttyrate-armel run 115200 pl011-armel"])],
         tools={"ttyrate-armel": "build-armel/out/ttyrate-static"},
         setup=[],
         after=["/boardcheck speeds /ttyrate 250000 ' +74880x' -1 2147483648 "
                "-99999999999 99999999999999999999 | sed 's/^/BOARD /'",
                CYCLE_CHECK]),

    dict(name="virt", arch="arm64", kernel="arm64", dtb=None, edits=[],
         console="ttyS0",
         qemu=["qemu-system-aarch64", "-M", "virt", "-cpu", "cortex-a57",
               "-smp", "4", "-m", "512", "-nic", "none",
               "-chardev", "{console},id=console",
               "-device", "pci-serial,chardev=console",
               "-serial", "unix:{pl011}",
               "-chardev", "socket,id=uart8250,path={8250}",
               "-device", "pci-serial,chardev=uart8250",
               "-chardev", "socket,id=ftdi,path={ftdi}",
               "-device", "qemu-xhci,id=xhci",
               "-device", "usb-serial,bus=xhci.0,chardev=ftdi"],
         modules=["usb-common", "usbcore", "cdc-acm", "ftdi_sio", "xhci-pci",
                  "dummy_hcd", "usb_f_acm", "g_serial", "usb_f_fs",
                  "cp210x", "ch341", "pl2303"],
         # A controller for g_serial and one for each chip, full speed as
         # the chips are.
         module_params={"dummy_hcd": "num=%d is_high_speed=0" % (1 + len(CHIPS))},
         lines=[Line("pl011", "/dev/ttyAMA0", "pl011-24",
                     ["prepare"] + runs(250000, 3000000, 115200, 74880) +
                     # The tool as a session leader on a canonical line
                     # that sends ^C.
                     ["leader 250000"]),
                Line("8250", "/dev/ttyS1", "16550",
                     ["prepare 9600"] + runs(250000, 74880, 31250, 100000) +
                     ["prepare 57600"] + runs(250000, 115200)),
                Line("ftdi", "/dev/ttyUSB0", "ftdi",
                     ["prepare"] + runs(250000, 3000001, 115200, 74880, 3000000) +
                     # Another reader on the same port.
                     ["shared 250000"]),
                # The gadget's side of the CDC-ACM link, /dev/ttyGS0, is
                # its far end, in the board.
                Line("acm", "/dev/ttyACM0", None,
                     ["prepare"] + runs(250000, -1, 115200), far_end="board")] +
               # The chips, played in the board (tests/board/usbchip.cpp),
               # which writes down the rate each is programmed to.
               [Line(chip, "/dev/" + chip, None,
                     ["prepare", "FROM=9600", "WIREFILE=/tmp/%s.wire" % chip] + CHIP_SPEEDS,
                     far_end="board") for chip in CHIPS],
         setup=["modules",
                "appear /dev/ttyUSB0 /dev/ttyACM0 /dev/ttyGS0",
                "stty -F /dev/ttyGS0 raw -echo",
                "far_end acm /dev/ttyGS0 3",
                "mount -t configfs none /sys/kernel/config"] +
               ["gadget %s %d %d" % (chip, i + 1, len(CHIP_SPEEDS))
                for i, chip in enumerate(CHIPS)],
         after=["far_ends acm " + " ".join(CHIPS)] +
               # What the chips stalled.
               ["sed 's/^/BOARD /' /tmp/%s.log" % chip for chip in CHIPS]),

    # The Raspberry Pi Zero (ARM1176, ARMv6), with the armel files.
    dict(name="raspi0", arch="armel", kernel="rpi",
         dtb="bcm2835-rpi-zero.dtb", console="ttyS1",
         # The power driver would read the "asb" range, which QEMU does
         # not map; the mini UART is the console.
         edits=[["-t", "x", "/soc/watchdog@7e100000", "reg", "7e100000", "114"],
                ["-t", "s", "/soc/watchdog@7e100000", "reg-names", "pm"],
                ["-t", "s", "/soc/serial@7e215040", "status", "okay"]],
         # QEMU's mini UART sends divisor writes as data: the PL011 is
         # the line under test.
         qemu=["qemu-system-arm", "-M", "raspi0",
               "-serial", "unix:{pl011}", "-serial", "{console}"],
         lines=[Line("pl011", "/dev/ttyAMA0", "pl011-48",
                     ["prepare", "FROM=9600"] + runs(250000, 115200, 74880, 3000000))],
         setup=[],
         after=[CYCLE_CHECK]),

    dict(name="orangepi-pc", arch="armhf", kernel="armmp",
         dtb="sun8i-h3-orangepi-pc.dtb", console="ttyS0",
         # UART1 is off in the DT; QEMU has no model of the DMA engine.
         edits=[["-t", "s", "/soc/serial@1c28400", "status", "okay"],
                ["-d", "/soc/serial@1c28400", "dmas", "dma-names"],
                ["-d", "/soc/serial@1c28000", "dmas", "dma-names"]],
         qemu=["qemu-system-arm", "-M", "orangepi-pc",
               "-serial", "{console}", "-serial", "unix:{dw8250}"],
         lines=[Line("dw8250", "/dev/ttyS1", "dw-16550",
                     ["prepare", "FROM=9600"] + SOC_SPEEDS)],
         setup=[], after=[]),

    dict(name="xlnx-zcu102", arch="arm64", kernel="arm64",
         dtb="xilinx/zynqmp-zcu102-rev1.0.dtb", console="ttyPS0",
         # The UARTs' clocks come from firmware QEMU lacks: a fixed clock
         # at QEMU's 50 MHz instead, and no power domain or pin control.
         edits=[["-c", "/uart-refclk"],
                ["-t", "s", "/uart-refclk", "compatible", "fixed-clock"],
                ["-t", "u", "/uart-refclk", "#clock-cells", "0"],
                ["-t", "u", "/uart-refclk", "clock-frequency", "50000000"],
                ["-t", "x", "/uart-refclk", "phandle", "7ff0"]] +
               [edit for uart in ("/axi/serial@ff000000", "/axi/serial@ff010000")
                for edit in (["-t", "x", uart, "clocks", "7ff0", "7ff0"],
                             ["-d", uart, "power-domains", "pinctrl-0",
                              "pinctrl-names"])],
         qemu=["qemu-system-aarch64", "-M", "xlnx-zcu102", "-m", "2048",
               "-audiodev", "none,id=quiet",
               "-serial", "{console}", "-serial", "unix:{cadence}"],
         lines=[Line("cadence", "/dev/ttyPS1", "cadence",
                     ["prepare", "FROM=9600"] + SOC_SPEEDS)],
         setup=[], after=[]),

    dict(name="sabrelite", arch="armhf", kernel="armmp",
         dtb="imx6q-sabrelite.dtb", console="ttymxc1",
         # No SDMA firmware in the board.
         edits=[["-d", "/soc/bus@2000000/spba-bus@2000000/serial@2020000",
                 "dmas", "dma-names"]],
         qemu=["qemu-system-arm", "-M", "sabrelite", "-m", "1024",
               "-serial", "unix:{imx}", "-serial", "{console}",
               "-monitor", "unix:{monitor},server,nowait"],
         lines=[Line("imx", "/dev/ttymxc0", "imx",
                     ["prepare", "FROM=9600", "HOLD=0.5"] + SOC_SPEEDS)],
         setup=[], after=[]),

    dict(name="smdkc210", arch="armhf", kernel="armmp",
         dtb="exynos4210-smdkv310.dtb", console="ttySAC1",
         edits=[["-d", "/soc/serial@13800000", "dmas", "dma-names"]],
         qemu=["qemu-system-arm", "-M", "smdkc210",
               "-serial", "unix:{samsung}", "-serial", "{console}",
               "-monitor", "unix:{monitor},server,nowait"],
         # The guest's clock runs about twice as fast as the host's.
         lines=[Line("samsung", "/dev/ttySAC0", "samsung",
                     ["prepare", "FROM=9600", "HOLD=1"] + SOC_SPEEDS)],
         setup=[], after=[]),

    # OpenSBI prints its banner on the DT's ns16550a: its far end connects
    # once the board runs.
    riscv64_virt(Line("ns16550a", "/dev/ttyS0", "16550-virt",
                      ["prepare", "connect", "FROM=9600"] + UART16550_SPEEDS +
                      glibc_run("ns16550a"), far_end="late"),
                 ["-chardev", "socket,id=ns16550a,path={ns16550a},server=on,wait=off",
                  "-serial", "chardev:ns16550a"]),

    riscv64_virt(Line("pci16550", "/dev/ttyS1", "16550",
                      ["prepare", "FROM=9600"] + UART16550_SPEEDS + glibc_run("pci16550")),
                 ["-serial", "null",
                  "-chardev", "socket,id=pci16550,path={pci16550}",
                  "-device", "pci-serial,chardev=pci16550"]),

    dict(RISCV64, name="sifive_u", console="ttySIF0", ends="monitor",
         qemu=["qemu-system-riscv64", "-M", "sifive_u", "-m", "512", "-bios", "default",
               "-serial", "{console}", "-serial", "unix:{sifive}",
               "-monitor", "unix:{monitor},server,nowait"],
         lines=[Line("sifive", "/dev/ttySIF1", "sifive",
                     ["prepare", "FROM=9600", "HOLD=0.5"] + SOC_SPEEDS +
                     glibc_run("sifive"))]),
]
