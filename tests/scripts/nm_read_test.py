#!/usr/bin/python3
"""The reader and the configuration script against a stand-in NetworkManager
(python3-dbusmock) on a private system bus, never the machine's: a device
whose IP interface is another than its own name (PPPoE), what a profile's
name and a DHCP option hold printed as data, and a NetworkManager that
stops before it answers or does not answer in time.

    nm_read_test.py WORK_DIR [FAULTY_READER]

FAULTY_READER is the reader built to fail its Nth call of sd-bus
(tests/programs/bus_faults.cpp); with it, each step is made to fail in turn.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

import dbus
import dbusmock

from stand_in_nm import (BY_IP_INTERFACE, DEVICE, MANAGER, NM, PROFILE, UUID, failed_function, fault_steps, records,
                         run_failing_at)

WORK = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else None
FAULTY = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else None
# The statuses a failed read may end with (work/programs/exit_status.h):
# another failure, NetworkManager not running, not found, and the bound.
FAILURE_STATUSES = (1, 8, 10, 142)
VETH = MANAGER + '/Devices/2'
PORT = MANAGER + '/Devices/3'
ACTIVE = MANAGER + '/ActiveConnection/1'
PORT_ACTIVE = MANAGER + '/ActiveConnection/2'
IP4 = MANAGER + '/IP4Config/1'
DHCP4 = MANAGER + '/DHCP4Config/1'
HOSTILE_NAME = 'x\nIP4.DNS[1]:6.6.6.6\rIP4.ADDRESS[1]:10.0.0.9/1\u2028DHCP4.OPTION[1]:ip_address = 1'
HOSTILE_SSID = b'Cafe:2G\nIP4.DNS[1]:6.6.6.6\xff'
HOSTILE_SHOWN = 'x\\x0AIP4.DNS[1]:6.6.6.6\\x0DIP4.ADDRESS[1]:10.0.0.9/1\\u2028DHCP4.OPTION[1]:ip_address = 1'

class ReaderStubTest(dbusmock.DBusTestCase):

    @classmethod
    def setUpClass(cls):
        cls.start_system_bus()
        cls.bus = cls.get_dbus(system_bus=True)
        cls.folder = tempfile.mkdtemp(prefix='tolvara-stub.')
        shutil.copytree(WORK, os.path.join(cls.folder, 'work'))
        os.makedirs(os.path.join(cls.folder, 'work', 'data'), exist_ok=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)
        super().tearDownClass()

    def setUp(self):
        self.server = self.spawn_server(NM, MANAGER, NM, system_bus=True, stdout=subprocess.DEVNULL)
        self.mock = dbus.Interface(self.bus.get_object(NM, MANAGER), dbusmock.MOCK_IFACE)
        self.mock.AddMethod(NM, 'GetDevices', '', 'ao',
                            'ret = [dbus.ObjectPath("%s"), dbus.ObjectPath("%s"), dbus.ObjectPath("%s")]'
                            % (DEVICE, VETH, PORT))
        self.mock.AddMethod(NM, 'GetDeviceByIpIface', 's', 'o',
                            'self.devices = ["%s", "%s"]\n' % (DEVICE, VETH) + BY_IP_INTERFACE)
        # A container's veth, which NetworkManager leaves alone.
        self.mock.AddObject(VETH, NM + '.Device', {
            'Interface': 'veth1a2b', 'IpInterface': '', 'DeviceType': dbus.UInt32(20), 'State': dbus.UInt32(10),
            'ActiveConnection': dbus.ObjectPath('/'), 'Ip4Config': dbus.ObjectPath('/'),
            'Dhcp4Config': dbus.ObjectPath('/')}, [])
        # A port of a bridge (here the first device stands in for it): its
        # addresses are the bridge's.
        self.mock.AddObject(PORT, NM + '.Device', {
            'Interface': 'enp3s0', 'IpInterface': '', 'DeviceType': dbus.UInt32(1), 'State': dbus.UInt32(100),
            'ActiveConnection': dbus.ObjectPath(PORT_ACTIVE), 'Ip4Config': dbus.ObjectPath('/'),
            'Dhcp4Config': dbus.ObjectPath('/')}, [])
        self.mock.AddObject(PORT_ACTIVE, NM + '.Connection.Active', {
            'Id': 'port', 'Uuid': UUID, 'StateFlags': dbus.UInt32(0), 'Master': dbus.ObjectPath(DEVICE),
            'Connection': dbus.ObjectPath(PROFILE)}, [])
        self.mock.AddObject(DEVICE, NM + '.Device', {
            'Interface': 'eth0', 'IpInterface': 'ppp0', 'DeviceType': dbus.UInt32(1),
            'State': dbus.UInt32(100), 'HwAddress': '52:54:00:12:34:56',
            'ActiveConnection': dbus.ObjectPath(ACTIVE), 'Ip4Config': dbus.ObjectPath(IP4),
            'Dhcp4Config': dbus.ObjectPath(DHCP4)}, [])
        self.mock.AddObject(ACTIVE, NM + '.Connection.Active', {
            'Id': HOSTILE_NAME, 'Uuid': UUID, 'StateFlags': dbus.UInt32(0), 'Master': dbus.ObjectPath('/'),
            'Connection': dbus.ObjectPath(PROFILE)}, [])
        self.mock.AddObject(IP4, NM + '.IP4Config', {
            'AddressData': records({'address': '192.0.2.60', 'prefix': dbus.UInt32(24)}),
            'Gateway': '192.0.2.1', 'NameserverData': records({'address': '192.0.2.53'})}, [])
        self.mock.AddObject(DHCP4, NM + '.DHCP4Config', {
            'Options': dbus.Dictionary({'domain_name': 'x\nIP4.DNS[1]:6.6.6.6', 'ip_address': '192.0.2.60'},
                                       signature='sv')}, [])
        self.mock.AddObject(PROFILE, NM + '.Settings.Connection', {}, [
            ('GetSettings', '', 'a{sa{sv}}',
             'ret = {"connection": {"id": "x", "uuid": "%s"}, "ipv4": {"method": "auto", "gateway": "192.0.2.254", '
             '"dns-data": dbus.Array(["192.0.2.53#dns.example", "192.0.2.54"], signature="s")}, '
             '"802-11-wireless": {"ssid": dbus.ByteArray(%r)}}' % (UUID, HOSTILE_SSID))])
        self.mock.AddObject(MANAGER + '/Settings', NM + '.Settings', {}, [
            ('GetConnectionByUuid', 's', 'o', 'ret = dbus.ObjectPath("%s")' % PROFILE)])

    def tearDown(self):
        self.server.terminate()
        self.server.wait()

    def read(self, *words, timeout='2'):
        return subprocess.run([os.path.join(WORK, 'nm_read'), '--timeout', timeout, *words],
                              capture_output=True, text=True, timeout=30)

    @unittest.skipUnless(FAULTY, 'the reader built to fail its Nth call of sd-bus is not given')
    def test_a_failure_at_any_call_ends_with_its_reason_and_prints_nothing(self):
        # A read that fails prints no fact at all: the scripts would take a
        # part of the facts for all of them.
        log = os.path.join(self.folder, 'reader-faults.log')
        self.mock.AddMethod(NM, 'GetPermissions', '', 'a{ss}',
                            'ret = {"org.freedesktop.NetworkManager.settings.modify.system": "auth"}')
        for words in (('devices', '--managed'), ('device', 'eth0'), ('permissions',)):

            def run(at):
                return run_failing_at(FAULTY, ('--timeout', '2', *words), at, log)

            clean, said = run(0)
            self.assertEqual(clean.returncode, 0, clean.stderr)
            steps = fault_steps(said)
            self.assertGreater(len(steps), 3)
            for at in steps:
                answer, said = run(at)
                with self.subTest(read=words[0], call=at, function=failed_function(said, at)):
                    self.assertTrue(failed_function(said, at), said)
                    if answer.returncode == 0:
                        self.assertEqual(answer.stdout, clean.stdout)
                        continue
                    self.assertIn(answer.returncode, FAILURE_STATUSES, answer.stderr)
                    self.assertRegex(answer.stderr, r'\AError: [^\n]+\n\Z')
                    self.assertEqual(answer.stdout, '')

    def test_a_device_is_found_by_its_own_name_when_its_ip_interface_is_another(self):
        answer = self.read('device', 'eth0')
        self.assertEqual(answer.returncode, 0, answer.stderr)
        self.assertIn('GENERAL.TYPE:ethernet\n', answer.stdout)
        self.assertIn('IP4.ADDRESS[1]:192.0.2.60/24\n', answer.stdout)
        self.assertIn('PROFILE.IPV4.METHOD:auto\n', answer.stdout)
        self.assertIn('PROFILE.IPV4.GATEWAY:192.0.2.254\n', answer.stdout)
        self.assertIn('PROFILE.IPV4.DNS[1]:192.0.2.53#dns.example\nPROFILE.IPV4.DNS[2]:192.0.2.54\n', answer.stdout)
        self.assertIn('PROFILE.WIFI.SSID:Cafe:2G\\x0AIP4.DNS[1]:6.6.6.6\\xFF\n', answer.stdout)

    def test_the_list_and_the_managed_list(self):
        listed = self.read('devices')
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertEqual(listed.stdout,
                         'enp3s0:ethernet:connected\neth0:ethernet:connected\nveth1a2b:ethernet:unmanaged\n')
        # The managed list leaves out the unmanaged veth and the bridge's port.
        managed = self.read('devices', '--managed')
        self.assertEqual(managed.returncode, 0, managed.stderr)
        self.assertEqual(managed.stdout, 'eth0:ethernet:connected\n')

    def test_the_ip_interface_alone_names_no_device(self):
        answer = self.read('device', 'ppp0')
        self.assertEqual(answer.returncode, 10, answer.stderr)
        self.assertIn("Device 'ppp0' not found", answer.stderr)

    def test_names_and_options_are_printed_as_data(self):
        answer = self.read('device', 'eth0')
        self.assertEqual(answer.returncode, 0, answer.stderr)
        fields = [line.split(':', 1)[0] for line in answer.stdout.splitlines()]
        self.assertEqual(fields.count('IP4.DNS[1]'), 1)
        self.assertEqual(fields.count('IP4.ADDRESS[1]'), 1)
        self.assertEqual([f for f in fields if f.startswith('DHCP4')], ['DHCP4.OPTION[1]', 'DHCP4.OPTION[2]'])
        self.assertIn('GENERAL.CONNECTION:' + HOSTILE_SHOWN + '\n', answer.stdout)
        self.assertIn('DHCP4.OPTION[1]:domain_name = x\\x0AIP4.DNS[1]:6.6.6.6\n', answer.stdout)

    def test_the_configuration_shows_the_device_and_the_name_as_data(self):
        work = os.path.join(self.folder, 'work')
        data = os.path.join(work, 'data')
        with open(os.path.join(data, 'networkAdapterList.dat'), 'wb') as list_file:
            list_file.write('eth0 - イーサネット\r\n'.encode())
        with open(os.path.join(data, 'selectedNetworkAdapterIndex.dat'), 'wb') as index:
            index.write(b'1\r\n')
        ran = subprocess.run(['sh', './networkAdapterConfiguration.vbs'], cwd=work, capture_output=True,
                             timeout=30)
        self.assertEqual(ran.returncode, 0, ran.stderr)

        def first_line(name):
            with open(os.path.join(data, name), 'rb') as f:
                return f.read().decode().split('\r\n')[0]
        self.assertEqual([first_line(n) for n in ('ipAddress.dat', 'subnetMask.dat', 'gateway.dat',
                                                  'primaryDNS.dat', 'dhcpEnabled.dat')],
                         ['192.0.2.60', '255.255.255.0', '192.0.2.1', '192.0.2.53', '有効'])
        with open(os.path.join(data, 'networkAdapterConfiguration.dat'), 'rb') as f:
            description = f.read().decode().split('\r\n')
        self.assertIn('接続: ' + HOSTILE_SHOWN, description)

    def profile_lines(self):
        answer = self.read('device', 'eth0')
        self.assertEqual(answer.returncode, 0, answer.stderr)
        return [line for line in answer.stdout.splitlines() if line.startswith('PROFILE.')]

    def test_the_profile_lines_name_the_profile_and_what_it_takes_from_a_lease(self):
        self.assertEqual(self.profile_lines(), [
            'PROFILE.UUID:' + UUID, 'PROFILE.IPV4.METHOD:auto', 'PROFILE.IPV4.GATEWAY:192.0.2.254',
            'PROFILE.IPV4.DNS[1]:192.0.2.53#dns.example', 'PROFILE.IPV4.DNS[2]:192.0.2.54',
            'PROFILE.IPV4.IGNORE-AUTO-DNS:no', 'PROFILE.IPV4.NEVER-DEFAULT:no',
            'PROFILE.WIFI.SSID:Cafe:2G\\x0AIP4.DNS[1]:6.6.6.6\\xFF'])
        dbus.Interface(self.bus.get_object(NM, PROFILE), dbusmock.MOCK_IFACE).AddMethod(
            NM + '.Settings.Connection', 'GetSettings', '', 'a{sa{sv}}',
            'ret = {"connection": {"id": "x", "uuid": "%s"}, "ipv4": {"method": "manual", '
            '"ignore-auto-dns": True, "never-default": True, "address-data": dbus.Array(['
            'dbus.Dictionary({"address": "192.0.2.60", "prefix": dbus.UInt32(24), "label": "eth0:office"}, signature="sv"),'
            'dbus.Dictionary({"address": "10.1.2.3", "prefix": dbus.UInt32(8)}, signature="sv")], signature="a{sv}")}}'
            % UUID)
        self.assertEqual(self.profile_lines(), [
            'PROFILE.UUID:' + UUID, 'PROFILE.IPV4.METHOD:manual', 'PROFILE.IPV4.ADDRESS[1]:192.0.2.60/24',
            'PROFILE.IPV4.LABEL[1]:eth0:office', 'PROFILE.IPV4.ADDRESS[2]:10.1.2.3/8', 'PROFILE.IPV4.GATEWAY:',
            'PROFILE.IPV4.IGNORE-AUTO-DNS:yes', 'PROFILE.IPV4.NEVER-DEFAULT:yes'])

    def test_a_device_that_runs_no_profile_has_the_one_used_last_of_those_it_can_run(self):
        # last used (timestamp) of each available profile, in the order
        # NetworkManager lists them, and which one is the device's.
        cases = (((100, 300, 200), 1), ((300, 300), 0), ((0, 0, 5), 2), ((), None))
        disconnected = MANAGER + '/Devices/9'
        self.mock.AddMethod(NM, 'GetDeviceByIpIface', 's', 'o',
                            'self.devices = ["%s", "%s"]\n' % (DEVICE, disconnected) + BY_IP_INTERFACE)
        made = 0
        for used, chosen in cases:
            with self.subTest(used=used):
                paths = []
                for n, when in enumerate(used):
                    made += 1
                    path = '%s/Settings/%d' % (MANAGER, 10 + made)
                    self.mock.AddObject(path, NM + '.Settings.Connection', {}, [
                        ('GetSettings', '', 'a{sa{sv}}',
                         'ret = {"connection": {"id": "p%d", "uuid": "00000000-0000-0000-0000-00000000000%d", '
                         '"timestamp": dbus.UInt64(%d)}, "ipv4": {"method": "manual"}}' % (n, n, when))])
                    paths.append(dbus.ObjectPath(path))
                self.mock.AddObject(disconnected, NM + '.Device', {
                    'Interface': 'eth9', 'IpInterface': '', 'DeviceType': dbus.UInt32(1), 'State': dbus.UInt32(30),
                    'ActiveConnection': dbus.ObjectPath('/'), 'Ip4Config': dbus.ObjectPath('/'),
                    'Dhcp4Config': dbus.ObjectPath('/'), 'AvailableConnections': dbus.Array(paths, signature='o')}, [])
                answer = self.read('device', 'eth9')
                self.mock.RemoveObject(disconnected)
                self.assertEqual(answer.returncode, 0, answer.stderr)
                lines = [line for line in answer.stdout.splitlines() if line.startswith('PROFILE.')]
                if chosen is None:
                    self.assertEqual(lines, [])
                else:
                    self.assertEqual(lines[0], 'PROFILE.UUID:00000000-0000-0000-0000-00000000000%d' % chosen)

    def test_a_dns_server_the_device_has_as_a_uri_is_printed_as_nmcli_prints_it(self):
        # NetworkManager 1.52 gives a DNS-over-TLS server no plain address.
        dbus.Interface(self.bus.get_object(NM, IP4), dbusmock.MOCK_IFACE).UpdateProperties(
            NM + '.IP4Config', {'NameserverData': records({'uri': 'dns+tls://192.0.2.55#dns.example'},
                                                          {'address': '192.0.2.53', 'uri': '192.0.2.53'})})
        answer = self.read('device', 'eth0')
        self.assertEqual(answer.returncode, 0, answer.stderr)
        self.assertEqual([line for line in answer.stdout.splitlines() if line.startswith('IP4.DNS')],
                         ['IP4.DNS[1]:dns+tls://192.0.2.55#dns.example', 'IP4.DNS[2]:192.0.2.53'])

    def test_a_networkmanager_that_does_not_answer_in_time(self):
        self.mock.AddMethod(NM, 'GetDeviceByIpIface', 's', 'o', 'time.sleep(3)\nret = dbus.ObjectPath("/")')
        answer = self.read('device', 'eth0', timeout='0.5')
        self.assertEqual(answer.returncode, 142, answer.stderr)
        self.assertIn('did not answer within 500 ms', answer.stderr)

    def test_a_networkmanager_that_is_stopped(self):
        # Stopped, not ended (SIGSTOP): no call is ever answered, and the
        # reader's own bound ends it.
        os.kill(self.server.pid, signal.SIGSTOP)
        try:
            answer = self.read('device', 'eth0', timeout='1')
        finally:
            os.kill(self.server.pid, signal.SIGCONT)
        self.assertEqual(answer.returncode, 142, answer.stderr)
        self.assertIn('did not answer within 1000 ms', answer.stderr)

    def test_a_networkmanager_that_stops_before_it_answers(self):
        self.mock.AddMethod(NM, 'GetDeviceByIpIface', 's', 'o', 'os._exit(0)')
        answer = self.read('device', 'eth0', timeout='10')
        self.assertEqual(answer.returncode, 8, answer.stderr)
        self.assertIn('NetworkManager stopped before it answered', answer.stderr)


if __name__ == '__main__':
    # The mutation run's: one failure settles a fault.
    unittest.main(verbosity=2, failfast=os.environ.get('TOLVARA_TEST_FAILFAST') == '1')
