/*
 * Tests the durable writers and the reader. write_file_durably writes a given temporary path and
 * renames it over the target, replace_file_durably picks a temporary file of its own, and a
 * StagedFile from create_exclusive owns a unique temporary file until commit renames it. Failures
 * report the stage and errno, the target is never left half-written, and a failed write removes
 * the temporary file it made. read_whole_file accepts only regular files and returns an errno on
 * failure.
 */
#include "core/durable_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "support/file_size_limit.h"
#include "support/kill_at_random.h"
#include "support/silent_fifo.h"
#include "support/temp_dir.h"
#include "util/system_error.h"

namespace velmora {
namespace {

using testing::exists;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// A named setup that runs on the target and temporary paths before the write.
struct Case {
  const char* name;
  std::function<void(const std::string& target, const std::string& temp)> prepare;
};

TEST(DurableFile, WritesReplaceTheTargetWholeAndLeaveNoTemporaryFile) {
  // A stale temporary file twice the old target's size must not leave trailing bytes, so the
  // target has to equal exactly the new text.
  const Case cases[] = {
      {"new target", [](auto&, auto&) {}},
      {"existing target", [](auto& target, auto&) { write_file(target, std::string(10000, 'o')); }},
      {"stale temporary file", [](auto&, auto& temp) { write_file(temp, std::string(20000, 's')); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string target = dir / "card.json", temp = dir / "card.tmp";
    c.prepare(target, temp);
    ASSERT_TRUE(write_file_durably(target, temp, "new 内容"));
    EXPECT_EQ(read_file(target), "new 内容");
    EXPECT_FALSE(exists(temp));
  }
}

TEST(DurableFile, Failures) {
  struct Failure {
    const char* name;
    std::function<void(const std::string& target, const std::string& temp)> prepare;
    DurableStage stage;
    const char* cause;
    bool temp_stays;
  };
  // A temporary path that is a folder fails at the temporary stage and the folder is kept; a
  // rename over a non-empty folder fails with EISDIR and removes the temporary file.
  const Failure cases[] = {
      {"temporary path is a folder", [](auto&, auto& temp) { ::mkdir(temp.c_str(), 0700); }, DurableStage::kTemporary,
       "Is a directory", true},
      {"target is a non-empty folder",
       [](auto& target, auto&) {
         ::mkdir(target.c_str(), 0700);
         write_file(target + "/inside", "x");
       },
       DurableStage::kRename, "Is a directory", false},
  };
  for (const Failure& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string target = dir / "card.json", temp = dir / "card.tmp";
    c.prepare(target, temp);
    auto written = write_file_durably(target, temp, "new");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().stage, c.stage);
    EXPECT_EQ(util::system_error_text(written.error().errnum), c.cause);
    EXPECT_EQ(exists(temp), c.temp_stays);
  }
  TempDir dir;
  // A missing parent folder gives ENOENT; a path with an embedded NUL gives EINVAL and is not
  // shortened to "a".
  EXPECT_EQ(write_file_durably(dir / "missing/card.json", dir / "missing/card.tmp", "x").error().errnum, ENOENT);
  EXPECT_EQ(write_file_durably(dir / std::string("a\0b", 3), dir / "a.tmp", "x").error().errnum, EINVAL);
  EXPECT_FALSE(exists(dir / "a"));
}

// The names in `dir`, sorted.
std::vector<std::string> entries(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A write that fails part-way (here at the file-size limit; on a full disk alike) frees the space
// it took before it reports, so that the next write has it.
TEST(DurableFile, AFailedWriteRemovesItsTemporaryFile) {
  using Write = std::function<std::expected<void, DurableError>(const std::string& target, std::string_view bytes)>;
  // Two ways to write the same target: one given the fixed path "<target>.tmp", one choosing its
  // own temporary file.
  struct Writer {
    const char* name;
    Write write;
    const char* stale;  // a killed write's leftover that this writer reuses, if any
  };
  const Writer writers[] = {
      {"fixed temporary path",
       [](const std::string& target, std::string_view bytes) {
         return write_file_durably(target, target + ".tmp", bytes);
       },
       "card.json.tmp"},
      {"temporary file of its own",
       [](const std::string& target, std::string_view bytes) { return replace_file_durably(target, bytes); }, nullptr},
  };
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.name);
    TempDir dir;
    const std::string target = dir / "card.json";
    write_file(target, "old");
    // The stale leftover sits at the fixed writer's temporary path, so that writer has to reuse
    // it.
    if (w.stale != nullptr) write_file(dir / w.stale, "stale");
    {
      // The 5000-byte write passes the 1000-byte limit, so it fails with EFBIG at the temporary
      // stage; the limit ends with its scope and the next write runs without it.
      testing::FileSizeLimit limit(1000);
      auto written = w.write(target, std::string(5000, 'n'));
      ASSERT_FALSE(written);
      EXPECT_EQ(written.error().stage, DurableStage::kTemporary);
      EXPECT_EQ(written.error().errnum, EFBIG);
    }
    // Only the target is left: the failed write removed its temporary file, including the reused
    // stale one, and the old content is intact.
    EXPECT_EQ(entries(dir), std::vector<std::string>{"card.json"});
    EXPECT_EQ(read_file(target), "old");
    ASSERT_TRUE(w.write(target, "new"));
    EXPECT_EQ(read_file(target), "new");
  }
}

// The exclusive half owns its temporary file: gone when dropped uncommitted, renamed on commit.
TEST(DurableFile, StagedFileOwnsItsExclusiveTemporaryFile) {
  TempDir dir;
  const std::string target = dir / "pack.json";
  write_file(target, "old");
  auto temporaries = [&] {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) n += e.path().filename() != "pack.json";
    return n;
  };
  {
    auto staged = StagedFile::create_exclusive(target, target, "dropped");
    ASSERT_TRUE(staged);
    EXPECT_EQ(temporaries(), 1);
  }
  EXPECT_EQ(temporaries(), 0);
  EXPECT_EQ(read_file(target), "old");

