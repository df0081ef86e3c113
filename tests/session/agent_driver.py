# Answers the session's polkit agent as the person at the desktop would:
# each time its window asks for a password, the next of RESPONSE... is given:
#
#   agent_driver.py PASSWORD_FILE RESPONSE...
#
#   password   the administrator's password (the first line of PASSWORD_FILE)
#   wrong      a password that is not it
#   cancel     the Cancel button
#
# Writes a line for each time it was asked ("asked N: what the window
# says") and for each answer ("answered N: RESPONSE"), and cancels any ask
# beyond the responses given. Runs until it is ended.
import sys
import time

import pyatspi

from accessible_nodes import application_named, do_action, every, find, has_state


def agent_dialog():
    agent = application_named(lambda name: "polkit" in name)
    return find(agent, lambda node: node.getRole() == pyatspi.ROLE_DIALOG and has_state(node, pyatspi.STATE_SHOWING))


def password_entry(dialog):
    return find(dialog, lambda node: node.getRole() == pyatspi.ROLE_PASSWORD_TEXT)


def entry_text(entry):
    try:
        text = entry.queryText()
        return text.getText(0, text.characterCount)
    except Exception:
        return None


def waits_for_answer(entry):
    # The entry shows once the agent's helper has asked for the password.
    return (entry is not None and has_state(entry, pyatspi.STATE_SHOWING)
            and has_state(entry, pyatspi.STATE_SENSITIVE) and has_state(entry, pyatspi.STATE_EDITABLE)
            and entry_text(entry) == "")


def press_button(dialog, names):
    button = find(dialog, lambda node: node.getRole() == pyatspi.ROLE_PUSH_BUTTON
                  and node.name.replace("_", "") in names)
    return button is not None and do_action(button, ("click", "press", "Press"))


def dialog_text(dialog):
    # What the window says: the action's message, then the prompt.
    labels = every(dialog, lambda node: node.getRole() == pyatspi.ROLE_LABEL and node.name
                   and has_state(node, pyatspi.STATE_SHOWING))
    return " / ".join(label.name.replace("\n", " ") for label in labels[:1] + labels[-1:])


def answer(dialog, entry, response, password):
    if response == "cancel":
        return press_button(dialog, ("Cancel",))
    typed = password if response == "password" else password + "-not"
    entry.queryEditableText().setTextContents(typed)
    return press_button(dialog, ("Authenticate", "OK"))


def main(password_file, *responses):
    with open(password_file) as lines:
        password = lines.readline().strip()
    queue = list(responses)
    asked = 0
    while True:
        dialog = agent_dialog()
        entry = password_entry(dialog) if dialog is not None else None
        if not waits_for_answer(entry):
            time.sleep(0.1)
            continue
        asked += 1
        print("asked %d: %s" % (asked, dialog_text(dialog)), flush=True)
        response = queue.pop(0) if queue else "cancel"
        if not answer(dialog, entry, response, password):
            print("cannot answer %d: no button for %s" % (asked, response), flush=True)
            return 1
        print("answered %d: %s" % (asked, response), flush=True)
        # Until the window takes the answer: it empties the entry or closes.
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            dialog = agent_dialog()
            entry = password_entry(dialog) if dialog is not None else None
            if entry is None or not has_state(entry, pyatspi.STATE_SENSITIVE) or entry_text(entry) == "":
                break
            time.sleep(0.05)
        time.sleep(0.3)


sys.exit(main(*sys.argv[1:]))
