# The static settings an adapter's profile had before it was switched to
# automatic addressing, kept in data/staticBeforeDHCP.dat so that they can
# be put back when no DHCP server answers: one line each for the device,
# the profile's UUID, its addresses (each address/prefix, with @ and its
# label where it has one, the first the one the view showed, separated by
# blanks), its gateway (empty for none), its DNS servers separated by
# blanks, each as the profile wrote it (192.0.2.53#dns.example,
# dns+tls://192.0.2.53#dns.example), and its method (manual or shared). A
# file of one address, of the device's DNS servers without names, or
# without a method (manual), is what earlier versions wrote, and reads the
# same. They belong to that profile alone: they are put back only into it.
# Sourced after exchange_values.sh.

# Its variables are set and read across the files a script sources.
# shellcheck disable=SC2034,SC2154

STATIC_BEFORE_DHCP=staticBeforeDHCP.dat

# Writes data/staticBeforeDHCP.dat for DEVICE, UUID, ADDRESSES, GATEWAY,
# DNS and METHOD whole: into a new file first, renamed into place, so that a write
# that fails (a full disk) or is cut short leaves the previous one as it
# was. Fails when it could not be written.
keep_static_settings() {
    write_lines ".$STATIC_BEFORE_DHCP.new" "$@" &&
        mv -f "$DATA/.$STATIC_BEFORE_DHCP.new" "$DATA/$STATIC_BEFORE_DHCP"
}

# Sets saved_uuid, saved_addresses (comma-separated, as nm_write takes
# them, labels with them), saved_prefix (the first address's), saved_gateway,
# saved_dns (blank-separated) and saved_method from
# data/staticBeforeDHCP.dat when it was written for this device and its
# first address is ADDRESS; fails otherwise or when anything in it is not
# what enableDHCP.vbs writes. Sets ipv4, octet and dns_server too.
saved_static_settings() {
    saved_uuid='' saved_addresses='' saved_prefix='' saved_gateway='' saved_dns='' saved_method=''
    [ -f "$DATA/$STATIC_BEFORE_DHCP" ] || return 1
    _saved_static_settings_method=''
    {
        IFS= read -r _saved_static_settings_device &&
            IFS= read -r _saved_static_settings_uuid &&
            IFS= read -r _saved_static_settings_addresses &&
            IFS= read -r _saved_static_settings_gateway &&
            IFS= read -r _saved_static_settings_dns &&
            { IFS= read -r _saved_static_settings_method || :; }
    } <"$DATA/$STATIC_BEFORE_DHCP" || return 1
    _saved_static_settings_method=${_saved_static_settings_method%"$CR"}
    case $_saved_static_settings_method in
        "") _saved_static_settings_method=manual ;;
        manual | shared) ;;
        *) return 1 ;;
    esac
    [ "${_saved_static_settings_device%"$CR"}" = "$1" ] || return 1
    _saved_static_settings_uuid=${_saved_static_settings_uuid%"$CR"}
    valid_uuid "$_saved_static_settings_uuid" || return 1
    _saved_static_settings_addresses=${_saved_static_settings_addresses%"$CR"}
    [ "${_saved_static_settings_addresses%%[/ ]*}" = "$2" ] || return 1
    _saved_static_settings_first=${_saved_static_settings_addresses%% *}
    _saved_static_settings_first=${_saved_static_settings_first%%@*}
    saved_prefix=${_saved_static_settings_first#*/}
    _saved_static_settings_gateway=${_saved_static_settings_gateway%"$CR"}
    if [ -n "$_saved_static_settings_gateway" ]; then
        ipv4_address "$_saved_static_settings_gateway" || return 1
        saved_gateway=$ipv4
    fi
    for _saved_static_settings_entry in $_saved_static_settings_addresses; do
        case $_saved_static_settings_entry in
            *@*) valid_label "${_saved_static_settings_entry#*@}" || return 1 ;;
        esac
        valid_address_with_prefix "${_saved_static_settings_entry%%@*}" || return 1
        saved_addresses=${saved_addresses:+$saved_addresses,}$_saved_static_settings_entry
    done
    for _saved_static_settings_server in ${_saved_static_settings_dns%"$CR"}; do
        dns_server "$_saved_static_settings_server" || return 1
        saved_dns=${saved_dns:+$saved_dns }$dns_server
    done
    saved_method=$_saved_static_settings_method
    saved_uuid=$_saved_static_settings_uuid
}
