#include "kvdoor_cases.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace kvtest {
namespace {

std::string Column(long value) {
  std::string text = std::to_string(value);
  if (text.size() < 8) text.append(8 - text.size(), ' ');
  return text;
}

// scripts/cross-test.sh compares the door files a build for another CPU writes with this
// host's, byte for byte: with QN_KEEP_DOORS set to a folder, each case's door file is kept
// there under the name of its test.
void KeepDoor(const std::optional<std::string>& door) {
  const char* folder = std::getenv("QN_KEEP_DOORS");
  if (folder == nullptr || !door) return;
  const auto* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "." + test->name();
  std::replace(name.begin(), name.end(), '/', '.');
  std::ofstream(std::string(folder) + "/" + name + ".KV", std::ios::binary) << *door;
}

// scripts/windows.sh runs each case again with the Windows build, under Wine: with
// QN_KEEP_CASES set to a folder, each case is kept there in a folder of its test's name,
// with its files as the run found them (in/), its arguments (one a line) and what this
// build's run gave (stdout, exit-code, DOORFILE.KV where it wrote one).
std::string KeptCase() {
  const char* folder = std::getenv("QN_KEEP_CASES");
  if (folder == nullptr) return "";
  const auto* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "." + test->name();
  std::replace(name.begin(), name.end(), '/', '.');
  return std::string(folder) + "/" + name;
}

void KeepCaseBefore(const std::string& kept, const TempDir& dir, const std::vector<std::string>& args) {
  namespace fs = std::filesystem;
  fs::create_directories(kept);
  fs::copy(dir.path(), kept + "/in", fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  std::ofstream list(kept + "/args", std::ios::binary);
  for (const auto& arg : args) list << arg << "\n";
}

void KeepCaseAfter(const std::string& kept, const ProcessResult& result, const std::optional<std::string>& door) {
  std::ofstream(kept + "/stdout", std::ios::binary) << result.out;
  std::ofstream(kept + "/exit-code", std::ios::binary) << result.exitCode << "\n";
  if (door) std::ofstream(kept + "/DOORFILE.KV", std::ios::binary) << *door;
}

}  // namespace

std::string SetupFile(const std::string& path, const std::vector<int>& numbers) {
  std::vector<std::string> lines = {path};
  for (int n : numbers) lines.push_back(std::to_string(n));
  return DosLines(lines);
}

std::string DosLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

std::string DoorFile(const Door& d) {
  return d.name + "\r\n" + Column(d.ansi) + "ANSI? 1=yes,0=no,-1=unknown\r\n" + Column(d.ibm) +
         "IBM-Characters? 1=yes,0=no,-1=unknown\r\n" + Column(d.page) + "Page length, 0=unknown\r\n" +
         Column(d.baud) + "Baud rate\r\n" + Column(d.com) + "COM port, 0=local\r\n" + Column(d.minutes) +
         "Time left, in minutes, -1=unlimited\r\n";
}

std::string PcboardRecord(const std::string& speed, const std::string& name, char graphics, std::size_t size) {
  std::string record(std::max<std::size_t>(size, 58), ' ');
  record.replace(10, speed.size(), speed);
  record.replace(14, name.size(), name);
  record[57] = graphics;
  record.resize(size);
  return record;
}

void ExpectRun(const RunCase& c) {
  TempDir dir;
  std::vector<std::string> expectedNames;
  auto expect = [&](const std::string& path) {
    std::string top = path.substr(0, path.find('/'));
    if (std::find(expectedNames.begin(), expectedNames.end(), top) == expectedNames.end()) expectedNames.push_back(top);
  };
  // Folders first, so that files may be placed inside them.
  for (const auto& folder : c.folders) {
    dir.MakeFolder(folder);
    expect(folder);
  }
  for (const auto& [name, bytes] : c.files) {
    dir.Write(name, bytes);
    expect(name);
  }
  if (c.door && std::find(expectedNames.begin(), expectedNames.end(), "DOORFILE.KV") == expectedNames.end()) {
    expectedNames.push_back("DOORFILE.KV");
  }
  std::sort(expectedNames.begin(), expectedNames.end());

  const std::string kept = KeptCase();
  if (!kept.empty()) KeepCaseBefore(kept, dir, c.args);
  ProcessResult result = RunKvdoor(dir, c.args);
  EXPECT_EQ(result.out, c.out);
  EXPECT_EQ(result.exitCode, c.exitCode);
  EXPECT_EQ(result.err, c.err);
  bool doorIsFolder = std::find(c.folders.begin(), c.folders.end(), "DOORFILE.KV") != c.folders.end();
  if (!doorIsFolder) {
    const std::optional<std::string> door = dir.Read("DOORFILE.KV");
    EXPECT_EQ(door, c.door);
    KeepDoor(door);
    if (!kept.empty()) KeepCaseAfter(kept, result, door);
  } else if (!kept.empty()) {
    KeepCaseAfter(kept, result, std::nullopt);
  }
  EXPECT_EQ(dir.Names(), expectedNames);
}

}  // namespace kvtest
