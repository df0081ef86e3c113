# Sourced by the smoke tests: make_one_adapter_start DIR makes DIR a start
# folder whose fixture scripts give one adapter, lan0, static on
# 192.0.2.10/24 with gateway and DNS server, changing nothing; the adapter is
# remembered, so the window opens with it chosen.
make_one_adapter_start() {
    mkdir -p "$1/work/data"
    cat >"$1/work/networkAdapterList.vbs" <<'SCRIPT'
printf 'lan0 - イーサネット\r\n' > data/networkAdapterList.dat
SCRIPT
    cat >"$1/work/networkAdapterConfiguration.vbs" <<'SCRIPT'
printf '192.0.2.10\r\n' > data/ipAddress.dat
printf '255.255.255.0\r\n' > data/subnetMask.dat
printf '192.0.2.1\r\n' > data/gateway.dat
printf '192.0.2.53\r\n' > data/primaryDNS.dat
printf '無効\r\n' > data/dhcpEnabled.dat
printf 'デバイス: lan0\r\nアドレスの取得: 固定\r\n' > data/networkAdapterConfiguration.dat
SCRIPT
    printf 'lan0 - イーサネット\r\n' >"$1/work/data/networkAdapterList.dat"
    cp "$1/work/data/networkAdapterList.dat" "$1/work/data/lastTimeNetworkAdapterList.dat"
    printf '1\r\n' >"$1/work/data/selectedNetworkAdapterIndex.dat"
}
