#!/usr/bin/python3
"""The recorded laptop (tests/scripts/recorded/) is what the real reader
prints for it: nm_read against a stand-in NetworkManager (python3-dbusmock)
on a private system bus that holds the laptop's devices, a Wi-Fi on a lease,
a container's bridge, a VPN's tunnel, WireGuard, the loopback, Wi-Fi P2P and
a wired device without a cable, with a container's veth and a port of the
bridge, which the managed list leaves out. The Wi-Fi's vendor and product
come from udev: a veth named as it is, in the seal's network namespace,
with a udev database of its own mounted in the seal's mount namespace.

    recorded_laptop_test.py WORK_DIR

With TOLVARA_TEST_REGENERATE=1 the recordings are written anew instead of
compared (look at the difference with git diff before committing it).
Needs root in the seal's own namespaces (tests/lib/sealed.sh); anywhere
else it is skipped (status 77) and changes nothing.
"""

import os
import shutil
import subprocess
import sys
import tempfile

import dbus
import dbusmock

from stand_in_nm import BY_IP_INTERFACE, MANAGER, NM, records

SKIPPED = 77
HERE = os.path.dirname(os.path.abspath(__file__))
RECORDED = os.path.join(HERE, 'recorded')
WIFI = 'wlp2s0'
UUID = '0f3c9a52-7d4e-4b8a-9c61-2e5f8d7a1b30'
SSID = 'ホームネットワーク 5G'.encode()
EXTERNAL = 0x80

# Interface, DeviceType, State, StateFlags of its active connection (None:
# none), its controller's index (None: none).
DEVICES = [
    ('lo', 32, 100, EXTERNAL, None),
    ('enp3s0', 1, 20, None, None),
    (WIFI, 2, 100, 0, None),
    ('p2p-dev-wlp2s0', 30, 30, None, None),
    ('docker0', 13, 100, EXTERNAL, None),
    ('veth3f2a1b9', 20, 10, None, None),
    ('tun0', 16, 100, EXTERNAL, None),
    ('wg0', 29, 100, EXTERNAL, None),
    ('vethc0ffee1', 20, 100, EXTERNAL, 4),
]


def in_the_seal():
    """Whether this runs as root in a network namespace of its own that has
    nothing but the loopback."""
    if os.geteuid() != 0 or os.environ.get('TOLVARA_SEALED') != '1':
        return False
    links = subprocess.run(['ip', '-o', 'link', 'show'], capture_output=True, text=True, check=True).stdout
    return [line.split(':')[1].strip() for line in links.splitlines()] == ['lo']


def give_udev_names():
    """The Wi-Fi as udev knows it: a link of its name and udev's database
    entry for it, with its vendor and model as the PCI database names them."""
    subprocess.run(['ip', 'link', 'add', WIFI, 'type', 'veth', 'peer', 'name', 'tolvara-peer'], check=True)
    subprocess.run(['mount', '-t', 'sysfs', 'sysfs', '/sys'], check=True)
    subprocess.run(['mount', '-t', 'tmpfs', '-o', 'mode=755', 'tmpfs', '/run'], check=True)
    with open('/sys/class/net/%s/ifindex' % WIFI, encoding='ascii') as index:
        entry = '/run/udev/data/n' + index.read().strip()
    os.makedirs(os.path.dirname(entry))
    with open(entry, 'w', encoding='utf-8') as database:
        database.write('E:ID_VENDOR_FROM_DATABASE=Intel Corporation\nE:ID_MODEL_FROM_DATABASE=Wi-Fi 6 AX200\n')


