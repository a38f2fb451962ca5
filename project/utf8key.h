#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>
#include <QVarLengthArray>

// The UTF-8 form of a key for a lookup. Short ASCII keys, nearly all keys of
// the program, are converted on the stack without an allocation.
class TasUtf8Key final {
public:
    explicit TasUtf8Key(QStringView text)
    {
        const qsizetype n = text.size();
        if (n <= StackBytes) {
            m_ascii.resize(n);
            bool ascii = true;
            for (qsizetype i = 0; i < n && ascii; ++i) {
                const char16_t u = text[i].unicode();
                ascii = u < 0x80;
                m_ascii[i] = char(u);
            }
            if (ascii) {
                m_view = QByteArrayView(m_ascii.constData(), n);
                return;
            }
        }
        m_heap = text.toUtf8();
        m_view = QByteArrayView(m_heap);
    }
    TasUtf8Key(const TasUtf8Key&) = delete;
    TasUtf8Key& operator=(const TasUtf8Key&) = delete;

    QByteArrayView View() const { return m_view; }

private:
    static constexpr qsizetype StackBytes = 256;
    QVarLengthArray<char, StackBytes> m_ascii;
    QByteArray m_heap;
    QByteArrayView m_view;
};
