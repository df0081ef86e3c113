/*
 * Writes files as raw bytes, reads them back through ExchangeFile, and compares the lines, the
 * encoding and the bytes it saves. The byte order mark at the start of a file picks its encoding,
 * and a file without one is read as UTF-8. That encoding stays with the object, so a later save
 * uses it again, while writeExchangeLine starts from no file and writes UTF-8 without a mark. The
 * write tests then make the write fail and check that the file already there keeps its old
 * content. File names are relative, so a TemporaryWorkFolder has to exist before the first read or
 * write.
 */
#include "bridge/exchange_file.h"
#include "raised_error.h"

#include "platform/platform_error.h"
#include "temporary_work_folder.h"

#include <QStringEncoder>

#include <csignal>
#include <cstdlib>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The bytes a file holds for text in the given encoding. The marks are put in front by hand
// because QStringEncoder writes none by default. The tests use it both to build input and as the
// expected output of a save.
QByteArray withMark(TextEncoding encoding, const QString& text)
{
    switch (encoding) {
    case TextEncoding::SystemCodePage: return text.toUtf8();
    case TextEncoding::Utf8WithMark: return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case TextEncoding::Utf16LittleEndian:
        return QByteArray("\xFF\xFE") + QStringEncoder(QStringConverter::Utf16LE).encode(text);
    case TextEncoding::Utf16BigEndian:
        return QByteArray("\xFE\xFF") + QStringEncoder(QStringConverter::Utf16BE).encode(text);
    }
    // Reached only by a value outside the four enumerators; each case above returns.
    return {};
}

// One text and the lines it must split into. The name serves only to identify the case when a
// check fails.
struct LineCase {
    const char* name;
    QString text;
    QStringList lines;
};

