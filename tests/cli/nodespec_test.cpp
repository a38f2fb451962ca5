/*
 * Tests TasNodeSpec::Parse, which reads a --node argument of the form NAME=ADDRESS:PORT into a
 * TasNodeAddress or fails with a message. The resolver is passed in as a function, so these tests
 * decide which host names resolve. One table checks the accepted forms and the parsed fields. The
 * other checks each refusal with its exact text.
 */
#include "cli/nodespec.h"

#include <gtest/gtest.h>

namespace {

// Knows two names; asks no real resolver.
bool knownHost(const QString& name)
{
    return name == QLatin1String("localhost") || name == QLatin1String("farm-7.example.org");
}

} // namespace

TEST(NodeSpec, ReadsAddressesAndHostNames)
{
    struct Row {
        const char* name;
        const char* text;
        const char* node;
        const char* address;
        int port;
    };
    // Blanks around the name, the address and the port are trimmed, and both ends of the port
    // range, 1 and 65535, are accepted.
    const Row rows[] = {
        {"IPv4 address", "B=10.0.0.7:9123", "B", "10.0.0.7", 9123},
        {"blanks around the parts", " B = 127.0.0.1 : 80", "B", "127.0.0.1", 80},
        {"host name", "FARM=farm-7.example.org:9124", "FARM", "farm-7.example.org", 9124},
        {"localhost", "L=localhost:1", "L", "localhost", 1},
        {"highest port", "X=0.0.0.0:65535", "X", "0.0.0.0", 65535},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TasNodeAddress node;
        QString error;
        // Stops the test at the first row that fails, since the node's fields would then mean
        // nothing.
        ASSERT_TRUE(TasNodeSpec::Parse(QString::fromUtf8(row.text), node, &error, knownHost)) << error.toStdString();
        EXPECT_EQ(node.Name, QString::fromUtf8(row.node));
        EXPECT_EQ(node.Address, QString::fromUtf8(row.address));
        EXPECT_EQ(node.Port, row.port);
    }
}

TEST(NodeSpec, RefusesBadAddressesWithTheirMessages)
{
    struct Row {
        const char* name;
        const char* text;
        const char* message;
    };
    // An empty name, address or port gives the form message. A port of 0 or 70000 gives the range
    // message. An address made of digits and dots is judged as IPv4 (999 or three octets fail).
    // Any other address must be a well-formed host name, which must then resolve.
    const Row rows[] = {
        {"no name", "=10.0.0.1:80", "--node needs NAME=ADDRESS:PORT, not \"=10.0.0.1:80\""},
        {"no port", "B=10.0.0.1", "--node needs NAME=ADDRESS:PORT, not \"B=10.0.0.1\""},
        {"no address", "B=:80", "--node needs NAME=ADDRESS:PORT, not \"B=:80\""},
        {"port zero", "B=10.0.0.1:0", "--node \"B=10.0.0.1:0\": the port must be a number from 1 to 65535"},
        {"port too large", "B=10.0.0.1:70000", "--node \"B=10.0.0.1:70000\": the port must be a number from 1 to 65535"},
        {"octet above 255", "B=999.1.1.1:80", "--node \"B=999.1.1.1:80\": 999.1.1.1 is not a valid IPv4 address"},
        {"three octets", "B=10.0.1:80", "--node \"B=10.0.1:80\": 10.0.1 is not a valid IPv4 address"},
        {"empty octet", "B=10..0.1:80", "--node \"B=10..0.1:80\": 10..0.1 is not a valid IPv4 address"},
        {"malformed host name", "B=farm_7!:80", "--node \"B=farm_7!:80\": \"farm_7!\" is neither an IPv4 address nor "
                                                "a host name"},
        {"unknown host", "B=nowhere.example.org:80",
         "--node \"B=nowhere.example.org:80\": the host name nowhere.example.org does not resolve"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TasNodeAddress node;
        QString error;
        EXPECT_FALSE(TasNodeSpec::Parse(QString::fromUtf8(row.text), node, &error, knownHost));
        // The message is compared word for word.
        EXPECT_EQ(error.toStdString(), row.message);
    }
}
