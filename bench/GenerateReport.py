#!/usr/bin/env python3
"""Writes a made-up but realistic netlist report of a given size, with the settings file and the two
databases that let Skelvane convert it without asking anything.

    GenerateReport.py COMPONENTS DIR [--seed N] [--name BOARD] [--dest OUTDIR] [--board KIND]

DIR receives BOARD.NET (the report, narrow layout, CR LF), SKELVANE.INI, SKELVANE.ldf and
SKELVANE.pdf; the script goes to OUTDIR (default DIR/out), which is created. The same arguments
always give the same bytes. One summary line goes to standard output:

    components=1000 pin_lines=10112 named_pins=3371 nets=2315 packages=278 types=612 bytes=905331

The board holds resistors, capacitors, inductors, diodes, transistors, crystals, integrated
circuits and connectors: about ten pin lines per component, in nets of 2 to 20 pins. Passives and
connectors always carry pin numbers; a share of the pins of the transistors and integrated circuits
carries only a pin name (so that a third of all pin lines are named), and the pin definitions know
every such pin under the component's own type and package. Every package is in the library map.

--board random-nets wires each pin line to a pin drawn at random from the whole board, always by
number, so that pins stand in several nets (shorts by the thousand). --board equal-references gives
every component the same reference, R1, and every pin its number: the worst case for a check that
groups by reference.
"""

import argparse
import os
import random
import sys

# Column widths of the narrow report layout and of the two databases.
TYPE_WIDTH = 30
REFERENCE_WIDTH = 10
PACKAGE_WIDTH = 20
PIN_INDENT = 8
PIN_REFERENCE_WIDTH = 16
PIN_NUMBER_WIDTH = 8
PIN_NAME_WIDTH = 16
MAP_FORM_WIDTH = 20
MAP_LIBRARY_WIDTH = 8
PDF_KEY_WIDTH = 40
PDF_PIN_NAME_WIDTH = 16

NAMED_SHARE = 1.0 / 3.0
NET_SIZES = list(range(2, 21))
# Small nets are the rule, a few fan out to twenty pins.
NET_SIZE_WEIGHTS = [30, 18, 11, 8, 6, 5, 4, 3, 3, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1]


class Part:
    """One orderable part: its type text, package, library and pins (number, name, pin type)."""

    def __init__(self, kind, type_text, package, pins, nameable):
        assert 0 < len(type_text) <= TYPE_WIDTH and type_text == type_text.strip(), type_text
        assert 0 < len(package) <= PACKAGE_WIDTH and " " not in package, package
        self.kind = kind
        self.type = type_text
        self.package = package
        self.pins = pins
        # Only pins of parts whose type and package fit the 40-column key can go by name.
        key = type_text + "~" + package
        self.nameable = nameable and len(key) <= PDF_KEY_WIDTH and key == key.upper()
        self.named_draw = []  # one uniform draw per pin, fixed when the catalogue is made


# ---------------------------------------------------------------------------------------------
# Packages: name -> (library, pin count). Built once, in a fixed order.

