#include <gtest/gtest.h>

#include <cstring>

#include "common/server_types.h"
#include "server/core/archive/archive_description_file.h"
#include "server/core/archive/archive_file.h"
#include "server/core/archive/archive_file_names.h"
#include "server/core/archive/archive_index.h"
#include "server/core/archive/archive_record_codec.h"
#include "server/core/archive/disk_history.h"
#include "tests/server/core/archive/archive_test_util.h"

namespace mv {
namespace {

using testing_archive::AtUnix;
using testing_archive::PushLe;
using testing_archive::ReadBytes;
using testing_archive::TempDir;
using testing_archive::WriteBytes;

constexpr ChannelID kChannel = 0x08000123;  // computer 1, low 27 bits 0x123
// 2024-01-02 03:04:05 UTC.
constexpr FileTime kT0 = AtUnix(1704164645);

uint32_t FloatBits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

std::vector<uint8_t> Encode(const ValueRecord& r, const ValueRecord& prev, uint64_t diff,
                            int32_t type = dstyReal32) {
  uint8_t out[kMaxRecordSize];
  const size_t n = EncodeRecord(r, prev, diff, type, out);
  return std::vector<uint8_t>(out, out + n);
}

TEST(ArchiveFileNames, NamesFollowTypeLetterAndLow27Bits) {
  EXPECT_EQ(DataFileName(dstyReal32, kChannel, kT0), "F0000123_20240102030405.HIS");
  EXPECT_EQ(DataFileName(dstyBoolean, 0xFFFFFFFF, kT0), "B7FFFFFF_20240102030405.HIS");
  EXPECT_EQ(DescriptionFileName(dstyUInteger8, 0xABC), "C0000ABC.DES");
  EXPECT_EQ(WorkingFileName(dstyInteger16, 0x10, kMergeSuffix), "W0000010_MERGE.HIS");
  EXPECT_EQ(IndexFileName("F0000123_20240102030405.HIS"), "F0000123_20240102030405.IDX");
  EXPECT_EQ(ParseArchiveStartTime("F0000123_20240102030405.HIS"), kT0);
  EXPECT_EQ(ParseArchiveStartTime("F0000123_INJECT.HIS"), 0u);
  EXPECT_EQ(ParseArchiveStartTime("F0000123_20241302030405.HIS"), 0u);  // month 13
  EXPECT_EQ(ParseArchiveStartTime("F0000123_2024010203040x.HIS"), 0u);
  // Leap day and the turn of a century round-trip.
  for (FileTime t : {AtUnix(951782400), AtUnix(946684799), AtUnix(4102444800)}) {
    EXPECT_EQ(ParseArchiveStartTime(DataFileName(dstyReal64, 1, t)), t);
  }
}

// The exact bytes of a data file and its index after one run with the
// first-value marker: marker record first, then the values.
TEST(ArchiveFileLayout, SmallRunHasExactBytes) {
  TempDir dir;
  CDiskHistory history(PosixArchiveFs::Instance(), dir.path());
  bool changed = false;
  history.RegisterChannel(kChannel, dstyReal32, &changed, dir.path(), 5242880, kTicksPerDay);
  const ValueRecord run[] = {{1.5f, kT0, kQualityGood},
                             {1.5f, kT0 + 10000, kQualityGood},
                             {2.0f, kT0 + 20000, kQualityGood}};
  bool first = true;
  FileTime last = 0;
  ASSERT_EQ(history.WriteValues(kChannel, dstyReal32, run, 3, 1, 0, false, false, &last, &first), 1);
  EXPECT_FALSE(first);
  EXPECT_EQ(last, kT0 + 20000);

  std::vector<uint8_t> data;
  PushLe(&data, kT0 - 1, 8);                    // block header: marker's time
  data.insert(data.end(), {0x0E, 0x1C});        // quality byte, value, absolute time
  PushLe(&data, 0, 4);
  PushLe(&data, kT0 - 1, 8);
  data.push_back(0x2C);                         // good, value, 32-bit difference
  PushLe(&data, FloatBits(1.5f), 4);
  PushLe(&data, 1, 4);
  data.insert(data.end(), {0x38, 0x01, 0x00});  // same value, 1 ms
  data.push_back(0x04);                         // same difference, new value
  PushLe(&data, FloatBits(2.0f), 4);
  // The file is named by the run's first value; the marker goes in first.
  const std::string name = dir.path() + "F0000123_20240102030405";
  EXPECT_EQ(ReadBytes(name + ".HIS"), data);

  std::vector<uint8_t> index;
  PushLe(&index, kT0 - 1, 8);
  PushLe(&index, kT0 + 20000, 8);
  PushLe(&index, data.size(), 4);
  index.insert(index.end(), {'D', 'I', 'D', 'X'});
  uint32_t check = 0;
  for (size_t i = 0; i < index.size(); i += 4) {
    check ^= index[i] | index[i + 1] << 8 | index[i + 2] << 16 | static_cast<uint32_t>(index[i + 3]) << 24;
  }
  PushLe(&index, check, 4);
  EXPECT_EQ(ReadBytes(name + ".IDX"), index);
}

TEST(ArchiveRecordCodec, EncodesTheShortestForm) {
  const ValueRecord none{0.0f, 0, kQualityGood};
  const ValueRecord prev{1.0f, kT0, kQualityGood};
  const ValueRecord prev_oos{1.0f, kT0, kQualityOutOfService};
  // Same value, good quality, same difference: one byte.
  EXPECT_EQ(Encode({1.0f, kT0 + 500, kQualityGood}, prev, 500), (std::vector<uint8_t>{0x00}));
  // 0x1C records 1 ms apart: the second has quality byte... no: the first
  // carries it; the second repeats it (bits 1) with a 2-byte ms difference.
  EXPECT_EQ(Encode({1.0f, kT0 + 10000, kQualityOutOfService}, prev_oos, 0),
            (std::vector<uint8_t>{0x39, 0x01, 0x00}));
  EXPECT_EQ(Encode({1.0f, kT0 + 20000, kQualityOutOfService},
                   {1.0f, kT0 + 10000, kQualityOutOfService}, 10000),
            (std::vector<uint8_t>{0x01}));
  struct Row {
    uint64_t difference;
    uint8_t time_bits;
    size_t size;
  } rows[] = {
      {65535ull * 10000, kTimeMillis16, 3},
      {65536ull * 10000, kTimeDifference32, 5},  // 655360000 fits 32 bits
      {15000, kTimeDifference32, 5},             // 1.5 ms
      {4300000000ull, kTimeAbsolute, 9},         // 430 s
  };
  for (const Row& row : rows) {
    const auto bytes = Encode({1.0f, kT0 + row.difference, kQualityGood}, prev, 0);
    EXPECT_EQ(bytes.size(), row.size) << row.difference;
    EXPECT_EQ(bytes[0] & kTimeBitsMask, row.time_bits) << row.difference;
  }
  // The first record of a block carries time and value in full.
  const auto first = Encode({1.0f, kT0, kQualityGood}, none, 0);
  EXPECT_EQ(first[0], kValueFollows | kTimeAbsolute);
  EXPECT_EQ(first.size(), 13u);
}

std::vector<uint8_t> Block(FileTime header, std::initializer_list<uint8_t> records) {
  std::vector<uint8_t> b;
  PushLe(&b, header, 8);
  b.insert(b.end(), records);
  return b;
}

TEST(ArchiveRecordCodec, DecodesNarrowTypes) {
  // Boolean: byte 1 and 0; Integer16: -5 as two bytes.
  std::vector<uint8_t> b = Block(kT0, {0x0C, 0x01});
  PushLe(&b, kT0, 8);
  b.insert(b.end(), {0x3C, 0x00, 0x01, 0x00});
  std::vector<ValueRecord> out;
  ASSERT_TRUE(DecodeBlockBytes(b.data(), b.size(), dstyBoolean, &out));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].value, 1.0f);
  EXPECT_EQ(out[1].value, 0.0f);
  EXPECT_EQ(out[1].time, kT0 + 10000);

