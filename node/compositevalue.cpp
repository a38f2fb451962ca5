/*
 * Parses and writes composite values, text such as "**A,2,0,x,1,y": a name starting with "**", a
 * group count, then that many pairs of kind and value.
 */
#include "node/compositevalue.h"

namespace QuorvantaNode {

bool TasCompositeValue::Parse(const QString& text, TasCompositeValue& out)
{
    const QStringList tokens = text.trimmed().split(QLatin1Char(','));
    if (tokens.size() < 4)
        return false;
    TasCompositeValue value;
    value.Name = tokens[0].trimmed();
    if (!value.Name.startsWith(QLatin1String("**")) || value.Name.size() < 3)
        return false;
    bool ok = false;
    const int groups = tokens[1].trimmed().toInt(&ok);
    // The token count must match the group count exactly: two groups need 2 + 2 * 2 = 6 tokens.
    // The count is widened to qsizetype before doubling.
    if (!ok || groups < 1 || tokens.size() != 2 + 2 * qsizetype(groups))
        return false;
    for (int g = 0; g < groups; ++g) {
        const int kind = tokens[2 + 2 * g].trimmed().toInt(&ok);
        const QString v = tokens[3 + 2 * g].trimmed();
        // Kinds below -1 and empty values are refused. out is assigned only after every group has
        // been read, so a failed parse leaves it unchanged.
        if (!ok || kind < -1 || v.isEmpty())
            return false;
        value.Kinds.append(kind);
        value.Values.append(v);
    }
    out = value;
    return true;
}

QString TasCompositeValue::ToText() const
{
    QString text = Name + QLatin1Char(',') + QString::number(Kinds.size());
    for (qsizetype i = 0; i < Kinds.size(); ++i)
        text += QLatin1Char(',') + QString::number(Kinds[i]) + QLatin1Char(',') + Values.value(i);
    return text;
}

} // namespace QuorvantaNode
