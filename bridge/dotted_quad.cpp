/*
 * Cuts address text into tokens by turning dots into blanks and walking once over the result with
 * a shared position. Each reader leaves that position just behind what it took, and the main loop
 * then deals with blanks and at most one comma. Callers pick tokens through dottedQuadToken, which
 * checks the index.
 */
#include "bridge/dotted_quad.h"

#include "platform/platform_error.h"

namespace {

bool isSeparatorChar(QChar c)
{
    // NUL is left out: it counts neither as a separator nor as part of a plain token.
    return c.unicode() >= 1 && c.unicode() <= u' ';
}

// Reads a quoted token starting at the quote at pos; leaves pos after it.
QString readQuotedToken(const QString& text, qsizetype& pos)
{
    QString token;
    ++pos;
    const qsizetype length = text.size();
    while (pos < length) {
        if (text.at(pos) == u'"') {
            ++pos;
            if (pos < length && text.at(pos) == u'"') {
                token.append(u'"');
                ++pos;
                continue;
            }
            break;
        }
        token.append(text.at(pos));
        ++pos;
    }
    return token;
}

QString readPlainToken(const QString& text, qsizetype& pos)
{
    const qsizetype start = pos;
    while (pos < text.size() && text.at(pos).unicode() > u' ' && text.at(pos) != u',') {
        ++pos;
    }
    return text.mid(start, pos - start);
}

void skipSeparators(const QString& text, qsizetype& pos)
{
    while (pos < text.size() && isSeparatorChar(text.at(pos))) {
        ++pos;
    }
}

} // namespace

const QString& dottedQuadToken(const QStringList& tokens, qsizetype index, const QString& origin)
{
    if (index < 0 || index >= tokens.size()) {
        raiseIndexOutOfRange(index, QStringLiteral("%1 のアドレス").arg(origin));
    }
    return tokens.at(index);
}

QStringList splitDottedQuad(const QString& dotted)
{
    QString text = dotted;
    // Done before any quote is looked at, so a dot inside quotes turns into a blank too.
    text.replace(u'.', u' ');
    // A NUL ends the text, as it would for any C string.
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    // The loop below relies on this cut: at a NUL neither skipSeparators nor readPlainToken would
    // move on, and it would never end.
    if (nul >= 0) {
        text.truncate(nul);
    }

    QStringList tokens;
    qsizetype pos = 0;
    const qsizetype length = text.size();
    skipSeparators(text, pos);
    while (pos < length) {
        // At a comma readPlainToken returns an empty token without moving; the comma is consumed
        // below. So "1,,2" gives "1", "" and "2".
        tokens.append(text.at(pos) == u'"' ? readQuotedToken(text, pos) : readPlainToken(text, pos));
        skipSeparators(text, pos);
        if (pos < length && text.at(pos) == u',') {
            // A comma as the last character ends the loop, so its empty token is added here: "1,"
            // gives "1" and "".
            if (pos + 1 == length) {
                tokens.append(QString());
            }
            ++pos;
            skipSeparators(text, pos);
        }
    }
    return tokens;
}
