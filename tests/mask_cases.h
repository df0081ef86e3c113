#pragma once

// The mask files the octet rules are checked on, by the rule itself
// (octet_editing_test.cpp) and by the window that applies it
// (configuration_view_test.cpp): the octets each leaves to the host (1:
// editable) and whether a change is available.
struct MaskCase {
    const char* name;
    const char* mask;
    const char* pattern; // enabled octets, 1 = editable
    bool change;
};

inline constexpr MaskCase maskCases[] = {
    {"slash_24", "255.255.255.0\r\n", "0001", true},
    {"slash_16", "255.255.0.0\r\n", "0011", true},
    {"slash_8", "255.0.0.0\r\n", "0111", true},
    {"slash_0", "0.0.0.0\r\n", "1111", true},
    {"slash_25", "255.255.255.128\r\n", "0001", true},
    {"slash_30", "255.255.255.252\r\n", "0001", true},
    {"slash_32", "255.255.255.255\r\n", "0000", false},
    {"host_octets_apart", "255.0.255.0\r\n", "0101", false},
    {"first_octet_alone", "0.255.255.255\r\n", "1000", false},
    {"token_3_sorts_above_255", "255.255.255.3\r\n", "0000", false},
    {"token_1000_sorts_below_255", "255.255.255.1000\r\n", "0001", true},
    {"empty_token_sorts_below_0", ",255.255.0\r\n", "0001", true},
    {"second_line_a_prefix", "255.255.255.0\r\n64\r\n", "0000", false},
    {"two_masks", "255.255.255.0\r\n255.255.0.0\r\n", "0000", false},
    {"empty_file", "", "0000", false},
    {"three_tokens", "255.255.0\r\n", "0000", false},
};