// CR LF counts as one break, and a lone CR or LF as one each, so LF CR gives an empty line in
// between. A final break closes the last line and opens no further one: "a\r\nb\r\n" is two lines,
// not three. U+0000 ends the text, so whatever follows it gives no line.
const LineCase lineCases[] = {
    {"empty", QString(), {}},
    {"only_crlf", QStringLiteral("\r\n"), {QString()}},
    {"one_line_no_break", QStringLiteral("192.168.1.10"), {QStringLiteral("192.168.1.10")}},
    {"crlf_lines", QStringLiteral("a\r\nb\r\n"), {QStringLiteral("a"), QStringLiteral("b")}},
    {"lone_lf", QStringLiteral("a\nb"), {QStringLiteral("a"), QStringLiteral("b")}},
    {"lone_cr", QStringLiteral("a\rb\r"), {QStringLiteral("a"), QStringLiteral("b")}},
    {"lf_cr_is_two_breaks", QStringLiteral("a\n\rb"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
    {"empty_lines_kept", QStringLiteral("\r\n\r\nx"), {QString(), QString(), QStringLiteral("x")}},
    {"nul_ends_text", QStringLiteral("有効\r\n") + QChar(u'\0') + QStringLiteral("rest\r\n"), {QStringLiteral("有効")}},
    {"japanese", QStringLiteral("成功\r\n失敗"), {QStringLiteral("成功"), QStringLiteral("失敗")}},
};

// The loops below cover just what is listed here; a new enumerator has to be added by hand, here
// and in withMark.
const TextEncoding allEncodings[] = {TextEncoding::SystemCodePage, TextEncoding::Utf8WithMark,
                                     TextEncoding::Utf16LittleEndian, TextEncoding::Utf16BigEndian};

} // namespace

TEST(ExchangeFileRead, SplitsLinesInEveryEncoding)
{
    const TemporaryWorkFolder folder;
    for (const TextEncoding encoding : allEncodings) {
        for (const LineCase& c : lineCases) {
            SCOPED_TRACE(std::string(c.name) + " encoding " + std::to_string(static_cast<int>(encoding)));
            folder.writeBytes("f.dat", withMark(encoding, c.text));
            const ExchangeFile file = ExchangeFile::read("f.dat");
            EXPECT_EQ(file.lines(), c.lines);
            EXPECT_EQ(file.encoding(), encoding);
        }
    }
}

TEST(ExchangeFileRead, WholeTextEndsEveryLineWithCrLf)
{
    ExchangeFile file;
    // Three lines with mixed breaks and no final one: each comes back ended by CR LF, the last
    // included. Empty text has no lines, so it gains no break.
    file.setText(QStringLiteral("a\nb\rc"));
    EXPECT_EQ(file.text(), QStringLiteral("a\r\nb\r\nc\r\n"));
    file.setText(QString());
    EXPECT_EQ(file.text(), QString());
}

TEST(ExchangeFileRead, InvalidUtf8AfterMarkRaisesNamingTheFile)
{
    const TemporaryWorkFolder folder;
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 cannot continue one. The literal is split
    // after the mark because "a" and "b" are hex digits, which would otherwise be taken into the
    // \xBF escape.
    folder.writeBytes("bad.dat",
                      QByteArray("\xEF\xBB\xBF"
                                 "ab\xC3\x28"
                                 "\r\n"));
    EXPECT_TRUE(raisesErrorNaming([] { ExchangeFile::read("bad.dat"); }, {"bad.dat", "UTF-8"}));
}

TEST(ExchangeFileRead, InvalidBytesWithoutMarkAreReplaced)
{
    const TemporaryWorkFolder folder;
    // 0x97 cannot begin a UTF-8 sequence. Without a mark this is no error: the line is still read,
    // with U+FFFD where bytes could not be decoded.
    folder.writeBytes("cp.dat", QByteArray("\x97\x4C\x8C\xF8\r\n"));
    const ExchangeFile file = ExchangeFile::read("cp.dat");
    ASSERT_EQ(file.count(), 1);
    EXPECT_TRUE(file.line(0).contains(QChar(0xFFFD)));
}

TEST(ExchangeFileRead, Utf16WithoutFinalBreakAndOddByte)
{
    const TemporaryWorkFolder folder;
    folder.writeBytes("u16.dat", withMark(TextEncoding::Utf16LittleEndian, QStringLiteral("255.255.0.0")) + "\x00");
    const ExchangeFile file = ExchangeFile::read("u16.dat");
    ASSERT_EQ(file.count(), 1);
    EXPECT_TRUE(file.line(0).startsWith(QStringLiteral("255.255.0.0")));
}

TEST(ExchangeFileRead, ZeroWidthNoBreakSpaceAfterTheMarkIsText)
{
    // Found by the exchange-file fuzz target: a second U+FEFF after the mark
    // was dropped, so a file read and written back lost a character.
    const TemporaryWorkFolder folder;
    for (const TextEncoding encoding : allEncodings) {
        if (encoding == TextEncoding::SystemCodePage) {
            // This encoding has no mark of its own, so a leading U+FEFF would itself be taken for
            // the UTF-8 mark.
            continue;
        }
        SCOPED_TRACE(static_cast<int>(encoding));
        // With the mark from withMark the file starts with three U+FEFF in a row; only the first
        // is the mark, and the other two belong to the line.
        const QString text = QStringLiteral("\uFEFF\uFEFFa\r\n");
        folder.writeBytes("mark.dat", withMark(encoding, text));
        ExchangeFile file = ExchangeFile::read("mark.dat");
        EXPECT_EQ(file.lines(), QStringList({QStringLiteral("\uFEFF\uFEFFa")}));
        file.saveToFile("again.dat");
        EXPECT_EQ(folder.readBytes("again.dat"), withMark(encoding, text));
    }
}

TEST(ExchangeFileRead, MissingFileAndMissingLineRaise)
{
    const TemporaryWorkFolder folder;
    EXPECT_THROW(ExchangeFile::read("missing.dat"), PlatformError);
    folder.writeBytes("empty.dat", QByteArray());
    const ExchangeFile empty = ExchangeFile::read("empty.dat");
    EXPECT_EQ(empty.count(), 0);
    // The error for a line out of range names the file the list was read from, so the object has
    // to remember its path.
    EXPECT_TRUE(raisesErrorNaming([&] { empty.line(0); }, {"empty.dat"}));
}

TEST(ExchangeFileWrite, KeepsTheEncodingOfTheFileReadIntoTheList)
{
    const TemporaryWorkFolder folder;
    for (const TextEncoding encoding : allEncodings) {
        SCOPED_TRACE(static_cast<int>(encoding));
        folder.writeBytes("in.dat", withMark(encoding, QStringLiteral("10.0.0.1\nfe80::1")));
        ExchangeFile file = ExchangeFile::read("in.dat");
        file.saveToFile("out.dat");
        EXPECT_EQ(folder.readBytes("out.dat"), withMark(encoding, QStringLiteral("10.0.0.1\r\nfe80::1\r\n")));
        // New text replaces the lines but not the encoding. After a UTF-16 little-endian file, "0"
        // is saved as eight bytes: the mark FF FE, then 30 00 0D 00 0A 00.
        file.setText(QStringLiteral("0"));
        file.saveToFile("index.dat");
        EXPECT_EQ(folder.readBytes("index.dat"), withMark(encoding, QStringLiteral("0\r\n")));
    }
}

TEST(ExchangeFileWrite, ComposedTextIsUtf8WithoutMark)
{
    const TemporaryWorkFolder folder;
    writeExchangeLine("s.dat", QStringLiteral("成功"));
    EXPECT_EQ(folder.readBytes("s.dat"), QByteArray("\xE6\x88\x90\xE5\x8A\x9F\r\n"));
    // An empty string is still one line here and gives a bare CR LF, unlike setText with an empty
    // string, which leaves no lines.
    writeExchangeLine("e.dat", QString());
    EXPECT_EQ(folder.readBytes("e.dat"), QByteArray("\r\n"));
}

TEST(ExchangeFileWrite, FailedWriteLeavesThePreviousFileIntact)
{
    // A limit on the size of files this process writes fails the write
    // part-way, for root as for anyone: the file it would have replaced
    // must stay as it was.
    const TemporaryWorkFolder folder;
    folder.writeBytes("index.dat", "2\r\n");
    // Passing the size limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
    // the write return an error instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit tiny = saved;
    // Only the soft limit is lowered, so that it can be raised again without privileges. Two bytes
    // are fewer than the ten that "12345678" and its CR LF need.
    tiny.rlim_cur = 2;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    // The result is kept and checked after the limit is lifted, since a failure reported earlier
    // could be cut short by the same limit if the output goes to a file.
    const bool raised = raisesErrorNaming([] { writeExchangeLine("index.dat", "12345678"); }, {"index.dat"});
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_TRUE(raised);
    EXPECT_EQ(folder.readBytes("index.dat"), QByteArray("2\r\n"));
}

TEST(ExchangeFileWrite, FullDiskLeavesThePreviousFileIntact)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "mounting a small file system needs root";
    }
    const TemporaryWorkFolder folder;
    folder.makeDirectory("full");
    const QByteArray mountPoint = folder.path("full").toLocal8Bit();
    if (std::system(("mount -t tmpfs -o size=64k tmpfs '" + mountPoint + "' 2>/dev/null").constData()) != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs here";
    }
    // Written while there is still room: this is the content that must survive the failed writes
    // below.
    writeExchangeLine("full/index.dat", "2");
    // Asks for 100 KiB on a 64 KiB file system, so dd stops when the space runs out; its failure
    // is expected and its status not looked at.
    std::system(("dd if=/dev/zero of='" + mountPoint + "/filler' bs=1k count=100 2>/dev/null").constData());
    // Fill what is left to the last byte: even a few bytes do not fit.
    std::system(("dd if=/dev/zero of='" + mountPoint + "/last' bs=1 count=4096 2>/dev/null").constData());
    ExchangeFile big;
    big.setText(QString(200000, u'x'));
    EXPECT_THROW(big.saveToFile("full/index.dat"), PlatformError);
    EXPECT_THROW(writeExchangeLine("full/new.dat", QString(100000, u'y')), PlatformError);
    // A write small enough to stay in the file's buffer fails only when it is
    // flushed; that must be seen too, and name the file and the reason.
    EXPECT_TRUE(raisesErrorNaming([] { writeExchangeLine("full/index.dat", "1"); },
                                  {"full/index.dat", QStringLiteral("ディスクの空き容量が足りません")}));
    // The same small write by way of saveToFile: 27 bytes in UTF-8, with the CR LF.
    ExchangeFile list;
    list.setText(QStringLiteral("lan0 - イーサネット\r\n"));
    EXPECT_THROW(list.saveToFile("full/index.dat"), PlatformError);
    // Three failed writes were aimed at this file by now, one large and two small.
    EXPECT_EQ(folder.readBytes("full/index.dat"), QByteArray("2\r\n"));
    // A directory cannot be removed while something is mounted on it, so this comes before folder
    // goes out of scope. The checks after the mount are EXPECT, not ASSERT, so that a failed one
    // still gets here.
    std::system(("umount '" + mountPoint + "'").constData());
}

