#include "project/keyvaluebyteparser.h"

#include <algorithm>
#include <cstring>

void TasKeyValueByteParser::Reset()
{
    m_nameLength = 0;
    m_valueLength = 0;
    m_nameTooLong = false;
    m_valueCut = false;
    m_equalsSeen = false;
    m_pending = false;
}

void TasKeyValueByteParser::appendName(const char* from, const char* to)
{
    const qsizetype n = to - from;
    const qsizetype room = MaxFieldBytes - m_nameLength;
    if (n > room)
        m_nameTooLong = true;
    const qsizetype take = std::min(n, room);
    if (take > 0) {
        std::memcpy(m_name.data() + m_nameLength, from, size_t(take));
        m_nameLength += take;
    }
}

void TasKeyValueByteParser::appendValue(const char* from, const char* to)
{
    if (m_valueCut)
        return;
    const qsizetype n = to - from;
    const qsizetype room = MaxFieldBytes - m_valueLength;
    qsizetype take = n;
    if (n > room) {
        m_valueCut = true;
        take = room;
    }
    if (take > 0) {
        std::memcpy(m_value.data() + m_valueLength, from, size_t(take));
        m_valueLength += take;
    }
    // The rest of an over-long value is dropped; so is a character the cut
    // went through.
    if (m_valueCut)
        m_valueLength = Utf8PrefixLength(m_value.data(), m_valueLength);
}

qsizetype TasKeyValueByteParser::Utf8PrefixLength(const char* text, qsizetype length)
{
    // Walk back over at most three continuation bytes to the lead byte of the
    // last character and drop that character when it is incomplete.
    qsizetype lead = length;
    while (lead > 0 && length - lead < 3 && (uchar(text[lead - 1]) & 0xC0) == 0x80)
        --lead;
    if (lead == 0)
        return length;
    const uchar c = uchar(text[lead - 1]);
    if ((c & 0xC0) != 0xC0)
        return length; // ASCII, or a stray continuation byte: nothing to mend
    const qsizetype need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    const qsizetype have = length - (lead - 1);
    return have < need ? lead - 1 : length;
}
