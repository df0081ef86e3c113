/*
 * Carries exchange text as whole files held in lists of lines. Loading picks the decoder by the
 * leading mark, cuts the text at a NUL and splits it at line breaks; saving joins the lines with
 * CR LF and encodes them as the last loaded file was. Failures to open, read, write or commit
 * become PlatformError with a reason drawn from errno, which is why errno is cleared before these
 * calls and read before anything else can change it.
 */
#include "bridge/exchange_file.h"

#include "platform/code_page.h"
#include "platform/platform_error.h"
#include "platform/system_error_text.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>

namespace {

const QByteArray utf8Mark("\xEF\xBB\xBF", 3);
const QByteArray utf16LeMark("\xFF\xFE", 2);
const QByteArray utf16BeMark("\xFE\xFF", 2);

// The mark has been taken off already: a U+FEFF that follows it is text and
// must not be swallowed as a second mark.
constexpr auto afterMark = QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

QString decodeStrict(QStringConverter::Encoding encoding, QByteArrayView bytes, const QString& origin)
{
    QStringDecoder decoder(encoding, afterMark);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        throw PlatformError(QStringLiteral("ファイル %1 は正しいUTF-8ではありません").arg(origin));
    }
    return text;
}

QString decodeUtf16(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    // The decoder's error state is not consulted: malformed UTF-16 raises nothing here, unlike bad
    // bytes after a UTF-8 mark.
    QStringDecoder decoder(encoding, afterMark);
    return decoder.decode(bytes);
}

} // namespace

QByteArray encodeExchangeText(const QString& text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::SystemCodePage: return encodeSystemCodePage(text);
    // QStringEncoder writes no mark by default, so this and the UTF-16 cases put it in front
    // themselves.
    case TextEncoding::Utf8WithMark: return utf8Mark + QStringEncoder(QStringConverter::Utf8).encode(text);
    case TextEncoding::Utf16LittleEndian: return utf16LeMark + QStringEncoder(QStringConverter::Utf16LE).encode(text);
    case TextEncoding::Utf16BigEndian: return utf16BeMark + QStringEncoder(QStringConverter::Utf16BE).encode(text);
    }
    return {};
}

namespace {

// The reason a file operation failed: the system's error number, read right
// after the failing call, in our words. Qt refuses a few cases itself,
// without one: a folder where the file should be is told apart here; Qt's
// own text is the last resort.
QString failureReason(int error, const QFileDevice& file, const QString& path)
{
    // The error number arrives by value, so the folder lookup may disturb errno without harm.
    if (error == 0 && QFileInfo(path).isDir()) {
        error = EISDIR;
    }
    return error != 0 ? systemErrorText(error) : file.errorString();
}

[[noreturn]] void raiseCannotCreate(const QString& path, const QString& reason)
{
    throw PlatformError(QStringLiteral("ファイル %1 を作成できません（%2）").arg(path, reason));
}

[[noreturn]] void raiseCannotOpen(const QString& path, const QString& reason)
{
    throw PlatformError(QStringLiteral("ファイル %1 を開けません（%2）").arg(path, reason));
}

[[noreturn]] void raiseCannotRead(const QString& path, const QString& reason)
{
    throw PlatformError(QStringLiteral("ファイル %1 を読めません（%2）").arg(path, reason));
}

} // namespace

QString decodeExchangeBytes(const QByteArray& bytes, TextEncoding& encoding, const QString& origin)
{
    QString text;
    if (bytes.startsWith(utf8Mark)) {
        // Set before decoding, so the caller's variable has changed even if decodeStrict throws;
        // loadFromFile passes a local for that reason.
        encoding = TextEncoding::Utf8WithMark;
        text = decodeStrict(QStringConverter::Utf8, QByteArrayView(bytes).sliced(3), origin);
    } else if (bytes.startsWith(utf16LeMark)) {
        encoding = TextEncoding::Utf16LittleEndian;
        text = decodeUtf16(QStringConverter::Utf16LE, QByteArrayView(bytes).sliced(2));
    } else if (bytes.startsWith(utf16BeMark)) {
        encoding = TextEncoding::Utf16BigEndian;
        text = decodeUtf16(QStringConverter::Utf16BE, QByteArrayView(bytes).sliced(2));
    } else {
        encoding = TextEncoding::SystemCodePage;
        text = decodeSystemCodePage(bytes);
    }
    // Searched in the decoded text, not the bytes: in UTF-16 a zero byte is half of many ordinary
    // characters, such as "A" (41 00 in little endian).
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0) {
        text.truncate(nul);
    }
    return text;
}

