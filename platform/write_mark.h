#pragma once

#include <QString>

// Tells afterwards whether anything wrote a file, without moving it out of
// the way of those that read it meanwhile: its modification time is set to
// a moment no write can give it (one second after the epoch), and every
// write, a truncation or a replacement included, gives the present instead.

// Marks the regular file at path (a link is not followed). False, and
// nothing changed, when there is no regular file there or it cannot be
// marked.
bool markUnwritten(const QString& path);

// True while path is still a regular file with the mark: nothing has
// written or replaced it since markUnwritten.
bool stillUnwritten(const QString& path);