class Laptop(dbusmock.DBusTestCase):
    """The stand-in NetworkManager with the laptop's devices."""

    def start(self):
        self.start_system_bus()
        self.server = self.spawn_server(NM, MANAGER, NM, system_bus=True, stdout=subprocess.DEVNULL)
        mock = dbus.Interface(self.get_dbus(system_bus=True).get_object(NM, MANAGER), dbusmock.MOCK_IFACE)
        paths = ['%s/Devices/%d' % (MANAGER, i + 1) for i in range(len(DEVICES))]
        listed = ', '.join('dbus.ObjectPath("%s")' % path for path in paths)
        mock.AddMethod(NM, 'GetDevices', '', 'ao', 'ret = [%s]' % listed)
        mock.AddMethod(NM, 'GetDeviceByIpIface', 's', 'o', 'self.devices = [%s]\n' % listed + BY_IP_INTERFACE)
        for i, (name, kind, state, flags, controller) in enumerate(DEVICES):
            active = '/'
            if flags is not None:
                active = '%s/ActiveConnection/%d' % (MANAGER, i + 1)
                mock.AddObject(active, NM + '.Connection.Active', {
                    'Id': 'Home 5G' if name == WIFI else name, 'Uuid': UUID if name == WIFI else '',
                    'StateFlags': dbus.UInt32(flags),
                    'Master': dbus.ObjectPath('/' if controller is None else paths[controller]),
                    'Connection': dbus.ObjectPath(MANAGER + '/Settings/1' if name == WIFI else '/')}, [])
            wifi = name == WIFI
            mock.AddObject(paths[i], NM + '.Device', {
                'Interface': name, 'IpInterface': name if state == 100 else '', 'DeviceType': dbus.UInt32(kind),
                'State': dbus.UInt32(state), 'HwAddress': '3C:A9:F4:12:34:56' if wifi else '',
                'ActiveConnection': dbus.ObjectPath(active),
                'Ip4Config': dbus.ObjectPath(MANAGER + '/IP4Config/1' if wifi else '/'),
                'Dhcp4Config': dbus.ObjectPath(MANAGER + '/DHCP4Config/1' if wifi else '/')}, [])
        mock.AddObject(MANAGER + '/IP4Config/1', NM + '.IP4Config', {
            'AddressData': records({'address': '192.168.10.23', 'prefix': dbus.UInt32(24)}),
            'Gateway': '192.168.10.1',
            'NameserverData': records({'address': '192.168.10.1'}, {'address': '8.8.8.8'})}, [])
        mock.AddObject(MANAGER + '/DHCP4Config/1', NM + '.DHCP4Config', {
            'Options': dbus.Dictionary({
                'broadcast_address': '192.168.10.255', 'dhcp_lease_time': '86400',
                'domain_name_servers': '192.168.10.1 8.8.8.8', 'ip_address': '192.168.10.23'},
                signature='sv')}, [])
        mock.AddObject(MANAGER + '/Settings/1', NM + '.Settings.Connection', {}, [
            ('GetSettings', '', 'a{sa{sv}}',
             'ret = {"connection": {"id": "Home 5G", "uuid": "%s", "type": "802-11-wireless"}, '
             '"ipv4": {"method": "auto"}, "802-11-wireless": {"ssid": dbus.ByteArray(%r)}}' % (UUID, SSID))])

    def stop(self):
        self.server.terminate()
        self.server.wait()
        self.tearDownClass()


def main():
    work = os.path.abspath(sys.argv[1])
    if not in_the_seal():
        print('skipped: needs root in the seal\'s own network namespace, to give the Wi-Fi its udev names')
        return SKIPPED
    give_udev_names()
    laptop = Laptop()
    laptop.start()
    try:
        printed = {}
        for name, words in (('device-status.txt', ['devices', '--managed']),
                            ('device-show-%s.txt' % WIFI, ['device', WIFI])):
            answer = subprocess.run([os.path.join(work, 'nm_read'), '--timeout', '5', *words],
                                    capture_output=True, text=True, timeout=30)
            if answer.returncode != 0:
                print('nm_read %s failed with %d: %s' % (' '.join(words), answer.returncode, answer.stderr))
                return 1
            printed[name] = answer.stdout
    finally:
        laptop.stop()
    if os.environ.get('TOLVARA_TEST_REGENERATE') == '1':
        for name, text in printed.items():
            with open(os.path.join(RECORDED, name), 'w', encoding='utf-8') as recording:
                recording.write(text)
            print('written anew: recorded/%s' % name)
        return 0
    differ = 0
    for name, text in printed.items():
        with open(os.path.join(RECORDED, name), encoding='utf-8') as recording:
            kept = recording.read()
        if kept == text:
            print('ok   recorded/%s is what the reader prints' % name)
            continue
        differ += 1
        with tempfile.NamedTemporaryFile('w', encoding='utf-8', suffix='.txt') as now:
            now.write(text)
            now.flush()
            diff = subprocess.run(['diff', '-u', os.path.join(RECORDED, name), now.name], capture_output=True,
                                  text=True)
        print('FAIL recorded/%s is not what the reader prints (TOLVARA_TEST_REGENERATE=1 writes it anew):\n%s'
              % (name, diff.stdout))
    return 1 if differ else 0


if __name__ == '__main__':
    sys.exit(main())
