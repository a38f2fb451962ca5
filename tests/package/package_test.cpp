// The .deb as a user installs it: built by CPack from this build tree,
// unpacked with dpkg-deb -x, and each installed file checked with the tool a
// desktop or systemd would read it with, where the machine has that tool.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// ExitCode stays -1 when the program could not start, timed out or crashed, so none of those can
// pass for a real exit status.
struct Outcome {
    int ExitCode = -1;
    QString Output; // stdout and stderr together
};

// Output is read only once the process has finished, with both channels merged. If starting takes
// over 10 s or the run goes past timeoutMs (4 minutes by default), ExitCode is -1 and the output
// is a message naming the program.
Outcome runTool(const QString& program, const QStringList& arguments, const QString& workingDir = QString(),
                int timeoutMs = 240000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!workingDir.isEmpty())
        process.setWorkingDirectory(workingDir);
    process.start(program, arguments);
    Outcome outcome;
    if (!process.waitForStarted(10000))
        return {-1, QStringLiteral("could not start ") + program};
    if (!process.waitForFinished(timeoutMs)) {
        // A timed-out process is killed and given 5 s to exit, so it doesn't outlive the test.
        process.kill();
        process.waitForFinished(5000);
        return {-1, QStringLiteral("timed out: ") + program};
    }
    // After a crash exitCode() is meaningless, so it is mapped to -1.
    outcome.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    outcome.Output = QString::fromLocal8Bit(process.readAll());
    return outcome;
}

// An unreadable file gives an empty string, so the contains checks that follow fail without
// stopping the test.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool hasTool(const char* name)
{
    // The name is looked up on PATH. Checks that need an optional tool are skipped when this is
    // false.
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

// The package, built and unpacked into a scratch folder. ctest runs each
// test case as a process of its own, so everything about the one package is
// checked by the one test case below, step by step.
class Package {
public:
    // Runs cpack with the DEB generator against the build tree's CPackConfig.cmake, writing into
    // the scratch folder, then unpacks the .deb with dpkg-deb -x. A failing cpack is reported, but
    // the .deb count is still checked so its output reaches the failure message; any number of
    // .deb files other than one stops here with false.
    bool Build()
    {
        if (!m_scratch.isValid()) {
            ADD_FAILURE() << "no scratch folder";
            return false;
        }
        const QString out = m_scratch.filePath(QStringLiteral("out"));
        const Outcome cpack = runTool(QStringLiteral("cpack"),
                                      {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), out,
                                       QStringLiteral("--config"), QStringLiteral(PARAMORA_BUILD_DIR "/CPackConfig.cmake")},
                                      QStringLiteral(PARAMORA_BUILD_DIR));
        EXPECT_EQ(cpack.ExitCode, 0) << cpack.Output.toStdString();
        const QStringList debs = QDir(out).entryList({QStringLiteral("*.deb")}, QDir::Files);
        if (debs.size() != 1) {
            ADD_FAILURE() << "no single .deb: " << cpack.Output.toStdString();
            return false;
        }
        m_deb = QDir(out).filePath(debs.first());
        m_root = m_scratch.filePath(QStringLiteral("root"));
        const Outcome unpack = runTool(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_deb, m_root});
        EXPECT_EQ(unpack.ExitCode, 0) << unpack.Output.toStdString();
        return unpack.ExitCode == 0;
    }

    const QString& Deb() const { return m_deb; }
    // path is relative to the package root, with no leading slash, as dpkg-deb -x lays the files
    // out under m_root.
    QString Installed(const QString& path) const { return m_root + QLatin1Char('/') + path; }

private:
    // The QTemporaryDir removes the .deb and the unpacked tree when the Package is destroyed, so
    // both exist only for the one test case.
    QTemporaryDir m_scratch;
    QString m_deb;
    QString m_root;
};

} // namespace

