/*
 * Checks the record and text file layer against a fresh temporary folder. Each fixture builds a
 * DosFiles rooted in its own TempDir, and RecordFile, TextFile, Replace and Stage all work through
 * it. Failures come back either as DOS codes returned by the Try methods and Erase, or as RunError
 * codes raised by the other calls. Assigning a hook to files.inject makes a chosen operation on a
 * chosen file fail with an errno, and the tests expect that errno mapped to a DOS code. The
 * Replace and Stage tests check that a rewrite either lands whole or leaves the old file and no
 * stray directory entries.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

#include "data_test_support.h"
#include "dosfs/folder_lock.h"
#include "platform/dos_file.h"
#include "platform/text_file.h"

namespace qn {
namespace {

using namespace testing_support;

// Record size for every RecordFile here; RecordCount and Position count in these units, so a
// 25-byte file holds 2 records.
constexpr std::size_t kRec = 10;

// A whole record with every byte set to fill, so records written in order can be told apart by
// their contents.
Bytes Record(uint8_t fill) { return Bytes(kRec, fill); }

// files is built from dir's path, so dir must stay declared first, since members are initialised
// in declaration order.
struct DosFileTest : ::testing::Test {
  TempDir dir;
  DosFiles files{dir.path()};
};

TEST_F(DosFileTest, OpenFailsWithTheDosCode) {
  WriteBytes(dir / "RO.QN", Record(1));
  MakeReadOnly(dir / "RO.QN");  // read-only even when the tests run as root
  std::filesystem::create_directory(dir / "DIR.QN");
  WriteBytes(dir / "OK.QN", Record(1));

  // A DosFiles whose folder does not exist: opening any name in it gives the path error, not the
  // file-not-found error.
  DosFiles nowhere{dir / "missing-folder"};
  RecordFile inMissingFolder(nowhere, "X.QN", kRec);
  EXPECT_EQ(inMissingFolder.TryOpen(), dos::kPathNotFound);

  // One case per outcome of TryOpen; a directory with a file's name is refused as access denied,
  // like the read-only file, and only OK.QN opens.
  const struct {
    const char* name;
    int code;
  } cases[] = {{"MISSING.QN", dos::kFileNotFound}, {"RO.QN", dos::kAccessDenied}, {"DIR.QN", dos::kAccessDenied},
               {"OK.QN", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordFile f(files, c.name, kRec);
    EXPECT_EQ(f.TryOpen(), c.code);
    // isOpen must follow the returned code, so a failed TryOpen leaves the file closed.
    EXPECT_EQ(f.isOpen(), c.code == 0);
  }

  // The first Open of OK.QN fails with EMFILE, which must come back as the too-many-open-files
  // code.
  files.inject = FailNth(FileOp::Open, "OK.QN", 1, EMFILE);
  RecordFile noHandle(files, "OK.QN", kRec);
  EXPECT_EQ(noHandle.TryOpen(), dos::kTooManyOpenFiles);
}

TEST_F(DosFileTest, UntestedFailuresAreRunErrorsAtTheCaller) {
  RecordFile f(files, "MISSING.QN", kRec);
  // The expected offset is the line of f.Open(), two lines below, because the RunError records
  // where the caller made the failing call.
  const int line = __LINE__ + 2;
  try {
    f.Open();
    FAIL() << "no run-time error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), dos::kFileNotFound);
    EXPECT_EQ(e.where().offset, line);
  }
  Bytes buf(kRec);
  // A Read after the failed Open raises a code of its own, not a repeat of the open error.
  EXPECT_EQ(RunErrorOf([&] { f.Read(buf); }), dos::kFileNotOpen);
}

TEST_F(DosFileTest, EmptyFileIsAtEndAndCannotBeRead) {
  WriteBytes(dir / "E.QN", {});
  RecordFile f(files, "E.QN", kRec);
  ASSERT_EQ(f.TryOpen(), 0);
  EXPECT_EQ(f.RecordCount(), 0);
  EXPECT_TRUE(f.Eof());
  Bytes buf(kRec);
  // Eof holds at once on a 0-byte file, and a read there is a disk read error rather than an empty
  // record.
  EXPECT_EQ(RunErrorOf([&] { f.Read(buf); }), dos::kDiskReadError);
}

TEST_F(DosFileTest, PartialLastRecordIsNotCountedButIsNotTheEndEither) {
  Bytes content = Record(1);
  const Bytes second = Record(2);
  content.insert(content.end(), second.begin(), second.end());
  // Five bytes of 3 after two whole records make 25 bytes, which still count as 2 records.
  content.insert(content.end(), 5, 3);  // half a record
  WriteBytes(dir / "P.QN", content);

  RecordFile f(files, "P.QN", kRec);
  f.Open();
  EXPECT_EQ(f.RecordCount(), 2);
  Bytes buf(kRec);
  f.Read(buf);
  f.Read(buf);
  EXPECT_EQ(buf, Record(2));
  EXPECT_EQ(f.Position(), 2);
  EXPECT_FALSE(f.Eof());  // bytes, not records, are compared
  // The third read finds only 5 of the 10 bytes and fails the same way as a read at the true end.
  EXPECT_EQ(RunErrorOf([&] { f.Read(buf); }), dos::kDiskReadError);
}

TEST_F(DosFileTest, WriteOverwritesAtThePositionAndAppendsAtTheEnd) {
  RecordFile f(files, "W.QN", kRec);
  f.Create();
  for (uint8_t i = 1; i <= 3; ++i) f.Write(Record(i));
  // Seeking to record 1 makes the next Write replace bytes 10 to 19 in place and move the position
  // on to 2.
  f.Seek(1);
  f.Write(Record(9));
  EXPECT_EQ(f.Position(), 2);
  // Seeking to RecordCount, here 3, puts the next Write at the end, growing the file to 4 records.
  f.Seek(f.RecordCount());
  f.Write(Record(4));
  f.Seek(7);  // beyond the end: no error until a read
  EXPECT_TRUE(f.Eof());
  Bytes buf(kRec);
  EXPECT_EQ(RunErrorOf([&] { f.Read(buf); }), dos::kDiskReadError);
  f.Close();

  // Expected bytes after the overwrite and the append: fills 1, 9, 3 and 4, ten bytes each.
  Bytes expected;
  for (uint8_t fill : {1, 9, 3, 4}) {
    const Bytes r = Record(fill);
    expected.insert(expected.end(), r.begin(), r.end());
  }
  EXPECT_EQ(ReadBytes(dir / "W.QN"), expected);

  f.Create();  // empties an existing file
  f.Close();
  EXPECT_EQ(std::filesystem::file_size(dir / "W.QN"), 0u);
}

TEST_F(DosFileTest, FullDiskAndReadOnlyFileAreRunErrors) {
  // Only the second Write to W.QN fails, so the first record is already on disk when the disk
  // fills.
  files.inject = FailNth(FileOp::Write, "W.QN", 2, ENOSPC);
  RecordFile f(files, "W.QN", kRec);
  f.Create();
  f.Write(Record(1));
  EXPECT_EQ(RunErrorOf([&] { f.Write(Record(2)); }), dos::kDiskWriteError);
  f.Close();
  // The failed write adds nothing, and the file keeps just the first record.
  EXPECT_EQ(ReadBytes(dir / "W.QN"), Record(1));

  MakeReadOnly(dir / "W.QN");
  RecordFile again(files, "W.QN", kRec);
  // Create on a read-only file is refused without emptying it, so the old record survives.
  EXPECT_EQ(RunErrorOf([&] { again.Create(); }), dos::kAccessDenied);
  EXPECT_EQ(ReadBytes(dir / "W.QN"), Record(1));
}

TEST_F(DosFileTest, EraseReportsWhatItCouldNotDo) {
  WriteBytes(dir / "A.QN", Record(1));
  WriteBytes(dir / "RO.QN", Record(1));
  MakeReadOnly(dir / "RO.QN");
  // Erase returns codes instead of raising them; erasing the same name a second time gives file
  // not found.
  EXPECT_EQ(files.Erase("A.QN"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "A.QN"));
  EXPECT_EQ(files.Erase("A.QN"), dos::kFileNotFound);
  EXPECT_EQ(files.Erase("RO.QN"), dos::kAccessDenied);
  EXPECT_TRUE(std::filesystem::exists(dir / "RO.QN"));
}

// A whole-file rewrite lands completely or not at all.
struct ReplaceFileTest : DosFileTest {
  const Bytes oldContent = BytesOf("old contents");
  const Bytes newContent = BytesOf("the new contents");
  void SetUp() override {
    WriteBytes(dir / "G.QN", oldContent);
    // Permissions of 0640 let the next test see whether Replace carried them over to the rewritten
    // file.
    std::filesystem::permissions(dir / "G.QN", std::filesystem::perms(0640));
  }
  // G.QN alone, and the writers' lock's own entry where the system needs one.
  bool NoLeftovers() const {
    // Walks the folder and fails on any entry but G.QN and the lock entry, so any file left behind
    // by a Replace or a dropped stage is caught.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      if (e.path().filename() != "G.QN" && e.path().filename() != dosfs::kWritersLockEntry) return false;
    return true;
  }
};

TEST_F(ReplaceFileTest, ReplacesTheContentsAndKeepsThePermissions) {
  files.Replace("G.QN", newContent);
  EXPECT_EQ(ReadBytes(dir / "G.QN"), newContent);
  EXPECT_EQ(std::filesystem::status(dir / "G.QN").permissions(), std::filesystem::perms(0640));
  EXPECT_TRUE(NoLeftovers());

  // Replace also creates a file that did not exist before.
  files.Replace("NEW.QN", newContent);
  EXPECT_EQ(ReadBytes(dir / "NEW.QN"), newContent);
}

TEST_F(ReplaceFileTest, AFailureLeavesTheOldFileWhole) {
  const struct {
    FileOp op;
    int err;
    int code;
  } cases[] = {{FileOp::Create, EMFILE, dos::kTooManyOpenFiles},
               {FileOp::Write, ENOSPC, dos::kDiskWriteError},
               {FileOp::Sync, EIO, dos::kDiskWriteError},
               {FileOp::Rename, EACCES, dos::kAccessDenied}};
  // Each case fails the first call of one step Replace takes (Create, Write, Sync or Rename) and
  // expects the mapped DOS code, the old contents and no stray entries.
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.op));
    // Assigning inject replaces the previous case's hook, so each case fails only its own step.
    files.inject = FailNth(c.op, "G.QN", 1, c.err);
    EXPECT_EQ(RunErrorOf([&] { files.Replace("G.QN", newContent); }), c.code);
    EXPECT_EQ(ReadBytes(dir / "G.QN"), oldContent);
    EXPECT_TRUE(NoLeftovers());
  }
}

// Several files can be prepared first and put in place later: nothing shows before
// Commit, and a staged file dropped without one leaves no trace.
TEST_F(ReplaceFileTest, AStagedFileTakesThePlaceOfTheOldOnlyOnCommit) {
  {
    // Dropping staged at the end of this block without Commit must leave G.QN as it was and remove
    // whatever Stage wrote.
    StagedFile staged = files.Stage("G.QN", newContent);
    EXPECT_EQ(ReadBytes(dir / "G.QN"), oldContent);
  }
  EXPECT_EQ(ReadBytes(dir / "G.QN"), oldContent);
  EXPECT_TRUE(NoLeftovers());

  StagedFile staged = files.Stage("G.QN", newContent);
  staged.Commit();
  EXPECT_EQ(ReadBytes(dir / "G.QN"), newContent);
  EXPECT_TRUE(NoLeftovers());
}

TEST_F(ReplaceFileTest, ReadOnlyFileAndMissingFolderFailAsCreateWould) {
  MakeReadOnly(dir / "G.QN");
  // Replace is refused on a read-only target just as Create is, and the target keeps its old
  // contents.
  EXPECT_EQ(RunErrorOf([&] { files.Replace("G.QN", newContent); }), dos::kAccessDenied);
  EXPECT_EQ(ReadBytes(dir / "G.QN"), oldContent);

  DosFiles nowhere{dir / "missing-folder"};
  // A missing folder gives the path error, as TryOpen did in the first test.
  EXPECT_EQ(RunErrorOf([&] { nowhere.Replace("G.QN", newContent); }), dos::kPathNotFound);
}

struct TextFileTest : DosFileTest {};

TEST_F(TextFileTest, AppendNeedsAnExistingFileAndLinesEndInCrLf) {
  TextFile log(files, "LOG.TXT");
  // TryAppend on a missing file fails rather than creating it.
  EXPECT_EQ(log.TryAppend(), dos::kFileNotFound);
  log.Create();
  log.WriteLine("first");
  log.Close();
  ASSERT_EQ(log.TryAppend(), 0);
  log.WriteLine("second");
  log.Close();
  // WriteLine ends each line with CR LF, and the append writes after what Create left.
  EXPECT_EQ(ReadBytes(dir / "LOG.TXT"), BytesOf("first\r\nsecond\r\n"));
}

TEST_F(TextFileTest, AppendCutsAtTheFirstCtrlZInTheLast128Bytes) {
  const std::string early = "a\x1A" + std::string(200, 'x');  // more than 128 bytes before the end
  const struct {
    std::string before;
    std::string after;
  } cases[] = {
      {"text\r\n\x1A", "text\r\nnew\r\n"},
      {"text\x1A" "junk\x1A", "textnew\r\n"},
      {early, early + "new\r\n"},
      {early + "\x1A\x1A", early + "new\r\n"},
  };
  // The first Ctrl-Z in the last 128 bytes and everything after it are cut before the new line
  // goes on; case 2 loses "junk" as well, and the early Ctrl-Z in cases 3 and 4 lies more than 128
  // bytes from the end, so it stays.
  for (const auto& c : cases) {
    WriteBytes(dir / "LOG.TXT", BytesOf(c.before));
    TextFile log(files, "LOG.TXT");
    ASSERT_EQ(log.TryAppend(), 0);
    log.WriteLine("new");
    log.Close();
    EXPECT_EQ(ReadBytes(dir / "LOG.TXT"), BytesOf(c.after));
  }
}

TEST_F(TextFileTest, FullDiskAtCloseAndReadOnlyLog) {
  // WriteLine does not raise the failure of the first write; it comes at Close, when the line
  // reaches the disk.
  files.inject = FailNth(FileOp::Write, "LOG.TXT", 1, ENOSPC);
  TextFile log(files, "LOG.TXT");
  log.Create();
  log.WriteLine("lost");
  EXPECT_EQ(RunErrorOf([&] { log.Close(); }), dos::kDiskWriteError);

  MakeReadOnly(dir / "LOG.TXT");
  // On a read-only log TryAppend returns the code while Create raises it.
  EXPECT_EQ(log.TryAppend(), dos::kAccessDenied);
  EXPECT_EQ(RunErrorOf([&] { log.Create(); }), dos::kAccessDenied);
}

}  // namespace
}  // namespace qn
