// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ProgressBar.h"
#include "metadata/XMPWriter.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "CommandLineFixture.h"

namespace ostrelle {

using namespace Qt::StringLiterals;

TEST_F(CommandLineTest, WrongUsageAndMissingConfigurationEndWithTwoAndASentence) {
    const QString image = rawImage(u"a.dng"_s);
    struct Row {
        QStringList arguments;
        QString words;
    };
    const auto expectRefused = [this](std::initializer_list<Row> rows) {
        for (const Row& row : rows) {
            const Result result = run(row.arguments);
            EXPECT_EQ(result.status, 2) << row.arguments.join(u' ').toStdString();
            EXPECT_TRUE(result.errors.contains(row.words)) << result.errors.toStdString();
            EXPECT_EQ(result.output, QString());
        }
    };
    expectRefused({
        {{}, u"No file was given."_s},
        {{u"--nonsense"_s, image}, u"Unknown option 'nonsense'."_s},
        {{u"--style"_s, u"vogue"_s, image}, u"There is no style \"vogue\""_s},
        {{u"--sport"_s, u"chess"_s, image}, u"the sports are baseball, "_s},
        {{u"--overwrite"_s, u"--keep"_s, image}, u"exclude each other"_s},
        {{u"--json"_s, u"--verbose"_s, image}, u"exclude each other"_s},
        {{u"--clear"_s, image}, u"--clear belongs to \"key\"."_s},
        {{u"key"_s, u"sk-123"_s}, u"read from standard input"_s},
        {{u"key"_s}, u"No key was given"_s},
        {{u"--json"_s, u"key"_s}, u"takes no options but --clear"_s},
        {{u"--folder"_s, u"."_s, u"--watch"_s, u"."_s}, u"--watch excludes --folder"_s},
        {{u"--folder"_s, u"."_s, u"a.dng"_s}, u"--folder and --watch exclude files"_s},
        {{u"--only-new"_s, u"a.dng"_s}, u"--only-new belongs to --folder."_s},
        {{u"--retry-failed"_s, u"a.dng"_s}, u"--retry-failed excludes files."_s},
        {{u"--server"_s, u"ftp://a:secret@host/"_s, u"--into"_s, u"x"_s}, u"holds a password"_s},
        {{u"--server"_s, u"http://a@host/"_s, u"--into"_s, u"x"_s}, u"must look like ftp://USER@HOST/PATH"_s},
        {{u"--server"_s, u"ftp://a@host/"_s}, u"--into DIR"_s},
        {{u"--server"_s, u"ftps://a@host/"_s, u"--into"_s, u"x"_s, u"--certificate"_s, u"12"_s},
         u"64 hexadecimal digits"_s},
        {{image}, u"No API key is stored."_s},
    });
    storeKey();
    expectRefused({
        {{image}, u"No Code Replacements file is set."_s},
        {{u"--folder"_s, u"."_s}, u"No Code Replacements file is set."_s},
        {{u"--watch"_s, u"."_s}, u"No Code Replacements file is set."_s},
        {{u"--folder"_s, u"none"_s}, u"There is no folder at none."_s},
        {{u"--watch"_s, u"none"_s}, u"There is no folder at none."_s},
        {{u"--roster"_s, u"none.txt"_s, image}, u"There is no Code Replacements file at none.txt."_s},
    });
    EXPECT_EQ(run({u"--help"_s}).status, 0);
    EXPECT_EQ(run({u"--version"_s}).status, 0);
}

TEST_F(CommandLineTest, TheKeyIsReadFromStandardInputAndNeverShown) {
    const Result stored = run({u"key"_s}, "  sk-secret-1 \nsecond line\n");
    EXPECT_EQ(stored.status, 0);
    EXPECT_FALSE((stored.output + stored.errors).contains(u"sk-secret"_s));
    EXPECT_TRUE(contentsOf(settings).contains("\"sk-secret-1\""));
    EXPECT_EQ(modeOf(settings), 0600U);
    EXPECT_EQ(run({u"key"_s, u"--clear"_s}).status, 0);
    EXPECT_FALSE(contentsOf(settings).contains("OPENAI_API_KEY"));

    ASSERT_TRUE(QDir(folder.path()).rename(u"config"_s, u"elsewhere"_s));
    write(u"config"_s, "a file in the place of the folder");
    const Result uncleared = run({u"key"_s, u"--clear"_s});
    EXPECT_EQ(uncleared.status, 1) << uncleared.output.toStdString();
    const Result refused = run({u"key"_s}, "sk-secret-2\n");
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.errors.contains(u"The key could not be stored in "_s));
}

