#include "app/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

// The options QGuiApplication and QApplication take themselves, with a value
// or without one: accepted here and handed on to them unchanged.
const char* const qtOptionsWithValue[] = {
    "platform",     "platformpluginpath", "platformtheme", "plugin",     "display", "qwindowgeometry", "geometry",
    "qwindowtitle", "qwindowicon",        "style",         "stylesheet", "session", "qmljsdebugger"};
const char* const qtOptionsWithoutValue[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

void addQtOptions(QCommandLineParser& parser)
{
    for (const char* name : qtOptionsWithValue) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : qtOptionsWithoutValue) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

QStringList argumentsOf(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    return arguments;
}

} // namespace

std::optional<int> answerCommandLine(int argc, char* argv[], const char* version)
{
    if (argc <= 1) {
        return std::nullopt;
    }
    QCommandLineParser parser;
    // As Qt itself takes them: -platform is one option, not eight letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral(
        "Switches the IPv4 configuration of one network adapter: a static address within its subnet, or DHCP.\n"
        "Starts in the current folder, whose work/ holds the adapter scripts and work/data/ the files it "
        "exchanges with them."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption showVersion = parser.addVersionOption();
    addQtOptions(parser);

    const QStringList arguments = argumentsOf(argc, argv);
    const bool parsed = parser.parse(arguments);
    if (parser.isSet(help) || parser.isSet(showVersion)) {
        // The help names the program as a person calls it (the installed
        // launcher execs it from its library folder); nothing of the window
        // system is needed for it.
        char name[] = "tolvara";
        char* nameOnly[] = {name, nullptr};
        int nameCount = 1;
        QCoreApplication application(nameCount, nameOnly);
        QCoreApplication::setApplicationName(QStringLiteral("tolvara"));
        QCoreApplication::setApplicationVersion(QString::fromLatin1(version));
        const QString text =
            parser.isSet(help) ? parser.helpText() : QStringLiteral("tolvara %1\n").arg(QString::fromLatin1(version));
        std::fputs(qPrintable(text), stdout);
        return 0;
    }
    // The tool takes no argument of its own: whatever else stands on the
    // command line (a desktop's file or URL, a mistyped option) is said to be
    // ignored, and the window opens all the same.
    if (!parsed) {
        std::fprintf(stderr, "tolvara: %s Ignored (see tolvara --help).\n", qPrintable(parser.errorText()));
    }
    for (const QString& word : parser.positionalArguments()) {
        std::fprintf(stderr, "tolvara: the argument '%s' is ignored (see tolvara --help).\n", qPrintable(word));
    }
    return std::nullopt;
}
