#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The distinct values one rule takes in a result view, in order, with the
// marks the 3D graph and its filter control keep on them: whether the rule
// is the graph's X or Y axis, and whether the filter fixes the rule to its
// selected value.
//
// Values are gathered without regard to letter case (the first spelling
// stays) and ordered as text, or as numbers once SetNumeric() was called.
class TasOptimizationVector final {
public:
    bool XMark = false;
    bool YMark = false;
    bool Enabled = false;

    // Appends text unless a value equal to it without regard to letter case
    // is present; keeps the order.
    void AddValue(const QString& text);
    // AddValue for each text, ordering once at the end.
    void AddValues(const QStringList& texts);
    // Orders the values as floating-point numbers from now on (two texts of
    // which either does not read as a number compare as equal).
    void SetNumeric();
    bool IsNumeric() const { return m_numeric; }

    int Count() const { return int(m_values.size()); }
    // Empty when i is outside 0 ... Count() - 1.
    QString ValueAt(int i) const;
    // Exact comparison, first match; -1 when absent.
    int IndexOf(const QString& text) const;
    // Without regard to letter case: the position a row's text takes in a
    // grid built from this vector; -1 when absent.
    int PositionOf(const QString& text) const;
    const QStringList& Values() const { return m_values; }

    int Selected() const { return m_selected; }
    // The selected value; empty when none is selected.
    QString SelectedValue() const;
    // Ignored unless 0 <= i < Count().
    void Select(int i);

private:
    void sort();

    QStringList m_values;
    bool m_numeric = false;
    int m_selected = -1;
};

// One vector per rule, index = rule index in setup order.
class TasOptimizationVectorList final {
public:
    // Frees every vector and makes n new ones.
    void Build(int n);
    void Clear() { m_vectors.clear(); }
    int Count() const { return int(m_vectors.size()); }
    // Null when i is outside the list.
    TasOptimizationVector* Item(int i);
    const TasOptimizationVector* Item(int i) const;
    // At least one vector fixes its rule.
    bool AnyEnabled() const;

private:
    std::vector<std::unique_ptr<TasOptimizationVector>> m_vectors;
};