TEST_F(CommandLineTest, TellsForEachFileWhatHappened) {
    storeKey();
    const QString good = rawImage(u"good.dng"_s);
    const QString captioned = rawImage(u"captioned.dng"_s);
    XMPWriter().createMissingSidecar(folder.filePath(u"captioned.xmp"_s));
    XMPWriter().writeDefaultCaption(QString(51, u'x'), folder.filePath(u"captioned.xmp"_s));
    const QString broken = write(u"broken.dng"_s, "no picture");
    const Result result =
        run({u"--json"_s, u"--keep"_s, u"--style"_s, u"getty"_s, u"--sport"_s, u"soccer"_s, u"--roster"_s,
             roster(), good, captioned, broken, u"absent.dng"_s, write(u"a.jpg"_s, "x")});
    EXPECT_EQ(result.status, 1);
    QList<QJsonObject> lines;
    for (const QString& line : result.output.split(u'\n', Qt::SkipEmptyParts)) {
        lines.append(QJsonDocument::fromJson(line.toUtf8()).object());
    }
    ASSERT_EQ(lines.size(), 5) << result.output.toStdString();
    const QStringList outcomes = {u"captioned"_s, u"skipped"_s, u"failed"_s, u"failed"_s, u"failed"_s};
    for (qsizetype index = 0; index < lines.size(); ++index) {
        EXPECT_EQ(lines[index][u"result"_s].toString(), outcomes[index]);
        EXPECT_EQ(lines[index][u"reason"_s].isNull(), index == 0);
    }
    EXPECT_EQ(lines[0][u"after"_s].toString(),
              XMPWriter().readSidecar(folder.filePath(u"good.xmp"_s), QTimeZone::utc()).facts.caption);
    EXPECT_TRUE(lines[0][u"after"_s].toString().startsWith(u"Soccer"_s));
    EXPECT_GT(lines[0][u"cost"_s].toDouble(), 0);
    EXPECT_TRUE(QFile::exists(lines[0][u"rendition"_s].toString()));
    EXPECT_FALSE(QFile::exists(folder.filePath(u"absent.xmp"_s)));
}

TEST_F(CommandLineTest, ARunLeavesTheSettingsOfTheDesktopProgramAlone) {
    const QByteArray before = R"({
        "OPENAI_API_KEY": {"text": "demo-key"}, "sourceType": {"text": "ftp"}, "transferProtocol": {"text": "sftp"},
        "ftpPort": {"integer": 22}, "ingestFolder": {"data": "eyJmb2xkZXIiOnRydWUsInBhdGgiOiIvbW50L2NhcmQifQ=="}})";
    ASSERT_TRUE(QDir(folder.path()).mkpath(u"config/com.tobinvasquel.OstrelleCaptions"_s));
    writeFile(settings, before);
    const QString image = rawImage(u"a.dng"_s);
    EXPECT_EQ(run({u"--sport"_s, u"soccer"_s, u"--keep"_s, u"--roster"_s, roster(), image}).status, 0);
    QJsonObject after = QJsonDocument::fromJson(contentsOf(settings)).object();
    for (const char* counter :
         {"UsageTracker_LastDate", "UsageTracker_TodaysCost", "UsageTracker_TodaysTokens",
          "UsageTracker_TotalCostAllTime", "lifetime_imagesProcessed", "stats_totalProcessed",
          "Analytics_ImagesByDay", "UsageHistory_Days"}) {
        EXPECT_FALSE(after.take(QString::fromLatin1(counter)).isUndefined()) << counter;
    }
    EXPECT_EQ(after, QJsonDocument::fromJson(before).object());
}

