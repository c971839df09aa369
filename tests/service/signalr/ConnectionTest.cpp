#include "service/signalr/Connection.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>

namespace service::signalr {
namespace {

std::vector<std::string> Texts(const std::vector<std::string_view>& views) {
    return {views.begin(), views.end()};
}

class ConnectionTest : public ::testing::Test {
protected:
    boost::asio::io_context io;
};

TEST_F(ConnectionTest, MessagesAfterACursorAreTheOnesItHasNotSeen) {
    Connection connection("id", io.get_executor(), 10);
    connection.Push("a");
    std::string afterA = connection.Cursor(connection.LastId());
    connection.Push("b");
    connection.Push("c");
    EXPECT_EQ(Texts(connection.After(connection.ParseCursor(afterA))), (std::vector<std::string>{"b", "c"}));
    EXPECT_TRUE(connection.After(connection.LastId()).empty());
}

TEST_F(ConnectionTest, AForeignOrGarbledCursorReplaysEverythingBuffered) {
    Connection connection("id", io.get_executor(), 10);
    Connection other("id", io.get_executor(), 10);
    connection.Push("a");
    connection.Push("b");
    for (std::string cursor :
         {other.Cursor(1), std::string("garbage"), std::string(), connection.Cursor(0) + "x"}) {
        EXPECT_EQ(connection.ParseCursor(cursor), 0u) << cursor;
    }
    EXPECT_EQ(Texts(connection.After(0)), (std::vector<std::string>{"a", "b"}));
}

TEST_F(ConnectionTest, ACursorBeyondTheNewestMessageIsHeldToIt) {
    Connection connection("id", io.get_executor(), 10);
    connection.Push("a");
    EXPECT_EQ(connection.ParseCursor(connection.Cursor(99)), 1u);
}

TEST_F(ConnectionTest, TheBufferKeepsOnlyTheNewestMessages) {
    Connection connection("id", io.get_executor(), 3);
    for (std::string text : {"a", "b", "c", "d", "e"}) connection.Push(text);
    EXPECT_EQ(Texts(connection.After(0)), (std::vector<std::string>{"c", "d", "e"}));
    EXPECT_EQ(Texts(connection.After(3)), (std::vector<std::string>{"d", "e"}));
}

TEST_F(ConnectionTest, OnlyRealGroupChangesMoveTheGroupsVersion) {
    Connection connection("id", io.get_executor(), 3);
    EXPECT_TRUE(connection.AddGroup("ChatHub.x"));
    EXPECT_FALSE(connection.AddGroup("ChatHub.x"));
    EXPECT_EQ(connection.groupsVersion(), 1u);
    EXPECT_FALSE(connection.RemoveGroup("ChatHub.y"));
    EXPECT_TRUE(connection.RemoveGroup("ChatHub.x"));
    EXPECT_EQ(connection.groupsVersion(), 2u);
}

}  // namespace
}  // namespace service::signalr
