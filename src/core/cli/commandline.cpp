#include "cli/commandline.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "qt/cp1251qt.h"

namespace {

constexpr std::string_view kAbout = "Квадрикс — игра на внимательность ко времени: какой квадрат горел дольше?"_w;
constexpr std::string_view kUsageLine =
    "Запуск: kvadriks [параметр]\n"
    "        kvadriks --results [--csv | --csv-excel] [--by …]\n"
    "                           [--player имя] [--history путь]"_w;
constexpr std::string_view kOptionsHeading = "Параметры:"_w;
constexpr std::string_view kHelpDescription = "показать эту справку и выйти"_w;
constexpr std::string_view kVersionDescription = "показать версию программы и выйти"_w;
constexpr std::string_view kResultsDescription = "показать результаты игроков по истории игр и выйти"_w;
constexpr std::string_view kCsvDescription = "с --results: в виде CSV (RFC 4180, с десятичной точкой)"_w;
constexpr std::string_view kCsvExcelDescription = "с --results: CSV для Excel, с десятичной запятой и «;»"_w;
constexpr std::string_view kBothCsv = "параметры «--csv» и «--csv-excel» не указываются вместе"_w;
constexpr std::string_view kPlayerDescription = "с --results: только этот игрок"_w;
constexpr std::string_view kByDescription = "с --results: строки по дням, запускам или Count"_w;
constexpr std::string_view kHistoryDescription = "с --results: этот файл истории, а не файл игры"_w;
constexpr std::string_view kPlayerValue = "имя"_w;
constexpr std::string_view kHistoryValue = "путь"_w;
constexpr std::string_view kOnlyWithResults = "параметр «%1» действует только вместе с --results"_w;
constexpr std::string_view kWrongGrouping = "после «--by» нужно day, run или count, а не «%1»"_w;
constexpr std::string_view kPlayNote =
    "Без параметров открывается окно игры. Стандартные параметры Qt\n"
    "(-platform, -style, -display и другие) передаются Qt."_w;
constexpr std::string_view kUnknownOption = "неизвестный параметр «%1»"_w;
constexpr std::string_view kExtraArgument = "лишний аргумент «%1»"_w;
constexpr std::string_view kMissingValue = "после «%1» нужно значение"_w;
constexpr std::string_view kUnexpectedValue = "параметр «%1» указывается без значения"_w;
constexpr std::string_view kUnreadable = "командная строка не разобрана"_w;
constexpr std::string_view kCannotWrite = "kvadriks: не удалось вывести текст\n"_w;

// Qt's own options, as Qt 6 takes them from argv (the X11 platform also
// takes the old X spellings of geometry, title and icon). Accepted here,
// hidden from the help, and left in argv for the application object; each
// may also be written with two dashes, as Qt allows.
struct QtOption {
    const char* name;
    bool takesValue;
};
constexpr QtOption kQtOptions[] = {
    // QCoreApplication and QGuiApplication
    {"qmljsdebugger", true},
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"qwindowicon", true},
    {"qwindowtitle", true},
    {"reverse", false},
    {"session", true},
    {"testability", false},
    // the X11 platform
    {"display", true},
    {"geometry", true},
    {"title", true},
    {"icon", true},
    {"name", true},
    {"visual", true},
    {"nograb", false},
    {"dograb", false},
    // what older X toolkits took; Qt lets it pass
    {"sync", false},
    // QApplication
    {"style", true},
    {"stylesheet", true},
    {"widgetcount", false},
};

QString Q(std::string_view text) { return cp1251::ToQString(text); }

// The program's own options first, in the order the help lists them.
QList<QCommandLineOption> ProgramOptions() {
    QList<QCommandLineOption> options = {
        QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")}, Q(kHelpDescription)),
        QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")}, Q(kVersionDescription)),
        QCommandLineOption(QStringLiteral("results"), Q(kResultsDescription)),
        QCommandLineOption(QStringLiteral("csv"), Q(kCsvDescription)),
        QCommandLineOption(QStringLiteral("csv-excel"), Q(kCsvExcelDescription)),
        QCommandLineOption(QStringLiteral("player"), Q(kPlayerDescription), Q(kPlayerValue)),
        QCommandLineOption(QStringLiteral("by"), Q(kByDescription), QStringLiteral("day|run|count")),
        QCommandLineOption(QStringLiteral("history"), Q(kHistoryDescription), Q(kHistoryValue)),
    };
    for (const QtOption& qt : kQtOptions) {
        QCommandLineOption option(QString::fromLatin1(qt.name));
        if (qt.takesValue) option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        options.append(option);
    }
    return options;
}