TEST_F(CommandLineTest, ResultsThatNobodyCouldReadAreAFailure) {
    storeKey();
    QProcess program;
    program.setStandardOutputFile(u"/dev/full"_s);
    start(program, {u"--roster"_s, roster(), rawImage(u"a.dng"_s)});
    ASSERT_TRUE(program.waitForFinished(60'000));
    EXPECT_EQ(program.exitCode(), 1);
}

TEST_F(CommandLineTest, LogLinesGoToTheFileAndOnRequestToStandardOutput) {
    storeKey();
    const QString image = rawImage(u"a.dng"_s);
    EXPECT_FALSE(run({u"--roster"_s, roster(), image}).output.contains(u"[Analyzer]"_s));
    const Result verbose = run({u"--verbose"_s, u"--roster"_s, roster(), image});
    EXPECT_EQ(verbose.status, 0);
    EXPECT_TRUE(verbose.output.contains(u"[Analyzer] Auto mode: processing a.dng"_s));
    EXPECT_TRUE(verbose.output.contains(u"[OpenAIClient] Usage: "_s));
    EXPECT_TRUE(QFile::exists(folder.filePath(u"data/com.tobinvasquel.OstrelleCaptions/Analyzer.log"_s)));
}

TEST_F(CommandLineTest, CaptionsThatFilesHoldAreCheckedAgainstTheirRosterWithoutAModel) {
    const auto withCaption = [this](const QString& name, const QByteArray& caption) {
        rawImage(name + u".dng"_s);
        write(name + u".xmp"_s,
              "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
              "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
              "<rdf:Description rdf:about='' "
              "xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:description><rdf:Alt>"
              "<rdf:li xml:lang='x-default'>" +
                  caption + "</rdf:li></rdf:Alt></dc:description></rdf:Description></rdf:RDF></x:xmpmeta>");
        return name + u".dng"_s;
    };
    const QString right = withCaption(u"right"_s, "Sam Abel (12) cheers.");
    const QString wrong = withCaption(u"wrong"_s, "\xf0\x9f\x98\x80 Sam Abel (21) cheers.");
    const QByteArray before = contentsOf(folder.filePath(u"wrong.xmp"_s));

    const Result clean = run({u"check"_s, u"--roster"_s, roster(), right});
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.output, u"right.dng: nothing found\n"_s);

    const Result found = run({u"check"_s, right, u"--json"_s, u"--roster"_s, roster(), wrong, u"none.jpg"_s});
    EXPECT_EQ(found.status, 1);
    const QStringList lines = found.output.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    const QJsonObject json = QJsonDocument::fromJson(lines[1].toUtf8()).object();
    EXPECT_EQ(json.value(u"file"), wrong);
    const QJsonArray findings = json.value(u"findings").toArray();
    ASSERT_EQ(findings.size(), 2);
    EXPECT_EQ(findings[0].toObject().value(u"kind"), u"unusualCharacters"_s);
    EXPECT_EQ(findings[1].toObject(), (QJsonObject{{u"kind"_s, u"numberMismatch"_s},
                                                   {u"severity"_s, u"error"_s},
                                                   {u"text"_s, u"The roster has Sam Abel under 12."_s},
                                                   {u"from"_s, 12}, // the emoji counts as one
                                                   {u"to"_s, 14}}));
    EXPECT_TRUE(lines[2].contains(u"\"error\":\"There is no such file.\""_s));
    EXPECT_EQ(contentsOf(folder.filePath(u"wrong.xmp"_s)), before);
    EXPECT_EQ(run({u"check"_s, u"--roster"_s, write(u"empty.txt"_s, ""), right}).status, 2);
}

TEST_F(CommandLineTest, CaptionsOfTheLastRunAreTakenBackAndForgotten) {
    storeKey();
    const QStringList images = {rawImage(u"a.dng"_s), rawImage(u"b.dng"_s)};
    EXPECT_EQ(run({u"undo"_s, images[0]}).output, u"unknown  a.dng: The journal has no caption for it.\n"_s);
    EXPECT_EQ(run(QStringList{u"--roster"_s, roster()} + images).status, 0);
    const Result undone = run({u"undo"_s, u"--last-run"_s, u"--json"_s});
    EXPECT_EQ(undone.status, 0);
    EXPECT_EQ(undone.output.count(u"\"outcome\":\"undone\""_s), 2);
    EXPECT_EQ(run({u"check"_s, images[1]}).output, u"b.dng:\n  Empty: There is no caption.\n"_s);
    EXPECT_EQ(run({u"undo"_s, u"--last-run"_s}).status, 1); // nothing is left to take back

    const QString today = QDate::currentDate().toString(Qt::ISODate);
    for (const QStringList& of :
         {QStringList{u"--last-run"_s}, {u"--day"_s, today}, {u"--folder"_s, u"."_s}, images}) {
        EXPECT_EQ(run(QStringList{u"report"_s, u"--html"_s, u"sheet.html"_s} + of).status, 0);
        EXPECT_EQ(contentsOf(folder.filePath(u"sheet.html"_s)).count("<img "), 2) << of.first().toStdString();
    }
    EXPECT_EQ(run({u"report"_s, u"--folder"_s, u"."_s, u"--html"_s, u"none/sheet.html"_s}).status, 1);

    const QString tomorrow = QDate::currentDate().addDays(1).toString(Qt::ISODate);
    EXPECT_EQ(run({u"forget"_s, u"--before"_s, tomorrow}).output, u"Forgot 2 captions.\n"_s);
    EXPECT_EQ(run({u"undo"_s, images[1]}).status, 1);
    for (const QStringList& wrong : {QStringList{u"undo"_s},
                                     {u"undo"_s, u"--last-run"_s, images[0]},
                                     {u"forget"_s},
                                     {u"forget"_s, u"--before"_s, u"soon"_s},
                                     {u"report"_s, images[0]},
                                     {u"report"_s, u"--last-run"_s, images[0], u"--html"_s, u"x"_s}}) {
        EXPECT_EQ(run(wrong).status, 2) << wrong.join(u' ').toStdString();
    }
}

TEST(ProgressBar, FitsItsLine) {
    EXPECT_EQ(progressLine(0, u"a.dng"_s, 80), u"[--------------------]  a.dng"_s);
    EXPECT_EQ(progressLine(0.75, u"a.dng"_s, 80), u"[###############-----]  a.dng"_s);
    EXPECT_EQ(progressLine(2, QString(200, u'n'), 40).size(), 39);
}

} // namespace ostrelle