def build_packages():
    packages = {}

    def add(name, library, pins):
        assert len(name) <= PACKAGE_WIDTH and len(library) <= MAP_LIBRARY_WIDTH
        packages[name] = (library, pins)

    for size in ["0201", "0402", "0603", "0805", "1206", "1210", "1812", "2010", "2512"]:
        add(size, "CHIP", 2)
    for case in "ABCDE":
        add("CASE_" + case, "TANT", 2)
    for d in ["4X5.4", "5X5.4", "6.3X5.4", "6.3X7.7", "8X10.2", "10X10.2", "5X11", "8X12", "10X16"]:
        add("ELKO_" + d, "ELKO", 2)
    for pitch in ["0.3", "0.4", "0.5", "0.6", "1.0"]:
        add("AXIAL_" + pitch, "AXIAL", 2)
    for size in ["SRN3015", "SRN4018", "SRN6045", "SRN8040", "CD54", "CD75", "IHLP2525", "IHLP4040"]:
        add(size, "POWER_L", 2)
    for name in ["SOD123", "SOD323", "SOD523", "SMA", "SMB", "SMC", "DO35", "DO41", "MINIMELF"]:
        add(name, "DIODE", 2)
    for name, pins in [("SOT23", 3), ("SOT323", 3), ("SOT523", 3), ("SOT89", 3), ("SOT223", 3),
                       ("TO92", 3), ("TO220", 3), ("TO247", 3), ("DPAK", 3), ("D2PAK", 3),
                       ("SOT23-5", 5), ("SOT23-6", 6), ("SC70-5", 5), ("SC70-6", 6)]:
        add(name, "SOT", pins)
    for name in ["HC49", "HC49_SMD", "XTAL_2016", "XTAL_3225", "XTAL_5032"]:
        add(name, "XTAL", 4 if name.startswith("XTAL_") else 2)
    for pins in [8, 14, 16, 20, 24, 28]:
        add("SO%d" % pins, "SO", pins)
    for pins in [16, 18, 20, 24, 28]:
        add("SO%dW" % pins, "SO", pins)
    add("SO8_EP", "SO", 9)
    for pins in [8, 10, 12]:
        add("MSOP%d" % pins, "SO", pins)
    for pins in [8, 14, 16, 20, 24, 28, 38, 48, 56]:
        add("TSSOP%d" % pins, "TSSOP", pins)
    for pins in [16, 20, 24, 28]:
        add("SSOP%d" % pins, "TSSOP", pins)
    for pins, body in [(8, "2X2"), (8, "3X3"), (10, "3X3"), (12, "3X3"), (16, "3X3"), (16, "4X4"),
                       (20, "4X4"), (24, "4X4"), (28, "5X5"), (32, "5X5"), (40, "6X6"),
                       (48, "7X7"), (56, "8X8"), (64, "9X9"), (68, "8X8")]:
        add("%s%d_%s" % ("DFN" if pins <= 12 else "QFN", pins, body), "QFN", pins)
    for pins, body in [(32, "7X7"), (44, "10X10"), (48, "7X7"), (64, "10X10"), (64, "14X14"),
                       (80, "12X12"), (100, "14X14"), (144, "20X20"), (176, "24X24")]:
        add("LQFP%d_%s" % (pins, body), "QFP", pins)
    for pins in [32, 44, 48, 64, 100]:
        add("TQFP%d" % pins, "QFP", pins)
    for pins in [8, 14, 16, 18, 20, 24, 28, 40]:
        add("DIP%d" % pins, "DIL", pins)
    for pins in [20, 28, 44, 68]:
        add("PLCC%d" % pins, "PLCC", pins)
    add("TSOP54", "TSOP", 54)
    add("TSOP48", "TSOP", 48)
    for pins in range(2, 41):
        add("HDR_1X%02d" % pins, "CON_HDR", pins)
    for rows in range(2, 41):
        add("HDR_2X%02d" % rows, "CON_HDR", 2 * rows)
    for pins in range(2, 17):
        add("JST_XH_%d" % pins, "CON_JST", pins)
        add("JST_PH_%d" % pins, "CON_JST", pins)
    for pins in range(2, 16):
        add("PICOBLADE_%d" % pins, "CON_MLX", pins)
    for pins in range(2, 13):
        add("TERMINAL_5.08_%d" % pins, "CON_TB", pins)
    for name, pins in [("USB_MICRO_B", 5), ("USB_C_16P", 16), ("USB_A", 4), ("RJ45_MAGJACK", 12),
                       ("SMA_EDGE", 2), ("U_FL", 2), ("SD_CARD", 9), ("MICRO_SD", 8),
                       ("DSUB9_F", 9), ("DSUB25_F", 25), ("DC_JACK_2.1", 3), ("SIM_CARD", 6)]:
        add(name, "CON_MISC", pins)
    return packages


