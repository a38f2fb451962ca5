/*
 * Tests TasNetworkSettings, which keeps a UDP and a TCP port, loads them from NETWORK.INI in a
 * configuration folder and saves them back. Loading gives 9234 and 9123 when the file is missing,
 * and a bad or missing value falls back to its default on its own. Some files are reported and
 * then guarded: files that hold a NUL byte, lines that are not Name=Value, or a value outside
 * 1..65535. Saving into a guarded file fails and keeps its bytes until ports are applied from user
 * entries. A file that read cleanly is rewritten only after a port changed, as CRLF lines with UDP
 * first. CheckPortEntries checks two typed texts and asks exactly one error question through the
 * dialog it is given.
 */
#include "host/discovery/networksettings.h"
#include "ui/scriptedmessagedialog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void writeFile(const QString& path, const QByteArray& content)
{
    // An ASSERT inside a void helper returns only from the helper, so a failed open is recorded
    // but the calling test goes on.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array, which no expected content in these
    // tests equals.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(NetworkSettings, MissingFileGivesTheDefaultsAndIsWrittenBack)
{
    QTemporaryDir root;
    // Neither data nor config exists under the temporary root, so the save below has to create
    // both folders before it writes.
    const QString config = root.filePath(QStringLiteral("data/config"));
    TasNetworkSettings settings;
    // A port set before loading does not survive a load from a missing file: both ports come back
    // as the defaults.
    settings.SetUdpPort(1);
    settings.LoadNetworkSettings(config);
    EXPECT_EQ(settings.UdpPort(), 9234);
    EXPECT_EQ(settings.TcpPort(), 9123);

    EXPECT_TRUE(settings.SaveNetworkSettings(config));
    // The defaults are written although no port was set after loading, because the file was
    // missing.
    EXPECT_EQ(readFile(QDir(config).filePath(QStringLiteral("NETWORK.INI"))),
        QByteArray("UDP_PORT=9234\r\nTCP_PORT=9123\r\n"));
}

TEST(NetworkSettings, EachMalformedOrMissingValueFallsBackAlone)
{
    // The name match ignores case ("udp_port" is read), line order does not matter, and an empty
    // file yields both defaults; "abc" or "12x" costs only its own port.
    const struct {
        const char* file;
        int udp;
        int tcp;
    } cases[] = {
        { "UDP_PORT=abc\r\nTCP_PORT=8000\r\n", 9234, 8000 },
        { "TCP_PORT=8000\r\nUDP_PORT=7000\r\n", 7000, 8000 },
        { "TCP_PORT=12x\n", 9234, 9123 },
        { "udp_port=5000", 5000, 9123 },
        { "", 9234, 9123 },
    };
    for (const auto& c : cases) {
        QTemporaryDir config;
        writeFile(config.filePath(QStringLiteral("NETWORK.INI")), c.file);
        TasNetworkSettings settings;
        settings.LoadNetworkSettings(config.path());
        EXPECT_EQ(settings.UdpPort(), c.udp) << c.file;
        EXPECT_EQ(settings.TcpPort(), c.tcp) << c.file;
    }
}

TEST(NetworkSettings, AFileThatDoesNotReadIsReportedAndLeftAsItIs)
{
    const struct {
        const char* name;
        QByteArray content;
        const char* problem;
    } rows[] = {
        {"random bytes", QByteArray("\x01\x00\xff\x17UDP_PORT=1", 11), "it is not a text file (it holds a NUL byte)"},
        {"not a key-value list", "[network]\nudp 9000\n", "line 1 is not a Name=Value line"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir config;
        const QString path = config.filePath(QStringLiteral("NETWORK.INI"));
        writeFile(path, row.content);
        TasNetworkSettings settings;
        QString error;
        EXPECT_FALSE(settings.LoadNetworkSettings(config.path(), &error));
        EXPECT_EQ(error.toStdString(), QStringLiteral("The network settings file %1 does not read: %2; the default "
                                                      "ports are used and the file is left as it is")
                                           .arg(path, QLatin1String(row.problem))
                                           .toStdString());
        EXPECT_EQ(settings.UdpPort(), 9234);
        EXPECT_EQ(settings.TcpPort(), 9123);
        // Even with a changed port, saving into a file that did not read fails and leaves it byte
        // for byte as it was.
        settings.SetTcpPort(9500);
        EXPECT_FALSE(settings.SaveNetworkSettings(config.path()));
        EXPECT_EQ(readFile(path), row.content);
    }
}

TEST(NetworkSettings, AValueThatIsNotAPortIsReportedWithItsLineAndTheFileIsKept)
{
    const struct {
        const char* name;
        QByteArray content;
        int line;
        int udp;
        int tcp;
    } rows[] = {
        {"beyond 64 bits", "UDP_PORT=9300\r\nTCP_PORT=99999999999999999999\r\n", 2, 9300, 9123},
        {"hexadecimal", "UDP_PORT=9300\r\nTCP_PORT=0xAFE3\r\n", 2, 9300, 9123},
        {"blanks around the name", "TCP_PORT = 45027\r\nUDP_PORT=9300\r\n", 1, 9300, 9123},
        {"above 65535", "UDP_PORT=9300\r\nTCP_PORT=70000\r\n", 2, 9300, 9123},
        {"negative", "UDP_PORT=9300\r\nTCP_PORT=-45027\r\n", 2, 9300, 9123},
        {"zero", "UDP_PORT=0\r\nTCP_PORT=45027\r\n", 1, 9234, 45027},
        {"empty", "UDP_PORT=9300\r\nTCP_PORT=\r\n", 2, 9300, 9123},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir config;
        const QString path = config.filePath(QStringLiteral("NETWORK.INI"));
        writeFile(path, row.content);
        TasNetworkSettings settings;
        QString error;
        EXPECT_FALSE(settings.LoadNetworkSettings(config.path(), &error));
        const QString badLine = QString::fromUtf8(row.content).split(QStringLiteral("\r\n")).value(row.line - 1);
        EXPECT_TRUE(error.startsWith(QStringLiteral("The network settings file %1: line %2 (%3) does not hold a port "
                                                    "from 1 to 65535")
                                         .arg(path)
                                         .arg(row.line)
                                         .arg(badLine)))
            << error.toStdString();
        // Besides the line, the message also points the user to Option > Network; only that
        // substring is checked.
        EXPECT_TRUE(error.contains(QLatin1String("Option > Network"))) << error.toStdString();
        EXPECT_EQ(settings.UdpPort(), row.udp);
        EXPECT_EQ(settings.TcpPort(), row.tcp);
        EXPECT_FALSE(settings.SaveNetworkSettings(config.path()));
        EXPECT_EQ(readFile(path), row.content);
    }
}

TEST(NetworkSettings, AFileThatReadsIsNotWrittenAgainUnlessAPortChanged)
{
    QTemporaryDir config;
    const QString path = config.filePath(QStringLiteral("NETWORK.INI"));
    const QByteArray written = "TCP_PORT=9400\nUDP_PORT=9401\n";
    writeFile(path, written);
    TasNetworkSettings settings;
    // A clean load followed by a save leaves the LF-only file as written; only after SetTcpPort is
    // it rewritten in the CRLF, UDP-first layout.
    ASSERT_TRUE(settings.LoadNetworkSettings(config.path()));
    EXPECT_TRUE(settings.SaveNetworkSettings(config.path()));
    EXPECT_EQ(readFile(path), written);
    settings.SetTcpPort(9402);
    EXPECT_TRUE(settings.SaveNetworkSettings(config.path()));
    EXPECT_EQ(readFile(path), QByteArray("UDP_PORT=9401\r\nTCP_PORT=9402\r\n"));
}

TEST(NetworkSettings, SaveFailureIsReportedNotThrown)
{
    QTemporaryDir root;
    // A file where the configuration directory should be.
    writeFile(root.filePath(QStringLiteral("config")), "x");
    TasNetworkSettings settings;
    // Saving where a plain file sits in place of the folder has to come back as false, not as an
    // exception.
    EXPECT_FALSE(settings.SaveNetworkSettings(root.filePath(QStringLiteral("config"))));
}

TEST(NetworkSettings, CheckPortEntriesReportsTheFirstBadFieldUdpFirst)
{
    using Field = TasNetworkSettings::PortCheck::Field;
    const struct {
        const char* udp;
        const char* tcp;
        Field failed;
    } cases[] = {
        { "0", "x", Field::Udp }, { "9234", "x", Field::Tcp }, { "-1", "0", Field::Udp }, { "", "9123", Field::Udp },
        { "9234", "0", Field::Tcp }, { "9234", "9123", Field::None },
        { "65535", "1", Field::None }, { "70000", "1", Field::Udp }, { "9234", "65536", Field::Tcp }, // no port above 65535
    };
    for (const auto& c : cases) {
        TasScriptedMessageDialog dialog;
        const auto check
            = TasNetworkSettings::CheckPortEntries(QString::fromLatin1(c.udp), QString::fromLatin1(c.tcp), &dialog);
        EXPECT_EQ(check.Failed, c.failed) << c.udp << " / " << c.tcp;
        if (c.failed == Field::None) {
            EXPECT_TRUE(dialog.Questions().isEmpty());
            continue;
        }
        const QString text = c.failed == Field::Udp ? QStringLiteral("UDP Port setting incorrect")
                                                    : QStringLiteral("TCP Port setting incorrect");
        EXPECT_EQ(check.Message, text);
        // A failed check asks exactly one question, an error with a Retry button whose text equals
        // check.Message.
        ASSERT_EQ(dialog.Questions().size(), 1);
        EXPECT_EQ(dialog.Questions()[0].Text, text);
        EXPECT_EQ(dialog.Questions()[0].Type, MessageType::Error);
        EXPECT_EQ(dialog.Questions()[0].Buttons, MessageButton::Retry);
    }
}

TEST(NetworkSettings, PortsTheUserSetsOverARefusedFileAreSaved)
{
    const struct {
        const char* name;
        QByteArray content;
    } rows[] = {
        {"a value that is not a port", "UDP_PORT=9300\r\nTCP_PORT=0xAFE3\r\n"},
        {"a file that does not read", "[network]\nudp 9000\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir config;
        const QString path = config.filePath(QStringLiteral("NETWORK.INI"));
        writeFile(path, row.content);
        TasNetworkSettings settings;
        EXPECT_FALSE(settings.LoadNetworkSettings(config.path()));
        // Applying typed ports marks the settings changed, which lifts the guard on a refused
        // file; a successful save then clears Changed again.
        settings.ApplyPortEntries(QStringLiteral("9300"), QStringLiteral("45027"));
        EXPECT_TRUE(settings.Changed());
        QString error;
        EXPECT_TRUE(settings.SaveNetworkSettings(config.path(), &error)) << error.toStdString();
        EXPECT_EQ(readFile(path), QByteArray("UDP_PORT=9300\r\nTCP_PORT=45027\r\n"));
        EXPECT_FALSE(settings.Changed());
    }
}
