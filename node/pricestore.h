#pragma once

#include "node/pricebar.h"

#include <QHash>
#include <QString>

#include <memory>
#include <mutex>

namespace QuorvantaNode {

// Where the prices of a symbol come from: "SYN<seed>" is synthetic; "SPX" is
// the file sp500-2000.csv; any other symbol is the file <symbol>.csv in the
// data directory, the name compared without regard to case. Safe to use
// from several threads; a series is read once and then shared.
class TasPriceStore final {
public:
    // dataDir may be empty: then only synthetic symbols exist.
    explicit TasPriceStore(const QString& dataDir);

    const QString& DataDir() const { return m_dataDir; }

    // The file of a symbol, or empty when it has none (synthetic or unknown).
    QString FilePath(const QString& symbol) const;
    // Whether the symbol is synthetic or has a file. Does not read the file.
    bool HasSymbol(const QString& symbol) const;
    // Returns null and sets error when the symbol has no data or its file
    // cannot be read.
    std::shared_ptr<const TasPriceBars> Load(const QString& symbol, QString& error) const;

    // File name of the S&P 500 series and its symbol.
    static QString SpxFileName() { return QStringLiteral("sp500-2000.csv"); }
    static QString SpxSymbol() { return QStringLiteral("SPX"); }

private:
    QString m_dataDir;
    mutable std::mutex m_mutex;
    mutable QHash<QString, std::shared_ptr<const TasPriceBars>> m_cache; // by upper-case symbol
};

} // namespace QuorvantaNode
