#pragma once

#include <QMap>
#include <QString>
#include <QVector>

// The topics of the program's help folder: "topics.map" maps topic numbers
// to pages ("70003=advance-query.html", one a line, "#" starts a comment),
// and each page's title is the text of its <title> element ("No Topic" when
// it has none). Built once from the folder; a folder that cannot be read
// gives an index without topics.
class TasHelpIndex final {
public:
    static constexpr int BaseTopic = 70000;
    static QString MapFileName() { return QStringLiteral("topics.map"); }
    static QString NoTitle() { return QStringLiteral("No Topic"); }

    struct Topic {
        QString Page;  // relative to the folder
        QString Title;
    };

    // False (and an empty index) when the folder has no readable map.
    bool Build(const QString& folder);
    bool IsBuilt() const { return m_built; }
    QString Folder() const { return m_folder; }

    bool Contains(int topic) const { return m_topics.contains(topic); }
    Topic TopicOf(int topic) const { return m_topics.value(topic); }
    // The page's full path; empty for an unknown topic.
    QString PagePath(int topic) const;
    QList<int> Topics() const { return m_topics.keys(); }

    // The text between <title> and </title> (any letter case), or NoTitle().
    static QString TitleOf(const QString& html);

private:
    QMap<int, Topic> m_topics;
    QString m_folder;
    bool m_built = false;
};
