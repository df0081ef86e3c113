# What the session drivers share: walking an application's accessible tree
# over AT-SPI, where any object may go away while it is being read.
import pyatspi


def application_named(matches):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and matches(app.name or ""):
            return app
    return None


def children_of(node):
    # A drop-down list's items (256 for an octet) are never what is looked for.
    if node.getRole() == pyatspi.ROLE_COMBO_BOX:
        return []
    return [node.getChildAtIndex(index) for index in range(node.childCount)]


def every(node, matches, found=None):
    """Appends to FOUND each node under NODE (itself too) that MATCHES."""
    found = [] if found is None else found
    if node is None:
        return found
    try:
        if matches(node):
            found.append(node)
        children = children_of(node)
    except Exception:  # an object that went away while being read
        return found
    for child in children:
        every(child, matches, found)
    return found


def find(node, matches):
    found = every(node, matches)
    return found[0] if found else None


def has_state(node, state):
    try:
        return state in node.getState().getStates()
    except Exception:
        return False


def do_action(node, names):
    """Does the first of NODE's actions named in NAMES."""
    action = node.queryAction()
    for index in range(action.nActions):
        if action.getName(index) in names:
            action.doAction(index)
            return True
    return False
