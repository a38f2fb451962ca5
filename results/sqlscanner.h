#pragma once

#include <QString>
#include <QStringView>
#include <QVector>

// One token of an SQL text. Blanks and comments are no tokens.
struct TasSqlToken {
    enum class Kind {
        Word,       // identifier or keyword: letters, digits, "_", "$"
        Number,     // 12, 1.5, .5e3, 0x1F
        String,     // '...' with '' inside
        Identifier, // "...", `...` or [...]
        Symbol,     // any other character, one per token
    };
    Kind TokenKind = Kind::Symbol;
    qsizetype Start = 0; // position of the first character in the text
    qsizetype End = 0;   // one past the last character
    int Depth = 0;       // open parentheses before the token

    qsizetype Length() const { return End - Start; }
};

// Splits an SQL text into tokens, as far as the result views need to know
// its shape: where a statement ends, which words stand outside parentheses,
// where a clause begins. Unterminated strings, identifiers and comments run
// to the end of the text; nothing is ever refused here (the database engine
// judges the statement).
class TasSqlScanner final {
public:
    explicit TasSqlScanner(const QString& text);

    const QString& Text() const { return m_text; }
    const QVector<TasSqlToken>& Tokens() const { return m_tokens; }
    int Count() const { return int(m_tokens.size()); }
    const TasSqlToken& At(int i) const { return m_tokens[i]; }
    QStringView TextOf(int i) const;
    QStringView TextBetween(int first, int last) const; // tokens first..last, inclusive

    // Token i is the word `word` (any letter case).
    bool IsWord(int i, QStringView word) const;
    bool IsSymbol(int i, QChar symbol) const;

    // The number of tokens of the first statement: up to, not including,
    // the first ";" outside parentheses.
    int StatementEnd() const;
    // The text of the first statement without blanks and comments around it
    // and without its ";".
    QString FirstStatement() const;
    // Tokens after the first statement's ";" (further statements).
    bool HasTextAfterStatement() const;

private:
    QString m_text;
    QVector<TasSqlToken> m_tokens;
};
