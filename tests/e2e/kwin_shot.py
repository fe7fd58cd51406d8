#!/usr/bin/python3
# Screenshots of KWin's screen for the end-to-end tests, through its D-Bus
# service org.kde.KWin.ScreenShot2 (KWin 5.27: version 4), which KWin grants
# anyone when it runs with KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1. KWin
# answers the call with the picture's size and QImage format and then
# writes its raw pixels into the pipe it was given; they are written here
# as a PPM picture (binary RGB), which ImageMagick reads fast.
#   kwin_shot.py FILE [X Y W H]
#       one shot of the active screen, or of that area of the compositor's
#       space, as FILE
#   kwin_shot.py --burst PREFIX MS [--pid PID] [X Y W H]
#       shots as fast as they come for MS milliseconds, or until process PID
#       has ended: PREFIX0.ppm, PREFIX1.ppm, ...; for each one line on
#       standard output: BEFORE AFTER N, the wall clock's milliseconds
#       (date +%s%3N) just before it was asked and just after it came, and
#       the number of its file. A shot the same as the one before it is not
#       written again: its line names the earlier file.
# Needs the session bus KWin is on (DBUS_SESSION_BUS_ADDRESS).
import os
import sys
import time

import dbus

SERVICE = "org.kde.KWin.ScreenShot2"
PATH = "/org/kde/KWin/ScreenShot2"

# QImage's formats as KWin may hand them, by their number in QImage::Format:
# the offsets of red, green and blue in each 4-byte pixel (little-endian).
FORMATS = {
    4: (2, 1, 0),   # RGB32: 0xffRRGGBB
    5: (2, 1, 0),   # ARGB32
    6: (2, 1, 0),   # ARGB32_Premultiplied
    16: (0, 1, 2),  # RGBX8888
    17: (0, 1, 2),  # RGBA8888
    18: (0, 1, 2),  # RGBA8888_Premultiplied
}


class Shooter:
    def __init__(self):
        bus = dbus.SessionBus()
        self.iface = dbus.Interface(bus.get_object(SERVICE, PATH), SERVICE)
        self.options = dbus.Dictionary({"include-cursor": False, "native-resolution": True}, signature="sv")

    def shoot(self, area=None):
        """Answers (width, height, rgb bytes) of the screen or the area."""
        read_end, write_end = os.pipe()
        try:
            fd = dbus.types.UnixFd(write_end)  # a copy of its own, sent with the call
            os.close(write_end)
            write_end = -1
            if area:
                x, y, w, h = area
                results = self.iface.CaptureArea(x, y, dbus.UInt32(w), dbus.UInt32(h), self.options, fd, timeout=60)
            else:
                results = self.iface.CaptureActiveScreen(self.options, fd, timeout=60)
            del fd  # the last copy of the write end here: the pipe ends when KWin's does
            chunks = []
            while True:
                chunk = os.read(read_end, 1 << 20)
                if not chunk:
                    break
                chunks.append(chunk)
        finally:
            os.close(read_end)
            if write_end >= 0:
                os.close(write_end)
        data = b"".join(chunks)
        if results.get("type", "raw") != "raw":
            raise SystemExit("kwin_shot: KWin wrote a %s picture, not raw pixels" % results.get("type"))
        w, h = int(results["width"]), int(results["height"])
        stride, fmt = int(results["stride"]), int(results["format"])
        if fmt not in FORMATS:
            raise SystemExit("kwin_shot: KWin's picture has QImage format %d, not one of %s" % (fmt, sorted(FORMATS)))
        if len(data) < stride * h:
            raise SystemExit("kwin_shot: %d bytes for a %dx%d picture of stride %d" % (len(data), w, h, stride))
        if stride != w * 4:
            data = b"".join(data[row * stride:row * stride + w * 4] for row in range(h))
        r, g, b = FORMATS[fmt]
        rgb = bytearray(w * h * 3)
        rgb[0::3] = data[r::4][:w * h]
        rgb[1::3] = data[g::4][:w * h]
        rgb[2::3] = data[b::4][:w * h]
        return w, h, rgb


def write_ppm(path, picture):
    w, h, rgb = picture
    partial = path + ".part"
    with open(partial, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (w, h))
        f.write(rgb)
    os.replace(partial, path)  # never seen half written


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        pass
    return True


def now_ms():
    return int(time.time() * 1000)


def main(argv):
    shooter = Shooter()
    if argv and argv[0] == "--burst":
        prefix, ms = argv[1], int(argv[2])
        rest = argv[3:]
        pid = None
        if rest[:1] == ["--pid"]:
            pid = int(rest[1])
            rest = rest[2:]
        area = tuple(int(v) for v in rest) if rest else None
        end = time.monotonic() + ms / 1000.0
        n = 0
        last = None
        while time.monotonic() < end and (pid is None or alive(pid)):
            before = now_ms()
            picture = shooter.shoot(area)
            after = now_ms()
            if picture != last:
                n += 1
                write_ppm("%s%d.ppm" % (prefix, n - 1), picture)
                last = picture
            print(before, after, n - 1, flush=True)
        return 0
    if len(argv) not in (1, 5):
        print(__doc__ or "usage: kwin_shot.py FILE [X Y W H]", file=sys.stderr)
        return 2
    area = tuple(int(v) for v in argv[1:]) if len(argv) == 5 else None
    path = argv[0]
    picture = shooter.shoot(area)
    if path.endswith(".ppm"):
        write_ppm(path, picture)
    else:  # another format: ImageMagick converts
        write_ppm(path + ".ppm", picture)
        status = os.spawnlp(os.P_WAIT, "convert", "convert", path + ".ppm", path)
        os.remove(path + ".ppm")
        return status
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
