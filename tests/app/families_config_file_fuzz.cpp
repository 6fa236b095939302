// Loads damaged copies of the shipped demonstration configuration into a
// document whose device families are the real ones (loggers and their
// cards, measuring systems, bus networks, the Gantner module network and
// e.gates, over their simulated hardware, without windows): every input
// must load or fail cleanly. Each record's property bag carries a check
// word, so damage alone would be refused before any family reads it; the
// check words of the damaged file (nested bags first) are computed again,
// and the damage reaches the families' readers.
//
// The input is a list of edits to the demo file: one op byte, then its
// arguments. Op % 4: 0 flips a byte (two position bytes, the mask), 1 drops
// a record, 2 repeats one, 3 sets a byte (position, value). The first byte
// may also cut the file short (when it is 0xFF, by the next byte's share).
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/devices/busnet/busnet_family.h"
#include "app/devices/logger/vantrel_family.h"
#include "app/devices/measuring_system/measuring_system_family.h"
#include "app/document/document_context.h"
#include "app/document/settings.h"
#include "controls/core/control_registry.h"
#include "controls/logger/logger_bus.h"
#include "controls/logger/logger_controls.h"
#include "controls/busnet/busnet_simulation.h"
#include "controls/measuring_system/modular_bus.h"
#include "platform/clock.h"
#include "platform/byte_io.h"
#include "platform/crc32.h"
#include "platform/file_util.h"
#include "tests/app/document/fake_devices.h"

namespace {

constexpr size_t kFrameBytes = 12;     // a record's variant header
constexpr size_t kBagHeaderBytes = 16;  // magic, version, flags, body length, check word

std::vector<uint8_t> DemoFile() {
  std::string bytes;
  std::string error;
  if (mv::ReadWholeFile(MV_DEMO_CONFIGURATION, 64 << 20, &bytes, &error) != mv::ReadResult::kOk) {
    std::abort();
  }
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Byte ranges [begin, end) of the records of `file`, as far as they frame.
std::vector<std::pair<size_t, size_t>> Records(const std::vector<uint8_t>& file) {
  std::vector<std::pair<size_t, size_t>> records;
  size_t at = 0;
  while (at + kFrameBytes <= file.size()) {
    const uint32_t size = mv::GetU32(&file[at + 4]);
    if (size > file.size() - at - kFrameBytes) break;
    records.emplace_back(at, at + kFrameBytes + size);
    at += kFrameBytes + size;
  }
  return records;
}

// Sets the check word of every property bag in `file` that its own length
// field keeps inside the file. A nested bag lies behind the header of the
// bag that holds it, so going from the last bag to the first fixes the inner
// check words before the outer ones are computed over them.
void FixCheckWords(std::vector<uint8_t>* file) {
  std::vector<uint8_t>& f = *file;
  if (f.size() < kBagHeaderBytes) return;
  for (size_t at = f.size() - kBagHeaderBytes + 1; at-- > 0;) {
    if (f[at] != 'M' || f[at + 1] != 'V' || f[at + 2] != 'P' || f[at + 3] != 'B') continue;
    const uint32_t length = mv::GetU32(&f[at + 8]);
    if (length > f.size() - at - kBagHeaderBytes) continue;
    mv::PutU32(&f[at + 12], mv::Crc32(&f[at + kBagHeaderBytes], length));
  }
}

std::vector<uint8_t> Damaged(const std::vector<uint8_t>& demo, const uint8_t* data, size_t size) {
  std::vector<uint8_t> file = demo;
  size_t i = 0;
  if (size >= 2 && data[0] == 0xFF) {
    file.resize(file.size() * data[1] / 256);
    i = 2;
  }
  auto position = [&](size_t k) {
    return file.empty() ? 0 : ((size_t{data[k]} << 8 | data[k + 1]) * file.size()) >> 16;
  };
  while (i < size && !file.empty()) {
    const uint8_t op = data[i++] % 4;
    if ((op == 0 || op == 3) && i + 3 <= size) {
      const size_t at = position(i);
      file[at] = op == 0 ? file[at] ^ data[i + 2] : data[i + 2];
      i += 3;
    } else if ((op == 1 || op == 2) && i < size) {
      const auto records = Records(file);
      if (records.empty()) break;
      const auto [begin, end] = records[data[i++] % records.size()];
      const std::vector<uint8_t> record(file.begin() + begin, file.begin() + end);
      if (op == 1) {
        file.erase(file.begin() + begin, file.begin() + end);
      } else {
        file.insert(file.begin() + end, record.begin(), record.end());
      }
    } else {
      break;
    }
  }
  FixCheckWords(&file);
  return file;
}

// A folder of this run's own, so that parallel workers never share the
// document's path or the archive folder the document names beside it. It
// goes when the run ends.
struct FuzzFolder {
  FuzzFolder() {
    const char* base = std::getenv("TMPDIR");
    dir = std::string(base != nullptr && *base ? base : "/tmp") + "/mv_families_fuzz.XXXXXX";
    if (::mkdtemp(dir.data()) == nullptr) std::abort();
  }
  ~FuzzFolder() {
    std::error_code ignored;  // nothing to do about a leftover at exit
    std::filesystem::remove_all(dir, ignored);
  }
  std::string dir;
};

// The families as the program plugs them, each over simulated hardware of
// its own and a control registry of its own, made afresh for every input:
// what one input loaded cannot shape the next, and nothing piles up.
struct Families {
  Families() {
    if (mv::FAILED(mv::RegisterLoggerControls(registry, logger_bus))) std::abort();
    loggers->registry = &registry;
    loggers->clock = &clock;
  }
  void Plug(mv::DeviceFamilies* families) {
    mv::PlugLoggerFamily(families, loggers);
    busnet.Plug(families);
    systems.Plug(families);
  }
  mv::ManualClock clock;
  mv::ControlRegistry registry;
  std::shared_ptr<mv::LoggerBus> logger_bus = std::make_shared<mv::LoggerBus>(clock);
  std::shared_ptr<mv::LoggerServices> loggers = std::make_shared<mv::LoggerServices>();
  mv::BusnetFamily busnet{std::make_shared<mv::BusnetSimulation>(clock)};
  mv::MeasuringSystemFamily systems{std::make_shared<mv::ModularBus>(clock), &registry};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<uint8_t> demo = DemoFile();
  static const FuzzFolder folder;
  static const std::string path = folder.dir + "/demo.tvs";
  const std::vector<uint8_t> file = Damaged(demo, data, size);

  mv::ResetDocumentContext();
  Families families;
  mv::DocumentServices services;
  families.Plug(&services.families);
  auto document = std::make_unique<mv::clsSettings>(services);
  mv::testing::FakeHost host;
  document->SetHost(&host);
  mv::Program().settings = document.get();
  families.loggers->document = document.get();
  families.systems.SetDocument(document.get());

  const bool loaded = document->LoadConfigurationFromBytes(file, path, true);
  if (document->IsLoadingConfiguration) std::abort();
  if (!loaded && (document->HasVantrels() || document->TotalChannelCount() != 0)) std::abort();

  document.reset();
  mv::ResetDocumentContext();
  return 0;
}
