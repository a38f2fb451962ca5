#pragma once

#include "engine/optimizationsetupobject.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

// The options of `paramora-cli init` and the setup they describe: chart,
// system, strategy and its sizes, walk-forward, date range, tick precision,
// the run options and the rules (TasRuleSpec).
class TasInitOptions final {
public:
    TasInitOptions();

    // Declares the options on a parser.
    void AddTo(QCommandLineParser& parser) const;

    // Builds the setup from a parsed command line. Returns false and sets
    // *error (naming the option and what it needs) on the first option that
    // does not read.
    bool Read(const QCommandLineParser& parser, TOptimizationSetupObject& setup, QString* error = nullptr) const;

    // --force: replace an existing project and its results.
    bool Force(const QCommandLineParser& parser) const { return parser.isSet(m_force); }

private:
    bool readSizes(const QCommandLineParser& parser, TOptimizationSetupObject& setup, QString* error) const;
    bool readPeriods(const QCommandLineParser& parser, TOptimizationSetupObject& setup, QString* error) const;
    bool readRules(const QCommandLineParser& parser, TOptimizationSetupObject& setup, QString* error) const;

    QCommandLineOption m_chart, m_system, m_strategy, m_mcSize, m_hybridSize, m_coverage, m_depth, m_neighbour,
        m_picks, m_smartStrategy, m_walkForward, m_dateRange, m_leadDays, m_tick, m_keepResults, m_newStats,
        m_noSyncChart, m_noUpdateChart, m_noSyncIndicator, m_rule, m_force;
};
