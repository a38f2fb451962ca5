#pragma once

#include <QByteArrayView>

#include <array>

// Splits the bytes of a key-value list file into (name, value) pairs while
// the file is fed to it in chunks of any size; a line may straddle chunks.
// A byte 0, LF or CR ends a line; the name is the text before the first "=",
// the value everything after it. A line with an empty name gives no pair; a
// line without "=" gives its text as the name and an empty value. A last line
// that no terminator ends gives no pair.
//
// Names and values are held in fixed buffers of MaxFieldBytes bytes. A value
// longer than that is cut to its first MaxFieldBytes bytes (fewer when the
// cut would split a UTF-8 sequence). A line whose name is longer is dropped
// whole: a cut name would answer for a different key.
class TasKeyValueByteParser final {
public:
    static constexpr qsizetype MaxFieldBytes = 1024;

    // Runs the parser over the next chunk; sink(QByteArrayView name,
    // QByteArrayView value) gets every completed pair. The views are valid
    // only during the call.
    template <typename Sink>
    void Feed(QByteArrayView chunk, Sink&& sink);

    // Forgets a line begun in an earlier chunk.
    void Reset();

    // Length of the longest prefix of text[0, length) that does not end
    // inside a UTF-8 sequence.
    static qsizetype Utf8PrefixLength(const char* text, qsizetype length);

private:
    static bool isLineEnd(char c) { return c == '\n' || c == '\r' || c == '\0'; }

    template <typename Sink>
    static void emitPair(QByteArrayView name, QByteArrayView value, Sink& sink);
    void appendName(const char* from, const char* to);
    void appendValue(const char* from, const char* to);

    std::array<char, MaxFieldBytes> m_name {};
    std::array<char, MaxFieldBytes> m_value {};
    qsizetype m_nameLength = 0;
    qsizetype m_valueLength = 0;
    bool m_nameTooLong = false;
    bool m_valueCut = false;
    bool m_equalsSeen = false;
    bool m_pending = false; // a line begun in an earlier chunk is in the buffers
};

template <typename Sink>
void TasKeyValueByteParser::emitPair(QByteArrayView name, QByteArrayView value, Sink& sink)
{
    if (name.isEmpty() || name.size() > MaxFieldBytes)
        return;
    if (value.size() > MaxFieldBytes)
        value = value.first(Utf8PrefixLength(value.data(), MaxFieldBytes));
    sink(name, value);
}

template <typename Sink>
void TasKeyValueByteParser::Feed(QByteArrayView chunk, Sink&& sink)
{
    const char* p = chunk.data();
    const char* const end = p + chunk.size();
    while (p < end) {
        if (m_pending) {
            // Finish the line that began in an earlier chunk, in the buffers.
            const char* q = p;
            if (!m_equalsSeen) {
                while (q < end && *q != '=' && !isLineEnd(*q))
                    ++q;
                appendName(p, q);
                if (q == end)
                    return;
                if (*q == '=') {
                    m_equalsSeen = true;
                    p = q + 1;
                    continue;
                }
            } else {
                while (q < end && !isLineEnd(*q))
                    ++q;
                appendValue(p, q);
                if (q == end)
                    return;
            }
            if (!m_nameTooLong)
                emitPair(QByteArrayView(m_name.data(), m_nameLength), QByteArrayView(m_value.data(), m_valueLength), sink);
            Reset();
            p = q + 1;
            continue;
        }

        // A line that begins in this chunk is handed on without copying when
        // it also ends here, the common case.
        const char* nameEnd = p;
        while (nameEnd < end && *nameEnd != '=' && !isLineEnd(*nameEnd))
            ++nameEnd;
        if (nameEnd == end) {
            appendName(p, nameEnd);
            m_pending = true;
            return;
        }
        if (*nameEnd != '=') {
            emitPair(QByteArrayView(p, nameEnd - p), QByteArrayView(), sink);
            p = nameEnd + 1;
            continue;
        }
        const char* const valueBegin = nameEnd + 1;
        const char* valueEnd = valueBegin;
        while (valueEnd < end && !isLineEnd(*valueEnd))
            ++valueEnd;
        if (valueEnd == end) {
            appendName(p, nameEnd);
            m_equalsSeen = true;
            appendValue(valueBegin, valueEnd);
            m_pending = true;
            return;
        }
        emitPair(QByteArrayView(p, nameEnd - p), QByteArrayView(valueBegin, valueEnd - valueBegin), sink);
        p = valueEnd + 1;
    }
}
