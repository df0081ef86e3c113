#!/usr/bin/env python3
"""Answers polkit's password prompt for one process, as a person would.

prompt_agent.py PID LOG

Starts Debian's text agent, pkttyagent, registered for process PID (polkit
routes a request to the agent registered for the process that asks, as
there are no login sessions here), on a pseudo-terminal of its own, and
answers each password prompt as TOLVARA_PROMPT_ANSWER says: "right" (the
password in SANDBOX_ADMIN_PASSWORD), "wrong", or "cancel" (end of input,
as when the person closes the prompt), after TOLVARA_PROMPT_DELAY seconds
(0.5 unless set). Appends "SECONDS EVENT" lines to LOG (registered, prompt,
answered, failed, complete), SECONDS since the epoch, and creates
LOG.registered.PID once the agent is registered. Ends, and ends the agent,
once PID has ended, after 120 s at most; LOG.running.PID names its own pid
and the agent's while they run, for the test to see that both ended.
"""
import os
import pty
import select
import signal
import sys
import termios
import time


def log(path, event):
    with open(path, "a") as out:
        out.write("%.3f %s\n" % (time.time(), event))


def type_answer(terminal, reply):
    """Types reply once the agent reads without echo, as it does for a password."""
    until = time.time() + 2
    while time.time() < until and termios.tcgetattr(terminal)[3] & termios.ECHO:
        time.sleep(0.02)
    os.write(terminal, reply)


def main():
    pid, log_path = int(sys.argv[1]), sys.argv[2]
    answer = os.environ.get("TOLVARA_PROMPT_ANSWER", "right")
    delay = float(os.environ.get("TOLVARA_PROMPT_DELAY", "0.5"))
    reply = {
        "right": os.environ.get("SANDBOX_ADMIN_PASSWORD", "").encode() + b"\n",
        "wrong": b"not-the-password\n",
        "cancel": b"\x04",
    }[answer]
    notify_read, notify_write = os.pipe()
    agent, terminal = pty.fork()
    if agent == 0:
        os.close(notify_read)
        # Python's pipes are closed on exec unless told otherwise.
        os.set_inheritable(notify_write, True)
        os.execvp("pkttyagent", ["pkttyagent", "--process", str(pid), "--notify-fd", str(notify_write)])
    os.close(notify_write)
    running = "%s.running.%d" % (log_path, pid)
    with open(running, "w") as out:
        out.write("%d %d\n" % (os.getpid(), agent))
    deadline = time.time() + 120
    seen = b""
    prompts = 0
    registered = False

    while time.time() < deadline and os.path.exists("/proc/%d" % pid):
        readable, _, _ = select.select([terminal, notify_read] if not registered else [terminal], [], [], 0.1)
        if notify_read in readable:
            # pkttyagent closes the descriptor once it is registered; an
            # agent that ends before that closes it too, and the change then
            # finds none.
            os.read(notify_read, 64)
            registered = True
            log(log_path, "registered")
            open("%s.registered.%d" % (log_path, pid), "w").close()
        if terminal in readable:
            try:
                data = os.read(terminal, 4096)
            except OSError:
                break
            if not data:
                break
            seen += data
            if b"AUTHENTICATION FAILED" in data:
                log(log_path, "failed")
            if b"AUTHENTICATION COMPLETE" in data:
                log(log_path, "complete")
            if seen.count(b"Password:") > prompts:
                prompts = seen.count(b"Password:")
                log(log_path, "prompt")
                time.sleep(delay)
                type_answer(terminal, reply)
                log(log_path, "answered " + answer)
    end(agent)
    os.remove(running)


def end(agent):
    """Ends the agent: pkttyagent, on a terminal, may outlive TERM, so KILL
    follows when it has not ended within 2 s."""
    try:
        os.kill(agent, signal.SIGTERM)
    except ProcessLookupError:
        return
    deadline = time.time() + 2
    while time.time() < deadline:
        if os.waitpid(agent, os.WNOHANG)[0] == agent:
            return
        time.sleep(0.05)
    os.kill(agent, signal.SIGKILL)
    os.waitpid(agent, 0)


if __name__ == "__main__":
    main()
