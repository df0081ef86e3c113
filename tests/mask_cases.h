#pragma once

// The mask files the octet rules are checked on, by the rule itself
// (octet_editing_test.cpp) and by the window that applies it
// (configuration_view_test.cpp): the octets each leaves to the host (1:
// editable) and whether a change is available.
struct MaskCase {
    const char* mask;
    const char* pattern; // enabled octets, 1 = editable
    bool change;
};

inline constexpr MaskCase maskCases[] = {
    {"255.255.255.0\r\n", "0001", true},
    {"255.255.0.0\r\n", "0011", true},
    {"255.0.0.0\r\n", "0111", true},
    {"0.0.0.0\r\n", "1111", true},
    {"255.255.255.128\r\n", "0001", true},
    {"255.255.255.252\r\n", "0001", true},
    {"255.255.255.255\r\n", "0000", false},
    {"255.0.255.0\r\n", "0101", false},
    {"0.255.255.255\r\n", "1000", false},
    {"255.255.255.3\r\n", "0000", false}, // "3" sorts above "255"
    {"255.255.255.1000\r\n", "0001", true}, // "1000" sorts below "255"
    {",255.255.0\r\n", "0001", true}, // an empty token sorts below "0": fixed
    {"255.255.255.0\r\n64\r\n", "0000", false},
    {"255.255.255.0\r\n255.255.0.0\r\n", "0000", false},
    {"", "0000", false},
    {"255.255.0\r\n", "0000", false},
};
