#pragma once

#include <QByteArray>

#include <cstdint>
#include <random>

namespace pmtest {

// Reproducible random and mutated byte strings for fuzz-style tests. The
// same seed gives the same sequence on every machine: only the engine's raw
// output is used, never the library's distributions.
class FuzzInput final {
public:
    explicit FuzzInput(std::uint64_t seed)
        : m_engine(seed)
    {
    }

    // A number in [0, bound); 0 when bound is 0.
    std::uint64_t Below(std::uint64_t bound) { return bound == 0 ? 0 : m_engine() % bound; }
    bool OneIn(std::uint64_t n) { return Below(n) == 0; }

    // Bytes of any value, length below maxLength.
    QByteArray RandomBytes(int maxLength)
    {
        QByteArray bytes(qsizetype(Below(std::uint64_t(maxLength))), Qt::Uninitialized);
        for (char& c : bytes)
            c = char(Below(256));
        return bytes;
    }

    // Bytes drawn mostly from the ones a key-value parser reacts to: line
    // ends, "=", byte 0, letters, digits, now and then a UTF-8 sequence or a
    // run long enough to reach a 1024-byte field limit. May end up a little
    // longer than maxLength.
    QByteArray KeyValueBytes(int maxLength)
    {
        static constexpr char Alphabet[] = "==\r\n\r\n\0aAbB_01xX.-";
        QByteArray bytes;
        const auto length = qsizetype(Below(std::uint64_t(maxLength)));
        bytes.reserve(length);
        while (bytes.size() < length) {
            if (OneIn(16))
                bytes.append("\xC3\xA4"); // a two-byte character
            else if (OneIn(200))
                bytes.append(QByteArray(900 + qsizetype(Below(300)), 'L')); // around a length limit
            else
                bytes.append(Alphabet[Below(sizeof(Alphabet) - 1)]);
        }
        return bytes;
    }

    // A copy of bytes with a few random edits: flipped bits, overwritten,
    // inserted, deleted or duplicated ranges, or a cut end.
    QByteArray Mutate(QByteArray bytes)
    {
        const int edits = 1 + int(Below(4));
        for (int i = 0; i < edits; ++i) {
            const auto at = qsizetype(Below(std::uint64_t(bytes.size()) + 1));
            switch (Below(6)) {
            case 0:
                if (at < bytes.size())
                    bytes[at] = char(bytes[at] ^ char(1 << Below(8)));
                break;
            case 1:
                if (at < bytes.size())
                    bytes[at] = char(Below(256));
                break;
            case 2:
                bytes.insert(at, RandomBytes(8));
                break;
            case 3:
                bytes.remove(at, qsizetype(Below(16)));
                break;
            case 4:
                bytes.insert(at, bytes.mid(qsizetype(Below(std::uint64_t(bytes.size()) + 1)), qsizetype(Below(32))));
                break;
            default:
                bytes.truncate(at);
                break;
            }
        }
        return bytes;
    }

private:
    std::mt19937_64 m_engine;
};

} // namespace pmtest
