/*
 * Wraps TasResultViewServices: each accessor calls the matching service callback when it is set
 * and otherwise returns a fallback (null database, empty lists, false flags, width text "100"). It
 * also owns the statistics lookup, which is rebuilt from the current database.
 */
#include "gui/results/resultviewcontext.h"

#include "project/keyvaluereader.h"
#include "results/resultsdatabase.h"
#include "ui/messagedialog.h"

TasResultViewContext::TasResultViewContext(TasResultViewServices services)
    : m_services(std::move(services))
{
}

TasResultsDatabase* TasResultViewContext::Database() const
{
    return m_services.Database ? m_services.Database() : nullptr;
}

bool TasResultViewContext::TableOpen() const
{
    TasResultsDatabase* database = Database();
    return database && database->IsOpen();
}

void TasResultViewContext::RebuildLookup()
{
    // Without a database the lookup is cleared rather than kept from an earlier table.
    if (TasResultsDatabase* database = Database())
        m_lookup.Rebuild(database->StatVisibility());
    else
        m_lookup.Clear();
}

QStringList TasResultViewContext::RuleAliases() const
{
    return m_services.RuleAliases ? m_services.RuleAliases() : QStringList();
}

QVector<int> TasResultViewContext::RuleKinds() const
{
    return m_services.RuleKinds ? m_services.RuleKinds() : QVector<int>();
}

QString TasResultViewContext::StringColumnWidthText() const
{
    return m_services.StringColumnWidth ? m_services.StringColumnWidth() : QStringLiteral("100");
}

int TasResultViewContext::StringColumnWidth() const
{
    int width = 100;
    // Example: "120" gives 120, while "abc", or a missing service, gives 100 whatever ParseInt
    // leaves in width.
    return KeyValue::ParseInt(StringColumnWidthText(), width) ? width : 100;
}

bool TasResultViewContext::Loading() const
{
    return m_services.Loading && m_services.Loading();
}

bool TasResultViewContext::Closing() const
{
    return m_services.Closing && m_services.Closing();
}

bool TasResultViewContext::Running() const
{
    return m_services.Running && m_services.Running();
}

QString TasResultViewContext::SelectAllSql() const
{
    TasResultsDatabase* database = Database();
    // Without a database this fixed statement is returned, so views still have a base statement.
    return database ? database->SelectAllSql(false, 0) : QStringLiteral("Select cb.* FROM OpResult cb");
}

bool TasResultViewContext::Confirm(const QString& question) const
{
    // Without a dialog the answer is false; only an explicit Yes gives true.
    return m_services.Dialog
        && m_services.Dialog->ShowMessageDialog(question, MessageType::Confirmation, MessageButton::YesNo,
                                                MessageButton::Yes)
        == MessageResult::Yes;
}

void TasResultViewContext::Inform(const QString& message) const
{
    // Without a dialog the message is dropped.
    if (m_services.Dialog)
        m_services.Dialog->ShowMessageDialog(message, MessageType::Information, MessageButton::OK);
}
