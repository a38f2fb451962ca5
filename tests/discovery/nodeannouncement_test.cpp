/*
 * Tests TasNodeAnnouncement::Parse, which splits a received announcement into name, address and
 * port text at blanks, skipping leading and repeated blanks. A single word is taken as the address
 * with no name. Otherwise the first word is the name, the second the address and the last the
 * port, and middle words are dropped. The port text is kept as received, even with letters or a
 * trailing CR LF. Only the first 1024 bytes are read, and an empty datagram is refused.
 */
#include "host/discovery/nodeannouncement.h"

#include <gtest/gtest.h>

TEST(NodeAnnouncement, SplitsNameAddressAndPort)
{
    const struct {
        const char* datagram;
        const char* name;
        const char* address;
        const char* port;
    } cases[] = {
        { "TRADER1 192.168.1.20 9123", "TRADER1", "192.168.1.20", "9123" },
        { "TRADER1 192.168.1.20", "TRADER1", "192.168.1.20", "" },
        { "TRADER1", "", "TRADER1", "" },
        { "A B C D", "A", "B", "D" },
        { "A B C D E", "A", "B", "E" },
        { "TRADER1 10.0.0.5 ", "TRADER1", "10.0.0.5", "" },
        { "TRADER1 ", "TRADER1", "", "" },
        { " TRADER1  10.0.0.5 9123", "TRADER1", "10.0.0.5", "9123" },
        { "TRADER1 10.0.0.5 12ab", "TRADER1", "10.0.0.5", "12ab" },
        { "TRADER1 10.0.0.5 9123\r\n", "TRADER1", "10.0.0.5", "9123\r\n" },
    };
    for (const auto& c : cases) {
        TasNodeAnnouncement a;
        ASSERT_TRUE(TasNodeAnnouncement::Parse(QByteArray(c.datagram), a)) << c.datagram;
        EXPECT_EQ(a.Name, QString::fromLatin1(c.name)) << c.datagram;
        EXPECT_EQ(a.Address, QString::fromLatin1(c.address)) << c.datagram;
        EXPECT_EQ(a.PortText, QString::fromLatin1(c.port)) << c.datagram;
    }
}

TEST(NodeAnnouncement, EmptyDatagramIsIgnored)
{
    TasNodeAnnouncement a;
    EXPECT_FALSE(TasNodeAnnouncement::Parse(QByteArray(), a));
}

TEST(NodeAnnouncement, OnlyTheFirst1024BytesAreRead)
{
    TasNodeAnnouncement a;
    const QByteArray longPort = QByteArray("N A ") + QByteArray(2000, '7');
    ASSERT_TRUE(TasNodeAnnouncement::Parse(longPort, a));
    // "N A " takes 4 bytes, so only 1020 of the 2000 digits fall within the 1024-byte cut.
    EXPECT_EQ(a.PortText.size(), 1020);

    // Fields beyond the cut are never seen: one word of 1024 bytes is all.
    const QByteArray cut = QByteArray(1024, 'x') + " 10.0.0.1 9123";
    ASSERT_TRUE(TasNodeAnnouncement::Parse(cut, a));
    EXPECT_EQ(a.Name, QString());
    EXPECT_EQ(a.Address, QString(1024, QLatin1Char('x')));
    EXPECT_EQ(a.PortText, QString());
}
