#!/usr/bin/python3
"""Sets or reads the labels of a profile's IPv4 addresses over NetworkManager's
D-Bus interface, which nmcli neither shows nor sets:

    profile_labels.py set UUID LABEL...   the Nth address gets the Nth label
    profile_labels.py get UUID            one line per address: ADDRESS LABEL

Run as root on the sandbox's system bus.
"""

import sys

import dbus

NM = 'org.freedesktop.NetworkManager'
OLDER = {'ipv4': ('addresses', 'routes', 'dns'), 'ipv6': ('addresses', 'routes', 'dns')}


def profile(bus, uuid):
    settings = dbus.Interface(bus.get_object(NM, '/org/freedesktop/NetworkManager/Settings'), NM + '.Settings')
    path = settings.GetConnectionByUuid(uuid)
    return dbus.Interface(bus.get_object(NM, path), NM + '.Settings.Connection')


def main():
    mode, uuid, labels = sys.argv[1], sys.argv[2], sys.argv[3:]
    connection = profile(dbus.SystemBus(), uuid)
    settings = connection.GetSettings()
    addresses = settings['ipv4']['address-data']
    if mode == 'get':
        for address in addresses:
            print(address['address'], address.get('label', ''))
        return
    for address, label in zip(addresses, labels):
        address['label'] = dbus.String(label)
    # The older forms would be taken over the current ones, which hold the labels.
    for name, keys in OLDER.items():
        for key in keys:
            settings.get(name, {}).pop(key, None)
    connection.Update2(settings, dbus.UInt32(1), dbus.Dictionary({}, signature='sv'))


if __name__ == '__main__':
    main()
