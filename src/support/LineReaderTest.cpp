#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <random>
#include <string>
#include <vector>

#include "support/LineReader.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "TestSupport.h"
#include "support/FileSystem.h"

namespace skelvane {
namespace {

using skelvane::testing::TempDir;
using skelvane::testing::WriteFile;
using Lines = std::vector<std::string>;

// Every line of the file, or {"<cannot open>"}.
Lines ReadLines(const std::string& path) {
  TextReader reader;
  if (!reader.Open(path)) return {"<cannot open>"};
  Lines lines;
  ShortText line;
  while (reader.ReadLine(&line)) lines.push_back(line.str());
  EXPECT_TRUE(line.empty()) << "the line after the end must be empty";
  EXPECT_FALSE(reader.Failed()) << reader.Reason();
  return lines;
}

Lines ReadLinesOf(std::string_view bytes) {
  TempDir dir;
  WriteFile(dir.File("in.txt"), bytes);
  return ReadLines(dir.File("in.txt"));
}

std::string Digits(std::size_t n) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += static_cast<char>('0' + i % 10);
  return text;
}

TEST(TextReader, SplitsAtEveryKindOfLineEnd) {
  struct Row {
    std::string name;
    std::string bytes;
    Lines expected;
  };
  const Row rows[] = {
      {"empty file", "", {}},
      {"LF", "a\nb\n", {"a", "b"}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"lone CR", "a\rb\r", {"a", "b"}},
      {"mixed", "a\r\nb\nc\rd\r\n", {"a", "b", "c", "d"}},
      {"last line without end", "a\nlast", {"a", "last"}},
      {"only a line end", "\n", {""}},
      {"empty lines", "\r\n\r\n\n\r", {"", "", "", ""}},
      {"LF then CR is two ends", "a\n\rb", {"a", "", "b"}},
      {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
      {"NUL and high bytes kept",
       std::string("a\0b\t\xE9\x80\n", 7),
       {std::string("a\0b\t\xE9\x80", 6)}},
      {"blanks kept", "  x  \r\n", {"  x  "}},
  };
  for (const Row& row : rows) EXPECT_EQ(ReadLinesOf(row.bytes), row.expected) << row.name;
}

TEST(TextReader, KeepsFirst255BytesOfLongLines) {
  struct Row {
    std::string name;
    std::string line;
  };
  const Row rows[] = {
      {"255 bytes", Digits(255)},
      {"256 bytes", Digits(256)},
      {"300 bytes", Digits(300)},
      {"multi-megabyte", Digits(5 * 1024 * 1024 + 17)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ReadLinesOf("first\n" + row.line + "\nnext\n"),
              (Lines{"first", Digits(255), "next"}));
    EXPECT_EQ(ReadLinesOf(row.line + "\r\nnext"), (Lines{Digits(255), "next"}));
    EXPECT_EQ(ReadLinesOf(row.line + "\rnext"), (Lines{Digits(255), "next"}));
    EXPECT_EQ(ReadLinesOf(row.line), (Lines{Digits(255)}));
  }
}

// A long line that starts anywhere near the edge of the 64 KiB buffer still keeps its first 255
// bytes, and the next line is whole.
TEST(TextReader, KeepsFirst255BytesOfLongLinesAtBufferEdge) {
  constexpr std::size_t kBuffer = 64 * 1024;
  for (std::size_t before :
       {kBuffer - 300, kBuffer - 256, kBuffer - 255, kBuffer - 254, kBuffer - 1, kBuffer}) {
    SCOPED_TRACE("long line at " + std::to_string(before));
    const std::string filler(before - 1, 'f');  // with its LF, `before` bytes
    EXPECT_EQ(ReadLinesOf(filler + "\n" + Digits(400) + "\r\nnext\n"),
              (Lines{filler.substr(0, 255), Digits(255), "next"}));
  }
}

// The reader fills a 64 KiB buffer; line ends that fall on its edge belong to one line.
TEST(TextReader, LineEndsAcrossBufferBoundary) {
  constexpr std::size_t kBuffer = 64 * 1024;
  struct Row {
    std::size_t head;  // bytes before the line end
    std::string end;
  };
  const Row rows[] = {
      {kBuffer - 1, "\r\n"},  // CR last in the buffer, LF first in the next
      {kBuffer - 1, "\r"},    // lone CR last in the buffer
      {kBuffer - 2, "\r\n"}, {kBuffer, "\r\n"},         {kBuffer - 1, "\n"},
      {kBuffer, "\n"},       {2 * kBuffer - 1, "\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("head " + std::to_string(row.head) + " end " +
                 (row.end == "\n"   ? "LF"
                  : row.end == "\r" ? "CR"
                                    : "CR LF"));
    std::string head = Digits(row.head);
    EXPECT_EQ(ReadLinesOf(head + row.end + "NEXT" + row.end), (Lines{head.substr(0, 255), "NEXT"}));

    // The same edge between short lines: head made of 9-byte lines and one shorter one.
    std::string bytes;
    Lines expected;
    while (bytes.size() + 9 + row.end.size() <= row.head) {
      expected.push_back("line" + std::to_string(expected.size() % 10000 + 10000));
      bytes += expected.back() + row.end;
    }
    std::string last(row.head - bytes.size(), 'z');
    expected.push_back(last);
    expected.push_back("NEXT");
    bytes += last + row.end + "NEXT" + row.end;
    EXPECT_EQ(ReadLinesOf(bytes), expected);
  }
}

TEST(TextReader, ManyLinesWithRandomEnds) {
  std::mt19937 random(99);
  const std::string ends[] = {"\n", "\r\n", "\r"};
  std::string bytes;
  Lines expected;
  std::string previous_end;
  while (bytes.size() < 300 * 1024) {
    std::string line = Digits(random() % 40);
    if (random() % 50 == 0) line = Digits(255 + random() % 600);
    std::string end = ends[random() % 3];
    if (previous_end == "\r" && line.empty() && end == "\n") end = "\r";  // CR, LF is one end
    expected.push_back(line.substr(0, 255));
    bytes += line + end;
    previous_end = end;
  }
  EXPECT_EQ(ReadLinesOf(bytes), expected);
}

// The lines of bytes by the rules, restated plainly.
Lines SplitLines(std::string_view bytes) {
  Lines lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= bytes.size(); ++i) {
    if (i < bytes.size() && bytes[i] != '\n' && bytes[i] != '\r') continue;
    if (i == bytes.size() && start == i) break;
    lines.emplace_back(bytes.substr(start, std::min<std::size_t>(i - start, 255)));
    if (i + 1 < bytes.size() && bytes[i] == '\r' && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  return lines;
}

// Every kind of line end and runs of them, lines far longer than 255 bytes and than the buffer,
// and CR LF pairs and lone CRs split by the edge of the first read.
TEST(TextReader, MarksOfALineAreFoundWithItsEnd) {
  // Lines short and long, with and without the mark, across the buffer's edges: the same lines
  // as ReadLine gives, with a bit for each mark among their first 64 bytes.
  std::mt19937 random(5);
  const std::string ends[] = {"\n", "\r\n", "\r"};
  std::string bytes;
  std::string previous_end;
  while (bytes.size() < 300 * 1024) {
    std::string line(random() % 20 == 0 ? 60 + random() % 300 : random() % 40, 'x');
    for (char& c : line) {
      if (random() % 5 == 0) c = '\'';
    }
    std::string end = ends[random() % 3];
    if (previous_end == "\r" && line.empty() && end == "\n") end = "\r";  // CR, LF is one end
    bytes += line + end;
    previous_end = end;
  }
  const Lines expected = ReadLinesOf(bytes);
  TempDir dir;
  WriteFile(dir.File("marked.txt"), bytes);
  TextReader reader;
  ASSERT_TRUE(reader.Open(dir.File("marked.txt")));
  Lines lines;
  std::string_view line;
  std::uint64_t marks = 0;
  while (reader.ReadLine(&line, '\'', &marks)) {
    lines.push_back(std::string(line));
    std::uint64_t wanted = 0;
    for (std::size_t i = 0; i < line.size() && i < 64; ++i) {
      if (line[i] == '\'') wanted |= std::uint64_t{1} << i;
    }
    ASSERT_EQ(marks, wanted) << "line " << lines.size() << ": " << line;
  }
  EXPECT_EQ(lines, expected);
}

TEST(TextReader, MixedEndsAndHugeLinesReadAsTheRulesSay) {
  std::mt19937 random(7);
  const std::string ends[] = {"\n", "\r\n", "\r", "\r\r", "\n\n"};
  std::string bytes;
  while (bytes.size() < 400 * 1024) {
    std::size_t length = random() % 45;
    if (random() % 40 == 0) length = 200 + random() % 400;
    if (random() % 400 == 0) length = 70000 + random() % 100000;
    bytes += Digits(length) + ends[random() % 5];
  }
  std::string edge;  // 65535 bytes, so that the next byte is the last of the first read
  for (int i = 0; i < 8191; ++i) edge += "1234567\n";
  edge += "abcdefg";
  for (const std::string& file :
       {bytes, bytes + "last line without an end", bytes + "\r", std::string("\r\n\r"),
        std::string(200000, 'x'), edge + "\r\nnext\r\n", edge + "\rnext\n"}) {
    SCOPED_TRACE("file of " + std::to_string(file.size()));
    const Lines expected = SplitLines(file);
    const Lines lines = ReadLinesOf(file);
    EXPECT_TRUE(lines == expected) << lines.size() << " lines instead of " << expected.size();
  }
}

// Whole lines, however long, across the buffer's edges; a line beyond the limit keeps its start.
TEST(TextReader, ReadWholeLineKeepsLongLines) {
  const std::string huge = Digits(200000);
  TempDir dir;
  WriteFile(dir.File("in.txt"), huge + "\r\nshort\r" + huge + "\n\nlast");
  TextReader reader;
  ASSERT_TRUE(reader.Open(dir.File("in.txt")));
  Lines lines;
  std::vector<bool> cuts;
  std::string line;
  bool cut = false;
  while (reader.ReadWholeLine(&line, 100000 + lines.size(), &cut)) {
    lines.push_back(line);
    cuts.push_back(cut);
  }
  EXPECT_EQ(lines, (Lines{huge.substr(0, 100000), "short", huge.substr(0, 100002), "", "last"}));
  EXPECT_EQ(cuts, (std::vector<bool>{true, false, true, false, false}));
}

TEST(TextReader, RewindStartsAgain) {
  TempDir dir;
  WriteFile(dir.File("in.txt"), "one\r\ntwo\rthree");
  TextReader reader;
  ASSERT_TRUE(reader.Open(dir.File("in.txt")));
  ShortText line;
  ASSERT_TRUE(reader.ReadLine(&line));
  EXPECT_EQ(line.str(), "one");
  reader.Rewind();  // right after a CR, before its LF
  Lines lines;
  while (reader.ReadLine(&line)) lines.push_back(line.str());
  EXPECT_EQ(lines, (Lines{"one", "two", "three"}));
  EXPECT_FALSE(reader.ReadLine(&line));

  reader.Rewind();  // after the end
  lines.clear();
  while (reader.ReadLine(&line)) lines.push_back(line.str());
  EXPECT_EQ(lines, (Lines{"one", "two", "three"}));
}

TEST(TextReader, OpensOnlyRegularFiles) {
  TempDir dir;
  EXPECT_EQ(ReadLines(dir.File("missing.txt")), (Lines{"<cannot open>"}));
  EXPECT_EQ(ReadLines(dir.Path()), (Lines{"<cannot open>"}));
  std::filesystem::create_directory(dir.File("sub"));
  EXPECT_EQ(ReadLines(dir.File("sub")), (Lines{"<cannot open>"}));

  TextReader reader;
  EXPECT_FALSE(reader.Open(dir.File("sub")));
  EXPECT_FALSE(reader.IsOpen());
  ShortText line("stale");
  EXPECT_FALSE(reader.ReadLine(&line));
  EXPECT_TRUE(line.empty());
}

#ifndef _WIN32
TEST(TextReader, RefusesFifoWithoutWaitingForWriter) {
  TempDir dir;
  const std::string fifo = dir.File("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  auto opened = std::async(std::launch::async, [&fifo] {
    TextReader reader;
    return reader.Open(fifo);
  });
  if (opened.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    // Open is stuck waiting for a writer: give it one so that the test can end.
    int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) close(fd);
    ADD_FAILURE() << "opening a FIFO waited for a writer";
  }
  EXPECT_FALSE(opened.get());

  EXPECT_EQ(ReadLines("/dev/null"), (Lines{"<cannot open>"}));
}
#endif

// Lines of every kind of end, far longer than 255 bytes and than the buffer, or ending in a run
// of lone CRs that each end a line: the searches for LF and CR must not lose their place.
TEST(TextReader, LongRunsOfOneKindOfLineEnd) {
  std::string crs(100000, '\r');
  EXPECT_EQ(ReadLinesOf("a\n" + crs + "b\r\n").size(), 100002u);
  std::string lone_crs;
  Lines expected;
  for (int i = 0; i < 20000; ++i) {
    lone_crs += "line" + std::to_string(i) + "\r";
    expected.push_back("line" + std::to_string(i));
  }
  lone_crs += Digits(70000) + "\nlast";
  expected.push_back(Digits(255));
  expected.push_back("last");
  EXPECT_EQ(ReadLinesOf(lone_crs), expected);
}

#ifndef _WIN32
TEST(TextReader, OpenTellsMissingFromUnreadable) {
  TempDir dir;
  WriteFile(dir.File("file.txt"), "x\n");
  std::filesystem::create_directory(dir.File("sub"));
  ASSERT_EQ(symlink("nowhere", dir.File("dangling").c_str()), 0);
  ASSERT_EQ(symlink("file.txt", dir.File("link").c_str()), 0);
  struct Row {
    std::string path;
    OpenResult result;
    std::string reason;
  };
  const Row rows[] = {
      {dir.File("file.txt"), OpenResult::kOpened, ""},
      {dir.File("link"), OpenResult::kOpened, ""},
      {dir.File("missing.txt"), OpenResult::kMissing, "No such file or directory"},
      {dir.File("missing/file.txt"), OpenResult::kMissing, "No such file or directory"},
      {dir.File("file.txt/under"), OpenResult::kMissing, "Not a directory"},
      {dir.File("dangling"), OpenResult::kMissing, "No such file or directory"},
      {dir.File("sub"), OpenResult::kFailed, "Is a directory"},
      {"/dev/null", OpenResult::kFailed, "Not a regular file"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    TextReader reader;
    std::string reason = "stale";
    EXPECT_EQ(reader.OpenFor(row.path, &reason), row.result);
    EXPECT_EQ(reason, row.reason);
    EXPECT_EQ(reader.IsOpen(), row.result == OpenResult::kOpened);
  }
}

TEST(TextReader, OpenGivesTheSystemsReason) {
  TempDir dir;
  const std::string file = dir.File("in.txt");
  WriteFile(file, "x\n");
  ASSERT_EQ(chmod(file.c_str(), 0), 0);
  // Without permission (as an ordinary user: the superuser reads anything).
  EXPECT_EXIT(
      {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        TextReader reader;
        std::string reason;
        bool ok =
            reader.OpenFor(file, &reason) == OpenResult::kFailed && reason == "Permission denied";
        _exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  ASSERT_EQ(chmod(file.c_str(), 0644), 0);
  // At the open-file limit: the file is there, so it is no missing file.
  EXPECT_EXIT(
      {
        struct rlimit limit;
        limit.rlim_cur = limit.rlim_max = 3;
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(2);
        TextReader reader;
        std::string reason;
        bool ok =
            reader.OpenFor(file, &reason) == OpenResult::kFailed && reason == "Too many open files";
        _exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
#endif

#ifdef __linux__
// Reading /proc/self/mem from its start fails with EIO: a read error, not an end of file.
TEST(TextReader, ReadErrorIsToldFromTheEnd) {
  TextReader reader;
  ASSERT_TRUE(reader.Open("/proc/self/mem"));
  ShortText line;
  EXPECT_FALSE(reader.ReadLine(&line));
  EXPECT_TRUE(reader.Failed());
  EXPECT_EQ(reader.Reason(), "Input/output error");

  TempDir dir;
  WriteFile(dir.File("in.txt"), "a\nb");
  ASSERT_TRUE(reader.Open(dir.File("in.txt")));
  EXPECT_FALSE(reader.Failed()) << "a new file starts without the old error";
  while (reader.ReadLine(&line)) {
  }
  EXPECT_FALSE(reader.Failed());
  EXPECT_EQ(reader.Reason(), "");

  // A rewind keeps the error: a file read again from the top was still not read whole.
  ASSERT_TRUE(reader.Open("/proc/self/mem"));
  EXPECT_FALSE(reader.ReadLine(&line));
  reader.Rewind();
  EXPECT_TRUE(reader.Failed());
}
#endif

TEST(TextReader, IdentityOfTheOpenFileMatchesItsPathUntilChanged) {
  TempDir dir;
  const std::string path = dir.File("BOARD.NET");
  WriteFile(path, "one\n");
  TextReader reader;
  FileIdentity open_file;
  EXPECT_FALSE(reader.Identity(&open_file)) << "no file open";
  ASSERT_TRUE(reader.Open(path));
  ASSERT_TRUE(reader.Identity(&open_file));
  FileIdentity now;
  ASSERT_TRUE(FileIdentityOf(path, &now));
  EXPECT_TRUE(open_file == now);
  EXPECT_EQ(open_file.size, 4);

  // Replaced by another file of the same size: the inode tells them apart. (Windows renames
  // nothing over a file that is open.)
#ifdef _WIN32
  reader.Close();
  ASSERT_TRUE(reader.Open(path));
  ASSERT_TRUE(reader.Identity(&open_file));
  reader.Close();
#endif
  WriteFile(dir.File("new"), "two\n");
  std::filesystem::rename(dir.File("new"), path);
  ASSERT_TRUE(FileIdentityOf(path, &now));
  EXPECT_FALSE(open_file == now);
#ifndef _WIN32
  FileIdentity still;
  ASSERT_TRUE(reader.Identity(&still));
  EXPECT_TRUE(still == open_file) << "the open file is the one that was opened";
#endif
}

}  // namespace
}  // namespace skelvane
