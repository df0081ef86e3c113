# Presses the push button NAME of the running Tolvara over AT-SPI, as a
# screen reader's user would: press_button.py NAME. Waits up to 10 s for the
# button to appear; fails when it does not.
import sys
import time

import pyatspi


def find_button(node, name):
    if node is None:
        return None
    if node.getRole() == pyatspi.ROLE_PUSH_BUTTON and node.name == name:
        return node
    for index in range(node.childCount):
        found = find_button(node.getChildAtIndex(index), name)
        if found is not None:
            return found
    return None


def tolvara_button(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for _ in range(50):
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            if app is not None and app.name == "Tolvara":
                button = find_button(app, name)
                if button is not None:
                    return button
        time.sleep(0.2)
    return None


button = tolvara_button(sys.argv[1])
if button is None:
    print("no button %s of Tolvara on the accessibility bus" % sys.argv[1], file=sys.stderr)
    sys.exit(1)
action = button.queryAction()
for index in range(action.nActions):
    if action.getName(index) == "Press":
        action.doAction(index)
        sys.exit(0)
print("the button %s has no Press action" % sys.argv[1], file=sys.stderr)
sys.exit(1)
