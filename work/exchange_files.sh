# The exchange files the tool and the scripts share, in data/, and the words
# the tool looks for in them: named once for the scripts. The tool's copy
# is bridge/script_contract.cpp; tests/script_contract_test.cpp holds the
# two together.

# Set here, read by the scripts that source it.
# shellcheck disable=SC2034

# The list script's: one adapter a line.
ADAPTER_LIST_FILE=networkAdapterList.dat
# The tool's: the line of the chosen adapter.
SELECTED_INDEX_FILE=selectedNetworkAdapterIndex.dat
# The configuration script's.
IP_ADDRESS_FILE=ipAddress.dat
SUBNET_MASK_FILE=subnetMask.dat
GATEWAY_FILE=gateway.dat
PRIMARY_DNS_FILE=primaryDNS.dat
DHCP_ENABLED_FILE=dhcpEnabled.dat
LEASE_COMPLETE_FILE=leaseComplete.dat
CONFIGURATION_FILE=networkAdapterConfiguration.dat
# The tool's: the address enableStatic.vbs sets.
STATIC_ADDRESS_FILE=staticIPAddress.dat
# The change scripts' outcomes.
STATIC_RESULT_FILE=enableStatic.dat
DHCP_RESULT_FILE=enableDHCP.dat

# A result file's first line when the change took effect.
RESULT_SUCCESS=成功
# dhcpEnabled.dat's first line for automatic addressing.
DHCP_ON=有効
# leaseComplete.dat's first line for a lease that brought all its profile
# takes from one.
LEASE_COMPLETE=有効
