/*
 * Converts the editors' choice sets between the entries the user edits (display form) and the
 * comma-separated entries of a "List" rule (storage form), with every number passing through the
 * TasValueFormat it is given. A set's Load starts from a copy of the defaults, checks each plain
 * choice its list names and fills each composite choice from its first matching entry; Entries
 * writes the set back, building each composite entry with EntryText and each group with Tokens.
 * InLocale rewrites the C-locale defaults into display form so that Load can start from them.
 */
#include "editors/compositechoice.h"

#include "engine/opmetarule.h"

namespace {

// Flags and break tokens are written as these texts, and Load compares incoming tokens against
// them as text.
QString one() { return QStringLiteral("1"); }
QString zero() { return QStringLiteral("0"); }

// An entry of the list that is a composite entry of this name.
bool isEntryOf(const QString& entry, const QString& name)
{
    const QString trimmed = entry.trimmed();
    // The name carries its own "**", and the comma after it keeps "**BarTypeTick" from matching an
    // entry named "**BarTypeTicks".
    return trimmed.startsWith(QLatin1String("**"))
           && trimmed.startsWith(name + QLatin1Char(','), Qt::CaseInsensitive);
}

// A number of a kind in its storage form; the text unchanged when it does
// not read, so that the range check's message, not a silent zero, tells the
// user.
QString storageOf(const QString& text, int kind, const TasValueFormat& format)
{
    return format.DisplayToStorage(text.trimmed(), kind);
}

} // namespace

TasChoiceGroup TasChoiceGroup::MakeRange(int kind, const QString& caption, const QString& label,
                                         const QString& minimum, const QString& maximum, const QString& step,
                                         int signRule)
{
    TasChoiceGroup g;
    g.SignRule = signRule;
    g.GroupRole = Role::Range;
    g.Kind = kind;
    g.Caption = caption;
    g.Label = label;
    g.Minimum = minimum;
    g.Maximum = maximum;
    g.Step = step;
    return g;
}

TasChoiceGroup TasChoiceGroup::MakeBreak()
{
    TasChoiceGroup g;
    g.GroupRole = Role::Break;
    g.Kind = otInteger;
    g.Caption = QStringLiteral("Break on Day Change");
    return g;
}

TasChoiceGroup TasChoiceGroup::MakeSingle(int kind, const QString& caption, const QString& value)
{
    TasChoiceGroup g;
    g.GroupRole = Role::Single;
    g.Kind = kind;
    g.Caption = caption;
    g.Minimum = value;
    return g;
}

QStringList TasChoiceGroup::BreakNames()
{
    return {QStringLiteral("On"), QStringLiteral("Off"), QStringLiteral("On/Off")};
}

QStringList TasChoiceGroup::Tokens(const TasValueFormat& format) const
{
    switch (GroupRole) {
    case Role::Break:
        // Tokens are kind, first, last, step: Off writes 0 to 0, On writes 1 to 1 step 1, On/Off
        // writes 0 to 1 step 1. BreakOn and any other value take the default branch.
        switch (Break) {
        case BreakOff:
            return {zero(), zero(), zero(), one()};
        case BreakOnOff:
            return {zero(), zero(), one(), one()};
        default:
            return {zero(), one(), one(), one()};
        }
    case Role::Single: {
        // A single group writes zero as its last and step, in the group's own kind, so a Real zero
        // has the same storage form as the other Real tokens.
        const QString none = Kind == otReal ? TasValueFormat::RealToStorage(0) : zero();
        return {QString::number(Kind), storageOf(Minimum, Kind, format), none, none};
    }
    case Role::Range:
        break;
    }
    // Each entry is converted on its own, so one unreadable entry stays as typed while the others
    // convert.
    return {QString::number(Kind), storageOf(Minimum, Kind, format), storageOf(Maximum, Kind, format),
            storageOf(Step, Kind, format)};
}

void TasChoiceGroup::Load(int kind, const QString& first, const QString& last, const QString& step,
                          const TasValueFormat& format)
{
    switch (GroupRole) {
    case Role::Break:
        // Only the exact Off or On pattern, with an Integer kind, is recognized; any other group,
        // including one with another kind, reads as On/Off.
        if (kind == otInteger && first == zero() && last == zero())
            Break = BreakOff;
        else if (kind == otInteger && first == one() && last == one() && step == one())
            Break = BreakOn;
        else
            Break = BreakOnOff;
        return;
    case Role::Single:
        // Entries are converted with the group's own Kind, not the kind read from the entry; a
        // single group ignores last and step.
        Minimum = format.StorageToDisplay(first, Kind);
        return;
    case Role::Range:
        Minimum = format.StorageToDisplay(first, Kind);
        Maximum = format.StorageToDisplay(last, Kind);
        Step = format.StorageToDisplay(step, Kind);
        return;
    }
}

