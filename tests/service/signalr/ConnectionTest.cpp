/*
 * Drives a Connection directly, without a server, to check its buffer of numbered messages, the
 * cursor texts that mark a client's place in it, and its group version. A cursor is made from a
 * message number, parsed back to one, and handed to After, which returns what is newer. The
 * io_context only supplies an executor and is never run.
 */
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
    // Both connections are named id, yet a cursor from one reads as 0 in the other. 0 stands
    // before the first message, so After(0) replays all that is buffered.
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
    // With room for three, messages 1 and 2 fall out; c, d and e keep the numbers 3, 4 and 5, so
    // After(3) starts at d.
    Connection connection("id", io.get_executor(), 3);
    for (std::string text : {"a", "b", "c", "d", "e"}) connection.Push(text);
    EXPECT_EQ(Texts(connection.After(0)), (std::vector<std::string>{"c", "d", "e"}));
    EXPECT_EQ(Texts(connection.After(3)), (std::vector<std::string>{"d", "e"}));
}

TEST_F(ConnectionTest, OnlyRealGroupChangesMoveTheGroupsVersion) {
    Connection connection("id", io.get_executor(), 3);
    EXPECT_TRUE(connection.AddGroup("ChatHub.x"));
    EXPECT_FALSE(connection.AddGroup("ChatHub.x"));
    // The refused second add leaves the version at 1; the later real removal brings it to 2.
    EXPECT_EQ(connection.groupsVersion(), 1u);
    EXPECT_FALSE(connection.RemoveGroup("ChatHub.y"));
    EXPECT_TRUE(connection.RemoveGroup("ChatHub.x"));
    EXPECT_EQ(connection.groupsVersion(), 2u);
}

TEST_F(ConnectionTest, OnABackplaneMessagesKeepTheBackplanesNumbersInOrderAndOnce) {
    // The fourth argument sets the number to start from, here 100.
    Connection connection("id", io.get_executor(), 10, 100);
    EXPECT_EQ(connection.Cursor(connection.LastId()), "b-100");
    connection.Push("c", 130);
    connection.Push("a", 110);  // heard late: a reconnect's catch-up
    connection.Push("b", 120);
    connection.Push("c", 130);  // heard twice
    EXPECT_EQ(Texts(connection.After(100)), (std::vector<std::string>{"a", "b", "c"}));
    // No message is numbered 115; the cursor only has to fall between 110 and 120.
    EXPECT_EQ(Texts(connection.After(connection.ParseCursor("b-115"))), (std::vector<std::string>{"b", "c"}));
    // Another node's cursor is good here, even one ahead of what this node has heard.
    EXPECT_EQ(connection.ParseCursor("b-200"), 200u);
    // A cursor without the b- form reads as 0, and having parsed b-200 does not move LastId.
    EXPECT_EQ(connection.ParseCursor("d-0000-5"), 0u);
    EXPECT_EQ(connection.LastId(), 130u);
}

}  // namespace
}  // namespace service::signalr