static void checkHoldsTheProgramsAndTheirFiles(const Package& package)
{
    // Each path must be a regular file in the unpacked tree; those under usr/bin must also be
    // executable.
    const char* files[] = {
        "usr/bin/paramora",
        "usr/bin/paramora-cli",
        "usr/bin/quorvanta-node",
        "usr/share/applications/paramora.desktop",
        "usr/share/icons/hicolor/scalable/apps/paramora.svg",
        "usr/share/mime/packages/paramora.xml",
        "usr/share/man/man1/paramora-cli.1",
        "usr/share/man/man1/quorvanta-node.1",
        "usr/lib/systemd/system/quorvanta-node@.service",
        "usr/share/doc/paramora/quorvanta-node.md",
        "usr/share/paramora/help/index.html",
        "usr/share/paramora/help/topics.map",
    };
    for (const char* file : files) {
        SCOPED_TRACE(file);
        const QFileInfo info(package.Installed(QString::fromLatin1(file)));
        EXPECT_TRUE(info.isFile());
        if (QString::fromLatin1(file).startsWith(QLatin1String("usr/bin/"))) {
            EXPECT_TRUE(info.isExecutable());
        }
    }
    // dpkg-deb -f prints the package's control fields. In the regexes below neither . nor \S
    // crosses a newline, so libqt6core6 must appear on the Depends line itself.
    const Outcome fields = runTool(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), package.Deb()});
    EXPECT_EQ(fields.ExitCode, 0) << fields.Output.toStdString();
    EXPECT_TRUE(fields.Output.contains(QStringLiteral("Package: paramora"))) << fields.Output.toStdString();
    // The description's lines after the summary are indented by one space
    // (two would show them verbatim).
    EXPECT_FALSE(fields.Output.contains(QRegularExpression(QStringLiteral("\\n  \\S"))))
        << fields.Output.toStdString();
    // The libraries the programs need become the package's dependencies.
    EXPECT_TRUE(fields.Output.contains(QRegularExpression(QStringLiteral("Depends:.*libqt6core6"))))
        << fields.Output.toStdString();
}

static void checkUnpackedProgramsRun(const Package& package)
{
    // The programs run straight from the unpacked tree with --help; the node's help must point to
    // quorvanta-node.md.
    const Outcome cli = runTool(package.Installed(QStringLiteral("usr/bin/paramora-cli")), {QStringLiteral("--help")});
    EXPECT_EQ(cli.ExitCode, 0) << cli.Output.toStdString();
    EXPECT_TRUE(cli.Output.contains(QStringLiteral("Usage: paramora-cli COMMAND"))) << cli.Output.toStdString();
    const Outcome node = runTool(package.Installed(QStringLiteral("usr/bin/quorvanta-node")), {QStringLiteral("--help")});
    EXPECT_EQ(node.ExitCode, 0) << node.Output.toStdString();
    EXPECT_TRUE(node.Output.contains(QStringLiteral("quorvanta-node.md"))) << node.Output.toStdString();
}

static void checkDesktopEntryOpensProjectFiles(const Package& package)
{
    const QString entry = package.Installed(QStringLiteral("usr/share/applications/paramora.desktop"));
    // This validator is required, so its absence fails the test instead of skipping it, unlike
    // xmllint, update-mime-database, systemd-analyze and groff. Its output is checked as well as
    // its exit code, so warnings count as failures.
    if (hasTool("desktop-file-validate")) {
        const Outcome valid = runTool(QStringLiteral("desktop-file-validate"), {entry});
        EXPECT_EQ(valid.ExitCode, 0) << valid.Output.toStdString();
        EXPECT_TRUE(valid.Output.trimmed().isEmpty()) << "warnings: " << valid.Output.toStdString();
    } else {
        ADD_FAILURE() << "desktop-file-validate is missing (make deps installs it)";
    }
    const QString text = readText(entry);
    // Each key is matched with a newline on both sides, so it must stand as a whole line and
    // cannot be the file's first or last line.
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=paramora %f\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nIcon=paramora\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nMimeType=application/x-paramora-project;\n")));

    // The type the entry opens is the one the MIME package gives to *.opj.
    const QString mime = package.Installed(QStringLiteral("usr/share/mime/packages/paramora.xml"));
    if (hasTool("xmllint")) {
        const Outcome wellFormed = runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), mime});
        EXPECT_EQ(wellFormed.ExitCode, 0) << wellFormed.Output.toStdString();
    }
    const QString xml = readText(mime);
    EXPECT_TRUE(xml.contains(QStringLiteral("xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\"")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<mime-type type=\"application/x-paramora-project\">")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<glob pattern=\"*.opj\"/>")));
    if (hasTool("update-mime-database")) {
        // The database a desktop builds from the package maps *.opj to the type.
        const QString mimeRoot = package.Installed(QStringLiteral("usr/share/mime"));
        // update-mime-database writes its generated files into the unpacked usr/share/mime and
        // leaves the system database alone; globs2 is where it lists each glob against its type.
        const Outcome update = runTool(QStringLiteral("update-mime-database"), {mimeRoot});
        EXPECT_EQ(update.ExitCode, 0) << update.Output.toStdString();
        EXPECT_TRUE(readText(mimeRoot + QStringLiteral("/globs2")).contains(
            QStringLiteral("application/x-paramora-project:*.opj")));
    }
}