# ---------------------------------------------------------------------------------------------
# Parts catalogue.

E24 = ["1.0", "1.1", "1.2", "1.3", "1.5", "1.6", "1.8", "2.0", "2.2", "2.4", "2.7", "3.0", "3.3",
       "3.6", "3.9", "4.3", "4.7", "5.1", "5.6", "6.2", "6.8", "7.5", "8.2", "9.1"]
E6 = ["1.0", "1.5", "2.2", "3.3", "4.7", "6.8"]


def resistor_value(mantissa, exponent):
    """4K7, 10K, 100R, 1M: the letter stands for the decimal point."""
    value = float(mantissa) * 10 ** exponent
    for letter, scale in [("M", 1e6), ("K", 1e3), ("R", 1.0)]:
        if value >= scale:
            v = value / scale
            text = ("%.2f" % v).rstrip("0").rstrip(".")
            return text.replace(".", letter) if "." in text else text + letter
    return ("%.2f" % value).rstrip("0").rstrip(".") + "R"


def capacitor_value(mantissa, exponent, micro):
    value = float(mantissa) * 10 ** exponent  # in pF
    for unit, scale in [(micro, 1e6), ("nF", 1e3), ("pF", 1.0)]:
        if value >= scale:
            return ("%.2f" % (value / scale)).rstrip("0").rstrip(".") + unit
    return "%gpF" % value


def ic_pin_names(rng, family, count):
    """count distinct upper-case pin names for an integrated circuit of the family."""
    names = []
    if family == "MCU":
        names += ["VDD", "VSS", "VDDA", "VSSA", "NRST", "BOOT0", "VBAT", "OSC_IN", "OSC_OUT"]
        for port in "ABCDEFGHIJK":
            names += ["P%s%d" % (port, i) for i in range(16)]
    elif family == "LOGIC":
        names += ["VCC", "GND", "OE"]
        for gate in range(1, 17):
            names += ["%dA" % gate, "%dB" % gate, "%dY" % gate]
    elif family == "ANALOG":
        names += ["V+", "V-", "VCC", "GND", "REF", "EN", "FB", "SW", "PGOOD", "SS", "COMP", "BST",
                  "V CONTROL", "TRIGGER", "THRESHOLD", "DISCHARGE", "RESET", "OUTPUT"]
        for ch in range(1, 9):
            names += ["IN%d+" % ch, "IN%d-" % ch, "OUT%d" % ch]
    elif family == "MEMORY":
        names += ["VCC", "VSS", "CS#", "WE#", "OE#", "CLK", "CKE", "DQM0", "DQM1", "WP#", "HOLD#"]
        names += ["A%d" % i for i in range(24)] + ["DQ%d" % i for i in range(32)]
    else:  # INTERFACE
        names += ["VCC", "GND", "VIO", "TXD", "RXD", "RTS#", "CTS#", "DTR#", "DSR#", "DCD#", "RI#",
                  "CANH", "CANL", "USBDP", "USBDM", "SDA", "SCL", "MOSI", "MISO", "SCK", "NSS",
                  "RESET#", "XTAL1", "XTAL2", "3V3OUT", "TEST", "CBUS0", "CBUS1", "CBUS2",
                  "CBUS3", "CBUS4"]
        names += ["GPIO%d" % i for i in range(48)]
    head = names[:3]
    rest = names[3:]
    rng.shuffle(rest)
    chosen = (head + rest)[:count]
    while len(chosen) < count:
        chosen.append("NC%d" % (len(chosen) + 1))
    assert len(set(chosen)) == count
    assert all(len(n) < PIN_NAME_WIDTH and n == n.upper() for n in chosen)
    return chosen


