#pragma once

#include "engine/optimizationsetupitem.h"

#include <QString>

// The compact rule syntax of the headless front end:
//
//   TARGET=VALUES[;OPTION...]
//
//   TARGET  param:I:P        parameter P of indicator I (both from 0)
//           system:I:NAME    setting of the trading system I: initcap, irate,
//                            comm, ordersize, fillmech, singleentry, closeeod
//           data:K:symbol | data:K:bartype | data:K:superpos
//           days             days to load
//           timeframe        predefined time frame
//           custom:N         customized time frame entry N
//   VALUES  FIRST..LAST[/STEP]   a range (step 1 when left out)
//           A|B|C                a list (a composite entry may hold commas)
//           VALUE                one fixed value
//           range:, list: or fixed: in front says which one it is.
//   OPTION  type=integer|real|date|time|datetime|string|formula|color
//           alias=TEXT, off (disabled), sampled (drawn at random by Hybrid),
//           mininc=X
//
// Values are written with "." as the decimal point and ISO dates. A numeric
// range must pass the range check of the rule editors (TasRuleRangeCheck).
class TasRuleSpec final {
public:
    // Returns false and sets *error for text that is not a rule, or a rule
    // whose range fails the range check (the check's message).
    static bool Parse(const QString& text, TOptimizationSetupItem& rule, QString* error = nullptr);
    // The help text of the syntax.
    static QString Help();
};
