# Prints what a screen reader is given for the running Tolvara over AT-SPI:
# one line per accessible object, "role|name|description|enabled", indented
# by depth. Waits up to 10 s for the application to appear on the bus.
import sys
import time

import pyatspi


def tolvara():
    desktop = pyatspi.Registry.getDesktop(0)
    for _ in range(50):
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            if app is not None and app.name == "Tolvara":
                return app
        time.sleep(0.2)
    return None


def role_name(node):
    # at-spi2-core 2.56 (Debian 13) names a push button "button", 2.46
    # (Debian 12) "push button": the role is the same, so is the line.
    if node.getRole() == pyatspi.ROLE_PUSH_BUTTON:
        return "push button"
    return node.getRoleName()


def walk(node, depth):
    enabled = pyatspi.STATE_ENABLED in node.getState().getStates()
    print("%s%s|%s|%s|%s" % ("  " * depth, role_name(node), node.name, node.description,
                              "enabled" if enabled else "disabled"))
    for index in range(node.childCount):
        walk(node.getChildAtIndex(index), depth + 1)


app = tolvara()
if app is None:
    print("Tolvara is not on the accessibility bus", file=sys.stderr)
    sys.exit(1)
walk(app, 0)