  std::vector<uint8_t> w = Block(kT0, {0x0C, 0xFB, 0xFF});
  PushLe(&w, kT0, 8);
  out.clear();
  ASSERT_TRUE(DecodeBlockBytes(w.data(), w.size(), dstyInteger16, &out));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].value, -5.0f);
  EXPECT_EQ(StoredValue(7.6f, dstyInteger16), 8.0f);
  EXPECT_EQ(StoredValue(1e6f, dstyInteger16), 32767.0f);
  EXPECT_EQ(StoredValue(-3.0f, dstyUInteger8), 0.0f);
}

TEST(ArchiveRecordCodec, InvalidRecordDiscardsTheWholeBlock) {
  struct Row {
    const char* what;
    std::vector<uint8_t> records;
  } rows[] = {
      {"quality as previous first", {0x0D, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"time repeat first", {0x04, 0, 0, 0, 0}},
      {"no value first", {0x08, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"quality bits 3", {0x0F, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"time bits 0x10", {0x14, 0, 0, 0, 0}},
      {"truncated time", {0x0C, 0, 0, 0, 0, 1, 2, 3}},
      {"flag bit 6", {0x4C, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"flag bit 7", {0x8C, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
      // A torn record overwritten by later ones: not the block's end.
      {"byte after filler", {0x0C, 0, 0, 0x80, 0x3F, 1, 2, 3, 4, 5, 6, 7, 8, 0xFF, 0x12}},
  };
  for (const Row& row : rows) {
    std::vector<uint8_t> b;
    PushLe(&b, kT0, 8);
    b.insert(b.end(), row.records.begin(), row.records.end());
    std::vector<ValueRecord> out{{9.0f, 1, 0}};
    EXPECT_FALSE(DecodeBlockBytes(b.data(), b.size(), dstyReal32, &out)) << row.what;
    EXPECT_EQ(out.size(), 1u) << row.what;
  }
  // A valid record followed by filler decodes; the filler ends the block.
  std::vector<uint8_t> ok = Block(kT0, {0x0C, 0, 0, 0x80, 0x3F});
  PushLe(&ok, kT0, 8);
  ok.insert(ok.end(), {0xFF, 0xFF});
  std::vector<ValueRecord> out;
  ASSERT_TRUE(DecodeBlockBytes(ok.data(), ok.size(), dstyReal32, &out));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].time, kT0 + 0);
}

TEST(ArchiveIndexCheck, RejectsBrokenIndexes) {
  auto make = [](std::vector<FileTime> times, uint32_t size) {
    ArchiveIndex index;
    index.Reset(times[0]);
    for (size_t k = 0; k < times.size(); ++k) index.SetEntry(k, times[k]);
    index.set_data_size(size);
    return index.Serialize();
  };
  const auto good = make({kT0, kT0 + 5}, 100);
  EXPECT_EQ(good.size(), 28u);
  size_t blocks = 0;
  EXPECT_TRUE(CheckIndexBytes(good.data(), good.size(), &blocks));
  EXPECT_EQ(blocks, 1u);
  EXPECT_FALSE(CheckIndexBytes(good.data(), 27));
  EXPECT_FALSE(CheckIndexBytes(make({kT0, kT0 - 1}, 100).data(), 28));  // steps back
  const auto jump = make({kT0, kT0 + ArchiveIndex::kMaxTimeStep + 1}, 100);
  EXPECT_FALSE(CheckIndexBytes(jump.data(), jump.size()));
  auto flipped = good;
  flipped[3] ^= 1;
  EXPECT_FALSE(CheckIndexBytes(flipped.data(), flipped.size()));
}

class ArchiveFileIndexTest : public ::testing::Test {
 protected:
  // A data file of `blocks` full blocks plus `tail` bytes, each block with
  // one record at its header time.
  void MakeData(size_t blocks, size_t tail) {
    std::vector<uint8_t> bytes;
    for (size_t k = 0; k < blocks; ++k) {
      std::vector<uint8_t> b = Block(kT0 + k * 100, {0x04, 0, 0, 0x80, 0x3F});
      PushLe(&b, 0, 0);
      b.resize(kArchiveBlockSize, 0xFF);
      b[8] = 0x0C;
      std::vector<uint8_t> rec;
      PushLe(&rec, kT0 + k * 100, 8);
      std::copy(rec.begin(), rec.end(), b.begin() + 13);
      bytes.insert(bytes.end(), b.begin(), b.end());
    }
    std::vector<uint8_t> t;
    PushLe(&t, kT0 + blocks * 100, 8);
    t.resize(tail, 0);
    bytes.insert(bytes.end(), t.begin(), t.end());
    WriteBytes(file_.DataPath(), bytes);
    size_ = static_cast<int64_t>(bytes.size());
  }
  bool Load() {
    auto data = location_.fs->OpenRead(file_.DataPath());
    return file_.LoadIndex(data.get(), size_);
  }

  TempDir dir_;
  ArchiveLocation location_{&PosixArchiveFs::Instance(), dir_.path()};
  CArchiveFile file_{&location_, "F0000123_20240102030405.HIS", dstyReal32};
  int64_t size_ = 0;
};

TEST_F(ArchiveFileIndexTest, LoneHeaderAtTheEndIsNoBlock) {
  MakeData(3, 8);
  ASSERT_TRUE(Load());
  EXPECT_EQ(file_.index().blocks(), 3u);
  EXPECT_EQ(file_.index().last_time(), kT0 + 200);
  // Written at once, and valid for the next load.
  const auto written = ReadBytes(file_.IndexPath());
  EXPECT_TRUE(CheckIndexBytes(written.data(), written.size()));
  MakeData(3, 9);
  ASSERT_TRUE(Load());
  EXPECT_EQ(file_.index().blocks(), 4u);
}

TEST_F(ArchiveFileIndexTest, BrokenOrStaleIndexIsRebuilt) {
  MakeData(1, 0);
  ASSERT_TRUE(Load());
  const auto good = ReadBytes(file_.IndexPath());
  ASSERT_EQ(good.size(), 28u);
  // A valid 28-byte index describing one block is kept as it is (seen by
  // an earlier first time that the data file does not hold).
  auto marked = good;
  marked[0] ^= 0x80;
  marked[24] ^= 0x80;  // keeps the check word right
  ASSERT_LT(testing_archive::GetLe(marked, 0), kT0);
  WriteBytes(file_.IndexPath(), marked);
  ASSERT_TRUE(Load());
  EXPECT_LT(file_.index().entry(0), kT0);
  // 27 bytes, or a recorded size one off from the data file: rebuilt.
  for (int variant = 0; variant < 2; ++variant) {
    auto broken = good;
    if (variant == 0) {
      broken.pop_back();
    } else {
      broken[16] += 1;
      broken[24] ^= 1;  // keep the check word right so only the size is off
    }
    WriteBytes(file_.IndexPath(), broken);
    ASSERT_TRUE(Load());
    EXPECT_EQ(ReadBytes(file_.IndexPath()), good) << variant;
  }
}

TEST(ArchiveFileAppend, RecordThatDoesNotFitStartsTheNextBlock) {
  TempDir dir;
  ArchiveLocation location{&PosixArchiveFs::Instance(), dir.path()};
  CArchiveFile file(&location, "F0000123_20240102030405.HIS", dstyReal32);
  file.ResetIndex();
  auto data = location.fs->OpenWrite(file.DataPath());
  ArchiveWriteState state;
  state.Clear();
  // After the 13-byte first record, records of 9 bytes (new value, a new
  // 4-byte difference each): 225 of them end at byte 2046, and the next
  // would end 7 bytes past the block.
  std::vector<ValueRecord> records;
  FileTime t = kT0;
  for (int i = 0; i < 300; ++i) {
    records.push_back({static_cast<float>(i), t, kQualityGood});
    t += 15000 + static_cast<FileTime>(i);
  }
  size_t pos = 0;
  ASSERT_EQ(file.AppendValues(*data, state, records.data(), records.size(), &pos), 1);
  EXPECT_EQ(state.data_size, 2048);
  const size_t in_first = pos;
  EXPECT_EQ(in_first, 226u);
  ASSERT_EQ(file.AppendValues(*data, state, records.data(), records.size(), &pos), 1);
  EXPECT_EQ(pos, records.size());
  const auto bytes = ReadBytes(file.DataPath());
  std::vector<ValueRecord> first, second;
  ASSERT_TRUE(DecodeBlockBytes(bytes.data(), 2048, dstyReal32, &first));
  EXPECT_EQ(first.size(), in_first);
  EXPECT_EQ(bytes[2047], 0xFF);
  uint64_t header = 0;
  std::memcpy(&header, bytes.data() + 2048, 8);
  EXPECT_EQ(header, records[in_first].time);
  ASSERT_TRUE(DecodeBlockBytes(bytes.data() + 2048, bytes.size() - 2048, dstyReal32, &second));
  EXPECT_EQ(first.size() + second.size(), records.size());
  EXPECT_EQ(second.back().value, 299.0f);
  EXPECT_EQ(file.index().blocks(), 2u);
  EXPECT_EQ(file.index().last_time(), records.back().time);
}

}  // namespace
}  // namespace mv

namespace mv {
namespace {

// A channel defined again as it was finds its description file unchanged
// and leaves it alone; a changed definition replaces it.
TEST(ArchiveDescriptionFile, OnlyAChangedDefinitionIsWritten) {
  TempDir dir;
  testing_archive::FaultyFs fs;
  ChannelDefinition d;
  d.id = kChannel;
  d.name = "Load";
  d.data_type = dstyReal32;
  const std::string folder = dir.path();
  ASSERT_TRUE(WriteDescriptionFile(fs, folder, kChannel, d));
  const size_t first = fs.journal.size();
  ASSERT_GT(first, 0u);
  ASSERT_TRUE(WriteDescriptionFile(fs, folder, kChannel, d));
  EXPECT_EQ(fs.journal.size(), first) << "the same definition was written again";
  d.units = "kN";
  ASSERT_TRUE(WriteDescriptionFile(fs, folder, kChannel, d));
  EXPECT_GT(fs.journal.size(), first);
  EXPECT_NE(ReadBytes(folder + DescriptionFileName(dstyReal32, kChannel)).size(), 0u);
}

}  // namespace
}  // namespace mv