bool Hidden(const QCommandLineOption& option) { return option.flags().testFlag(QCommandLineOption::HiddenFromHelp); }

QString SpelledNames(const QCommandLineOption& option) {
    QStringList names;
    for (const QString& name : option.names())
        names.append((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name);
    QString spelled = names.join(QStringLiteral(", "));
    if (!option.valueName().isEmpty()) spelled += QStringLiteral(" <%1>").arg(option.valueName());
    return spelled;
}

QString Usage(const QList<QCommandLineOption>& options) {
    qsizetype width = 0;
    for (const QCommandLineOption& option : options)
        if (!Hidden(option)) width = std::max(width, SpelledNames(option).size());
    QString usage = Q(kUsageLine) + QStringLiteral("\n\n") + Q(kOptionsHeading) + u'\n';
    for (const QCommandLineOption& option : options)
        if (!Hidden(option))
            usage += QStringLiteral("  ") + SpelledNames(option).leftJustified(width) + QStringLiteral("  ") +
                     option.description() + u'\n';
    return usage + u'\n' + Q(kPlayNote) + u'\n';
}

// An argument as typed, shown in a message on one line.
QString Shown(QString argument) {
    for (QChar& c : argument)
        if (c.category() == QChar::Other_Control) c = u'?';
    return argument;
}

bool LooksLikeOption(const QString& argument) { return argument.size() > 1 && argument.startsWith(u'-'); }

// "--name=value" and "-name=value" → "name", as the parser reads them.
QString OptionName(const QString& argument) {
    const qsizetype dashes = argument.startsWith(QStringLiteral("--")) ? 2 : 1;
    return argument.mid(dashes).section(u'=', 0, 0);
}

// Reads the arguments option by option as the parser does, until the
// visitor answers false: the option's index, its name, and the option it
// is (null when it is none). An option with a value written apart takes the
// next argument, whatever that looks like.
template <class Visit>
void WalkOptions(const QStringList& args, const QList<QCommandLineOption>& options, Visit visit) {
    for (qsizetype i = 1; i < args.size() && args[i] != QStringLiteral("--"); ++i) {
        const QString& argument = args[i];
        if (!LooksLikeOption(argument)) continue;
        const QString name = OptionName(argument);
        const auto known = std::find_if(options.begin(), options.end(), [&](const QCommandLineOption& option) {
            return option.names().contains(name);
        });
        const QCommandLineOption* option = known == options.end() ? nullptr : &*known;
        if (!visit(i, name, option)) return;
        if (option && !option->valueName().isEmpty() && !argument.contains(u'=')) ++i;
    }
}

// Why the parser refused the arguments, in words, naming the first argument
// it stumbled on as it was typed (the parser's own message is English).
QString ParseError(const QStringList& args, const QList<QCommandLineOption>& options) {
    QString error = Q(kUnreadable);
    WalkOptions(args, options, [&](qsizetype i, const QString&, const QCommandLineOption* known) {
        const QString& argument = args[i];
        const bool withValue = argument.contains(u'=');
        const QString typedName = Shown(argument.section(u'=', 0, 0));
        if (!known)
            error = Q(kUnknownOption).arg(Shown(argument));
        else if (known->valueName().isEmpty() && withValue)
            error = Q(kUnexpectedValue).arg(typedName);
        else if (!known->valueName().isEmpty() && !withValue && i + 1 == args.size())
            error = Q(kMissingValue).arg(typedName);
        else
            return true;
        return false;
    });
    return error;
}

CommandLineAction Print(const QString& text, OutputStream stream, int exitCode) {
    return {StartMode::Print, stream, text.toUtf8().toStdString(), exitCode, {}};
}

}  // namespace

