/*
 * Turns the program's arguments into a single Request that says what to do and, where needed,
 * carries the text of a refusal or a file name. History export and bridge mode are recognised
 * before the option parser is built, because their further arguments are not judged here. The
 * remaining lines go through the parser, and the first matching rule decides. Nothing is printed
 * or run here; the caller acts on the Request and can fetch the help and version texts from the
 * other two functions.
 */
#include "app/CommandLine.h"

#include "app/HistoryCommand.h"
#include "app/SessionState.h"

#include <QCommandLineParser>

namespace CommandLine {
namespace {

// Qt's own window-system options, taken by the application object after this check; listed so
// that they are not refused here. Those that carry a value, then those that do not.
const QStringList qtOptionsWithValue = {
    QStringLiteral("platform"), QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
    QStringLiteral("plugin"), QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
    QStringLiteral("qwindowtitle"), QStringLiteral("session"), QStringLiteral("display"),
    QStringLiteral("geometry"), QStringLiteral("style"), QStringLiteral("stylesheet"),
    QStringLiteral("qmljsdebugger")};
const QStringList qtFlags = {QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
                             QStringLiteral("dograb"), QStringLiteral("sync")};

// Names are given without dashes, as the parser expects them; each list holds two spellings of one
// option.
const QStringList helpNames = {QStringLiteral("h"), QStringLiteral("help")};
const QStringList versionNames = {QStringLiteral("v"), QStringLiteral("version")};
const QString loginName = QStringLiteral("login");
const QString diagnosticsName = QStringLiteral("diagnostics");

} // namespace

// The order of the checks is the order of precedence. Arguments include the program's own name at
// index 0, as Qt supplies them.
Request parse(const QStringList& arguments, Language language)
{
    // The export's own checks (dates, file, --login's value) stay with it and its messages.
    if (arguments.contains(HistoryCommand::option))
        return {Action::ExportHistory, {}, {}};
    // Unlike the export option, which is found anywhere, this one counts only as the first
    // argument after the program's name. Placed after another complete option it reaches the
    // parser, which does not know it and refuses the line. The size is tested first because at(1)
    // needs two entries.
    if (arguments.size() > 1 && arguments.at(1) == bridgeOption)
        return {Action::RunBridge, {}, {}};

    QCommandLineParser parser;
    // "-platform offscreen" is one option with a value, as Qt's application object reads it.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Kept in variables because isSet is asked about these same objects further down, whichever of
    // the two spellings was typed.
    const QCommandLineOption help(helpNames);
    const QCommandLineOption version(versionNames);
    parser.addOption(help);
    parser.addOption(version);
    // The value name in the third place is what makes an option take a value. The descriptions
    // stay empty because helpText writes the help by hand. This option is registered although it
    // is refused below, so that the user is told where it belongs and not that it is unknown.
    parser.addOption(QCommandLineOption(loginName, QString(), QStringLiteral("LOGIN")));
    parser.addOption(QCommandLineOption(diagnosticsName, QString(), QStringLiteral("FILE")));
    // Whether an option takes a value must match Qt's own reading. If "platform" were registered
    // without one, "offscreen" in "-platform offscreen" would be left over as a stray argument and
    // the line refused.
    for (const QString& name : qtOptionsWithValue)
        parser.addOption(QCommandLineOption(name, QString(), QStringLiteral("value")));
    // The reverse holds for these: registered with a value, "-sync --help" would swallow "--help"
    // as that value.
    for (const QString& name : qtFlags)
        parser.addOption(QCommandLineOption(name));

    // Builds each refusal of this function as two lines in the user's language: the reason, then a
    // pointer to the help.
    const auto refuse = [language](const Bilingual& why) {
        return Request{Action::Refuse, why.in(language) + u'\n'
                                           + Bilingual{QStringLiteral("Opcje programu: vantorel --help"),
                                                       QStringLiteral("The program's options: vantorel --help")}
                                                 .in(language),
                       {}};
    };
    // parse just reports failure, where the parser's process would print a message and end the
    // program itself. That leaves the wording and the exit to the caller.
    if (!parser.parse(arguments)) {
        // Unknown names are looked at first because they have a message in both languages; only
        // the first one is named. What remains is worded by Qt, so the same text serves for both.
        if (!parser.unknownOptionNames().isEmpty()) {
            const QString name = parser.unknownOptionNames().constFirst();
            return refuse({QStringLiteral("Nieznana opcja: %1").arg(name), QStringLiteral("Unknown option: %1").arg(name)});
        }
        return refuse({parser.errorText(), parser.errorText()}); // a value missing after an option
    }
    // Help wins over version, and version over diagnostics. Stray arguments are checked later, so
    // "vantorel --help extra" still shows the help, but an unknown option beside it has already
    // been refused above.
    if (parser.isSet(help))
        return {Action::ShowHelp, {}, {}};
    if (parser.isSet(version))
        return {Action::ShowVersion, {}, {}};
    if (parser.isSet(diagnosticsName))
        return {Action::WriteDiagnostics, {}, parser.value(diagnosticsName)};
    if (parser.isSet(loginName))
        return refuse({QStringLiteral("--login działa tylko z --export-history."),
                       QStringLiteral("--login is used with --export-history.")});
    // No action takes a bare argument at this point, so a lone "file.csv" is refused by name and
    // not silently ignored.
    if (!parser.positionalArguments().isEmpty()) {
        const QString stray = parser.positionalArguments().constFirst();
        return refuse({QStringLiteral("Nieoczekiwany argument: %1").arg(stray), QStringLiteral("Unexpected argument: %1").arg(stray)});
    }
    // Reached with no arguments at all or with nothing but Qt's own options; the Request then
    // keeps its default values.
    return {};
}

QString helpText(Language language)
{
    // The two texts are kept in step by hand and are not tied to the parser: a new option has to
    // be registered in parse and described in both languages here.
    const Bilingual text{
        QStringLiteral("Vantorel %1: program do rekuperatora Vantorel.\n"
                       "\n"
                       "użycie: vantorel                 otwiera okno logowania\n"
                       "        vantorel --export-history OD DO PLIK [--login KONTO]\n"
                       "        vantorel --diagnostics PLIK\n"
                       "        vantorel --bridge [--remember-broker-password]\n"
                       "        vantorel --help | --version\n"
                       "\n"
                       "  --export-history OD DO PLIK  zapisuje lokalną historię jako CSV, bez okna; OD i DO to\n"
                       "                               daty (2026-12-01, DO włącznie) lub czasy UTC\n"
                       "                               (2026-12-01T06:00:00Z); PLIK \"-\" to standardowe wyjście\n"
                       "  --login KONTO                konto, którego historię zapisać (domyślnie ostatnio\n"
                       "                               zalogowane na tym komputerze)\n"
                       "  --diagnostics PLIK           zapisuje diagnostykę dla serwisu, bez okna: PLIK.zip jako\n"
                       "                               ZIP, inna nazwa jako folder; hasła i klucze są zastąpione\n"
                       "  --bridge                     łączy centralę z automatyką domu (MQTT, Home Assistant),\n"
                       "                               bez okna; ustawienia w sekcjach [mqtt] i [bridge]\n"
                       "  --remember-broker-password   z --bridge: zapisuje w pęku kluczy hasło brokera,\n"
                       "                               czytane ze standardowego wejścia\n"
                       "  -h, --help                   pokazuje ten opis\n"
                       "  -v, --version                pokazuje wersję programu\n"
                       "\n"
                       "Serwery wdrożenia są w pliku $VANTOREL_CONFIG, inaczej ~/.config/Vantorel/vantorel.ini,\n"
                       "inaczej /etc/xdg/Vantorel/vantorel.ini. Przyjmowane są też opcje Qt (np. -platform, -style).\n"),
        QStringLiteral("Vantorel %1: the companion of the Vantorel heat-recovery ventilation unit.\n"
                       "\n"
                       "usage: vantorel                 opens the login window\n"
                       "       vantorel --export-history FROM TO FILE [--login LOGIN]\n"
                       "       vantorel --diagnostics FILE\n"
                       "       vantorel --bridge [--remember-broker-password]\n"
                       "       vantorel --help | --version\n"
                       "\n"
                       "  --export-history FROM TO FILE  writes the local history as CSV, without a window;\n"
                       "                                 FROM and TO are dates (2026-12-01, TO included) or UTC\n"
                       "                                 times (2026-12-01T06:00:00Z); FILE \"-\" is standard output\n"
                       "  --login LOGIN                  the account whose history is written (default: the one\n"
                       "                                 last logged in on this computer)\n"
                       "  --diagnostics FILE             writes diagnostics for support, without a window: FILE.zip\n"
                       "                                 as a ZIP, any other name as a folder; passwords and keys\n"
                       "                                 are replaced\n"
                       "  --bridge                       brings the unit into the home's automation (MQTT, Home\n"
                       "                                 Assistant), without a window; set up in the [mqtt] and\n"
                       "                                 [bridge] sections\n"
                       "  --remember-broker-password     with --bridge: stores the broker's password, read from\n"
                       "                                 standard input, in the keychain\n"
                       "  -h, --help                     shows this text\n"
                       "  -v, --version                  shows the program's version\n"
                       "\n"
                       "The deployment's servers are read from $VANTOREL_CONFIG, else ~/.config/Vantorel/vantorel.ini,\n"
                       "else /etc/xdg/Vantorel/vantorel.ini. Qt's own options (such as -platform, -style) are accepted.\n")};
    // The language is chosen first, then %1 is filled with the version. Any other percent sign
    // followed by a digit in these texts would also be read by arg as a place to fill.
    return text.in(language).arg(SessionState::softwareVersion);
}

// Takes no language, since the line is the same in both, and ends without a line break.
QString versionText()
{
    return QStringLiteral("vantorel ") + SessionState::softwareVersion;
}

} // namespace CommandLine
