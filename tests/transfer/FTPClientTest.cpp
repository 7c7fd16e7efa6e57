// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer/ftp/FTPClient.h"

#include "standins/MemoryDefaults.h"
#include "support/Await.h"
#include "support/Failure.h"
#include "support/RecordingLog.h"
#include "support/VirtualClock.h"
#include "transfer/ScriptedStream.h"
#include "transfer/ftp/FTPError.h"
#include "transfer/ftp/SFTPClient.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace ostrelle {

using namespace Qt::StringLiterals;
using Case = FTPError::Case;
using Status = FtpStream::Status;

namespace {

class FTPClientTest : public testing::Test {
protected:
    FTPClient client(const QString& path = u"/pics"_s) {
        return FTPClient({.host = u"server"_s,
                          .username = u"camera"_s,
                          .passwordProvider = [this] { return password; },
                          .path = path,
                          .port = 2121},
                         {.makeStream = [this](const FtpAddress& address) { return make(address); },
                          .clock = clock,
                          .log = log,
                          .access = access,
                          .threads = threads,
                          .status = status});
    }
    std::unique_ptr<FtpStream> make(const FtpAddress& address) {
        asked = address;
        return script ? std::make_unique<ScriptedStream>(*script, &closings) : nullptr;
    }
    template <typename T>
    T drive(QCoro::Task<T> task) {
        waitUntil([this, &task] {
            if (!task.isReady() && clock.waiting() > 0) {
                clock.advance(clock.untilNext());
            }
            return task.isReady();
        });
        return task.operator co_await().await_resume();
    }
    QList<FTPFileInfo> list(const QString& path = u"/pics"_s) {
        FTPClient ftp = client(path);
        return drive(ftp.listFiles());
    }
    Download download(std::optional<qint64> expectedSize = {}) {
        FTPClient ftp = client();
        return drive(ftp.downloadFile(u"IMG 1.JPG"_s, {.path = target, .expectedSize = expectedSize},
                                      [this](qint64 bytes) { reports.append(bytes); }));
    }
    template <typename Function>
    std::optional<Case> failureOf(Function function) {
        try {
            function();
        } catch (const FTPError& error) {
            return error.kind();
        }
        return std::nullopt;
    }
    QByteArray contents() const {
        QFile file(target);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("none");
    }

    QTemporaryDir folder;
    QString target = folder.filePath(u"new/IMG 1.JPG"_s);
    VirtualClock clock;
    RecordingLog log;
    MemoryDefaults defaults;
    StatusStore status{defaults, clock};
    UnsandboxedAccess access;
    FolderThreads threads;
    QString password = u"p@s:s/"_s;
    std::optional<StreamScript> script = StreamScript();
    FtpAddress asked;
    int closings = 0;
    QList<qint64> reports;
};

} // namespace

TEST_F(FTPClientTest, AsksForTheFolderAndShowsNoPassword) {
    script->reads = {"a b 1 ", "x.jpg\n"};
    EXPECT_EQ(list().value(0).name, u"x.jpg"_s);
    EXPECT_EQ(asked.path, u"/pics/"_s);
    EXPECT_EQ(asked.password, password);
    EXPECT_TRUE(log.has(u"[FTPClient] Constructed URL: ftp://camera:***@server:2121/pics/"_s));
    list(QString());
    EXPECT_EQ(asked.path, u"/"_s);
    list(u"/a;type=a #%?/"_s);
    EXPECT_EQ(asked.location(FtpAddress::Root::login), "ftp://server:2121/a%3Btype%3Da%20%23%25%3F/");
}

TEST_F(FTPClientTest, SaysWhyThereIsNoListing) {
    const struct {
        const char* what;
        std::optional<StreamScript> script;
        QString path;
        Case expected;
    } rows[] = {
        {"a path without a slash", StreamScript(), u"pics"_s, Case::invalidURL},
        {"no stream", {}, u"/"_s, Case::cannotCreateStream},
        {"it does not open", StreamScript{.opens = false}, u"/"_s, Case::cannotOpenStream},
        {"it fails while it opens", StreamScript{.end = Status::error}, u"/"_s, Case::cannotOpenStream},
        {"a failing read", StreamScript{.lastRead = -1}, u"/"_s, Case::readError},
        {"not UTF-8", StreamScript{.reads = {"a b 1 \xE9"}}, u"/"_s, Case::invalidListing},
    };
    for (const auto& row : rows) {
        script = row.script;
        EXPECT_EQ(failureOf([&] { list(row.path); }), row.expected) << row.what;
    }
}

