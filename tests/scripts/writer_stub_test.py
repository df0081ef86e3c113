#!/usr/bin/python3
"""The writer (work/nm_write) against a stand-in NetworkManager
(python3-dbusmock) on a private system bus, never the machine's: what it
sends for each change (the profile's settings whole, every value of the
type it came in, the IPv4 keys replaced and the older forms of lists left
out; saved to disk), how it applies the change to the device (reapply,
else an activation it waits for), and how it fails.

    writer_stub_test.py WORK_DIR
"""

import os
import re
import subprocess
import sys
import unittest

import dbus
import dbusmock

from stand_in_nm import DEVICE, MANAGER, NM, PROFILE, UUID, records

WORK = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else None
ACTIVE = MANAGER + '/ActiveConnection/7'
SAVE_TO_DISK = 1


def ipv4_number(text):
    """An IPv4 address as NetworkManager's au lists hold it: network byte order."""
    return dbus.UInt32(int.from_bytes(bytes(int(octet) for octet in text.split('.')), 'little'))


# A profile as NetworkManager's GetSettings answers: both forms of each list
# (addresses and address-data, routes and route-data), values of many types.
SETTINGS = {
    'connection': {'id': 'Office', 'uuid': UUID, 'type': '802-3-ethernet', 'interface-name': 'eth0',
                   'autoconnect-priority': dbus.Int32(5), 'timestamp': dbus.UInt64(1700000000),
                   'permissions': dbus.Array([], signature='s')},
    '802-3-ethernet': {'mtu': dbus.UInt32(1400), 'mac-address': dbus.ByteArray(b'\x52\x54\x00\x12\x34\x56')},
    '802-1x': {'eap': dbus.Array(['peap'], signature='s'), 'identity': 'alice', 'phase2-auth': 'mschapv2',
               'password-flags': dbus.UInt32(0)},
    'ipv4': {'method': 'manual',
             'addresses': dbus.Array([dbus.Array([ipv4_number('192.0.2.60'), dbus.UInt32(24),
                                                  ipv4_number('192.0.2.1')], signature='u')], signature='au'),
             'address-data': records({'address': '192.0.2.60', 'prefix': dbus.UInt32(24)}),
             'gateway': '192.0.2.1', 'dns': dbus.Array([ipv4_number('192.0.2.53')], signature='u'),
             'dns-search': dbus.Array(['example.org'], signature='s'),
             'routes': dbus.Array([dbus.Array([ipv4_number('10.66.0.0'), dbus.UInt32(16),
                                               ipv4_number('192.0.2.254'), dbus.UInt32(0)], signature='u')],
                                  signature='au'),
             'route-data': records({'dest': '10.66.0.0', 'prefix': dbus.UInt32(16), 'next-hop': '192.0.2.254',
                                    'table': dbus.UInt32(100)}),
             'route-metric': dbus.Int64(-1), 'may-fail': dbus.Boolean(True)},
    'ipv6': {'method': 'manual',
             'addresses': dbus.Array([dbus.Struct((dbus.ByteArray(b'\xfd' + b'\0' * 14 + b'\x05'), dbus.UInt32(64),
                                                   dbus.ByteArray(b'\0' * 16)))], signature='(ayuay)'),
             'address-data': records({'address': 'fd00::5', 'prefix': dbus.UInt32(64)}),
             'route-data': records({'dest': 'fd01::', 'prefix': dbus.UInt32(48)}),
             'routes': dbus.Array([dbus.Struct((dbus.ByteArray(b'\xfd\x01' + b'\0' * 14), dbus.UInt32(48),
                                                dbus.ByteArray(b'\0' * 16), dbus.UInt32(0)))],
                                  signature='(ayuayu)')},
    'proxy': {},
}

# The IPv4 keys a change leaves as they were.
KEPT_IPV4 = {key: SETTINGS['ipv4'][key] for key in ('dns-search', 'route-data', 'route-metric', 'may-fail')}


def typed(value):
    """A D-Bus value with its type at every level, to compare exactly (a
    plain str is a D-Bus string)."""
    if isinstance(value, dict):
        return ('dict', sorted((str(key), typed(item)) for key, item in value.items()))
    if isinstance(value, (dbus.ByteArray, bytes)):
        return ('bytes', bytes(value))
    if isinstance(value, dbus.Array) and value.signature == 'y':
        return ('bytes', bytes(int(byte) for byte in value))
    if isinstance(value, tuple):
        return ('struct', [typed(item) for item in value])
    if isinstance(value, list):
        return ('array', [typed(item) for item in value])
    if isinstance(value, str):
        return ('String', str(value))
    if isinstance(value, dbus.Boolean):
        return ('Boolean', bool(value))
    return (type(value).__name__, int(value))


