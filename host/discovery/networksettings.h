#pragma once

#include <QString>

#include <atomic>
#include <optional>
#include <utility>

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
    // each value that is missing falls back to its default. A value that is
    // not a port (1 to 65535, no blanks around the name) falls back to its
    // default too, and a file that exists but does not read (it cannot be
    // opened or is no key-value list) gives the defaults; either returns
    // false with *error naming the file and what is wrong (the line with a
    // bad value), and the file is then never overwritten by
    // SaveNetworkSettings: the user's file stays as it is.
    bool LoadNetworkSettings(const QString& configDir, QString* error = nullptr);
    // Writes UDP_PORT then TCP_PORT to NETWORK.INI in configDir, creating the
    // directory, whole or not at all. Returns false on failure (with *error
    // naming the file and the reason; the old file is kept), and when the
    // file was refused by LoadNetworkSettings. A file read with the ports
    // that are set now is not written again.
    bool SaveNetworkSettings(const QString& configDir, QString* error = nullptr);
    // Whether a port differs from what the file holds: as LoadNetworkSettings
    // read it (the default for a port that the file did not give, or without
    // a file), or as SaveNetworkSettings last wrote it.
    bool Changed() const;

    // Checks the texts of the dialog's edits: each must be an integer from 1
    // to 65535, UDP first; only the first failing one is reported. With a dialog, the
    // failure is also shown there (Error, Retry button).
    static PortCheck CheckPortEntries(
        const QString& udpText, const QString& tcpText, TasMessageDialog* dialog = nullptr);
    // Stores the edits' values (a text that is not an integer gives the
    // default) and, with a listener, moves it to the UDP port (which switches
    // it off until its next toggle). A file that LoadNetworkSettings refused
    // is then no longer kept: the next save writes these ports over it.
    // Call after CheckPortEntries() passed.
    void ApplyPortEntries(const QString& udpText, const QString& tcpText, TasNodeListener* listener = nullptr);

private:
    std::atomic<int> m_udpPort { DefaultUdpPort };
    std::atomic<int> m_tcpPort { DefaultTcpPort };
    bool m_fileRefused = false;
    // The ports the file held when it was read or last written.
    std::optional<std::pair<int, int>> m_loaded;
};