TEST(ExchangeFileRead, MegabyteFileWithOnlyCarriageReturns)
{
    const TemporaryWorkFolder folder;
    QByteArray bytes;
    for (int i = 0; i < 100000; ++i) {
        // Eight bytes a line, 800,000 in all. The last CR opens no further line, so the count is
        // exactly 100000 and the last index 99999.
        bytes += "255.0.0\r";
    }
    folder.writeBytes("big.dat", bytes);
    const ExchangeFile file = ExchangeFile::read("big.dat");
    EXPECT_EQ(file.count(), 100000);
    EXPECT_EQ(file.line(99999), QStringLiteral("255.0.0"));
}

// The messages a person reads: the file, and the reason in our own words.
TEST(ExchangeFileErrors, NameTheFileAndTheReasonInJapanese)
{
    const TemporaryWorkFolder folder;
    folder.makeDirectory("folder");
    folder.writeBytes("plain", "x");
    // "plain" is a regular file, so a path that goes on through it fails differently from one
    // through a folder that does not exist. The write flag chooses between writeExchangeLine and
    // ExchangeFile::read.
    const struct {
        const char* path;
        bool write;
        const char* reason;
    } cases[] = {
        {"missing.dat", false, "ファイルまたはフォルダが見つかりません"},
        {"folder", true, "フォルダです"},
        {"plain/x.dat", false, "パスの途中がフォルダではありません"},
        {"plain/x.dat", true, "パスの途中がフォルダではありません"},
        {"no-folder/x.dat", true, "ファイルまたはフォルダが見つかりません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.write ? " (write)" : " (read)"));
        try {
            if (c.write) {
                writeExchangeLine(QString::fromUtf8(c.path), "1");
            } else {
                ExchangeFile::read(QString::fromUtf8(c.path));
            }
            ADD_FAILURE() << "no error raised";
        } catch (const PlatformError& error) {
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.path))) << error.message().toStdString();
            // The reason stands in full-width brackets at the very end of the message, so text
            // added after it would fail here.
            EXPECT_TRUE(error.message().endsWith(QStringLiteral("（%1）").arg(QString::fromUtf8(c.reason))))
                << error.message().toStdString();
        }
    }
}
