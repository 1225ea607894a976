"""Another program that holds a key: grabs it on the root window (with the
NumLock variant too) and prints "held", then keeps it until killed."""

import ctypes
import signal
import sys

from xtest_keys import X_KEYSYMS

MODIFIERS = {"ctrl": 1 << 2, "alt": 1 << 3, "shift": 1 << 0, "super": 1 << 6}
NUM_LOCK = 1 << 4

x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XGrabKey.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int,
                         ctypes.c_int, ctypes.c_int]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]

display = x11.XOpenDisplay(None)
names = sys.argv[1].split("+")
mask = 0
for name in names[:-1]:
    mask |= MODIFIERS[name]
code = x11.XKeysymToKeycode(display, x11.XStringToKeysym(X_KEYSYMS.get(names[-1], names[-1]).encode()))
root = x11.XDefaultRootWindow(display)
for extra in (0, NUM_LOCK):
    x11.XGrabKey(display, code, mask | extra, root, 1, 1, 1)
x11.XSync(display, 0)
print("held", flush=True)
signal.pause()
