#pragma once

#include <QString>

// The reason for a system error number, in Japanese: our own words for the
// reasons a person meets most (no such file, permission denied, no space
// left, read-only file system, not a directory, is a directory), the
// system's text for the rest.
QString systemErrorText(int error);
