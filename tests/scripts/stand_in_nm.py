"""What the tests against a stand-in NetworkManager (python3-dbusmock) share:
its bus name and objects' paths, its records as NetworkManager sends them,
and how a program built to fail a call of sd-bus is run."""

import os
import re
import subprocess

import dbus

NM = 'org.freedesktop.NetworkManager'
MANAGER = '/org/freedesktop/NetworkManager'
DEVICE = MANAGER + '/Devices/1'
PROFILE = MANAGER + '/Settings/1'
UUID = '0b0e6a0c-2f51-4d3c-9a51-0d3c1e5b7a11'


# NetworkManager looks a device up by its IP interface (its own name when it
# has none of its own) and answers UnknownDevice for a name no device has:
# the body of GetDeviceByIpIface, after "self.devices = [PATH, ...]".
BY_IP_INTERFACE = '''
found = None
for path in self.devices:
    device = get_object(path)
    ip = device.Get('org.freedesktop.NetworkManager.Device', 'IpInterface')
    name = device.Get('org.freedesktop.NetworkManager.Device', 'Interface')
    if (ip or name) == args[0]:
        found = path
if found is None:
    raise dbus.exceptions.DBusException('No device found for the requested iface.',
                                        name='org.freedesktop.NetworkManager.UnknownDevice')
ret = dbus.ObjectPath(found)
'''


def records(*entries):
    """An aa{sv}, as NetworkManager sends addresses and routes."""
    return dbus.Array([dbus.Dictionary(entry, signature='sv') for entry in entries], signature='a{sv}')


def run_failing_at(program, words, at, log):
    """PROGRAM (tests/programs/bus_faults.cpp) run with WORDS, its call AT
    failing (0: none); its answer and what it logged in LOG."""
    env = dict(os.environ, TOLVARA_FAULT_AT=str(at), TOLVARA_FAULT_LOG=log)
    if os.path.exists(log):
        os.remove(log)
    answer = subprocess.run([program, *words], env=env, capture_output=True, text=True, timeout=30)
    with open(log, encoding='utf-8') as said:
        return answer, said.read()


def fault_steps(said):
    """The calls of a run without a fault that are steps of their own."""
    return [int(step) for step in re.fullmatch(r'calls \d+\nsteps([ 0-9]*)\n', said).group(1).split()]


def failed_function(said, at):
    """The function whose call AT failed, from what the run logged; None
    where no call AT was made."""
    failed = re.search(r'^failed %d (\w+)$' % at, said, re.M)
    return failed and failed.group(1)