// Blank lines are kept: "a\r\nb\n\nc" gives "a", "b", "" and "c". Empty text gives no lines at
// all.
QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n') {
            continue;
        }
        lines.append(text.mid(start, i - start));
        // Steps over the LF of a CR LF pair, which would otherwise count as a second break and add
        // an empty line.
        if (c == u'\r' && i + 1 < length && text.at(i + 1) == u'\n') {
            ++i;
        }
        start = i + 1;
    }
    // Takes a last line that has no break; after a final break start equals length, so "a" and
    // "a\n" both give one line.
    if (start < length) {
        lines.append(text.mid(start));
    }
    return lines;
}

ExchangeFile ExchangeFile::read(const QString& path)
{
    ExchangeFile file;
    file.loadFromFile(path);
    return file;
}

void ExchangeFile::loadFromFile(const QString& path)
{
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        const int error = errno;
        raiseCannotOpen(path, failureReason(error, file, path));
    }
    errno = 0;
    const QByteArray bytes = file.readAll();
    // readAll() returns just the bytes it got, so only the file's error state tells a failed read
    // from a short or empty file.
    if (file.error() != QFileDevice::NoError) {
        const int error = errno;
        raiseCannotRead(path, failureReason(error, file, path));
    }
    // The members change only after decoding has succeeded: a load that throws leaves the earlier
    // lines, encoding and origin in place.
    TextEncoding encoding = TextEncoding::SystemCodePage;
    lines_ = splitLines(decodeExchangeBytes(bytes, encoding, path));
    encoding_ = encoding;
    origin_ = path;
}

void ExchangeFile::saveToFile(const QString& path) const
{
    // QSaveFile writes to a temporary file and puts it in place of path at commit(); leaving by an
    // exception before that discards it.
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        raiseCannotCreate(path, failureReason(errno, file, path));
    }
    const QByteArray bytes = encodeExchangeText(text(), encoding_);
    // A short write only fills the buffer, and commit() does not report a
    // failed flush of it: flush first, so that a full disk is seen here and
    // the previous file stays as it was.
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        // Taken before cancelWriting(), whose own system calls could overwrite errno.
        const QString reason = failureReason(errno, file, path);
        file.cancelWriting();
        raiseCannotCreate(path, reason);
    }
    errno = 0;
    if (!file.commit()) {
        raiseCannotCreate(path, failureReason(errno, file, path));
    }
}

const QString& ExchangeFile::line(qsizetype index) const
{
    if (index < 0 || index >= lines_.size()) {
        // origin_ is the path last loaded, so it is empty for a list that was only filled by
        // setLines or setText.
        raiseIndexOutOfRange(index, origin_);
    }
    return lines_.at(index);
}

// The breaks of the loaded file are not remembered: one read with lone LFs, or without a final
// break, is saved with CR LF after every line.
QString ExchangeFile::text() const
{
    QString whole;
    for (const QString& line : lines_) {
        whole += line;
        whole += QStringLiteral("\r\n");
    }
    return whole;
}

// Only the lines are replaced; the encoding and origin of an earlier load stay and apply to the
// next save.
void ExchangeFile::setText(const QString& text)
{
    lines_ = splitLines(text);
}

// Writes "true" as "true" plus CR LF. The line is not searched for breaks, so one containing a
// break reads back as several lines.
void writeExchangeLine(const QString& path, const QString& line)
{
    ExchangeFile file;
    file.setLines({line});
    file.saveToFile(path);
}

// Relative paths resolve against the current directory, so startAdapterScript calls this before it
// changes into work/.
void discardExchangeFiles(const QStringList& paths)
{
    for (const QString& path : paths) {
        QFile::remove(path);
    }
}