TEST_F(FTPClientTest, AListingThatBreaksOffCounts) {
    script->reads = {"a b 1 x.jpg\n"};
    script->end = Status::error;
    EXPECT_EQ(list().size(), 1);
    EXPECT_TRUE(log.has(u"[FTPClient] Stream error or closed, status: 7"_s));
}

TEST_F(FTPClientTest, AnEmptyFolderIsASuccess) {
    EXPECT_TRUE(list().isEmpty());
    EXPECT_EQ(status.ftpStatusMessage(), u"Directory is empty"_s);
}

TEST_F(FTPClientTest, ASilentServerIsWaitedForWithinBounds) {
    script->checksUntilOpen = 1'000'000;
    script->idleChecks = 1'000'000;
    const QDateTime begin = clock.now();
    EXPECT_TRUE(list().isEmpty());
    EXPECT_EQ(begin.msecsTo(clock.now()), 50 * 100 + 1000 * 50);
}

TEST_F(FTPClientTest, TenReadsOfNothingAreTheEnd) {
    script->reads = {"a b 1 x.jpg\n"};
    script->lastRead = 0;
    EXPECT_EQ(list().size(), 1);
    EXPECT_TRUE(log.has(u"[FTPClient] No more data available"_s));
}

TEST_F(FTPClientTest, AListingEndsAfterAThousandPasses) {
    const QByteArray line = "a b 1 " + QByteArray(1017, 'x') + '\n';
    script->reads = {line.repeated(10'000)};
    EXPECT_EQ(list().size(), 1000 * 8192 / line.size());
}

TEST_F(FTPClientTest, ADownloadReplacesTheFileAndReportsItsProgress) {
    script->reads = {QByteArray(10'000, 'a'), "b"};
    script->idleChecks = 30;
    for (const QByteArray& before :
         {QByteArray(), QByteArray("of before, and longer than what comes").repeated(999)}) {
        if (!before.isEmpty()) {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(before);
        }
        const Download done = download();
        EXPECT_EQ(done.bytes, 10'001);
        EXPECT_EQ(done.failure, QString());
        EXPECT_EQ(contents(), QByteArray(10'000, 'a') + 'b');
    }
    EXPECT_EQ(reports, QList<qint64>({10'001, 10'001, 10'001, 10'001}))
        << "one after a second, one at the end";
}

TEST_F(FTPClientTest, ADownloadEndsWithinItsBounds) {
    const QByteArray large(90'000'000, 'x');
    script->reads = {large};
    EXPECT_EQ(download().bytes, 10'000 * 8192) << "without a known size";
    EXPECT_EQ(download(large.size()).bytes, large.size());
    const Download grown = download(1'000'000);
    EXPECT_EQ(grown.failure, u"The file is longer than the server's listing says."_s);
    EXPECT_LE(grown.bytes, 1'000'000 + 8192);
}

TEST_F(FTPClientTest, SaysWhyAFileDoesNotCome) {
    EXPECT_EQ(failureOf([this] { download(); }), Case::readError) << "an empty file";
    EXPECT_EQ(contents(), QByteArray()) << "it stays";
    script->lastRead = -1;
    EXPECT_EQ(failureOf([this] { download(); }), Case::readError);
    script = StreamScript{.reads = {"x"}};
    ASSERT_TRUE(QFile(folder.filePath(u"file"_s)).open(QIODevice::WriteOnly));
    target = folder.filePath(u"file/IMG 1.JPG"_s);
    EXPECT_EQ(failureOf([this] { download(); }), Case::cannotCreateFile);
}

TEST_F(FTPClientTest, OverSFTPNothingIsTransferred) {
    SFTPClient client({}, clock, log);
    using std::chrono::seconds;
    EXPECT_EQ(failureOf([&] { drive(client.listFiles()); }), Case::readError);
    EXPECT_EQ(failureOf([&] { drive(client.testConnection()); }), Case::readError);
    EXPECT_EQ(failureOf([&] { drive(client.waitForFileStable(u"x"_s, seconds(2), seconds(30))); }),
              Case::readError);
    EXPECT_FALSE(drive(client.waitForFileStable(u"x"_s, seconds(2), seconds(0))).isStable);
    EXPECT_TRUE(log.has(u"[SFTPClient] Timeout waiting for file x to stabilize"_s));
    EXPECT_TRUE(drive(client.waitForBatchStable({}, seconds(2), seconds(60))));
}

} // namespace ostrelle
