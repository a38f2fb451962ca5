#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class TasMessageDialog;
class TasNetworkSettings;
class TasNodeListener;

// "Network Setup": the TCP port of the host command protocol and the UDP
// port on which node announcements are heard. "OK" checks both entries (the
// first bad one is reported and gets the focus) and applies them at once:
// the listener moves to the new UDP port, connections opened afterwards use
// the new TCP port. Cancel changes nothing.
class TNetworkSetupForm final : public QDialog {
    Q_OBJECT

public:
    // settings and dialog must outlive the form; listener may be null.
    TNetworkSetupForm(TasNetworkSettings& settings, TasNodeListener* listener, TasMessageDialog& dialog,
                      QWidget* parent = nullptr);

    // Shows the current ports and runs the dialog modally beside owner.
    // Returns whether the entries were applied.
    bool ShowNetworkSetup(QWidget* owner);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void okClicked();

    TasNetworkSettings& m_settings;
    TasNodeListener* m_listener;
    TasMessageDialog& m_dialog;
    QLineEdit* m_tcp = nullptr;
    QLineEdit* m_udp = nullptr;
    QPushButton* m_ok = nullptr;
};
