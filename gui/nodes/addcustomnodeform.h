#pragma once

#include <QDialog>
#include <QHostAddress>
#include <QList>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TasMessageDialog;

// "Add Custom Node": a node entered by name, address and port. "OK" checks
// the entries (TasCustomNodeEntry) and resolves a host name without blocking
// the window; an entry that fails is reported and gets the focus.
class TAddCustomNodeForm final : public QDialog {
    Q_OBJECT

public:
    // Looks host up and calls done once with its addresses (none when it
    // does not resolve). done may be called after the form is gone; it
    // checks for that itself.
    using Resolver = std::function<void(const QString& host, std::function<void(const QList<QHostAddress>&)> done)>;

    static constexpr int ResolveTimeoutMs = 5000;

    // dialog must outlive the form.
    explicit TAddCustomNodeForm(TasMessageDialog& dialog, QWidget* parent = nullptr);

    // Replaces the system's resolver (tests).
    void SetResolver(Resolver resolver) { m_resolver = std::move(resolver); }

    // Empties the entries, puts defaultPort in the port and runs the dialog
    // modally beside owner. Returns whether a node was entered.
    bool ShowAddCustom(QWidget* owner, int defaultPort);

    // The node entered (valid after the dialog was accepted): the name as
    // typed (trimmed), the IPv4 address (a host name's resolved address).
    QString NodeName() const { return m_name; }
    QString NodeAddress() const { return m_address; }
    int NodePort() const { return m_port; }
    bool IsResolving() const { return m_resolving; }

    void reject() override;

private:
    void okClicked();
    void resolved(quint64 lookup, const QString& host, const QList<QHostAddress>& addresses);
    void setResolving(bool resolving, const QString& host = {});
    void refuse(QLineEdit* field, const QString& message);
    static void systemResolver(const QString& host, std::function<void(const QList<QHostAddress>&)> done);

    TasMessageDialog& m_dialog;
    Resolver m_resolver;
    QLineEdit* m_nameEdit = nullptr;
    QLineEdit* m_addressEdit = nullptr;
    QLineEdit* m_portEdit = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_ok = nullptr;
    QString m_name;
    QString m_address;
    int m_port = 0;
    bool m_resolving = false;
    // Answers of lookups given up on (time-out, Cancel) are ignored.
    quint64 m_lookup = 0;
};
