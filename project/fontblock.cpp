/*
 * Writes a font as seven prefixed keys of a key-value list and reads it back. LoadFontBlock fills
 * a copy of font and commits it only when the size read is above 0, so a failed load never leaves
 * font partly changed.
 */
#include "project/fontblock.h"

#include "project/keyvaluelist.h"

namespace KeyValue {

namespace {

bool readStyle(const TasKeyValueReader& list, const QString& key)
{
    // Only "1" after trimming turns a style on; "0", "true", any other text or a missing key all
    // read as off, so a style never keeps font's earlier setting.
    return list.Get(key).trimmed() == QLatin1String("1");
}

} // namespace

void SaveFontBlock(const TasFontDescription& font, const QString& prefix, TasKeyValueList& list)
{
    list.SetValue(prefix + QStringLiteral("Fontname"), font.name);
    list.SetInt(prefix + QStringLiteral("Fontsize"), font.size);
    list.SetInt(prefix + QStringLiteral("Fontcolor"), font.color);
    list.SetBool(prefix + QStringLiteral("Bold"), font.bold);
    list.SetBool(prefix + QStringLiteral("Italic"), font.italic);
    list.SetBool(prefix + QStringLiteral("Underline"), font.underline);
    list.SetBool(prefix + QStringLiteral("Strikeout"), font.strikeout);
}

bool LoadFontBlock(const TasKeyValueReader& list, const QString& prefix, TasFontDescription& font,
                   const TasFontDescription* fallback)
{
    TasFontDescription loaded = font;
    const QString name = list.Get(prefix + QStringLiteral("Fontname"));
    if (!name.isEmpty())
        loaded.name = name;
    // The current size is the default, so when the key is missing and font.size is already 0 or
    // below, the load fails as well.
    loaded.size = ReadInt(list, prefix + QStringLiteral("Fontsize"), font.size);
    loaded.color = ReadInt(list, prefix + QStringLiteral("Fontcolor"), font.color);
    loaded.bold = readStyle(list, prefix + QStringLiteral("Bold"));
    loaded.italic = readStyle(list, prefix + QStringLiteral("Italic"));
    loaded.underline = readStyle(list, prefix + QStringLiteral("Underline"));
    loaded.strikeout = readStyle(list, prefix + QStringLiteral("Strikeout"));
    // For example "Fontsize=0" gives a size that reads but cannot make a font: font becomes the
    // fallback or is left untouched.
    if (loaded.size <= 0) {
        if (fallback)
            font = *fallback;
        return false;
    }
    font = loaded;
    return true;
}

} // namespace KeyValue
