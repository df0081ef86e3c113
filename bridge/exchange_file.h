#pragma once

#include <QString>
#include <QStringList>

// How an exchange file is encoded on disk.
enum class TextEncoding {
    SystemCodePage, // no byte-order mark
    Utf8WithMark,
    Utf16LittleEndian, // with mark
    Utf16BigEndian, // with mark
};

// A text file read and written whole as a list of lines. A list remembers the
// encoding of the last file read into it and writes in that encoding, mark
// included; a fresh list writes the system code page without a mark.
class ExchangeFile {
public:
    ExchangeFile() = default;

    // Reads path; raises PlatformError when it cannot be opened or when bytes
    // after a UTF-8 mark are not UTF-8.
    static ExchangeFile read(const QString& path);

    void loadFromFile(const QString& path);
    // Replaces path atomically: a failed write leaves the old file intact.
    void saveToFile(const QString& path) const;

    qsizetype count() const { return lines_.size(); }
    // Raises PlatformError when index is not a line of the list.
    const QString& line(qsizetype index) const;
    const QStringList& lines() const { return lines_; }

    // Every line followed by CR LF.
    QString text() const;
    // Splits text into lines at CR LF, lone CR and lone LF.
    void setText(const QString& text);
    void setLines(const QStringList& lines) { lines_ = lines; }

    TextEncoding encoding() const { return encoding_; }

private:
    QStringList lines_;
    TextEncoding encoding_ = TextEncoding::SystemCodePage;
    QString origin_;
};

// Decodes the bytes of an exchange file, honouring a byte-order mark, and ends
// the text at a NUL. Raises PlatformError naming origin for invalid UTF-8
// after a UTF-8 mark.
QString decodeExchangeBytes(const QByteArray& bytes, TextEncoding& encoding, const QString& origin);

// The bytes of text in encoding, byte-order mark included.
QByteArray encodeExchangeText(const QString& text, TextEncoding encoding);

// Splits text into lines at CR LF, lone CR and lone LF; a break at the very
// end starts no further line.
QStringList splitLines(const QString& text);

// Removes the files a script is about to write, so that a script that dies
// before writing them leaves no earlier run's outcome to be taken for its own.
// A file that is not there is no error.
void discardExchangeFiles(const QStringList& paths);

// Writes one line of text as the whole of path in the system code page.
void writeExchangeLine(const QString& path, const QString& line);
