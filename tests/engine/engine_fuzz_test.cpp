/*
 * Feeds seeded random and mutated texts into the engine's entry parsers, value converters, rule
 * walks and key-value readers. It checks properties rather than exact outputs: accepted entries
 * re-parse to the same text, and conversions read back as the same storage form. Rule walks must
 * end without repeating a value, and the readers must take any text. Fixed seeds make FuzzInput
 * repeat the same inputs on every run, so a failure can be reproduced. nearValue starts from texts
 * close to the accepted forms, so mutations reach past the parsers' first checks.
 */
#include "engine/opmetarule.h"
#include "engine/optimizationsetupobject.h"
#include "engine/optimizationstate.h"
#include "engine/rulesequence.h"
#include "engine/valueforms.h"
#include "tests/project/fuzzinput.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Two formats, so the German decimal comma is exercised next to the C locale's point.
const TasValueFormat C{QLocale::c()};
const TasValueFormat German{QLocale(QLocale::German, QLocale::Germany)};

// Texts near the forms the readers know: composite entries, "@" forms,
// numbers and dates, mutated.
QString nearValue(pmtest::FuzzInput& in)
{
    static const char* seeds[] = {"**X,1,2,0,1,2,1,0,10,20,10", "**BarTypeTick,1,1,0,5,1000,5", "**P,1,1,1,@0.1,@0,@0",
                                  "**X,2,0,1,0,10", "@2.5", "@D20070315", "@T093005", "@M20070315093005", "15 Mar 2007",
                                  "15.03.2007 09:30:05", "1,5", "-0.125", "39156", "NONE", "", "**"};
    // Picks one seed text; unless OneIn(4) holds, it is mutated before use.
    QByteArray bytes(seeds[in.Below(sizeof(seeds) / sizeof(seeds[0]))]);
    if (!in.OneIn(4))
        bytes = in.Mutate(bytes);
    return QString::fromUtf8(bytes);
}

} // namespace

TEST(EngineFuzz, CompositeParsersRoundTripWhatTheyAccept)
{
    // Fixed seed, so each run sees the same 20000 texts.
    pmtest::FuzzInput in(20261214);
    for (int i = 0; i < 20000; ++i) {
        const QString text = nearValue(in);
        TasOpMetaRule entry;
        // Only accepted texts are checked further; rejected ones merely must not crash.
        if (entry.Parse(text)) {
            EXPECT_EQ(entry.Kinds.size(), entry.Firsts.size());
            // Walking an entry's values ends, whatever its groups hold.
            QString value = entry.FirstValue();
            int steps = 0;
            QString next;
            // The 2000-step cap keeps an endless walk from hanging the test; for an active entry
            // the check below catches it, since steps + 1 may not exceed the value count (taken as
            // at least 1).
            while (steps < 2000 && entry.NextValue(value, C, next)) {
                value = next;
                ++steps;
            }
            if (entry.IsActive()) {
                EXPECT_LE(qint64(steps) + 1, qMax<qint64>(1, entry.ValueCount(C))) << text.toStdString();
            }
        }
        TasOpMetaItem item;
        // An accepted item's Text must parse again and give back the same Text.
        if (item.Parse(text)) {
            TasOpMetaItem again;
            ASSERT_TRUE(again.Parse(item.Text())) << text.toStdString();
            EXPECT_EQ(again.Text(), item.Text());
        }
    }
}

TEST(EngineFuzz, ValueReadersNeverFailOnTheirOwnForms)
{
    pmtest::FuzzInput in(7);
    for (int i = 0; i < 20000; ++i) {
        // When OneIn(3) holds, the text is 24 random bytes decoded as UTF-8 instead of a near
        // value.
        const QString text = in.OneIn(3) ? QString::fromUtf8(in.RandomBytes(24)) : nearValue(in);
        for (const TasValueFormat* format : {&C, &German}) {
            // Every kind from otInteger through otColor, taking those constants as consecutive.
            for (int kind = otInteger; kind <= otColor; ++kind) {
                const QString storage = format->DisplayToStorage(text, kind);
                const QString display = format->StorageToDisplay(storage, kind);
                // What a conversion wrote reads back as the same storage form.
                EXPECT_EQ(format->DisplayToStorage(display, kind), storage) << kind << " " << text.toStdString();
            }
            double value = 0;
            // A successful read must never yield NaN or infinity.
            EXPECT_TRUE(!format->ReadReal(text, value) || std::isfinite(value));
        }
    }
}