def build_catalogue(rng, packages):
    """Returns {kind: [Part, ...]}, each list in order of popularity (first is most used)."""
    cat = {k: [] for k in "RCLDQYUJ"}

    def passive_pins(names):
        return [(str(i + 1), n, "Passive") for i, n in enumerate(names)]

    chips = ["0402", "0603", "0805", "0201", "1206", "1210", "2512", "2010", "1812"]
    for exponent in [3, 2, 4, 1, 5, 0, 6]:
        for m in E24:
            value = resistor_value(m, exponent)
            package = chips[(len(cat["R"]) * 7) % len(chips)]
            cat["R"].append(Part("R", value, package, passive_pins("AB"), False))
            if exponent in (3, 2) and m in E6:
                cat["R"].append(Part("R", value + " 0.1%", "0603", passive_pins("AB"), False))
    for m in ["0.1", "0.47", "1.0", "2.0"]:
        cat["R"].append(Part("R", "RES SHUNT %sR 1%% 1W" % m, "2512", passive_pins("AB"), False))
    for exponent in [5, 3, 4, 6, 1, 2, 7, 0]:
        for m in E6:
            micro = "\u00b5F" if (exponent + len(cat["C"])) % 3 else "uF"
            value = capacitor_value(m, exponent, micro)
            cat["C"].append(Part("C", value, chips[len(cat["C"]) % 6], passive_pins("AB"), False))
            if exponent >= 6:
                for volts, case in [("16V", "CASE_B"), ("25V", "ELKO_6.3X5.4"), ("50V", "ELKO_8X10.2")]:
                    cat["C"].append(Part("C", value + " " + volts, case, passive_pins("+-"), False))
    cat["C"].append(Part("C", "CAP CER 100NF 50V X7R 0603", "0603", passive_pins("AB"), False))
    cat["C"].append(Part("C", "CAP CER 10UF 25V X5R 1206", "1206", passive_pins("AB"), False))
    for m in E6:
        for exponent, unit in [(0, "uH"), (1, "uH"), (2, "uH")]:
            value = ("%.2f" % (float(m) * 10 ** exponent)).rstrip("0").rstrip(".") + unit
            package = ["0805", "SRN4018", "SRN6045", "CD54", "IHLP2525", "SRN8040"][len(cat["L"]) % 6]
            cat["L"].append(Part("L", value, package, passive_pins("12"), False))
    for name, package in [("1N4148W", "SOD123"), ("BAT54", "SOD323"), ("SS34", "SMA"),
                          ("LED RED", "0603"), ("LED GREEN", "0603"), ("1N4007", "DO41"),
                          ("SMBJ5.0A", "SMB"), ("BZX84C3V3", "SOD323"), ("LED BLUE", "0805"),
                          ("MBR0540", "SOD123"), ("ES1D", "SMA"), ("1N5819", "DO41"),
                          ("PESD5V0S1BA", "SOD323"), ("LL4148", "MINIMELF"), ("SMCJ24A", "SMC"),
                          ("BAS16", "SOD523"), ("1N4148", "DO35")]:
        cat["D"].append(Part("D", name, package, passive_pins("AK"), False))
    for name, package, names in [
            ("BC847", "SOT23", "BEC"), ("2N7002", "SOT23", "GSD"), ("BSS138", "SOT23", "GSD"),
            ("MMBT3904", "SOT23", "BEC"), ("AO3401A", "SOT23", "GSD"), ("BC857", "SOT23", "BEC"),
            ("IRLML6402", "SOT23", "GSD"), ("BSS84", "SOT23", "GSD"), ("IRF540N", "TO220", "GDS"),
            ("IRLZ44N", "TO220", "GDS"), ("BC817-40", "SOT23", "BEC"), ("PMV65XP", "SOT23", "GSD"),
            ("DMG2305UX", "SOT23", "GSD"), ("BCP56", "SOT223", "BCE"), ("NTD4858N", "DPAK", "GDS"),
            ("IPB083N10N3", "D2PAK", "GDS"), ("BC337", "TO92", "CBE"), ("2N3906", "TO92", "EBC"),
            ("BFR92A", "SOT323", "BEC"), ("SI2302CDS", "SOT23", "GSD"), ("IRFP260N", "TO247", "GDS"),
            ("BCX56", "SOT89", "BCE")]:
        pins = [(str(i + 1), n, "Passive") for i, n in enumerate(names)]
        cat["Q"].append(Part("Q", name, package, pins, True))
    for freq, package in [("8MHZ", "HC49_SMD"), ("16MHZ", "XTAL_3225"), ("32.768KHZ", "XTAL_2016"),
                          ("12MHZ", "HC49"), ("25MHZ", "XTAL_3225"), ("24MHZ", "XTAL_5032"),
                          ("20MHZ", "HC49"), ("4MHZ", "HC49_SMD")]:
        n = packages[package][1]
        names = ["X1", "X2"] if n == 2 else ["X1", "GND1", "X2", "GND2"]
        cat["Y"].append(Part("Y", freq, package, passive_pins(names), False))

    # Integrated circuits: type name, family, packages it comes in.
    ics = []
    for series in ["74HC", "74LVC", "74AHC", "74HCT"]:
        for fn, pins in [("00", 14), ("04", 14), ("14", 14), ("08", 14), ("32", 14), ("74", 14),
                         ("125", 14), ("138", 16), ("157", 16), ("164", 14), ("595", 16),
                         ("4051", 16), ("245", 20), ("573", 20), ("574", 20), ("541", 20)]:
            ics.append((series + fn, "LOGIC", ["SO%d" % pins, "TSSOP%d" % pins]))
    for name, pkgs in [("LM358", ["SO8", "DIP8", "MSOP8"]), ("TL072", ["SO8", "DIP8"]),
                       ("LM324", ["SO14", "TSSOP14"]), ("MCP6002", ["SO8", "MSOP8"]),
                       ("OPA2340", ["SO8", "MSOP8"]), ("LMV321", ["SOT23-5", "SC70-5"]),
                       ("NE555", ["SO8", "DIP8"]), ("TLV3201", ["SOT23-5"]),
                       ("AMS1117-3.3", ["SOT223"]), ("LM317", ["SOT223", "TO220"]),
                       ("TPS62130", ["QFN16_3X3"]), ("LM2596S-5.0", ["D2PAK"]),
                       ("MCP1700-3302E", ["SOT23-5"]), ("TPS7A4700", ["QFN20_4X4"]),
                       ("ADS1115", ["MSOP10"]), ("MCP3208", ["SO16", "DIP16"]),
                       ("DAC8562", ["MSOP10"]), ("INA219", ["SO8", "MSOP10"]),
                       ("LTC2943", ["DFN8_3X3"]), ("REF3033", ["SOT23-5"]),
                       ("AD8421", ["MSOP8"]), ("TPS54331", ["SO8"]), ("MAX17048", ["DFN8_2X2"]),
                       ("BQ24075", ["QFN16_3X3"]), ("LTC6811-1", ["SSOP28"]),
                       ("DRV8825", ["TSSOP28"]), ("TMC2209", ["QFN28_5X5"]),
                       ("ULN2003A", ["SO16", "DIP16"]), ("MAX31855K", ["SO8"]),
                       ("ADM3053", ["SO20W"]), ("AD9833", ["MSOP10"])]:
        ics.append((name, "ANALOG", pkgs))
    for name, pkgs in [("STM32F103C8T6", ["LQFP48_7X7"]), ("STM32F103RBT6", ["LQFP64_10X10"]),
                       ("STM32F407VGT6", ["LQFP100_14X14"]), ("STM32F030F4P6", ["TSSOP20"]),
                       ("STM32G431KBU6", ["QFN32_5X5"]), ("STM32H743ZIT6", ["LQFP144_20X20"]),
                       ("STM32L072CZT6", ["LQFP48_7X7"]), ("STM32F429IGT6", ["LQFP176_24X24"]),
                       ("ATMEGA328P-AU", ["TQFP32"]), ("ATMEGA2560-16AU", ["TQFP100"]),
                       ("ATSAMD21G18A", ["QFN48_7X7", "TQFP48"]), ("ATTINY85", ["SO8", "DIP8"]),
                       ("ATMEGA32U4-AU", ["TQFP44"]), ("PIC18F46K22", ["TQFP44", "DIP40"]),
                       ("PIC16F1825", ["SO14", "TSSOP14"]), ("LPC4357FET256", ["LQFP144_20X20"]),
                       ("NRF52832-QFAA", ["QFN48_7X7"]), ("RP2040", ["QFN56_8X8"]),
                       ("ESP32-S3", ["QFN56_8X8"]), ("MSP430G2553", ["TSSOP20", "DIP20"]),
                       ("EFM32GG990F1024", ["LQFP100_14X14"]), ("GD32F303RCT6", ["LQFP64_10X10"]),
                       ("MK20DX256VLH7", ["LQFP64_10X10"]), ("CY8C4245AXI", ["TQFP44"])]:
        ics.append((name, "MCU", pkgs))
    for name, pkgs in [("AT24C02", ["SO8", "TSSOP8"]), ("W25Q32JV", ["SO8", "DFN8_3X3"]),
                       ("IS42S16400J", ["TSOP54"]), ("23LC1024", ["SO8"]), ("FM25V10", ["SO8"]),
                       ("MT29F4G08", ["TSOP48"]), ("AT45DB161E", ["SO8"]),
                       ("CY62256", ["SO28W", "DIP28"]), ("SST39SF040", ["PLCC44"])]:
        ics.append((name, "MEMORY", pkgs))
    for name, pkgs in [("MAX232", ["SO16", "DIP16"]), ("FT232RL", ["SSOP28"]), ("CH340G", ["SO16"]),
                       ("TJA1050", ["SO8"]), ("SN65HVD230", ["SO8"]), ("MAX485", ["SO8", "DIP8"]),
                       ("CP2102N", ["QFN24_4X4"]), ("W5500", ["LQFP48_7X7"]),
                       ("LAN8720A", ["QFN24_4X4"]), ("USB3320C", ["QFN32_5X5"]),
                       ("ADUM1201", ["SO8"]), ("ISO7721", ["SO8"]), ("PCA9685", ["TSSOP28"]),
                       ("MCP23017", ["SO28W", "SSOP28"]), ("TCA9548A", ["TSSOP24"]),
                       ("FT4232H", ["LQFP64_14X14"]), ("KSZ8795", ["LQFP80_12X12"]),
                       ("XR21V1414", ["QFN48_7X7"]), ("TUSB2046B", ["LQFP32_7X7"]),
                       ("SI4463", ["QFN20_4X4"]), ("CC1101", ["QFN20_4X4"]),
                       ("MAX3232", ["SO16", "TSSOP16"]), ("DP83848", ["LQFP48_7X7"]),
                       ("ENC28J60", ["SO28W"]), ("LTC4332", ["QFN24_4X4"])]:
        ics.append((name, "INTERFACE", pkgs))
    rng.shuffle(ics)
    for name, family, pkgs in ics:
        for package in pkgs:
            n = packages[package][1]
            names = ic_pin_names(rng, family, n)
            pins = [(str(i + 1), names[i], "Passive") for i in range(n)]
            cat["U"].append(Part("U", name, package, pins, True))

    connectors = [p for p, (lib, _) in packages.items() if lib.startswith("CON_")]
    rng.shuffle(connectors)
    for package in connectors:
        n = packages[package][1]
        type_text = "CONN_" + package
        if len(type_text) > TYPE_WIDTH:
            type_text = package
        pins = [(str(i + 1), str(i + 1), "Passive") for i in range(n)]
        cat["J"].append(Part("J", type_text, package, pins, False))

    for kind in "RCLDQY":
        rng.shuffle(cat[kind])
    for parts in cat.values():
        for part in parts:
            part.named_draw = [rng.random() for _ in part.pins]
    return cat


