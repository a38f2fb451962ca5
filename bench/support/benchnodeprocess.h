#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A quorvanta-node process for one benchmark, on a free port of 127.0.0.1
// that it picks itself, killed at the end. The program is looked up beside
// the benchmark.
class BenchNodeProcess final {
public:
    // data: the folder of price files; empty for none (synthetic prices).
    explicit BenchNodeProcess(const QString& data = QString());
    ~BenchNodeProcess();
    BenchNodeProcess(const BenchNodeProcess&) = delete;
    BenchNodeProcess& operator=(const BenchNodeProcess&) = delete;

    // 0 when the node did not start listening within 15 s.
    int Port() const { return m_port; }

private:
    QTemporaryDir m_empty;
    QProcess m_process;
    int m_port = 0;
};