TEST(EngineFuzz, ListRulesOfAnyEntriesWalkToAnEnd)
{
    pmtest::FuzzInput in(99);
    for (int i = 0; i < 2000; ++i) {
        TOptimizationSetupItem rule;
        rule.Enable = true;
        // Method and kind are drawn at random, so any pairing gets its text fields from nearValue.
        rule.OpBy = int(in.Below(3));
        rule.OpType = int(in.Below(8));
        rule.OpStart = nearValue(in);
        rule.OpLast = nearValue(in);
        rule.OpInc = nearValue(in);
        rule.Fixed = nearValue(in);
        for (int e = int(in.Below(5)); e > 0; --e)
            rule.OpList.append(nearValue(in));
        // Setting PM_FUZZ_TRACE prints every rule to stderr, to find the iteration that fails.
        if (qEnvironmentVariableIsSet("PM_FUZZ_TRACE"))
            fprintf(stderr, "%d by=%d type=%d start=[%s] last=[%s] inc=[%s] list=[%s]\n", i, rule.OpBy, rule.OpType,
                    qPrintable(rule.OpStart), qPrintable(rule.OpLast), qPrintable(rule.OpInc),
                    qPrintable(rule.OpList.join(QLatin1Char('|'))));
        const TasRuleSequence sequence(rule, C);
        // A walk may be long, but it never comes back to a value it passed.
        QSet<QString> seen;
        QString value = sequence.FirstValue();
        bool repeated = false;
        // Stops on an empty value, which ends a walk, after 3000 steps, or on the first repeat;
        // repeated is tested before the insert, so the second visit of a value is caught.
        for (int walked = 0; !value.isEmpty() && walked < 3000 && !repeated; ++walked) {
            repeated = seen.contains(value);
            seen.insert(value);
            value = sequence.NextValue(value);
        }
        EXPECT_FALSE(repeated) << "a walk that comes back to " << value.toStdString();
        const qint64 count = sequence.ValueCount();
        // Asks for both ends, the middle, one past the end and -1; the results are not checked,
        // only that the calls return.
        for (qint64 k : {qint64(0), count / 2, count - 1, count, qint64(-1)})
            sequence.ValueAt(k);
        sequence.IndexOf(nearValue(in));
    }
}

TEST(EngineFuzz, SetupAndStateReadAnyKeyValueText)
{
    pmtest::FuzzInput in(3);
    static const char* keys[] = {"ItemCount",       "Item_0_OpBy",     "Item_0_OpList_LineCount", "Item_0_OpType",
                                 "StateCount",      "PendingCaseCount", "PendingCase_0_StateArrayCount",
                                 "StateItemCount",  "WFWFStart",        "SmartCoverage", "TimeConsumed",
                                 "Item_0_OpStart",  "State_0_StateItemCount", "RandomSeed"};
    for (int i = 0; i < 1500; ++i) {
        QString text;
        for (int line = int(in.Below(12)); line > 0; --line) {
            text += QLatin1String(keys[in.Below(sizeof(keys) / sizeof(keys[0]))]) + QLatin1Char('=');
            // Mostly small counts; now and then one far beyond any real file.
            const qint64 number = in.OneIn(100) ? qint64(in.Below(4000000000ULL)) : qint64(in.Below(60)) - 5;
            text += in.OneIn(2) ? QString::number(number) : nearValue(in);
            text += QLatin1String("\r\n");
        }
        TasKeyValueList list;
        list.SetText(text);
        TOptimizationSetupObject setup;
        setup.ReadKeys(list, QString());
        TOptimizationGlobalStateObject global;
        global.ReadKeys(list, QString());
        TOptimizationStateObject state;
        state.ReadKeys(list, QString());
        // However large an ItemCount the text claims, the setup may hold at most 100000 items.
        EXPECT_LE(setup.ItemCount(), 100000);
        // Whatever was read is written as lines that read back the same.
        TasKeyValueList written;
        // Setup and global state write into one list; a fresh setup reading it must find the same
        // item count.
        setup.WriteKeys(written, QString());
        global.WriteKeys(written, QString());
        TOptimizationSetupObject again;
        again.ReadKeys(written, QString());
        EXPECT_EQ(again.ItemCount(), setup.ItemCount());
    }
}