QString TasCompositeChoice::EntryText(const TasValueFormat& format) const
{
    // Three leading tokens, then four per group: a bar type with one range group gives 3 + 4 = 7
    // tokens.
    QStringList tokens{Name, Checked ? one() : zero(), QString::number(Groups.size())};
    for (const TasChoiceGroup& group : Groups)
        tokens += group.Tokens(format);
    return tokens.join(QLatin1Char(','));
}

bool TasCompositeChoice::Load(const QString& entry, const TasValueFormat& format)
{
    TasOpMetaRule meta;
    // All three tests run before anything is assigned, and the equal group count keeps Groups[g]
    // within bounds below.
    if (!meta.Parse(entry) || meta.Name.compare(Name, Qt::CaseInsensitive) != 0 || meta.GroupCount() != Groups.size())
        return false;
    Checked = meta.IsActive();
    for (int g = 0; g < meta.GroupCount(); ++g)
        Groups[g].Load(meta.Kinds[g], meta.Firsts[g], meta.Lasts[g], meta.Steps[g], format);
    return true;
}

QStringList TasChoiceSet::Entries(const QStringList& oldList, const TasValueFormat& format) const
{
    QStringList entries;
    // Plain entries come first, in Plain's order, whatever the old list held.
    for (const TasPlainChoice& plain : Plain)
        if (plain.Checked)
            entries.append(plain.Entry);
    for (const TasCompositeChoice& choice : Composite) {
        // A composite choice the old list already names is written even when cleared, with flag 0,
        // so its numbers survive.
        const bool held = std::any_of(oldList.begin(), oldList.end(),
                                      [&](const QString& entry) { return isEntryOf(entry, choice.Name); });
        if (choice.Checked || held)
            entries.append(choice.EntryText(format));
    }
    return entries;
}

void TasChoiceSet::Load(const QStringList& list, const TasChoiceSet& defaults, const TasValueFormat& format)
{
    *this = defaults;
    for (TasPlainChoice& plain : Plain)
        plain.Checked = std::any_of(list.begin(), list.end(), [&](const QString& entry) {
            // A plain choice matches only a whole entry, trimmed and compared without regard to
            // case.
            return entry.trimmed().compare(plain.Entry, Qt::CaseInsensitive) == 0;
        });
    // The first entry of the name that loads wins and later duplicates are ignored; an entry that
    // fails to load leaves the defaults and the search goes on.
    for (TasCompositeChoice& choice : Composite)
        for (const QString& entry : list)
            if (isEntryOf(entry, choice.Name) && choice.Load(entry.trimmed(), format))
                break;
}

TasChoiceSet TasChoiceSet::InLocale(const TasValueFormat& format) const
{
    // Only Real groups are rewritten, each non-empty entry read with the C locale and written
    // again in format's display form; Integer and empty entries, such as a break group's, stay as
    // they are.
    const TasValueFormat neutral{QLocale::c()};
    TasChoiceSet set = *this;
    for (TasCompositeChoice& choice : set.Composite)
        for (TasChoiceGroup& g : choice.Groups)
            if (g.Kind == otReal)
                for (QString* text : {&g.Minimum, &g.Maximum, &g.Step})
                    if (!text->isEmpty())
                        *text = format.StorageToDisplay(neutral.DisplayToStorage(*text, otReal), otReal);
    return set;
}

// Keys are compared exactly, with case; the first match is returned, null when none matches.
TasPlainChoice* TasChoiceSet::FindPlain(const QString& key)
{
    for (TasPlainChoice& plain : Plain)
        if (plain.Key == key)
            return &plain;
    return nullptr;
}

TasCompositeChoice* TasChoiceSet::FindComposite(const QString& key)
{
    for (TasCompositeChoice& choice : Composite)
        if (choice.Key == key)
            return &choice;
    return nullptr;
}

const TasCompositeChoice* TasChoiceSet::FindComposite(const QString& key) const
{
    for (const TasCompositeChoice& choice : Composite)
        if (choice.Key == key)
            return &choice;
    return nullptr;
}
