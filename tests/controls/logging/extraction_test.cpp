/*
 * Runs the extractor against archives held in memory and compares the files it writes byte for
 * byte. The fixture wires a fake reader, a temporary folder, two channels and a time range into
 * one extractor; each test changes a setting or the archives, calls Extract and reads the file
 * back. The extractor keeps its settings between calls, so a test that tries several faults has to
 * undo one before it sets the next. Refused or failed extractions must leave an earlier file as it
 * was.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "common/locale_info.h"
#include "common/time_format.h"
#include "controls/logging/extraction_file.h"
#include "controls/logging/vx_extractor.h"
#include "platform/file_util.h"
#include "tests/testing/temp_dir.h"

namespace mv {
namespace {

constexpr int64_t kT0 = 134'000'000'000'000'000;  // a stamp in 2025
// Stamps count units of 100 ns, so 10'000'000 of them make a second.
constexpr int64_t kSecond = 10'000'000;

// Archives held in memory; gives every stored value, whatever the range,
// so the extraction's own range check is seen.
class FakeArchives final : public ArchiveReader {
 public:
  HRESULT ReadArchive(int32_t channel, int64_t, int64_t, ArchivedChannel* out) override {
    // A failure ends the whole extraction, while an unknown channel is only left out, so the two
    // need different answers.
    if (failing == channel) return E_FAIL;
    auto it = archives.find(channel);
    if (it == archives.end()) return kUnknownArchiveChannel;
    *out = it->second;
    return S_OK;
  }
  std::map<int32_t, ArchivedChannel> archives;
  int32_t failing = -1;
};

std::string Stamp(int64_t t) { return FileTimeToText(static_cast<FileTime>(t), LocaleInfo{}); }

std::string Read(const std::string& path) {
  std::string text;
  std::string error;
  if (ReadWholeFile(path, 1 << 20, &text, &error) != ReadResult::kOk) return "<none>";
  return text;
}

class ExtractionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The range set below runs from 0 to 5 s after kT0. Each channel has one value outside it:
    // channel 1 a second too early, channel 2 four seconds too late.
    archives.archives[1] = {"Strain\tA", {{kT0 - kSecond, 9.0}, {kT0, 1.5}, {kT0 + kSecond, 2.0}}};
    archives.archives[2] = {"Force", {{kT0, -3.0}, {kT0 + 2 * kSecond, 4.25},
                                      {kT0 + 9 * kSecond, 7.0}}};
    extractor.SetArchiveReader(&archives);
    extractor.SetChannelList({1, 2});
    extractor.SetTimeRange(kT0, kT0 + 5 * kSecond);
    extractor.SetOutputFolder(folder.path());
    extractor.SetDataName("run1");
  }
  std::string Path() const { return folder.path() + "/run1.txt"; }

  ScopedTempDir folder{"extract"};
  // Declared before the extractor, which is given its address in SetUp, so it is destroyed after
  // the extractor.
  FakeArchives archives;
  VXExtractor extractor;
  ExtractionReport report;
  std::string error;
};

TEST_F(ExtractionTest, WritesTheValuesInRangeOneLinePerStamp) {
  ASSERT_EQ(S_OK, extractor.Extract(&report, &error)) << error;
  EXPECT_EQ(Path(), report.path);
  // Counts the channels, not the three lines, which are the merged stamps of both: 0 and 1 s from
  // channel 1, 0 and 2 s from channel 2.
  EXPECT_EQ(2u, report.written);
  EXPECT_TRUE(report.skipped.empty());
  // The name's tab becomes a blank; values before and after the range are
  // left out; a channel without a value at a stamp leaves its cell empty.
  EXPECT_EQ("Time\tStrain A\tForce\n" +
                Stamp(kT0) + "\t1.5\t-3\n" +
                Stamp(kT0 + kSecond) + "\t2\t\n" +
                Stamp(kT0 + 2 * kSecond) + "\t\t4.25\n",
            Read(Path()));
}

TEST_F(ExtractionTest, CsvSeparatesByCommasAndQuotesWhereAFieldNeedsIt) {
  archives.archives[1].name = "Load, \"left\"";
  extractor.SetFileType(static_cast<int32_t>(ExtractionFormat::kCsv));
  ASSERT_EQ(S_OK, extractor.Extract(&report, &error)) << error;
  EXPECT_EQ(folder.path() + "/run1.csv", report.path);
  // How a stamp is written depends on the locale settings, so the expected cell gets quotes only
  // if the stamp holds a comma or a quote. Quotes inside are not doubled here; the channel name in
  // the header covers that case.
  const auto field = [](const std::string& text) {
    return text.find_first_of(",\"") == std::string::npos ? text : "\"" + text + "\"";
  };
  EXPECT_EQ("Time,\"Load, \"\"left\"\"\",Force\r\n" +
                field(Stamp(kT0)) + ",1.5,-3\r\n" +
                field(Stamp(kT0 + kSecond)) + ",2,\r\n" +
                field(Stamp(kT0 + 2 * kSecond)) + ",,4.25\r\n",
            Read(report.path));
  EXPECT_FALSE(std::filesystem::exists(Path()));
}

// Channels the server no longer knows are left out and named; the others
// are written. Only when it knows none is nothing written.
TEST_F(ExtractionTest, ChannelsTheServerDoesNotKnowAreLeftOutAndNamed) {
  extractor.SetChannelList({7, 2, 8});
  ASSERT_EQ(S_OK, extractor.Extract(&report, &error)) << error;
  EXPECT_EQ(1u, report.written);
  EXPECT_EQ((std::vector<int32_t>{7, 8}), report.skipped);
  EXPECT_EQ("Time\tForce\n" + Stamp(kT0) + "\t-3\n" + Stamp(kT0 + 2 * kSecond) + "\t4.25\n",
            Read(Path()));

  // With no known channel left the call fails, and the file of the extraction above stays in
  // place.
  extractor.SetChannelList({7, 8});
  EXPECT_EQ(E_FAIL, extractor.Extract(&report, &error));
  EXPECT_NE(std::string::npos, error.find("none of the channels")) << error;
  EXPECT_EQ("Time\tForce\n" + Stamp(kT0) + "\t-3\n" + Stamp(kT0 + 2 * kSecond) + "\t4.25\n",
            Read(Path()));
}

TEST_F(ExtractionTest, WithoutAnOutputFolderWritesIntoTheDefaultOne) {
  extractor.SetOutputFolder("");
  extractor.SetDefaultOutputFolder(folder.path());
  ASSERT_EQ(S_OK, extractor.Extract(&report, &error)) << error;
  EXPECT_EQ(Path(), report.path);
}

TEST_F(ExtractionTest, RefusesDataNamesThatAreNoPlainFileName) {
  ASSERT_TRUE(WriteFileAtomically(Path(), "old", &error));
  for (const char* name : {"", ".", "..", "../run1", "a/b", "a\\b", "line\nbreak"}) {
    SCOPED_TRACE(name);
    extractor.SetDataName(name);
    error.clear();
    EXPECT_EQ(E_INVALIDARG, extractor.Extract(&report, &error));
    EXPECT_NE(std::string::npos, error.find("data name"));
  }
  EXPECT_EQ("old", Read(Path()));
  // A single entry shows that the refused names left no other file in the folder, not even a
  // temporary one.
  EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(folder.path()),
                             std::filesystem::directory_iterator()));
  // Two dots are refused only as the whole name or as part of a path, not inside a plain name.
  EXPECT_TRUE(IsValidDataName("run..1"));
}

// Goes through the faults one at a time: a failing channel, no reader, a range that ends one unit
// before it starts, an unknown file type and a missing folder. Each is put right before the next,
// so that the result belongs to one cause.
TEST_F(ExtractionTest, FailuresLeaveTheEarlierFileWhole) {
  ASSERT_TRUE(WriteFileAtomically(Path(), "old", &error));
  archives.failing = 2;
  EXPECT_EQ(E_FAIL, extractor.Extract(&report, &error));
  EXPECT_NE(std::string::npos, error.find("channel 2"));
  extractor.SetArchiveReader(nullptr);
  EXPECT_EQ(E_FAIL, extractor.Extract(&report, &error));
  extractor.SetArchiveReader(&archives);
  archives.failing = -1;
  extractor.SetTimeRange(kT0, kT0 - 1);
  EXPECT_EQ(E_INVALIDARG, extractor.Extract(&report, &error));
  extractor.SetTimeRange(kT0, kT0);
  extractor.SetFileType(2);
  EXPECT_EQ(E_INVALIDARG, extractor.Extract(&report, &error));
  EXPECT_NE(std::string::npos, error.find("file type")) << error;
  extractor.SetFileType(0);
  extractor.SetOutputFolder(folder.path() + "/missing");
  EXPECT_EQ(E_FAIL, extractor.Extract(&report, &error));
  EXPECT_EQ("old", Read(Path()));
}

}  // namespace
}  // namespace mv
