/*
 * Exercises line reading, staged file replacement and a few path helpers against real files in
 * temporary directories. Reading tests write exact bytes, read them back as lines and compare,
 * with most effort spent on line ends and long lines that meet a 64 KiB buffer edge. Writing tests
 * follow one path: Create, WriteLine, Finish into a Replacement, PendingFiles::Add, then Commit,
 * and look at the target and its directory between these steps. Other cases leave that path early
 * or make it fail, and check that the old target stays and nothing extra remains. The Linux part
 * also counts open descriptors and kills a child process before its commit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <random>
#include <string>
#include <vector>

#include "support/TextFile.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

#include "TestSupport.h"
#include "support/FileNames.h"

namespace skelvane {
namespace {

using skelvane::testing::CrLf;
using skelvane::testing::ReadFile;
using skelvane::testing::TempDir;
using skelvane::testing::WriteFile;
using Lines = std::vector<std::string>;

// Every line of the file, or {"<cannot open>"}.
Lines ReadLines(const std::string& path) {
  TextReader reader;
  // An empty file gives an empty list, so a failed open needs a value of its own to be told apart
  // from it.
  if (!reader.Open(path)) return {"<cannot open>"};
  Lines lines;
  // One ShortText serves all calls, so ReadLine has to replace its contents, and has to clear it
  // when it returns false.
  ShortText line;
  while (reader.ReadLine(&line)) lines.push_back(line.str());
  EXPECT_TRUE(line.empty()) << "the line after the end must be empty";
  return lines;
}

// Puts the bytes in a directory of its own for each call. The result is complete before dir goes
// out of scope, so no reader still has the file open then.
Lines ReadLinesOf(std::string_view bytes) {
  TempDir dir;
  WriteFile(dir.File("in.txt"), bytes);
  return ReadLines(dir.File("in.txt"));
}

// The names in dir, sorted.
std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  // The order of directory_iterator is unspecified; without sorting, comparisons with a fixed list
  // would depend on the file system.
  std::sort(names.begin(), names.end());
  return names;
}

// Byte i is the digit i % 10, so Digits(12) is "012345678901". A cut at the wrong place or a shift
// by anything but a multiple of ten changes the text.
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
  // A CR directly followed by LF is one end, and any other CR or LF is an end by itself. In
  // "a\r\r\nb" the first CR ends "a", and the second with its LF ends an empty line. Text after
  // the last end counts as a line, but an end at the very end of the file starts no further one.
  // The row with a NUL passes its length, since a plain literal would stop at the NUL.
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
  // 255 bytes is the longest line kept whole; at 256 one byte is dropped. The last size is 80
  // times 64 KiB plus 17 bytes, so the dropped part runs through many buffers and ends inside one.
  const Row rows[] = {
      {"255 bytes", Digits(255)},
      {"256 bytes", Digits(256)},
      {"300 bytes", Digits(300)},
      {"multi-megabyte", Digits(5 * 1024 * 1024 + 17)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The lines around the long one show that its dropped tail is consumed up to and including its
    // line end: neither the tail nor a stray LF may turn up as a line.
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
  // Restates the reader's buffer size. With another size there, these cases would still hold but
  // would no longer meet the edge.
  constexpr std::size_t kBuffer = 64 * 1024;
  // With 255 bytes left in the buffer, the kept part ends exactly at the edge; with 254, its last
  // byte comes from the next fill; with 1, nearly all of it does. At kBuffer the long line starts
  // with the second fill.
  for (std::size_t before :
       {kBuffer - 300, kBuffer - 256, kBuffer - 255, kBuffer - 254, kBuffer - 1, kBuffer}) {
    SCOPED_TRACE("long line at " + std::to_string(before));
    const std::string filler(before - 1, 'f');  // with its LF, `before` bytes
    // The filler is itself far longer than 255 bytes, so it comes back cut as well.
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
  // Counting from 0, a head of 65535 bytes puts the first byte of the line end at index 65535, the
  // last in the buffer. A head of 65534 fits CR LF in exactly, 65536 moves the whole end to the
  // next fill, and 131071 repeats the split at the second edge.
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
    // Stops while another full line would pass row.head, so bytes.size() never exceeds it and the
    // subtraction below cannot wrap. For head 65535 and CR LF, 5957 lines of 11 bytes make 65527,
    // and the last line gets 8 bytes.
    while (bytes.size() + 9 + row.end.size() <= row.head) {
      // Adding 10000 keeps the number at five digits, from 10000 to 19999, so that the text is
      // always the 9 bytes the loop counts on.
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
  // A fixed seed gives the same bytes in every run, so a failure can be repeated.
  std::mt19937 random(99);
  const std::string ends[] = {"\n", "\r\n", "\r"};
  std::string bytes;
  Lines expected;
  // An empty line ended by LF after a line ended by CR would put CR LF into the bytes: one end
  // where expected counts two lines. The previous end is kept to avoid that pair.
  std::string previous_end;
  while (bytes.size() < 300 * 1024) {
    std::string line = Digits(random() % 40);
    // About one line in fifty is 255 to 854 bytes long, so cutting happens at many different
    // buffer positions.
    if (random() % 50 == 0) line = Digits(255 + random() % 600);
    std::string end = ends[random() % 3];
    if (previous_end == "\r" && line.empty() && end == "\n") end = "\r";  // CR, LF is one end
    expected.push_back(line.substr(0, 255));
    bytes += line + end;
    previous_end = end;
  }
  EXPECT_EQ(ReadLinesOf(bytes), expected);
}

// Blocks of lines, cut into pieces anywhere, give back exactly the lines that ReadLine gives:
// for every kind of line end, lines far longer than 255 bytes and than the buffer, blocks of any
// size, and the file's first lines taken by ReadLine before the blocks.
TEST(TextReader, BlocksOfLinesSplitAsReadLineReads) {
  std::mt19937 random(7);
  // The doubled ends add an empty line. Pairs that happen to join into CR LF need no care here,
  // because the expected lines are read from the file and not built alongside it.
  const std::string ends[] = {"\n", "\r\n", "\r", "\r\r", "\n\n"};
  std::string bytes;
  while (bytes.size() < 400 * 1024) {
    std::size_t length = random() % 45;
    if (random() % 40 == 0) length = 200 + random() % 400;
    // 70000 to 169999 bytes, longer than the 65536 of the buffer, so such a line cannot lie in one
    // fill.
    if (random() % 400 == 0) length = 70000 + random() % 100000;
    bytes += Digits(length) + ends[random() % 5];
  }
  // A CR LF whose CR is the last byte of the first read, and a lone CR there.
  std::string edge;
  // 8191 lines of 8 bytes are 65528 bytes, and the 7 letters after them make 65535, so the CR
  // appended below is byte 65536.
  for (int i = 0; i < 8191; ++i) edge += "1234567\n";
  edge += "abcdefg";
  for (const std::string& file :
       {bytes, bytes + "last line without an end", bytes + "\r", std::string("\r\n\r"),
        std::string(200000, 'x'), edge + "\r\nnext\r\n", edge + "\rnext\n"}) {
    // ReadLine is the yardstick: this test shows that both ways of reading agree, and leaves it to
    // the tests above to show that ReadLine is right.
    const Lines expected = ReadLinesOf(file);
    TempDir dir;
    WriteFile(dir.File("in.txt"), file);
    // The sizes go from less than any line with its text to 1 MiB, which is more than the largest
    // file here.
    for (std::size_t size :
         {std::size_t{1}, std::size_t{100}, std::size_t{5000}, std::size_t{1} << 20}) {
      for (int first : {0, 3}) {
        SCOPED_TRACE("blocks of " + std::to_string(size) + ", " + std::to_string(first) +
                     " lines first, file of " + std::to_string(file.size()));
        TextReader reader;
        ASSERT_TRUE(reader.Open(dir.File("in.txt")));
        Lines lines;
        ShortText line;
        // The count is tested before the read, so no line is taken beyond first. A file with fewer
        // lines simply ends the loop early.
        for (int i = 0; i < first && reader.ReadLine(&line); ++i) lines.push_back(line.str());
        LineBlock block;
        while (reader.ReadLines(&block, size)) {
          // A true result must bring bytes; an empty block reported as success could keep the
          // outer loop running forever.
          ASSERT_GT(block.size, 0u);
          std::size_t begin = 0;
          while (begin < block.size) {
            // The wanted cut may be begin itself, the middle of a line or a place past the block's
            // end. The loop depends on getting an end beyond begin in each case, or it would not
            // advance.
            std::size_t end = CutAfterLine(block, begin + random() % 3000);
            std::string_view view;
            for (std::size_t pos = begin; NextLine(block, end, &pos, &view);) {
              // The view points to text held elsewhere, so it is copied into a string before the
              // next block is read.
              lines.emplace_back(view);
            }
            begin = end;
          }
        }
        // Compared with EXPECT_TRUE so that a failure prints two counts and not hundreds of
        // kilobytes of lines.
        EXPECT_TRUE(lines == expected) << lines.size() << " lines instead of " << expected.size();
      }
    }
  }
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
  // Reading on after the end has to keep returning false.
  EXPECT_FALSE(reader.ReadLine(&line));

  // Here Rewind must also undo the state of having reached the end, or the loop below would read
  // nothing.
  reader.Rewind();  // after the end
  lines.clear();
  while (reader.ReadLine(&line)) lines.push_back(line.str());
  EXPECT_EQ(lines, (Lines{"one", "two", "three"}));
}

TEST(TextReader, OpensOnlyRegularFiles) {
  TempDir dir;
  EXPECT_EQ(ReadLines(dir.File("missing.txt")), (Lines{"<cannot open>"}));
  // On POSIX systems a directory can be opened for reading, so a successful open alone does not
  // prove that there is a file to read.
  EXPECT_EQ(ReadLines(dir.Path()), (Lines{"<cannot open>"}));
  std::filesystem::create_directory(dir.File("sub"));
  EXPECT_EQ(ReadLines(dir.File("sub")), (Lines{"<cannot open>"}));

  TextReader reader;
  EXPECT_FALSE(reader.Open(dir.File("sub")));
  EXPECT_FALSE(reader.IsOpen());
  // Starts with text in it, to show that ReadLine clears the line even when no file is open.
  ShortText line("stale");
  EXPECT_FALSE(reader.ReadLine(&line));
  EXPECT_TRUE(line.empty());
}

#ifndef _WIN32
TEST(TextReader, RefusesFifoWithoutWaitingForWriter) {
  TempDir dir;
  const std::string fifo = dir.File("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for reading normally blocks until a writer comes, so it runs on its own thread
  // and this one can time out. The future of std::async waits for its task when destroyed, so a
  // stuck Open has to be released before the test can return.
  auto opened = std::async(std::launch::async, [&fifo] {
    TextReader reader;
    return reader.Open(fifo);
  });
  if (opened.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    // Open is stuck waiting for a writer: give it one so that the test can end.
    int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    // With O_NONBLOCK this open fails at once when no reader is waiting, for instance if Open
    // returned just after the timeout, so fd may be -1.
    if (fd >= 0) close(fd);
    ADD_FAILURE() << "opening a FIFO waited for a writer";
  }
  EXPECT_FALSE(opened.get());

  // A device that opens at once and reads as empty: accepting it would give an empty list.
  EXPECT_EQ(ReadLines("/dev/null"), (Lines{"<cannot open>"}));
}
#endif

TEST(TextWriter, WritesCrLfLinesBesideTargetUntilCommitted) {
  TempDir dir;
  const std::string target = dir.File("OUT.SCR");
  TextWriter writer;
  ASSERT_TRUE(writer.Create(target));
  EXPECT_TRUE(writer.IsOpen());
  // WriteLine adds CR LF, also to an empty text, and takes a NUL as an ordinary byte. The three
  // lines make 10, 2 and 5 bytes.
  writer.WriteLine("Grid mm;");
  writer.WriteLine("");
  writer.WriteLine(std::string("a\0b", 3));
  ASSERT_LE(Listing(dir.Path()).size(), 1u) << "at most a temporary file in the target's directory";
  EXPECT_EQ(ReadFile(target), "<missing>");

  Replacement done;
  // Finish closes the writer and hands the written file over in done; the target is still
  // untouched until the commit.
  ASSERT_TRUE(writer.Finish(false, &done));
  EXPECT_FALSE(writer.IsOpen());
  EXPECT_EQ(done.target, target);
  // Either a file without a name, still open, or a named one beside the target.
  if (done.temp_name.empty()) {
    EXPECT_GE(done.handle, 0);
    EXPECT_TRUE(Listing(dir.Path()).empty());
  } else {
    EXPECT_EQ(done.handle, -1);
    EXPECT_EQ(DirectoryOf(done.temp_name), dir.Path());
    EXPECT_EQ(Listing(dir.Path()).size(), 1u);
  }
  EXPECT_EQ(ReadFile(target), "<missing>");

  PendingFiles pending;
  pending.Add(done);
  // Commit returns the targets it could not replace, so an empty list means success.
  EXPECT_EQ(pending.Commit(), std::vector<std::string>{});
  EXPECT_EQ(ReadFile(target), CrLf({"Grid mm;", "", std::string("a\0b", 3)}));
  EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"OUT.SCR"});
}

TEST(TextWriter, WritesLinesLongerThanItsBuffer) {
  // Sizes around the 64 KiB buffer, each followed by a short line.
  const std::size_t sizes[] = {65533, 65534, 65535, 65536, 65537, 131071, 131072, 200000};
  for (std::size_t size : sizes) {
    SCOPED_TRACE("line of " + std::to_string(size));
    TempDir dir;
    const std::string target = dir.File("big.txt");
    TextWriter writer;
    ASSERT_TRUE(writer.Create(target));
    writer.WriteLine("start");
    writer.WriteLine(Digits(size));
    writer.WriteLine("end");
    Replacement done;
    ASSERT_TRUE(writer.Finish(true, &done));
    PendingFiles pending;
    pending.Add(done);
    EXPECT_TRUE(pending.Commit().empty());
    std::string written = ReadFile(target);
    EXPECT_EQ(written.size(), size + 14);
    EXPECT_TRUE(written == CrLf({"start", Digits(size), "end"}));
  }
}

TEST(TextWriter, CommitReplacesTargetOnlyThen) {
  TempDir dir;
  const std::string target = dir.File("SKELVANE.ldf");
  WriteFile(target, "old\r\n");
  TextWriter writer;
  ASSERT_TRUE(writer.Create(target));
  writer.WriteLine("new");
  Replacement done;
  ASSERT_TRUE(writer.Finish(false, &done));
  EXPECT_EQ(ReadFile(target), "old\r\n");
  PendingFiles pending;
  pending.Add(done);
  // Neither Finish nor Add may change the target: a reader sees the old contents until Commit.
  EXPECT_EQ(ReadFile(target), "old\r\n");
  EXPECT_TRUE(pending.Commit().empty());
  EXPECT_EQ(ReadFile(target), "new\r\n");
  EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"SKELVANE.ldf"});
}

TEST(TextWriter, DiscardLeavesTargetAsItWas) {
  TempDir dir;
  const std::string target = dir.File("OUT.SCR");
  WriteFile(target, "old");
  {
    TextWriter writer;
    ASSERT_TRUE(writer.Create(target));
    writer.WriteLine("new");
    writer.Discard();
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"OUT.SCR"});
  }
  {
    TextWriter writer;  // an unfinished writer discards when it goes
    ASSERT_TRUE(writer.Create(target));
    writer.WriteLine("new");
  }
  EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"OUT.SCR"});
  {
    PendingFiles pending;  // finished files that are never committed are removed
    TextWriter writer;
    ASSERT_TRUE(writer.Create(target));
    writer.WriteLine("new");
    Replacement done;
    ASSERT_TRUE(writer.Finish(false, &done));
    pending.Add(done);
    // The old target is there in both cases; a temporary file with a name adds a second entry, one
    // without a name does not.
    ASSERT_EQ(Listing(dir.Path()).size(), done.temp_name.empty() ? 1u : 2u);
  }
  EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"OUT.SCR"});
  {
    PendingFiles pending;
    TextWriter writer;
    ASSERT_TRUE(writer.Create(target));
    Replacement done;
    ASSERT_TRUE(writer.Finish(false, &done));
    pending.Add(done);
    pending.Discard();
    // Discard empties the list, so this Commit has nothing to do and nothing to report, and the
    // old text survives.
    EXPECT_TRUE(pending.Commit().empty());
  }
  EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"OUT.SCR"});
  EXPECT_EQ(ReadFile(target), "old");
}

TEST(TextWriter, LaterVersionOfSameTargetWins) {
  TempDir dir;
  const std::string target = dir.File("OUT.SCR");
  PendingFiles pending;
  // Both rounds add a Replacement for the same target to one PendingFiles, and the second has to
  // take the place of the first.
  for (const char* text : {"first", "second"}) {
    TextWriter writer;
    ASSERT_TRUE(writer.Create(target));
    writer.WriteLine(text);
    Replacement done;
    ASSERT_TRUE(writer.Finish(false, &done));
    pending.Add(done);
  }
  EXPECT_LE(Listing(dir.Path()).size(), 1u) << "the superseded file is removed at once";
  EXPECT_TRUE(pending.Commit().empty());
  EXPECT_EQ(ReadFile(target), "second\r\n");
  EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"OUT.SCR"});
}

TEST(TextWriter, RefusesTargetThatCannotBeWritten) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("sub"));
  // A missing parent, a directory in the target's place, and a path without a file name. Create
  // itself must refuse them, before any line is written, and leave no temporary file in either
  // directory.
  const std::string cases[] = {
      dir.File("missing/OUT.SCR"),
      dir.File("sub"),
      dir.File("sub/"),
  };
  for (const std::string& target : cases) {
    TextWriter writer;
    EXPECT_FALSE(writer.Create(target)) << target;
    EXPECT_FALSE(writer.IsOpen()) << target;
  }
  EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"sub"});
  EXPECT_TRUE(Listing(dir.File("sub")).empty());
}

#ifndef _WIN32
TEST(TextWriter, RefusesReadOnlyTarget) {
  TempDir dir;
  const std::string target = dir.File("OUT.SCR");
  WriteFile(target, "old");
  // Renaming over a file needs write permission on its directory, not on the file, so a
  // replacement could succeed in spite of this mode. Create has to look at the target's own mode.
  ASSERT_EQ(chmod(target.c_str(), 0444), 0);
  if (geteuid() == 0) {
    // The superuser may write any file; check as an ordinary user in a directory that user
    // could write to, so that only the target's own mode stands in the way.
    ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
    // The check runs in a child process, since giving up root cannot be undone. The group goes
    // first, because setgid would fail once the user is no longer root. Exit code 0 means Create
    // refused, 1 that it accepted, 2 that the switch of user failed.
    EXPECT_EXIT(
        {
          if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
          TextWriter writer;
          _exit(writer.Create(target) ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
  } else {
    TextWriter writer;
    EXPECT_FALSE(writer.Create(target));
  }
  EXPECT_EQ(ReadFile(target), "old");
  EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"OUT.SCR"});
}

TEST(TextWriter, ReplacementKeepsTargetMode) {
  TempDir dir;
  const std::string target = dir.File("SKELVANE.pdf");
  WriteFile(target, "old");
  // 0640 differs from what a new file gets under the common umask 022, which is 0644, so a mode
  // that was not carried over would show.
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  TextWriter writer;
  ASSERT_TRUE(writer.Create(target));
  writer.WriteLine("new");
  Replacement done;
  ASSERT_TRUE(writer.Finish(false, &done));
  PendingFiles pending;
  pending.Add(done);
  ASSERT_TRUE(pending.Commit().empty());
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  // The mask removes the file type bits that st_mode also holds.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadFile(target), "new\r\n");

  // A new file gets the mode any newly created file would get.
  const std::string fresh = dir.File("NEW.SCR");
  // The writer, done and pending are used a second time, after Finish and Commit.
  ASSERT_TRUE(writer.Create(fresh));
  ASSERT_TRUE(writer.Finish(false, &done));
  pending.Add(done);
  ASSERT_TRUE(pending.Commit().empty());
  // The umask can be read only by setting it, so it is set to 0 and put back at once. With 022 the
  // new file should have 0644.
  mode_t mask = umask(0);
  umask(mask);
  ASSERT_EQ(stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);
}
#endif

#ifdef __linux__
// The open descriptors of this process.
std::size_t OpenDescriptors() {
  // The iterator holds a descriptor on the directory while it counts, and that one is listed too.
  // Both sides of a comparison include it, so differences are right though the number is one
  // higher than outside this call.
  std::size_t n = 0;
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd");
       it != std::filesystem::directory_iterator(); ++it) {
    ++n;
  }
  return n;
}

// True when dir can hold a file without a name that /proc can name again.
bool UnnamedFilesWork(const std::string& dir) {
  // O_TMPFILE makes a file without a directory entry. Not all file systems support it, and then
  // the open fails.
  int fd = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // The entry under /proc is the path by which such a file can later be linked to a name; without
  // /proc mounted it is missing.
  bool nameable = access(("/proc/self/fd/" + std::to_string(fd)).c_str(), F_OK) == 0;
  close(fd);
  return nameable;
}

// Writes a finished file for target and hands it to pending.
void AddFile(PendingFiles& pending, const std::string& target, const std::string& text) {
  TextWriter writer;
  // A failed ASSERT returns from this helper only; the calling test records the failure but runs
  // on.
  ASSERT_TRUE(writer.Create(target));
  writer.WriteLine(text);
  Replacement done;
  ASSERT_TRUE(writer.Finish(true, &done));
  pending.Add(done);
}

TEST(TextWriter, FileHasNoNameBeforeItsCommit) {
  TempDir dir;
  if (!UnnamedFilesWork(dir.Path())) GTEST_SKIP() << "no files without a name here";
  const std::string script = dir.File("BOARD.SCR");  // new: the file takes its name directly
  const std::string map = dir.File("SKELVANE.ldf");  // there: named beside it, then renamed
  WriteFile(map, "old\r\n");
  const std::size_t open_before = OpenDescriptors();
  {
    PendingFiles pending;
    for (const std::string& target : {script, map}) {
      TextWriter writer;
      ASSERT_TRUE(writer.Create(target));
      writer.WriteLine(target);
      // The list stays the same in both rounds: the new script is not visible yet, and there is no
      // temporary name beside the old map.
      EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"SKELVANE.ldf"});
      Replacement done;
      ASSERT_TRUE(writer.Finish(true, &done));
      EXPECT_TRUE(done.temp_name.empty());
      EXPECT_GE(done.handle, 0);
      pending.Add(done);
    }
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"SKELVANE.ldf"});
    EXPECT_EQ(ReadFile(map), "old\r\n");
    EXPECT_EQ(OpenDescriptors(), open_before + 2) << "each file is held open until the commit";
    EXPECT_TRUE(pending.Commit().empty());
  }
  EXPECT_EQ(ReadFile(script), CrLf({script}));
  EXPECT_EQ(ReadFile(map), CrLf({map}));
  EXPECT_EQ(Listing(dir.Path()), (std::vector<std::string>{"BOARD.SCR", "SKELVANE.ldf"}));
  EXPECT_EQ(OpenDescriptors(), open_before);
}

TEST(TextWriter, FileThatIsNotCommittedLeavesNoNameAndNoHandle) {
  TempDir dir;
  const std::string target = dir.File("OUT.SCR");
  WriteFile(target, "old");
  const std::size_t open_before = OpenDescriptors();
  // Each row is a plain function whose local writer and pending files are destroyed when it
  // returns, so the checks after the call see what their destructors left.
  struct Row {
    const char* name;
    void (*end)(const std::string& target);
  };
  const Row rows[] = {
      {"writer discarded",
       [](const std::string& t) {
         TextWriter writer;
         ASSERT_TRUE(writer.Create(t));
         writer.WriteLine("new");
         writer.Discard();
       }},
      {"writer dropped unfinished",
       [](const std::string& t) {
         TextWriter writer;
         ASSERT_TRUE(writer.Create(t));
         writer.WriteLine("new");
       }},
      {"writer used again before it finished",
       [](const std::string& t) {
         TextWriter writer;
         ASSERT_TRUE(writer.Create(t));
         // The second Create must let go of the first, unfinished file; Discard afterwards can
         // only deal with the second.
         ASSERT_TRUE(writer.Create(t));
         writer.Discard();
       }},
      {"pending files discarded",
       [](const std::string& t) {
         PendingFiles pending;
         AddFile(pending, t, "new");
         pending.Discard();
       }},
      {"pending files dropped",
       [](const std::string& t) {
         PendingFiles pending;
         AddFile(pending, t, "new");
       }},
      {"superseded, then dropped",
       [](const std::string& t) {
         PendingFiles pending;
         AddFile(pending, t, "first");
         AddFile(pending, t, "second");
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.end(target);
    EXPECT_EQ(OpenDescriptors(), open_before);
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"OUT.SCR"});
    EXPECT_EQ(ReadFile(target), "old");
  }

  // A commit that fails lets go of its file too.
  const std::string blocked = dir.File("SKELVANE.pdf");
  PendingFiles pending;
  AddFile(pending, blocked, "new");
  // The directory is made after AddFile, because Create would refuse a target that is already a
  // directory.
  std::filesystem::create_directory(blocked);
  WriteFile(blocked + "/keep", "k");
  EXPECT_EQ(pending.Commit(), std::vector<std::string>{blocked});
  // pending is still alive here, so the descriptor must have been closed by the failed Commit
  // itself and not by a destructor.
  EXPECT_EQ(OpenDescriptors(), open_before);
  EXPECT_EQ(Listing(dir.Path()), (std::vector<std::string>{"OUT.SCR", "SKELVANE.pdf"}));
}

TEST(TextWriter, ProcessKilledBeforeItsCommitLeavesNothingBehind) {
  TempDir dir;
  if (!UnnamedFilesWork(dir.Path())) GTEST_SKIP() << "no files without a name here";
  const std::string script = dir.File("OUT.SCR");
  WriteFile(script, "old");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // One file finished and waiting for the commit, one half written.
    PendingFiles pending;
    TextWriter finished;
    TextWriter unfinished;
    // The child leaves by _exit, which runs no destructors or exit handlers; otherwise it would
    // clean up objects copied from the parent, such as dir.
    if (!finished.Create(script) || !unfinished.Create(dir.File("SKELVANE.pdf"))) _exit(1);
    // 100000 lines of 26 bytes are about 2.6 MB for the first file, far more than a 64 KiB buffer,
    // so data has reached the file system before the kill.
    for (int i = 0; i < 100000; ++i) {
      finished.WriteLine("a line of the new script");
      unfinished.WriteLine("a line of the new definitions");
    }
    Replacement done;
    if (!finished.Finish(true, &done)) _exit(1);
    pending.Add(done);
    // SIGKILL cannot be caught, so no code of this process gets to clean up; what is gone
    // afterwards was removed by the system.
    kill(getpid(), SIGKILL);
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // A child that failed on the way exits with 1 and is caught here, so the checks below apply only
  // when it got as far as the kill.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
  EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"OUT.SCR"});
  EXPECT_EQ(ReadFile(script), "old");
}
#endif

TEST(PendingFiles, ReportsTargetsThatCouldNotBeReplaced) {
  TempDir dir;
  const std::string blocked = dir.File("OUT.SCR");
  const std::string fine = dir.File("OUT.LOG");
  PendingFiles pending;
  // The target that will fail is added first, so a Commit that gave up at the first failure in
  // that order would leave OUT.LOG unwritten.
  for (const std::string& target : {blocked, fine}) {
    TextWriter writer;
    ASSERT_TRUE(writer.Create(target));
    writer.WriteLine("x");
    Replacement done;
    ASSERT_TRUE(writer.Finish(false, &done));
    pending.Add(done);
  }
  // A non-empty directory now stands where the script should go.
  std::filesystem::create_directory(blocked);
  WriteFile(blocked + "/keep", "k");
  EXPECT_EQ(pending.Commit(), std::vector<std::string>{blocked});
  EXPECT_EQ(ReadFile(fine), "x\r\n");
  // The listing also shows that the file meant for the blocked target was removed and not left
  // under a temporary name.
  EXPECT_EQ(Listing(dir.Path()), (std::vector<std::string>{"OUT.LOG", "OUT.SCR"}));
  EXPECT_EQ(Listing(blocked), std::vector<std::string>{"keep"});
}

TEST(FindCompanionFile, PrefersExactNameThenOneDifferingInCase) {
  struct Row {
    std::string name;
    std::vector<std::string> present;
    std::string expected;
  };
  // An exact name wins over others. Among several that differ only in case, the lowest in byte
  // order is taken: "S" is 0x53 and "s" is 0x73, so "Skelvane.pdf" comes before "skelvane.PDF".
  // With no match, longer or shorter names included, the result is the name as asked for.
  const Row rows[] = {
      {"SKELVANE.INI", {"SKELVANE.INI", "skelvane.ini"}, "SKELVANE.INI"},
      {"SKELVANE.INI", {"skelvane.ini"}, "skelvane.ini"},
      {"SKELVANE.ldf", {"SKELVANE.LDF", "other.ldf"}, "SKELVANE.LDF"},
      {"SKELVANE.pdf", {"skelvane.PDF", "Skelvane.pdf"}, "Skelvane.pdf"},  // first in byte order
      {"SKELVANE.INI", {}, "SKELVANE.INI"},
      {"SKELVANE.INI", {"SKELVANE.INI.bak", "KELVANE.INI"}, "SKELVANE.INI"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name + " among " + std::to_string(row.present.size()) + " files");
    TempDir dir;
    for (const std::string& file : row.present) WriteFile(dir.File(file), "");
    EXPECT_EQ(FindCompanionFile(dir.Path(), row.name), dir.File(row.expected));
  }
  // A directory that cannot be listed is treated like one without a match: the path comes back
  // although nothing is there.
  EXPECT_EQ(FindCompanionFile("/no/such/dir/", "SKELVANE.INI"), "/no/such/dir/SKELVANE.INI");
}

TEST(FileQueries, AnswerForExistingAndMissingFiles) {
  TempDir dir;
  const std::string file = dir.File("a.txt");
  WriteFile(file, "a");
  WriteFile(dir.File("b.txt"), "a");
  EXPECT_TRUE(IsRegularFile(file));
  EXPECT_FALSE(IsRegularFile(dir.Path()));
  EXPECT_FALSE(IsRegularFile(dir.File("none")));
  EXPECT_TRUE(FileExists(file));
  EXPECT_TRUE(FileExists(dir.Path()));
  EXPECT_FALSE(FileExists(dir.File("none")));
  // Another spelling of the same path must be recognised, while b.txt with equal contents must
  // not: what counts is the file itself, not its text or its name.
  EXPECT_TRUE(SameFile(file, dir.Path() + "./a.txt"));
  EXPECT_FALSE(SameFile(file, dir.File("b.txt")));
  EXPECT_FALSE(SameFile(file, dir.File("none")));
  // Even equal paths are not the same file when nothing exists there.
  EXPECT_FALSE(SameFile(dir.File("none"), dir.File("none")));

  const std::string exe = ExecutablePath();
  EXPECT_TRUE(IsRegularFile(exe)) << exe;
  // DirectoryOf keeps the final separator, so cutting off its length leaves the bare file name.
  // The test program must be built under this name.
  EXPECT_EQ(exe.substr(DirectoryOf(exe).size()), "skelvane_tests");
}

}  // namespace
}  // namespace skelvane
