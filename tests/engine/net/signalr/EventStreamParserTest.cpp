/*
 * Feeds event-stream text to EventStreamParser in chunks and compares the data of the events it
 * reports through a callback. The cases show that events depend on the characters received and not
 * on how they were cut, and that an event is reported at its closing blank line.
 */
#include "engine/net/signalr/EventStreamParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::EventStreamParser;

std::vector<std::string> Parse(const std::vector<std::string>& chunks) {
    EventStreamParser parser;
    std::vector<std::string> events;
    // One parser takes all the chunks of a case, so a line or event cut by a chunk border has to
    // be carried over to the next Feed.
    for (const auto& chunk : chunks) {
        EXPECT_TRUE(parser.Feed(chunk, [&](const std::string& data) { events.push_back(data); }));
    }
    return events;
}

TEST(EventStreamParserTest, SplitsEventsWhateverTheLineEndingsAndChunks) {
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"LF", {"data: initialized\n\ndata: {\"C\":\"1\"}\n\n"}, {"initialized", "{\"C\":\"1\"}"}},
        {"CR LF", {"data: initialized\r\n\r\ndata: {}\r\n\r\n"}, {"initialized", "{}"}},
        {"CR alone", {"data: a\r\rdata: b\r\r"}, {"a", "b"}},
        {"CR LF split between chunks", {"data: a\r", "\n\r", "\ndata: b\r\n", "\r\n"}, {"a", "b"}},
        {"one byte at a time", {"d", "a", "t", "a", ":", " ", "x", "\n", "\n"}, {"x"}},
        {"no space after the colon", {"data:x\n\n"}, {"x"}},
        {"several data lines join", {"data: a\ndata: b\n\n"}, {"a\nb"}},
        {"comments, ids and names are skipped", {": hello\nid: 4\nevent: m\ndata: x\nretry: 9\n\n"}, {"x"}},
        {"blank lines without data make nothing", {"\n\n\n: c\n\n"}, {}},
        {"an unfinished event waits", {"data: x\n"}, {}},
        {"an empty data field is an event", {"data\n\n"}, {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Parse(c.chunks), c.events);
    }
}

TEST(EventStreamParserTest, RefusesAnEventBeyondTheLimit) {
    EventStreamParser parser(8);
    int events = 0;
    auto count = [&](const std::string&) { ++events; };
    EXPECT_TRUE(parser.Feed("data: 12\n\n", count));
    // Nine data characters exceed the limit of 8, and no line end has arrived: the refusal can't
    // wait for the event to finish.
    EXPECT_FALSE(parser.Feed("data: 123456789", count));
    EXPECT_EQ(events, 1);
}

}  // namespace