def expected_settings(ipv4):
    expected = {name: dict(setting) for name, setting in SETTINGS.items()}
    expected['ipv4'] = dict(KEPT_IPV4, **ipv4)
    del expected['ipv6']['addresses']
    del expected['ipv6']['routes']
    return expected


class WriterStubTest(dbusmock.DBusTestCase):

    @classmethod
    def setUpClass(cls):
        cls.start_system_bus()
        cls.bus = cls.get_dbus(system_bus=True)

    def setUp(self):
        self.server = self.spawn_server(NM, MANAGER, NM, system_bus=True, stdout=subprocess.DEVNULL)
        self.mock = dbus.Interface(self.bus.get_object(NM, MANAGER), dbusmock.MOCK_IFACE)
        self.mock.AddMethod(NM, 'GetDeviceByIpIface', 's', 'o', '''
if args[0] != "eth0":
    raise dbus.exceptions.DBusException("No device found for the requested iface.",
                                        name="org.freedesktop.NetworkManager.UnknownDevice")
ret = dbus.ObjectPath("%s")''' % DEVICE)
        self.mock.AddMethod(NM, 'GetDevices', '', 'ao', 'ret = [dbus.ObjectPath("%s")]' % DEVICE)
        self.mock.AddMethod(NM, 'ActivateConnection', 'ooo', 'o', 'ret = dbus.ObjectPath("%s")' % ACTIVE)
        self.mock.AddObject(DEVICE, NM + '.Device', {'Interface': 'eth0', 'State': dbus.UInt32(100)},
                            [('Reapply', 'a{sa{sv}}tu', '', '')])
        self.mock.AddObject(ACTIVE, NM + '.Connection.Active', {'State': dbus.UInt32(2)}, [])
        self.mock.AddObject(PROFILE, NM + '.Settings.Connection', {}, [
            ('GetSettings', '', 'a{sa{sv}}', 'ret = self.settings'),
            ('Update2', 'a{sa{sv}}ua{sv}', 'a{sv}', 'ret = {}')])
        self.profile_object = self.bus.get_object(NM, PROFILE)
        self.mock.AddObject(MANAGER + '/Settings', NM + '.Settings', {}, [
            ('GetConnectionByUuid', 's', 'o', '''
if args[0] != "%s":
    raise dbus.exceptions.DBusException("No connection with the UUID was found.",
                                        name="org.freedesktop.NetworkManager.Settings.InvalidConnection")
ret = dbus.ObjectPath("%s")''' % (UUID, PROFILE)),
            ('AddConnection2', 'a{sa{sv}}ua{sv}', 'oa{sv}', 'ret = (dbus.ObjectPath("%s"), {})' % PROFILE)])
        self.use_settings(SETTINGS)

    def tearDown(self):
        self.server.terminate()
        self.server.wait()

    def use_settings(self, settings):
        code = 'self.settings = %r' % (settings,)
        dbus.Interface(self.profile_object, dbusmock.MOCK_IFACE).AddMethod(
            NM + '.Settings.Connection', 'GetSettings', '', 'a{sa{sv}}', code + '\nret = self.settings')

    def calls(self, path, method):
        return dbus.Interface(self.bus.get_object(NM, path), dbusmock.MOCK_IFACE).GetMethodCalls(method)

    def write(self, *words):
        return subprocess.run([os.path.join(WORK, 'nm_write'), '--change-timeout', '2', '--apply-timeout', '2',
                               '--wait', '1', *words], capture_output=True, text=True, timeout=30)

    def assert_sent(self, ipv4):
        updates = self.calls(PROFILE, 'Update2')
        self.assertEqual(len(updates), 1)
        settings, flags, arguments = updates[0][1]
        self.assertEqual(typed(settings), typed(expected_settings(ipv4)))
        self.assertEqual((flags, dict(arguments)), (SAVE_TO_DISK, {}))

    def test_a_static_change_sends_the_profile_whole_with_its_ipv4_keys_replaced(self):
        answer = self.write('static', 'eth0', UUID, '192.0.2.61/24,10.1.2.3/8', '192.0.2.254', '192.0.2.53,192.0.2.54')
        self.assertEqual((answer.returncode, answer.stdout), (0, 'modify\nreapply\n'), answer.stderr)
        self.assert_sent({'method': 'manual',
                          'address-data': records({'address': '192.0.2.61', 'prefix': dbus.UInt32(24)},
                                                  {'address': '10.1.2.3', 'prefix': dbus.UInt32(8)}),
                          'gateway': '192.0.2.254',
                          'dns': dbus.Array([ipv4_number('192.0.2.53'), ipv4_number('192.0.2.54')], signature='u')})
        reapplied = self.calls(DEVICE, 'Reapply')
        self.assertEqual([tuple(call[1]) for call in reapplied], [({}, 0, 0)])
        self.assertEqual(self.calls(MANAGER, 'ActivateConnection'), [])

    def test_a_static_change_without_gateway_or_dns_servers_clears_them(self):
        answer = self.write('static', 'eth0', UUID, '192.0.2.61/24', '', '')
        self.assertEqual(answer.returncode, 0, answer.stderr)
        self.assert_sent({'method': 'manual',
                          'address-data': records({'address': '192.0.2.61', 'prefix': dbus.UInt32(24)})})

    def test_a_switch_to_automatic_clears_the_manual_settings(self):
        answer = self.write('automatic', 'eth0', UUID)
        self.assertEqual((answer.returncode, answer.stdout), (0, 'modify\nreapply\n'), answer.stderr)
        self.assert_sent({'method': 'auto'})

    def test_a_profile_with_only_the_older_form_of_its_addresses_gets_the_new_ones_alone(self):
        # NetworkManager takes the older form over the new one where both are sent.
        legacy = {'method': 'manual', 'addresses': SETTINGS['ipv4']['addresses'], 'gateway': '192.0.2.1'}
        self.use_settings({'connection': SETTINGS['connection'], 'ipv4': legacy})
        answer = self.write('static', 'eth0', UUID, '192.0.2.61/24', '', '')
        self.assertEqual(answer.returncode, 0, answer.stderr)
        settings = self.calls(PROFILE, 'Update2')[0][1][0]
        self.assertEqual(typed(settings['ipv4']), typed({
            'method': 'manual', 'address-data': records({'address': '192.0.2.61', 'prefix': dbus.UInt32(24)})}))

    def test_a_profile_without_ipv4_settings_is_given_them(self):
        self.use_settings({'connection': SETTINGS['connection']})
        answer = self.write('automatic', 'eth0', UUID)
        self.assertEqual(answer.returncode, 0, answer.stderr)
        settings = self.calls(PROFILE, 'Update2')[0][1][0]
        self.assertEqual(typed(settings), typed({'connection': SETTINGS['connection'], 'ipv4': {'method': 'auto'}}))

    def test_a_device_that_runs_another_profile_is_given_this_one(self):
        dbus.Interface(self.bus.get_object(NM, DEVICE), dbusmock.MOCK_IFACE).AddMethod(
            NM + '.Device', 'Reapply', 'a{sa{sv}}tu', '', '''
raise dbus.exceptions.DBusException("Device is not activated",
                                    name="org.freedesktop.NetworkManager.Device.NotActive")''')
        answer = self.write('static', 'eth0', UUID, '192.0.2.61/24', '', '')
        self.assertEqual((answer.returncode, answer.stdout), (0, 'modify\nreapply\nactivate\n'), answer.stderr)
        activated = self.calls(MANAGER, 'ActivateConnection')
        self.assertEqual([tuple(call[1]) for call in activated], [(PROFILE, DEVICE, '/')])

    def test_an_activation_that_ends_is_a_failure(self):
        device = dbus.Interface(self.bus.get_object(NM, DEVICE), dbusmock.MOCK_IFACE)
        device.AddMethod(NM + '.Device', 'Reapply', 'a{sa{sv}}tu', '', '''
raise dbus.exceptions.DBusException("Device is not activated",
                                    name="org.freedesktop.NetworkManager.Device.NotActive")''')
        dbus.Interface(self.bus.get_object(NM, ACTIVE), dbusmock.MOCK_IFACE).UpdateProperties(
            NM + '.Connection.Active', {'State': dbus.UInt32(4)})
        answer = self.write('static', 'eth0', UUID, '192.0.2.61/24', '', '')
        self.assertEqual(answer.returncode, 1, answer.stderr)
        self.assertIn('Connection activation failed', answer.stderr)
        self.assertTrue(answer.stdout.endswith('activate\n'))

    def test_a_reapply_not_answered_in_time_ends_the_change(self):
        # Activating instead would wait as long again.
        dbus.Interface(self.bus.get_object(NM, DEVICE), dbusmock.MOCK_IFACE).AddMethod(
            NM + '.Device', 'Reapply', 'a{sa{sv}}tu', '', 'time.sleep(4)')
        answer = self.write('static', 'eth0', UUID, '192.0.2.61/24', '', '')
        self.assertEqual((answer.returncode, answer.stdout), (142, 'modify\nreapply\n'), answer.stderr)
        self.assertIn('did not answer within 2000 ms', answer.stderr)
        self.assertEqual(self.calls(MANAGER, 'ActivateConnection'), [])

    def test_a_refused_change_is_not_applied(self):
        dbus.Interface(self.profile_object, dbusmock.MOCK_IFACE).AddMethod(
            NM + '.Settings.Connection', 'Update2', 'a{sa{sv}}ua{sv}', 'a{sv}', '''
raise dbus.exceptions.DBusException("Insufficient privileges",
                                    name="org.freedesktop.NetworkManager.Settings.PermissionDenied")''')
        answer = self.write('static', 'eth0', UUID, '192.0.2.61/24', '', '')
        self.assertEqual((answer.returncode, answer.stdout), (1, 'modify\n'))
        self.assertIn('org.freedesktop.NetworkManager.Settings.PermissionDenied: Insufficient privileges',
                      answer.stderr)
        self.assertEqual(self.calls(DEVICE, 'Reapply'), [])

    def test_a_profile_or_device_that_is_not_there_changes_nothing(self):
        for words in (('static', 'eth0', '00000000-0000-0000-0000-000000000000', '192.0.2.61/24', '', ''),
                      ('static', 'eth9', UUID, '192.0.2.61/24', '', '')):
            with self.subTest(words=words):
                answer = self.write(*words)
                self.assertEqual((answer.returncode, answer.stdout), (10, ''), answer.stderr)
        self.assertEqual(self.calls(PROFILE, 'Update2'), [])

    def test_a_wired_device_is_given_a_profile_of_its_own(self):
        answer = self.write('add-automatic', 'eth0')
        self.assertEqual(answer.returncode, 0, answer.stderr)
        added = self.calls(MANAGER + '/Settings', 'AddConnection2')
        self.assertEqual(len(added), 1)
        settings, flags, _ = added[0][1]
        uuid = str(settings['connection']['uuid'])
        self.assertRegex(uuid, r'^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$')
        self.assertEqual(typed(settings), typed({
            'connection': {'id': 'eth0', 'uuid': uuid, 'type': '802-3-ethernet', 'interface-name': 'eth0',
                           'autoconnect': dbus.Boolean(True)},
            '802-3-ethernet': {}, 'ipv4': {'method': 'auto'}}))
        self.assertEqual(flags, SAVE_TO_DISK)
        self.assertEqual(answer.stdout, 'add\nadded %s\nreapply\n' % uuid)

    def test_values_that_are_not_what_the_mode_takes_are_refused_before_any_call(self):
        for addresses, gateway, dns in (('192.0.2.300/24', '', ''), ('192.0.2.61', '', ''),
                                        ('192.0.2.61/33', '', ''), ('192.0.2.61/0', '', ''),
                                        ('192.0.2.61/24;x', '', ''), ('-h/24', '', ''), ('', '', ''),
                                        ('192.0.2.61/24,', '', ''), ('192.0.2.61/24', '192.0.2', ''),
                                        ('192.0.2.61/24', '', '192.0.2.53,x'), ('192.0.2.61/+24', '', '')):
            with self.subTest(addresses=addresses, gateway=gateway, dns=dns):
                answer = self.write('static', 'eth0', UUID, addresses, gateway, dns)
                self.assertEqual(answer.returncode, 2, answer.stderr)
                self.assertTrue(re.match('usage: nm_write ', answer.stderr), answer.stderr)
        self.assertEqual(self.calls(PROFILE, 'GetSettings'), [])


if __name__ == '__main__':
    unittest.main(verbosity=2)