# How often each kind of component appears, by count; tuned for about ten pins per component.
KIND_WEIGHTS = [("R", 28), ("C", 27), ("L", 3), ("D", 5), ("Q", 5), ("Y", 1), ("U", 23), ("J", 8)]


def pick_popular(rng, items):
    """A few parts are used everywhere, most only now and then."""
    weights = [1.0 / (i + 1) ** 0.9 for i in range(len(items))]
    return rng.choices(items, weights=weights, k=1)[0]


def choose_components(rng, cat, count):
    kinds = [k for k, _ in KIND_WEIGHTS]
    weights = [w for _, w in KIND_WEIGHTS]
    next_number = {k: 1 for k in kinds}
    components = []
    for kind in rng.choices(kinds, weights=weights, k=count):
        part = pick_popular(rng, cat[kind])
        reference = "%s%d" % (kind, next_number[kind])
        next_number[kind] += 1
        assert len(reference) <= REFERENCE_WIDTH
        components.append((reference, part))
    return components


def split_into_nets(rng, total):
    """Net sizes of 2 to 20 that add up to total (total >= 2)."""
    sizes = []
    left = total
    while left > 0:
        size = min(rng.choices(NET_SIZES, weights=NET_SIZE_WEIGHTS, k=1)[0], left)
        sizes.append(size)
        left -= size
    if sizes[-1] == 1:  # no single-pin net: lend it a pin from its neighbour or join it
        sizes.pop()
        if sizes[-1] < NET_SIZES[-1]:
            sizes[-1] += 1
        else:
            sizes[-1] -= 1
            sizes.append(2)
    return sizes


