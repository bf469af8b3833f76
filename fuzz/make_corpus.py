#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the seed corpora under fuzz/corpus/: the switch's real descriptors, the uevent and
attributes of its sysfs tree as the kernel prints them, its device paths, settings files and
panel values. Run it again after changing a seed here; the files are committed."""
import os
import shutil

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.join(here, "corpus")

CONTROL = bytes.fromhex(
    "0600ff0901a101850115 0026ff00750895040901 81020901 9102c0".replace(" ", "")
    + "0600ff0902a1018503150026ff00750895100902810295040902 9102c0".replace(" ", ""))
KEYBOARD = bytes.fromhex(
    "05010906a101050719e029e7150025017501950881029501750881039505750105081901290591029501"
    "750391039506750815002565050719002965 8100c0".replace(" ", ""))
UEVENT = (b"DRIVER=hid-generic\nHID_ID=0003:00002101:00001407\n"
          b"HID_NAME=USBLab Emulated KVM Switch\nHID_PHYS=usb-dummy_hcd.0-1/input1\n"
          b"HID_UNIQ=\nMODALIAS=hid:b0003g0001v00002101p00001407\n")
GUID = "{4d1e55b2-f16f-11cf-88cb-001111000030}"


def write(target, name, data):
    folder = os.path.join(root, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())


def fdp_strings(*parts):
    """Strings in the form FuzzedDataProvider.ConsumeRandomLengthString reads them back."""
    out = b""
    for p in parts:
        out += p.replace(b"\\", b"\\\\") + b"\\ "
    return out


if os.path.isdir(root):
    shutil.rmtree(root)

write("report_descriptor", "control", CONTROL)
write("report_descriptor", "keyboard", KEYBOARD)
write("report_descriptor", "push-pop", bytes.fromhex("8505a48506b4a1018102c0"))
write("report_descriptor", "long-item", bytes.fromhex("fe0300a10185a1018502c0"))
write("report_descriptor", "nested", bytes.fromhex("a101a101c0c0a1008501810 2c0".replace(" ", "")))

# sysfs_text: first byte picks the parser (low two bits) and the cap (the rest).
write("sysfs_text", "hex-vendor", b"\x04" + b"2101\n")
write("sysfs_text", "hex-interface", b"\x00" + b"01\n")
write("sysfs_text", "decimal-count", b"\x05" + b" 2\n")
write("sysfs_text", "uevent", b"\x02" + UEVENT)
write("sysfs_text", "uevent-bluetooth", b"\x02" + b"HID_ID=0005:0000F00D:0000B01A\n")
write("sysfs_text", "string", b"\xff" + b"Emulated KVM Switch\n")
write("sysfs_text", "string-utf8", b"\xff" + "Schalter \u00e4\u20ac\U0001f5a5\n".encode())

write("sysfs_tree", "switch", fdp_strings(UEVENT, CONTROL, b"01\n", b"2101\n", b" 2\n",
                                          b"0100\n", b"USBLab\n", b"Emulated KVM Switch\n",
                                          bytes([3, 0x5c, 2, 0, 0]) + bytes(12)))
write("sysfs_tree", "foreign-report", fdp_strings(UEVENT, CONTROL, b"01\n", b"2101\n", b" 2\n",
                                                  b"0100\n", b"USBLab\n", b"KVM\n",
                                                  bytes([1, 1, 2, 3, 4]) + bytes([3]) * 17))
write("sysfs_tree", "keyboard-only", fdp_strings(UEVENT, KEYBOARD, b"00\n", b"2101\n", b" 1\n",
                                                 b"", b"", b"", b""))

write("hid_device_path", "collection2",
      "\\\\?\\hid#vid_2101&pid_1407&mi_01&col02#hidraw1&0002#" + GUID)
write("hid_device_path", "keyboard", "\\\\?\\HID#VID_2101&PID_1407&MI_00#HIDRAW0&0000#" + GUID)
write("hid_device_path", "node-name", "hidraw12")

write("ini_file", "hotkeys", "[HotKey]\nKey0=1\nKey1=2\nKey2=3\n")
write("ini_file", "crlf-bom", b"\xef\xbb\xbf[HotKey]\r\nKey0 = 4 \r\n\r\n[Other]\r\nKey1=9\r\n")
write("ini_file", "odd-lines", "; comment\n[hotkey]\nKEY2=-1\nKey0\n=7\n[HotKey\nKey1=99999999999")
write("ini_file", "utf16", "\ufeff[HotKey]\r\nKey0=4\r\n".encode("utf-16-le"))

for name, text in [("plain", "3"), ("blanks", "  -12 \t"), ("plus", "+255"),
                   ("limit", "2147483647"), ("overflow", "-2147483649"), ("hex", "0x5c")]:
    write("decimal_integer", name, text)
