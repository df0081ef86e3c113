"""What the tests against a stand-in NetworkManager (python3-dbusmock) share:
its bus name and objects' paths, and its records as NetworkManager sends
them."""

import dbus

NM = 'org.freedesktop.NetworkManager'
MANAGER = '/org/freedesktop/NetworkManager'
DEVICE = MANAGER + '/Devices/1'
PROFILE = MANAGER + '/Settings/1'
UUID = '0b0e6a0c-2f51-4d3c-9a51-0d3c1e5b7a11'


def records(*entries):
    """An aa{sv}, as NetworkManager sends addresses and routes."""
    return dbus.Array([dbus.Dictionary(entry, signature='sv') for entry in entries], signature='a{sv}')
