/*
 * Tokenizes SQL text in a single pass in the constructor. Blanks and comments are skipped, and
 * each token is kept with its start, end and parenthesis depth. The query methods then read that
 * token list against the kept text. StatementEnd finds the first top-level ";", and FirstStatement
 * and HasTextAfterStatement are built on it.
 */
#include "results/sqlscanner.h"

namespace {

bool isWordStart(QChar c)
{
    // Any character from 0x80 up starts a word, so non-ASCII names scan as words.
    return c.isLetter() || c == QLatin1Char('_') || c.unicode() >= 0x80;
}

bool isWordPart(QChar c)
{
    return isWordStart(c) || c.isDigit() || c == QLatin1Char('$');
}

} // namespace

TasSqlScanner::TasSqlScanner(const QString& text)
    : m_text(text)
{
    const qsizetype size = text.size();
    qsizetype i = 0;
    int depth = 0;
    // Past the end it yields a null QChar, so lookahead needs no bounds checks.
    auto at = [&](qsizetype k) { return k < size ? text[k] : QChar(); };
    while (i < size) {
        const QChar c = text[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // The comment stops before the newline, which the next pass skips as a blank; without a
        // newline it runs to the end.
        if (c == QLatin1Char('-') && at(i + 1) == QLatin1Char('-')) {
            while (i < size && text[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
            const qsizetype close = text.indexOf(QLatin1String("*/"), i + 2);
            i = close < 0 ? size : close + 2;
            continue;
        }
        TasSqlToken token;
        token.Start = i;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar closing = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            // Only the single quote makes a string; double quotes, backticks and brackets all make
            // identifiers.
            token.TokenKind = c == QLatin1Char('\'') ? TasSqlToken::Kind::String : TasSqlToken::Kind::Identifier;
            qsizetype k = i + 1;
            // 'it''s' stays one token. With no closing character, k reaches size and the token
            // runs to the end.
            while (k < size) {
                if (text[k] == closing) {
                    // A doubled quote stands for one inside; "]" cannot be doubled.
                    if (closing != QLatin1Char(']') && at(k + 1) == closing) {
                        k += 2;
                        continue;
                    }
                    ++k;
                    break;
                }
                ++k;
            }
            i = k;
        } else if (c.isDigit() || (c == QLatin1Char('.') && at(i + 1).isDigit())) {
            token.TokenKind = TasSqlToken::Kind::Number;
            qsizetype k = i;
            if (c == QLatin1Char('0') && (at(i + 1) == QLatin1Char('x') || at(i + 1) == QLatin1Char('X'))) {
                k += 2;
                while (k < size && isWordPart(text[k]))
                    ++k;
            } else {
                // Digits and dots are taken together, so "1.2.3" is one token.
                while (k < size && (text[k].isDigit() || text[k] == QLatin1Char('.')))
                    ++k;
                // An exponent is taken only if a digit follows, optionally after a sign. "1e5" is
                // one token, while "1e" gives Number "1" then Word "e".
                if ((at(k) == QLatin1Char('e') || at(k) == QLatin1Char('E'))
                    && (at(k + 1).isDigit()
                        || ((at(k + 1) == QLatin1Char('+') || at(k + 1) == QLatin1Char('-')) && at(k + 2).isDigit()))) {
                    k += 2;
                    while (k < size && text[k].isDigit())
                        ++k;
                }
            }
            i = k;
        } else if (isWordStart(c)) {
            token.TokenKind = TasSqlToken::Kind::Word;
            qsizetype k = i + 1;
            while (k < size && isWordPart(text[k]))
                ++k;
            i = k;
        } else {
            token.TokenKind = TasSqlToken::Kind::Symbol;
            ++i;
        }
        token.End = i;
        // ")" lowers the depth before it is stored and "(" raises it after, so a matched pair
        // share a depth and their contents sit one deeper. In "f(a)", f, ( and ) have depth 0 and
        // a has 1. A stray ")" at depth 0 leaves it at 0.
        if (token.TokenKind == TasSqlToken::Kind::Symbol && c == QLatin1Char(')') && depth > 0)
            --depth;
        token.Depth = depth;
        if (token.TokenKind == TasSqlToken::Kind::Symbol && c == QLatin1Char('('))
            ++depth;
        m_tokens.append(token);
    }
}

QStringView TasSqlScanner::TextOf(int i) const
{
    const TasSqlToken& token = m_tokens[i];
    // There is no bounds check, so i must be a valid index.
    return QStringView(m_text).mid(token.Start, token.Length());
}

QStringView TasSqlScanner::TextBetween(int first, int last) const
{
    if (first > last || first < 0 || last >= Count())
        return {};
    // The span runs from the first token's start to the last token's end, so blanks and comments
    // between them are kept.
    return QStringView(m_text).mid(m_tokens[first].Start, m_tokens[last].End - m_tokens[first].Start);
}

bool TasSqlScanner::IsWord(int i, QStringView word) const
{
    return i >= 0 && i < Count() && m_tokens[i].TokenKind == TasSqlToken::Kind::Word
        && TextOf(i).compare(word, Qt::CaseInsensitive) == 0;
}

bool TasSqlScanner::IsSymbol(int i, QChar symbol) const
{
    return i >= 0 && i < Count() && m_tokens[i].TokenKind == TasSqlToken::Kind::Symbol
        && m_text[m_tokens[i].Start] == symbol;
}

int TasSqlScanner::StatementEnd() const
{
    for (int i = 0; i < Count(); ++i)
        if (m_tokens[i].Depth == 0 && IsSymbol(i, QLatin1Char(';')))
            return i;
    return Count();
}

QString TasSqlScanner::FirstStatement() const
{
    const int end = StatementEnd();
    // When the text is empty or opens with ";", there is no first statement and the result is
    // empty. Otherwise the tokens' span leaves out surrounding blanks.
    return end == 0 ? QString() : TextBetween(0, end - 1).toString();
}

bool TasSqlScanner::HasTextAfterStatement() const
{
    // Bare extra semicolons do not count: "SELECT 1;;" gives false, and "SELECT 1; SELECT 2" gives
    // true.
    for (int i = StatementEnd() + 1; i < Count(); ++i)
        if (!IsSymbol(i, QLatin1Char(';')))
            return true;
    return false;
}
