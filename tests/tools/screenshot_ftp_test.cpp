// The screenshot tool's FTP upload against a real FTP server (Debian's
// python3-pyftpdlib) that the test starts on 127.0.0.1 on a free port.
#include "tools/screenshotdelivery.h"
#include "tools/screenshottargets.h"
#include "tools/secretstore.h"

#include "tests/support/testsupport.h"
#include "ui/messagedialog.h"
#include "ui/scriptedmessagedialog.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The Python server takes the user name and root directory from its arguments and the password
// from the first line of stdin. It binds port 0 so the system picks a free port, and prints that
// port as its first stdout line, which SetUp waits for. auth_failed_timeout is 0, so a
// wrong-password login is answered without pyftpdlib's delay.
const char* const ServerScript = R"(
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
user, password, root = sys.argv[1], sys.stdin.readline().rstrip('\n'), sys.argv[2]
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm='elradfmwMT')
handler = FTPHandler
handler.authorizer = authorizer
handler.auth_failed_timeout = 0
server = FTPServer(('127.0.0.1', 0), handler)
print(server.socket.getsockname()[1], flush=True)
server.serve_forever(timeout=0.5)
)";

const QString User = QStringLiteral("shots");
const QString Password = QStringLiteral("Pw-7f3a91-secret");

// Each test gets its own temporary data directory for config, pictures and temp files, a separate
// FTP root, and a fresh server process that TearDown stops.
class ScreenshotFtp : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid() && m_ftpRoot.isValid());
        // A missing python3 or pyftpdlib skips the test rather than failing it, since both come
        // from the system.
        if (!QFile::exists("/usr/bin/python3"))
            GTEST_SKIP() << "no /usr/bin/python3";
        QProcess probe;
        probe.start("/usr/bin/python3", { "-c", "import pyftpdlib" });
        if (!probe.waitForFinished(20000) || probe.exitCode() != 0)
            GTEST_SKIP() << "python3-pyftpdlib is not installed (make deps)";
        // Uploads go into this directory. The second test relies on "missing" not existing beside
        // it.
        ASSERT_TRUE(QDir(m_ftpRoot.path()).mkpath("incoming"));
        m_server.setProgram("/usr/bin/python3");
        m_server.setArguments({ "-c", ServerScript, User, m_ftpRoot.path() });
        // Separate channels keep the server's stderr out of the port line on stdout, and leave
        // stderr readable for the failure message below.
        m_server.setProcessChannelMode(QProcess::SeparateChannels);
        m_server.start();
        ASSERT_TRUE(m_server.waitForStarted(10000));
        // The password goes through the pipe, not the command line.
        m_server.write(Password.toUtf8() + '\n');
        const QDeadlineTimer deadline(20000);
        // Waits in half-second steps until the port line arrives, twenty seconds pass or the
        // server exits, so a crashing script fails quickly and shows its stderr.
        while (!m_server.canReadLine() && !deadline.hasExpired() && m_server.state() == QProcess::Running)
            m_server.waitForReadyRead(500);
        ASSERT_TRUE(m_server.canReadLine()) << m_server.readAllStandardError().toStdString();
        // toUShort yields 0 for a line that is not a port number, which the next assertion
        // catches.
        m_port = m_server.readLine().trimmed().toUShort();
        ASSERT_GT(m_port, 0);
    }

    void TearDown() override
    {
        // terminate lets the server stop on its own. kill follows only if it is still running
        // after five seconds.
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(5000)) {
                m_server.kill();
                m_server.waitForFinished(5000);
            }
        }
    }

    // Every file under the data directory, none of which may hold the password.
    void ExpectNoFileHoldsThePassword()
    {
        int files = 0;
        QDirIterator it(m_data.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            ++files;
            EXPECT_FALSE(pmtest::ReadFile(path).contains(Password.toUtf8())) << path.toStdString();
        }
        // A count of zero would let the check pass without looking at anything.
        EXPECT_GT(files, 0);
    }

    // The configuration folder handed to the targets, the settings and the delivery.
    QString Config() const { return m_data.filePath("config"); }

    QTemporaryDir m_data;
    QTemporaryDir m_ftpRoot;
    QProcess m_server;
    quint16 m_port = 0;
};

