"""The test display through one connection kept open (libX11 and libXtst):
pictures of a part of the screen, and the pointer, buttons and keys as the
XTest extension sends them, as a hand would. A new connection per look or
per press (ImageGrab, xdotool) costs many round trips, which a loaded
machine makes slow."""
import ctypes
import ctypes.util

from PIL import Image

ZPIXMAP = 2
ALL_PLANES = ctypes.c_ulong(0xFFFFFFFF)


class XIMAGE(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


def _library(name):
    return ctypes.CDLL(ctypes.util.find_library(name) or "lib%s.so.6" % name)


class Screen:
    """The default display's root window; None from open() without one."""

    def __init__(self, display, x11, xtst):
        self.display, self.x11, self.xtst = display, x11, xtst
        self.root = x11.XDefaultRootWindow(display)

    @staticmethod
    def open():
        x11, xtst = _library("X11"), _library("Xtst")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XGetImage.restype = ctypes.POINTER(XIMAGE)
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x11.XDestroyImage.argtypes = [ctypes.POINTER(XIMAGE)]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
        x11.XStringToKeysym.restype = ctypes.c_ulong
        x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                              ctypes.c_ulong]
        xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        display = x11.XOpenDisplay(None)
        return Screen(display, x11, xtst) if display else None

    def grab(self, x, y, width, height):
        """The screen's pixels in that box, as an RGB picture."""
        image = self.x11.XGetImage(self.display, self.root, x, y, width, height, ALL_PLANES, ZPIXMAP)
        if not image:
            raise OSError("the screen could not be read")
        try:
            got = image.contents
            if got.bits_per_pixel != 32:
                raise OSError("%d bits a pixel" % got.bits_per_pixel)
            data = ctypes.string_at(got.data, got.bytes_per_line * got.height)
            return Image.frombuffer("RGB", (got.width, got.height), data, "raw", "BGRX",
                                    got.bytes_per_line, 1).copy()
        finally:
            self.x11.XDestroyImage(image)

    def focus(self, window):
        """The keys go to that window (reverting to its parent)."""
        self.x11.XSetInputFocus(self.display, window, 2, 0)
        self.x11.XSync(self.display, 0)

    def point(self, x, y):
        """The pointer to that place of the screen."""
        self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.x11.XFlush(self.display)

    def button(self, number, down):
        self.xtst.XTestFakeButtonEvent(self.display, number, 1 if down else 0, 0)
        self.x11.XFlush(self.display)

    def key(self, name, window=None):
        """A press and release of the key of that keysym name ("space"), in
        that window when given: it takes the keys first, as a person clicks
        into a window before typing (another program's window shown on a
        desktop without a window manager takes them)."""
        if window is not None:
            self.focus(window)
        code = self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(name.encode()))
        self.xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        self.xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.x11.XFlush(self.display)
