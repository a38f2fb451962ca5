#pragma once

#include "engine/rangecheck.h"
#include "engine/valueforms.h"

#include <QString>
#include <QStringList>
#include <QVector>

// What one group of a composite choice holds in an editor. A range group has
// a minimum, a maximum and a step entry; a break group is the "Break on Day
// Change" drop-down ("On", "Off", "On/Off"), written as an Integer group; a
// single-value group holds one entry and is written as value, 0, 0. Entries
// hold display form.
struct TasChoiceGroup {
    enum class Role { Range, Break, Single };
    enum BreakMode : int { BreakOn = 0, BreakOff = 1, BreakOnOff = 2 };

    Role GroupRole = Role::Range;
    int Kind = otInteger;   // otInteger or otReal
    QString Caption;        // "Range", "Tick Size", ...
    QString Label;          // names the range in the range check's messages
    int SignRule = srAboveZero; // the range check's sign rule for a range group
    bool RangeChecked = true;   // whether OK checks the range at all
    QString Minimum;        // Range: the three entries; Single: the value
    QString Maximum;
    QString Step;
    int Break = BreakOn;

    static TasChoiceGroup MakeRange(int kind, const QString& caption, const QString& label, const QString& minimum,
                                    const QString& maximum, const QString& step, int signRule = srAboveZero);
    static TasChoiceGroup MakeBreak();
    static TasChoiceGroup MakeSingle(int kind, const QString& caption, const QString& value);

    // The four tokens kind, first, last, step in storage form.
    QStringList Tokens(const TasValueFormat& format) const;
    // Fills the entries from a group of a composite entry (storage form).
    void Load(int kind, const QString& first, const QString& last, const QString& step, const TasValueFormat& format);

    static QStringList BreakNames(); // "On", "Off", "On/Off"

    friend bool operator==(const TasChoiceGroup&, const TasChoiceGroup&) = default;
};

// One choice an editor offers as a composite list entry ("**BarTypeTick",
// "**PERUNIT", "**PointFigure"): its own check box and its groups. Key names
// the choice in the editors' control names.
struct TasCompositeChoice {
    QString Key;
    QString Name;
    QString Caption;
    bool Checked = false;
    QVector<TasChoiceGroup> Groups;

    // name, flag, group count, then kind, first, last, step per group.
    QString EntryText(const TasValueFormat& format) const;
    // Takes flag and groups from a composite entry of this name. False (the
    // choice unchanged) when the text is not one, has another name or
    // another number of groups.
    bool Load(const QString& entry, const TasValueFormat& format);

    friend bool operator==(const TasCompositeChoice&, const TasCompositeChoice&) = default;
};

// A choice written as a plain list entry ("None", "NONE", "EXACT").
struct TasPlainChoice {
    QString Key;
    QString Entry;
    QString Caption;
    bool Checked = false;

    friend bool operator==(const TasPlainChoice&, const TasPlainChoice&) = default;
};

// The choices behind one "List" rule of an editor: plain entries first, then
// the composite ones, each in its fixed order.
struct TasChoiceSet {
    QVector<TasPlainChoice> Plain;
    QVector<TasCompositeChoice> Composite;

    // The rule's list: a plain entry when its box is checked; a composite
    // entry when its box is checked or oldList already held an entry of its
    // name (so that a choice switched off keeps its settings, flag "0").
    QStringList Entries(const QStringList& oldList, const TasValueFormat& format) const;
    // Loads a rule's list over `defaults`: what the list names is checked by
    // its flag and filled from its groups, the rest is shown unchecked with
    // its defaults.
    void Load(const QStringList& list, const TasChoiceSet& defaults, const TasValueFormat& format);

    // The set with its defaults, written in the C locale, in the display
    // form of format's locale.
    TasChoiceSet InLocale(const TasValueFormat& format) const;

    TasPlainChoice* FindPlain(const QString& key);
    TasCompositeChoice* FindComposite(const QString& key);
    const TasCompositeChoice* FindComposite(const QString& key) const;

    friend bool operator==(const TasChoiceSet&, const TasChoiceSet&) = default;
};
