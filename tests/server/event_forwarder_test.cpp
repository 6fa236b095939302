// A value event written straight into its frame carries the bytes of the
// argument list the forwarder builds for the same values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "common/server_types.h"
#include "interfaces/data_share_events.h"
#include "platform/rpc/rpc_argument_bytes.h"
#include "server/event_forwarder.h"

namespace mv {
namespace {

// Keeps the bytes of each event's arguments, however they were posted.
class BytesSink final : public EventSink {
 public:
  // One event as it was posted, with its arguments already serialized, so that both ways of
  // posting can be compared byte by byte.
  struct Posted {
    DispId dispid;
    std::vector<uint8_t> bytes;
  };
  // Events are expected to be posted. One that came through here would not be recorded, and the
  // count of two in the test would fail.
  HRESULT Invoke(DispId, const ArgumentList&) override { return E_NOTIMPL; }
  // Serializes at once and reports completion before returning, so nothing is pending when the
  // test looks at `posted`.
  void PostKeepingHeld(DispId dispid, ArgumentList* args, EventDone done) override {
    ByteWriter out;
    WriteArguments(*args, &out);
    posted.push_back({dispid, out.Take()});
    if (done) done(S_OK);
  }
  void PostWrittenHeld(DispId dispid, const ArgumentBytes& args, EventDone done) override {
    std::vector<uint8_t> bytes = {7};  // appended behind what is there
    args.AppendTo(&bytes);
    // With the leading byte in place, the total also checks that size() tells exactly how many
    // bytes AppendTo adds.
    EXPECT_EQ(1 + args.size(), bytes.size());
    bytes.erase(bytes.begin());
    posted.push_back({dispid, std::move(bytes)});
    if (done) done(S_OK);
  }
  std::vector<Posted> posted;
};

TEST(EventForwarderTest, ValuesWrittenFromTheirArraysAreTheBytesOfTheirArgumentList) {
  // Covers a repeated identifier and identifiers with the top bit set. The values below add
  // negative zero, infinity and NaN, which comparing bytes can tell apart where comparing numbers
  // cannot.
  const std::vector<ChannelID> ids = {1, 1, 0x80000001u, 0xFFFFFFFFu};
  const std::vector<float> values = {1.5f, -0.0f, std::numeric_limits<float>::infinity(),
                                     std::nanf("")};
  const std::vector<FileTime> times = {0, 1, 0x0123456789ABCDEFull, ~FileTime{0}};
  const std::vector<Quality> qualities = {0xC0, 0, 0x40, 0xFF};
  // Widening a float to double is exact, so both paths start from the same numbers.
  const std::vector<double> doubles(values.begin(), values.end());
  for (const bool currency : {true, false}) {
    // No values, one value and all four.
    for (const size_t n : {size_t{0}, size_t{1}, ids.size()}) {
      auto sink = std::make_shared<BytesSink>();
      EventForwarder forwarder(sink, std::make_shared<std::atomic<int32_t>>(dsskValues));
      const auto part = [n](const auto& v) { return std::span(v.data(), n); };
      if (currency) {
        EXPECT_EQ(S_OK, forwarder.NewMeasValues(part(ids), part(doubles), part(times),
                                                part(qualities)));
      } else {
        EXPECT_EQ(S_OK, forwarder.NewMeasValuesDN(part(ids), part(doubles), part(times),
                                                  part(qualities)));
      }
      std::vector<double> widened;
      const ValueEventArrays arrays(part(ids), part(values), part(times), part(qualities),
                                    &widened);
      EXPECT_EQ(S_OK, forwarder.NewMeasValueArrays(currency, arrays));
      // Entry 0 comes from the argument list, entry 1 from the arrays. ASSERT_ stops here because
      // both are indexed below.
      ASSERT_EQ(2u, sink->posted.size());
      const DispId dispid = currency ? kEventNewMeasValues : kEventNewMeasValuesDN;
      EXPECT_EQ(dispid, sink->posted[0].dispid);
      EXPECT_EQ(dispid, sink->posted[1].dispid);
      EXPECT_EQ(sink->posted[0].bytes, sink->posted[1].bytes) << currency << " " << n;
      EXPECT_TRUE(widened.empty());  // written without widening them first
    }
  }
}

}  // namespace
}  // namespace mv