def net_name(rng, index):
    r = rng.random()
    if r < 0.70:
        return "N%05d" % index
    if r < 0.80:
        return "NET%d_%d" % (index, rng.randint(1, 40))
    stem = rng.choice(["DATA", "ADDR", "CLK", "SDA", "SCL", "MISO", "MOSI", "CS", "EN", "RESET",
                       "+3V3_", "+5V_", "VBUS", "LED", "PWM", "ADC", "TX", "RX", "INT", "GPIO"])
    return "%s%d" % (stem, index)


def pad(text, width):
    return text[:width].ljust(width)


def write_lines(path, lines):
    with open(path, "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode("cp1252"))


def generate(count, directory, seed, name, dest, board="typical"):
    rng = random.Random(seed)
    packages = build_packages()
    cat = build_catalogue(rng, packages)
    components = choose_components(rng, cat, count)
    if board == "equal-references":
        components = [("R1", part) for _, part in components]

    # Share of the pins that may go by name, so that a third of all pin lines do.
    total_pins = sum(len(part.pins) for _, part in components)
    nameable_pins = sum(len(part.pins) for _, part in components if part.nameable)
    share = min(1.0, NAMED_SHARE * total_pins / nameable_pins) if nameable_pins else 0.0

    pin_lines = []  # (reference, number field, name, pin type, value)
    named = 0
    for reference, part in components:
        for (number, pin_name, pin_type), draw in zip(part.pins, part.named_draw):
            # The other boards go by number only: under equal references a pin by name would be
            # looked up under whichever R1 answers.
            by_name = board == "typical" and part.nameable and draw < share
            named += by_name
            pin_lines.append((reference, "" if by_name else number, pin_name, pin_type, part.type))
    if board == "random-nets":
        drawn = []
        for _ in range(len(pin_lines)):
            reference, part = components[rng.randrange(len(components))]
            number, pin_name, pin_type = part.pins[rng.randrange(len(part.pins))]
            drawn.append((reference, number, pin_name, pin_type, part.type))
        pin_lines = drawn
    rng.shuffle(pin_lines)
    sizes = split_into_nets(rng, len(pin_lines))

    lines = ["Wire List", "",
             " " * 46 + "Revised: Tuesday, March 11, 2025",
             " " * 46 + "Revision: C",
             "SKELVANE BENCHMARK BOARD %d" % count,
             "", "", "", "", "", "",
             "<<< Component List >>>"]
    listing = components[:]
    rng.shuffle(listing)
    for reference, part in listing:
        lines.append(pad(part.type, TYPE_WIDTH) + pad(reference, REFERENCE_WIDTH) + part.package)
    lines += ["", "<<< Wire List >>>", "",
              "  NODE  REFERENCE       PIN #   PIN NAME", ""]
    start = 0
    for index, size in enumerate(sizes, 1):
        lines.append("[%05d] %s" % (index, net_name(rng, index)))
        # Within a net the report lists the pins by reference.
        for reference, number, pin_name, pin_type, value in sorted(
                pin_lines[start:start + size], key=lambda p: (p[0][0], len(p[0]), p[0], p[1])):
            # The pin type and part value columns, which nothing reads, are left out, as many
            # schematic programs do: a pin line ends with its pin name.
            lines.append(" " * PIN_INDENT + pad(reference, PIN_REFERENCE_WIDTH) +
                         pad(number, PIN_NUMBER_WIDTH) + pin_name)
        lines.append("")
        start += size

    os.makedirs(directory, exist_ok=True)
    os.makedirs(dest, exist_ok=True)
    report = os.path.join(directory, name + ".NET")
    write_lines(report, lines)

    write_lines(os.path.join(directory, "SKELVANE.INI"), [
        "[Settings]",
        "OutputExt=SCR",
        "DestPath=" + os.path.abspath(dest),
        "Rotation=R0",
        "PosIncX=200",
        "PosIncY=-200",
        "PosMaxX=20000",
        "DefaultInputExt=NET",
        "",
        "[Header0]",
        "L0=GRID MM;",
        "L1=SET WIRE_BEND 2;",
        "L2=SET UNDO_LOG OFF;",
        "",
        "[Footer0]",
        "L0=WINDOW FIT;",
        "",
        "[Header1]",
        "L0=RATSNEST;",
        "",
        "[Footer1]",
        "L0=SET UNDO_LOG ON;",
        "L1=WRITE %N.brd;",
    ])

    write_lines(os.path.join(directory, "SKELVANE.ldf"),
                [pad(p, MAP_FORM_WIDTH) + lib for p, (lib, _) in packages.items()])

    # Every pin that some component of the catalogue gives by name, under its type and package.
    pdf = []
    seen = set()
    for kind in "QU":
        for part in cat[kind]:
            key = part.type + "~" + part.package
            if not part.nameable or key in seen:
                continue
            seen.add(key)
            for (number, pin_name, _), draw in zip(part.pins, part.named_draw):
                if draw < share:
                    pdf.append(pad(key, PDF_KEY_WIDTH) + pad(pin_name, PDF_PIN_NAME_WIDTH) + number)
    write_lines(os.path.join(directory, "SKELVANE.pdf"), pdf)

    used_types = {part.type for _, part in components}
    used_packages = {part.package for _, part in components}
    print("components=%d pin_lines=%d named_pins=%d nets=%d packages=%d types=%d bytes=%d" % (
        count, len(pin_lines), named, len(sizes), len(used_packages), len(used_types),
        os.path.getsize(report)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("components", type=int, help="number of components (at least 1)")
    parser.add_argument("directory", help="where the report and the companion files go")
    parser.add_argument("--seed", type=int, default=1, help="random seed (default 1)")
    parser.add_argument("--name", default="BOARD", help="base name of the report (default BOARD)")
    parser.add_argument("--dest", help="DestPath for the script (default DIRECTORY/out)")
    parser.add_argument("--board", default="typical",
                        choices=["typical", "random-nets", "equal-references"],
                        help="how the board is wired (default typical)")
    args = parser.parse_args()
    if args.components < 1:
        parser.error("components must be at least 1")
    dest = args.dest or os.path.join(args.directory, "out")
    generate(args.components, args.directory, args.seed, args.name, dest, args.board)
    return 0


if __name__ == "__main__":
    sys.exit(main())