  auto first = StagedFile::create_exclusive(target, target, "first");
  auto second = StagedFile::create_exclusive(target, target, "second");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(temporaries(), 2);  // two writers of one path never share a temporary file
  // The second commit is made first and the first commit last, so the target holds the text of
  // whichever commits last.
  ASSERT_TRUE(second->commit());
  ASSERT_TRUE(first->commit());
  EXPECT_EQ(read_file(target), "first");  // the last commit wins
  EXPECT_EQ(temporaries(), 0);
}

TEST(DurableFile, ReadWholeFile) {
  TempDir dir;
  // A file of just over three million bytes must come back whole; an empty file reads as an empty
  // string, not an error.
  std::string big(3'000'001, 'x');
  write_file(dir / "big", big);
  EXPECT_EQ(read_whole_file(dir / "big"), big);
  write_file(dir / "empty", "");
  EXPECT_EQ(read_whole_file(dir / "empty"), "");
  EXPECT_EQ(read_whole_file(dir / "missing").error(), ENOENT);
  EXPECT_EQ(read_whole_file(dir.path()).error(), EISDIR);
  EXPECT_EQ(read_whole_file(dir / std::string("big\0x", 5)).error(), EINVAL);
}

// Only regular files are read: a device could feed the read without end, and opening a FIFO
// that nobody writes to would wait for a writer.
TEST(DurableFile, ReadWholeFileRefusesWhatIsNotARegularFile) {
  TempDir dir;
  const testing::SilentFifo fifo(dir / "fifo");
  // /dev/null gives ENODEV, the FIFO gives EINVAL and a folder gives EISDIR; a symlink to a
  // regular file is followed and read.
  const std::pair<std::string, int> rows[] = {
      {"/dev/null", ENODEV},
      {fifo.path(), EINVAL},
      {dir.path(), EISDIR},
  };
  for (const auto& [path, errnum] : rows) EXPECT_EQ(read_whole_file(path).error(), errnum) << path;
  write_file(dir / "card.json", "x");
  ASSERT_EQ(::symlink((dir / "card.json").c_str(), (dir / "link").c_str()), 0);
  EXPECT_EQ(read_whole_file(dir / "link"), "x");
}

// A child rewrites one file in a loop, alternating two large texts; killed at random moments,
// it must always leave exactly one of them.
TEST(DurableFile, SigkillNeverLeavesAMix) {
  TempDir dir;
  std::string target = dir / "card.json", temp = dir / "card.tmp";
  // The two texts differ in size, 3 MiB against 2 MiB plus 12345 bytes, so a mix or a cut-off file
  // shows in its length; the fixed seed makes the kill times repeat.
  const std::string a(3 << 20, 'a');
  const std::string b((2 << 20) + 12345, 'b');
  std::mt19937 rng(20261216);
  for (int round = 0; round < 30; ++round) {
    // kill_at_random returns an empty string when every write the child made succeeded; even
    // indices write a and odd ones write b.
    ASSERT_EQ(testing::kill_at_random(
                  rng, [&](unsigned i) { return write_file_durably(target, temp, i % 2 == 0 ? a : b).has_value(); }),
              "")
        << "round " << round << ": a write failed";
    auto content = read_file(target);
    ASSERT_TRUE(content);
    // After each kill the target holds all of one text, never part of both.
    ASSERT_TRUE(*content == a || *content == b) << "round " << round << ": " << content->size() << " bytes";
  }
}

}  // namespace
}  // namespace velmora
