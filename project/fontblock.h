#pragma once

#include "project/fontdescription.h"

#include <QString>

class TasKeyValueList;
class TasKeyValueReader;

// Font block under a key prefix P: <P>Fontname, <P>Fontsize, <P>Fontcolor,
// <P>Bold, <P>Italic, <P>Underline, <P>Strikeout, in this order.
namespace KeyValue {

void SaveFontBlock(const TasFontDescription& font, const QString& prefix, TasKeyValueList& list);

// Reads the block into font: an empty name leaves the name, a missing or
// malformed size or colour leaves that field, and each style is on only when
// its trimmed value is "1". A size that reads but is not above 0 cannot make
// a font: then the load fails, font becomes *fallback (the main window's
// font) when one is given, else stays as it was, and false is returned.
bool LoadFontBlock(const TasKeyValueReader& list, const QString& prefix, TasFontDescription& font,
                   const TasFontDescription* fallback = nullptr);

} // namespace KeyValue
