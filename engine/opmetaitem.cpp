/*
 * Reads and writes a comma-separated meta entry: a name, a group count, then a kind and a value
 * for each group.
 */
#include "engine/opmetaitem.h"

#include "project/keyvaluereader.h"

bool TasOpMetaItem::Parse(const QString& text)
{
    *this = TasOpMetaItem();
    const QStringList tokens = text.split(QLatin1Char(','));
    int groups = 0;
    // At least four tokens means at least one group.
    if (tokens.size() < 4 || !KeyValue::ParseInt(tokens[1], groups) || groups < 1)
        return false;
    // The count must match exactly: 2 groups need 6 tokens.
    if (tokens.size() != 2 + 2 * qsizetype(groups))
        return false;
    TasOpMetaItem item;
    item.WholeText = text;
    item.Name = tokens[0].trimmed();
    for (int g = 0; g < groups; ++g) {
        int kind = 0;
        if (!KeyValue::ParseInt(tokens[2 + 2 * g], kind) || kind < -1)
            return false;
        item.Kinds.append(kind);
        item.Values.append(tokens[3 + 2 * g].trimmed());
    }
    *this = item;
    return true;
}

QString TasOpMetaItem::Text() const
{
    // The rebuilt text uses the trimmed name and values, so it may differ from WholeText.
    QString text = Name + QLatin1Char(',') + QString::number(Kinds.size());
    for (qsizetype g = 0; g < Kinds.size(); ++g)
        text += QLatin1Char(',') + QString::number(Kinds[g]) + QLatin1Char(',') + Values.value(g);
    return text;
}