TEST_F(ScreenshotFtp, TheFileArrivesUnderItsNameAndAWrongPasswordKeepsTheLocalCopy)
{
    TasMemorySecretStore secrets;
    // Targets live under the config directory and their passwords go to the memory store. Local
    // copies default to Screenshots in the data directory.
    TasScreenshotTargets targets(
        QDir(Config()).filePath(TasScreenshotTargets::DirectoryName()), &secrets, m_data.filePath("Screenshots"));
    TasScreenshotTarget t = targets.NewTarget();
    t.FtpEnabled = true;
    t.FtpServer = QStringLiteral("127.0.0.1:%1").arg(m_port);
    t.FtpPath = "incoming";
    t.FtpUser = User;
    t.FtpPassword = Password;
    t.FtpPassive = true;
    t.FileNameType = TasScreenshotTarget::NameFixedPrefix;
    t.FileNamePrefix = "Upload";
    t.FileSuffixType = TasScreenshotTarget::SuffixNumber;
    t.AutoNumberNext = 7;
    QString error;
    QString passwordMessage;
    // An empty password message means the store took the password, so the target file itself
    // should not hold it.
    ASSERT_TRUE(targets.Save("Site", t, &error, &passwordMessage)) << error.toStdString();
    ASSERT_TRUE(passwordMessage.isEmpty());
    TasScreenshotSettings settings;
    settings.TargetType = TasScreenshotSettings::TargetUser;
    settings.TargetUserDefined = "Site";
    ASSERT_TRUE(settings.Save(Config()));

    TasScriptedMessageDialog messages;
    TasScreenshotDelivery delivery({ Config(), m_data.filePath("temp") }, &messages);
    // The explicit length keeps the bytes after the embedded NUL, which a constructor reading up
    // to the first NUL would drop.
    QByteArray picture("\x89PNG\r\n\x1a\n binary \0 bytes", 24);
    picture.append(QByteArray(70000, '\xff')); // more than one transfer block

    // The right password: the file arrives under the configured name.
    const auto plan = TasScreenshotDelivery::MakePlan(
        targets.PathOf("Site"), targets.Load("Site"), 1, "", QDateTime::currentDateTime());
    ASSERT_EQ(plan.Target.FtpPassword, Password) << "read back from the secret store";
    // The main thread keeps handling its events while the upload runs.
    int ticks = 0;
    // A zero-interval timer fires on each pass of the event loop. A positive count shows that
    // Deliver keeps the loop running while it waits on the network.
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start(0);
    const auto ok = delivery.Deliver(plan, picture);
    tick.stop();
    EXPECT_GT(ticks, 0);
    EXPECT_TRUE(ok.Uploaded) << ok.Errors.join("; ").toStdString();
    EXPECT_TRUE(ok.Errors.isEmpty()) << ok.Errors.join("; ").toStdString();
    // The name is the prefix plus the running number 7 padded to three digits. The same bytes land
    // both on the server and in the local folder.
    EXPECT_EQ(pmtest::ReadFile(QDir(m_ftpRoot.path()).filePath("incoming/Upload007.png")), picture);
    EXPECT_EQ(pmtest::ReadFile(m_data.filePath("Screenshots/Upload007.png")), picture);
    EXPECT_TRUE(messages.Questions().isEmpty());
    // Deliver writes the advanced counter back to the target file.
    EXPECT_EQ(targets.LoadFile("Site").AutoNumberNext, 8);

    // Active mode reaches the server too.
    TasScreenshotTarget active = targets.Load("Site");
    // In active mode the server connects back to the client for the data transfer. The counter now
    // stands at 8.
    active.FtpPassive = false;
    const auto activePlan
        = TasScreenshotDelivery::MakePlan(targets.PathOf("Site"), active, 1, "", QDateTime::currentDateTime());
    EXPECT_TRUE(delivery.Deliver(activePlan, picture).Uploaded);
    EXPECT_EQ(pmtest::ReadFile(QDir(m_ftpRoot.path()).filePath("incoming/Upload008.png")), picture);

    // A wrong password: the Part's error, and the local copy stays.
    TasScreenshotTarget wrong = targets.Load("Site");
    wrong.FtpPassword = "not-the-password";
    const auto badPlan
        = TasScreenshotDelivery::MakePlan(targets.PathOf("Site"), wrong, 1, "", QDateTime::currentDateTime());
    // Two uploads have advanced the counter to 9.
    EXPECT_EQ(badPlan.FileName, "Upload009.png");
    const auto bad = delivery.Deliver(badPlan, picture);
    EXPECT_FALSE(bad.Uploaded);
    ASSERT_EQ(messages.Questions().size(), 1);
    EXPECT_EQ(messages.Questions()[0].Text, "FTP error encountered");
    EXPECT_EQ(messages.Questions()[0].Type, MessageType::Error);
    EXPECT_EQ(pmtest::ReadFile(m_data.filePath("Screenshots/Upload009.png")), picture) << "the local copy is kept";
    // The refused login leaves no file on the server, and the temporary copy made for the upload
    // is removed anyway.
    EXPECT_FALSE(QFile::exists(QDir(m_ftpRoot.path()).filePath("incoming/Upload009.png")));
    EXPECT_TRUE(QDir(m_data.filePath("temp")).entryList(QDir::Files).isEmpty()) << "the temporary picture is gone";
    // Error texts are shown to the user, so none may echo the password that was tried.
    for (const QString& e : bad.Errors)
        EXPECT_FALSE(e.contains("not-the-password")) << e.toStdString();

    ExpectNoFileHoldsThePassword();
}

TEST_F(ScreenshotFtp, AMissingServerDirectoryIsAnErrorAndNotCreated)
{
    // A bare target with only FTP on, pointing at a directory the server does not have.
    TasScreenshotTarget t;
    t.LocalFileEnabled = false;
    t.FtpEnabled = true;
    t.FtpServer = QStringLiteral("127.0.0.1:%1").arg(m_port);
    t.FtpPath = "missing";
    t.FtpUser = User;
    t.FtpPassword = Password;
    t.FtpPassive = true;
    TasScriptedMessageDialog messages;
    TasScreenshotDelivery delivery({ Config(), m_data.filePath("temp") }, &messages);
    // No target file path, caption "W" and a null time. The plan only feeds Deliver here.
    const auto result = delivery.Deliver(TasScreenshotDelivery::MakePlan(QString(), t, 1, "W", QDateTime()), "x");
    EXPECT_FALSE(result.Uploaded);
    // A failed upload must not create the server directory on its way.
    EXPECT_FALSE(QDir(m_ftpRoot.path()).exists("missing"));
    ExpectNoFileHoldsThePassword();
}

} // namespace