static void checkNodeUnitTemplateVerifies(const Package& package)
{
    const QString unit = readText(package.Installed(QStringLiteral("usr/lib/systemd/system/quorvanta-node@.service")));
    // %i is the instance name, so instance 9123 passes --port 9123.
    EXPECT_TRUE(unit.contains(QStringLiteral("--port %i")));
    EXPECT_TRUE(unit.contains(QStringLiteral("ExecStart=/usr/bin/quorvanta-node ")));
    // Where systemd is not installed there is nothing to check it with.
    if (!hasTool("systemd-analyze"))
        return;
    // systemd-analyze checks that the program exists: the unit is verified
    // as an instance pointing at the unpacked node.
    QTemporaryDir units;
    ASSERT_TRUE(units.isValid());
    // The replace needs the exact ExecStart prefix checked above. The copy keeps the template's
    // file name, so the instance 9123 verified in the same folder is checked against it.
    QString copy = unit;
    copy.replace(QStringLiteral("ExecStart=/usr/bin/quorvanta-node"),
                 QStringLiteral("ExecStart=") + package.Installed(QStringLiteral("usr/bin/quorvanta-node")));
    QFile file(units.filePath(QStringLiteral("quorvanta-node@.service")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(copy.toUtf8());
    file.close();
    // --man=no keeps verify from requiring the man pages that a unit's Documentation= lines name.
    const Outcome verify = runTool(QStringLiteral("systemd-analyze"),
                                   {QStringLiteral("verify"), QStringLiteral("--man=no"),
                                    units.filePath(QStringLiteral("quorvanta-node@9123.service"))});
    EXPECT_EQ(verify.ExitCode, 0) << verify.Output.toStdString();
}

static void checkManPagesFormat(const Package& package)
{
    for (const char* page : {"paramora-cli", "quorvanta-node"}) {
        SCOPED_TRACE(page);
        const QString path = package.Installed(QStringLiteral("usr/share/man/man1/%1.1").arg(QLatin1String(page)));
        const QString text = readText(path);
        EXPECT_TRUE(text.startsWith(QStringLiteral(".TH ")));
        if (hasTool("groff")) {
            // -ww turns on all groff warnings and -z discards the formatted text, so any output
            // left is a warning or an error.
            const Outcome formatted = runTool(QStringLiteral("groff"),
                                              {QStringLiteral("-man"), QStringLiteral("-Tutf8"), QStringLiteral("-ww"),
                                               QStringLiteral("-z"), path});
            EXPECT_EQ(formatted.ExitCode, 0) << formatted.Output.toStdString();
            EXPECT_TRUE(formatted.Output.trimmed().isEmpty()) << formatted.Output.toStdString();
        }
    }
}

TEST(Package, InstallsLikeLinuxSoftware)
{
    Package package;
    // A failed build stops the test before any check. Each step's SCOPED_TRACE labels its
    // failures, and later steps still run after earlier ones fail, since an ASSERT inside a helper
    // only leaves that helper.
    ASSERT_TRUE(package.Build());
    {
        SCOPED_TRACE("HoldsTheProgramsAndTheirFiles");
        checkHoldsTheProgramsAndTheirFiles(package);
    }
    {
        SCOPED_TRACE("UnpackedProgramsRun");
        checkUnpackedProgramsRun(package);
    }
    {
        SCOPED_TRACE("DesktopEntryOpensProjectFiles");
        checkDesktopEntryOpensProjectFiles(package);
    }
    {
        SCOPED_TRACE("NodeUnitTemplateVerifies");
        checkNodeUnitTemplateVerifies(package);
    }
    {
        SCOPED_TRACE("ManPagesFormat");
        checkManPagesFormat(package);
    }
}
