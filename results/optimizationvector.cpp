/*
 * Collects the distinct values of one rule and keeps them ordered after every change. AddValue and
 * AddValues skip texts equal to a present value without regard to letter case, append the rest and
 * sort the whole list again. SetNumeric switches the ordering that this and every later sort uses.
 * The selection is a plain index that sorting does not move. TasOptimizationVectorList owns one
 * heap vector per rule and hands out raw pointers into it.
 */
#include "results/optimizationvector.h"

#include <QLocale>
#include <QSet>

#include <algorithm>

namespace {

// Reads the C-locale form first and then the default QLocale, so "1.5" always reads and "1,5"
// reads where that locale uses a comma.
bool readNumber(const QString& text, double& value)
{
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    if (!ok)
        value = QLocale().toDouble(text.trimmed(), &ok);
    return ok;
}

} // namespace

void TasOptimizationVector::AddValue(const QString& text)
{
    if (PositionOf(text) >= 0)
        return;
    m_values.append(text);
    sort();
}

void TasOptimizationVector::AddValues(const QStringList& texts)
{
    // Case-folded keys catch duplicates both against present values and within texts itself; the
    // first spelling stays.
    QSet<QString> present;
    for (const QString& v : std::as_const(m_values))
        present.insert(v.toCaseFolded());
    for (const QString& text : texts) {
        const QString key = text.toCaseFolded();
        if (present.contains(key))
            continue;
        present.insert(key);
        m_values.append(text);
    }
    sort();
}

void TasOptimizationVector::SetNumeric()
{
    m_numeric = true;
    sort();
}

void TasOptimizationVector::sort()
{
    if (!m_numeric) {
        std::stable_sort(m_values.begin(), m_values.end(), [](const QString& a, const QString& b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
        return;
    }
    // Texts that do not read compare as equal to everything, which is no
    // strict weak order; they keep their place at the end instead, so that
    // the numbers around them still come out in order.
    std::stable_sort(m_values.begin(), m_values.end(), [](const QString& a, const QString& b) {
        double x = 0, y = 0;
        const bool okA = readNumber(a, x);
        const bool okB = readNumber(b, y);
        if (okA && okB)
            return x < y;
        return okA && !okB;
    });
}

QString TasOptimizationVector::ValueAt(int i) const
{
    return i >= 0 && i < Count() ? m_values[i] : QString();
}

int TasOptimizationVector::IndexOf(const QString& text) const
{
    return int(m_values.indexOf(text));
}

int TasOptimizationVector::PositionOf(const QString& text) const
{
    // An exact spelling wins; the case-blind scan then finds a value kept under another spelling.
    const int exact = IndexOf(text);
    if (exact >= 0)
        return exact;
    for (int i = 0; i < Count(); ++i)
        if (QString::compare(m_values[i], text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TasOptimizationVector::SelectedValue() const
{
    return ValueAt(m_selected);
}

void TasOptimizationVector::Select(int i)
{
    if (i >= 0 && i < Count())
        m_selected = i;
}

void TasOptimizationVectorList::Build(int n)
{
    // Clearing frees the old vectors, so pointers returned by Item do not outlive a Build or
    // Clear.
    m_vectors.clear();
    for (int i = 0; i < n; ++i)
        m_vectors.push_back(std::make_unique<TasOptimizationVector>());
}

TasOptimizationVector* TasOptimizationVectorList::Item(int i)
{
    return i >= 0 && i < Count() ? m_vectors[size_t(i)].get() : nullptr;
}

const TasOptimizationVector* TasOptimizationVectorList::Item(int i) const
{
    return i >= 0 && i < Count() ? m_vectors[size_t(i)].get() : nullptr;
}

bool TasOptimizationVectorList::AnyEnabled() const
{
    return std::any_of(m_vectors.begin(), m_vectors.end(), [](const auto& v) { return v->Enabled; });
}
