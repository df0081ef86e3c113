#!/usr/bin/python3
"""The writer (work/nm_write) against a stand-in NetworkManager
(python3-dbusmock) on a private system bus, never the machine's: what it
sends for each change (the profile's settings whole, every value of the
type it came in, only the IPv4 keys the change names replaced, the older
forms of lists left out; saved to disk, refused where the profile changed
meanwhile, read back), which profile it changes (only the one the device
runs), how it applies the change to the device (a reapply of what the
device applied, else an activation it waits for), and how it fails.

    nm_write_test.py WORK_DIR [FAULTY_WRITER]

FAULTY_WRITER is the writer built to fail its Nth call of sd-bus
(tests/programs/bus_faults.cpp); with it, each step is made to fail in turn.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import dbus
import dbusmock

from stand_in_nm import (DEVICE, MANAGER, NM, PROFILE, UUID, failed_function, fault_steps, records,
                         run_failing_at)

WORK = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else None
FAULTY = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else None
# The statuses a failed change may end with (work/programs/exit_status.h):
# another failure, an activation that timed out or failed, NetworkManager
# not running, not found, and the bound.
FAILURE_STATUSES = (1, 3, 4, 8, 10, 142)
ACTIVE = MANAGER + '/ActiveConnection/7'
ACTIVATION = MANAGER + '/ActiveConnection/8'
IP4_CONFIG = MANAGER + '/IP4Config/3'
SAVE_TO_DISK = 1
MODIFY_SYSTEM = NM + '.settings.modify.system'


def ipv4_number(text):
    """An IPv4 address as NetworkManager's au lists hold it: network byte order."""
    return dbus.UInt32(int.from_bytes(bytes(int(octet) for octet in text.split('.')), 'little'))


# A profile as NetworkManager's GetSettings answers: both forms of each list
# (addresses and address-data, routes and route-data, dns and dns-data),
# values of many types, an address with a label, DNS servers with names.
SETTINGS = {
    'connection': {'id': 'Office', 'uuid': UUID, 'type': '802-3-ethernet', 'interface-name': 'eth0',
                   'autoconnect-priority': dbus.Int32(5), 'timestamp': dbus.UInt64(1700000000),
                   'permissions': dbus.Array([], signature='s')},
    '802-3-ethernet': {'mtu': dbus.UInt32(1400), 'mac-address': dbus.ByteArray(b'\x52\x54\x00\x12\x34\x56')},
    '802-1x': {'eap': dbus.Array(['peap'], signature='s'), 'identity': 'alice', 'phase2-auth': 'mschapv2',
               'password-flags': dbus.UInt32(0)},
    'ipv4': {'method': 'manual',
             'addresses': dbus.Array([dbus.Array([ipv4_number('192.0.2.60'), dbus.UInt32(24),
                                                  ipv4_number('192.0.2.1')], signature='u'),
                                      dbus.Array([ipv4_number('10.1.2.3'), dbus.UInt32(8), dbus.UInt32(0)],
                                                 signature='u')], signature='au'),
             'address-data': records({'address': '192.0.2.60', 'prefix': dbus.UInt32(24), 'label': 'eth0:office'},
                                     {'address': '10.1.2.3', 'prefix': dbus.UInt32(8)}),
             'gateway': '192.0.2.1', 'dns': dbus.Array([ipv4_number('192.0.2.53')], signature='u'),
             'dns-data': dbus.Array(['192.0.2.53#dns.example'], signature='s'),
             'dns-search': dbus.Array(['example.org'], signature='s'),
             'routes': dbus.Array([dbus.Array([ipv4_number('10.66.0.0'), dbus.UInt32(16),
                                               ipv4_number('192.0.2.254'), dbus.UInt32(0)], signature='u')],
                                  signature='au'),
             'route-data': records({'dest': '10.66.0.0', 'prefix': dbus.UInt32(16), 'next-hop': '192.0.2.254',
                                    'table': dbus.UInt32(100), 'onlink': dbus.Boolean(True)}),
             'route-metric': dbus.Int64(-1), 'may-fail': dbus.Boolean(True)},
    'ipv6': {'method': 'manual',
             'addresses': dbus.Array([dbus.Struct((dbus.ByteArray(b'\xfd' + b'\0' * 14 + b'\x05'), dbus.UInt32(64),
                                                   dbus.ByteArray(b'\0' * 16)))], signature='(ayuay)'),
             'address-data': records({'address': 'fd00::5', 'prefix': dbus.UInt32(64)}),
             'route-data': records({'dest': 'fd01::', 'prefix': dbus.UInt32(48)}),
             'routes': dbus.Array([dbus.Struct((dbus.ByteArray(b'\xfd\x01' + b'\0' * 14), dbus.UInt32(48),
                                                dbus.ByteArray(b'\0' * 16), dbus.UInt32(0)))],
                                  signature='(ayuayu)'),
             'dns': dbus.Array([dbus.ByteArray(b'\x20\x01\x0d\xb8' + b'\0' * 10 + b'\x00\x53')], signature='ay'),
             'dns-data': dbus.Array(['2001:db8::53#dns6.example'], signature='s')},
    'proxy': {},
}

