// Loads damaged copies of the shipped demonstration configuration into a
// document whose device families are the real ones (loggers and their
// cards, measuring systems, bus networks, the Gantner module network and
// e.gates, over their simulated hardware, without windows): every input
// must load or fail cleanly. Each record's property bag carries a check
// word, so damage alone would be refused before any family reads it; the
// check words of the damaged file (nested bags first) are computed again,
// and the damage reaches the families' readers.
//
// The input is a list of edits to the demo file, as DamagedConfiguration
// reads them.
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
#include "platform/file_util.h"
#include "tests/app/document/fake_devices.h"
#include "tests/testing/damaged_configuration.h"

namespace {

std::vector<uint8_t> DemoFile() {
  std::string bytes;
  std::string error;
  if (mv::ReadWholeFile(MV_DEMO_CONFIGURATION, 64 << 20, &bytes, &error) != mv::ReadResult::kOk) {
    std::abort();
  }
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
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
  const std::vector<uint8_t> file = mv::DamagedConfiguration(demo, data, size);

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
