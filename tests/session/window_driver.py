# Drives the running Tolvara in the login session it runs in, as a person at
# the keyboard with a screen reader would: the controls are found over
# AT-SPI by their accessible names, keys are typed through the X server.
#
#   window_driver.py ready SECONDS      waits until the window has listed
#                                       the adapters
#   window_driver.py adapter NAME       picks the adapter NAME in the list by
#                                       typing its name, and waits until its
#                                       configuration is shown (a change
#                                       button is enabled)
#   window_driver.py octet N VALUE      selects VALUE in the Nth octet's list
#                                       by typing it, and checks it took
#   window_driver.py press NAME         presses the push button NAME
#   window_driver.py box SECONDS        waits for the outcome box, prints its
#                                       title and text, presses its OK button
#
# Fails saying why when what it waits for does not come.
import subprocess
import sys
import time

import pyatspi

from accessible_nodes import application_named, do_action, find, has_state


def tolvara():
    return application_named(lambda name: name == "Tolvara")


def waiting_for(seconds, matches):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = find(tolvara(), matches)
        if found is not None:
            return found
        time.sleep(0.2)
    return None


def press(node):
    return do_action(node, ("Press",))


def button_named(name):
    return lambda node: (node.getRole() == pyatspi.ROLE_PUSH_BUTTON and node.name == name
                         and has_state(node, pyatspi.STATE_ENABLED))


def is_box(node):
    return node.getRole() == pyatspi.ROLE_ALERT and has_state(node, pyatspi.STATE_SHOWING)


def list_described(description):
    # A screen reader names a drop-down list after its current text; the
    # window tells its lists apart by their descriptions.
    return lambda node: node.getRole() == pyatspi.ROLE_COMBO_BOX and node.description == description


def type_into(node, what, keys):
    if not has_state(node, pyatspi.STATE_ENABLED):
        sys.exit("the list %s is disabled" % what)
    window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Tolvara$"],
                            capture_output=True, text=True, timeout=10).stdout.split()
    if not window:
        sys.exit("no window named Tolvara on the X server")
    subprocess.run(["xdotool", "windowfocus", "--sync", window[0]], timeout=10, check=True)
    # Focus as a mouse gives it: a click opens the list, Escape closes it
    # again, and the keyboard then goes to it.
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    # (Not --sync: it waits for ever when the pointer is already there.)
    subprocess.run(["xdotool", "mousemove", str(extents.x + extents.width // 2),
                    str(extents.y + extents.height // 2), "sleep", "0.1", "click", "1"], timeout=10, check=True)
    time.sleep(0.3)
    subprocess.run(["xdotool", "key", "Escape"], timeout=10, check=True)
    time.sleep(0.2)
    # From the top, a list takes the first item that starts with what is
    # typed within a moment.
    subprocess.run(["xdotool", "key", "Home", "type", "--delay", "50", keys], timeout=10, check=True)


def until_named(node, matches, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if matches(node.name):
            return True
        time.sleep(0.1)
    return False


def select_octet(number, value):
    what = "IPアドレスの第%sオクテット" % number
    octet = waiting_for(10, list_described(what))
    if octet is None:
        sys.exit("no list %s in Tolvara's window" % what)
    type_into(octet, what, value)
    if not until_named(octet, lambda name: name == value, 5):
        sys.exit("the list %s shows %s after %s was typed" % (what, octet.name, value))


def select_adapter(name, seconds):
    what = "設定を表示・変更するネットワークアダプタ"
    adapters = waiting_for(10, list_described(what))
    if adapters is None:
        sys.exit("no adapter list in Tolvara's window")
    type_into(adapters, what, name)
    if not until_named(adapters, lambda shown: shown.startswith(name + " "), 5):
        sys.exit("the adapter list shows %s after %s was typed" % (adapters.name, name))
    shown = waiting_for(seconds, lambda node: button_named("変更")(node) or button_named("自動取得")(node))
    if shown is None:
        sys.exit("Tolvara showed no configuration of %s within %s s" % (name, seconds))


def outcome_box(seconds):
    box = waiting_for(seconds, is_box)
    if box is None:
        sys.exit("no outcome box within %s s" % seconds)
    label = find(box, lambda node: node.getRole() == pyatspi.ROLE_LABEL and node.name)
    print("%s\t%s" % (box.name, label.name if label is not None else ""))
    ok = find(box, button_named("OK"))
    if ok is None or not press(ok):
        sys.exit("the box has no OK button to press")


def main(command, *arguments):
    if command == "ready":
        if waiting_for(float(arguments[0]), list_described("設定を表示・変更するネットワークアダプタ")) is None:
            sys.exit("Tolvara's window did not come up within %s s" % arguments[0])
    elif command == "adapter":
        select_adapter(arguments[0], 30)
    elif command == "octet":
        select_octet(*arguments)
    elif command == "press":
        button = waiting_for(20, button_named(arguments[0]))
        if button is None or not press(button):
            sys.exit("no enabled button %s in Tolvara's window" % arguments[0])
    elif command == "box":
        outcome_box(float(arguments[0]))
    else:
        sys.exit("window_driver.py: unknown command %s" % command)


main(*sys.argv[1:])