CommandLineAction ReadCommandLine(const QStringList& args) {
    // Without even the program's name there is nothing to read.
    if (args.isEmpty()) return {};
    const QList<QCommandLineOption> options = ProgramOptions();
    QCommandLineParser parser;
    // "-platform" is one option, as Qt reads it, not -p -l -a …
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(options);
    const auto usageError = [&](const QString& message) {
        return Print(QStringLiteral("kvadriks: ") + message + u'\n' + Usage(options), OutputStream::Err,
                     kUsageExitCode);
    };
    if (!parser.parse(args)) return usageError(ParseError(args, options));
    if (!parser.positionalArguments().isEmpty())
        return usageError(Q(kExtraArgument).arg(Shown(parser.positionalArguments().first())));
    if (parser.isSet(QStringLiteral("help")))
        return Print(Q(kAbout) + QStringLiteral("\n\n") + Usage(options), OutputStream::Out, 0);
    if (parser.isSet(QStringLiteral("version")))
        return Print(QStringLiteral("kvadriks " KVADRIKS_VERSION "\n"), OutputStream::Out, 0);
    const bool results = parser.isSet(QStringLiteral("results"));
    for (const char* name : {"csv", "csv-excel", "player", "by", "history"})
        if (!results && parser.isSet(QString::fromLatin1(name)))
            return usageError(Q(kOnlyWithResults).arg(QStringLiteral("--") + QString::fromLatin1(name)));
    if (!results) return {};
    CommandLineAction action;
    action.mode = StartMode::Results;
    ResultsRequest& r = action.results;
    r.csv = parser.isSet(QStringLiteral("csv"));
    r.csvExcel = parser.isSet(QStringLiteral("csv-excel"));
    if (r.csv && r.csvExcel) return usageError(Q(kBothCsv));
    r.onePlayer = parser.isSet(QStringLiteral("player"));
    r.player = parser.value(QStringLiteral("player"));
    r.history = std::filesystem::path(parser.value(QStringLiteral("history")).toStdU16String());
    if (parser.isSet(QStringLiteral("by"))) {
        const QString by = parser.value(QStringLiteral("by"));
        if (by != QStringLiteral("day") && by != QStringLiteral("run") && by != QStringLiteral("count"))
            return usageError(Q(kWrongGrouping).arg(Shown(by)));
        r.byRun = by == QStringLiteral("run");
        r.byCount = by == QStringLiteral("count");
    }
    return action;
}

CommandLineAction ReadCommandLine(int argc, char** argv) {
    const QStringList args = ArgumentsOf(argc, argv);
    CommandLineAction action = ReadCommandLine(args);
    // Where the system's paths are bytes, the history's path is the bytes
    // typed: decoded as text, a name that is not UTF-8 would lose them.
    if constexpr (std::is_same_v<std::filesystem::path::value_type, char>) {
        if (action.mode != StartMode::Results || action.results.history.empty()) return action;
        WalkOptions(args, ProgramOptions(), [&](qsizetype i, const QString& name, const QCommandLineOption*) {
            if (name != QStringLiteral("history")) return true;
            const char* const equals = std::strchr(argv[i], '=');
            action.results.history = std::filesystem::path(std::string(equals ? equals + 1 : argv[i + 1]));
            return true;  // the last one counts, as for the parser
        });
    }
    return action;
}

QStringList ArgumentsOf(int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i) args.append(QString::fromLocal8Bit(argv[i]));
    return args;
}

int PrintAction(const CommandLineAction& action) {
    std::FILE* const stream = action.stream == OutputStream::Out ? stdout : stderr;
    const bool written = std::fwrite(action.text.data(), 1, action.text.size(), stream) == action.text.size() &&
                         std::fflush(stream) == 0;
    if (written || action.stream == OutputStream::Err) return action.exitCode;
    const std::string message = cp1251::ToUtf8(kCannotWrite);
    std::fwrite(message.data(), 1, message.size(), stderr);
    return 1;
}