# The older form of each list, which NetworkManager would take over the
# current one: never sent back beside it.
OLDER = {'ipv4': ('addresses', 'routes', 'dns'), 'ipv6': ('addresses', 'routes', 'dns')}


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


def expected_settings(ipv4, dropped=(), settings=SETTINGS):
    """SETTINGS as a change sends them: the older forms left out, the IPv4
    keys DROPPED left out and those of IPV4 set."""
    expected = {name: dict(setting) for name, setting in settings.items()}
    for name, keys in OLDER.items():
        for key in keys:
            expected.get(name, {}).pop(key, None)
    for key in dropped:
        expected['ipv4'].pop(key, None)
    expected['ipv4'].update(ipv4)
    return expected


# Update2: new settings replace the profile's; none is a save of it as it is.
SAVES = """
if len(args[0]):
    self.settings = args[0]
ret = {}
"""

# The device's view after a reapply: the profile's addresses.
REAPPLY_SHOWS = """
objects["%s"].UpdateProperties("%s.IP4Config", {
    "AddressData": objects["%s"].settings.get("ipv4", {}).get("address-data", dbus.Array([], signature="a{sv}"))})
""" % (IP4_CONFIG, NM, PROFILE)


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
        self.mock.AddMethod(NM, 'ActivateConnection', 'ooo', 'o', 'ret = dbus.ObjectPath("%s")' % ACTIVATION)
        # What polkit answers: this process may change the profile unasked.
        self.mock.AddMethod(NM, 'GetPermissions', '', 'a{ss}', 'ret = self.permissions')
        self.mock.AddMethod('org.example.Stub', 'SetPermissions', 'a{ss}', '', 'self.permissions = args[0]')
        self.set_permission('yes')
        # The device runs the profile, applied as version 42; a reapply puts
        # the profile's addresses into its view.
        self.mock.AddObject(DEVICE, NM + '.Device', {
            'Interface': 'eth0', 'State': dbus.UInt32(100), 'ActiveConnection': dbus.ObjectPath(ACTIVE),
            'Ip4Config': dbus.ObjectPath(IP4_CONFIG)}, [
            ('Reapply', 'a{sa{sv}}tu', '', REAPPLY_SHOWS),
            ('GetAppliedConnection', 'u', 'a{sa{sv}}t',
             'ret = ({"connection": {"uuid": "%s"}}, dbus.UInt64(42))' % UUID)])
        self.mock.AddObject(IP4_CONFIG, NM + '.IP4Config', {'AddressData': records()}, [])
        self.mock.AddObject(ACTIVE, NM + '.Connection.Active', {
            'State': dbus.UInt32(2), 'Connection': dbus.ObjectPath(PROFILE)}, [])
        self.mock.AddObject(ACTIVATION, NM + '.Connection.Active', {
            'State': dbus.UInt32(2), 'Connection': dbus.ObjectPath(PROFILE)}, [])
        self.mock.AddObject(PROFILE, NM + '.Settings.Connection', {}, [
            ('GetSettings', '', 'a{sa{sv}}', 'ret = self.settings'),
            ('Update2', 'a{sa{sv}}ua{sv}', 'a{sv}', SAVES)])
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

    def set_permission(self, answer):
        """What polkit would answer a change of the system's profiles from now on."""
        dbus.Interface(self.bus.get_object(NM, MANAGER), 'org.example.Stub').SetPermissions(
            {MODIFY_SYSTEM: answer, NM + '.network-control': 'yes'})

    def use_settings(self, settings):
        """The profile's settings from now on, until a change replaces them."""
        mock = dbus.Interface(self.profile_object, dbusmock.MOCK_IFACE)
        mock.AddMethod('org.example.Stub', 'Reset', '', '', 'self.settings = %r' % (settings,))
        dbus.Interface(self.profile_object, 'org.example.Stub').Reset()
        mock.ClearCalls()

    def device_answers(self, method, code):
        dbus.Interface(self.bus.get_object(NM, DEVICE), dbusmock.MOCK_IFACE).AddMethod(
            NM + '.Device', method, *{'Reapply': ('a{sa{sv}}tu', ''), 'GetAppliedConnection': ('u', 'a{sa{sv}}t')}[method],
            code)

    def device_runs_none(self):
        self.device_answers('GetAppliedConnection', """
raise dbus.exceptions.DBusException("Device is not activated",
                                    name="org.freedesktop.NetworkManager.Device.NotActive")""")

    def calls(self, path, method):
        return dbus.Interface(self.bus.get_object(NM, path), dbusmock.MOCK_IFACE).GetMethodCalls(method)

    def write(self, *words, apply_timeout='2', show_wait=None):
        show = ['--show-wait', show_wait] if show_wait else []
        return subprocess.run([os.path.join(WORK, 'nm_write'), '--change-timeout', '2', '--apply-timeout', apply_timeout,
                               '--wait', '1', *show, *words], capture_output=True, text=True, timeout=30)

    def assert_sent(self, ipv4, dropped=(), arguments=None, settings=SETTINGS):
        updates = self.changes()
        self.assertEqual(len(updates), 1)
        sent, flags, sent_arguments = updates[0][1]
        self.assertEqual(typed(sent), typed(expected_settings(ipv4, dropped, settings)))
        self.assertEqual((flags, dict(sent_arguments)), (SAVE_TO_DISK, arguments or {}))

    def changes(self):
        """The Update2 calls that sent settings; the save of the profile as it
        is, which asks polkit first, sends none."""
        return [call for call in self.calls(PROFILE, 'Update2') if len(call[1][0]) > 0]

    def reapplied(self):
        return [tuple(call[1]) for call in self.calls(DEVICE, 'Reapply')]

    def test_an_address_change_replaces_that_address_and_nothing_else(self):
        # The profile is manual: its gateway, DNS servers (with their names),
        # routes and the replaced address's label stay as they are; the
        # lease values given are not used.
        answer = self.write('address', 'eth0', UUID, '192.0.2.61/24', '192.0.2.60', '192.0.2.254', '192.0.2.99')
        self.assertEqual((answer.returncode, answer.stdout), (0, 'modify\nreapply\n'), answer.stderr)
        self.assert_sent({'address-data': records(
            {'address': '192.0.2.61', 'prefix': dbus.UInt32(24), 'label': 'eth0:office'},
            {'address': '10.1.2.3', 'prefix': dbus.UInt32(8)})})
        self.assertEqual(self.reapplied(), [({}, 42, 0)])
        self.assertEqual(self.calls(MANAGER, 'ActivateConnection'), [])

    def test_an_address_change_keeps_the_profiles_choices_of_no_gateway_and_its_other_addresses(self):
        settings = dict(SETTINGS, ipv4={key: value for key, value in SETTINGS['ipv4'].items()
                                        if key not in ('gateway', 'dns', 'dns-data')})
        self.use_settings(settings)
        for replaced, expected in (
                ('10.1.2.3', [{'address': '192.0.2.60', 'prefix': dbus.UInt32(24), 'label': 'eth0:office'},
                              {'address': '10.1.2.4', 'prefix': dbus.UInt32(8)}]),
                ('', [{'address': '10.1.2.4', 'prefix': dbus.UInt32(8)},
                      {'address': '192.0.2.60', 'prefix': dbus.UInt32(24), 'label': 'eth0:office'},
                      {'address': '10.1.2.3', 'prefix': dbus.UInt32(8)}])):
            with self.subTest(replaced=replaced):
                self.use_settings(settings)
                answer = self.write('address', 'eth0', UUID, '10.1.2.4/8', replaced, '192.0.2.1', '192.0.2.53')
                self.assertEqual(answer.returncode, 0, answer.stderr)
                self.assert_sent({'address-data': records(*expected)}, settings=settings)

    def test_an_address_change_from_a_lease_makes_the_profile_manual_with_the_leases_settings(self):
        settings = dict(SETTINGS, ipv4={'method': 'auto', 'dns-search': SETTINGS['ipv4']['dns-search'],
                                        'address-data': records({'address': '10.9.9.9', 'prefix': dbus.UInt32(8)}),
                                        'addresses': dbus.Array([], signature='au')})
        self.use_settings(settings)
        answer = self.write('address', 'eth0', UUID, '192.0.2.151/24', '', '192.0.2.1', '192.0.2.53,192.0.2.54')
        self.assertEqual(answer.returncode, 0, answer.stderr)
        self.assert_sent({'method': 'manual',
                          'address-data': records({'address': '192.0.2.151', 'prefix': dbus.UInt32(24)},
                                                  {'address': '10.9.9.9', 'prefix': dbus.UInt32(8)}),
                          'gateway': '192.0.2.1',
                          'dns-data': dbus.Array(['192.0.2.53', '192.0.2.54'], signature='s')}, settings=settings)

    def test_the_way_back_sets_every_address_the_gateway_and_the_named_dns_servers(self):
        answer = self.write('static', 'eth0', UUID, '192.0.2.61/24,10.1.2.3/8', '192.0.2.254',
                            '192.0.2.53#dns.example,192.0.2.54')
        self.assertEqual((answer.returncode, answer.stdout), (0, 'modify\nreapply\n'), answer.stderr)
        self.assert_sent({'method': 'manual',
                          'address-data': records({'address': '192.0.2.61', 'prefix': dbus.UInt32(24)},
                                                  {'address': '10.1.2.3', 'prefix': dbus.UInt32(8)}),
                          'gateway': '192.0.2.254',
                          'dns-data': dbus.Array(['192.0.2.53#dns.example', '192.0.2.54'], signature='s')},
                         dropped=('gateway', 'dns-data'))

    def test_the_way_back_without_gateway_or_dns_servers_clears_them(self):
        answer = self.write('static', 'eth0', UUID, '192.0.2.61/24', '', '')
        self.assertEqual(answer.returncode, 0, answer.stderr)
        self.assert_sent({'method': 'manual',
                          'address-data': records({'address': '192.0.2.61', 'prefix': dbus.UInt32(24)})},
                         dropped=('gateway', 'dns-data'))

    def test_a_switch_to_automatic_clears_the_manual_settings(self):
        answer = self.write('automatic', 'eth0', UUID)
        self.assertEqual((answer.returncode, answer.stdout), (0, 'modify\nreapply\n'), answer.stderr)
        self.assert_sent({'method': 'auto'}, dropped=('address-data', 'gateway', 'dns-data'))

    def test_the_older_forms_of_other_settings_are_left_out_beside_the_current_ones(self):
        settings = dict(SETTINGS, connection=dict(
            SETTINGS['connection'], master='br0', controller='br0', **{'slave-type': 'bridge', 'port-type': 'bridge'}))
        self.use_settings(settings)
        answer = self.write('automatic', 'eth0', UUID)
        self.assertEqual(answer.returncode, 0, answer.stderr)
        sent = self.calls(PROFILE, 'Update2')[0][1][0]
        self.assertEqual(sorted(set(sent['connection']) & {'master', 'controller', 'slave-type', 'port-type'}),
                         ['controller', 'port-type'])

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

    def test_a_profile_that_changed_since_it_was_read_is_not_overwritten(self):
        # NetworkManager 1.44 and later keep a version of each profile.
        dbus.Interface(self.profile_object, dbusmock.MOCK_IFACE).AddProperty(
            NM + '.Settings.Connection', 'VersionId', dbus.UInt64(7))
        answer = self.write('automatic', 'eth0', UUID)
        self.assertEqual(answer.returncode, 0, answer.stderr)
        self.assertEqual(dict(self.calls(PROFILE, 'Update2')[0][1][2]), {'version-id': 7})
        dbus.Interface(self.profile_object, dbusmock.MOCK_IFACE).AddMethod(
            NM + '.Settings.Connection', 'Update2', 'a{sa{sv}}ua{sv}', 'a{sv}', """
raise dbus.exceptions.DBusException(
    "Update failed because profile changed in the meantime and the version-id mismatches",
    name="org.freedesktop.NetworkManager.Settings.Connection.VersionIdMismatch")""")
        answer = self.write('automatic', 'eth0', UUID)
        self.assertEqual((answer.returncode, answer.stdout), (1, 'modify\n'))
        self.assertIn('was changed by another program since it was read; nothing was changed', answer.stderr)

    def profile_answers(self, method, code):
        dbus.Interface(self.profile_object, dbusmock.MOCK_IFACE).AddMethod(
            NM + '.Settings.Connection', method, *{'Update2': ('a{sa{sv}}ua{sv}', 'a{sv}')}[method], code)

    def test_where_polkit_asks_the_change_is_authorised_first_and_keeps_what_was_edited_meanwhile(self):
        # While the person types the password, another program edits the
        # profile; polkit keeps its answer for the process that asked.
        self.set_permission('auth')
        self.profile_answers('Update2', """
if len(args[0]):
    self.settings = args[0]
else:
    self.settings["ipv4"]["dns-search"] = dbus.Array(["edited.example"], signature="s")
    objects["%s"].permissions = {"%s": "yes"}
ret = {}""" % (MANAGER, MODIFY_SYSTEM))
        answer = self.write('address', 'eth0', UUID, '192.0.2.61/24', '192.0.2.60', '', '')
        self.assertEqual((answer.returncode, answer.stdout), (0, 'modify\nreapply\n'), answer.stderr)
        saves = self.calls(PROFILE, 'Update2')
        self.assertEqual([(len(call[1][0]), int(call[1][1])) for call in saves], [(0, 0), (len(SETTINGS), SAVE_TO_DISK)])
        self.assertEqual([str(name) for name in saves[1][1][0]['ipv4']['dns-search']], ['edited.example'])

    def test_where_polkit_would_ask_again_only_a_kept_version_lets_the_change_be_made(self):
        # NetworkManager 1.42 keeps no version of a profile: a second prompt
        # would leave an edit made meanwhile unseen.
        for version, status, said in ((None, 1, 'polkit would ask again for the change of %s' % UUID),
                                      (dbus.UInt64(7), 0, '')):
            with self.subTest(version=version):
                self.use_settings(SETTINGS)
                self.set_permission('auth')
                profile_mock = dbus.Interface(self.profile_object, dbusmock.MOCK_IFACE)
                if version is not None:
                    profile_mock.AddProperty(NM + '.Settings.Connection', 'VersionId', version)
                answer = self.write('automatic', 'eth0', UUID)
                self.assertEqual(answer.returncode, status, answer.stderr)
                self.assertIn(said, answer.stderr)
                self.assertEqual(len(self.changes()), 1 - status)
                self.assertEqual(len(self.calls(PROFILE, 'Update2')), 2 - status)

    def test_a_profile_of_the_persons_own_is_changed_as_theirs(self):
        # connection.permissions names its owner: polkit's answer for the
        # person's own profiles is the one that counts.
        settings = dict(SETTINGS, connection=dict(SETTINGS['connection'],
                                                  permissions=dbus.Array(['user:alice:'], signature='s')))
        for own, saves in (('yes', 1), ('auth', 2)):
            with self.subTest(own=own):
                self.use_settings(settings)
                dbus.Interface(self.bus.get_object(NM, MANAGER), 'org.example.Stub').SetPermissions(
                    {MODIFY_SYSTEM: 'auth', NM + '.settings.modify.own': own})
                if own == 'auth':
                    # Asked first, then changed under its version.
                    dbus.Interface(self.profile_object, dbusmock.MOCK_IFACE).AddProperty(
                        NM + '.Settings.Connection', 'VersionId', dbus.UInt64(7))
                answer = self.write('automatic', 'eth0', UUID)
                self.assertEqual(answer.returncode, 0, answer.stderr)
                self.assertEqual(len(self.calls(PROFILE, 'Update2')), saves)

    def test_a_version_that_cannot_be_read_fails_the_change(self):
        # Any answer but "no such property" (a NetworkManager before 1.44).
        dbus.Interface(self.profile_object, dbusmock.MOCK_IFACE).AddMethod(
            dbus.PROPERTIES_IFACE, 'Get', 'ss', 'v', """
if args[1] == "VersionId":
    raise dbus.exceptions.DBusException("busy", name="org.freedesktop.DBus.Error.LimitsExceeded")
ret = self.GetAll(args[0])[args[1]]""")
        answer = self.write('automatic', 'eth0', UUID)
        self.assertEqual((answer.returncode, answer.stdout), (1, ''), answer.stderr)
        self.assertIn('LimitsExceeded: busy', answer.stderr)
        self.assertEqual(self.calls(PROFILE, 'Update2'), [])

    def test_a_device_that_moved_while_polkit_asked_is_not_changed(self):
        # applied after the prompt: another profile, none
        for applied, said in (
                ('ret = ({"connection": {"uuid": "9e1b7c2d-5f3a-4e6b-8c1d-2a3b4c5d6e7f"}}, dbus.UInt64(3))',
                 'eth0 runs another profile (9e1b7c2d-5f3a-4e6b-8c1d-2a3b4c5d6e7f) than %s' % UUID),
                ('raise dbus.exceptions.DBusException("Device is not activated", '
                 'name="org.freedesktop.NetworkManager.Device.NotActive")',
                 'eth0 stopped running %s while polkit was asking' % UUID)):
            with self.subTest(applied=applied):
                self.device_answers('GetAppliedConnection',
                                    'ret = ({"connection": {"uuid": "%s"}}, dbus.UInt64(42))' % UUID)
                self.mock.ClearCalls()
                dbus.Interface(self.profile_object, dbusmock.MOCK_IFACE).ClearCalls()
                self.set_permission('auth')
                self.profile_answers('Update2', """
if len(args[0]):
    self.settings = args[0]
else:
    objects["%s"].permissions = {"%s": "yes"}
    objects["%s"].AddMethod("%s.Device", "GetAppliedConnection", "u", "a{sa{sv}}t", %r)
ret = {}""" % (MANAGER, MODIFY_SYSTEM, DEVICE, NM, applied))
                answer = self.write('address', 'eth0', UUID, '192.0.2.61/24', '192.0.2.60', '', '')
                self.assertEqual((answer.returncode, answer.stdout), (1, 'modify\n'), answer.stderr)
                self.assertIn(said, answer.stderr)
                self.assertEqual(self.changes(), [])

    def test_a_method_a_change_would_turn_into_another_is_refused(self):
        # method, words, status: link-local and disabled stay as they are;
        # a shared profile keeps sharing with its new address.
        for method, words, status in (
                ('link-local', ('address', 'eth0', UUID, '169.254.3.4/16', '', '', ''), 1),
                ('disabled', ('automatic', 'eth0', UUID), 1),
                ('shared', ('address', 'eth0', UUID, '10.42.0.2/24', '10.42.0.1', '', ''), 0)):
            with self.subTest(method=method):
                settings = dict(SETTINGS, ipv4={'method': method, 'address-data': records(
                    {'address': '10.42.0.1', 'prefix': dbus.UInt32(24)})})
                self.use_settings(settings)
                answer = self.write(*words)
                self.assertEqual(answer.returncode, status, answer.stderr)
                if status:
                    self.assertIn("its IPv4 method is '%s'" % method, answer.stderr)
                    self.assertEqual(self.changes(), [])
                else:
                    self.assertEqual(str(self.changes()[0][1][0]['ipv4']['method']), 'shared')

    def test_a_reapply_that_does_not_show_the_address_is_followed_by_one_activation(self):
        # NetworkManager accepts it and leaves the device as it was (a lease
        # profile made manual beside an address of its own, on 1.42 and 1.52).
        self.device_answers('Reapply', '')
        started = time.monotonic()
        answer = self.write('address', 'eth0', UUID, '192.0.2.61/24', '192.0.2.60', '', '', show_wait='0.5')
        self.assertEqual((answer.returncode, answer.stdout), (0, 'modify\nreapply\nactivate\n'), answer.stderr)
        # Activated once the wait for the address has passed, not before.
        self.assertGreaterEqual(time.monotonic() - started, 0.45)
        self.assertEqual([tuple(call[1]) for call in self.calls(MANAGER, 'ActivateConnection')],
                         [(PROFILE, DEVICE, '/')])

    def test_after_a_refused_reapply_only_a_device_that_still_runs_the_profile_is_activated(self):
        for applied, status, said in (
                ('ret = ({"connection": {"uuid": "%s"}}, dbus.UInt64(43))' % UUID, 0, ''),
                ('ret = ({"connection": {"uuid": "9e1b7c2d-5f3a-4e6b-8c1d-2a3b4c5d6e7f"}}, dbus.UInt64(3))', 1,
                 'eth0 runs another profile (9e1b7c2d-5f3a-4e6b-8c1d-2a3b4c5d6e7f) now; %s was changed and not applied'
                 % UUID),
                ('raise dbus.exceptions.DBusException("Device is not activated", '
                 'name="org.freedesktop.NetworkManager.Device.NotActive")', 1,
                 'eth0 runs no profile now; %s was changed and not applied' % UUID)):
            with self.subTest(applied=applied):
                self.device_answers('GetAppliedConnection',
                                    'ret = ({"connection": {"uuid": "%s"}}, dbus.UInt64(42))' % UUID)
                self.mock.ClearCalls()
                # NetworkManager checks the profile the device runs by then.
                self.device_answers('Reapply', """
objects["%s"].AddMethod("%s.Device", "GetAppliedConnection", "u", "a{sa{sv}}t", %r)
raise dbus.exceptions.DBusException("incompatible",
                                    name="org.freedesktop.NetworkManager.Device.IncompatibleConnection")"""
                                    % (DEVICE, NM, applied))
                answer = self.write('address', 'eth0', UUID, '192.0.2.61/24', '192.0.2.60', '', '')
                self.assertEqual(answer.returncode, status, answer.stderr)
                self.assertIn(said, answer.stderr)
                self.assertEqual(len(self.calls(MANAGER, 'ActivateConnection')), 1 - status)

    def test_the_way_back_gives_back_the_method_and_the_labels(self):
        answer = self.write('static', 'eth0', UUID, '10.42.0.1/24@eth0:share,10.1.2.3/8', '', '', 'shared')
        self.assertEqual(answer.returncode, 0, answer.stderr)
        self.assert_sent({'method': 'shared',
                          'address-data': records({'address': '10.42.0.1', 'prefix': dbus.UInt32(24),
                                                   'label': 'eth0:share'},
                                                  {'address': '10.1.2.3', 'prefix': dbus.UInt32(8)})},
                         dropped=('gateway', 'dns-data'))

    def test_a_change_that_networkmanager_drops_is_a_failure(self):
        # A port of a bridge has no IPv4 settings: NetworkManager drops them
        # without an error.
        dbus.Interface(self.profile_object, dbusmock.MOCK_IFACE).AddMethod(
            NM + '.Settings.Connection', 'Update2', 'a{sa{sv}}ua{sv}', 'a{sv}',
            'self.settings = {k: v for k, v in args[0].items() if k != "ipv4"}\nret = {}')
        for words in (('automatic', 'eth0', UUID),
                      ('address', 'eth0', UUID, '192.0.2.61/24', '192.0.2.60', '', '')):
            with self.subTest(words=words):
                answer = self.write(*words)
                self.assertEqual((answer.returncode, answer.stdout), (1, 'modify\n'), answer.stderr)
                self.assertIn('a port of a bridge, bond or team has none of its own', answer.stderr)
        self.assertEqual(self.reapplied(), [])

    def test_a_device_that_runs_another_profile_is_not_changed(self):
        self.device_answers('GetAppliedConnection',
                            'ret = ({"connection": {"uuid": "9e1b7c2d-5f3a-4e6b-8c1d-2a3b4c5d6e7f"}}, dbus.UInt64(3))')
        answer = self.write('address', 'eth0', UUID, '192.0.2.61/24', '192.0.2.60', '', '')
        self.assertEqual((answer.returncode, answer.stdout), (1, ''), answer.stderr)
        self.assertIn('eth0 runs another profile (9e1b7c2d-5f3a-4e6b-8c1d-2a3b4c5d6e7f) than %s; nothing was changed'
                      % UUID, answer.stderr)
        self.assertEqual(self.calls(PROFILE, 'Update2'), [])
        self.assertEqual(self.reapplied(), [])

    def test_a_device_that_runs_no_profile_is_activated_with_this_one(self):
        self.device_runs_none()
        answer = self.write('address', 'eth0', UUID, '192.0.2.61/24', '192.0.2.60', '', '')
        self.assertEqual((answer.returncode, answer.stdout), (0, 'modify\nactivate\n'), answer.stderr)
        activated = self.calls(MANAGER, 'ActivateConnection')
        self.assertEqual([tuple(call[1]) for call in activated], [(PROFILE, DEVICE, '/')])
        self.assertEqual(self.reapplied(), [])

    def test_only_a_reapply_networkmanager_cannot_make_is_followed_by_an_activation(self):
        # name of the reapply's error, status, what stdout ends with, what stderr says
        cases = (
            ('org.freedesktop.NetworkManager.Device.IncompatibleConnection', 0, 'reapply\nactivate\n', ''),
            ('org.freedesktop.NetworkManager.PermissionDenied', 1, 'reapply\n', 'PermissionDenied: refused'),
            ('org.freedesktop.NetworkManager.Device.VersionIdMismatch', 1, 'reapply\n',
             'what eth0 runs changed since it was read'),
            ('org.freedesktop.NetworkManager.Device.NotActive', 1, 'reapply\n',
             'what eth0 runs changed since it was read'),
        )
        for name, status, steps, said in cases:
            with self.subTest(error=name):
                self.mock.ClearCalls()
                self.device_answers('Reapply', 'raise dbus.exceptions.DBusException("refused", name="%s")' % name)
                answer = self.write('address', 'eth0', UUID, '192.0.2.61/24', '192.0.2.60', '', '')
                self.assertEqual(answer.returncode, status, answer.stderr)
                self.assertTrue(answer.stdout.endswith(steps), answer.stdout)
                self.assertIn(said, answer.stderr)
                self.assertEqual(len(self.calls(MANAGER, 'ActivateConnection')), 1 if status == 0 else 0)

    def test_an_activation_that_ends_is_a_failure(self):
        self.device_runs_none()
        dbus.Interface(self.bus.get_object(NM, ACTIVATION), dbusmock.MOCK_IFACE).UpdateProperties(
            NM + '.Connection.Active', {'State': dbus.UInt32(4)})
        answer = self.write('address', 'eth0', UUID, '192.0.2.61/24', '192.0.2.60', '', '')
        # nmcli's status for a failed activation.
        self.assertEqual(answer.returncode, 4, answer.stderr)
        self.assertIn('Connection activation failed', answer.stderr)
        self.assertTrue(answer.stdout.endswith('activate\n'))

    def test_a_reapply_not_answered_in_time_ends_the_change(self):
        # Activating instead would wait as long again.
        self.device_answers('Reapply', 'time.sleep(1)')
        answer = self.write('address', 'eth0', UUID, '192.0.2.61/24', '192.0.2.60', '', '', apply_timeout='0.5')
        self.assertEqual((answer.returncode, answer.stdout), (142, 'modify\nreapply\n'), answer.stderr)
        self.assertIn('did not answer within 500 ms', answer.stderr)
        self.assertEqual(self.calls(MANAGER, 'ActivateConnection'), [])

    def test_a_refused_change_is_not_applied(self):
        dbus.Interface(self.profile_object, dbusmock.MOCK_IFACE).AddMethod(
            NM + '.Settings.Connection', 'Update2', 'a{sa{sv}}ua{sv}', 'a{sv}', """
raise dbus.exceptions.DBusException("Insufficient privileges",
                                    name="org.freedesktop.NetworkManager.Settings.PermissionDenied")""")
        answer = self.write('address', 'eth0', UUID, '192.0.2.61/24', '192.0.2.60', '', '')
        self.assertEqual((answer.returncode, answer.stdout), (1, 'modify\n'))
        self.assertIn('org.freedesktop.NetworkManager.Settings.PermissionDenied: Insufficient privileges',
                      answer.stderr)
        self.assertEqual(self.reapplied(), [])

    def test_a_profile_or_device_that_is_not_there_changes_nothing(self):
        # nmcli's own words for each.
        for words, said in (
                (('static', 'eth0', '00000000-0000-0000-0000-000000000000', '192.0.2.61/24', '', ''),
                 'Error: 00000000-0000-0000-0000-000000000000 - no such connection profile.\n'),
                (('static', 'eth9', UUID, '192.0.2.61/24', '', ''), "Error: Device 'eth9' not found.\n")):
            with self.subTest(words=words):
                answer = self.write(*words)
                self.assertEqual((answer.returncode, answer.stdout), (10, ''), answer.stderr)
                self.assertEqual(answer.stderr, said)
        self.assertEqual(self.calls(PROFILE, 'Update2'), [])

    def test_a_wired_device_is_given_a_profile_of_its_own(self):
        self.device_runs_none()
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
        self.assertEqual(answer.stdout, 'add\nadded %s\nactivate\n' % uuid)

    @unittest.skipUnless(FAULTY, 'the writer built to fail its Nth call of sd-bus is not given')
    def test_a_failure_at_any_call_ends_with_its_reason_and_a_change_sent_whole_or_not_at_all(self):
        # The mode's words, the IPv4 settings it sends, the keys it drops,
        # and whether the device runs the profile (reapplied) or none
        # (activated).
        cases = (
            (('address', 'eth0', UUID, '192.0.2.61/24', '192.0.2.60', '192.0.2.254', '192.0.2.99'),
             {'address-data': records({'address': '192.0.2.61', 'prefix': dbus.UInt32(24), 'label': 'eth0:office'},
                                      {'address': '10.1.2.3', 'prefix': dbus.UInt32(8)})}, (), True),
            (('static', 'eth0', UUID, '192.0.2.61/24,10.1.2.3/8', '192.0.2.254', '192.0.2.53#dns.example'),
             {'method': 'manual', 'gateway': '192.0.2.254',
              'address-data': records({'address': '192.0.2.61', 'prefix': dbus.UInt32(24)},
                                      {'address': '10.1.2.3', 'prefix': dbus.UInt32(8)}),
              'dns-data': dbus.Array(['192.0.2.53#dns.example'], signature='s')}, ('gateway', 'dns-data'), True),
            (('automatic', 'eth0', UUID), {'method': 'auto'}, ('address-data', 'gateway', 'dns-data'), False),
        )
        # A folder of its own: in the seal's process namespace every run has
        # the same pid, and another run's file must not be read for this one.
        folder = tempfile.mkdtemp(prefix='tolvara-writer-faults.')
        self.addCleanup(shutil.rmtree, folder, True)
        log = os.path.join(folder, 'faults.log')
        device_mock = dbus.Interface(self.bus.get_object(NM, DEVICE), dbusmock.MOCK_IFACE)
        for words, ipv4, dropped, runs in cases:
            if not runs:
                self.device_runs_none()

            def run(at):
                self.use_settings(SETTINGS)
                self.mock.ClearCalls()
                device_mock.ClearCalls()
                return run_failing_at(FAULTY, ('--change-timeout', '2', '--apply-timeout', '2', '--wait', '1', *words),
                                      at, log)

            clean, said = run(0)
            self.assertEqual(clean.returncode, 0, clean.stderr)
            steps = fault_steps(said)
            self.assertGreater(len(steps), 50)
            for at in steps:
                answer, said = run(at)
                with self.subTest(mode=words[0], call=at, function=failed_function(said, at)):
                    self.assertTrue(failed_function(said, at), said)
                    updates = self.calls(PROFILE, 'Update2')
                    applied = self.reapplied() + self.calls(MANAGER, 'ActivateConnection')
                    if answer.returncode == 0:
                        # A call whose answer the change can do without
                        # (the profile's version, the device's name).
                        self.assertEqual(answer.stdout, clean.stdout)
                        self.assert_sent(ipv4, dropped)
                        self.assertEqual(len(applied), 1)
                        continue
                    self.assertIn(answer.returncode, FAILURE_STATUSES, answer.stderr)
                    self.assertRegex(answer.stderr, r'\AError: [^\n]+\n\Z')
                    self.assertLessEqual(len(updates), 1)
                    if updates:
                        self.assert_sent(ipv4, dropped)
                    else:
                        self.assertEqual(applied, [])

    def test_values_that_are_not_what_the_mode_takes_are_refused_before_any_call(self):
        for addresses, gateway, dns in (('192.0.2.300/24', '', ''), ('192.0.2.61', '', ''),
                                        ('192.0.2.61/33', '', ''), ('192.0.2.61/0', '', ''),
                                        ('192.0.2.61/24;x', '', ''), ('-h/24', '', ''), ('', '', ''),
                                        ('192.0.2.61/24,', '', ''), ('192.0.2.61/24', '192.0.2', ''),
                                        ('192.0.2.61/24', '', '192.0.2.53,x'), ('192.0.2.61/+24', '', ''),
                                        ('192.0.2.61/24', '', '192.0.2.53#'), ('192.0.2.61/24', '', '192.0.2.53#a b'),
                                        ('192.0.2.61/24', '', '#dns.example')):
            with self.subTest(addresses=addresses, gateway=gateway, dns=dns):
                answer = self.write('static', 'eth0', UUID, addresses, gateway, dns)
                self.assertEqual(answer.returncode, 2, answer.stderr)
                self.assertTrue(re.match('usage: nm_write ', answer.stderr), answer.stderr)
        for words in (('192.0.2.61/24,10.1.2.4/8', '192.0.2.60'), ('192.0.2.61/24', '192.0.2'),
                      ('192.0.2.61/24', '-h'), ('192.0.2.61/24',)):
            with self.subTest(words=words):
                answer = self.write('address', 'eth0', UUID, *words, '', '')
                self.assertEqual(answer.returncode, 2, answer.stderr)
        self.assertEqual(self.calls(PROFILE, 'GetSettings'), [])


if __name__ == '__main__':
    # The mutation run's: one failure settles a fault.
    unittest.main(verbosity=2, failfast=os.environ.get('TOLVARA_TEST_FAILFAST') == '1')
