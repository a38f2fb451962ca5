/*
 * Resolves symbols to price series and caches them. FilePath maps a non-synthetic symbol to a CSV
 * file in the data directory. HasSymbol checks availability without reading anything. Load returns
 * a shared series from m_cache, or builds one from a synthetic seed or a CSV file. The mutex
 * guards only the cache, so generating or reading the series happens outside the lock.
 */
#include "node/pricestore.h"

#include "node/csvpricereader.h"
#include "node/syntheticprices.h"

#include <QDir>
#include <QFile>

namespace QuorvantaNode {

namespace {

// Symbols name files, so they are kept to characters that cannot leave the
// data directory.
bool plausibleSymbol(const QString& symbol)
{
    if (symbol.isEmpty() || symbol.size() > 64 || symbol.startsWith(QLatin1Char('.')))
        return false;
    for (QChar c : symbol) {
        const bool ok = c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('_') || c == QLatin1Char('-')
            || c == QLatin1Char('^');
        // isLetterOrNumber also accepts non-ASCII letters, so the code point test keeps every
        // character ASCII.
        if (!ok || c.unicode() > 127)
            return false;
    }
    return true;
}

} // namespace

TasPriceStore::TasPriceStore(const QString& dataDir)
    : m_dataDir(dataDir)
{
}

QString TasPriceStore::FilePath(const QString& symbol) const
{
    quint64 seed = 0;
    // A synthetic symbol never maps to a file, even when a file of that name exists.
    if (m_dataDir.isEmpty() || !plausibleSymbol(symbol) || TasSyntheticPrices::IsSynthetic(symbol, seed))
        return QString();
    const QString wanted
        = symbol.compare(SpxSymbol(), Qt::CaseInsensitive) == 0 ? SpxFileName() : symbol + QLatin1String(".csv");
    const QDir dir(m_dataDir);
    // Listing the directory and comparing names without case finds "ABC.csv" for symbol "abc" on
    // any file system.
    const QStringList files = dir.entryList({ QStringLiteral("*.csv"), QStringLiteral("*.CSV") }, QDir::Files);
    for (const QString& file : files)
        if (file.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(file);
    return QString();
}

bool TasPriceStore::HasSymbol(const QString& symbol) const
{
    quint64 seed = 0;
    return TasSyntheticPrices::IsSynthetic(symbol, seed) || !FilePath(symbol).isEmpty();
}

std::shared_ptr<const TasPriceBars> TasPriceStore::Load(const QString& symbol, QString& error) const
{
    // Upper-casing the key makes "spx" and "SPX" share one cache entry.
    const QString key = symbol.toUpper();
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_cache.constFind(key);
        if (it != m_cache.constEnd())
            return it.value();
    }
    std::shared_ptr<TasPriceBars> bars;
    quint64 seed = 0;
    if (TasSyntheticPrices::IsSynthetic(symbol, seed)) {
        bars = std::make_shared<TasPriceBars>(TasSyntheticPrices::Generate(seed));
    } else {
        const QString path = FilePath(symbol);
        if (path.isEmpty()) {
            error = QStringLiteral("no data for symbol \"%1\"").arg(symbol);
            return nullptr;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("%1: %2").arg(path, file.errorString());
            return nullptr;
        }
        TasPriceBars read;
        QString readError;
        if (!TasCsvPriceReader::Read(file.readAll(), read, readError)) {
            error = QStringLiteral("%1: %2").arg(path, readError);
            return nullptr;
        }
        bars = std::make_shared<TasPriceBars>(std::move(read));
    }
    // Failures return before this point and are not cached, so a later call tries the file again.
    std::lock_guard lock(m_mutex);
    const auto it = m_cache.constFind(key);
    if (it != m_cache.constEnd())
        return it.value(); // another thread was quicker; share its copy
    m_cache.insert(key, bars);
    return bars;
}

} // namespace QuorvantaNode
