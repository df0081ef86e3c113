#pragma once

#include <QString>
#include <QStringList>

// Splits the text of an address or mask file into tokens: every "." becomes a
// blank, then the text is split as comma text. Control characters and blanks
// separate (a run counts once, none at either end); a comma separates too and
// each extra comma adds an empty token; a token opened by a double quote runs
// to the closing quote (two quotes stand for one) or to the end of the text.
QStringList splitDottedQuad(const QString& text);

// Token index of a split address; raises PlatformError naming the address of
// origin (a file) when there are not that many tokens.
const QString& dottedQuadToken(const QStringList& tokens, qsizetype index, const QString& origin);
