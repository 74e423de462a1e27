/*
 * Checks SseLineReader, which gathers fed chunks into lines and passes the payload of each
 * complete "data: " line to a callback, with an optional second hook for "error:" lines. Recorder
 * and read_chunks feed chunks, call finish and collect what arrives. The tests cover lines and
 * UTF-8 characters split across chunks, trimming, "[DONE]", invalid bytes, the size of the pending
 * line, and stop(), including stop() called from inside the callback.
 */
#include "services/sse_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::services {
namespace {

struct Recorder {
  std::vector<std::string> payloads;
  // The callback captures this, so payloads land in this Recorder's own vector.
  SseLineReader reader{[this](std::string_view p) { payloads.emplace_back(p); }};
};

std::vector<std::string> read_chunks(const std::vector<std::string>& chunks) {
  Recorder r;
  for (const std::string& chunk : chunks) r.reader.feed(chunk);
  // finish is called after the last chunk, yet the table shows that a final line without LF is
  // still dropped.
  r.reader.finish();
  return r.payloads;
}

using Lines = std::vector<std::string>;

TEST(SseLineReader, ExactChunkTable) {
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    Lines payloads;
  };
  // Only lower-case "data: " with its one space starts a payload, and a second space is kept.
  // White space such as U+3000, NBSP and tab is trimmed, but U+FEFF and U+200B are not. A lone CR
  // stays in the line, and "[DONE]" is skipped once it has been trimmed. Each maximal invalid
  // subpart becomes one U+FFFD.
  const Case cases[] = {
      {"line split across chunks", {"data: {\"a\"", ":1}", "\n"}, {"{\"a\":1}"}},
      {"CJK character split", {"data: \xE4\xBD", "\xA0\xE5", "\xA5\xBD\n"}, {"你好"}},
      {"several lines per chunk", {"data: a\nda", "ta: b", "\ndata: c\n"}, {"a", "b", "c"}},
      {"CRLF endings", {"data: x\r\n", "data: y\r", "\n"}, {"x", "y"}},
      {"lone CR stays in the line", {"data: x\ry\n"}, {"x\ry"}},
      {"U+3000 before data is trimmed", {"\xE3\x80\x80 data: x\n"}, {"x"}},
      {"U+FEFF before data is no white space",
       {"\xEF\xBB\xBF"
        "data: x\n"},
       {}},
      {"U+200B is no white space", {"data: x\xE2\x80\x8B\n"}, {"x\xE2\x80\x8B"}},
      {"trailing white space trimmed", {"data: x \xC2\xA0\xE2\x80\xAF\t\x0B\n"}, {"x"}},
      {"data without the space", {"data:{\"a\":1}\n"}, {}},
      {"upper-case DATA", {"DATA: {}\n"}, {}},
      {"two spaces keep one", {"data:  {}\n"}, {" {}"}},
      {"data: alone", {"data: \n", "data:\n"}, {}},
      {"other lines", {"event: x\nid: 1\nretry: 5\n: comment\n\n\r\n"}, {}},
      {"DONE is skipped, reading goes on", {"data: [DONE] \n", "data: z\n"}, {"z"}},
      {"DONE must be exact", {"data: [DONE]x\n"}, {"[DONE]x"}},
      {"last line without LF dropped", {"data: a\n", "data: b"}, {"a"}},
      {"invalid byte becomes U+FFFD", {"data: {\"c\":\"\xFF\"}\n"}, {"{\"c\":\"\xEF\xBF\xBD\"}"}},
      {"maximal subparts",
       {"data: \xE4\xBD"
        "A\xF0\x80\x80\n"},
       {"\xEF\xBF\xBD"
        "A\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}},
      {"broken lead before U+3000 at the end", {"data: x\xE3\xE3\x80\x80\n"}, {"x\xEF\xBF\xBD"}},
      {"broken bytes before data", {"\xE2\x80 data: x\n"}, {}},
      {"data lines are never joined", {"data: a\ndata: b\n"}, {"a", "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(read_chunks(c.chunks), c.payloads) << c.name;
}

TEST(SseLineReader, EveryChunkingGivesTheSameLines) {
  // Mixes a comment line, CRLF, a blank line, the 4-byte emoji F0 9F 98 80 and a closing "[DONE]".
  const std::string stream =
      ": keep-alive\n"
      "data: {\"choices\":[{\"delta\":{\"content\":\"你好\"}}]}\r\n"
      "\r\n"
      "data: {\"choices\":[{\"delta\":{\"content\":\"\xF0\x9F\x98\x80 ok\"}}]}\n"
      "data: [DONE]\n";
  const Lines expected = {"{\"choices\":[{\"delta\":{\"content\":\"你好\"}}]}",
                          "{\"choices\":[{\"delta\":{\"content\":\"\xF0\x9F\x98\x80 ok\"}}]}"};
  // Every chunk size from 1 byte to the whole stream, so splits fall inside multi-byte characters,
  // between CR and LF, and inside "data: ".
  for (std::size_t size = 1; size <= stream.size(); ++size) {
    std::vector<std::string> chunks;
    for (std::size_t at = 0; at < stream.size(); at += size) chunks.push_back(stream.substr(at, size));
    EXPECT_EQ(read_chunks(chunks), expected) << "chunk size " << size;
  }
}

TEST(SseLineReader, PendingHoldsOnlyTheUnfinishedLine) {
  Recorder r;
  r.reader.feed("data: a\ndata: b");
  // 7 is the length of "data: b": only the unfinished line is held, as raw bytes.
  EXPECT_EQ(r.reader.pending_size(), 7u);
  r.reader.feed("c");
  EXPECT_EQ(r.reader.pending_size(), 8u);
  r.reader.feed("\n");
  EXPECT_EQ(r.reader.pending_size(), 0u);
  EXPECT_EQ(r.payloads, (Lines{"a", "bc"}));
}

TEST(SseLineReader, StopDropsPendingAndLaterChunks) {
  Recorder r;
  r.reader.feed("data: a\ndata: b");
  // stop discards the pending "data: b", the later chunk is ignored, and ended() reports true.
  r.reader.stop();
  r.reader.feed("\ndata: c\n");
  EXPECT_TRUE(r.reader.ended());
  EXPECT_EQ(r.reader.pending_size(), 0u);
  EXPECT_EQ(r.payloads, (Lines{"a"}));
}

TEST(SseLineReader, ErrorLinesGoToTheirHook) {
  Lines seen;
  // The error hook gets the rest after "error:", trimmed and with invalid bytes replaced. Unlike
  // "data:", no space is required, leading U+3000 is trimmed, "ERROR:" and "errors:" are ignored,
  // and a bare "error:" gives an empty rest.
  SseLineReader reader([&](std::string_view p) { seen.push_back("data " + std::string(p)); },
                       [&](std::string_view rest) { seen.push_back("error " + std::string(rest)); });
  reader.feed(
      "error: {\"a\":1} \r\n\xE3\x80\x80"
      "error:x\xFF\nERROR: y\nerrors: z\ndata: d\nerror:\n");
  reader.finish();
  EXPECT_EQ(seen, (Lines{"error {\"a\":1}", "error x\xEF\xBF\xBD", "data d", "error "}));
}

TEST(SseLineReader, WithoutAnErrorHookErrorLinesArePassedOver) {
  EXPECT_EQ(read_chunks({"error: {}\ndata: a\n"}), (Lines{"a"}));
}

TEST(SseLineReader, AHookThatStopsTheReaderEndsTheChunk) {
  Lines payloads;
  // The callback needs the reader it belongs to, so the pointer is set only after construction.
  SseLineReader* self = nullptr;
  SseLineReader reader([&](std::string_view p) {
    payloads.emplace_back(p);
    if (p == "stop") self->stop();
  });
  self = &reader;
  reader.feed("data: a\ndata: stop\ndata: b\ndata: c");
  // After stop() inside the callback, "b" and "c" never arrive, and this LF yields nothing.
  reader.feed("\n");
  EXPECT_EQ(payloads, (Lines{"a", "stop"}));
  EXPECT_EQ(reader.pending_size(), 0u);
}

}  // namespace
}  // namespace velmora::services
