#pragma once

#include <QString>

#include <atomic>

class TasMessageDialog;
class TasNodeListener;

// The program-wide network settings: the UDP port on which node
// announcements are heard and the TCP port of the host command protocol on
// the local node (and on every node that announces no port). Kept in
// NETWORK.INI in the configuration directory, loaded at start-up and saved
// at program end. The ports may be read from any thread; they change only
// on the main thread.
class TasNetworkSettings final {
public:
    static constexpr int DefaultUdpPort = 9234;
    static constexpr int DefaultTcpPort = 9123;

    // Which entry CheckPortEntries() rejected, with the text it shows.
    struct PortCheck {
        enum class Field { None, Udp, Tcp };
        Field Failed = Field::None;
        QString Message;
        bool Passed() const { return Failed == Field::None; }
    };

    static QString FileName() { return QStringLiteral("NETWORK.INI"); }
    static QString FilePath(const QString& configDir);

    int UdpPort() const { return m_udpPort.load(); }
    int TcpPort() const { return m_tcpPort.load(); }
    void SetUdpPort(int port) { m_udpPort.store(port); }
    void SetTcpPort(int port) { m_tcpPort.store(port); }

    // Reads NETWORK.INI from configDir. A missing file gives the defaults;
    // each value that is missing or not an integer falls back to its
    // default. A file that exists but does not read (it cannot be opened or
    // is no key-value list) gives the defaults too, but returns false with
    // *error naming the file and what is wrong, and is then never
    // overwritten by SaveNetworkSettings: the user's file stays as it is.
    bool LoadNetworkSettings(const QString& configDir, QString* error = nullptr);
    // Writes UDP_PORT then TCP_PORT to NETWORK.INI in configDir, creating the
    // directory. Returns false on failure, which callers may ignore, and
    // when the file was refused by LoadNetworkSettings.
    bool SaveNetworkSettings(const QString& configDir) const;

    // Checks the texts of the dialog's edits: each must be an integer from 1
    // to 65535, UDP first; only the first failing one is reported. With a dialog, the
    // failure is also shown there (Error, Retry button).
    static PortCheck CheckPortEntries(
        const QString& udpText, const QString& tcpText, TasMessageDialog* dialog = nullptr);
    // Stores the edits' values (a text that is not an integer gives the
    // default) and, with a listener, moves it to the UDP port (which switches
    // it off until its next toggle). Call after CheckPortEntries() passed.
    void ApplyPortEntries(const QString& udpText, const QString& tcpText, TasNodeListener* listener = nullptr);

private:
    std::atomic<int> m_udpPort { DefaultUdpPort };
    std::atomic<int> m_tcpPort { DefaultTcpPort };
    bool m_fileRefused = false;
};
